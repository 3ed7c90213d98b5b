#include "Main/frame/parts/FrameContextMenus.h"
#include "Main/model/server/FrameCaches.h"
#include "bus/BusGlue.h"
#include "bus/PluginApi.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/parts/FrameOpenInsert.h"  // Main::FolderAllows
#include "Main/lists/DocumentContainer.h"
#include "Main/MainBus.h"
#include "Main/plugins/PluginHost.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/server/ServerScripts.h"
#include "Main/model/tree/FolderKinds.h"
#include "Main/tree/FolderTreeFeed.h"
#include "xml/XmlElement.h"
#include <QCursor>
#include <optional>

namespace {
// The window's command for viewing the published document; the menus gray
// their item while the window has no row for it.
constexpr int kViewPublishedCommand = 32787;
constexpr int kActionCreateDocument = 3;

QString IdText(int id) { return QString::number(id); }

// The integer a record's child holds; 0 when it holds none.
int IntChild(const XmlElement& record, const char* name)
{
    const XmlElement* child = record.Find(QString::fromLatin1(name));
    return child ? Main::ReplyInt(child->text) : 0;
}
}  // namespace

FrameContextMenus::FrameContextMenus(const FrameServices& services, const FrameView& view, DocumentStore& documents,
                                     const DocumentOpener& opener, Operations operations,
                                     const FrameCommandTable& table)
    : FrameDocumentPart(services, view),
      m_plugins(services.plugins),
      m_catalogues(services.catalogues),
      m_panes(view.panes),
      m_documents(documents),
      m_opener(opener),
      m_operations(std::move(operations)),
      m_table(table)
{}

void FrameContextMenus::Register(FrameCommandTable& table)
{
    table.AddBus(FrameCommandTable::Stage::Receiver, u"GridRightClick", [this](const DataStruct& in, void*) {
        ShowGridMenu(in.value != 0, in.key, QCursor::pos());
        return 1;
    });
}

// ---------------------------------------------------------------- gathering

std::vector<int> FrameContextMenus::TypeListOf(const DocumentKey& folder) const
{
    if (m_session.ServerVersion() < 105) return {};
    return Main::InsertTypeList(m_tree.Feed().FindNode(folder), m_catalogues.DocumentTypes,
                                m_opener.GetInsertType(folder, false));
}

bool FrameContextMenus::HasFolder(const char* path) const
{
    for (const FolderNode& node : m_tree.Feed().Folders())
        if (node.path == QLatin1String(path)) return true;
    return false;
}

bool FrameContextMenus::PublishedViewAvailable() const { return m_table.HasHost(kViewPublishedCommand); }

FrameContextMenus::TreeMenu FrameContextMenus::BuildTreeMenu(const DocumentKey& node) const
{
    TreeMenu built;
    Main::TreeMenuInput in;
    in.serverVersion = m_session.ServerVersion();
    in.kind = m_tree.FolderKind(node);
    in.designTemplates = HasFolder("settings.designtemplates");
    in.contentTemplates = HasFolder("settings.contenttemplates");
    in.treeFocused = m_selection.TreeFocused();
    in.typeList = TypeListOf(node);
    in.typeItems = Main::TypeSubmenu(in.typeList, m_catalogues.DocumentTypes);
    in.pluginNode = node.source != -1;
    in.publishedView = PublishedViewAvailable();
    if (!in.pluginNode) {
        XmlElement request;
        request.SetName(QStringLiteral("root"));
        request.Add(QStringLiteral("id"), IdText(node.id));
        const QString text = request.ToString();
        for (int i = 0; i < m_plugins.PluginCount(); ++i) {
            const PluginHost::Reply answer = m_plugins.Ask(i, QStringLiteral("GetContextMenu"), text);
            if (answer.result != 0) in.plugins.push_back({i, m_plugins.GetName(i), answer.text});
        }
    }
    built.typeList = in.typeList;
    built.menu = Main::BuildTreeMenu(in);
    return built;
}

FrameContextMenus::GridMenu FrameContextMenus::BuildGridMenu(bool emptyArea, const DocumentKey* folder) const
{
    GridMenu built;
    built.folder = m_selection.SelectedFolder();
    if (folder) {
        built.folder = *folder;
    } else if (const BusHandle list = m_selection.FocusedContainerHandle()) {
        DataStruct ask = MakeCommand(u"GetCurrentDirectory");
        DataStruct reply = MakeCommand(u"GetCurrentDirectory");
        Bus::Send(list, &ask, &reply);
        built.folder = reply.key;
    }
    built.kind = m_tree.FolderKind(built.folder);
    built.typeList = TypeListOf(built.folder);

    Main::GridMenuInput in;
    in.serverVersion = m_session.ServerVersion();
    in.kind = built.kind;
    in.emptyArea = emptyArea;
    in.designTemplates = HasFolder("settings.designtemplates");
    in.contentTemplates = HasFolder("settings.contenttemplates");
    in.typeList = built.typeList;
    in.typeItems = Main::TypeSubmenu(in.typeList, m_catalogues.DocumentTypes);
    // The right is judged on the folder the new document would go to: the
    // list's, which may not be the tree's selection.
    in.createAllowed =
        Main::FolderAllows(m_session.ServerVersion(), m_session.Rights(), built.folder, kActionCreateDocument);
    in.canPaste = m_operations.anythingCopied();
    in.publishedView = PublishedViewAvailable();
    built.items = Main::BuildGridMenu(in);
    return built;
}

// ---------------------------------------------------------------- showing

void FrameContextMenus::ShowTreeMenu(const DocumentKey& node, const QPoint& at)
{
    if (m_tree.FolderKind(node) == FolderKind::Trash) {
        // The bin's own items, whichever folder the tree selects or the
        // focused list shows.
        ShowGridMenuOf(false, node, at, &node);
        return;
    }
    const TreeMenu menu = BuildTreeMenu(node);
    const int command = Main::ShowContextMenu(menu.menu.items, m_context.window, at, Main::GetTranslation);
    RunTreeCommand(command, node, menu);
}

void FrameContextMenus::ShowGridMenu(bool emptyArea, const DocumentKey& clicked, const QPoint& at)
{
    ShowGridMenuOf(emptyArea, clicked, at, nullptr);
}

void FrameContextMenus::ShowGridMenuOf(bool emptyArea, const DocumentKey& clicked, const QPoint& at,
                                       const DocumentKey* folder)
{
    const GridMenu menu = BuildGridMenu(emptyArea, folder);
    const int command = Main::ShowContextMenu(menu.items, m_context.window, at, Main::GetTranslation);
    RunGridCommand(command, clicked, menu);
}

// ---------------------------------------------------------------- commands

int FrameContextMenus::RunRow(DataStruct d) const
{
    DataStruct reply = d;
    reply.value = 0;
    int result = 0;
    if (!m_table.RunBus(FrameCommandTable::Stage::Receiver, d, &reply, result)) return 0;
    return reply.value;
}

void FrameContextMenus::EditByRow(const char16_t* name, const DocumentKey& key, BusHandle requester,
                                  const DocumentKey& parent) const
{
    DataStruct d = MakeCommand(name);
    d.handle = requester;
    d.key = key;
    d.secondKey = parent;
    RunRow(d);
}

void FrameContextMenus::InsertByRow(const char16_t* name, BusHandle requester, const XmlElement* values) const
{
    DataStruct d = MakeCommand(name);
    d.handle = requester;
    d.payload = const_cast<XmlElement*>(values);
    RunRow(d);
}

void FrameContextMenus::InsertOfType(int type) const
{
    XmlElement values;
    values.SetName(QStringLiteral("root"));
    values.Add(QStringLiteral("_type"), IdText(type));
    const CDocumentContainer* list = m_selection.CurrentList();
    InsertByRow(u"InsertDocument", list ? list->OwnHandle() : 0, &values);
}

void FrameContextMenus::EditDocumentType(const DocumentKey& node)
{
    if (node.IsEmpty()) return;
    // An unreadable record names no type: nothing opens.
    const std::optional<QString> text = m_documents.ReadDocumentText(1, node);
    if (!text) return;
    const XmlElement record(*text);
    DocumentKey type;
    type.id = IntChild(record, "_type");
    DocumentKey parent;
    parent.id = IntChild(record, "_parent_id");
    if (type.IsEmpty()) return;
    if (!m_operations.editDocumentType(type, parent).IsEmpty()) m_table.RunHost(CmdRefreshList);
}

void FrameContextMenus::ReloadSelectedFolder()
{
    // The list would otherwise show the reply it kept from before the change.
    const DocumentKey folder = m_selection.SelectedFolder();
    Main::ForgetCachedDocument(Main::FolderDataCache(m_session.Handle()), folder);
    m_panes.ShowFolder(0, XmlElement(), 0, folder);
}

void FrameContextMenus::Restore()
{
    std::vector<DocumentKey> keys = m_selection.TargetKeys();
    if (!keys.empty()) {
        DataStruct d = MakeCommand(u"UndeleteDocument");
        d.payload = &keys;
        RunRow(d);
        // The restored documents are back in folders whose kept lists lack them.
        Main::FolderDataCache(m_session.Handle()).Clear();
    }
    // Refused or not, the list shows what the bin holds now.
    ReloadSelectedFolder();
}

bool FrameContextMenus::RunShared(int command, const DocumentKey& clicked)
{
    switch (command) {
    case Main::CtxDesignTemplate: EditByRow(u"EditDesignTemplate", clicked); return true;
    case Main::CtxTypeEdit: EditDocumentType(clicked); return true;
    case Main::CtxProperties: m_table.RunHost(CmdProperties); return true;
    case Main::CtxLogs: EditByRow(u"LogView", clicked); return true;
    case Main::CtxRules: EditByRow(u"RulesView", clicked); return true;
    case Main::CtxViewPublished: m_table.RunHost(kViewPublishedCommand); return true;
    case Main::CtxRepositoryPut: m_operations.putToRepository(); return true;
    case Main::CtxRepositoryMark: m_operations.markForRepository(); return true;
    case Main::CtxRepositoryRestore: m_operations.getFromRepository(); return true;
    case Main::CtxMove: m_table.RunHost(CmdDocumentMove); return true;
    case Main::CtxDelete: m_table.RunHost(CmdDocumentDelete); return true;
    case Main::CtxTypeChange: m_operations.changeDocumentType(); return true;
    default: return false;
    }
}

void FrameContextMenus::RunTreeCommand(int command, const DocumentKey& node, const TreeMenu& menu)
{
    if (command == 0) return;
    if (const int type = Main::TypeOfCommand(command, menu.typeList)) {
        InsertOfType(type);
        return;
    }
    if (const auto item = menu.menu.plugins.find(command); item != menu.menu.plugins.end()) {
        const auto& [plugin, text] = item->second;
        if (plugin < 0 || plugin >= m_plugins.PluginCount()) return;
        XmlElement request;
        request.SetName(QStringLiteral("root"));
        request.Add(QStringLiteral("id"), IdText(node.id));
        request.Add(QStringLiteral("command"), text);
        m_plugins.Ask(plugin, QStringLiteral("ProcessContextMenuCommand"), request.ToString());
        return;
    }
    if (RunShared(command, node)) return;
    switch (command) {
    case Main::CtxEdit: {
        const FolderNode* folder = m_tree.Feed().FindNode(node);
        EditByRow(u"EditDocument", node, m_selection.FocusedContainerHandle(), folder ? folder->parent : DocumentKey());
        break;
    }
    case Main::CtxContentTemplate: EditByRow(u"EditContentTemplate", node); break;
    case Main::CtxPublish: m_documents.PublishByKey(node.id); break;
    case Main::CtxInsertDocument: InsertByRow(u"InsertDocument", 0, nullptr); break;
    case Main::CtxInsert: InsertByRow(u"InsertFolder", 0, nullptr); break;
    default: break;
    }
}

void FrameContextMenus::RunGridCommand(int command, const DocumentKey& clicked, const GridMenu& menu)
{
    if (command == 0) return;
    if (const int type = Main::TypeOfCommand(command, menu.typeList)) {
        InsertOfType(type);
        return;
    }
    if (RunShared(command, clicked)) return;
    switch (command) {
    case Main::CtxEdit: EditByRow(u"EditDocument", clicked, m_selection.FocusedContainerHandle()); break;
    case Main::CtxContentTemplate: {
        // A media block is its own content template.
        DataStruct d = MakeCommand(u"EditContentTemplate");
        d.key = clicked;
        d.context = menu.kind == FolderKind::MediaBlocks ? 1 : 0;
        RunRow(d);
        break;
    }
    case Main::CtxPublish: m_table.RunHost(CmdPublish); break;
    case Main::CtxRestore: Restore(); break;
    case Main::CtxStatus: {
        DataStruct d = MakeCommand(u"ChangeStatus");
        d.handle = m_context.ownHandle;
        d.key = clicked;
        if (RunRow(d) == 1) ReloadSelectedFolder();
        break;
    }
    case Main::CtxInsert: m_table.RunHost(CmdDocumentInsert); break;
    case Main::CtxCopy: m_table.RunHost(CmdCopy); break;
    case Main::CtxPaste: m_table.RunHost(CmdPaste); break;
    default: break;
    }
}
