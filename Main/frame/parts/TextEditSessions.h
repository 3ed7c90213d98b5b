#pragma once
// The connection window's design template editors: each design template open
// as text in a window of the module "TextEdit", registered in the window's
// EditorRegistry under the editor's bus handle. Opening reads the template with the server's edit lock, which the
// session holds until the editor exits (saving keeps it); the editor's three
// reports (save, publish, exit) become the session's requests.
//
// Every server request goes to the connection's session as it is when the
// call is made (handle, version). GUI thread only: reports arrive as
// synchronous bus calls, one at a time.
#include "bus/DataStruct.h"
#include "Main/frame/EditorRegistry.h"
#include <vector>

struct FrameContext;
class FrameCommandTable;
class ConnectionSession;

class TextEditSessions : public EditorKindHandler {
public:
    // documentKey: the design template edited.
    struct Session : OpenEditor {
        int documentId = 0;  // what the editor was opened for: a document or the template itself
        // The template's text as the server last held it for this editor:
        // every save's check compares with it.
        QString serverText;
    };

    TextEditSessions(const FrameContext& context, ConnectionSession& session, EditorRegistry& registry);
    TextEditSessions(const TextEditSessions&) = delete;
    TextEditSessions& operator=(const TextEditSessions&) = delete;

    // The editors' three reports and "EditDesignTemplate" on the window's receiver.
    void Register(FrameCommandTable& table);

    // Opens the design template of documentId (a document, or a template
    // by its own id). False when the template is open already (its window is
    // fronted) or a read failed (the error box shown); true otherwise, also
    // when no editor could be made (the lock is given back then).
    bool Open(int documentId, BusHandle refreshTarget);

    // An editor's report: true for the three reports (the result in out's
    // value only), false for anything else.
    bool OnEditorCommand(const DataStruct& in, void* out);
    int SaveTemplate(BusHandle editor, QString* text);
    int Publish(BusHandle editor);
    // Ends the session: the lock given back, the requester told.
    // closeWindow: the window goes too, without asking (its owner is going).
    int Exit(BusHandle editor, bool closeWindow)
    {
        return m_registry.Exit(EditorKind::Text, editor, closeWindow, false);
    }

    // Asks every editor window to close (each may keep itself open).
    void CloseAllEditors() { m_registry.CloseAll(EditorKind::Text); }
    // Ends every session left, windows included.
    void ReleaseAll() { m_registry.EndAll(EditorKind::Text); }

    bool Empty() const { return m_registry.Empty(EditorKind::Text); }
    int Count() const { return m_registry.Count(EditorKind::Text); }
    const Session* Find(BusHandle editor) const { return m_registry.Find<Session>(EditorKind::Text, editor); }
    std::vector<BusHandle> Handles() const { return m_registry.Handles(EditorKind::Text); }

    // The template's lock given back.
    void Ended(const OpenEditor& editor) override;
    // The design template, taken with its lock and compared by its text.
    std::optional<Main::HeldObject> HeldObjectOf(const OpenEditor& editor) const override;

private:
    // The error box of key with the server's text.
    void ShowError(const char* key, const QString& text) const;
    // Gives the lock of a template read for editing back.
    void Unblock(int templateId, int blockId) const;
    void Tell(BusHandle target, const char16_t* name) const;

    const FrameContext& m_context;
    ConnectionSession& m_session;
    EditorRegistry& m_registry;
};
