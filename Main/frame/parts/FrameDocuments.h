#pragma once
// The connection window's reading and writing of one document, shared by
// its document commands: the record text of a server document or of a
// plug-in's document, writing and creating from values, the links element a
// folder's lower pane builds its tabs from, the keys a document command
// applies to, and publishing one document. GUI thread only.
//
// A read that fails gives no value, never an empty text: a caller that
// would write back what it read cannot take a failure for an empty record.
#include "bus/DocumentKey.h"
#include "bus/DataStruct.h"
#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct FrameContext;
class FrameCommandTable;
class ConnectionSession;
class FramePanes;
class FrameTree;
class PluginHost;
class ServerCatalogues;
class XmlElement;

class FrameDocuments {
public:
    FrameDocuments(const FrameContext& context, ConnectionSession& session, PluginHost& plugins,
                   ServerCatalogues& catalogues, FrameTree& tree, FramePanes& panes);

    // The record text of key: "ReadDocument" to the session for a server
    // object (a refusal shows "error_document_get" with the server's text
    // when showErrors is non-zero), "ReadDocument" to the plug-in of index
    // source for a plug-in's object, with the settings of the folder that
    // shows it (its text whatever the plug-in answered). No value when the
    // session refused or no plug-in of that index is loaded.
    std::optional<QString> ReadDocumentText(int showErrors, const DocumentKey& key);

    // Writes values to document, or creates a document in parent when
    // document is empty. The record goes with "_parent_id" = parent's id
    // and without "__ext__" children. The written or created key; the empty
    // key after a refusal, shown as "error_document_update" or
    // "error_document_add" with the server's text — unless refusal is given:
    // then nothing is shown and the server's text goes there. status, when
    // given, gets the session's answer (`CommStatus`: 0 when no answer came,
    // so what the server did is unknown).
    DocumentKey WriteDocumentText(const QString& values, int noCheck, const DocumentKey& document,
                                  const DocumentKey& parent, QString* refusal = nullptr, int* status = nullptr);
    DocumentKey WriteDocumentXml(const XmlElement& values, int noCheck, const DocumentKey& document,
                                 const DocumentKey& parent, QString* refusal = nullptr, int* status = nullptr);

    // What "GetDocumentLinks" answers: a "root" element holding the folder's
    // "_links" for a folder of the tree (the folder's own, or its type's),
    // the plug-in's read for a plug-in's object, no value for anything else.
    std::optional<QString> GetDocumentLinks(const DocumentKey& key);

    // The keys a document command applies to: the selected folder when the
    // tree holds the focus, the list's selection in its order when the list
    // holds it, none otherwise.
    std::vector<DocumentKey> SelectedKeys() const;
    // Whether the focused pane names something a document command can act
    // on: the tree's folder, the focused list's or the preview's selection.
    bool HasTarget() const;

    // "PublishDocument" for id, in the session's "mode" when Shift is held;
    // a refusal shows "error_document_publish" and gives false.
    bool PublishByKey(int id);

    // "GetDocument" and "GetDocumentLinks" (the window's receiver).
    void Register(FrameCommandTable& table);

private:
    const FrameContext& m_context;
    ConnectionSession& m_session;
    PluginHost& m_plugins;
    ServerCatalogues& m_catalogues;
    FrameTree& m_tree;
    FramePanes& m_panes;
};
