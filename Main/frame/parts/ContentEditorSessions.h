#pragma once
// The connection window's content editors: each server document or content
// template open in an editor window of the module "Vellamor", registered in
// the window's EditorRegistry under the editor's bus handle. The kind makes
// the editor windows (MDI sub-windows of the host's main window), feeds them
// template and document, answers their reports with the session's requests
// and holds the server's edit lock that reading a template for editing
// takes, until the editor closes.
//
// Every server request goes to the connection's session as it is when the
// call is made (handle, version, host). GUI thread only: reports arrive as
// synchronous bus calls, one at a time.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/frame/EditorRegistry.h"
#include "Main/frame/PartInterfaces.h"
#include <QPixmap>
#include <QString>
#include <vector>

struct FrameContext;
class FrameCommandTable;
class ConnectionSession;
class XmlElement;

namespace Main {
// The caption of a document's editor: a named document by its name; one the
// server holds without a name by its type and id; one not made yet (id 0)
// by its type and "new". A type without a name counts as "document".
QString DocumentCaption(const QString& name, const QString& typeName, int id);
}  // namespace Main

class ContentEditorSessions : public EditorKindHandler, public DocumentEditorWindows {
public:
    // What opening asks of the caller (DocumentEditors::Outcome).
    using Outcome = DocumentEditors::Outcome;
    using enum DocumentEditors::Outcome;

    // The opener (refreshTarget) also hears "SelectDocument" of a document
    // created in the editor; documentKey is the edited document or template.
    struct Session : OpenEditor {
        DocumentKey parentKey;  // the folder of a new document
        int templateMode = 0;   // 1: the content template is designed
        int type = 1;
        int saved = 0;          // written at least once in this editor
        int publishAtExit = 0;  // publish when the editor closes
        // What the server held when the editor last knew it: the document's
        // form and record, or the template's text in design mode. Every
        // save's check compares with it.
        Main::FormSnapshot serverCopy;
        QString serverTemplate;
    };

    ContentEditorSessions(const FrameContext& context, ConnectionSession& session, EditorRegistry& registry);
    ~ContentEditorSessions() override;
    ContentEditorSessions(const ContentEditorSessions&) = delete;
    ContentEditorSessions& operator=(const ContentEditorSessions&) = delete;

    // "ExecuteCommand" with "Action" after the page commands,
    // "EditContentTemplate". The editors' reports come through FrameEditors.
    void Register(FrameCommandTable& table);

    // Opens document, or a new document in folder parent when document is empty.
    int OpenDocument(BusHandle refreshTarget, const DocumentKey& document, const DocumentKey& parent);
    // Opens a new document of folder parent whose form is filled from values
    // (field values, optionally an "__ext__" listing files: the last "file"'s
    // "path" is attached to the form's file field, saved and the editor
    // closed again). The outcome as the id of an otherwise empty key.
    DocumentKey OpenNewDocumentWithValues(BusHandle refreshTarget, const XmlElement* values, const DocumentKey& parent);
    // Opens the content template key (isTemplate) or the one of document key
    // in design mode; false when nothing was opened.
    bool EditContentTemplate(bool isTemplate, const DocumentKey& key);

    // An editor's report; 0 for a command that is not one.
    int OnEditorCommand(const DataStruct& in, void* out);

    // Asks every editor window to close (each may keep itself open).
    void CloseAllEditors() { m_registry.CloseAll(EditorKind::Content); }
    // Ends the editor's session: the lock given back, publishing asked for at
    // exit done, the requester told. closeWindow: the window goes too,
    // without asking (its owner is going away).
    int Exit(BusHandle editor, bool closeWindow, bool refresh)
    {
        return m_registry.Exit(EditorKind::Content, editor, closeWindow, refresh);
    }
    // Ends every session left, windows included.
    void EndAll() { m_registry.EndAll(EditorKind::Content); }

    bool Empty() const { return m_registry.Empty(EditorKind::Content); }
    int Count() const { return m_registry.Count(EditorKind::Content); }
    const Session* Find(BusHandle editor) const { return FindSession(editor); }
    std::vector<BusHandle> Handles() const { return m_registry.Handles(EditorKind::Content); }

    // Makes an editor frame of "Vellamor" and hands it to the host, which
    // shows it as it shows a connection window; without "Vellamor" the box
    // "Vellamor module error!" and no window.
    EditorWindow CreateEditorWindow() override;
    // A document's editor set up in the order it expects: the window's title
    // from the form's "_name", the server, the document, the form, the
    // caption strip of the type, then editing (not design) mode.
    void PrepareDocumentEditor(const EditorWindow& editor, const DocumentKey& document, XmlElement& tmpl,
                               int type) override;
    // The caption (Main::DocumentCaption) of the editor window and of the
    // sub-window holding it, its tab.
    void ShowDocumentCaption(QWidget* window, const DocumentKey& document, const QString& name, int type) override;

    // The lock given back; a document written in the editor offered the
    // statuses the unlock names; publishing asked for at exit done.
    void Ended(const OpenEditor& editor) override;
    // The document's form or, in design mode, the content template, taken
    // with its lock; none for a new document not created yet.
    std::optional<Main::HeldObject> HeldObjectOf(const OpenEditor& editor) const override;

private:
    Session* FindSession(BusHandle editor) const { return m_registry.Find<Session>(EditorKind::Content, editor); }
    // The document editor (templateMode 0) or template editor (1) holding id.
    Session* FindByKey(int id, int templateMode);
    // The new session of an editor set up for a document (icon, title, the
    // set-up commands in the order the editor expects them). The editor's
    // handle; 0 when no editor could be made.
    BusHandle StartDocumentEditor(BusHandle refreshTarget, const DocumentKey& document, const DocumentKey& parent,
                                  XmlElement& tmpl, int type, int blockId, int logins);
    // The edited object as a save's check and a new take of its lock read it.
    Main::HeldObject Held(const Session& s) const;
    // The server's copy (taken: a document's form, or the template) in
    // place of what was typed: known as the editor's copy at once, shown once
    // the report that asked for it has been answered.
    void Reload(BusHandle editor, const QString& taken);

    int SaveTemplate(BusHandle editor, const XmlElement* tmpl);
    DocumentKey CreateDocument(Session& s, const XmlElement* values);
    int SaveDocument(BusHandle editor, const XmlElement* values);
    int PublishDocument(BusHandle editor, int now);
    int Action(const DataStruct& in, void* out);
    // Gives the lock of the edited object back (nothing for a document not
    // created yet); true when the server took it, statuses then holds the
    // document's valid statuses.
    bool Unblock(const OpenEditor& s, QString& statuses) const;

    // The form handed to the editor, and the type's picture for its caption
    // strip asked for (m_typeBitmap).
    void LoadForm(BusHandle editor, XmlElement& tmpl, int type);
    // The name of the document type, as the window knows it.
    QString TypeName(int type) const;
    // Sends name with value and payload to handle; the reply record.
    DataStruct SendTo(BusHandle handle, const char16_t* name, int value = 0, void* payload = nullptr) const;
    void Tell(BusHandle target, const char16_t* name, const DocumentKey& key = DocumentKey()) const;

    const FrameContext& m_context;
    ConnectionSession& m_session;
    EditorRegistry& m_registry;
    QPixmap m_typeBitmap;
    QString m_typeName;
};
