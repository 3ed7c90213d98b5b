#pragma once
// What the program puts on the clipboard: one QMimeData that carries plain
// text and, when there are any, documents in the program's own format
// "quor-documents" (copied between connection windows), and reads the local
// files a file manager put there. Everything that
// copies goes through here so that a paste anywhere sees both.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QMimeData;

namespace ClipboardData {
// The program's own format of copied documents.
inline constexpr char kDocumentsFormat[] = "quor-documents";

struct Content {
    QString text;            // as Unicode text
    QByteArray documents;    // "quor-documents"; left out when empty
    QStringList files = {};  // local files dropped by the file manager ("text/uri-list")
    bool IsEmpty() const { return text.isEmpty() && documents.isEmpty() && files.isEmpty(); }
};

// A new mime data object with the content (the caller owns it).
QMimeData* MakeMimeData(const Content& content);
// Empties the clipboard and puts the content on it; nothing happens (false)
// when the content is empty or there is no clipboard.
bool Put(const Content& content);
inline bool PutText(const QString& text) { return Put(Content{text, {}}); }
// What the clipboard holds now.
Content Read();
}  // namespace ClipboardData
