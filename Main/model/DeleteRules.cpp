#include "Main/model/DeleteRules.h"
#include <QStringList>

namespace {
const QString kTrash = QStringLiteral("trashcan");
const QString kHtmlFile = QStringLiteral("htmlfile");
}  // namespace

int Main::PluginIndexOf(const DocumentKey& key, PluginSourceForm form, int count)
{
    const int index = form == PluginSourceForm::Number ? key.source - 1 : key.source;
    return index >= 0 && index < count ? index : -1;
}

Main::DeleteRequestMode Main::DeleteModeFields(const QString& mode)
{
    if (mode == kTrash) return {0, 0};
    if (mode == kHtmlFile) return {0, 1};
    return {1, 0};
}

QString Main::IdListText(const std::vector<DocumentKey>& keys)
{
    QStringList ids;
    for (const DocumentKey& k : keys) ids << QString::number(k.id);
    return ids.join(QLatin1Char(','));
}
