#include "Main/frame/parts/FrameProperties.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "Main/admin/RoleMapEditor.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/DocumentTypeEdit.h"
#include "Main/dialogs/LinkPropertiesDialog.h"
#include "Main/dialogs/MassPropertiesScript.h"
#include "Main/dialogs/PublishPointDialog.h"
#include "Main/dialogs/SheetSave.h"
#include "Main/dialogs/StripeProperties.h"
#include "Main/ErrorBox.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/Feedback.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/frame/parts/FrameDeletePublish.h"  // Main::PluginIndexOf
#include "Main/frame/parts/FrameOpenInsert.h"
#include "Main/tree/FolderTreeFeed.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/MainBus.h"
#include "Main/plugins/PluginHost.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/server/ServerScripts.h"
#include "Main/model/RecordValues.h"
#include "Main/model/tree/FolderKinds.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XDialog.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace {
// The first server version whose folders and documents are edited in the
// type editor; older servers have property sheets of their own.
constexpr int kEditorVersion = 105;
const QString kRoot = QStringLiteral("root");

// The pictures of an image record as the picture dialog shows them: each
// size whose base64 text decodes.
void LoadPictures(const XmlElement& record, ImageMap& pictures)
{
    for (const char* size : {"image48x48", "image16x16"}) {
        QByteArray text = record.ChildText(size).toLatin1();
        // Stored texts are broken into lines; the alphabet is what counts.
        text.replace('\r', QByteArray()).replace('\n', QByteArray()).replace(' ', QByteArray());
        if (text.isEmpty()) continue;
        const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) pictures.Load(QString::fromLatin1(size), *decoded);
    }
}

// A dialog of the session over one object (the role map editor, the document
// sheet of older servers); true when it ended with OK. A dialog ended by
// Reload in the conflict box opens anew, reading the object again.
template <class Dialog>
bool RunObjectDialog(const FrameContext& context, const SessionInfo& session, int id)
{
    for (;;) {
        Dialog dialog(context.window);
        dialog.sessionHandle = session.Handle();
        dialog.frameHandle = context.ownHandle;
        dialog.documentId = id;
        const int result = dialog.DoModal();
        if (result != Main::kReloadSheet) return result == IDOK;
    }
}
}  // namespace

FrameProperties::FrameProperties(const FrameServices& services, const FrameView& view, TreePictures& pictures,
                                 DocumentStore& documents, DocumentOpener& opener)
    : FrameDocumentPart(services, view),
      m_plugins(services.plugins),
      m_catalogues(services.catalogues),
      m_panes(view.panes),
      m_pictures(pictures),
      m_documents(documents),
      m_opener(opener)
{}

void FrameProperties::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    // A list sends the ids of its selection and its folder (the key, or its
    // id in value when the key is empty).
    table.AddBus(Stage::Receiver, u"EditDocumentProperties", [this](const DataStruct& in, void* out) {
        std::vector<DocumentKey> docs;
        if (const auto* ids = static_cast<const std::vector<std::int32_t>*>(in.payload))
            for (std::int32_t id : *ids) docs.push_back(ServerKey(id));
        const DocumentKey folder = in.key.IsEmpty() ? ServerKey(in.value) : in.key;
        return Bus::ReplyValue(in, out, EditDocumentProperties(docs, folder));
    });
    table.AddHost(CmdProperties, [this] { OnProperties(); });
}

// ---------------------------------------------------------------- helpers

bool FrameProperties::OlderServer() const { return m_session.ServerVersion() < kEditorVersion; }

bool FrameProperties::ShiftHeld() const { return Main::HeldModifiers().testFlag(Qt::ShiftModifier); }

CDocumentContainer* FrameProperties::FocusedContainer() const
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) return list;
    return nullptr;
}

bool FrameProperties::ReadRecord(const DocumentKey& key, XmlElement& record, int showErrors)
{
    record = XmlElement();
    record.SetName(kRoot);
    if (key.IsEmpty()) return true;
    const std::optional<QString> text = m_documents.ReadDocumentText(showErrors, key);
    // Anything but a whole record is no record: editing it would write an
    // empty one over the server's.
    if (!text || !Main::IsWholeReply(*text)) return false;
    record = XmlElement(*text);
    record.SetName(kRoot);
    return true;
}

DocumentKey FrameProperties::ParentOf(const XmlElement& record) const
{
    const int id = Main::StoredInt(record.ChildText("_parent_id"));
    return ServerKey(id);
}

void FrameProperties::ReloadTypesAndPictures()
{
    m_catalogues.LoadTypeImages();
    m_catalogues.LoadDocumentTypes();
    m_pictures.RebuildPictures();
}

void FrameProperties::KindRefresh(const DocumentKey& folder)
{
    const int kind = m_tree.FolderKind(folder);
    m_catalogues.listCache.Invalidate(kind);
    if (kind == FolderKind::MediaBlocks) m_catalogues.LoadMediaBlocks();
}

void FrameProperties::ListRefresh()
{
    if (CDocumentContainer* list = m_selection.CurrentList()) list->Reload(1);
    KindRefresh(m_selection.SelectedFolder());
}

void FrameProperties::RefreshFocused()
{
    if (m_selection.TreeFocused())
        m_tree.Reload();
    else if (CDocumentContainer* list = FocusedContainer())
        list->Reload(1);
}

void FrameProperties::ShowFolderAgain(const DocumentKey& folder)
{
    m_panes.ShowFolder(0, XmlElement(), 0, folder);
    KindRefresh(folder);
}

DocumentKey FrameProperties::RunRecordDialog(XDialog& dialog, const DocumentKey& key, const XmlElement& read,
                                             const DocumentKey& parent, std::function<XmlElement(bool)> record,
                                             bool* reload, const QStringList& always)
{
    // A record that names no parent stays where the caller says it is.
    const auto parentOf = [this, &key, &parent](const XmlElement& stored) {
        return !key.IsEmpty() && !stored.ChildText("_parent_id").isEmpty() ? ParentOf(stored) : parent;
    };
    // What the dialog would write untouched: a field that still reads so was
    // not the user's choice, whatever the dialog showed in it.
    // The dialog's controls hold what it shows; its own values are taken
    // from them only at OK.
    XmlElement shown;
    dialog.SetShownStep([&dialog, &shown, &record] {
        dialog.UpdateData(true);
        shown = record(true);
    });
    DocumentKey written;
    dialog.SetOkStep([this, &dialog, &record, &shown, &read, key, &parentOf, &written, &always] {
        XmlElement out = record(false);
        DocumentKey writeParent = parentOf(read);
        if (!key.IsEmpty()) {
            const XmlElement changed = Main::ChangedFields(shown, out);
            // An unchanged OK writes nothing.
            if (changed.ChildCount() == 0) return true;
            if (key.source != -1) {
                // A plug-in's object is the plug-in's to keep: the changes go
                // over the record as it was read.
                out = Main::WithChangedFields(read, changed);
            } else {
                // The dialog held no lock while its user typed: what another
                // session wrote meanwhile stays, and where both changed a
                // field the user decides.
                const std::optional<XmlElement> now = Main::ReadRecordNow(&dialog, m_session.Handle(), key.id);
                if (!now) return false;
                Main::SheetWrite checked = Main::CheckSheetChanges(&dialog, read, *now, changed);
                if (checked.step == Main::SheetStep::Reload) dialog.EndDialog(Main::kReloadSheet);
                if (checked.step != Main::SheetStep::Write) return false;
                const XmlElement typed = std::move(out);
                out = std::move(checked.record);
                for (const QString& field : always) out.Set(field, typed.ChildText(field));
                // Moved meanwhile, it is written where it stands now.
                writeParent = parentOf(*now);
            }
        }
        QString refusal;
        written = m_documents.WriteDocumentXml(out, 0, key, writeParent, &refusal);
        if (!written.IsEmpty()) return true;
        Main::ShowErrorBox(
            &dialog, key.IsEmpty() ? QStringLiteral("error_document_add") : QStringLiteral("error_document_update"),
            refusal);
        return false;
    });
    const int result = dialog.DoModal();
    dialog.SetShownStep({});
    dialog.SetOkStep({});
    if (reload) *reload = result == Main::kReloadSheet;
    return result == IDOK ? written : DocumentKey();
}

// ---------------------------------------------------------------- what the focus selects

int FrameProperties::EditDocumentProperties(const std::vector<DocumentKey>& docs, const DocumentKey& folder)
{
    const bool shift = ShiftHeld();
    if (docs.empty()) return 1;
    if (m_tree.FolderKind(folder) == FolderKind::DocumentTypes && docs.size() == 1) {
        m_opener.OpenDocument(0, nullptr, DocumentOpener::InsertDocument, docs.front(), folder);
        return 1;
    }
    if (OlderServer() && (docs.size() > 1 || shift)) {
        EditMassProperties(docs);
        return 1;
    }
    if (docs.size() != 1) return 1;
    const DocumentKey& key = docs.front();
    const bool node = m_tree.Feed().IsKnownNode(key);
    bool saved = false;
    if (OlderServer())
        saved = RunOlderSheet(key, node);
    else
        saved = EditFolderProperties(key, folder);
    if (!saved) return 1;
    if (node) m_tree.Reload();
    ShowFolderAgain(folder);
    return 1;
}

void FrameProperties::OnProperties()
{
    const bool shift = ShiftHeld();
    if (m_selection.TreeFocused()) {
        const DocumentKey folder = m_selection.SelectedFolder();
        if (folder.source != -1) {
            if (CallPluginProperties(folder)) {
                KindRefresh(folder);
                m_tree.Reload();
                if (CDocumentContainer* list = m_selection.CurrentList()) list->Reload(1);
            }
            return;
        }
        if (OlderServer()) {
            if (shift)
                EditMassProperties({folder});
            else if (RunStripeSheet(folder, DocumentKey()))
                m_tree.Reload();
            return;
        }
        if (m_tree.FolderKind(folder) == FolderKind::DocumentTypes) {
            m_opener.OpenDocument(0, nullptr, DocumentOpener::InsertDocument, folder, DocumentKey());
            return;
        }
        if (EditFolderProperties(folder, DocumentKey())) {
            if (m_selection.CurrentList()) m_tree.Reload();
            KindRefresh(folder);
        }
        return;
    }
    if (!m_selection.ListFocused() && !m_selection.PreviewFocused()) return;
    CDocumentContainer* focused = FocusedContainer();
    if (!focused) return;
    std::vector<DocumentKey> keys;
    focused->GetSelectedDocuments(keys);
    if (OlderServer() && (keys.size() > 1 || (shift && !keys.empty()))) {
        EditMassProperties(keys);
        return;
    }
    if (keys.size() != 1) {
        // From 105 the sheet edits one document; several have no common sheet.
        if (keys.size() > 1)
            ModalSeam::MessageBox(m_context.window,
                                  Main::GetTranslation(QStringLiteral("error_properties_one_document")),
                                  m_context.window ? m_context.window->windowTitle() : QString(), MB_OK);
        else
            Main::SayNoDocumentSelected(m_context.window);
        return;
    }
    const DocumentKey key = keys.front();
    const DocumentKey selected = m_selection.SelectedFolder();
    const bool node = m_tree.Feed().IsKnownNode(key);
    if (OlderServer()) {
        if (RunOlderSheet(key, node)) {
            if (node) m_tree.Reload();
            ListRefresh();
        }
        return;
    }
    if (m_tree.FolderKind(selected) == FolderKind::DocumentTypes) {
        m_opener.OpenDocument(0, nullptr, DocumentOpener::InsertDocument, key, selected);
        return;
    }
    if (EditFolderProperties(key, selected)) {
        if (node) m_tree.Reload();
        ListRefresh();
    }
}

bool FrameProperties::CallPluginProperties(const DocumentKey& folder)
{
    const int index = Main::PluginIndexOf(folder, Main::PluginSourceForm::Index, m_plugins.PluginCount());
    if (index < 0) return false;
    XmlElement request;
    request.SetName(kRoot);
    request.Add(QStringLiteral("id"), QString::number(folder.id));
    return m_plugins.Ask(index, QStringLiteral("Properties"), request.ToString()).result != 0;
}

void FrameProperties::EditMassProperties(const std::vector<DocumentKey>& keys)
{
    const bool treeFocused = m_selection.TreeFocused();
    CDocumentPropertiesMass dialog(m_context.window);
    dialog.contentTemplates = m_catalogues.GetList(2);
    dialog.designTemplates = m_catalogues.GetList(1);
    dialog.codepages = m_catalogues.GetList(13);
    // The script runs from OK: a refusal shows the server's text over the
    // dialog, which stays open with the choices.
    bool sent = false;
    dialog.SetOkStep([&] {
        // A text with a line break gives no script: nothing is sent.
        const std::optional<QString> script = Main::MassPropertiesScript(keys, dialog.Choices());
        if (!script) return true;
        sent = true;
        return Main::TryServerScript(ServerSession{m_session.Handle(), m_session.ServerVersion(), &dialog}, *script)
            .has_value();
    });
    dialog.DoModal();
    // The list is shown again after any script, refused or not, as the
    // server may have changed some of the documents before it stopped.
    if (!sent) return;
    const DocumentKey selected = m_selection.SelectedFolder();
    m_panes.ShowFolder(0, XmlElement(), 0, selected);
    KindRefresh(selected);
    if (treeFocused) m_tree.Reload();
}

void FrameProperties::EditCurrentType()
{
    CDocumentContainer* focused = FocusedContainer();
    const DocumentKey current = focused ? focused->GetCurrentDocument() : DocumentKey();
    if (current.IsEmpty()) {
        Main::SayNoDocumentSelected(m_context.window);
        return;
    }
    EditFolderProperties(current, m_selection.SelectedFolder());
}

// ---------------------------------------------------------------- records

void FrameProperties::PrepareTypeDialog(DocumentTypeEdit& dialog, const XmlElement& record) const
{
    dialog.sessionHandle = m_session.Handle();
    dialog.frameHandle = m_context.ownHandle;
    dialog.record = record;
    dialog.images = &m_catalogues.TypeImages;
    dialog.types = &m_catalogues.DocumentTypes;
    dialog.designTemplates = m_catalogues.GetList(1);
    dialog.contentTemplates = m_catalogues.GetList(2);
    dialog.roleMaps = m_catalogues.GetList(8);
    dialog.codePages = m_catalogues.GetList(13);
}

bool FrameProperties::EditFolderProperties(const DocumentKey& key, const DocumentKey& parent)
{
    // Reload in the conflict box: the record read again, the sheet anew.
    for (bool reload = true; reload;) {
        XmlElement record;
        if (!ReadRecord(key, record)) return false;
        DocumentTypeEdit dialog(m_context.window);
        PrepareTypeDialog(dialog, record);
        dialog.existing = 1;
        const auto collect = [&dialog](bool shown) { return shown ? dialog.Collect() : dialog.GetRecord(); };
        if (RunRecordDialog(dialog, key, record, parent, collect, &reload).IsEmpty()) continue;
        ReloadTypesAndPictures();
        RefreshFocused();
        return true;
    }
    return false;
}

DocumentKey FrameProperties::EditDocumentType(const DocumentKey& key, const DocumentKey& parent)
{
    for (bool reload = true; reload;)
        if (const DocumentKey written = EditDocumentTypeOnce(key, parent, reload); !written.IsEmpty()) return written;
    return DocumentKey();
}

DocumentKey FrameProperties::EditDocumentTypeOnce(const DocumentKey& key, const DocumentKey& parent, bool& reload)
{
    reload = false;
    XmlElement record;
    if (!ReadRecord(key, record)) return DocumentKey();
    if (key.IsEmpty()) {
        record.Set(QStringLiteral("_dtpl_id"), QStringLiteral("1"));
        record.Set(QStringLiteral("_ctpl_id"), QStringLiteral("1"));
    }
    DocumentTypeEdit dialog(m_context.window);
    PrepareTypeDialog(dialog, record);
    // The type's own template: its documents are shown by the type's record.
    const IdNamePair own{key.IsEmpty() ? 1 : key.id, Main::GetTranslation(QStringLiteral("own_type_template"))};
    dialog.designTemplates.insert(dialog.designTemplates.begin(), own);
    dialog.contentTemplates.insert(dialog.contentTemplates.begin(), own);
    // A type is written as one, whatever of it changed.
    if (!key.IsEmpty()) record.Set(QStringLiteral("_type"), QStringLiteral("1"));
    const DocumentKey written = RunRecordDialog(dialog, key, record, parent,
                                                [&dialog](bool shown) {
                                                    XmlElement result = shown ? dialog.Collect() : dialog.GetRecord();
                                                    result.Set(QStringLiteral("_type"), QStringLiteral("1"));
                                                    return result;
                                                },
                                                &reload, {QStringLiteral("_type")});
    if (written.IsEmpty()) return DocumentKey();
    const bool treeFocused = m_selection.TreeFocused();
    ReloadTypesAndPictures();
    m_tree.Reload();
    if (!treeFocused)
        if (CDocumentContainer* list = FocusedContainer()) list->Reload(1);
    return written;
}

DocumentKey FrameProperties::EditImageRecord(const DocumentKey& key, const DocumentKey& parent)
{
    for (bool reload = true; reload;)
        if (const DocumentKey written = EditImageRecordOnce(key, parent, reload); !written.IsEmpty()) return written;
    return DocumentKey();
}

DocumentKey FrameProperties::EditImageRecordOnce(const DocumentKey& key, const DocumentKey& parent, bool& reload)
{
    reload = false;
    XmlElement record;
    if (!ReadRecord(key, record)) return DocumentKey();
    ImageMap pictures;
    LoadPictures(record, pictures);
    record.Set(QStringLiteral("_type"), QStringLiteral("1"));
    CImageTypeDialog dialog(m_context.window);
    dialog.name = record.ChildText("_name");
    dialog.pictures = &pictures;
    const DocumentKey written = RunRecordDialog(dialog, key, record, parent,
                                                [&dialog, record](bool) {
                                                    XmlElement out = record;
                                                    out.Set(QStringLiteral("_name"), dialog.name);
                                                    // A size the user left alone keeps the picture text it has.
                                                    if (!dialog.new16.isEmpty())
                                                        out.Set(QStringLiteral("image16x16"), dialog.new16);
                                                    if (!dialog.new48.isEmpty())
                                                        out.Set(QStringLiteral("image48x48"), dialog.new48);
                                                    return out;
                                                },
                                                &reload, {QStringLiteral("_type")});
    if (written.IsEmpty()) return DocumentKey();
    ReloadTypesAndPictures();
    m_tree.Reload();
    return written;
}

DocumentKey FrameProperties::EditLinksRecord(const DocumentKey& key, const DocumentKey& parent)
{
    for (bool reload = true; reload;)
        if (const DocumentKey written = EditLinksRecordOnce(key, parent, reload); !written.IsEmpty()) return written;
    return DocumentKey();
}

DocumentKey FrameProperties::EditLinksRecordOnce(const DocumentKey& key, const DocumentKey& parent, bool& reload)
{
    reload = false;
    XmlElement record;
    if (!ReadRecord(key, record)) return DocumentKey();
    if (key.IsEmpty()) {
        record.Set(QStringLiteral("_type"), QStringLiteral("0"));
        record.Set(QStringLiteral("_parent_id"), QString::number(parent.id));
    }
    CLinkPropertiesDialog dialog(m_context.window);
    dialog.linkName = record.ChildText("_name");
    dialog.entries = CLinkPropertiesDialog::ReadEntries(record);
    return RunRecordDialog(
        dialog, key, record, parent,
        [&dialog, record](bool) {
            XmlElement out = record;
            out.Set(QStringLiteral("_name"), dialog.linkName);
            CLinkPropertiesDialog::WriteEntries(out, dialog.entries);
            return out;
        },
        &reload);
}

bool FrameProperties::EditPublishPoint(const DocumentKey& key, const DocumentKey& parent)
{
    for (bool reload = true; reload;) {
        XmlElement record;
        if (key.IsEmpty() || !ReadRecord(key, record)) return false;
        CPublishPointDialog dialog(m_context.window);
        dialog.SetFromRecord(record);
        const auto collect = [&dialog, record](bool) {
            XmlElement out = record;
            dialog.WriteToRecord(out);
            return out;
        };
        if (!RunRecordDialog(dialog, key, record, parent, collect, &reload).IsEmpty()) return true;
    }
    return false;
}

bool FrameProperties::NewPublishPoint(const DocumentKey& folder)
{
    CPublishPointDialog dialog(m_context.window);
    const DocumentKey made = RunRecordDialog(dialog, DocumentKey(), XmlElement(), folder, [&dialog, folder](bool) {
        XmlElement record;
        record.SetName(kRoot);
        record.Set(QStringLiteral("_type"), QStringLiteral("1"));
        record.Set(QStringLiteral("_parent_id"), QString::number(folder.id));
        dialog.WriteToRecord(record);
        return record;
    });
    if (made.IsEmpty()) return false;
    m_panes.ShowFolder(0, XmlElement(), 0, folder);
    if (CDocumentContainer* list = m_selection.CurrentList()) {
        DataStruct select = MakeCommand(u"SelectDocument");
        select.key = made;
        Bus::Send(list->OwnHandle(), &select, nullptr);
    }
    m_catalogues.listCache.Invalidate(FolderKind::PublishPoints);
    return true;
}

bool FrameProperties::EditRoleMap(const DocumentKey& key)
{
    return RunObjectDialog<CRoleMapEditor>(m_context, m_session, key.id);
}

bool FrameProperties::EditSettingsRecord(int kind, const DocumentKey& key, const DocumentKey& parent)
{
    switch (kind) {
    case FolderKind::PublishPoints: return EditPublishPoint(key, parent);
    case FolderKind::RoleMaps: return EditRoleMap(key);
    case FolderKind::Links: return !EditLinksRecord(key, parent).IsEmpty();
    case FolderKind::DocumentTypes: return !EditDocumentType(key, parent).IsEmpty();
    case FolderKind::Images: return !EditImageRecord(key, parent).IsEmpty();
    default: return false;
    }
}

DocumentKey FrameProperties::NewSettingsRecord(int kind, const DocumentKey& folder)
{
    if (kind == FolderKind::DocumentTypes) return EditDocumentType(DocumentKey(), folder);
    if (kind == FolderKind::Links) return EditLinksRecord(DocumentKey(), folder);
    return DocumentKey();
}

std::optional<DocumentKey> FrameProperties::RunStripeSheet(const DocumentKey& key, const DocumentKey& parent)
{
    for (;;) {
        CStripePropertiesDlg sheet(m_context.window);
        sheet.session = m_session.Handle();
        sheet.frame = m_context.ownHandle;
        sheet.folderKey = key;
        sheet.parentKey = parent;
        const int result = sheet.DoModal();
        // Reload in the conflict box: the folder read again, the sheet anew.
        if (result == Main::kReloadSheet) continue;
        if (result != IDOK) return std::nullopt;
        return sheet.folderKey;
    }
}

bool FrameProperties::NewFolderSheet(const DocumentKey& folder)
{
    const std::optional<DocumentKey> made = RunStripeSheet(DocumentKey(), folder);
    if (!made) return false;
    m_tree.Reload();
    m_panes.ShowFolder(0, XmlElement(), 1, m_selection.SelectedFolder());
    // The new folder may be used at once, as its parent may.
    FolderRights& rights = m_session.Rights();
    if (const auto r = rights.find(folder); r != rights.end() && !made->IsEmpty()) rights[*made] = r->second;
    return true;
}

bool FrameProperties::RunOlderSheet(const DocumentKey& key, bool folder)
{
    if (folder) return RunStripeSheet(key, DocumentKey()).has_value();
    return RunObjectDialog<CDocumentPropertiesDlg>(m_context, m_session, key.id);
}

// ---------------------------------------------------------------- type change

void FrameProperties::ChangeDocumentType()
{
    std::vector<DocumentKey> docs;
    DocumentKey decider = m_selection.SelectedFolder();
    const bool treeFocused = m_selection.TreeFocused();
    if (treeFocused) {
        docs.push_back(decider);
        const FolderNode* node = m_tree.Feed().FindNode(decider);
        decider = node ? node->parent : DocumentKey();
    } else if (CDocumentContainer* focused = FocusedContainer()) {
        focused->GetSelectedDocuments(docs);
    }
    if (docs.empty()) return;

    XmlElement first;
    const bool firstRead = ReadRecord(docs.front(), first, 0);
    const int preselected = firstRead ? Main::StoredInt(first.ChildText("_type")) : -1;

    const Main::FolderTypeChoice choice =
        Main::TypeChoiceOfFolder(m_tree.Feed().FindNode(decider), m_catalogues.DocumentTypes, ShiftHeld());
    const std::optional<int> chosen = Main::ChooseDocumentType(m_context.window, QStringLiteral("document_type_change"),
                                                               choice.types, preselected, &m_catalogues.TypeImages);
    if (!chosen) return;
    const QString type = QString::number(*chosen);

    // Each record is read as it is now and written with its new type alone
    // over it: the chooser waited for the user, and what another session
    // wrote meanwhile stays. A document whose record could not be read keeps
    // its type: writing the type alone would leave an empty record in its
    // place.
    XmlElement changed;
    changed.Set(QStringLiteral("_type"), type);
    QStringList skipped;
    for (size_t i = 0; i < docs.size(); ++i) {
        XmlElement record;
        if (!ReadRecord(docs[i], record, 0)) {
            skipped << QString::number(docs[i].id);
            continue;
        }
        XmlElement out = Main::WithChangedFields(record, changed);
        // The chooser showed the first one's type: one another session
        // changed meanwhile is not written over unasked (Cancel: nothing is).
        if (i == 0 && firstRead) {
            Main::SheetWrite checked = Main::CheckSheetChanges(m_context.window, first, record, changed, false);
            if (checked.step != Main::SheetStep::Write) return;
            out = std::move(checked.record);
        }
        m_documents.WriteDocumentXml(out, 0, docs[i], ParentOf(record));
    }
    if (!skipped.isEmpty())
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_get"), skipped.join(QStringLiteral(", ")));
    if (treeFocused)
        m_tree.Reload();
    else if (CDocumentContainer* list = FocusedContainer())
        list->Reload(1);
}
