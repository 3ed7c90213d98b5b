#pragma once
// Which tree folders were expanded when a connection window closed, kept in
// the workstation's settings ("LocalData", key "treeState") for each saved
// connection on its own: folder ids of one server mean nothing on another.
//
// Stored form: <treeState><connection id="GUID">5,7</connection>…</treeState>.
// Any other text (the single list older programs shared by all servers) is
// read as no state at all and replaced at the next save.
#include "bus/DocumentKey.h"
#include <QString>

inline const QString kTreeStateKey = QStringLiteral("treeState");

namespace Main {
// The ids saved for the connection, comma-separated; empty when none.
QString LoadTreeState(const QString& connectionId);
// Saves ids for the connection (an empty text drops its entry); the other
// connections keep theirs.
void StoreTreeState(const QString& connectionId, const QString& ids);

// Every non-empty piece of the comma list as a server folder key.
DocumentKeyList TreeStateKeys(const QString& ids);
// The ids of the server folders among keys, joined by ","; nodes of
// plug-ins are left out (their ids would name server folders when read back).
QString TreeStateText(const DocumentKeyList& keys);
}  // namespace Main
