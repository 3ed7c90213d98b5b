#include "Main/frame/parts/FrameNotifications.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/frame/parts/FrameTree.h"
#include "Main/lists/GridAssign.h"
#include "Main/lists/GridColumns.h"
#include "Main/MainBus.h"
#include "bus/BusGlue.h"

FrameNotifications::FrameNotifications(const FrameContext& context, ConnectionSession& session, FrameTree& tree,
                                       Refresh refresh)
    : m_context(context),
      m_session(session),
      m_tree(tree),
      m_refresh(std::move(refresh)),
      m_templateChoice(&Main::RunGridAssign)
{}

void FrameNotifications::ReadGridTemplates(XmlElement& templates, int folderId, int& current) const
{
    templates = XmlElement();
    QString text;
    DataStruct ask = MakeCommand(u"ReadGridList");
    ask.value = folderId;
    ask.payload = &text;
    DataStruct reply = ask;
    reply.value = -1;  // nobody answering is a refusal
    Bus::Send(m_session.Handle(), &ask, &reply);
    // The reply's value is the folder's current template, or the refusal's
    // status (below 0); a refusal's text is no list.
    if (reply.value < 0) return;
    templates.Parse(text);
    if (current == 0) current = reply.value;
}

void FrameNotifications::OnHeaderRightClick(const DataStruct& record)
{
    const int folderId = record.value;
    XmlElement templates;
    int current = 0;
    ReadGridTemplates(templates, folderId, current);

    const bool ctrlHeld = Main::HeldModifiers().testFlag(Qt::ControlModifier);
    if (!templates.children.empty() && !ctrlHeld && m_templateChoice) {
        if (m_templateChoice(m_session.Handle(), folderId, current, m_session.ServerVersion(), m_context.window)) {
            DataStruct refresh = MakeCommand(u"Refresh");
            Bus::Send(record.handle, &refresh, nullptr);
        }
        return;
    }

    // The column choice of the template the selected folder shows.
    GridColumns columns(m_context.window);
    columns.session = m_session.Handle();
    columns.grid.id = m_tree.Feed().GetGridId(m_tree.SelectedFolder());
    if (columns.DoModal() == IDOK && m_refresh) m_refresh(0);
}

void FrameNotifications::Register(FrameCommandTable& table)
{
    table.AddBus(FrameCommandTable::Stage::FrameList, u"NotifyRClickHeader", [this](const DataStruct& in, void*) {
        OnHeaderRightClick(in);
        return 1;
    });
}
