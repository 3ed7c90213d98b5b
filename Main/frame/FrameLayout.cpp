// The client area of a logged-in window: the folder tree on the left, the
// document list above the preview on the right; which list a folder gets and
// when the lower pane is the preview.
#include "BusGlue.h"
#include "ChildFrame.h"
#include "ChildFrameInfo.h"
#include "DocumentContainer.h"
#include "FolderKinds.h"
#include "FrameCaches.h"
#include "MainBus.h"
#include "ModalSeam.h"
#include "Splitters.h"
#include "TreeTabs.h"
#include <QApplication>
#include <QBoxLayout>
#include <QStatusBar>

namespace {
constexpr int kTreeWidth = 250;
const QString kSmallPicture = QStringLiteral("image16x16");

COLORREF WindowBackground(const QWidget* w)
{
    const QColor c = w->palette().color(QPalette::Base);
    return COLORREF(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QWidget* MakeEmptyView(QWidget* parent) { return new CEmptyView(parent); }
QWidget* MakePreviewPane(QWidget* parent) { return new CPreviewPane(parent); }
}  // namespace

bool CChildFrame::OnCreateClient()
{
    if (m_loginFailed) return true;
    setWindowTitle(m_login + u'@' + m_host);

    const BusHandle tree = Bus::Find(QStringLiteral("Tree"));
    const bool modules = tree && Bus::Find(QStringLiteral("Grid"));
    if (!modules) {
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    } else {
        m_catalogues.LoadDocumentTypes();
        m_catalogues.LoadTypeImages();
        m_catalogues.LoadMediaBlocks();

        ChildFrameInfo info;
        DataStruct ask = MakeCommand(u"GetRuntimeClassSplitter");
        Bus::Send(tree, &ask, &info);

        m_mainSplitter = new CMainSplitter(this);
        if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(0, m_mainSplitter, 1);
        // A tree module that offers no view leaves the left pane empty; the
        // commands to the tree then reach nobody.
        m_treeView = info.create ? info.create(nullptr) : nullptr;
        m_mainSplitter->addWidget(m_treeView ? m_treeView.data() : new CEmptyView);
        m_rightSplitter = new CRightSplitter;
        m_mainSplitter->addWidget(m_rightSplitter);
        m_mainSplitter->setStretchFactor(0, 0);
        m_mainSplitter->setStretchFactor(1, 1);
        m_mainSplitter->setSizes({kTreeWidth, std::max(width() - kTreeWidth, 400)});

        m_viewTitle = new CViewTitle;
        m_viewTitle->setMinimumHeight(100);
        m_rightSplitter->addWidget(m_viewTitle);
        m_rightSplitter->addWidget(new CEmptyView);
        m_rightSplitter->setStretchFactor(0, 1);
        m_rightSplitter->setStretchFactor(1, 0);

        SetContainer(int(CDocumentContainer::Kind::DocumentGrid));
        m_lowerHoldsPreview = false;
        m_rightSplitter->ReplaceLowerView("CEmptyView", MakeEmptyView);
        m_rightSplitter->ShowPreview(false);

        if (m_treeView) m_treeHandle = HandleOfModuleWindow(tree, m_treeView.data());
        DataStruct parent = MakeCommand(u"SetParentHObject");
        parent.handle = m_ownHandle;
        Bus::Send(m_treeHandle, &parent, nullptr);
        DataStruct style = MakeCommand(u"SetStyle");
        style.value = 0;
        style.value2 = 7;
        Bus::Send(m_treeHandle, &style, nullptr);
        BuildTreeImageList();
        DataStruct images = MakeCommand(u"SetImageList");
        images.payload = &m_treeImages;
        Bus::Send(m_treeHandle, &images, nullptr);
        m_splitterData = BuildSplitterData();
        DataStruct tabs = MakeCommand(u"SetSplitterData");
        tabs.payload = &m_splitterData;
        Bus::Send(m_treeHandle, &tabs, nullptr);

        FolderFeedSources sources;
        sources.session = m_session;
        sources.serverVersion = m_serverVersion;
        sources.tree = m_treeHandle;
        sources.plugins = &m_plugins;
        sources.imageIndexByImage = &m_imageIndex;
        sources.imageIndexByType = &m_typeImageIndex;
        sources.documentType = [this](int id) -> std::optional<DocumentTypeTraits> {
            const auto it = m_catalogues.DocumentTypes.find(id);
            if (it == m_catalogues.DocumentTypes.end()) return std::nullopt;
            return DocumentTypeTraits{it->second.links, it->second.plugin};
        };
        sources.folderRights = &m_folderRights;
        sources.window = this;
        sources.dropDocumentCache = [this] { DocumentCache(m_session).Clear(); };
        sources.connectionId = m_connectionId;
        m_feed.SetSources(std::move(sources));
        m_feed.LoadFolderTree();

        if (const std::optional<DocumentKey> selected = m_feed.RestoreTreeState()) {
            DataStruct select = MakeCommand(u"SelectItem");
            select.handle = m_treeHandle;
            select.key = *selected;
            OnSelectItem(select);
        }
    }

    m_catalogues.LoadUserList();

    if (const BusHandle communicator = Bus::Find(QStringLiteral("Communicator"))) {
        DataStruct hide = MakeCommand(u"HideConnectionProgress");
        Bus::Send(communicator, &hide, nullptr);
    } else {
        ModalSeam::MessageBox(GetMainWindow(), QStringLiteral("Unable to load module Communicator"),
                              QStringLiteral("QUOR"), MB_OK);
    }
    return true;
}

void CChildFrame::BuildTreeImageList()
{
    m_treeImages.clear();
    m_imageIndex.clear();
    m_typeImageIndex.clear();
    const COLORREF background = WindowBackground(this);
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

// ---------------------------------------------------------------- the upper right pane

CDocumentContainer* CChildFrame::CurrentList() const
{
    return m_viewTitle ? qobject_cast<CDocumentContainer*>(m_viewTitle->InnerView()) : nullptr;
}

bool CChildFrame::HasCurrentList() const { return CurrentList() != nullptr; }

void CChildFrame::SetContainer(int kind)
{
    if (!m_viewTitle) return;
    CDocumentContainer* view = CDocumentContainer::Make(CDocumentContainer::Kind(kind));
    m_viewTitle->SetContainer(view);
    view->frameHandle = m_ownHandle;
    view->sessionHandle = m_session;
}

int CChildFrame::ShowFolder(BusHandle sender, const XmlElement& data, int value, const DocumentKey& folder)
{
    if (folder.IsEmpty() || sender != 0 || !m_viewTitle) return 0;
    const FolderNode* node = m_feed.FindNode(folder);
    m_viewTitle->SetTitle(node ? node->name : QString());

    // The folder's plug-in settings decide its list; the first role set wins.
    auto roleName = [node](const char* role) { return node ? node->PluginFor(QString::fromLatin1(role)) : QString(); };
    DocumentKey key = folder;
    XmlElement listData = data;
    auto kind = CDocumentContainer::Kind::DocumentGrid;
    if (const QString grid = roleName("grid"); !grid.isEmpty()) {
        kind = CDocumentContainer::Kind::PluginGrid;
        key.source = m_plugins.FindIndex(grid) + 1;
    } else if (const QString tree = roleName("tree"); !tree.isEmpty()) {
        kind = CDocumentContainer::Kind::PluginGrid;
        key.source = m_plugins.FindIndex(tree) + 1;
    } else if (const QString view = roleName("view"); !view.isEmpty()) {
        kind = CDocumentContainer::Kind::PluginView;
        XmlElement viewData;
        if (const XmlElement* role = node->pluginSettings.Find(QStringLiteral("view")))
            if (const XmlElement* d = role->Find(QStringLiteral("data"))) viewData = *d;
        viewData.SetName(QStringLiteral("data"));
        viewData.Set(QStringLiteral("id"), QString::number(folder.id));
        viewData.Set(QStringLiteral("folderId"), QString::number(folder.id));
        listData.RemoveChildren(QStringLiteral("data"));
        listData.AddChild(viewData);
        key.source = m_plugins.FindIndex(view) + 1;
    }
    SetContainer(int(kind));
    if (CDocumentContainer* list = CurrentList()) {
        list->SetSharedImages(&m_treeImages, &m_typeImageIndex);
        list->SetFolder(key, listData, value);
    }
    return 1;
}

void CChildFrame::ShowFolderList() { ShowFolder(0, XmlElement(), 0, m_selectedFolder); }

// ---------------------------------------------------------------- the lower right pane

CPreviewPane* CChildFrame::GetPreviewPane() const
{
    return m_rightSplitter ? qobject_cast<CPreviewPane*>(m_rightSplitter->LowerView()) : nullptr;
}

void CChildFrame::SetPreviewPane(bool show)
{
    if (!m_rightSplitter) return;
    m_lowerHoldsPreview = show;
    if (show)
        m_rightSplitter->ReplaceLowerView("CPreviewPane", MakePreviewPane);
    else
        m_rightSplitter->ReplaceLowerView("CEmptyView", MakeEmptyView);
    m_rightSplitter->ShowPreview(show);
}

void CChildFrame::TogglePreviewPane()
{
    m_previewSwitchedOn = !m_previewSwitchedOn;
    if (m_previewSwitchedOn) {
        SetPreviewPane(true);
        return;
    }
    // A folder whose documents carry links keeps its preview.
    const FolderNode* node = m_feed.FindNode(m_selectedFolder);
    if (!node || !node->hasLinks) SetPreviewPane(false);
}

void CChildFrame::PreviewCurrentDocument()
{
    DocumentKey key;
    if (CDocumentContainer* list = CurrentList(); HoldsFocus(list)) key = list->GetCurrentDocument();
    if (HoldsFocus(m_treeView)) {
        if (m_selectedFolder.source != -1) return;  // a plug-in's folder has no preview
        key = m_selectedFolder;
    }
    PreviewDocument(true, key);
}

void CChildFrame::PreviewDocument(bool force, const DocumentKey& document)
{
    if (!force && document == m_previewedDocument) return;
    m_previewedDocument = document;
    if (!m_lowerHoldsPreview) SetPreviewPane(true);
    if (CPreviewPane* pane = GetPreviewPane()) {
        pane->frameHandle = m_ownHandle;
        pane->sessionHandle = m_session;
        pane->ShowDocument(m_previewSwitchedOn, m_selectedFolder, document);
    }
}

// ---------------------------------------------------------------- the tree's tabs

void CChildFrame::SelectSpecialFolder(int kind)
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
