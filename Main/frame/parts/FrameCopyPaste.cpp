/*
 * Copies the documents selected in a focused list and pastes them into the folder another list
 * shows. Copying leaves the keys in the window's copy list and puts them, stamped with the
 * connection's id, on the system clipboard. Pasting looks at the clipboard first: documents copied
 * under another connection are read through a second session and created here, and files become
 * new documents or links. Otherwise the copy list is read and written back as new records. The
 * document-by-document pastes pass their writes through Write, which sorts the outcomes into one
 * PasteReport shown at the end; paste special instead sends the server a single request.
 */
#include "Main/frame/parts/FrameCopyPaste.h"
#include "Main/tree/FolderTreeFeed.h"
#include "bus/BusGlue.h"
#include "bus/CommRecords.h"
#include "bus/ConfigRecords.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/connections/ConnectionVault.h"
#include "Main/connections/EnterPassword.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/ErrorBox.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/Feedback.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/frame/parts/FrameClipboard.h"
#include "Main/LocalDataStore.h"
#include "Main/lists/DocumentContainer.h"
#include "Main/lists/PreviewPane.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "xcontrols/ClipboardData.h"
#include "xcontrols/ModalSeam.h"
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>

namespace {
const QString kRoot = QStringLiteral("root");
const QString kCode = QStringLiteral("_code");
const QString kName = QStringLiteral("_name");
// A marker within a record, not a field to store: CreateForeignRecords reads it to choose the type
// and to decide on a tree reload, then strips it before writing.
const QString kIsFolder = QStringLiteral("__is_folder");

// The document list (a link tab's, or the upper pane's) holding the focus.
CDocumentContainer* FocusedContainer()
{
    // The focus usually sits on a child widget of the list, so the parents are walked upwards; no
    // focus widget at all ends in null.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<CDocumentContainer*>(w)) return list;
    return nullptr;
}

void RemoveAll(XmlElement& record, std::initializer_list<const char*> names)
{
    for (const char* name : names) record.RemoveChildren(QString::fromLatin1(name));
}

QString NameOf(const XmlElement& record, int id) { return Main::PastedName(record.ChildText(kName), id); }

void Wipe(QString& secret)
{
    // Overwritten before clearing, because clear() alone would release the buffer with the
    // characters still in it.
    secret.fill(QChar(0));
    secret.clear();
}
}  // namespace

// ---------------------------------------------------------------- rules

QString Main::PasteReport::Text() const
{
    // Builds one entry per non-empty group. With created holding "A → #7" and "B → #8", the result
    // is the translated heading followed by "A → #7, B → #8" on the same line.
    QStringList lines;
    // Names run on in one line; entries with a reason get a line each.
    const auto add = [&lines](const char* key, const QStringList& entries, bool ownLines = false) {
        if (entries.isEmpty()) return;
        lines << Main::GetTranslation(QString::fromLatin1(key)) + (ownLines ? u'\n' : u' ') +
                     entries.join(ownLines ? QStringLiteral("\n") : QStringLiteral(", "));
    };
    add("documents_paste_created", created);
    add("documents_paste_replaced", replaced);
    add("documents_paste_skipped", skipped);
    add("documents_paste_unreadable", unreadable);
    add("documents_paste_refused", refused, true);
    add("documents_paste_unknown", unknown, true);
    add("documents_paste_cancelled", cancelled);
    add("documents_paste_unchecked", unchecked);
    // The reason belongs to the whole unchecked group, since one failed lookup leaves all of its
    // documents undecided, so it follows once rather than per name.
    if (!unchecked.isEmpty() && !uncheckedWhy.isEmpty()) lines << uncheckedWhy;
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- the part

FrameCopyPaste::FrameCopyPaste(const FrameServices& services, const FrameView& view, DocumentStore& documents,
                               DocumentOpener& opener, FrameClipboard& clipboard)
    : FrameDocumentPart(services, view), m_documents(documents), m_opener(opener), m_clipboard(clipboard)
{}

// Binds the bus row and the host commands to this object through captured this, so the part must
// live as long as the table can call them.
void FrameCopyPaste::Register(FrameCommandTable& table)
{
    table.AddBus(FrameCommandTable::Stage::Receiver, u"PasteDocument", [this](const DataStruct& in, void* out) {
        // The bus caller names the target in key and gets this window's copy list pasted; the
        // clipboard is not looked at on this path. The value 1 means there was a list to work
        // through, not that each document was written.
        const bool pasted = PasteDocuments(m_clipboard.CopyList(), in.key);
        // The sender reads value from its own record, left as it was otherwise.
        if (out) static_cast<DataStruct*>(out)->value = pasted ? 1 : 0;
        return 1;
    });
    // The toolbar's copy and paste and the host's edit keys are the menu's
    // commands: one state, one action, wherever they are reached from.
    for (int id : {int(CmdCopy), int(CmdEditCopy)}) table.AddHost(id, [this] { OnCopy(); });
    for (int id : {int(CmdPaste), int(CmdEditPaste)})
        table.AddHost(
            id, [this] { OnPaste(); },
            [this](QAction* ui) {
                // The action may be null, so the state is set only when there is one.
                if (ui) ui->setEnabled(CanPaste());
            });
    table.AddHost(
        CmdPasteSpecial, [this] { OnPasteSpecial(); },
        [this](QAction* ui) {
            if (ui) ui->setEnabled(!m_clipboard.CopyList().empty());
        });
}

// Returns the focused list and sets target in both cases. A list can be returned together with an
// empty key, so callers have to test target and not just the pointer.
CDocumentContainer* FrameCopyPaste::PasteTarget(DocumentKey& target) const
{
    // Only into the folder a focused list shows: with the tree focused the
    // user sees no list that the documents would land in.
    if (CDocumentContainer* list = FocusedContainer()) {
        target = list->FolderKey();
        return list;
    }
    target = DocumentKey();
    return nullptr;
}

// Returns true when a message was shown and the caller must stop. Having nothing to paste is
// reported ahead of a missing folder when both apply.
bool FrameCopyPaste::SayWhyNotPasted(bool canPaste, const DocumentKey& target) const
{
    if (!canPaste) {
        Main::ShowStatus(m_context.window, Main::GetTranslation(QStringLiteral("status_nothing_to_paste")));
        return true;
    }
    if (target.IsEmpty()) {
        Main::ShowStatus(m_context.window, Main::GetTranslation(QStringLiteral("status_paste_no_folder")));
        return true;
    }
    return false;
}

// Tests the copy list first, so the system clipboard is read and parsed only when that list is
// empty.
bool FrameCopyPaste::CanPaste() const
{
    // The menu and the keys run through the same command here, so paste is
    // on also while the clipboard holds what another window copied or files.
    if (!m_clipboard.CopyList().empty()) return true;
    const ClipboardData::Content clip = ClipboardData::Read();
    if (!clip.files.isEmpty()) return true;
    const XmlElement copied = Main::ReadCopiedDocuments(clip.documents);
    // A copy stamped with this window's own connection id does not count here: OnPaste serves such
    // copies from the copy list, which is empty at this point.
    return !copied.name.isEmpty() && copied.ChildText(QStringLiteral("server")) != m_session.ConnectionId();
}

// ---------------------------------------------------------------- copying

void FrameCopyPaste::OnCopy()
{
    CDocumentContainer* list = FocusedContainer();
    if (!list) {
        // The tree holds folders, not a list's rows: copying takes a list's.
        Main::ShowStatus(m_context.window, Main::GetTranslation(QStringLiteral("status_copy_from_list")));
        return;
    }
    // An empty selection is not ignored: it empties the copy list, shows a count of 0 and replaces
    // the clipboard's content with no rows.
    std::vector<DocumentKey> keys;
    list->GetSelectedDocuments(keys);
    m_clipboard.SetCopyList(keys);
    Main::ShowStatusCount(m_context.window, QStringLiteral("status_documents_copied"), int(keys.size()));

    // The grid puts its text rows on the clipboard; a set replaces the whole
    // clipboard, so the rows are read back and put again with the keys.
    QString rows;
    if (!keys.empty()) {
        list->CopySelectedDocumentsData();
        rows = ClipboardData::Read().text;
    }
    // The callback tells which ids the folder tree knows as nodes; a paste under another
    // connection reads that back as each row's folder field, as its own tree cannot answer for
    // these ids.
    const XmlElement copied = Main::CopiedDocumentsElement(
        m_session.ConnectionId(), keys, [this](int id) { return m_tree.Feed().IsKnownNode(ServerKey(id)); });
    ClipboardData::Put({rows, copied.ToString().toUtf8()});
}

// ---------------------------------------------------------------- pasting

void FrameCopyPaste::OnPaste()
{
    // Order of precedence: documents of another connection, then files, then the own copy list.
    // The first two empty the copy list afterwards, so an older copy is not pasted by the next
    // command; an own copy stays and can be pasted again.
    DocumentKey target;
    // A QPointer, because dialogs and server calls run before the reload and the list may be
    // destroyed meanwhile; it then reads as null and the reload is skipped.
    const QPointer<CDocumentContainer> guard = PasteTarget(target);
    if (SayWhyNotPasted(CanPaste(), target)) return;

    // A plug-in's folder takes only this window's own copy.
    if (target.source == -1) {
        const ClipboardData::Content clip = ClipboardData::Read();
        const XmlElement copied = Main::ReadCopiedDocuments(clip.documents);
        if (!copied.name.isEmpty() && copied.ChildText(QStringLiteral("server")) != m_session.ConnectionId()) {
            PasteFromOtherConnection(copied, target, guard);
            m_clipboard.SetCopyList({});
            return;
        }
        // Directories are dropped. If nothing else was on the clipboard, files stays empty and the
        // copy list gets its turn.
        QStringList files;
        for (const QString& f : clip.files)
            if (QFileInfo(f).isFile()) files << f;
        if (!files.isEmpty()) {
            PasteDroppedFiles(files);
            m_clipboard.SetCopyList({});
        }
    }
    if (m_clipboard.CopyList().empty()) return;
    // A local copy, so the loop in PasteDocuments does not depend on the clipboard part's list
    // staying unchanged while the server is asked.
    const std::vector<DocumentKey> keys = m_clipboard.CopyList();
    if (PasteDocuments(keys, target) && guard) guard->Reload(1);
}

// Gives the fields that pasted records take over from the link tab. Unless the preview holds the
// focus and its tab has a parent id, the result is a bare root element, so callers can merge it
// without a test.
XmlElement FrameCopyPaste::InsertData() const
{
    XmlElement data;
    data.SetName(kRoot);
    if (!m_selection.PreviewFocused()) return data;
    CPreviewPane* preview = m_selection.PreviewPane();
    if (!preview) return data;
    const XmlElement tab = preview->GetInsertData();
    if (Main::StoredInt(tab.ChildText(QStringLiteral("_parent_id"))) == 0) return data;
    return tab;
}

// Writes one record and files the outcome: an empty document key creates, a set one overwrites
// that document. Success goes to done, which the caller picks as the created or replaced list;
// failure goes to refused or unknown.
bool FrameCopyPaste::Write(const XmlElement& record, const DocumentKey& document, const DocumentKey& target,
                           int noCheck, const QString& name, QStringList& done, Main::PasteReport& report)
{
    QString refusal;
    // Starts as NoStatus, so a write that fails without setting a status counts as unknown and not
    // as refused.
    int status = CommStatus::NoStatus;
    const DocumentKey written = m_documents.WriteDocumentXml(record, noCheck, document, target, &refusal, &status);
    if (written.IsEmpty()) {
        // Only an answer of the server is a refusal. Without one the request
        // may have done its work: "unknown", so that nobody pastes it twice
        // believing it failed.
        const QString line = name + QStringLiteral(": ") + refusal;
        if (status == CommStatus::TransferCancelled) {
            report.unknown << line;
            // Ends the whole paste: the loops see the flag and list the remaining documents as
            // cancelled without sending them.
            report.stopped = true;
        } else if (status == CommStatus::NoStatus) {
            report.unknown << line;
        } else {
            report.refused << line;
        }
        return false;
    }
    // A created document shows its new number, as in "Plan → #57"; an overwritten one keeps its
    // number and shows just "Plan".
    done << (document.IsEmpty() ? name + QStringLiteral(" \u2192 #%1").arg(written.id) : name);
    return true;
}

void FrameCopyPaste::ShowReport(const Main::PasteReport& report) const
{
    if (!report.Failed()) return;
    Main::ShowErrorBox(m_context.window, QStringLiteral("error_documents_paste_partly"), report.Text());
}

// Copies within this connection by reading each document and writing it as a new one. Returns
// false only for an empty list; failures of single documents show in the report, and the true
// result still makes OnPaste reload its list.
bool FrameCopyPaste::PasteDocuments(const std::vector<DocumentKey>& keys, const DocumentKey& target)
{
    if (keys.empty()) return false;
    const XmlElement insertData = InsertData();
    Main::PasteReport report;
    for (const DocumentKey& key : keys) {
        // Keys of another source are passed over without an entry in the report.
        if (key.source != -1) continue;
        // For keys 4, 5 and 6 with the transfer cancelled at 5, 4 is listed as created, 5 as
        // unknown and 6 as cancelled.
        if (report.stopped) {
            report.cancelled << QStringLiteral("#%1").arg(key.id);
            continue;
        }
        // A failed read gives nothing to write: creating from it would make
        // an empty document, and from half a record a document missing the rest.
        const std::optional<QString> text = m_documents.ReadDocumentText(0, key);
        if (!text || !Main::IsWholeReply(*text)) {
            report.unreadable << QStringLiteral("#%1").arg(key.id);
            continue;
        }
        XmlElement record(*text);
        record.Merge(insertData);
        // Removed after the merge, so values brought in by the insert data go as well. Without
        // this the new document would carry the original's id, code, address, file and times.
        RemoveAll(record, {"_id", "_code", "_url", "_file", "_create_time", "_publish_time", "_last_publish_time"});
        Write(record, DocumentKey(), target, 0, NameOf(record, key.id), report.created, report);
    }
    ShowReport(report);
    return true;
}

// ---------------------------------------------------------------- from another connection

void FrameCopyPaste::PasteFromOtherConnection(const XmlElement& copied, const DocumentKey& target,
                                              const QPointer<CDocumentContainer>& into)
{
    // The request points at section, and the reply is read from section right after Send, so both
    // must stay alive across the call.
    ConfigMap section;
    ConfigArrayRecord request{LocalDataStore::kLocalData, &section};
    DataStruct get = MakeCommand(u"GetConfigArray");
    get.payload = &request;
    Bus::Send(m_context.ownHandle, &get, nullptr);
    const QString connections = section[ConnectionKeys::kConnections];
    const QString proxy = section[ConnectionKeys::kProxy];

    // A protected list: its pass phrase once for this paste. A wrong one
    // opens no password, and the login asks for it instead.
    ConnectionVault vault;
    if (ConnectionVault::ProtectionOf(connections, proxy) != ListProtection::None) {
        EnterPassword prompt;
        // Cancelling the prompt abandons the paste before any session is opened, without a report.
        if (prompt.DoModal() != IDOK) return;
        vault.TryUnlock(connections, proxy, prompt.PassPhrase());
    }
    const std::optional<QString> plain = vault.PlainListText(connections);
    if (!plain) return;
    const XmlElement list = Main::ReadConnectionList(*plain).list;
    const QString server = copied.ChildText(QStringLiteral("server"));

    Main::PasteReport report;
    for (const XmlElement& stored : list.children) {
        if (stored.name != QStringLiteral("session") || stored.ChildText(QStringLiteral("id")) != server) continue;
        // A copy, because the host and the opened password are put into it while the stored entry
        // stays as it was read.
        XmlElement record = stored;
        record.Set(QStringLiteral("host"), Main::LoginHost(stored.ChildText(QStringLiteral("host"))));
        // The login needs the password itself, never its sealed form; a
        // password that does not open is none, and the login asks for it.
        if (record.Find(QStringLiteral("password")))
            record.Set(QStringLiteral("password"),
                       vault.Open(ConnectionVault::SessionKey(server), stored.ChildText(QStringLiteral("password"))));
        // All reading is finished and the other session closed before the first write, so the
        // opened password can be wiped in between.
        std::optional<ForeignRecords> records = ReadForeignRecords(record, copied, report);
        if (XmlElement* password = const_cast<XmlElement*>(record.Find(QStringLiteral("password"))))
            Wipe(password->text);
        if (records) CreateForeignRecords(std::move(*records), target, report, into);
    }
    ShowReport(report);
}

// Returns nothing when the session cannot be opened, which is different from an empty result where
// no row could be read. Records keep the order of the copied rows, each with its id on the source
// server.
std::optional<FrameCopyPaste::ForeignRecords> FrameCopyPaste::ReadForeignRecords(const XmlElement& record,
                                                                                 const XmlElement& copied,
                                                                                 Main::PasteReport& report)
{
    BusHandle other = m_session.OpenServerSession(record, m_session.Proxy(), /*ownSession=*/false);
    if (!other) return std::nullopt;
    ForeignRecords records;

    // The version of this window's server, where the records will be written, not of the one they
    // are read from.
    const int version = m_session.ServerVersion();
    if (const XmlElement* data = copied.Find(QStringLiteral("data"))) {
        for (const XmlElement& row : data->children) {
            if (row.name != QStringLiteral("row")) continue;
            const int id = Main::StoredInt(row.ChildText(QStringLiteral("id")));
            QString text;
            const DataStruct reply = Main::SessionRequest(other, u"ReadDocument", id, 0, text);
            if (!Main::ReadSucceeded(reply.value) || !Main::IsWholeReply(text)) {
                report.unreadable << QStringLiteral("#%1").arg(id);
                continue;
            }
            XmlElement r(text);
            Main::PrepareForeignRecord(r, Main::StoredInt(row.ChildText(QStringLiteral("folder"))) != 0, version);
            records.emplace_back(id, std::move(r));
        }
    }
    // Unreadable rows only continue the loop, so this line is reached for each opened session. An
    // early return added above would leave the session open.
    m_session.CloseServerSession(&other, true);
    return records;
}

// Looks up which codes the target already holds, then creates, replaces or skips record by record.
// Takes the records by value because it strips and merges fields in them.
void FrameCopyPaste::CreateForeignRecords(ForeignRecords records, const DocumentKey& target, Main::PasteReport& report,
                                          const QPointer<CDocumentContainer>& into)
{
    QStringList codes;
    for (const auto& [id, r] : records) codes << r.ChildText(kCode);
    XmlElement existing;
    // An empty script means there is nothing to look up; existing then has no children and no
    // record finds a conflict.
    if (const QString script = Main::CopyConflictScript(target.id, codes); !script.isEmpty()) {
        const std::optional<QString> found = Main::ReadServerScript(m_session.Handle(), script, report.uncheckedWhy);
        if (!found) {
            // Without the codes the target holds, a document of a taken code
            // would be created beside its namesake (or over it) unasked.
            for (const auto& [id, r] : records) report.unchecked << NameOf(r, id);
            return;
        }
        existing = Main::ParseReply(*found);
    }

    const XmlElement insertData = InsertData();
    const int version = m_session.ServerVersion();
    bool anyFolder = false;
    // 0 stands for "ask". Skipping is remembered like the other answers, so one choice can skip
    // all later conflicts of this paste.
    int remembered = 0;  // an answer that holds for the rest of this paste
    for (auto& [sourceId, record] : records) {
        // Taken before the merge below, so the report names the document as it was called at its
        // source.
        const QString name = NameOf(record, sourceId);
        if (report.stopped) {
            report.cancelled << name;
            continue;
        }
        // The server's numbering is no name: such a code is not carried over.
        if (!Main::KeepsPastedCode(record.ChildText(kCode))) record.RemoveChildren(kCode);
        const QString code = record.Value(kCode);
        // Points into existing, which must not be changed while the loop runs.
        const XmlElement* conflict = nullptr;
        if (!code.isEmpty())
            for (const XmlElement& row : existing.children)
                if (row.ChildText(QStringLiteral("code")) == code) {
                    conflict = &row;
                    break;
                }
        record.Merge(insertData);
        RemoveAll(record, {"_create_time", "_publish_time", "_last_publish_time", "_grid_path", "_subtypes"});
        // Read before the marker is removed two lines below; the type and the tree reload both
        // depend on it.
        const bool isFolder = Main::StoredInt(record.ChildText(kIsFolder)) != 0;
        anyFolder = anyFolder || isFolder;
        record.RemoveChildren(kIsFolder);
        // From 105 on, the type carried over is replaced by the one the opener gives for this
        // target and for a folder or a document. With 104 the record's _type is left alone here.
        if (version >= 105) {
            record.RemoveChildren(QStringLiteral("_type"));
            record.AddInt(QStringLiteral("_type"), m_opener.GetInsertType(target, isFolder));
        }
        if (!conflict) {
            Write(record, DocumentKey(), target, 1, name, report.created, report);
            continue;
        }
        int answer = remembered;
        if (!answer) {
            CDocumentCopyConflict dialog(m_context.window);
            const QString pasted = record.ChildText(kName);
            dialog.message = Main::DocumentCopyConflictText(pasted.isEmpty() ? name : pasted,
                                                            conflict->ChildText(QStringLiteral("name")));
            answer = dialog.DoModal();
            // Shift held while answering has the effect of the dialog's own "for all" choice.
            if (dialog.doForAll || Main::HeldModifiers().testFlag(Qt::ShiftModifier)) remembered = answer;
        }
        // If the pasted code belongs to document 12 in the target, replacing writes over 12, while
        // copying as new drops the code and creates a separate document, leaving 12 untouched. Any
        // other answer, closing the dialog included, skips the record.
        if (answer == CDocumentCopyConflict::kReplace) {
            RemoveAll(record, {"_file", "_url"});
            Write(record, ServerKey(Main::StoredInt(conflict->ChildText(QStringLiteral("id")))), target, 1, name,
                  report.replaced, report);
        } else if (answer == CDocumentCopyConflict::kCopyAsNew) {
            record.RemoveChildren(kCode);
            Write(record, DocumentKey(), target, 1, name, report.created, report);
        } else {
            report.skipped << name;
        }
    }
    // Reloaded even after a stop or a refusal, because earlier records may already have been
    // written.
    if (into) into->Reload(1);
    if (anyFolder) m_tree.Reload();
}

// ---------------------------------------------------------------- dropped files

void FrameCopyPaste::PasteDroppedFiles(const QStringList& files)
{
    // Each file becomes a record of its own whose path sits under __ext__/file. Where it goes
    // depends on the focus: with neither list nor tree focused and a preview pane present, it
    // becomes a link in that pane's tab, else a document of the current list.
    for (const QString& file : files) {
        XmlElement record;
        record.SetName(kRoot);
        record.Child(QStringLiteral("__ext__")).Child(QStringLiteral("file")).Add(QStringLiteral("path"), file);
        if (!m_selection.ListFocused() && !m_selection.TreeFocused() && m_selection.PreviewPane()) {
            // Into the link tab, as a link of its document; a tab without a
            // folder takes nothing.
            const XmlElement tab = m_selection.PreviewPane()->GetInsertData();
            if (Main::StoredInt(tab.ChildText(QStringLiteral("_parent_id"))) == 0) continue;
            record.Merge(tab);
            m_opener.InsertInto(DocumentOpener::InsertLink, m_selection.FocusedContainerHandle(), record);
            continue;
        }
        const CDocumentContainer* list = m_selection.CurrentList();
        // Without a current list the handle is 0, and the opener gets no container to insert into.
        m_opener.InsertInto(DocumentOpener::InsertDocument, list ? list->OwnHandle() : 0, record);
    }
}

// ---------------------------------------------------------------- paste special

void FrameCopyPaste::OnPasteSpecial()
{
    // Works from the copy list alone; files and other connections' documents on the clipboard play
    // no part. The server makes the copies from the ids and the chosen options, so no record is
    // read or written here.
    DocumentKey target;
    const QPointer<CDocumentContainer> guard = PasteTarget(target);
    if (SayWhyNotPasted(!m_clipboard.CopyList().empty(), target)) return;
    CDocumentCopyExt dialog(m_context.window);
    dialog.frameHandle = m_context.ownHandle;
    if (dialog.DoModal() != IDOK) return;

    XmlElement request = dialog.GetOptions();
    QStringList ids;
    for (const DocumentKey& k : m_clipboard.CopyList()) ids << QString::number(k.id);
    // The ids travel as one comma-separated value, such as "4,7,9".
    request.Add(QStringLiteral("_id"), ids.join(QLatin1Char(',')));
    // Used in both directions: it carries the request out and, when the reply's value is not 1,
    // its content afterwards is the text of the error box.
    QString text = request.ToString();
    const DataStruct reply = Main::SessionRequest(m_session.Handle(), u"CopyDocuments", target.id, 0, text);
    if (reply.value == 1) {
        if (guard) guard->Reload(1);
        return;
    }
    Main::ShowErrorBox(m_context.window, QStringLiteral("error_documents_paste"), text);
}
