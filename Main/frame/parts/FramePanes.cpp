#include "Main/frame/parts/FramePanes.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/GridContainer.h"
#include "Main/lists/PreviewPane.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/tree/FolderTreeFeed.h"
#include "Main/MainBus.h"
#include "Main/plugins/PluginHost.h"
#include "Main/frame/Splitters.h"
#include <QAction>
#include <QApplication>
#include <QBoxLayout>

namespace {
constexpr int kTreeWidth = 250;

QWidget* MakeEmptyView(QWidget* parent) { return new CEmptyView(parent); }
QWidget* MakePreviewPane(QWidget* parent) { return new CPreviewPane(parent); }
}  // namespace

bool Main::HoldsFocus(const QWidget* w)
{
    const QWidget* focus = QApplication::focusWidget();
    return w && focus && (w == focus || w->isAncestorOf(focus));
}

FramePanes::FramePanes(const FrameServices& services, const FolderTree& tree, const TreePictures& pictures,
                       const FrameSelection& selection)
    : m_context(services.context),
      m_session(services.session),
      m_plugins(services.plugins),
      m_tree(tree),
      m_pictures(pictures),
      m_selection(selection)
{}

void FramePanes::Build(QBoxLayout* layout, QWidget* treeView)
{
    m_mainSplitter = new CMainSplitter(m_context.window);
    if (layout) layout->insertWidget(0, m_mainSplitter, 1);
    m_mainSplitter->addWidget(treeView ? treeView : new CEmptyView);
    m_rightSplitter = new CRightSplitter;
    m_mainSplitter->addWidget(m_rightSplitter);
    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);
    const int width = m_context.window ? m_context.window->width() : 0;
    m_mainSplitter->setSizes({kTreeWidth, std::max(width - kTreeWidth, 400)});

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
}

// ---------------------------------------------------------------- the upper right pane

CDocumentContainer* FramePanes::CurrentList() const
{
    return m_viewTitle ? qobject_cast<CDocumentContainer*>(m_viewTitle->InnerView()) : nullptr;
}

void FramePanes::SetContainer(int kind)
{
    if (!m_viewTitle) return;
    CDocumentContainer* view = CDocumentContainer::Make(CDocumentContainer::Kind(kind));
    m_viewTitle->SetContainer(view);
    view->ownerHandle = m_context.ownHandle;
    view->sessionHandle = m_session.Handle();
}

int FramePanes::ShowFolder(BusHandle sender, const XmlElement& data, int value, const DocumentKey& folder)
{
    if (folder.IsEmpty() || sender != 0 || !m_viewTitle) return 0;
    const FolderNode* node = m_tree.Feed().FindNode(folder);
    m_shownFolder = folder;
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
    // The folder shown again (after a change to its documents or its
    // settings): the new list stands where the user stood in the old one,
    // and the keys go on to it as they went to the old one.
    const CDocumentContainer* shown = CurrentList();
    const bool again = shown && shown->FolderKey() == key;
    const GridPlace place = again ? shown->GetPlace() : GridPlace();
    const bool focused = again && Main::HoldsFocus(shown);
    SetContainer(int(kind));
    if (CDocumentContainer* list = CurrentList()) {
        list->SetSharedImages(&m_pictures.TreeImages(), &m_pictures.TypeImageIndex());
        list->SetFolder(key, listData, value);
        if (!place.IsEmpty()) list->SetPlace(place);
        if (focused) list->SetFocus();
    }
    return 1;
}

BusHandle FramePanes::FocusedListHandle() const
{
    CDocumentContainer* list = CurrentList();
    return Main::HoldsFocus(list) ? list->OwnHandle() : 0;
}

void FramePanes::RefreshList()
{
    if (CDocumentContainer* list = CurrentList()) list->Reload(1);
}

bool FramePanes::ListLoading() const
{
    // Plug-in lists load on the GUI thread: only the document grid waits.
    const auto* grid = qobject_cast<const CGridContainer*>(CurrentList());
    return grid && (grid->Loading() || grid->HasPendingRequest());
}

void FramePanes::RepaintPictures(bool preview) const
{
    if (CDocumentContainer* list = CurrentList()) list->Invalidate();
    if (!preview) return;
    if (CPreviewPane* pane = GetPreviewPane()) {
        pane->update();
        for (CDocumentContainer* tab : pane->findChildren<CDocumentContainer*>()) tab->Invalidate();
    }
}

// ---------------------------------------------------------------- the lower right pane

CPreviewPane* FramePanes::GetPreviewPane() const
{
    return m_rightSplitter ? qobject_cast<CPreviewPane*>(m_rightSplitter->LowerView()) : nullptr;
}

void FramePanes::SetPreviewPane(bool show)
{
    if (!m_rightSplitter) return;
    m_lowerHoldsPreview = show;
    if (show)
        m_rightSplitter->ReplaceLowerView("CPreviewPane", MakePreviewPane);
    else
        m_rightSplitter->ReplaceLowerView("CEmptyView", MakeEmptyView);
    m_rightSplitter->ShowPreview(show);
}

void FramePanes::TogglePreviewPane()
{
    m_previewSwitchedOn = !m_previewSwitchedOn;
    if (m_previewSwitchedOn) {
        SetPreviewPane(true);
        return;
    }
    // A folder whose documents carry links keeps its preview.
    const FolderNode* node = m_tree.Feed().FindNode(m_selection.SelectedFolder());
    if (!node || !node->hasLinks) SetPreviewPane(false);
}

void FramePanes::PreviewCurrentDocument()
{
    // The focused list's current document: the window's list or one of the
    // preview's, whose row the user stands on (none would blank the preview
    // the user is in).
    DocumentKey key;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) {
            key = list->GetCurrentDocument();
            break;
        }
    if (m_selection.TreeFocused()) {
        if (m_selection.SelectedFolder().source != -1) return;  // a plug-in's folder has no preview
        key = m_selection.SelectedFolder();
    }
    PreviewDocument(true, key);
}

void FramePanes::PreviewDocument(bool force, const DocumentKey& document)
{
    if (!force && document == m_previewedDocument) return;
    m_previewedDocument = document;
    if (!m_lowerHoldsPreview) SetPreviewPane(true);
    if (CPreviewPane* pane = GetPreviewPane()) {
        pane->frameHandle = m_context.ownHandle;
        pane->sessionHandle = m_session.Handle();
        pane->ShowDocument(m_previewSwitchedOn, m_selection.SelectedFolder(), document);
    }
}

void FramePanes::FoldersReread()
{
    // A folder no longer in the tree keeps the name it was shown with.
    if (!m_viewTitle) return;
    if (const FolderNode* node = m_tree.Feed().FindNode(m_shownFolder)) m_viewTitle->SetTitle(node->name);
}

void FramePanes::FolderSelected(bool folderHasLinks)
{
    if (folderHasLinks)
        SetPreviewPane(true);
    else if (!m_previewSwitchedOn)
        SetPreviewPane(false);
}

void FramePanes::FollowSelection(bool force, const DocumentKey& document)
{
    if (m_lowerHoldsPreview)
        PreviewDocument(force, document);
    else
        m_previewedDocument.Clear();
}

// ---------------------------------------------------------------- the panes' commands

void FramePanes::Register(FrameCommandTable& table)
{
    table.AddBus(FrameCommandTable::Stage::Receiver, u"RegetGrid", [this](const DataStruct& in, void*) {
        if (in.handle == 0 && !in.key.IsEmpty()) {
            const auto* data = static_cast<const XmlElement*>(in.payload);
            ShowFolder(0, data ? *data : XmlElement(), 0, in.key);
        }
        return 1;
    });
    table.AddHost(CmdRefreshList, [this] { RefreshList(); });
    table.AddHost(
        CmdPreview,
        [this] {
            TogglePreviewPane();
            if (m_lowerHoldsPreview) PreviewCurrentDocument();
        },
        [this](QAction* ui) {
            ui->setEnabled(true);
            ui->setCheckable(true);
            ui->setChecked(m_previewSwitchedOn);
        });
    table.AddHost(CmdPreviewCurrent, [this] {
        m_previewSwitchedOn = true;
        SetPreviewPane(true);
        PreviewCurrentDocument();
    });
}
