#pragma once
// The connection window's editors of plug-in documents: documents of a
// plug-in folder open in the same "Vellamor" editor windows as server
// documents, but their form comes from the plug-in and their values go back
// to it ("OpenDocument", "SaveDocument" through the window's "ExecutePlugin").
// One entry per editor window, keyed by the editor's bus handle.
//
// The part answers the editors' reports first: what a plug-in editor's report
// does not concern here, and every report of other editors, goes on to the
// content editor sessions. GUI thread only.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <map>

struct FrameContext;
class FrameCommandTable;
class ConnectionSession;
class ContentEditorSessions;

class EditorManager {
public:
    struct PluginDocumentEditor {
        QPointer<QWidget> window;
        BusHandle editorHandle = 0;
        BusHandle refreshTarget = 0;  // hears "Refresh" when the editor exits after a save
        DocumentKey documentKey;      // source: the plug-in's number; id 0 until a new document is saved
        DocumentKey parentKey;        // the plug-in folder
        XmlElement pluginSettings;    // "_plugin", sent back with every request
        XmlElement precreate;         // the opener's data, sent back with every save
        int type = 1;
    };

    EditorManager(const FrameContext& context, ConnectionSession& session, ContentEditorSessions& contentEditors);
    EditorManager(const EditorManager&) = delete;
    EditorManager& operator=(const EditorManager&) = delete;

    // The editors' reports on the window's receiver: plug-in editors here,
    // the rest to the content editor sessions.
    void Register(FrameCommandTable& table);

    // Opens the plug-in document documentKey of folder parentKey; 1 when
    // handled, 0 when nothing opened (an open editor of it was fronted, the
    // plug-in gave no form). documentData: a form the opener holds already
    // (an empty element: the plug-in is asked).
    int Open(BusHandle refreshTarget, const DocumentKey& documentKey, const DocumentKey& parentKey,
             const XmlElement& pluginSettings, const XmlElement& documentData, const XmlElement& precreate);

    // A report of one of these editors: 1 handled (the reply in out), 0 not one of its.
    int OnEditorCommand(const DataStruct& in, void* out);
    // Sends the values to the plug-in; 1 when it answered "yes".
    int SaveDocument(BusHandle editor, const XmlElement& values);
    // Forgets the editor; refresh: "Refresh" to its opener. 0 for an unknown editor.
    int Exit(BusHandle editor, int refresh);

    bool Empty() const { return m_editors.empty(); }
    int Count() const { return int(m_editors.size()); }
    const PluginDocumentEditor* Find(BusHandle editor) const;

private:
    const FrameContext& m_context;
    ConnectionSession& m_session;
    ContentEditorSessions& m_contentEditors;
    std::map<BusHandle, PluginDocumentEditor> m_editors;
};
