#pragma once
// Messages the server pushes (and those waiting at login): list refreshes
// and changed documents act on the GUI thread, texts for the user go to
// "System" as "TrayMessage" at once. Pushed messages arrive on a thread of
// the Communicator.
//
// A server may push faster than a list loads (one change after another to
// many documents): the reloads they ask for are merged, so that while one
// reload runs at most one more waits, whatever the number of messages.
#include "Main/frame/PartInterfaces.h"
#include "bus/DocumentKey.h"
#include <QString>
#include <atomic>
#include <memory>

class QTimer;

class FrameCommandTable;

class FrameMessages {
public:
    // The selected folder and the upper pane's list decide what a message reloads.
    FrameMessages(const FrameServices& services, const FrameSelection& selection, const ListPanes& panes,
                  const FrameCommandTable& table);
    ~FrameMessages();

    // One message (any thread).
    void OnServerMessage(const QString& message);
    // A document changed on the server (any thread): the session's cached
    // data is dropped and the list reloads. The keyboard stays where the
    // user has it: a message never takes the focus.
    void OnDocumentUpdated(const DocumentKey& document);
    // The "GetMessages" reply of the login: each "message" element.
    void HandPendingMessages(const QString& reply);

    // "DeleteTrayMessage" (the window's receiver), "CommunicatorMessage" (its list in Main).
    void Register(FrameCommandTable& table);

    // The list reloads the messages started (GUI thread), for tests.
    int ReloadsRun() const { return m_reloadsRun; }

private:
    // Asks for a reload of the shown list (any thread), with the session's
    // caches dropped first or not; merged with any reload that waits.
    void AskReload(bool dropCaches);
    // Runs the waiting reload once the list is not loading (GUI thread).
    void RunWaitingReload();

    const FrameContext& m_context;
    const ConnectionSession& m_session;
    const FrameSelection& m_selection;
    const ListPanes& m_panes;
    const FrameCommandTable& m_table;
    std::atomic<bool> m_reloadAsked{false};
    std::atomic<bool> m_dropCaches{false};
    std::atomic<bool> m_runPosted{false};
    // Looks again while the list loads.
    std::unique_ptr<QTimer> m_waitForList;
    int m_reloadsRun = 0;
};
