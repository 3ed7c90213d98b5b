/*
 * Runs the editor windows for documents and content templates from opening to closing. Opening
 * reads a form from the server, which may take an edit lock, stores a Session with the lock's
 * block id and the server's copy, and loads the form into a window by bus messages. The editor's
 * reports come back through OnEditorCommand, and saves go out through SaveUnderLock against the
 * stored copy. Ended gives the lock back, then offers new statuses and publishes if asked. A path
 * that has taken a lock but opens no editor has to call Unblock, or the lock stays behind.
 */
#include "Main/frame/parts/ContentEditorSessions.h"
#include "bus/DisplayText.h"
#include "bus/BusGlue.h"
#include "bus/PluginApi.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/LockedSave.h"
#include "Main/ErrorBox.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/WinStyles.h"
#include "xml/XmlElement.h"
#include <QPixmap>

namespace {
// All three parts are equal, so the packed value is 0x00DEDEDE whichever of red and blue comes
// first. LoadForm sends it as a plain int, 14606046.
constexpr COLORREF kTitleBackground = RGB(222, 222, 222);

DocumentKey Key(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

// A template control record that is there and says something.
bool HasFirstControl(const XmlElement& tmpl)
{
    // Controls are named by their number, so "0" is the first one. Callers treat a form without it
    // as no template.
    const XmlElement* first = tmpl.Find(QStringLiteral("0"));
    return first && (first->ChildCount() > 0 || !first->text.isEmpty());
}

// The caption of the editor and of the sub-window holding it (its tab).
void ShowTitle(QWidget* window, const QString& title)
{
    if (!window) return;
    window->setWindowTitle(Bus::DisplayText(title));
    // Closable may give back the window itself; the comparison keeps the title from being set
    // twice on the same widget.
    if (QWidget* sub = EditorRegistry::Closable(window); sub != window) sub->setWindowTitle(Bus::DisplayText(title));
}

// Closes the editor once the report that asked for it has been answered.
void PostClose(QWidget* editor)
{
    // The window may be gone by the time the queued call runs, so it is held by a QPointer, which
    // turns null when the widget is destroyed.
    QPointer<QWidget> window = EditorRegistry::Closable(editor);
    QMetaObject::invokeMethod(
        window,
        [window] {
            if (window) window->close();
        },
        Qt::QueuedConnection);
}
}  // namespace

ContentEditorSessions::ContentEditorSessions(const FrameContext& context, ConnectionSession& session,
                                             EditorRegistry& registry)
    : m_context(context), m_session(session), m_registry(registry)
{
    m_registry.AddKind(EditorKind::Content, *this, {});
}

// Nothing is sent: the window ends the sessions itself before it goes.
ContentEditorSessions::~ContentEditorSessions() = default;

// ---------------------------------------------------------------- editor windows

EditorWindow ContentEditorSessions::CreateEditorWindow()
{
    const BusHandle module = Bus::Find(QStringLiteral("Vellamor"));
    // Without the module the user is told here. Callers see only an empty EditorWindow, test its
    // handle and show no second message.
    if (!module) {
        ModalSeam::MessageBox(m_context.window, QStringLiteral("Vellamor module error!"), QStringLiteral("QUOR"),
                              MB_OK);
        return {};
    }
    return EditorRegistry::MakeModuleWindow(module);
}

ContentEditorSessions::Session* ContentEditorSessions::FindByKey(int id, int templateMode)
{
    // The mode is part of the match because documents and templates are both kept under
    // EditorKind::Content: document 12 and template 12 can be open side by side.
    return m_registry.FindIf<Session>(EditorKind::Content, [id, templateMode](const Session& s) {
        return s.templateMode == templateMode && s.documentKey.id == id && s.documentKey.source == -1;
    });
}

// Sends a command and waits for its answer. The payload pointer is the same in request and reply,
// so a receiver can read from it or fill it in place, and the object has to live until Send
// returns.
DataStruct ContentEditorSessions::SendTo(BusHandle handle, const char16_t* name, int value, void* payload) const
{
    DataStruct in = MakeCommand(name);
    in.value = value;
    in.payload = payload;
    DataStruct reply = in;
    // The value sent is not an answer: without this reset, a message nobody handles would come
    // back with the caller's own value in it.
    reply.value = 0;
    Bus::Send(handle, &in, &reply);
    return reply;
}

// One-way notice with no reply. A null target is allowed, since an editor opened by
// VellamorOpenDocument has no list to refresh.
void ContentEditorSessions::Tell(BusHandle target, const char16_t* name, const DocumentKey& key) const
{
    if (!target) return;
    DataStruct d = MakeCommand(name);
    d.key = key;
    Bus::Send(target, &d, nullptr);
}

// ---------------------------------------------------------------- opening

int ContentEditorSessions::OpenDocument(BusHandle refreshTarget, const DocumentKey& document, const DocumentKey& parent)
{
    // An open document is brought to the front before anything is requested, so its lock is not
    // taken a second time. The caller gets NotOpened although an editor is showing.
    if (Session* open = FindByKey(document.id, 0)) {
        EditorRegistry::Front(*open);
        return NotOpened;
    }
    QString text;
    const bool isNew = document.IsEmpty();
    // The login count is taken before the read that may take the lock. Taken afterwards, it could
    // include a login made in between and tie the lock to the wrong one.
    const int logins = Main::SessionLogins(m_session.Handle());
    // A new document has no form of its own, so the form is asked for by the parent's id. An
    // existing one is read by its own id, and value2 of the reply is the block id needed to unlock
    // it.
    const DataStruct reply =
        isNew ? Main::SessionRequest(m_session.Handle(), u"ReadContentTemplateParsed", parent.id, 0, text)
              : Main::SessionRequest(m_session.Handle(), u"ReadContentTemplateExt", document.id, 0, text);
    if (!Main::ReadSucceeded(reply.value)) {
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_get"), text);
        return NotOpened;
    }
    // From here the read may hold the document's lock: every way out that
    // opens no editor gives it back.
    Session probe;
    // Unblock looks only at the key, the block id and the released mark, so a bare Session is
    // enough to give the lock back before a real one exists.
    probe.documentKey = document;
    probe.blockId = reply.value2;
    QString statuses;
    if (!Main::IsWholeReply(text)) {
        // A form cut off is no form: say so rather than open half of it.
        if (!isNew) Unblock(probe, statuses);
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_get"), QString());
        return NotOpened;
    }
    XmlElement tmpl(text);
    // Nothing to unlock here: a new document has an empty key, for which Unblock would send
    // nothing anyway. An existing document with the same empty reply falls through to the next
    // check, which does unlock.
    if (isNew && text == u"<root></root>") return NoTemplate;
    if (!HasFirstControl(tmpl)) {
        Unblock(probe, statuses);
        return NoTemplate;
    }
    if (!StartDocumentEditor(refreshTarget, document, parent, tmpl, Main::ReplyInt(tmpl.ChildText("_type")),
                             reply.value2, logins))
        Unblock(probe, statuses);
    // Handled is returned even when no window could be made; by then CreateEditorWindow has told
    // the user and the lock is returned.
    return Handled;
}

// Makes the window, registers its session and fills it. Returns 0 when there is no window and
// leaves the lock to the caller, because only the caller knows whether one was taken.
BusHandle ContentEditorSessions::StartDocumentEditor(BusHandle refreshTarget, const DocumentKey& document,
                                                     const DocumentKey& parent, XmlElement& tmpl, int type, int blockId,
                                                     int logins)
{
    const EditorWindow editor = CreateEditorWindow();
    if (!editor.handle) return 0;

    Session s;
    s.TakeWindow(editor);
    s.documentKey = document;
    s.refreshTarget = refreshTarget;
    s.parentKey = parent;
    s.type = type;
    s.blockId = blockId;
    s.lockWatch.logins = logins;
    // The snapshot is taken before the form is handed to the editor as a changeable object, so it
    // holds what the server sent.
    s.serverCopy = Main::FormSnapshot(tmpl);
    if (!document.IsEmpty()) Main::ReadPlace(m_session.Handle(), document.id, s.serverCopy);

    QString size = QStringLiteral("image16x16");
    DataStruct iconReply = MakeCommand(u"GetDocumentTypeIcon");
    // The icon comes back through the payload pointer, straight into the session. If nobody
    // answers it stays null and the window keeps its default icon.
    iconReply.payload = &s.icon;
    DataStruct askIcon = MakeCommand(u"GetDocumentTypeIcon");
    askIcon.value = s.type;
    askIcon.payload = &size;
    Bus::Send(m_context.ownHandle, &askIcon, &iconReply);
    if (!s.icon.isNull()) {
        editor.window->setWindowIcon(s.icon);
        if (QWidget* sub = EditorRegistry::Closable(editor.window); sub != editor.window) sub->setWindowIcon(s.icon);
    }
    // The registry gets its own copy, so changes to s after this line are lost. It is added before
    // the form is loaded, so that a report sent by the editor while loading already finds its
    // session.
    m_registry.Add(EditorKind::Content, std::make_unique<Session>(s));

    PrepareDocumentEditor(editor, document, tmpl, s.type);
    return editor.handle;
}

// Hands the form to the editor and leaves the type's bitmap in m_typeBitmap. The bitmap is not
// sent here: a caller that wants it shown sends SetBitmap afterwards.
void ContentEditorSessions::LoadForm(BusHandle editor, XmlElement& tmpl, int type)
{
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    load.handle = m_context.ownHandle;
    load.payload = &tmpl;
    Bus::Send(editor, &load, nullptr);
    QString bitmapSize = QStringLiteral("image48x48");
    DataStruct askBitmap = MakeCommand(u"GetDocumentTypeBitmap");
    askBitmap.value = type;
    askBitmap.value2 = int(kTitleBackground);
    askBitmap.payload = &bitmapSize;
    DataStruct bitmapReply = MakeCommand(u"GetDocumentTypeBitmap");
    // Emptied first, so a type without an answer gives no picture instead of the one left by the
    // editor loaded before.
    m_typeBitmap = QPixmap();
    bitmapReply.payload = &m_typeBitmap;
    Bus::Send(m_context.ownHandle, &askBitmap, &bitmapReply);
}

// Used both for a new window and for a reload. Host and document id go out before the form, and
// the bitmap and title after it, because LoadForm is what fills m_typeBitmap.
void ContentEditorSessions::PrepareDocumentEditor(const EditorWindow& editor, const DocumentKey& document,
                                                  XmlElement& tmpl, int type)
{
    QString host = m_session.Host();
    SendTo(editor.handle, u"SetHost", 0, &host);
    DataStruct id = MakeCommand(u"SetDocumentId");
    id.key = document;
    Bus::Send(editor.handle, &id, nullptr);
    LoadForm(editor.handle, tmpl, type);
    m_typeName = TypeName(type);
    ShowDocumentCaption(editor.window, document, tmpl.ChildText("_name"), type);

    SendTo(editor.handle, u"SetBitmap", 0, &m_typeBitmap);
    SendTo(editor.handle, u"SetTitle", 0, &m_typeName);
    SendTo(editor.handle, u"SetEditMode", 0);
}

// Returns an empty name when the frame does not answer; DocumentCaption then falls back to the
// general word for a document.
QString ContentEditorSessions::TypeName(int type) const
{
    DataStruct ask = MakeCommand(u"GetDocumentTypeName");
    ask.value = type;
    QString name;
    DataStruct reply = MakeCommand(u"GetDocumentTypeName");
    reply.payload = &name;
    Bus::Send(m_context.ownHandle, &ask, &reply);
    return name;
}

void ContentEditorSessions::ShowDocumentCaption(QWidget* window, const DocumentKey& document, const QString& name,
                                                int type)
{
    // The type name costs another bus request, so it is asked for only when the document has no
    // name of its own.
    ShowTitle(window, Main::DocumentCaption(name, name.isEmpty() ? TypeName(type) : QString(), document.id));
}

// A name always wins. Without one, type "Article" with id 0 goes into the text for new documents,
// while the same type with id 12 goes into the text that takes both "Article" and "12".
QString Main::DocumentCaption(const QString& name, const QString& typeName, int id)
{
    if (!name.isEmpty())
        return Main::GetTranslation(QStringLiteral("document")) + QStringLiteral(" \"") + name + QStringLiteral("\" ");
    // Never a blank tab: a document without a name is called by what it is.
    const QString type = typeName.isEmpty() ? Main::GetTranslation(QStringLiteral("document")) : typeName;
    if (id == 0) return Main::GetTranslation(QStringLiteral("document_new_caption")).arg(type);
    // Both values are filled in by one arg call, so a type name that contains "%2" is not itself
    // replaced by the id.
    return Main::GetTranslation(QStringLiteral("document_id_caption")).arg(type, QString::number(id));
}

// The returned key is no document: its id carries the outcome, one of Handled, NotOpened or
// NoTemplate. It starts as Handled, which is also what missing values give.
DocumentKey ContentEditorSessions::OpenNewDocumentWithValues(BusHandle refreshTarget, const XmlElement* values,
                                                             const DocumentKey& parent)
{
    DocumentKey outcome;
    outcome.id = Handled;
    if (!values) return outcome;
    QString filePath;
    // Each file entry overwrites the path before it, so with several files only the last one is
    // attached.
    if (const XmlElement* ext = values->Find(QStringLiteral("__ext__")))
        for (const XmlElement& file : ext->children)
            if (file.name == u"file") filePath = file.ChildText("path");

    // The same string carries the values out and the server's form, or its error text, back in.
    QString text = values->ToString();
    const DataStruct reply = Main::SessionRequest(m_session.Handle(), u"ReadContentTemplateParsed", parent.id, 0, text);
    if (!Main::ReadSucceeded(reply.value)) {
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_get"), text);
        // The error has been shown either way. With a file in hand the call still counts as
        // handled; without one it is reported as not opened.
        outcome.id = filePath.isEmpty() ? NotOpened : Handled;
        return outcome;
    }
    if (!Main::IsWholeReply(text)) {
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_get"), QString());
        outcome.id = NotOpened;
        return outcome;
    }
    XmlElement tmpl(text);
    if (text == u"<root></root>" || !HasFirstControl(tmpl)) {
        outcome.id = NoTemplate;
        return outcome;
    }
    bool hasFileBox = false;
    // One control whose type reads "5" is enough for the file to be accepted.
    for (const XmlElement& control : tmpl.children) hasFileBox = hasFileBox || control.ChildText("type") == u"5";
    // A file with nowhere to go opens nothing.
    if (!filePath.isEmpty() && !hasFileBox) return outcome;

    // The caller's values are copied, renamed and put inside the form, which is how they reach the
    // editor. Any defaults already there are removed first, so the form holds just one set.
    XmlElement defaults = *values;
    defaults.SetName(QStringLiteral("defaultValues"));
    tmpl.RemoveChildren(QStringLiteral("defaultValues"));
    tmpl.AddChild(defaults);
    const QString typeText = values->ChildText("_type");
    // Values without a type give a document of type 1.
    const int type = typeText.isEmpty() ? 1 : Main::ReplyInt(typeText);
    const BusHandle editor = StartDocumentEditor(refreshTarget, DocumentKey(), parent, tmpl, type, reply.value2, 0);
    if (editor && !filePath.isEmpty()) {
        // The document is made from the file without staying open.
        if (SendTo(editor, u"AttachFile", 0, &filePath).value != 0) SendTo(editor, u"Save");
        // Looked up again by handle, because the messages above ran the editor's own code. The
        // window is closed whether or not the file was attached.
        if (const Session* s = Find(editor); s && s->window) {
            PostClose(s->window);
        }
    }
    return outcome;
}

// Finds the template id first, then opens that template. For document 40 whose record names
// template 7, template 7 is opened; if the id reads as 0, 40 itself is used. An open editor for
// the template is only brought to the front.
bool ContentEditorSessions::EditContentTemplate(bool isTemplate, const DocumentKey& key)
{
    int templateId = 0;
    QString name;
    // Servers below 105 are asked for the whole document, whose "_ctpl_id" names the template;
    // from 105 on GetTemplateData gives the id directly. A template's own record is read only for
    // its name.
    if (isTemplate || m_session.ServerVersion() < 105) {
        QString text;
        const DataStruct reply = Main::SessionRequest(m_session.Handle(), u"ReadDocument", key.id, 0, text);
        if (!Main::ReadSucceeded(reply.value)) {
            if (!isTemplate) {
                Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_get"), text);
                return false;
            }
            // For a template the id is already known, so a failed read costs only the caption. The
            // text is cleared to keep the error message from being parsed as a record.
            text.clear();
        }
        const XmlElement record(text);
        name = record.ChildText("_name");
        templateId = isTemplate ? key.id : Main::ReplyInt(record.ChildText("_ctpl_id"));
    } else {
        QString text;
        Main::SessionRequest(m_session.Handle(), u"GetTemplateData", key.id, 0, text);
        const XmlElement record(text);
        templateId = Main::ReplyInt(record.ChildText("template"));
        name = record.ChildText("_name");
    }
    if (templateId == 0) templateId = key.id;

    if (Session* open = FindByKey(templateId, 1)) {
        EditorRegistry::Front(*open);
        return false;
    }
    QString text;
    const int logins = Main::SessionLogins(m_session.Handle());
    const DataStruct reply = Main::SessionRequest(m_session.Handle(), u"ReadContentTemplate", templateId, 1, text);
    if (!Main::ReadSucceeded(reply.value)) {
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_content_template_get"), text);
        return false;
    }
    // Filled before the window exists, because both failure paths below need its key and block id
    // to unlock.
    Session s;
    s.documentKey = Key(templateId);
    s.templateMode = 1;
    s.blockId = reply.value2;
    s.lockWatch.logins = logins;
    // A template is kept as the raw text, not as a snapshot of fields: Held passes it on whole as
    // the known version.
    s.serverTemplate = text;
    if (!Main::IsWholeReply(text)) {
        QString statuses;
        Unblock(s, statuses);
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_content_template_get"), QString());
        return false;
    }

    const EditorWindow editor = CreateEditorWindow();
    if (!editor.handle) {
        QString statuses;
        Unblock(s, statuses);
        return true;
    }
    s.TakeWindow(editor);
    m_registry.Add(EditorKind::Content, std::make_unique<Session>(s));
    if (!name.isEmpty()) {
        const QString title = Main::GetTranslation(QStringLiteral("document_template")) + QStringLiteral(" \"") + name +
                              QStringLiteral("\" ");
        editor.window->setWindowTitle(Bus::DisplayText(title));
        if (QWidget* sub = EditorRegistry::Closable(editor.window); sub != editor.window)
            sub->setWindowTitle(Bus::DisplayText(title));
    }

    XmlElement tmpl(text);
    const int type = Main::ReplyInt(tmpl.ChildText("_type"));
    // Edit mode 1 marks a template and is set before the form is loaded; documents get mode 0
    // after theirs.
    SendTo(editor.handle, u"SetEditMode", 1);
    QString host = m_session.Host();
    SendTo(editor.handle, u"SetHost", 0, &host);
    LoadForm(editor.handle, tmpl, type);
    SendTo(editor.handle, u"SetBitmap", 0, &m_typeBitmap);
    QString title = tmpl.ChildText("_name");
    SendTo(editor.handle, u"SetTitle", 0, &title);
    return true;
}

// ---------------------------------------------------------------- reports

int ContentEditorSessions::OnEditorCommand(const DataStruct& in, void* out)
{
    // Handlers start from a copy of the request and change only the fields they answer, so the
    // rest is echoed to the sender. Returning 1 marks the command as taken; the final 0 leaves it
    // to others.
    auto answer = [&](DataStruct reply) {
        Bus::CopyReply(reply, out);
        return 1;
    };
    if (in.Is(u"VellamorOpenDocument")) {
        DataStruct reply = in;
        reply.value = OpenDocument(0, Key(in.value), DocumentKey());
        return answer(reply);
    }
    if (in.Is(u"VellamorSaveTemplate")) {
        DataStruct reply = in;
        reply.value = SaveTemplate(in.handle, static_cast<const XmlElement*>(in.payload));
        return answer(reply);
    }
    if (in.Is(u"VellamorCreateDocument")) {
        DataStruct reply = in;
        // The answer to a creation is the key, which stays empty if the server refused. Value 0 is
        // set only when the editor has no session.
        if (Session* s = FindSession(in.handle))
            reply.key = CreateDocument(*s, static_cast<const XmlElement*>(in.payload));
        else
            reply.value = 0;
        return answer(reply);
    }
    if (in.Is(u"VellamorSaveDocument")) {
        DataStruct reply = in;
        reply.value = SaveDocument(in.handle, static_cast<const XmlElement*>(in.payload));
        // Read after the save, because saving a new document gives it its key; this is how the
        // editor learns the id.
        if (const Session* s = Find(in.handle)) reply.key = s->documentKey;
        return answer(reply);
    }
    if (in.Is(u"VellamorPublishDocument")) {
        DataStruct reply = in;
        reply.value = PublishDocument(in.handle, in.value);
        return answer(reply);
    }
    if (in.Is(u"VellamorExit")) {
        DataStruct reply = in;
        reply.value = Exit(in.handle, false, in.value != 0);
        return answer(reply);
    }
    if (in.Is(u"ExecuteCommand")) return Action(in, out);
    return 0;
}

// Handles calls that come as XML text: the function has to be "Action", and the first child of
// "data" names what to do. A call of another shape returns 0 so that others can take it; an
// unknown action is taken but answered with empty text.
int ContentEditorSessions::Action(const DataStruct& in, void* out)
{
    const auto* call = static_cast<const PluginDataStruct*>(in.payload);
    if (!call || call->Command() != u"ExecuteCommand") return 0;
    const XmlElement request(call->GetText());
    if (request.ChildText("function") != u"Action") return 0;
    const XmlElement* data = request.Find(QStringLiteral("data"));
    const QString action = data && data->ChildCount() > 0 ? data->children[0].text : QString();
    QString answer;
    if (action == u"Save") {
        const DataStruct reply = SendTo(in.handle, u"Save");
        answer = reply.value == 0 ? QStringLiteral("ok") : QStringLiteral("error");
    } else if (action == u"Close") {
        // Only posts the closing, so the answer below is written while the window still exists.
        if (const Session* s = Find(in.handle); s && s->window) {
            PostClose(s->window);
        }
        answer = QStringLiteral("ok");
    }
    if (auto* reply = static_cast<PluginDataStruct*>(out)) reply->SetText(answer);
    return 1;
}

// Pairs the object with the last version known from the server, which SaveUnderLock needs to tell
// whether someone else has changed it.
Main::HeldObject ContentEditorSessions::Held(const Session& s) const
{
    if (s.templateMode == 1)
        return Main::HeldTemplate(m_session.Handle(), s.documentKey.id, u"ReadContentTemplate", s.serverTemplate);
    return Main::HeldDocument(m_session.Handle(), s.documentKey.id, s.serverCopy);
}

// Replaces the editor's content with the server's version. The stored copy changes at once, so the
// next save is compared with the new version, while the form itself is loaded later from the event
// queue.
void ContentEditorSessions::Reload(BusHandle editor, const QString& taken)
{
    Session* s = FindSession(editor);
    // A text cut short is no copy to show: the user's stays.
    if (!s || !Main::IsWholeReply(taken)) return;
    XmlElement tmpl(taken);
    if (s->templateMode == 1) {
        s->serverTemplate = taken;
    } else {
        s->serverCopy = Main::FormSnapshot(tmpl);
        Main::ReadPlace(m_session.Handle(), s->documentKey.id, s->serverCopy);
    }
    // Loaded once the editor's save report has been answered: the controls
    // it would replace may be the ones whose key asked for the save.
    const QPointer<QWidget> window = s->window;
    // Qt drops a queued call when its context object is destroyed. The frame window is preferred,
    // with the editor's window as a stand-by.
    QObject* context = m_context.window ? m_context.window : window.data();
    QMetaObject::invokeMethod(
        context,
        [this, editor, window, tmpl]() mutable {
            // The session is looked up again because the editor may have closed while the call
            // waited; the pointer found above must not be used here.
            Session* now = FindSession(editor);
            if (!window || !now) return;
            if (now->templateMode == 1)
                LoadForm(editor, tmpl, now->type);
            else
                PrepareDocumentEditor({window, editor, {}}, now->documentKey, tmpl, now->type);
        },
        Qt::QueuedConnection);
}

std::optional<Main::HeldObject> ContentEditorSessions::HeldObjectOf(const OpenEditor& editor) const
{
    // A document not yet created has no object on the server, so there is nothing to hold.
    if (editor.documentKey.IsEmpty()) return std::nullopt;
    return Held(static_cast<const Session&>(editor));
}

// Returns the server's result of the last write, or 0 when the editor has no session or sent no
// template.
int ContentEditorSessions::SaveTemplate(BusHandle editor, const XmlElement* tmpl)
{
    Session* s = FindSession(editor);
    if (!s || !tmpl) return 0;
    const QString written = tmpl->ToString();
    QString text;
    Main::LockedSaveSteps steps;
    steps.parent = m_context.window;
    steps.errorKey = QStringLiteral("error_template_save");
    steps.conflictKey = QStringLiteral("template_changed_meanwhile");
    steps.write = [&](int logins) {
        // The request overwrites text with the server's answer, so each attempt starts again from
        // what the user wrote. Otherwise a second attempt would send the answer back as the
        // template.
        text = written;
        return Main::SessionRequestUnderLogin(m_session.Handle(), logins, u"WriteContentTemplate", s->documentKey.id, 0,
                                              text)
            .value;
    };
    // A template is compared as one text, so each difference shows the full typed version and not
    // a single field.
    steps.noteTyped = [&written](Main::FieldDifferences& fields) {
        for (Main::FieldDifference& f : fields) f.typed = written;
    };
    steps.reload = [this, editor](const Main::LockedWrite& taken) { Reload(editor, taken.taken); };
    const Main::LockedSave done = Main::SaveUnderLock(Held(*s), s->blockId, s->lockWatch, steps);
    // The known version moves on only after a real write. The error box is left out when the save
    // steps have already told the user or the server's version was loaded.
    if (done.Written())
        s->serverTemplate = written;
    else if (!done.told && !done.reloaded)
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_template_save"), text);
    Tell(s->refreshTarget, u"Refresh");
    return done.last.result;
}

// Creates the document on the server once: a session that already has a key returns it unchanged.
// On failure the key stays empty, which SaveDocument takes as the sign to stop.
DocumentKey ContentEditorSessions::CreateDocument(Session& s, const XmlElement* values)
{
    if (!s.documentKey.IsEmpty()) return s.documentKey;
    XmlElement record = values ? *values : XmlElement();
    record.SetName(QStringLiteral("root"));
    // Type and parent come from the session and replace whatever the editor sent under these
    // names.
    record.Set(QStringLiteral("_type"), QString::number(s.type));
    record.Set(QStringLiteral("_parent_id"), QString::number(s.parentKey.id));
    QString text = record.ToString();
    const DataStruct reply = Main::SessionRequest(m_session.Handle(), u"CreateDocument", 0, 0, text);
    if (reply.value != 1) {
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_add"),
                           Main::GetTranslation(QStringLiteral("error")));
        return s.documentKey;
    }
    s.documentKey = Key(reply.value2);
    // Reading the template of the new document takes its edit lock.
    QString tmpl;
    s.lockWatch.logins = Main::SessionLogins(m_session.Handle());
    s.blockId = Main::SessionRequest(m_session.Handle(), u"ReadContentTemplateExt", reply.value2, 0, tmpl).value2;
    // If the form is cut off, an empty element stands in: the document still exists, the caption
    // falls back to type and id, and no snapshot is taken from half a form.
    const XmlElement made = Main::IsWholeReply(tmpl) ? XmlElement(tmpl) : XmlElement();
    if (Main::IsWholeReply(tmpl)) s.serverCopy = Main::FormSnapshot(made);
    // The parent is set in the known copy directly, since the document was just created under it;
    // no further request is needed.
    s.serverCopy.PlacedIn(s.parentKey.id);
    // The document is new no more: the tab says what the server made of it.
    ShowDocumentCaption(s.window, s.documentKey, made.ChildText("_name"), s.type);
    return s.documentKey;
}

// Creates a new document first if needed, then writes the values under the lock. Returns 1 on
// success and 0 when there is no session or the creation failed; otherwise the result of the last
// write.
int ContentEditorSessions::SaveDocument(BusHandle editor, const XmlElement* values)
{
    Session* s = FindSession(editor);
    if (!s) return 0;
    bool created = false;
    int context = 0;
    int result = 1;
    if (s->documentKey.IsEmpty()) {
        if (CreateDocument(*s, values).IsEmpty()) return 0;
        created = true;
        // Newer servers store the values with the creation; older ones are
        // written once more, without the server's checks.
        if (m_session.ServerVersion() >= 105)
            s->saved = 1;
        else
            context = 1;
    }
    if (!created || context == 1) {
        // The editor's values of a new document come under its defaults'
        // name; a record goes out as "root" whatever it was called.
        XmlElement record = values ? *values : XmlElement();
        record.SetName(QStringLiteral("root"));
        record.Set(QStringLiteral("_id"), QString::number(s->documentKey.id));
        const QString written = record.ToString();
        QString text;
        Main::LockedSaveSteps steps;
        steps.parent = m_context.window;
        steps.errorKey = QStringLiteral("error_document_save");
        steps.write = [&](int logins) {
            text = written;
            return Main::SessionRequestUnderLogin(m_session.Handle(), logins, u"WriteDocument", s->documentKey.id, 0,
                                                  text, context)
                .value;
        };
        // A document created a moment ago in this call has no earlier version to compare with, so
        // the check is kept for existing ones.
        steps.check = !created;
        steps.noteTyped = [&record](Main::FieldDifferences& fields) { Main::NoteTyped(fields, record); };
        steps.reload = [this, editor](const Main::LockedWrite& taken) { Reload(editor, taken.taken); };
        const Main::LockedSave done = Main::SaveUnderLock(Held(*s), s->blockId, s->lockWatch, steps);
        result = done.last.result;
        // Nothing went out where the user was told why, or took the server's
        // copy: what was typed stays in the editor, or the copy replaces it.
        if (!done.told && !done.reloaded) {
            if (result == 1) {
                s->saved = 1;
                // The written fields become part of the known copy. Without this the next save
                // would take the user's own changes for someone else's.
                s->serverCopy.Wrote(record);
            } else {
                Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_save"), text);
            }
        } else if (done.Written()) {
            // Written over the other version: the server's copy as the
            // check read it is the known one now, with the typed fields.
            s->saved = 1;
            // Where the check's copy is cut off, the place is left as it was and only the written
            // fields are updated.
            if (Main::IsWholeReply(done.check.copy)) s->serverCopy.Placed(XmlElement(done.check.copy));
            s->serverCopy.Wrote(record);
        }
        if (done.last.state == Main::LockedWrite::Held && !done.reloaded) {
            DataStruct changed = MakeCommand(u"OnChangeDocument");
            changed.key = s->documentKey;
            changed.secondKey = s->parentKey;
            Bus::Send(m_context.ownHandle, &changed, nullptr);
        }
    }
    // Named at last (or renamed): the tab says so.
    if (const QString name = values ? values->ChildText("_name") : QString(); !name.isEmpty() && result == 1)
        ShowDocumentCaption(s->window, s->documentKey, name, s->type);
    // The refresh goes out whatever the result, and before the selection, so that a list can load
    // the new document before it is asked to select it.
    Tell(s->refreshTarget, u"Refresh");
    if (created) Tell(s->refreshTarget, u"SelectDocument", s->documentKey);
    return result;
}

// With now at 0 nothing is sent: the wish is noted and Ended publishes after the unlock. A failed
// publish is shown to the user but still returns 1; 0 means only that the editor has no session.
int ContentEditorSessions::PublishDocument(BusHandle editor, int now)
{
    Session* s = FindSession(editor);
    if (!s) return 0;
    if (!now) {
        s->publishAtExit = 1;
        return 1;
    }
    QString text;
    const DataStruct reply = Main::SessionRequest(m_session.Handle(), u"PublishDocument", s->documentKey.id, 0, text);
    if (reply.value != 1) Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_publish"), text);
    return 1;
}

// ---------------------------------------------------------------- closing

bool ContentEditorSessions::Unblock(const OpenEditor& s, QString& statuses) const
{
    statuses.clear();
    // A new take after a new login that found the document changed or
    // locked by another left nothing to give back.
    if (s.documentKey.IsEmpty() || s.lockWatch.released) return false;
    return Main::SessionRequest(m_session.Handle(), u"UnblockTransaction", s.documentKey.id, s.blockId, statuses)
               .value == 1;
}

void ContentEditorSessions::Ended(const OpenEditor& editor)
{
    // The cast holds because the sessions added here under EditorKind::Content are all of type
    // Session.
    const auto& s = static_cast<const Session&>(editor);
    // A new document closed without being saved has neither a lock nor anything to publish.
    if (s.documentKey.IsEmpty()) return;
    QString statuses;
    // The unlock comes first: its reply supplies the statuses offered below, and publishing waits
    // until the editor has let the document go.
    const bool unblocked = Unblock(s, statuses);
    if (s.templateMode == 0) {
        // A document written in this editor may now take one of the
        // statuses the unlock named; a failed unlock says nothing.
        if (s.saved == 1 && unblocked && !statuses.isEmpty()) {
            CDocumentStatusChange status(m_context.window);
            status.frameHandle = m_context.ownHandle;
            status.sessionHandle = m_session.Handle();
            status.documentId = s.documentKey.id;
            status.allowedStatuses = statuses;
            status.DoModal();
        }
        // Publishing comes after the status dialog, which is modal, so a status chosen there is
        // dealt with first.
        if (s.publishAtExit) {
            QString text;
            const DataStruct reply =
                Main::SessionRequest(m_session.Handle(), u"PublishDocument", s.documentKey.id, 0, text);
            if (reply.value != 1) Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_publish"), text);
        }
    } else if (!unblocked && !s.lockWatch.released) {
        // Reported only if a lock was still held; one marked as released also makes Unblock return
        // false, but that is no error.
        Main::ShowErrorBox(m_context.window, QStringLiteral("error_document_unblock"), statuses);
    }
}

// ---------------------------------------------------------------- rows

void ContentEditorSessions::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    // The editors' reports reach OnEditorCommand through the editors' rows
    // (FrameEditors), which give the plug-in editors theirs first.
    // After the page commands, which leave functions they do not know.
    table.AddBus(Stage::FrameList, u"ExecuteCommand",
                 [this](const DataStruct& in, void* out) { return OnEditorCommand(in, out); });
    table.AddBus(Stage::Receiver, u"EditContentTemplate", [this](const DataStruct& in, void* out) {
        // context 1: the key is a template itself (a media block).
        EditContentTemplate(in.context == 1, in.key);
        // The sender gets value 0 whether an editor opened, came to the front or failed, as
        // failures have been shown on screen by then. Returning 1 marks the command as taken.
        if (out) static_cast<DataStruct*>(out)->value = 0;
        return 1;
    });
}
