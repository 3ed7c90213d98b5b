#pragma once
// The connection window's editors: one EditorRegistry of the open editor
// windows and the three kinds registered in it — the content editor
// (ContentEditorSessions), the plug-in documents' editors (EditorManager)
// and the text editor of design templates (TextEditSessions). The other
// parts see them as DocumentEditors; the window closes and ends them here,
// content editors before text editors. GUI thread only.
#include "Main/frame/EditorRegistry.h"
#include "Main/frame/PartInterfaces.h"
#include "Main/frame/parts/ContentEditorSessions.h"
#include "Main/frame/parts/EditorManager.h"
#include "Main/frame/parts/TextEditSessions.h"

struct FrameContext;
class FrameCommandTable;
class ConnectionSession;

class FrameEditors : public DocumentEditors {
public:
    FrameEditors(const FrameContext& context, ConnectionSession& session);
    FrameEditors(const FrameEditors&) = delete;
    FrameEditors& operator=(const FrameEditors&) = delete;

    // The "Vellamor" editors' reports (a plug-in editor's to its kind first,
    // the rest and every "VellamorOpenDocument" to the content editors),
    // each kind's own rows, and "SessionLoggedIn": the session's word that
    // it logged in again, after which every editor's old lock is taken over.
    void Register(FrameCommandTable& table);

    // ---- DocumentEditors
    int OpenDocument(BusHandle requester, const DocumentKey& document, const DocumentKey& parent) override;
    DocumentKey OpenNewDocument(BusHandle owner, const XmlElement* values, const DocumentKey& parent) override;
    bool EditContentTemplate(bool isTemplate, const DocumentKey& key) override;
    int OpenPluginDocument(BusHandle requester, const DocumentKey& key, const DocumentKey& parent,
                           const XmlElement& settings, const XmlElement& form, const XmlElement& precreate) override;
    bool OpenDesignTemplate(int documentId, BusHandle owner) override;

    // The window's close: every content and text editor asked to close (each
    // may ask its user to save); true while one stays open.
    bool CloseAll();
    // The window's destruction: the content editors ended, then the text
    // editors, their locks given back and their windows deleted.
    void EndAll() { m_registry.EndAll(); }

    EditorRegistry& Registry() { return m_registry; }
    ContentEditorSessions& Content() { return m_content; }
    EditorManager& Plugins() { return m_plugins; }
    TextEditSessions& Text() { return m_text; }

private:
    // The editors' old locks taken over on the GUI thread: at once when the
    // login ran there (before the request that met it goes out again), else
    // queued to the window; later while a take of one runs already.
    void TakeOverOldLocks();

    const FrameContext& m_context;
    // Declared first of the editors: every kind registers itself in it.
    EditorRegistry m_registry;
    ContentEditorSessions m_content;
    EditorManager m_plugins;
    TextEditSessions m_text;
};
