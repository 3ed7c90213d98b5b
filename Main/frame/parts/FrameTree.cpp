#include "Main/frame/parts/FrameTree.h"
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "bus/ServerWait.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/ErrorBox.h"
#include "Main/model/server/FrameCaches.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/MainBus.h"
#include "Main/plugins/PluginHost.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/frame/TreeTabs.h"
#include <QWidget>

namespace {
const QString kSmallPicture = QStringLiteral("image16x16");

COLORREF WindowBackground(const QWidget* w)
{
    const QColor c = (w ? w->palette() : QPalette()).color(QPalette::Base);
    return COLORREF(c.red() | (c.green() << 8) | (c.blue() << 16));
}
}  // namespace

FrameTree::FrameTree(const FrameServices& services, ListPanes& panes)
    : m_context(services.context),
      m_session(services.connection),
      m_catalogues(services.catalogues),
      m_plugins(services.plugins),
      m_panes(panes)
{
    m_listTimer.setSingleShot(true);
    m_listTimer.setInterval(kListDelayMs);
    // A pause that ends while the selection's own requests still wait for the
    // server is taken again: the list is loaded after the command under way,
    // and a quicker next selection still replaces it.
    QObject::connect(&m_listTimer, &QTimer::timeout, [this] {
        if (ServerWait::Underway()) {
            m_listTimer.start();
            return;
        }
        m_panes.ShowFolder(0, XmlElement(), 0, m_selectedFolder);
    });
}

QWidget* FrameTree::MakeView(BusHandle treeModule)
{
    ChildFrameInfo info;
    DataStruct ask = MakeCommand(u"GetRuntimeClassSplitter");
    Bus::Send(treeModule, &ask, &info);
    // A tree module that offers no view leaves the left pane empty; the
    // commands to the tree then reach nobody.
    m_treeView = info.create ? info.create(nullptr) : nullptr;
    return m_treeView;
}

void FrameTree::Attach(BusHandle treeModule)
{
    if (m_treeView) m_treeHandle = Main::HandleOfModuleWindow(treeModule, m_treeView.data());
    DataStruct parent = MakeCommand(u"SetParentHObject");
    parent.handle = m_context.ownHandle;
    Bus::Send(m_treeHandle, &parent, nullptr);
    DataStruct style = MakeCommand(u"SetStyle");
    style.value = 0;
    style.value2 = 7;
    Bus::Send(m_treeHandle, &style, nullptr);
    BuildTreeImageList();
    DataStruct images = MakeCommand(u"SetImageList");
    images.payload = &m_treeImages;
    Bus::Send(m_treeHandle, &images, nullptr);
    m_splitterData = Main::BuildSplitterData();
    DataStruct tabs = MakeCommand(u"SetSplitterData");
    tabs.payload = &m_splitterData;
    Bus::Send(m_treeHandle, &tabs, nullptr);

    FolderFeedSources sources;
    sources.session = m_session.Handle();
    sources.serverVersion = m_session.ServerVersion();
    sources.tree = m_treeHandle;
    sources.plugins = &m_plugins;
    sources.imageIndexByImage = &m_imageIndex;
    sources.imageIndexByType = &m_typeImageIndex;
    sources.documentType = [this](int id) -> std::optional<DocumentTypeTraits> {
        const auto it = m_catalogues.DocumentTypes.find(id);
        if (it == m_catalogues.DocumentTypes.end()) return std::nullopt;
        return DocumentTypeTraits{it->second.links, it->second.plugin};
    };
    sources.folderRights = &m_session.Rights();
    sources.window = m_context.window;
    sources.dropDocumentCache = [this] { Main::DocumentCache(m_session.Handle()).Clear(); };
    sources.connectionId = m_session.ConnectionId();
    m_feed.SetSources(std::move(sources));
    m_feed.LoadFolderTree();

    if (const std::optional<DocumentKey> selected = m_feed.RestoreTreeState()) {
        DataStruct select = MakeCommand(u"SelectItem");
        select.handle = m_treeHandle;
        select.key = *selected;
        OnSelectItem(select);
    }
}

void FrameTree::SaveState()
{
    if (m_treeHandle) m_feed.SaveTreeState();
}

void FrameTree::BuildTreeImageList()
{
    m_treeImages.clear();
    m_imageIndex.clear();
    m_typeImageIndex.clear();
    const COLORREF background = WindowBackground(m_context.window);
    for (auto& [id, set] : m_catalogues.TypeImages) {
        const QPixmap picture = set.images.GetBitmap(kSmallPicture, background, 0);
        if (picture.isNull()) continue;  // records without a small picture get no index
        const int index = int(m_treeImages.size());
        m_treeImages.append(picture);
        m_imageIndex[id] = index;
        m_typeImageIndex[id] = index;
    }
    for (const auto& [typeId, type] : m_catalogues.DocumentTypes) {
        const auto image = m_imageIndex.find(type.image);
        m_typeImageIndex[typeId] = image == m_imageIndex.end() ? 0 : image->second;
    }
}

// ---------------------------------------------------------------- selection

void FrameTree::OnSelectItem(const DataStruct& request)
{
    const DocumentKey key = request.key;
    if (m_treeHandle && request.handle == m_treeHandle) {
        // Selecting the selected folder again neither restarts the list nor
        // switches the lower pane.
        if (key != m_selectedFolder) {
            m_selectedFolder = key;
            if (const FolderNode* node = m_feed.FindNode(key)) m_panes.FolderSelected(node->hasLinks);
            if (key.source == -1) {
                m_listTimer.start();  // restarts a pending one
            } else {
                // Shown at once: a list still waiting for its pause (an
                // earlier selection) would replace it later.
                m_listTimer.stop();
                m_panes.ShowFolder(0, XmlElement(), 0, key);
            }
        }
    } else if (m_session.ServerVersion() >= 666) {
        if (CDocumentContainer* list = m_panes.CurrentList(); list && list->GridHandle()) {
            DataStruct style = MakeCommand(u"ModifyFontStyle");
            style.key = key;
            style.value = 0;
            Bus::Send(list->GridHandle(), &style, nullptr);
        }
    }
    m_panes.FollowSelection(request.value != 0, key);
}

void FrameTree::SelectSpecialFolder(int kind)
{
    if (kind == 0) {
        if (m_rememberedFolder.IsEmpty()) return;
        SelectTreeNode(m_rememberedFolder);
        m_rememberedFolder.Clear();
        return;
    }
    if (kind < 1 || kind > 3) return;
    if (m_rememberedFolder.IsEmpty()) m_rememberedFolder = m_selectedFolder;
    if (kind == 1) m_feed.SelectNodeByPath(QStringLiteral("settings.contenttemplates"));
    if (kind == 2) m_feed.SelectNodeByPath(QStringLiteral("settings.designtemplates"));
    if (kind == 3 && !m_feed.SelectNodeByPath(QStringLiteral("trashcan")))
        m_feed.SelectNodeByPath(QStringLiteral("settings.trashcan"));
}

int FrameTree::SelectTreeNode(const DocumentKey& key)
{
    DataStruct select = MakeCommand(u"SelectNodeById");
    select.key = key;
    return Bus::Send(m_treeHandle, &select, nullptr);
}

void FrameTree::RebuildPictures()
{
    BuildTreeImageList();
    if (!m_treeHandle) return;
    DataStruct images = MakeCommand(u"SetImageList");
    images.payload = &m_treeImages;
    Bus::Send(m_treeHandle, &images, nullptr);
}

int FrameTree::FolderKind(const DocumentKey& folder) const { return m_feed.GetFolderType(folder); }

void FrameTree::Reload()
{
    m_feed.LoadFolderTree();
    m_panes.FoldersReread();
}

// ---------------------------------------------------------------- the tree's commands

void FrameTree::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"GetFolderType", [this](const DataStruct& in, void* out) {
        return Bus::ReplyValue(in, out, m_feed.GetFolderType(in.key));
    });
    table.AddBus(Stage::Receiver, u"GetGridIdByTreeId", [this](const DataStruct& in, void* out) {
        return Bus::ReplyValue(in, out, m_feed.GetGridId(in.key));
    });
    table.AddBus(Stage::Receiver, u"SetGridIdByTreeId", [this](const DataStruct& in, void*) {
        m_feed.SetGridId(in.key, in.value);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"SelectItem", [this](const DataStruct& in, void*) {
        OnSelectItem(in);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"TreeSplitterSelectItem", [this](const DataStruct& in, void*) {
        SelectSpecialFolder(in.value);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"RefreshTreeNode", [this](const DataStruct&, void*) {
        Reload();
        return 1;
    });
    // Only in-place edits of the window's own tree are approved.
    table.AddBus(Stage::FrameList, u"UpdateItem", [this](const DataStruct& in, void* out) {
        return Bus::ReplyValue(in, out, m_treeHandle && in.handle == m_treeHandle ? 1 : 0);
    });
    table.AddBus(Stage::FrameList, u"SwapDocumentsOrder", [this](const DataStruct& in, void*) {
        if (in.key == in.secondKey) return 1;
        // The tree moves only server folders; a plug-in's nodes are not the server's.
        if (m_treeHandle && in.handle == m_treeHandle && (in.key.source != -1 || in.secondKey.source != -1)) return 1;
        const auto* given = static_cast<const QString*>(in.payload);
        QString sort = given ? *given : QString();
        QString message;
        DataStruct move = MakeCommand(u"MoveDocument");
        move.value = in.key.id;
        move.value2 = in.secondKey.id;
        move.payload = &sort;
        DataStruct reply = move;
        reply.payload = &message;
        reply.value = 0;
        Bus::Send(m_session.Handle(), &move, &reply);
        if (reply.value != 1) Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_move"), message);
        return 1;
    });
}
