#pragma once
// The ways a connection window is asked from outside to show one document —
// a "quor:" link that a second program instance hands to the running one,
// a click on a tray message whose action names a document — and the history
// of the documents whose editors closed, which reopens them newest first.
// GUI thread only.
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include <QString>
#include <array>
#include <optional>

class FrameCommandTable;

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

class FrameNavigation {
public:
    FrameNavigation(const FrameServices& services, DocumentOpener& opener);

    // "DoCloseDocument" (receiver: the closed document goes into the
    // history); "ClickTrayBalloon" (frame list: payload the action text).
    void Register(FrameCommandTable& table);

    // A link the host hands over: true when it is for this window, which
    // then brings the main window back (from the notification area too),
    // becomes the active window and, right after the host has answered,
    // opens the document. False: nothing happened, the host asks the next
    // window.
    bool TakeLink(const QString& text);
    void OnTrayBalloonClick(const QString& action);
    // Reopens the newest document of the history, the window itself as the
    // requester (its editor's close puts it back); nothing when empty.
    void Back();

    NavigationHistory& History() { return m_history; }

private:
    void Open(BusHandle requester, int id);

    const FrameContext& m_context;
    const SessionInfo& m_session;
    DocumentOpener& m_opener;
    NavigationHistory m_history;
};
