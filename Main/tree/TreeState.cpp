#include "Main/tree/TreeState.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/tree/FolderNode.h"
#include "Main/LocalDataStore.h"
#include "xml/XmlElement.h"
#include <QStringList>

namespace {
const QString kConnection = QStringLiteral("connection");
const QString kId = QStringLiteral("id");
}  // namespace

QString Main::LoadTreeState(const QString& connectionId)
{
    const QString stored = Main::LocalDataGetValue(LocalDataStore::kLocalData, kTreeStateKey);
    if (!stored.startsWith(u'<')) return stored;
    // The per-connection form of earlier versions; anything else in markup
    // is no list of ids.
    const XmlElement states(stored);
    if (states.name != kTreeStateKey) return QString();
    for (const XmlElement& c : states.children)
        if (c.name == kConnection && c.GetAttribute(kId) == connectionId) return c.text;
    return QString();
}

void Main::StoreTreeState(const QString& ids)
{
    Main::LocalDataSetValue(LocalDataStore::kLocalData, kTreeStateKey, ids);
}

DocumentKeyList Main::TreeStateKeys(const QString& ids)
{
    DocumentKeyList keys;
    for (const QString& piece : (ids + u',').split(u','))
        if (!piece.isEmpty()) keys.push_back(ServerKey(Main::StoredInt(piece)));
    return keys;
}

QString Main::TreeStateText(const DocumentKeyList& keys)
{
    QStringList ids;
    for (const DocumentKey& k : keys)
        if (k.source == -1) ids << QString::number(k.id);
    return ids.join(u',');
}
