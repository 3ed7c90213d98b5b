#pragma once
// Messages the server pushes (and those waiting at login): list refreshes
// and changed documents act on the GUI thread, texts for the user go to
// "System" as "TrayMessage" at once. Pushed messages arrive on a thread of
// the Communicator.
#include "bus/DocumentKey.h"
#include <QString>

struct FrameContext;
class FrameCommandTable;
class ConnectionSession;
class FramePanes;
class FrameTree;

class FrameMessages {
public:
    FrameMessages(const FrameContext& context, const ConnectionSession& session, const FrameTree& tree,
                  const FramePanes& panes, const FrameCommandTable& table);

    // One message (any thread).
    void OnServerMessage(const QString& message);
    void OnDocumentUpdated(const DocumentKey& document);
    // The "GetMessages" reply of the login: each "message" element.
    void HandPendingMessages(const QString& reply);

    // "DeleteTrayMessage" (the window's receiver), "CommunicatorMessage" (its list in Main).
    void Register(FrameCommandTable& table);

private:
    const FrameContext& m_context;
    const ConnectionSession& m_session;
    const FrameTree& m_tree;
    const FramePanes& m_panes;
    const FrameCommandTable& m_table;
};
