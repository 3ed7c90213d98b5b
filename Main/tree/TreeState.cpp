#include "Main/tree/TreeState.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/tree/FolderNode.h"
#include "Main/LocalDataStore.h"
#include "xml/XmlElement.h"
#include <QStringList>

namespace {
const QString kConnection = QStringLiteral("connection");
const QString kId = QStringLiteral("id");

// The stored states; an empty "treeState" element when nothing usable is stored.
XmlElement StoredStates()
{
    XmlElement states(Main::LocalDataGetValue(LocalDataStore::kLocalData, kTreeStateKey));
    if (states.name != kTreeStateKey) {
        states = XmlElement();
        states.SetName(kTreeStateKey);
    }
    return states;
}
}  // namespace

QString Main::LoadTreeState(const QString& connectionId)
{
    const XmlElement states = StoredStates();
    for (const XmlElement& c : states.children)
        if (c.name == kConnection && c.GetAttribute(kId) == connectionId) return c.text;
    return QString();
}

void Main::StoreTreeState(const QString& connectionId, const QString& ids)
{
    XmlElement states = StoredStates();
    states.children.removeIf(
        [&](const XmlElement& c) { return c.name == kConnection && c.GetAttribute(kId) == connectionId; });
    if (!ids.isEmpty()) {
        XmlElement entry;
        entry.SetName(kConnection);
        entry.SetAttribute(kId, connectionId);
        entry.text = ids;
        states.AddChild(entry);
    }
    Main::LocalDataSetValue(LocalDataStore::kLocalData, kTreeStateKey, states.ToString());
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
