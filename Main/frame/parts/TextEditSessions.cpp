/*
 * Turns requests to edit a design template into locked reads on the connection's session, hands
 * the text to a "TextEdit" window, and turns that window's bus reports back into server requests.
 * Open resolves the template, takes the lock and adds a Session to the registry; the reports later
 * look that Session up by the editor's bus handle. The Session carries the lock's block id, the
 * login number and the last known server text, which a save needs to check for changes made
 * meanwhile. The lock goes back through Ended when the registry ends the session, so code that
 * drops a Session must go through the registry.
 */
#include "Main/frame/parts/TextEditSessions.h"
#include "bus/DisplayText.h"
#include "bus/BusGlue.h"
#include "Main/ErrorBox.h"
#include "Main/dialogs/LockedSave.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"

namespace {

// Sends without a reply record, so whatever the editor answers is dropped. The first handle is the
// addressee; handleField is only an argument inside the message.
void SendToEditor(BusHandle editor, const char16_t* name, int value = 0, void* payload = nullptr,
                  BusHandle handleField = 0)
{
    DataStruct d = MakeCommand(name);
    d.value = value;
    d.payload = payload;
    d.handle = handleField;
    Bus::Send(editor, &d, nullptr);
}

}  // namespace

TextEditSessions::TextEditSessions(const FrameContext& context, ConnectionSession& session, EditorRegistry& registry)
    : m_context(context), m_session(session), m_registry(registry)
{
    // The registry gets a reference to this object as the handler of the Text kind, so this object
    // must exist for as long as the registry may call Ended or HeldObjectOf.
    m_registry.AddKind(EditorKind::Text, *this, {});
}

void TextEditSessions::ShowError(const char* key, const QString& text) const
{
    Main::ShowErrorBox(m_context.window, QString::fromLatin1(key), text);
}

void TextEditSessions::Unblock(int templateId, int blockId) const
{
    // The reply is not examined: there is nothing left to do about a lock
    // the server would not give up.
    QString text;
    Main::SessionRequest(m_session.Handle(), u"UnblockTransaction", templateId, blockId, text);
}

void TextEditSessions::Tell(BusHandle target, const char16_t* name) const
{
    // No target is a normal case: "EditDesignTemplate" opens with 0, so nobody is told after such
    // an editor's save.
    if (!target) return;
    DataStruct d = MakeCommand(name);
    d.key = DocumentKey();
    Bus::Send(target, &d, nullptr);
}

// ---------------------------------------------------------------- opening

bool TextEditSessions::Open(int documentId, BusHandle refreshTarget)
{
    const BusHandle session = m_session.Handle();
    int templateId = 0;
    int type = 0;
    QString name;
    // Servers below 105 give the template id in the document's own record, and a failed read ends
    // the opening here, before the read that takes the lock.
    if (m_session.ServerVersion() < 105) {
        QString text;
        const DataStruct reply = Main::SessionRequest(session, u"ReadDocument", documentId, 0, text);
        if (!Main::ReadSucceeded(reply.value)) {
            ShowError("error_document_get", text);
            return false;
        }
        const XmlElement record(text);
        name = record.ChildText("_name");
        type = Main::ReplyInt(record.ChildText("_type"));
        templateId = Main::ReplyInt(record.ChildText("_dtpl_id"));
    } else {
        // Newer servers name the template outright; a failed read is no
        // template id, so the object is taken for the template itself.
        QString text;
        Main::SessionRequest(session, u"GetTemplateData", documentId, 1, text);
        const XmlElement record(text);
        templateId = Main::ReplyInt(record.ChildText("template"));
        name = record.ChildText("_name");
        type = Main::ReplyInt(record.ChildText("_type"));
    }
    // An id of 0 means documentId is itself the template. Opening 40 with a reply that names
    // template 7 edits 7; with 0 it edits 40.
    if (templateId == 0) templateId = documentId;

    // The session holds the template's lock: a second read would only be refused.
    if (const Session* open = m_registry.FindIf<Session>(
            EditorKind::Text, [templateId](const Session& s) { return s.documentKey.id == templateId; })) {
        // The match is on the template id, not on documentId: if documents 12 and 15 both use
        // template 7, opening 15 fronts the editor opened for 12, and that session keeps 12 as its
        // documentId.
        EditorRegistry::Front(*open);
        return false;
    }

    QString templateText;
    // Taken before the locking read, so a login that falls between the two leaves an older number
    // in lockWatch rather than one that wrongly passes as the lock's own.
    const int logins = Main::SessionLogins(session);
    const DataStruct read = Main::SessionRequest(session, u"ReadDesignTemplate", templateId, 1, templateText);
    if (!Main::ReadSucceeded(read.value)) {
        ShowError("error_design_template_get", templateText);
        return false;
    }
    // The reply's second value identifies the lock; Unblock has to send it together with the
    // template id.
    const int blockId = read.value2;

    // From here on every way out without a session gives the lock back: a
    // template nobody edits must not stay locked for the other users.
    const BusHandle module = Bus::Find(QStringLiteral("TextEdit"));
    if (!module) {
        ModalSeam::MessageBox(m_context.window, QStringLiteral("Unable to load module TextEdit"),
                              QStringLiteral("QUOR"), MB_OK | MB_ICONERROR);
        Unblock(templateId, blockId);
        return true;
    }
    const EditorWindow made = EditorRegistry::MakeModuleWindow(module);
    if (!made.handle) {
        Unblock(templateId, blockId);
        return true;
    }
    QWidget* window = made.window;
    const BusHandle editor = made.handle;

    Session s;
    s.TakeWindow(made);
    s.refreshTarget = refreshTarget;
    s.documentKey.id = templateId;
    s.documentId = documentId;
    s.blockId = blockId;
    s.lockWatch.logins = logins;
    s.serverText = templateText;

    // The bus carries both strings and icons as bare payload pointers: the size goes out in the
    // request, and the handler fills s.icon in place through the reply. A null icon leaves the
    // windows with the icon they have.
    QString size = QStringLiteral("image16x16");
    DataStruct askIcon = MakeCommand(u"GetDocumentTypeIcon");
    askIcon.value = type;
    askIcon.payload = &size;
    DataStruct iconReply = MakeCommand(u"GetDocumentTypeIcon");
    iconReply.payload = &s.icon;
    Bus::Send(m_context.ownHandle, &askIcon, &iconReply);
    if (!s.icon.isNull()) {
        window->setWindowIcon(s.icon);
        EditorRegistry::Closable(window)->setWindowIcon(s.icon);
    }

    SendToEditor(editor, u"AllowPublishing", 1);
    // The registry receives a copy of s, so s must be complete by now; later changes to the local
    // would not reach it. Adding comes before the editor learns its parent handle and text, so a
    // report sent in answer to those finds its session.
    m_registry.Add(EditorKind::Text, std::make_unique<Session>(s));

    if (!name.isEmpty()) {
        const QString title = Main::GetTranslation(QStringLiteral("document_template")) + QStringLiteral(" \"") + name +
                              QStringLiteral("\" ");
        window->setWindowTitle(Bus::DisplayText(title));
        EditorRegistry::Closable(window)->setWindowTitle(Bus::DisplayText(title));
    }
    SendToEditor(editor, u"SetParentHObject", 0, nullptr, m_context.ownHandle);
    // The payload points at a local string, which suffices because bus calls are synchronous; the
    // session compares against its own copy in serverText.
    SendToEditor(editor, u"SetText", 0, &templateText);
    return true;
}

// ---------------------------------------------------------------- reports

bool TextEditSessions::OnEditorCommand(const DataStruct& in, void* out)
{
    int result = 0;
    if (in.Is(u"TextEditSaveTemplate"))
        result = SaveTemplate(in.handle, static_cast<QString*>(in.payload));
    else if (in.Is(u"TextEditPublishDocument"))
        result = Publish(in.handle);
    else if (in.Is(u"TextEditExit"))
        result = Exit(in.handle, false);
    else
        return false;
    // Only the value: the editor's record is otherwise left as it sent it.
    if (out) static_cast<DataStruct*>(out)->value = result;
    return true;
}

// Builds the steps that SaveUnderLock runs: write sends the text under a given login, noteTyped
// supplies the user's text for a conflict, reload replaces the editor's text. They refer to locals
// of this call, so steps must not be kept beyond it. An unknown editor yields 0 without a message.
int TextEditSessions::SaveTemplate(BusHandle editor, QString* text)
{
    Session* s = m_registry.Find<Session>(EditorKind::Text, editor);
    if (!s) return 0;
    QString own;
    QString& payload = text ? *text : own;
    // A copy is needed because the request uses one string both for the text sent and for the
    // server's answer.
    const QString written = payload;
    Main::LockedSaveSteps steps;
    steps.parent = m_context.window;
    steps.errorKey = QStringLiteral("error_design_template_save");
    steps.conflictKey = QStringLiteral("template_changed_meanwhile");
    steps.write = [&](int logins) {
        // Restored before each write; otherwise a repeated one would send the server's previous
        // answer as the template.
        payload = written;
        return Main::SessionRequestUnderLogin(m_session.Handle(), logins, u"WriteDesignTemplate", s->documentKey.id, 0,
                                              payload)
            .value;
    };
    steps.noteTyped = [&written](Main::FieldDifferences& fields) {
        for (Main::FieldDifference& f : fields) f.typed = written;
    };
    steps.reload = [s, editor](const Main::LockedWrite& taken) {
        // The editor shows the server's text, unmodified.
        s->serverText = taken.taken;
        // SetText takes a pointer to a modifiable string, so the editor gets its own copy and
        // serverText stays the basis of comparison.
        QString shown = taken.taken;
        SendToEditor(editor, u"SetText", 0, &shown);
    };
    const Main::LockedSave done = Main::SaveUnderLock(*HeldObjectOf(*s), s->blockId, s->lockWatch, steps);
    // Only a completed write moves the basis of comparison to the user's text. The box appears
    // just when the user was neither told already nor given the server's text; payload then holds
    // the answer to the last write.
    if (done.Written())
        s->serverText = written;
    else if (!done.told && !done.reloaded)
        ShowError("error_design_template_save", payload);
    Tell(s->refreshTarget, u"Refresh");
    return done.last.result;
}

// Publishes documentId, the object the editor was opened for, not the template id that saving
// uses. It sends no text, so edits not yet saved are not part of the request. Any result other
// than 1 shows the error box and is returned unchanged.
int TextEditSessions::Publish(BusHandle editor)
{
    const Session* s = Find(editor);
    if (!s) return 0;
    QString text;
    const DataStruct reply = Main::SessionRequest(m_session.Handle(), u"PublishDocument", s->documentId, 0, text);
    if (reply.value != 1) ShowError("error_design_template_save", text);
    return reply.value;
}

std::optional<Main::HeldObject> TextEditSessions::HeldObjectOf(const OpenEditor& editor) const
{
    // The cast holds because Open adds nothing but Session objects under the Text kind.
    const auto& s = static_cast<const Session&>(editor);
    return Main::HeldTemplate(m_session.Handle(), s.documentKey.id, u"ReadDesignTemplate", s.serverText);
}

void TextEditSessions::Ended(const OpenEditor& editor)
{
    // A new take after a new login that found the template changed or locked
    // by another left nothing to give back.
    if (!editor.lockWatch.released) Unblock(editor.documentKey.id, editor.blockId);
}

// ---------------------------------------------------------------- rows

void TextEditSessions::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    for (const char16_t* name : {u"TextEditSaveTemplate", u"TextEditPublishDocument", u"TextEditExit"})
        table.AddBus(Stage::Receiver, name,
                     [this](const DataStruct& in, void* out) { return OnEditorCommand(in, out) ? 1 : 0; });
    table.AddBus(Stage::Receiver, u"EditDesignTemplate", [this](const DataStruct& in, void* out) {
        // The document comes in the key; a sender that names it by value is heard too.
        Open(in.key.id != 0 ? in.key.id : in.value, 0);
        // The result of Open is not passed on: the sender reads 0 whether an editor opened or not.
        if (out) static_cast<DataStruct*>(out)->value = 0;
        return 1;
    });
}
