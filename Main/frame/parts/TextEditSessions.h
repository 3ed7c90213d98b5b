#pragma once
// The connection window's design template editors: each design template open
// as text in a window of the module "TextEdit", keyed by the editor's bus
// handle. Opening reads the template with the server's edit lock, which the
// session holds until the editor exits (saving keeps it); the editor's three
// reports (save, publish, exit) become the session's requests.
//
// Every server request goes to the connection's session as it is when the
// call is made (handle, version). GUI thread only: reports arrive as
// synchronous bus calls, one at a time.
#include "bus/DataStruct.h"
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

struct FrameContext;
class FrameCommandTable;
class ConnectionSession;

class TextEditSessions {
public:
    struct Session {
        QPointer<QWidget> window;  // the editor frame
        BusHandle editorHandle = 0;
        BusHandle refreshTarget = 0;  // hears "Refresh" and "DoCloseDocument"; 0: nobody
        QIcon icon;
        int templateId = 0;  // the design template edited
        int documentId = 0;  // what the editor was opened for: a document or the template itself
        int blockId = 0;     // the server's edit lock, given back at exit
    };

    TextEditSessions(const FrameContext& context, ConnectionSession& session);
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
    int Exit(BusHandle editor, bool closeWindow);

    // Asks every editor window to close (each may keep itself open).
    void CloseAllEditors();
    // Ends every session left, windows included.
    void ReleaseAll();

    bool Empty() const { return m_editors.empty(); }
    int Count() const { return int(m_editors.size()); }
    const Session* Find(BusHandle editor) const;
    std::vector<BusHandle> Handles() const;

private:
    // The error box of key with the server's text.
    void ShowError(const char* key, const QString& text) const;
    // Gives the lock of a template read for editing back.
    void Unblock(int templateId, int blockId) const;
    void Tell(BusHandle target, const char16_t* name, int keyId = 0) const;

    const FrameContext& m_context;
    ConnectionSession& m_session;
    std::map<BusHandle, Session> m_editors;
};
