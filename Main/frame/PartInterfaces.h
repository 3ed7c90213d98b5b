#pragma once
// What the connection window's parts ask of each other, as small interfaces
// (the selection, the tree, the panes, documents, the editors, the settings
// dialogs).
// A part takes the interfaces it needs at construction, never another part's
// class; the window (ChildFrame.cpp) hands each part the parts that implement
// them. Who implements and who takes each: see README.md.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "bus/TreeRecords.h"
#include "Main/model/tree/FolderNode.h"
#include <QString>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

struct FrameContext;
class ConnectionSession;
class ServerCatalogues;
class PluginHost;
class FolderTreeFeed;
class CDocumentContainer;
class CPreviewPane;
class XmlElement;
class QWidget;

namespace Main {
// Whether the keyboard focus is on w or inside it.
bool HoldsFocus(const QWidget* w);
}  // namespace Main

// The window's server session as the parts see it: where requests go, the
// connection's server, and what the window read about the user.
// ConnectionSession.
class SessionInfo {
public:
    virtual ~SessionInfo() = default;
    // The session requests go through; 0 without one.
    virtual BusHandle Handle() const = 0;
    virtual int ServerVersion() const = 0;
    // The connection's server, its script folder, the name logged in with.
    virtual const QString& Host() const = 0;
    virtual const QString& Path() const = 0;
    virtual const QString& LoginName() const = 0;
    // The user's rights on folders ("_acl") and the user's own rights.
    virtual const FolderRights& Rights() const = 0;
    virtual int UserRights() const = 0;
};

// What nearly every part is built with: its window, the window's session,
// catalogues and plug-ins. connection is the same session whole (the login's
// records, other sessions, the rights kept up to date): only the few parts
// that need more than SessionInfo use it.
struct FrameServices {
    const FrameContext& context;
    const SessionInfo& session;
    ConnectionSession& connection;
    ServerCatalogues& catalogues;
    PluginHost& plugins;
};

// What the focus names: the pane holding the keyboard focus, the folder
// selected in the tree, the list of the upper pane, the preview of the lower
// one, and the documents a document command applies to. FrameFocus.
class FrameSelection {
public:
    enum class Pane { None, Tree, List, Preview };

    // The pane holding the keyboard focus: the tree view, the upper pane's
    // list, the preview while the lower pane holds it; None otherwise.
    virtual Pane FocusedPane() const = 0;
    bool TreeFocused() const { return FocusedPane() == Pane::Tree; }
    bool ListFocused() const { return FocusedPane() == Pane::List; }
    bool PreviewFocused() const { return FocusedPane() == Pane::Preview; }
    // The widget of a pane (the tree view, the upper pane's list, the
    // preview while the lower pane holds it); null while there is none.
    virtual QWidget* PaneWidget(Pane pane) const = 0;
    virtual const DocumentKey& SelectedFolder() const = 0;
    // The list of the upper pane; null while it shows none.
    virtual CDocumentContainer* CurrentList() const = 0;
    // The preview in the lower pane; null while the lower pane holds none.
    virtual CPreviewPane* PreviewPane() const = 0;
    // The list holding the focus (the upper pane's or a preview tab's); 0 when none.
    virtual BusHandle FocusedContainerHandle() const = 0;
    // The keys a document command applies to: the selected folder when the
    // tree holds the focus, the list's selection in its order when the list
    // holds it, none otherwise.
    virtual std::vector<DocumentKey> TargetKeys() const = 0;
    // Whether the focused pane names something a document command can act
    // on: the tree's folder, the focused list's or the preview's selection.
    virtual bool HasTarget() const = 0;

    virtual ~FrameSelection() = default;
};

// The folder tree as the other parts see it: the folders read and the tree
// view steered. FrameTree.
class FolderTree {
public:
    // The folders read (nodes, kinds, grid ids).
    virtual const FolderTreeFeed& Feed() const = 0;
    // The kind of a folder of the tree (0 for an unknown node).
    virtual int FolderKind(const DocumentKey& folder) const = 0;
    // The tree view's handle; 0 without a view.
    virtual BusHandle Handle() const = 0;
    // Asks the tree view to select key; the view's answer.
    virtual int SelectTreeNode(const DocumentKey& key) = 0;
    // Reads the folders again.
    virtual void Reload() = 0;

    virtual ~FolderTree() = default;
};

// The pictures the tree and the lists share. FrameTree.
class TreePictures {
public:
    virtual const TreeImageList& TreeImages() const = 0;
    // Image record or type id -> index in TreeImages.
    virtual const std::map<int, int>& TypeImageIndex() const = 0;
    // Makes the pictures again from the type pictures and hands them to the tree view.
    virtual void RebuildPictures() = 0;

    virtual ~TreePictures() = default;
};

// The right side of the window as the other parts see it: the list a folder
// gets, and the lower pane following the selection. FramePanes.
class ListPanes {
public:
    // Shows the list of a folder (sender 0 only); 1 when shown.
    virtual int ShowFolder(BusHandle sender, const XmlElement& data, int value, const DocumentKey& folder) = 0;
    // The list of the upper pane; null while it shows none.
    virtual CDocumentContainer* CurrentList() const = 0;
    // Whether the list of the upper pane waits for its rows.
    virtual bool ListLoading() const = 0;
    // A folder newly selected in the tree: the lower pane holds the preview
    // when the folder's documents carry links, else as the preview switch says.
    virtual void FolderSelected(bool folderHasLinks) = 0;
    // A selection (forced or not) shown in the preview while the lower pane
    // holds it; forgotten otherwise.
    virtual void FollowSelection(bool force, const DocumentKey& document) = 0;
    // The folders were read again: the list's header takes the shown
    // folder's name as the tree has it now (a rename shows at once).
    virtual void FoldersReread() = 0;

    virtual ~ListPanes() = default;
};

// Where downloaded pictures show: the list of the upper pane, and the
// preview with its lists. FramePanes; PictureDownloads takes it.
class PictureViews {
public:
    virtual ~PictureViews() = default;
    // Whether the lower pane holds the preview.
    virtual bool ShowsPreview() const = 0;
    // Repaints the upper pane's list, and with preview the preview and its lists.
    virtual void RepaintPictures(bool preview) const = 0;
};

// What the document commands see of the window: the selection, the tree, the panes.
struct FrameView {
    FrameSelection& selection;
    FolderTree& tree;
    ListPanes& panes;
};

// What a part acting on the selected documents keeps of the two bundles: the
// window, the session, the selection and the tree. Session is SessionInfo for
// the parts that only read the session's state, ConnectionSession for those
// that send their own requests; anything more a part keeps on its own.
template <class Session>
class FrameDocumentPart {
protected:
    FrameDocumentPart(const FrameServices& services, const FrameView& view)
        : m_context(services.context), m_session(SessionOf(services)), m_selection(view.selection), m_tree(view.tree)
    {}

    const FrameContext& m_context;
    Session& m_session;
    const FrameSelection& m_selection;
    FolderTree& m_tree;

private:
    static Session& SessionOf(const FrameServices& services)
    {
        if constexpr (std::is_same_v<Session, ConnectionSession>)
            return services.connection;
        else
            return services.session;
    }
};

// Reading and writing one document. FrameDocuments.
class DocumentStore {
public:
    // The record text of key; no value when the read failed (a refusal shown
    // as "error_document_get" when showErrors is non-zero).
    virtual std::optional<QString> ReadDocumentText(int showErrors, const DocumentKey& key) = 0;
    // Writes values to document, or creates a document in parent when
    // document is empty: the written or created key, empty after a refusal
    // (shown, unless refusal is given: the server's text goes there).
    // status, when given, gets the session's answer.
    virtual DocumentKey WriteDocumentXml(const XmlElement& values, int noCheck, const DocumentKey& document,
                                         const DocumentKey& parent, QString* refusal = nullptr,
                                         int* status = nullptr) = 0;
    // "PublishDocument" for id; a refusal is shown and gives false.
    virtual bool PublishByKey(int id) = 0;

    virtual ~DocumentStore() = default;
};

// Opening and inserting: every way of opening an object or making a new one
// ends here. FrameOpenInsert.
class DocumentOpener {
public:
    enum InsertMode { InsertFolder = 0, InsertDocument = 1, InsertLink = 2 };

    // Opens key (the empty key: a new object) of folder parent (the empty
    // key: the selected folder) in the editor its folder's kind asks for.
    virtual int OpenDocument(BusHandle requester, const XmlElement* data, int insertMode, const DocumentKey& key,
                             const DocumentKey& parent) = 0;
    // Creates an object of mode in the folder the requester shows (0: the
    // focused list's, else the selected folder).
    virtual bool InsertInto(int mode, BusHandle requester, const XmlElement& data) = 0;
    // The type a new object in folder gets.
    virtual int GetInsertType(const DocumentKey& folder, bool wantContainer) const = 0;

    virtual ~DocumentOpener() = default;
};

// The editor windows, as the openers see them.
class DocumentEditors {
public:
    // What opening a server document asks of the caller: nothing opened (an
    // open editor was fronted, or an error shown), handled, or the server
    // has no content template for it (the caller opens it another way).
    enum Outcome { NotOpened = 0, Handled = 1, NoTemplate = 2 };

    virtual ~DocumentEditors() = default;
    // document in the content editor, or a new document in folder parent
    // when document is empty; an Outcome.
    virtual int OpenDocument(BusHandle requester, const DocumentKey& document, const DocumentKey& parent) = 0;
    // A new document of folder parent whose form is filled from values; the
    // Outcome as the id of an otherwise empty key.
    virtual DocumentKey OpenNewDocument(BusHandle owner, const XmlElement* values, const DocumentKey& parent) = 0;
    // The content template key (isTemplate) or the one of document key in
    // design mode; false when nothing was opened.
    virtual bool EditContentTemplate(bool isTemplate, const DocumentKey& key) = 0;
    // A plug-in's document key of folder parent; form: what the opener holds
    // already (empty: the plug-in is asked). 1 when handled.
    virtual int OpenPluginDocument(BusHandle requester, const DocumentKey& key, const DocumentKey& parent,
                                   const XmlElement& settings, const XmlElement& form, const XmlElement& precreate) = 0;
    // The design template of documentId (or the template itself) in the
    // text editor; false when nothing new was opened.
    virtual bool OpenDesignTemplate(int documentId, BusHandle owner) = 0;
};

// The dialogs of the records of the settings folders (publish points, role
// maps, links records, types, pictures) and the folder sheet of older servers.
class SettingsDialogs {
public:
    virtual ~SettingsDialogs() = default;
    // A record of a settings folder of kind; true when the dialog changed something.
    virtual bool EditSettingsRecord(int kind, const DocumentKey& key, const DocumentKey& parent) = 0;
    // A new links record (kind 9) or type (kind 12) in folder: the written
    // key, empty when nothing was written or for another kind.
    virtual DocumentKey NewSettingsRecord(int kind, const DocumentKey& folder) = 0;
    // A new publish point in folder; true when written.
    virtual bool NewPublishPoint(const DocumentKey& folder) = 0;
    // A new folder in folder through the folder sheet; true when made.
    virtual bool NewFolderSheet(const DocumentKey& folder) = 0;
};

// The record dialog of a user.
class UserRecordDialog {
public:
    virtual ~UserRecordDialog() = default;
    // document (the empty key for a new one) in folder (the empty key: no
    // list reloads); the key the dialog left.
    virtual DocumentKey EditUserRecord(const DocumentKey& document, const DocumentKey& folder) = 0;
};

// The dialogs of the database settings folder (kind 25).
class DatabaseSettingsDialogs {
public:
    virtual ~DatabaseSettingsDialogs() = default;
    // The dialog of the object id; true when it ended with OK.
    virtual bool OpenDatabaseSettings(int id) = 0;
};
