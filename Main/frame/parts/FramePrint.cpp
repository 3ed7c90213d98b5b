#include "Main/frame/parts/FramePrint.h"
#include "Main/HTMLRenderer.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/server/ServerScripts.h"
#include <QAction>

FramePrint::FramePrint(const FrameServices& services, const FrameSelection& selection)
    : m_context(services.context), m_session(services.session), m_selection(selection)
{}

void FramePrint::Register(FrameCommandTable& table)
{
    table.AddHost(
        Main::CmdPrint, [this] { OnPrint(); }, [this](QAction* ui) { ui->setEnabled(CanPrint()); });
}

bool FramePrint::CanPrint() const { return Main::PrintAllowed(m_selection.ListFocused(), m_session.ServerVersion()); }

bool FramePrint::OnPrint()
{
    if (!m_selection.ListFocused()) return false;
    CDocumentContainer* list = m_selection.CurrentList();
    if (!list) return false;
    const int id = list->GetCurrentDocument().id;  // no current document: 0
    CHTMLRenderer renderer(m_context.window);
    renderer.SetServer(m_session.Host(), m_session.Path());
    // A refused script has shown its box and answers nothing: what prints
    // then is an empty page.
    const QString html = Main::ExecuteServerScript(
        ServerSession{m_session.Handle(), m_session.ServerVersion(), m_context.window}, Main::PrintScript(id));
    return renderer.Print(html);
}
