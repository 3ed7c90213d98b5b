#pragma once
// Where a window navigates: the document a tray message's action or a
// handed-over link names, and the ring of documents whose editors closed.
#include "bus/DocumentKey.h"
#include <QString>
#include <array>
#include <optional>

namespace Main {
// The document a tray message's action names: "OpenDocument(" id ")"
// anywhere in the text, blanks around the id allowed, a comma ending it.
// The action comes from the server: 0 unless the id is a positive decimal
// number (no call, no closing parenthesis, anything else in its place).
int TrayActionDocument(const QString& action);
// The document a handed-over link (the parameter tree's XML text) asks of a
// window connected to host as login: its "quor" element's id, when that is
// 1 or more, its host equals host exactly and its login is empty or equals
// login exactly; else 0. A link only ever selects among the windows already
// logged in: it never reaches a server it merely names.
int LinkDocumentFor(const QString& linkText, const QString& host, const QString& login);
}  // namespace Main

// The documents whose editors closed: a ring of kSize keys and two indices,
// newest and oldest; the slot at oldest is never used, so it holds at most
// kSize - 1 documents and the oldest is dropped when a push would fill it.
// Taking the newest only steps back: the next push overwrites what lies above.
class NavigationHistory {
public:
    static constexpr int kSize = 100;

    // The empty key (a new document closed before its first save) names
    // nothing to reopen: reopening it would start yet another new document.
    void Push(const DocumentKey& key);
    // The newest document, which steps the ring back past it; none when empty.
    std::optional<DocumentKey> Back();
    bool Empty() const { return m_newest == m_oldest; }
    int Count() const { return (m_newest - m_oldest + kSize) % kSize; }

private:
    std::array<DocumentKey, kSize> m_entries{};
    int m_newest = 0;
    int m_oldest = 0;
};
