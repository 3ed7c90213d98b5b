/*
 * Looks up key plus "_menu" first; an empty or echoed answer falls back to key.
 */
#include "xcontrols/MenuText.h"

QString XMenuText(const QString& key, const std::function<QString(const QString&)>& translate)
{
    const QString menuKey = key + QStringLiteral("_menu");
    const QString text = translate(menuKey);
    return text.isEmpty() || text == menuKey ? translate(key) : text;
}
