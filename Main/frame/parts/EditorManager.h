#pragma once
// The connection window's editors of plug-in documents: documents of a
// plug-in folder open in the same "Vellamor" editor windows as server
// documents, but their form comes from the plug-in and their values go back
// to it ("OpenDocument", "SaveDocument" through the window's "ExecutePlugin").
// One entry per editor window in the window's EditorRegistry, keyed by the
// editor's bus handle.
//
// The editors' reports are answered here first (FrameEditors routes them):
// what a plug-in editor's report does not concern here, and every report of
// other editors, goes on to the content editor sessions. GUI thread only.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/frame/EditorRegistry.h"
#include "xml/XmlElement.h"
#include <QString>

struct FrameContext;

class EditorManager : public EditorKindHandler {
public:
    // refreshTarget hears "Refresh" when the editor exits after a save;
    // documentKey's source is the plug-in's number, its id 0 until a new
    // document is saved.
    struct PluginDocumentEditor : OpenEditor {
        DocumentKey parentKey;      // the plug-in folder
        XmlElement pluginSettings;  // "_plugin", sent back with every request
        XmlElement precreate;       // the opener's data, sent back with every save
        int type = 1;
        QString name;  // the document's name as its caption shows it; empty: none yet
    };

    // windows: the content editor's, which a plug-in document's editor is.
    EditorManager(const FrameContext& context, EditorRegistry& registry, DocumentEditorWindows& windows);
    EditorManager(const EditorManager&) = delete;
    EditorManager& operator=(const EditorManager&) = delete;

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
    int Exit(BusHandle editor, int refresh) { return m_registry.Exit(EditorKind::Plugin, editor, false, refresh != 0); }
    // Nothing to give back: a plug-in document holds no server lock.
    void Ended(const OpenEditor&) override {}

    bool Empty() const { return m_registry.Empty(EditorKind::Plugin); }
    int Count() const { return m_registry.Count(EditorKind::Plugin); }
    const PluginDocumentEditor* Find(BusHandle editor) const { return FindEditor(editor); }

private:
    PluginDocumentEditor* FindEditor(BusHandle editor) const
    {
        return m_registry.Find<PluginDocumentEditor>(EditorKind::Plugin, editor);
    }

    const FrameContext& m_context;
    EditorRegistry& m_registry;
    DocumentEditorWindows& m_windows;
};
