#pragma once
// Which tree folders were expanded when the last connection window closed,
// kept in the workstation's settings ("LocalData", key "treeState") as the
// folder ids joined by ",". One value for the whole program: the window
// closed last decides it, and the next window opens those folders.
//
// Earlier versions of this program kept one list per saved connection:
// <treeState><connection id="GUID">5,7</connection>…</treeState>. Such a
// value is still read (the list of the window's own connection) until the
// next save replaces it with the plain list.
#include "bus/DocumentKey.h"
#include <QString>

inline const QString kTreeStateKey = QStringLiteral("treeState");

namespace Main {
// The saved ids, comma-separated; empty when none. connectionId picks the
// list out of the per-connection form earlier versions wrote.
QString LoadTreeState(const QString& connectionId);
// Saves ids (empty: no folder was open) in place of whatever was saved.
void StoreTreeState(const QString& ids);

// Every non-empty piece of the comma list as a server folder key.
DocumentKeyList TreeStateKeys(const QString& ids);
// The ids of the server folders among keys, joined by ","; nodes of
// plug-ins are left out (their ids would name server folders when read back).
QString TreeStateText(const DocumentKeyList& keys);
}  // namespace Main
