#include "Main/frame/parts/TextEditSessions.h"
#include "bus/DisplayText.h"
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "Main/ErrorBox.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/MainBus.h"
#include "Main/server/ServerScripts.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// A server request in the connection's session; its payload text in and out.
DataStruct Ask(BusHandle session, const char16_t* name, int value, int value2, QString& text)
{
    DataStruct in = MakeCommand(name);
    in.value = value;
    in.value2 = value2;
    in.payload = &text;
    DataStruct reply = in;
    reply.value = 0;  // nobody answering is no success
    reply.value2 = 0;
    Bus::Send(session, &in, &reply);
    return reply;
}

// The window that closes and goes: the MDI sub-window around the editor frame when it has one.
QWidget* Closable(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
    return window;
}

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

TextEditSessions::TextEditSessions(const FrameContext& context, ConnectionSession& session)
    : m_context(context), m_session(session)
{}

const TextEditSessions::Session* TextEditSessions::Find(BusHandle editor) const
{
    const auto it = m_editors.find(editor);
    return it == m_editors.end() ? nullptr : &it->second;
}

std::vector<BusHandle> TextEditSessions::Handles() const
{
    std::vector<BusHandle> handles;
    for (const auto& [handle, s] : m_editors) handles.push_back(handle);
    return handles;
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
    Ask(m_session.Handle(), u"UnblockTransaction", templateId, blockId, text);
}

void TextEditSessions::Tell(BusHandle target, const char16_t* name, int keyId) const
{
    if (!target) return;
    DataStruct d = MakeCommand(name);
    d.key = DocumentKey();
    d.key.id = keyId;
    Bus::Send(target, &d, nullptr);
}

// ---------------------------------------------------------------- opening

bool TextEditSessions::Open(int documentId, BusHandle refreshTarget)
{
    const BusHandle session = m_session.Handle();
    int templateId = 0;
    int type = 0;
    QString name;
    if (m_session.ServerVersion() < 105) {
        QString text;
        const DataStruct reply = Ask(session, u"ReadDocument", documentId, 0, text);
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
        Ask(session, u"GetTemplateData", documentId, 1, text);
        const XmlElement record(text);
        templateId = Main::ReplyInt(record.ChildText("template"));
        name = record.ChildText("_name");
        type = Main::ReplyInt(record.ChildText("_type"));
    }
    if (templateId == 0) templateId = documentId;

    for (const auto& [handle, open] : m_editors) {
        if (open.templateId != templateId) continue;
        // The session holds the template's lock: a second read would only be refused.
        if (!open.window) return false;
        QWidget* window = Closable(open.window);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        window->raise();
        window->activateWindow();
        return false;
    }

    QString templateText;
    const DataStruct read = Ask(session, u"ReadDesignTemplate", templateId, 1, templateText);
    if (!Main::ReadSucceeded(read.value)) {
        ShowError("error_design_template_get", templateText);
        return false;
    }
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
    DataStruct askClass = MakeCommand(u"GetRuntimeClass");
    ChildFrameInfo info;
    QWidget* window = nullptr;
    if (Bus::Send(module, &askClass, &info) == 1 && info.create) window = info.create(nullptr);
    const BusHandle editor = window ? Main::HandleOfModuleWindow(module, window) : 0;
    if (!editor) {
        delete window;
        Unblock(templateId, blockId);
        return true;
    }
    // The host shows it as it shows a connection window; a host that does
    // not take it leaves it on its own.
    DataStruct add = MakeCommand(u"AddChildWindow");
    add.payload = window;
    DataStruct added = Bus::FreshReply();
    Bus::Send(Bus::Find(QStringLiteral("System")), &add, &added);
    if (added.value != 1) window->show();

    Session s;
    s.window = window;
    s.editorHandle = editor;
    s.refreshTarget = refreshTarget;
    s.templateId = templateId;
    s.documentId = documentId;
    s.blockId = blockId;

    QString size = QStringLiteral("image16x16");
    DataStruct askIcon = MakeCommand(u"GetDocumentTypeIcon");
    askIcon.value = type;
    askIcon.payload = &size;
    DataStruct iconReply = MakeCommand(u"GetDocumentTypeIcon");
    iconReply.payload = &s.icon;
    Bus::Send(m_context.ownHandle, &askIcon, &iconReply);
    if (!s.icon.isNull()) {
        window->setWindowIcon(s.icon);
        Closable(window)->setWindowIcon(s.icon);
    }

    SendToEditor(editor, u"AllowPublishing", 1);
    m_editors[editor] = s;

    if (!name.isEmpty()) {
        const QString title = Main::GetTranslation(QStringLiteral("document_template")) + QStringLiteral(" \"") + name +
                              QStringLiteral("\" ");
        window->setWindowTitle(Bus::DisplayText(title));
        Closable(window)->setWindowTitle(Bus::DisplayText(title));
    }
    SendToEditor(editor, u"SetParentHObject", 0, nullptr, m_context.ownHandle);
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

int TextEditSessions::SaveTemplate(BusHandle editor, QString* text)
{
    const auto it = m_editors.find(editor);
    if (it == m_editors.end()) return 0;
    const Session& s = it->second;
    QString own;
    QString& payload = text ? *text : own;
    const DataStruct reply = Ask(m_session.Handle(), u"WriteDesignTemplate", s.templateId, 0, payload);
    if (reply.value != 1) ShowError("error_design_template_save", payload);
    Tell(s.refreshTarget, u"Refresh");
    return reply.value;
}

int TextEditSessions::Publish(BusHandle editor)
{
    const auto it = m_editors.find(editor);
    if (it == m_editors.end()) return 0;
    QString text;
    const DataStruct reply = Ask(m_session.Handle(), u"PublishDocument", it->second.documentId, 0, text);
    if (reply.value != 1) ShowError("error_design_template_save", text);
    return reply.value;
}

int TextEditSessions::Exit(BusHandle editor, bool closeWindow)
{
    const auto it = m_editors.find(editor);
    if (it == m_editors.end()) return 0;
    // Out of the register first: whatever the window reports while it goes
    // finds no session to act on again.
    const Session s = it->second;
    m_editors.erase(it);
    Unblock(s.templateId, s.blockId);
    if (closeWindow && s.window) Closable(s.window)->deleteLater();
    Tell(s.refreshTarget, u"DoCloseDocument", s.templateId);
    return 1;
}

void TextEditSessions::CloseAllEditors()
{
    // Each editor that closes reports its exit, which removes it from the
    // live register while this walk goes on over the copy.
    std::vector<QPointer<QWidget>> windows;
    for (const auto& [handle, s] : m_editors)
        if (s.window) windows.push_back(Closable(s.window));
    for (const QPointer<QWidget>& w : windows)
        if (w) w->close();
}

void TextEditSessions::ReleaseAll()
{
    for (const BusHandle editor : Handles()) Exit(editor, true);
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
        if (out) static_cast<DataStruct*>(out)->value = 0;
        return 1;
    });
}
