#pragma once
// What a copy of documents puts on the clipboard and how a paste reads it
// back, and the rules a pasted record follows: which codes it keeps, the
// script that finds code conflicts in the target folder, what a record from
// another server loses. The clipboard's bytes are data from outside: size-
// capped and read only when whole.
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Main {
// The clipboard's "quor-documents" element: "root" holding "server" (the
// connection id) and, when at least one server object is among keys, "data"
// with one "row" {"id", "folder" (1 for a folder of the tree)} per server
// object in order; a plug-in's objects get no row.
XmlElement CopiedDocumentsElement(const QString& connectionId, const std::vector<DocumentKey>& keys,
                                  const std::function<bool(int id)>& isTreeFolder);
// The element of "quor-documents" bytes; an empty element (no name) for
// bytes that are too large or no element "root".
XmlElement ReadCopiedDocuments(const QByteArray& bytes);

// Whether a pasted document keeps its code: a code of digits only (or none)
// is the server's numbering, not a name, and is not carried over.
bool KeepsPastedCode(const QString& code);
// The script that lists the documents of folder targetId using one of codes:
// rows {id, code, name}. Each code is escaped twice (a quoted text inside
// the quoted where attribute). Empty when no code is left to look for.
QString CopyConflictScript(int targetId, const QStringList& codes);
// A record read from another server made fit to be created here: the
// server's own fields dropped, non-zero template ids dropped, "__is_folder"
// set; below version 105 a non-zero type becomes 1.
void PrepareForeignRecord(XmlElement& record, bool isFolder, int serverVersion);
// How the report names a document: "name (#id)", or "#id" without a name.
QString PastedName(const QString& name, int id);
}  // namespace Main
