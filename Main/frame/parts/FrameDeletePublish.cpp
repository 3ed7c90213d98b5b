#include "Main/frame/parts/FrameDeletePublish.h"
#include "bus/BusGlue.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/ErrorBox.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/PartInterfaces.h"
#include "Main/frame/Feedback.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/parts/FrameOpenInsert.h"  // Main::FolderAllows
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/PreviewPane.h"
#include "Main/MainBus.h"
#include "Main/plugins/PluginHost.h"
#include "Main/model/server/FrameCaches.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/server/ServerScripts.h"
#include "Main/model/tree/FolderKinds.h"
#include "Main/tree/FolderTreeFeed.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace {
constexpr int kActionDeleteFolder = 10;

// The document list (a link tab's, or the upper pane's) holding the focus.
CDocumentContainer* FocusedContainer()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) return list;
    return nullptr;
}

XmlElement RootWithId(const QString& id)
{
    XmlElement root;
    root.SetName(QStringLiteral("root"));
    root.Add(QStringLiteral("id"), id);
    return root;
}

std::vector<DocumentKey> DocumentsOf(const std::vector<DocumentInFolder>& pairs)
{
    std::vector<DocumentKey> keys;
    keys.reserve(pairs.size());
    for (const DocumentInFolder& p : pairs) keys.push_back(p.document);
    return keys;
}
}  // namespace

// ---------------------------------------------------------------- the part

FrameDeletePublish::FrameDeletePublish(const FrameServices& services, const FrameView& view, DocumentOpener& opener,
                                       DocumentEditors& editors)
    : FrameDocumentPart(services, view),
      m_plugins(services.plugins),
      m_catalogues(services.catalogues),
      m_opener(opener)
{
    // The folder's own record, with no list to refresh afterwards.
    m_openFolder = [&editors](const DocumentKey& folder) { editors.OpenDocument(0, folder, DocumentKey()); };
}

void FrameDeletePublish::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"DeleteDocument", [this](const DataStruct& in, void* out) {
        return OnBusSelectionCommand(in, out, [this] { return OnDocumentDelete(); });
    });
    table.AddBus(Stage::Receiver, u"PublishDocument", [this](const DataStruct& in, void* out) {
        return OnBusSelectionCommand(in, out, [this] { return OnPublish(); });
    });
    table.AddHost(CmdDocumentDelete, [this] { OnDocumentDelete(); });
    table.AddHost(CmdPublish, [this] { OnPublish(); });
    table.AddHost(CmdOpenDocument, [this] { OnOpenDocument(); });
}

int FrameDeletePublish::OnBusSelectionCommand(const DataStruct& in, void* out, const std::function<bool()>& run)
{
    // The sender names what it means to act on; the command itself takes the
    // current selection. A request whose ids are not that selection would
    // act on something the sender never saw: nothing happens.
    bool ran = false;
    const std::vector<int> targets = TargetIds();
    if (!targets.empty()) {
        const auto* ids = static_cast<const std::vector<std::int32_t>*>(in.payload);
        if (ids && std::equal(ids->begin(), ids->end(), targets.begin(), targets.end())) ran = run();
    }
    // The sender reads value from its own record, left as it was otherwise.
    if (out) static_cast<DataStruct*>(out)->value = ran ? 1 : 0;
    return 1;
}

std::vector<int> FrameDeletePublish::TargetIds() const
{
    std::vector<DocumentKey> keys;
    if (m_selection.PreviewFocused()) {
        if (CPreviewPane* preview = m_selection.PreviewPane()) keys = DocumentsOf(preview->GetSelectedDocuments());
    } else if (m_selection.ListFocused()) {
        if (CDocumentContainer* list = m_selection.CurrentList()) list->GetSelectedDocuments(keys);
    } else if (m_selection.TreeFocused()) {
        keys.push_back(m_selection.SelectedFolder());
    }
    std::vector<int> ids;
    for (const DocumentKey& k : keys) ids.push_back(k.id);
    return ids;
}

// ---------------------------------------------------------------- deleting

bool FrameDeletePublish::OnDocumentDelete()
{
    // Inside the recycle bin everything goes for good.
    const bool inTrash = m_tree.FolderKind(m_selection.SelectedFolder()) == FolderKind::Trash;
    if (m_selection.PreviewFocused()) return DeleteLinks(inTrash);
    if (m_selection.ListFocused()) return DeleteListed(inTrash);
    if (m_selection.TreeFocused()) return DeleteFolder(inTrash);
    return false;
}

bool FrameDeletePublish::AskMode(bool trashAllowed, QString& mode)
{
    CDeleteDocument dialog(m_context.window);
    dialog.trashAllowed = trashAllowed ? 1 : 0;
    if (dialog.DoModal() != IDOK) return false;
    mode = dialog.mode;
    return true;
}

bool FrameDeletePublish::SendDelete(const std::vector<DocumentKey>& keys, const QString& mode, const QString& errorKey)
{
    const Main::DeleteRequestMode fields = Main::DeleteModeFields(mode);
    QString text = Main::IdListText(keys);
    const DataStruct reply =
        Main::SessionRequest(m_session.Handle(), keys.size() == 1 ? u"DeleteDocument" : u"DeleteDocumentList",
                             keys.size() == 1 ? keys.front().id : 0, fields.forGood, text, fields.htmlOnly);
    if (reply.value == 1) return true;
    Main::ShowErrorBox(m_context.window, errorKey, text);
    return false;
}

void FrameDeletePublish::RefreshFolderKind(const DocumentKey& folder)
{
    // What the lists and the preview kept of the folder is stale, and so
    // is the choice list of its kind.
    Main::ForgetCachedDocument(Main::DocumentCache(m_session.Handle()), folder);
    Main::ForgetCachedDocument(Main::FolderDataCache(m_session.Handle()), folder);
    const int kind = m_tree.FolderKind(folder);
    m_catalogues.listCache.Invalidate(kind);
    if (kind == FolderKind::DocumentTypes) m_catalogues.LoadDocumentTypes();
    if (kind == FolderKind::MediaBlocks) m_catalogues.LoadMediaBlocks();
}

int FrameDeletePublish::CallPlugin(int index, const char16_t* command, const XmlElement& request)
{
    if (index < 0) return 0;
    return m_plugins.Ask(index, QString::fromUtf16(command), request.ToString()).result;
}

bool FrameDeletePublish::DeleteLinks(bool inTrash)
{
    const BusHandle tab = m_selection.FocusedContainerHandle();
    // The dialog's event loop may rebuild the panes under it.
    const QPointer<CDocumentContainer> tabList = FocusedContainer();
    CPreviewPane* preview = m_selection.PreviewPane();
    if (!preview) return false;
    // The links the user sees selected now are the ones the dialog asks about.
    const std::vector<DocumentInFolder> pairs = preview->GetSelectedDocuments();
    if (pairs.empty()) return false;
    QString mode;
    if (!AskMode(!inTrash, mode)) return false;

    const std::vector<DocumentKey> documents = DocumentsOf(pairs);
    const DocumentKey tabFolder = pairs.front().folder;
    if (tabFolder.source == -1) {
        SendDelete(documents, mode, QStringLiteral("error_document_delete"));
        RefreshFolderKind(tabFolder);
        if (tab) {
            DataStruct refresh = MakeCommand(u"Refresh");
            Bus::Send(tab, &refresh, nullptr);
        }
        return true;
    }

    // A plug-in's folder: its plug-in deletes, with the settings of the
    // folder the tab shows.
    const DocumentKey shown = tab ? Main::AskKey(tab, u"GetCurrentFolder") : DocumentKey();
    XmlElement request = RootWithId(Main::IdListText(documents));
    const FolderNode* node = m_tree.Feed().FindNode(ServerKey(shown.id));
    request.AddChild(node ? node->pluginSettings : FolderNode().pluginSettings);
    CallPlugin(Main::PluginIndexOf(tabFolder, Main::PluginSourceForm::Number, m_plugins.PluginCount()),
               u"DeleteDocuments", request);
    if (tabList) tabList->Reload(1);
    return true;
}

bool FrameDeletePublish::DeleteListed(bool inTrash)
{
    // The dialog's event loop may replace the list under it.
    const QPointer<CDocumentContainer> list = m_selection.CurrentList();
    if (!list) return false;
    std::vector<DocumentKey> keys;
    list->GetSelectedDocuments(keys);
    if (keys.empty()) return false;
    QString mode;
    if (!AskMode(!inTrash, mode)) return false;

    const DocumentKey folder = m_selection.SelectedFolder();
    const FolderNode* node = m_tree.Feed().FindNode(folder);
    if (const QString name = node ? node->PluginFor(QStringLiteral("grid")) : QString(); !name.isEmpty()) {
        XmlElement request = RootWithId(Main::IdListText(keys));
        request.AddChild(node->pluginSettings);
        CallPlugin(m_plugins.FindIndex(name), u"DeleteDocuments", request);
        if (list) list->Reload(1);
        return true;
    }

    SendDelete(keys, mode, QStringLiteral("error_documents_delete"));
    // Refused or not: part of a list may have gone.
    RefreshFolderKind(folder);
    if (CDocumentContainer* current = m_selection.CurrentList()) current->Reload(1);
    return true;
}

DocumentKey FrameDeletePublish::FolderAfterDelete(const DocumentKey& folder) const
{
    const FolderNode* node = m_tree.Feed().FindNode(folder);
    if (!node) return DocumentKey();
    DocumentKey next = node->parent;
    for (const FolderNode& n : m_tree.Feed().Folders()) {
        if (!(n.parent == node->parent)) continue;
        if (n.key == folder) break;
        next = n.key;
    }
    return next;
}

void FrameDeletePublish::SelectAfterRebuild(const DocumentKey& next)
{
    m_tree.Reload();
    if (next.id != 0 && m_tree.Feed().IsKnownNode(next)) m_tree.SelectTreeNode(next);
}

bool FrameDeletePublish::DeleteFolder(bool inTrash)
{
    const DocumentKey folder = m_selection.SelectedFolder();
    const int version = m_session.ServerVersion();
    if (version >= 100 && folder.source == -1 &&
        !Main::FolderAllows(version, m_session.Rights(), folder, kActionDeleteFolder)) {
        ModalSeam::MessageBox(m_context.window, Main::GetTranslation(QStringLiteral("access_error_delete_folder")),
                              Main::GetTranslation(QStringLiteral("access_error_action")), MB_OK | MB_ICONERROR);
        return false;
    }
    QString mode;
    if (!AskMode(!inTrash, mode)) return false;
    const DocumentKey next = FolderAfterDelete(folder);

    if (folder.source != -1) {
        XmlElement request = RootWithId(QString::number(folder.id));
        const int index = Main::PluginIndexOf(folder, Main::PluginSourceForm::Index, m_plugins.PluginCount());
        if (CallPlugin(index, u"DeleteDocument", request) != 0) SelectAfterRebuild(next);
        return true;
    }

    const int kind = m_tree.FolderKind(folder);
    const Main::DeleteRequestMode fields = Main::DeleteModeFields(mode);
    QString text;
    const DataStruct reply =
        Main::SessionRequest(m_session.Handle(), u"DeleteDocument", folder.id, fields.forGood, text, fields.htmlOnly);
    if (reply.value != 1) {
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_delete"), text);
        return true;
    }
    if (kind == FolderKind::DocumentTypes) m_catalogues.LoadDocumentTypes();
    if (kind == FolderKind::MediaBlocks) m_catalogues.LoadMediaBlocks();
    SelectAfterRebuild(next);
    return true;
}

// ---------------------------------------------------------------- publishing

bool FrameDeletePublish::Publish(const std::vector<DocumentKey>& keys)
{
    if (keys.empty()) return false;
    const bool list = keys.size() > 1;
    // Shift as the request goes: the server publishes in its other mode.
    const bool shiftHeld = Main::HeldModifiers().testFlag(Qt::ShiftModifier);
    QString text = list ? Main::IdListText(keys) : QString();
    const DataStruct reply =
        Main::SessionRequest(m_session.Handle(), list ? u"PublishDocumentList" : u"PublishDocument",
                             list ? 0 : keys.front().id, 0, text, shiftHeld ? 1 : 0);
    if (reply.value == 1) {
        Main::ShowStatusCount(m_context.window, QStringLiteral("status_documents_published"), int(keys.size()));
        return true;
    }
    Main::ShowErrorBox(m_context.window,
                       list ? QStringLiteral("error_documents_publish") : QStringLiteral("error_document_publish"),
                       text);
    return false;
}

bool FrameDeletePublish::OnPublish()
{
    bool sent = false;
    if (m_selection.TreeFocused()) {
        Publish({m_selection.SelectedFolder()});
        sent = true;
    }
    if (!m_selection.ListFocused() && !m_selection.PreviewFocused()) return sent;
    // Templates are not published.
    const int kind = m_tree.FolderKind(m_selection.SelectedFolder());
    if (kind == FolderKind::DesignTemplates || kind == FolderKind::ContentTemplates) {
        Main::ShowStatus(m_context.window, Main::GetTranslation(QStringLiteral("status_templates_not_published")));
        return sent;
    }
    std::vector<DocumentKey> keys;
    if (CDocumentContainer* focused = FocusedContainer()) focused->GetSelectedDocuments(keys);
    if (keys.empty()) return sent;
    Publish(keys);
    return true;
}

// ---------------------------------------------------------------- opening

void FrameDeletePublish::OnOpenDocument()
{
    if (m_selection.TreeFocused()) {
        const DocumentKey folder = m_selection.SelectedFolder();
        if (folder.source != -1) {
            CallPlugin(Main::PluginIndexOf(folder, Main::PluginSourceForm::Index, m_plugins.PluginCount()),
                       u"OpenDocument", RootWithId(QString::number(folder.id)));
            return;
        }
        if (m_openFolder) m_openFolder(folder);
    }
    if (m_selection.ListFocused()) {
        if (CDocumentContainer* list = m_selection.CurrentList())
            m_opener.OpenDocument(list->OwnHandle(), nullptr, DocumentOpener::InsertDocument,
                                  list->GetCurrentDocument(), m_selection.SelectedFolder());
        return;
    }
    if (!m_selection.PreviewFocused()) return;
    CPreviewPane* preview = m_selection.PreviewPane();
    if (!preview) return;
    const DocumentInFolder current = preview->GetCurrentDocument();
    if (current.document.IsEmpty() || current.folder.IsEmpty()) return;
    m_opener.OpenDocument(m_selection.FocusedContainerHandle(), nullptr, DocumentOpener::InsertDocument,
                          current.document, current.folder);
}
