#pragma once
// The ways a connection window is asked from outside to show one document —
// a "quor:" link that a second program instance hands to the running one,
// a click on a tray message whose action names a document — and the history
// of the documents whose editors closed, which reopens them newest first.
// GUI thread only.
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/model/NavigationRules.h"
#include <QString>

class FrameCommandTable;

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
