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
#include "Main/frame/PartInterfaces.h"
#include "Main/model/server/ServerRecords.h"
#include "Main/model/tree/FolderNode.h"
#include "Main/model/InsertRules.h"
#include <memory>

class FrameCommandTable;
class XmlElement;

class FrameOpenInsert final : public DocumentOpener, private FrameDocumentPart<ConnectionSession> {
public:
    // editors: where objects open. The records of the settings folders and
    // the folder sheet of older servers open in settings, users in users,
    // the database settings folder's objects in database.
    FrameOpenInsert(const FrameServices& services, const FrameView& view, DocumentStore& documents,
                    DocumentEditors& editors, SettingsDialogs& settings, UserRecordDialog& users,
                    DatabaseSettingsDialogs& database);
    ~FrameOpenInsert();

    // "EditDocument", "InsertDocument", "InsertFolder", "InsertLink",
    // "OnInsertDocument" (receiver); host:
    // document_insert, folder_insert, new.
    void Register(FrameCommandTable& table);

    // A test puts a recorder in the place of the editors.
    void SetEditors(std::unique_ptr<DocumentEditors> standIn);

    // Opens key (the empty key: a new object) of folder parent (the empty
    // key: the selected folder). 0 only for a new document whose type has
    // no content template; 1 otherwise.
    int OpenDocument(BusHandle requester, const XmlElement* data, int insertMode, const DocumentKey& key,
                     const DocumentKey& parent) override;
    int GetInsertType(const DocumentKey& folder, bool wantContainer) const override;

    // Creates an object of mode in the folder the requester shows (0: the
    // focused list's, else the selected folder).
    bool InsertInto(int mode, BusHandle requester, const XmlElement& data) override;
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
    // The insert commands with the preview focused: a link to the document
    // the preview offers, into its focused list (nothing without a parent).
    void InsertPreviewLink();
    bool IsListFocused() const;
    bool IsTreeFocused() const;
    // A new folder through the folder sheet, after the rights check.
    bool InsertFolderSheet(const DocumentKey& folder);
    // A server object shown in a plug-in folder, offered to the plug-in
    // first; true when the plug-in took it (its editor opened).
    bool OfferToPlugin(BusHandle requester, const XmlElement* data, const DocumentKey& key, const DocumentKey& parent);
    // The plug-in settings ("_plugin") of the server folder id.
    XmlElement PluginSettingsOf(int folderId) const;

    ServerCatalogues& m_catalogues;
    ListPanes& m_panes;
    DocumentStore& m_documents;
    DocumentEditors* m_editors;
    SettingsDialogs& m_settings;
    UserRecordDialog& m_users;
    DatabaseSettingsDialogs& m_database;
    std::unique_ptr<DocumentEditors> m_standIn;
};
