/*
 * Passes a key to the module's translator, and sends "System" a help page as a command whose
 * payload points at a local string.
 */
#include "Vellamor/view/EditorBus.h"
#include "bus/BusGlue.h"
#include "xcontrols/XTranslation.h"

QString Vellamor::GetTranslation(const QString& key) { return XThisModule().Translate(key); }

void Vellamor::SetHelpPage(const QString& page)
{
    QString text = page;
    DataStruct d = MakeCommand(u"HelpSetPage");
    d.payload = &text;
    Bus::SendTo(QStringLiteral("System"), &d, nullptr);
}
