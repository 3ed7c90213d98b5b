#pragma once
// The connection window's reading and writing of one document, shared by
// its document commands: the record text of a server document or of a
// plug-in's document, writing and creating from values, the links element a
// folder's lower pane builds its tabs from, and publishing one document. GUI thread only.
//
// A read that fails gives no value, never an empty text: a caller that
// would write back what it read cannot take a failure for an empty record.
#include "Main/frame/PartInterfaces.h"
#include "bus/DocumentKey.h"
#include "bus/DataStruct.h"
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class FrameCommandTable;

class FrameDocuments final : public DocumentStore {
public:
    // The tree's folders give a plug-in's read its settings and a folder its links.
    FrameDocuments(const FrameServices& services, const FolderTree& tree);

    // The record text of key: "ReadDocument" to the session for a server
    // object (a refusal shows "error_document_get" with the server's text
    // when showErrors is non-zero), "ReadDocument" to the plug-in of index
    // source for a plug-in's object, with the settings of the folder that
    // shows it (its text whatever the plug-in answered). No value when the
    // session refused or no plug-in of that index is loaded.
    std::optional<QString> ReadDocumentText(int showErrors, const DocumentKey& key) override;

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
                                 const DocumentKey& parent, QString* refusal = nullptr, int* status = nullptr) override;

    // What "GetDocumentLinks" answers: a "root" element holding the folder's
    // "_links" for a folder of the tree (the folder's own, or its type's),
    // the plug-in's read for a plug-in's object, no value for anything else.
    std::optional<QString> GetDocumentLinks(const DocumentKey& key);

    // "PublishDocument" for id, in the session's "mode" when Shift is held;
    // a refusal shows "error_document_publish" and gives false.
    bool PublishByKey(int id) override;

    // "GetDocument" and "GetDocumentLinks" (the window's receiver).
    void Register(FrameCommandTable& table);

private:
    const FrameContext& m_context;
    const SessionInfo& m_session;
    PluginHost& m_plugins;
    ServerCatalogues& m_catalogues;
    const FolderTree& m_tree;
};
