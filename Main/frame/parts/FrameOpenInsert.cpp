#include "Main/frame/parts/FrameOpenInsert.h"
#include "bus/BusGlue.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/ErrorBox.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/PartInterfaces.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/PluginLists.h"
#include "Main/lists/PreviewPane.h"
#include "Main/MainBus.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/tree/FolderTreeFeed.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QWidget>

namespace {
// Folder kinds whose objects open in their own dialogs or editors.
enum FolderKind {
    KindDesignTemplates = 1,
    KindContentTemplates = 2,
    KindPublishPoints = 4,
    KindRoleMaps = 8,
    KindLinks = 9,
    KindUsers = 10,
    KindTypes = 12,
    KindImages = 23,
    KindDatabase = 25,
};
constexpr int kActionCreateDocument = 3;
constexpr int kActionCreateFolder = 7;

}  // namespace

// ---------------------------------------------------------------- the part

FrameOpenInsert::FrameOpenInsert(const FrameServices& services, const FrameView& view, DocumentStore& documents,
                                 DocumentEditors& editors, SettingsDialogs& settings, UserRecordDialog& users,
                                 DatabaseSettingsDialogs& database)
    : FrameDocumentPart(services, view),
      m_catalogues(services.catalogues),
      m_panes(view.panes),
      m_documents(documents),
      m_editors(&editors),
      m_settings(settings),
      m_users(users),
      m_database(database)
{}

FrameOpenInsert::~FrameOpenInsert() = default;

void FrameOpenInsert::SetEditors(std::unique_ptr<DocumentEditors> standIn)
{
    m_standIn = std::move(standIn);
    m_editors = m_standIn.get();
}

void FrameOpenInsert::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    const auto valueReply = [](void* out, int value) {
        // The sender reads value from its own record, left as it was otherwise.
        if (out) static_cast<DataStruct*>(out)->value = value;
        return 1;
    };
    table.AddBus(Stage::Receiver, u"EditDocument", [this, valueReply](const DataStruct& in, void* out) {
        OpenDocument(in.handle, nullptr, InsertDocument, in.key, in.secondKey);
        return valueReply(out, 1);
    });
    for (const auto& [name, mode] :
         {std::pair{u"InsertDocument", int(InsertDocument)}, std::pair{u"InsertFolder", int(InsertFolder)}}) {
        table.AddBus(Stage::Receiver, name, [this, valueReply, mode](const DataStruct& in, void* out) {
            XmlElement data;
            if (const auto* given = static_cast<const XmlElement*>(in.payload)) data = *given;
            InsertInto(mode, in.handle, data);
            return valueReply(out, 0);
        });
    }
    table.AddBus(Stage::Receiver, u"InsertLink", [this, valueReply](const DataStruct& in, void* out) {
        XmlElement data;
        if (const auto* given = static_cast<const XmlElement*>(in.payload)) data = *given;
        return valueReply(out, InsertLinkDocument(in.handle, in.key, data) ? 1 : 0);
    });
    table.AddBus(Stage::Receiver, u"OnInsertDocument", [this](const DataStruct&, void*) {
        OnDocumentInsert();
        return 1;
    });
    table.AddHost(CmdDocumentInsert, [this] { OnDocumentInsert(); });
    table.AddHost(CmdNew, [this] { OnDocumentInsert(); });
    table.AddHost(CmdFolderInsert, [this] { OnFolderInsert(); });
    table.AddHost(CmdDocumentInsertType, [this] { OnInsertKey(); });
}

int FrameOpenInsert::GetInsertType(const DocumentKey& folder, bool wantContainer) const
{
    return Main::InsertType(m_tree.Feed().FindNode(folder), m_catalogues.DocumentTypes, wantContainer);
}

int FrameOpenInsert::OpenDocument(BusHandle requester, const XmlElement* data, int insertMode, const DocumentKey& key,
                                  const DocumentKey& given)
{
    const DocumentKey parent = given.IsEmpty() ? m_selection.SelectedFolder() : given;
    if (key.source == -1 && parent.source != -1 && OfferToPlugin(requester, data, key, parent)) return 1;

    const int kind = m_tree.FolderKind(parent);
    switch (kind) {
    case KindDesignTemplates: m_editors->OpenDesignTemplate(key.id, 0); return 1;
    case KindContentTemplates: m_editors->EditContentTemplate(false, key); return 1;
    case KindPublishPoints:
    case KindRoleMaps:
    case KindLinks:
    case KindTypes:
    case KindImages:
        if (m_settings.EditSettingsRecord(kind, key, parent)) {
            m_catalogues.listCache.Invalidate(kind);
            if (requester) {
                DataStruct refresh = MakeCommand(u"Refresh");
                Bus::Send(requester, &refresh, nullptr);
            }
        }
        return 1;
    case KindUsers: m_users.EditUserRecord(key, parent); return 1;
    case KindDatabase: m_database.OpenDatabaseSettings(key.id); return 1;
    default: break;
    }

    if (key.source != -1) {
        m_editors->OpenPluginDocument(requester, key, parent, PluginSettingsOf(parent.id), XmlElement(), XmlElement());
        return 1;
    }
    if (!key.IsEmpty()) {
        // A document without a content template is edited as its design template's text.
        if (m_editors->OpenDocument(requester, key, parent) == DocumentEditors::NoTemplate)
            m_editors->OpenDesignTemplate(key.id, requester);
        return 1;
    }

    XmlElement values = data ? *data : XmlElement();
    if (!data) values.SetName(QStringLiteral("root"));
    int type = 0;
    if (values.ChildText("_type").isEmpty()) {
        type = GetInsertType(parent, insertMode == InsertFolder);
        values.Set(QStringLiteral("_type"), QString::number(type));
    } else {
        type = Main::StoredInt(values.ChildText("_type"));
    }
    // A type that holds documents shows up in the tree once made: the tree
    // hears about it, not the list.
    const auto t = m_catalogues.DocumentTypes.find(type);
    const BusHandle owner =
        t == m_catalogues.DocumentTypes.end() || t->second.subtypes.empty() ? requester : m_tree.Handle();
    const DocumentKey outcome = m_editors->OpenNewDocument(owner, &values, parent);
    return outcome.id == DocumentEditors::NoTemplate && outcome.source == -1 ? 0 : 1;
}

XmlElement FrameOpenInsert::PluginSettingsOf(int folderId) const
{
    DocumentKey folder;
    folder.id = folderId;
    const FolderNode* node = m_tree.Feed().FindNode(folder);
    XmlElement settings = node ? node->pluginSettings : XmlElement();
    settings.SetName(QStringLiteral("_plugin"));
    return settings;
}

bool FrameOpenInsert::OfferToPlugin(BusHandle requester, const XmlElement* data, const DocumentKey& key,
                                    const DocumentKey& parent)
{
    XmlElement request;
    request.SetName(QStringLiteral("root"));
    request.Add(QStringLiteral("id"), QString::number(key.id));
    // A plug-in tree grafted below a server folder names that folder in the
    // second triple; the plug-in's settings are the server folder's.
    const bool grafted = parent.id2 != 0 || parent.source2 != -1;
    if (grafted) request.Add(QStringLiteral("folder"), QString::number(parent.id));
    const XmlElement settings = PluginSettingsOf(grafted ? parent.id2 : parent.id);
    request.AddChild(settings);
    if (data) {
        XmlElement given = *data;
        given.SetName(QStringLiteral("data"));
        request.AddChild(given);
    }
    const std::optional<QString> answer =
        Main::AskPlugin(m_context.ownHandle, parent.source - 1, QStringLiteral("OpenDocument"), request.ToString());
    if (!answer) return false;
    XmlElement precreate = data ? *data : XmlElement();
    m_editors->OpenPluginDocument(requester, key, parent, settings, XmlElement(*answer), precreate);
    return true;
}

// ---------------------------------------------------------------- focus

bool FrameOpenInsert::IsListFocused() const { return m_selection.ListFocused(); }

bool FrameOpenInsert::IsTreeFocused() const { return m_selection.TreeFocused(); }

BusHandle FrameOpenInsert::CurrentListHandle() const
{
    const CDocumentContainer* list = m_panes.CurrentList();
    return list ? list->OwnHandle() : 0;
}

// ---------------------------------------------------------------- inserting

void FrameOpenInsert::InsertPreviewLink()
{
    if (CPreviewPane* preview = m_selection.PreviewPane()) {
        const XmlElement data = preview->GetInsertData();
        if (Main::StoredInt(data.ChildText("_parent_id")) != 0)
            InsertInto(InsertLink, m_selection.FocusedContainerHandle(), data);
    }
}

void FrameOpenInsert::OnInsert()
{
    if (IsListFocused() || (IsTreeFocused() && m_session.ServerVersion() >= 105)) {
        InsertInto(InsertDocument, CurrentListHandle(), XmlElement());
        return;
    }
    if (IsTreeFocused()) {
        InsertInto(InsertFolder, 0, XmlElement());
        return;
    }
    InsertPreviewLink();
}

void FrameOpenInsert::OnInsertKey()
{
    if (!IsListFocused() && !IsTreeFocused()) {
        InsertPreviewLink();
        return;
    }
    const DocumentKey folder = m_selection.SelectedFolder();
    if (folder.source != -1) return;
    const Main::FolderTypeChoice choice = Main::TypeChoiceOfFolder(
        m_tree.Feed().FindNode(folder), m_catalogues.DocumentTypes, Main::HeldModifiers().testFlag(Qt::ShiftModifier));
    const std::optional<int> type =
        Main::ChooseDocumentType(m_context.window, QStringLiteral("document_insert"), choice.types,
                                 choice.preselected.value_or(1), &m_catalogues.TypeImages);
    if (!type) return;
    XmlElement data;
    data.SetName(QStringLiteral("root"));
    data.Set(QStringLiteral("_type"), QString::number(*type));
    InsertInto(InsertDocument, CurrentListHandle(), data);
}

void FrameOpenInsert::OnDocumentInsert()
{
    if (m_session.ServerVersion() >= 105) {
        OnInsert();
        return;
    }
    if (IsListFocused() || IsTreeFocused()) {
        XmlElement data;
        data.SetName(QStringLiteral("root"));
        data.Set(QStringLiteral("_type"), QStringLiteral("1"));
        InsertInto(InsertDocument, CurrentListHandle(), data);
        return;
    }
    InsertPreviewLink();
}

void FrameOpenInsert::OnFolderInsert()
{
    XmlElement data;
    if (m_session.ServerVersion() < 105) {
        data.SetName(QStringLiteral("root"));
        data.Set(QStringLiteral("_type"), QStringLiteral("0"));
    }
    InsertInto(InsertFolder, CurrentListHandle(), data);
}

void FrameOpenInsert::OnDoubleClick(const DataStruct& click)
{
    // The tree's double clicks open its node's template (design mode),
    // which belongs with the tree's other editing; lists open the row.
    if (m_tree.Handle() && click.handle == m_tree.Handle()) return;
    OpenDocument(m_selection.FocusedContainerHandle(), nullptr, InsertDocument, click.key, DocumentKey());
}

void FrameOpenInsert::OpenStartDocument()
{
    const XmlElement* link = m_session.Parameters().Find(QStringLiteral("quor"));
    if (!link || !link->Find(QStringLiteral("host"))) return;
    const int id = Main::StoredInt(link->ChildText("id"));
    if (id < 1 || link->ChildText("host") != m_session.Host()) return;
    OpenDocument(0, nullptr, InsertDocument, ServerKey(id), DocumentKey());
}

bool FrameOpenInsert::InsertInto(int mode, BusHandle requester, const XmlElement& data)
{
    DocumentKey folder = m_selection.SelectedFolder();
    if (!requester) requester = m_selection.FocusedContainerHandle();
    if (requester) folder = Main::AskKey(requester, u"GetCurrentDirectory");
    const int kind = m_tree.FolderKind(folder);
    if (folder.source != -1) {
        // A plug-in folder: the plug-in hears of the new object first; when
        // it agrees, the object opens in its document editor.
        XmlElement request;
        request.SetName(QStringLiteral("root"));
        if (folder.id2 != 0 || folder.source2 != -1) request.Add(QStringLiteral("id"), QString::number(folder.id));
        XmlElement given = data;
        given.SetName(QStringLiteral("data"));
        request.AddChild(given);
        const QString command =
            mode == InsertFolder ? QStringLiteral("InsertFolder") : QStringLiteral("InsertDocument");
        if (Main::AskPlugin(m_context.ownHandle, folder.source - 1, command, request.ToString()))
            OpenDocument(requester, &data, InsertDocument, DocumentKey(), folder);
        return true;
    }
    if (kind == KindTypes || kind == KindLinks) {
        const DocumentKey made = m_settings.NewSettingsRecord(kind, folder);
        if (kind == KindLinks) {
            m_catalogues.listCache.Invalidate(kind);
            m_tree.Reload();
        }
        // The folder's list again, with the new record selected (none after
        // Cancel), whether the dialog saved or not.
        m_panes.ShowFolder(0, XmlElement(), 0, folder);
        if (CDocumentContainer* list = m_panes.CurrentList()) {
            DataStruct select = MakeCommand(u"SelectDocument");
            select.key = made;
            Bus::Send(list->OwnHandle(), &select, nullptr);
        }
        return true;
    }
    const int version = m_session.ServerVersion();
    if (mode == InsertFolder && version < 105) return InsertFolderSheet(folder);
    // The rights that count are those of the folder the object goes into,
    // which may be the requester's rather than the selected one.
    if (!Main::FolderAllows(version, m_session.Rights(), folder, kActionCreateDocument)) {
        ModalSeam::MessageBox(m_context.window, Main::GetTranslation(QStringLiteral("access_error_create_document")),
                              Main::GetTranslation(QStringLiteral("access_error_action")), MB_OK | MB_ICONERROR);
        return false;
    }
    if (kind == KindPublishPoints) return m_settings.NewPublishPoint(folder);
    if (kind == KindUsers) {
        const DocumentKey made = m_users.EditUserRecord(DocumentKey(), folder);
        if (made.IsEmpty()) return true;
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto* list = qobject_cast<CDocumentContainer*>(w)) {
                DataStruct select = MakeCommand(u"SelectDocument");
                select.key = made;
                Bus::Send(list->OwnHandle(), &select, nullptr);
                list->setFocus();
                break;
            }
        return true;
    }
    if (version >= 104 && kind != KindContentTemplates && kind != KindDesignTemplates && kind != KindRoleMaps &&
        OpenDocument(requester, &data, mode, DocumentKey(), folder) == 1)
        return true;

    const int parentId = mode == InsertLink ? Main::StoredInt(data.ChildText("_parent_id")) : folder.id;
    bool cancelled = false;
    const DocumentKey made = InsertByDialog(mode, data, folder, parentId, cancelled);
    // A folder whose type has no form is still made: in the folder sheet.
    if (cancelled) return mode == InsertFolder && InsertFolderSheet(folder);
    if (made.IsEmpty()) return false;
    m_catalogues.listCache.Invalidate(kind);
    if (requester) {
        DataStruct refresh = MakeCommand(u"Refresh");
        Bus::Send(requester, &refresh, nullptr);
    }
    if (const BusHandle focused = m_selection.FocusedContainerHandle()) {
        DataStruct select = MakeCommand(u"SelectDocument");
        select.key = made;
        Bus::Send(focused, &select, nullptr);
    }
    OpenDocument(requester, nullptr, InsertDocument, made, folder);
    return true;
}

bool FrameOpenInsert::InsertFolderSheet(const DocumentKey& folder)
{
    if (!Main::FolderAllows(m_session.ServerVersion(), m_session.Rights(), folder, kActionCreateFolder)) {
        ModalSeam::MessageBox(m_context.window, Main::GetTranslation(QStringLiteral("access_error_create_folder")),
                              Main::GetTranslation(QStringLiteral("access_error_action")), MB_OK | MB_ICONERROR);
        return false;
    }
    return m_settings.NewFolderSheet(folder);
}

bool FrameOpenInsert::InsertLinkDocument(BusHandle requester, const DocumentKey& folder, const XmlElement& data)
{
    const int parentId = Main::StoredInt(data.ChildText("_parent_id"));
    bool cancelled = false;
    const DocumentKey made = InsertByDialog(InsertLink, data, folder, parentId, cancelled);
    if (made.IsEmpty()) return false;
    if (requester) {
        DataStruct select = MakeCommand(u"SelectDocument");
        select.key = made;
        Bus::Send(requester, &select, nullptr);
    }
    OpenDocument(requester, nullptr, InsertDocument, made, folder);
    return true;
}

DocumentKey FrameOpenInsert::InsertByDialog(int kind, const XmlElement& data, const DocumentKey& folder, int parentId,
                                            bool& cancelled)
{
    CInsertDocument dialog(m_context.window);
    dialog.serverVersion = m_session.ServerVersion();
    dialog.frameHandle = m_context.ownHandle;
    dialog.kind = kind;
    DocumentKey made;
    dialog.SetOkStep([&] {
        QString refusal;
        made = m_documents.WriteDocumentXml(InsertRecord(data, folder, parentId, dialog.GetResult()), 0, DocumentKey(),
                                            ServerKey(parentId), &refusal);
        if (!made.IsEmpty()) return true;
        Main::ShowErrorBox(&dialog, QStringLiteral("error_document_add"), refusal);
        return false;
    });
    cancelled = dialog.DoModal() != IDOK;
    return cancelled ? DocumentKey() : made;
}

XmlElement FrameOpenInsert::InsertRecord(const XmlElement& data, const DocumentKey& folder, int parentId,
                                         const XmlElement& result) const
{
    XmlElement record = data;
    record.SetName(QStringLiteral("root"));
    if (record.ChildText("_type").isEmpty())
        record.Set(QStringLiteral("_type"), QString::number(GetInsertType(folder, false)));
    const QString htmlName = result.ChildText("htmlName");
    record.Set(QStringLiteral("_parent_id"), QString::number(parentId));
    record.Set(QStringLiteral("_name"), result.ChildText("name"));
    record.Set(QStringLiteral("_url"), htmlName);
    record.Set(QStringLiteral("_file"), htmlName);
    record.Set(QStringLiteral("_ctpl_id"), result.ChildText("contentTemplate"));
    record.Set(QStringLiteral("_dtpl_id"), result.ChildText("designTemplate"));
    return record;
}
