#pragma once
// Opening and inserting in a connection window: every way of opening an
// object (a list's "EditDocument", a double click, a page's "OpenDocument")
// ends in OpenDocument, which picks the editor by the folder's kind and the
// key; every way of making a new document or folder ends in InsertInto,
// which finds the target folder, checks the user's rights on it and creates
// the object in the content editor or from the name the user types.
// GUI thread only.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/model/InsertRules.h"
#include <functional>

struct FrameContext;
class FrameCommandTable;
class ConnectionSession;
class ServerCatalogues;
class FrameTree;
class FramePanes;
class FrameDocuments;
class ContentEditorSessions;
class EditorManager;
class TextEditSessions;
class XmlElement;

class FrameOpenInsert {
public:
    enum InsertMode { InsertFolder = 0, InsertDocument = 1, InsertLink = 2 };

    // The editors OpenDocument hands objects to; the window's content editor
    // sessions unless a test puts recorders in their place.
    struct Editors {
        // ContentEditorSessions::Outcome of opening an existing document.
        std::function<int(BusHandle requester, const DocumentKey& key, const DocumentKey& parent)> openDocument;
        // The outcome key of opening a new document filled from values.
        std::function<DocumentKey(BusHandle owner, const XmlElement* values, const DocumentKey& parent)> openNew;
        std::function<bool(const DocumentKey& key)> editTemplate;
        // A plug-in document (EditorManager::Open); 1 when handled.
        std::function<int(BusHandle requester, const DocumentKey& key, const DocumentKey& parent,
                          const XmlElement& settings, const XmlElement& form, const XmlElement& precreate)>
            openPluginDocument;
        // The design template of documentId (or the template itself) in the text editor.
        std::function<bool(int documentId, BusHandle owner)> openDesignTemplate;
    };

    FrameOpenInsert(const FrameContext& context, ConnectionSession& session, ServerCatalogues& catalogues,
                    FrameTree& tree, FramePanes& panes, FrameDocuments& documents, ContentEditorSessions& editors,
                    EditorManager& pluginEditors, TextEditSessions& textEditors);

    // "EditDocument", "InsertDocument", "InsertFolder", "InsertLink",
    // "OnInsertDocument" (receiver); host:
    // document_insert, folder_insert, new.
    void Register(FrameCommandTable& table);

    void SetEditors(Editors editors) { m_editors = std::move(editors); }

    // The dialogs of the settings folders and the folder sheet of older
    // servers, which the properties part hands over; without them those
    // objects are not opened and not made.
    struct SettingsDialogs {
        // A record of a settings folder of kind (4, 8, 9, 12, 23); true when
        // the dialog changed something.
        std::function<bool(int kind, const DocumentKey& key, const DocumentKey& parent)> edit;
        // A new links record (kind 9) or type (kind 12) in folder: the
        // written key, empty when nothing was written.
        std::function<DocumentKey(int kind, const DocumentKey& folder)> create;
        // A new publish point in folder; true when written.
        std::function<bool(const DocumentKey& folder)> newPublishPoint;
        // A new folder in folder through the folder sheet; true when made.
        std::function<bool(const DocumentKey& folder)> newFolder;
    };
    void SetSettingsDialogs(SettingsDialogs dialogs) { m_settings = std::move(dialogs); }
    // The user record dialog (a user in a folder; the empty key for a new
    // one), which the record editors hand over: the key it left. Without it
    // users are not opened and not made.
    using UserRecordEditor = std::function<DocumentKey(const DocumentKey& user, const DocumentKey& folder)>;
    void SetUserRecordEditor(UserRecordEditor editor) { m_userRecords = std::move(editor); }
    // The dialog of a database settings folder (kind 25) by the object's id;
    // without it those objects are not opened.
    void SetDatabaseSettings(std::function<bool(int id)> open) { m_databaseSettings = std::move(open); }

    // Opens key (the empty key: a new object) of folder parent (the empty
    // key: the selected folder). 0 only for a new document whose type has
    // no content template; 1 otherwise.
    int OpenDocument(BusHandle requester, const XmlElement* data, int insertMode, const DocumentKey& key,
                     const DocumentKey& parent);
    int GetInsertType(const DocumentKey& folder, bool wantContainer) const;

    // Creates an object of mode in the folder the requester shows (0: the
    // focused list's, else the selected folder).
    bool InsertInto(int mode, BusHandle requester, const XmlElement& data);
    bool InsertLinkDocument(BusHandle requester, const DocumentKey& folder, const XmlElement& data);
    // Insert with a choice of type (Alt+Insert, 32783): into the selected
    // server folder, the type chosen in the type dialog (Shift: every type;
    // else the folder's own sub-types, or its type's). Outside the list and
    // the tree the preview pane's link insert, as OnInsert.
    void OnInsertKey();
    void OnInsert();
    void OnDocumentInsert();
    void OnFolderInsert();
    // The document a "quor:" link of the command line names, when the link
    // names this connection's host exactly and an id of 1 or more.
    void OpenStartDocument();
    // A double click reported by a list (the notifications hand it over;
    // the tree's are not opened here).
    void OnDoubleClick(const DataStruct& click);

    // Where the keyboard focus is.
    bool IsListFocused() const;
    bool IsTreeFocused() const;
    bool IsPreviewFocused() const;
    BusHandle FocusedContainerHandle() const;

private:
    // The name, HTML name and templates the user gives a new object (kind:
    // 0 folder, 1 document, 2 link) in the insert dialog whose OK writes the new record (InsertRecord of data
    // and the dialog's answer) into parentId; a refusal is shown over the
    // dialog, which stays open with what was typed. The new key; empty when
    // cancelled (cancelled is then true).
    DocumentKey InsertByDialog(int kind, const XmlElement& data, const DocumentKey& folder, int parentId,
                               bool& cancelled);
    // The record of a new object named in the insert dialog.
    XmlElement InsertRecord(const XmlElement& data, const DocumentKey& folder, int parentId,
                            const XmlElement& result) const;
    BusHandle CurrentListHandle() const;
    // A new folder through the folder sheet, after the rights check.
    bool InsertFolderSheet(const DocumentKey& folder);
    // A server object shown in a plug-in folder, offered to the plug-in
    // first; true when the plug-in took it (its editor opened).
    bool OfferToPlugin(BusHandle requester, const XmlElement* data, const DocumentKey& key, const DocumentKey& parent);
    // The plug-in settings ("_plugin") of the server folder id.
    XmlElement PluginSettingsOf(int folderId) const;

    const FrameContext& m_context;
    ConnectionSession& m_session;
    ServerCatalogues& m_catalogues;
    FrameTree& m_tree;
    FramePanes& m_panes;
    FrameDocuments& m_documents;
    Editors m_editors;
    SettingsDialogs m_settings;
    UserRecordEditor m_userRecords;
    std::function<bool(int id)> m_databaseSettings;
};
