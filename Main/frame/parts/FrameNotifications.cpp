#include "Main/frame/parts/FrameNotifications.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/lists/GridAssign.h"
#include "Main/lists/GridColumns.h"
#include "Main/MainBus.h"
#include "Main/plugins/PluginHost.h"
#include "Main/tree/FolderTreeFeed.h"
#include "bus/BusGlue.h"
#include <QPoint>

namespace {
// A plug-in command whose answer nobody reads: root{id}.
void TellPlugin(const PluginHost& plugins, int index, const QString& command, int id)
{
    if (index < 0 || index >= plugins.PluginCount()) return;
    XmlElement request;
    request.SetName(QStringLiteral("root"));
    request.AddInt(QStringLiteral("id"), id);
    plugins.Ask(index, command, request.ToString());
}
}  // namespace

FrameNotifications::FrameNotifications(const FrameServices& services, const FrameView& view, Refresh refresh)
    : m_context(services.context),
      m_session(services.session),
      m_selection(view.selection),
      m_tree(view.tree),
      m_plugins(services.plugins),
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
    columns.grid.id = m_tree.Feed().GetGridId(m_selection.SelectedFolder());
    if (columns.DoModal() == IDOK && m_refresh) m_refresh(0);
}

void FrameNotifications::OnRightClick(const DataStruct& record)
{
    // While a plug-in's folder is selected, the plug-in has the say over
    // every right click, whatever was clicked.
    const DocumentKey& folder = m_selection.SelectedFolder();
    if (folder.source != -1) {
        TellPlugin(m_plugins, folder.source, QStringLiteral("RightClick"), folder.id);
        return;
    }
    const auto* given = static_cast<const QPoint*>(record.payload);
    const QPoint point = given ? *given : QPoint();
    const bool fromTree = m_tree.Handle() && record.handle == m_tree.Handle();
    if (!fromTree && record.context == 1) {
        if (m_gridMenu) m_gridMenu(record.value2 != 0, record.key, point);
        return;
    }
    if (m_treeMenu) m_treeMenu(record.key, point);
}

void FrameNotifications::OnDoubleClick(const DataStruct& record)
{
    const BusHandle tree = m_tree.Handle();
    if (!tree || record.handle != tree) {
        if (m_openers.listDocument) m_openers.listDocument(record);
        return;
    }
    if (record.key.source != -1) {
        TellPlugin(m_plugins, record.key.source, QStringLiteral("DoubleClick"), record.key.id);
        return;
    }
    // A node the content editor has no form for is edited as its design
    // template's text.
    if (m_openers.contentEditor && m_openers.contentEditor(tree, record.key) == DocumentEditors::NoTemplate &&
        m_openers.designTemplate)
        m_openers.designTemplate(record.key.id, tree);
}

void FrameNotifications::OnPluginConfigure(const QString& text)
{
    // Accepted and read, as the plug-ins expect an answer; it changes nothing.
    XmlElement settings;
    settings.Parse(text);
}

void FrameNotifications::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::FrameList, u"NotifyRClick", [this](const DataStruct& in, void*) {
        OnRightClick(in);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"NotifyRClickHeader", [this](const DataStruct& in, void*) {
        OnHeaderRightClick(in);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"NotifyDblClick", [this](const DataStruct& in, void*) {
        OnDoubleClick(in);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"PluginConfigure", [this](const DataStruct& in, void*) {
        if (const auto* text = static_cast<const QString*>(in.payload)) OnPluginConfigure(*text);
        return 1;
    });
}
