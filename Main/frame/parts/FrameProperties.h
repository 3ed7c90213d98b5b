#pragma once
// Properties: the dialogs that edit a folder's or a document's record, the
// records of the settings folders (document types, pictures, links records,
// publish points, role maps), the properties of many documents at once (one
// server script) and the change of type of the selected documents. Which
// dialog opens depends on the folder's kind, the server version (older
// servers have their own property sheets) and Shift. GUI thread only.
//
// A record is written back only after it was read: a failed read of an
// existing record ends the edit without a dialog, so that an empty record
// never overwrites what the server holds. A record is written from the
// dialog's OK: a refusal shows the server's words over the dialog, which
// stays open with the user's edits.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/frame/PartInterfaces.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class FrameCommandTable;
class FrameOpenInsert;
class XmlElement;
class CDocumentContainer;
class DocumentTypeEdit;
class XDialog;

// The settings folders' dialogs are what the opening and inserting part
// sees of it (SettingsDialogs).
class FrameProperties : public SettingsDialogs, private FrameDocumentPart<ConnectionSession> {
public:
    // opener opens what the properties lead to.
    FrameProperties(const FrameServices& services, const FrameView& view, TreePictures& pictures,
                    DocumentStore& documents, DocumentOpener& opener);

    // "EditDocumentProperties" (receiver); host: properties (32794).
    void Register(FrameCommandTable& table);

    // The properties of docs in folder (the bus command's work); 1.
    int EditDocumentProperties(const std::vector<DocumentKey>& docs, const DocumentKey& folder);
    // The properties of what the focus selects.
    void OnProperties();
    // The properties dialog for many documents and its script.
    void EditMassProperties(const std::vector<DocumentKey>& keys);
    // The focused list's current document in the properties editor.
    void EditCurrentType();
    // A new type for the documents the focus selects.
    void ChangeDocumentType();

    // An existing folder's or document's record in the type editor; true
    // when written.
    bool EditFolderProperties(const DocumentKey& key, const DocumentKey& parent);
    // The written key, or the empty key when nothing was written. The empty
    // key makes a new record in parent.
    DocumentKey EditDocumentType(const DocumentKey& key, const DocumentKey& parent);
    DocumentKey EditImageRecord(const DocumentKey& key, const DocumentKey& parent);
    DocumentKey EditLinksRecord(const DocumentKey& key, const DocumentKey& parent);
    // True when the dialog saved.
    bool EditPublishPoint(const DocumentKey& key, const DocumentKey& parent);
    bool EditRoleMap(const DocumentKey& key);
    // A new publish point in folder; true when written.
    bool NewPublishPoint(const DocumentKey& folder) override;
    // The folder sheet of older servers for a new folder in folder; true
    // when the server took it.
    bool NewFolderSheet(const DocumentKey& folder) override;

    // The settings dialog of a record of a settings folder of that kind;
    // true when it changed something. False for any other kind.
    bool EditSettingsRecord(int kind, const DocumentKey& key, const DocumentKey& parent) override;
    // A new type (kind 12) or links record (kind 9) in folder: the written
    // key; the empty key when nothing was written or for another kind.
    DocumentKey NewSettingsRecord(int kind, const DocumentKey& folder) override;

private:
    bool OlderServer() const;
    bool ShiftHeld() const;
    // The record of key; false when the read failed (a refusal shown when
    // showErrors is non-zero). An empty key gives an empty "root".
    bool ReadRecord(const DocumentKey& key, XmlElement& record, int showErrors = 1);
    DocumentKey ParentOf(const XmlElement& record) const;
    // Pictures and types read again and the tree given its new pictures.
    void ReloadTypesAndPictures();
    // What the window keeps of folder's kind is stale.
    void KindRefresh(const DocumentKey& folder);
    // The current list reloaded, then the selected folder's kind refresh.
    void ListRefresh();
    // The tree again when it holds the focus, else the focused list.
    void RefreshFocused();
    // The list of folder shown again (a new list) and its kind refreshed.
    void ShowFolderAgain(const DocumentKey& folder);
    // The folder sheet of older servers for key (the empty key: a new folder
    // in parent): the folder's key after OK (a new one's as made), nothing
    // after Cancel.
    std::optional<DocumentKey> RunStripeSheet(const DocumentKey& key, const DocumentKey& parent);
    // The sheet an older server edits key in: the folder sheet for a folder
    // of the tree, else the document sheet; true after OK.
    bool RunOlderSheet(const DocumentKey& key, bool folder);
    // The type dialog over record, with the session and the catalogues'
    // pictures, types and lists.
    void PrepareTypeDialog(DocumentTypeEdit& dialog, const XmlElement& record) const;
    bool CallPluginProperties(const DocumentKey& folder);
    CDocumentContainer* FocusedContainer() const;
    // Runs dialog over read, the record of key (the empty key: a new record
    // in parent): its OK writes what record(false) gives (an empty key
    // creates it) in the parent the record names, else in parent, and a
    // refusal is shown over the dialog, which stays open. Of an existing
    // record only the fields the user changed are written: those that differ
    // from record(true), taken once the dialog was filled (its controls taken
    // into its values), put over the record read again at OK (a plug-in's
    // object: over the record as read), so that what another session wrote
    // meanwhile stays (Main::CheckSheetChanges: where
    // both changed a field the conflict box asks); an unchanged OK writes
    // nothing. The written key; empty after Cancel or when nothing was
    // written; reload, when given, says that the user chose Reload in the
    // conflict box: the caller reads the record and opens the dialog anew.
    // The fields named in always go out as record(false) has them, changed
    // or not (a type is written as a type).
    DocumentKey RunRecordDialog(XDialog& dialog, const DocumentKey& key, const XmlElement& read,
                                const DocumentKey& parent, std::function<XmlElement(bool shown)> record,
                                bool* reload = nullptr, const QStringList& always = {});
    // One round of the type, picture and links dialogs: reload set when the
    // user chose Reload in the conflict box.
    DocumentKey EditDocumentTypeOnce(const DocumentKey& key, const DocumentKey& parent, bool& reload);
    DocumentKey EditImageRecordOnce(const DocumentKey& key, const DocumentKey& parent, bool& reload);
    DocumentKey EditLinksRecordOnce(const DocumentKey& key, const DocumentKey& parent, bool& reload);

    PluginHost& m_plugins;
    ServerCatalogues& m_catalogues;
    ListPanes& m_panes;
    TreePictures& m_pictures;
    DocumentStore& m_documents;
    DocumentOpener& m_opener;
};
