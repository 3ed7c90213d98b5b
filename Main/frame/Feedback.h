#pragma once
// How the connection window tells the user what a command did, or why it did
// nothing: a command never ends unseen.
#include <QString>

class QWidget;

namespace Main {
// The text in the window's status bar (until the next one replaces it).
void ShowStatus(QWidget* window, const QString& text);
QString StatusText(const QWidget* window);
// The status text of a translation key with "%1" filled in by a number
// (of documents, or a document's id).
void ShowStatusCount(QWidget* window, const QString& key, int count);
// The box a document command shows when the focus names nothing to act on.
void SayNoDocumentSelected(QWidget* window);
}  // namespace Main
