#pragma once
// The document, folder and type dialogs as the connection window meets them:
// how each is constructed and the members the window sets before the modal
// run and reads back after it. Their pages, controls and server requests
// come with each dialog's own work; until then a dialog is its members on
// the common dialog base.
#include "Main/dialogs/DatabaseListDialog.h"
#include "Main/dialogs/PublishPointDialog.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "bus/TreeDataRequest.h"
#include "xcontrols/XDialog.h"
#include "xml/XmlElement.h"
#include <QString>
#include <map>
#include <set>
#include <vector>

class CCVSGetDocuments : public XDialog {
public:
    explicit CCVSGetDocuments(QWidget* frame) : XDialog(frame) {}
    BusHandle sessionHandle = 0;
    int documentId = 0;
};

class CCVSPutDocuments : public XDialog {
public:
    explicit CCVSPutDocuments(QWidget* parent = nullptr) : XDialog(parent) {}
    BusHandle sessionHandle = 0;
    std::vector<int> documentIds;  // the documents to store
};

class CDeleteDocument : public XDialog {
public:
    explicit CDeleteDocument(QWidget* parent = nullptr) : XDialog(parent) {}
    int trashAllowed = 1;  // 0: only "permanent" can be chosen
    QString mode;          // on IDOK: "trashcan", "permanent" or "htmlfile"
};

class CDocumentCopyConflict : public XDialog {
public:
    static constexpr int kReplace = 1, kCopyAsNew = 3;  // any other result: do not paste
    explicit CDocumentCopyConflict(QWidget* parent = nullptr) : XDialog(parent) {}
    QString message;   // shown in static 1126
    int doForAll = 0;  // check box 1005 "document_copy_do_for_all"
};

class CDocumentCopyExt : public XDialog {
public:
    explicit CDocumentCopyExt(QWidget* parent = nullptr) : XDialog(parent) {}
    BusHandle frameHandle = 0;  // asked for its template and code page lists
    // On IDOK: a copy of the chosen changes, named "root" ("_ctpl_id",
    // "_dtpl_id", "_codepage", "_file", "_url", "_no_modify").
    XmlElement GetOptions() const
    {
        XmlElement copy = options;
        copy.SetName(QStringLiteral("root"));
        return copy;
    }

protected:
    XmlElement options;
};

class CDocumentPropertiesDlg : public XDialog {
public:
    explicit CDocumentPropertiesDlg(QWidget* parent = nullptr) : XDialog(parent) {}
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
    int documentId = 0;
};

class CDocumentPropertiesMass : public XDialog {
public:
    explicit CDocumentPropertiesMass(QWidget* frame) : XDialog(frame) {}
    IdNameList contentTemplates;
    IdNameList designTemplates;
    IdNameList codePages;
    // On IDOK.
    int contentTemplateId = 0;  // above 0: set
    int designTemplateId = 0;   // above 0: set
    QString codePage;           // non-empty: set
    QString url;                // non-empty: set as "_url" and "_file"
    int forEveryObjectBelow = 0;
};

class CDocumentStatusChange : public XDialog {
public:
    explicit CDocumentStatusChange(QWidget* parent = nullptr) : XDialog(parent) {}
    BusHandle frameHandle = 0;
    BusHandle sessionHandle = 0;
    int documentId = 0;
    QString validStatuses;  // comma-separated ids; empty: the dialog asks "GetValidStatuses"
};

class CDocumentTypeSelect : public XDialog {
public:
    // An entry offered by the second form: id, name, picture.
    struct Candidate {
        int id = 0;
        QString name;
        int image = 0;
    };
    explicit CDocumentTypeSelect(QWidget* parent = nullptr) : XDialog(parent) {}
    explicit CDocumentTypeSelect(std::map<int, Candidate> entries, QWidget* parent = nullptr)
        : XDialog(parent), candidates(std::move(entries))
    {}
    QString title;
    int selectedType = 0;                    // preselected
    const TypeImageMap* images = nullptr;    // the window's type pictures
    const DocumentTypeMap* types = nullptr;  // the types offered, or
    std::set<int> offeredIds;                // the ids offered
    std::map<int, Candidate> candidates;
    std::vector<int> chosen;  // on IDOK, in order; the caller uses the first
};

class CImageTypeDialog : public XDialog {
public:
    explicit CImageTypeDialog(QWidget* parent = nullptr) : XDialog(parent) {}
    QString name;
    ImageMap* images = nullptr;  // current pictures under "image48x48" and "image16x16"
    // On IDOK: base64 of the new pictures, empty when unchanged.
    QString image48;
    QString image16;
};

class CInsertDocument : public XDialog {
public:
    enum Kind { Folder = 0, Document = 1, Link = 2 };
    explicit CInsertDocument(QWidget* parent = nullptr) : XDialog(parent) {}
    int serverVersion = 0;
    BusHandle frameHandle = 0;
    int kind = Document;
    // On IDOK: "name", "htmlName", "contentTemplate", "designTemplate".
    XmlElement GetResult() const { return result; }

protected:
    XmlElement result;
};

class CLinkPropertiesDialog : public XDialog {
public:
    struct LinkEntry {
        QString name;
        QString code;
        int sort = 0;
    };
    explicit CLinkPropertiesDialog(QWidget* parent = nullptr) : XDialog(parent) {}
    QString name;
    std::vector<LinkEntry> links;
};

class CMoveDocuments : public XDialog {
public:
    explicit CMoveDocuments(QWidget* parent = nullptr) : XDialog(parent) {}
    TreeItemList folders;  // what the window answers to "GetTreeData"
    const TreeImageList* images = nullptr;
    int folderMove = 0;  // 1 when a folder is moved
    DocumentKey target;  // on IDOK
};

class CSelectDocument : public XDialog {
public:
    explicit CSelectDocument(QWidget* frame) : XDialog(frame) {}
    BusHandle sessionHandle = 0;
    QString treeFilter;  // handed to the window's FillTree
    void SelectDocument(const DocumentKey& document, const DocumentKey& folder)
    {
        currentDocument = document;
        startFolder = folder;
    }
    // On IDOK.
    DocumentKey currentDocument;
    DocumentKeyList chosenDocuments;
    int lastFolderId = 0;

protected:
    DocumentKey startFolder;
};

class CStripePropertiesDlg : public XDialog {
public:
    explicit CStripePropertiesDlg(QWidget* parent = nullptr) : XDialog(parent) {}
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
    DocumentKey folderKey;  // empty for a new folder; then the created folder's key
    DocumentKey parentKey;  // for a new folder
};

class CUserEdit : public XDialog {
public:
    explicit CUserEdit(QWidget* frame) : XDialog(frame) {}
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
    DocumentKey firstKey;  // the document's key; new after a creation
    DocumentKey secondKey;
    // An embedded record.
    QString caption;
    int mediaBlockId = 0;
    QString mediaBlockName;
    void SetText(const QString& text) { recordText = text; }
    QString GetText() const { return recordText; }

protected:
    QString recordText;
};

class DocumentTypeEdit : public XDialog {
public:
    explicit DocumentTypeEdit(QWidget* parent = nullptr) : XDialog(parent) {}
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
    int existing = 0;  // 1: an existing folder's or document's properties
    XmlElement record;
    const TypeImageMap* images = nullptr;
    const DocumentTypeMap* types = nullptr;
    IdNameList designTemplates;
    IdNameList contentTemplates;
    IdNameList roleMaps;
    IdNameList codePages;
    XmlElement GetRecord() const { return record; }
};
