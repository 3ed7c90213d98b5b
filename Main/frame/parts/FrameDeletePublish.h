#pragma once
// The commands that act on whatever the keyboard focus selects: deleting
// (the links of the preview's link tab, the list's documents, the tree's
// folder), publishing and opening. The server's objects go to the session,
// a plug-in's objects to their plug-in. GUI thread only.
//
// Nothing is deleted without the user's OK in the delete dialog, and the
// request names exactly the keys taken before the dialog was shown. The bus
// commands "DeleteDocument" and "PublishDocument" act on the current
// selection only when the ids they carry are that selection's, in order.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/frame/PartInterfaces.h"
#include "Main/model/DeleteRules.h"
#include <QString>
#include <functional>
#include <vector>

class FrameCommandTable;
class XmlElement;

class FrameDeletePublish : private FrameDocumentPart<const SessionInfo> {
public:
    FrameDeletePublish(const FrameServices& services, const FrameView& view, DocumentOpener& opener,
                       DocumentEditors& editors);

    // "DeleteDocument", "PublishDocument" (receiver); host: document_delete
    // (32784), publish (32785), open (32790).
    void Register(FrameCommandTable& table);

    // By focus: the preview's link tab, the list, the tree. True when a
    // request or a plug-in call went out.
    bool OnDocumentDelete();
    // True when a publish request went out.
    bool OnPublish();
    void OnOpenDocument();

    // The ids a focus command applies to: the link tab's selection with the
    // preview focused, else the list's selection or the tree's folder.
    std::vector<int> TargetIds() const;

    // Opening a server folder of the tree in the content editor; a test
    // puts a recorder in its place.
    using FolderOpener = std::function<void(const DocumentKey& folder)>;
    void SetFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

private:
    bool DeleteLinks(bool inTrash);
    bool DeleteListed(bool inTrash);
    bool DeleteFolder(bool inTrash);
    // The mode the user chose, or none on Cancel.
    bool AskMode(bool trashAllowed, QString& mode);
    // "DeleteDocument" (one key) or "DeleteDocumentList"; false with the
    // server's text shown under errorKey when refused.
    bool SendDelete(const std::vector<DocumentKey>& keys, const QString& mode, const QString& errorKey);
    // What the window keeps of folder's kind is stale after a delete in it.
    void RefreshFolderKind(const DocumentKey& folder);
    // The folder the tree selects after folder is gone: the sibling before
    // it in the tree's order, else its parent.
    DocumentKey FolderAfterDelete(const DocumentKey& folder) const;
    void SelectAfterRebuild(const DocumentKey& next);
    int CallPlugin(int index, const char16_t* command, const XmlElement& request);
    bool Publish(const std::vector<DocumentKey>& keys);
    // A bus command on the selection: runs only when the ids carried are the
    // targets' in order.
    int OnBusSelectionCommand(const DataStruct& in, void* out, const std::function<bool()>& run);

    PluginHost& m_plugins;
    ServerCatalogues& m_catalogues;
    DocumentOpener& m_opener;
    FolderOpener m_openFolder;
};
