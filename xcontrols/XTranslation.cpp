/*
 * Both calls send a command to "System" with the address of the module's name as context and work
 * in place: on a copy of the key, or on the window itself.
 */
#include "xcontrols/XTranslation.h"

QString XTranslation::Translate(const QString& key) const
{
    if (!IsSet() || key.isEmpty()) return key;
    QString text = key;
    DataStruct d = MakeCommand(u"Translate");
    d.context = reinterpret_cast<std::intptr_t>(moduleName);
    d.payload = &text;
    sendTo(QStringLiteral("System"), &d, nullptr);
    return text;
}

void XTranslation::TranslateWindow(void* window) const
{
    if (!IsSet() || !window) return;
    DataStruct d = MakeCommand(u"TranslateDialog");
    d.context = reinterpret_cast<std::intptr_t>(moduleName);
    d.payload = window;
    sendTo(QStringLiteral("System"), &d, nullptr);
}
