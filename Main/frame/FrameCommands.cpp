// The window's bus vocabulary: its own receiver first, then its second list
// in Main's dispatcher; what neither takes falls through to Main's module
// commands. The rows come from the parts; here are the window's own: the
// refresh that spans tree, lists and pictures, closing, "GetCWnd" (the window
// itself), and "ResetCache", "DropDocuments" and "GetFocus", which the window
// takes (value 1) with nothing to change.
#include "Main/frame/ChildFrame.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "Main/MainBus.h"
#include <QApplication>
#include <QMdiSubWindow>

namespace {
int Handled(const DataStruct&, void*) { return 1; }
}  // namespace

void CChildFrame::RegisterOwnCommands()
{
    using Stage = FrameCommandTable::Stage;
    FrameCommandTable& t = m_commands;
    t.AddBus(Stage::Receiver, u"Refresh", [this](const DataStruct& in, void*) {
        Refresh(in.handle);
        return 1;
    });
    for (const char16_t* name : {u"ResetCache", u"DropDocuments"}) t.AddBus(Stage::Receiver, name, Handled);
    // The window itself, for what shows inside it on a session's behalf (the
    // wait of a slow list's request).
    t.AddBus(Stage::Receiver, u"GetCWnd", [this](const DataStruct&, void* out) {
        DataStruct reply = Bus::FreshReply();
        reply.payload = static_cast<QWidget*>(this);
        Bus::CopyReply(reply, out);
        return 1;
    });

    for (const char16_t* name : {u"GetFocus"}) t.AddBus(Stage::FrameList, name, Handled);

    t.AddHost(CmdConnectionClose, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    t.AddHost(CmdRefreshTree, [this] { Refresh(0); });
}

// ---------------------------------------------------------------- lookup

int CChildFrame::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in) return 0;
    int result = 0;
    if (!m_commands.RunBus(FrameCommandTable::Stage::Receiver, *in, out, result)) return 0;
    return result != 0 ? 1 : 0;
}

bool CChildFrame::OnFrameCommand(BusHandle, const DataStruct& command, const DataStruct*, void* out, int& result)
{
    return m_commands.RunBus(FrameCommandTable::Stage::FrameList, command, out, result);
}

bool CChildFrame::OnCommand(int id) { return m_commands.RunHost(id); }

bool CChildFrame::OnUpdateCommand(int id, QAction* ui) { return m_commands.UpdateHost(id, ui); }

// ---------------------------------------------------------------- refresh

void CChildFrame::Refresh(BusHandle target)
{
    ConnectionSession::ForgetSessionCaches(m_session.Handle(), /*documentsOnly=*/true);
    const bool treeFocused = m_tree.View() && m_tree.View()->isAncestorOf(QApplication::focusWidget());
    if ((m_tree.Handle() && target == m_tree.Handle()) || treeFocused) {
        m_tree.Reload();
        m_panes.RefreshList();
        return;
    }
    m_pictures.ClearImages();
    if (!target) target = m_panes.FocusedListHandle();
    if (!target) return;
    DataStruct refresh = MakeCommand(u"Refresh");
    Bus::Send(target, &refresh, nullptr);
}
