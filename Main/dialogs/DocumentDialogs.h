#pragma once
// The document, folder and type dialogs as the connection window meets them:
// how each is constructed and the members the window sets before the modal
// run and reads back after it. Their pages, controls and server requests
// come with each dialog's own work; until then a dialog is its members on
// the common dialog base.
#include "Main/dialogs/MassPropertiesScript.h"
#include "Main/dialogs/PropertiesTabCtrl.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "bus/TreeDataRequest.h"
#include "xcontrols/XDialog.h"
#include "xml/XmlElement.h"
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CCachedFieldsDlg : public XDialog {
public:
    explicit CCachedFieldsDlg(QWidget* parent = nullptr) : XDialog(parent) {}
    BusHandle frameHandle = 0;
    BusHandle sessionHandle = 0;
};

class CTagsTableDlg : public XDialog {
public:
    explicit CTagsTableDlg(QWidget* parent = nullptr) : XDialog(parent) {}
    BusHandle frameHandle = 0;
    BusHandle sessionHandle = 0;
};

// One revision as the get dialog keeps it.
struct RepositoryRevision {
    int id = 0;
    QString label;  // what the revision list shows
    QString description;
    IdNameList documents;  // document id and the server's text for it
};

class CCVSGetDocuments : public XDialog {
public:
    explicit CCVSGetDocuments(QWidget* frame);
    BusHandle sessionHandle = 0;
    int documentId = 0;
    int revisionId = 0;  // the revision shown, the one a restore uses
    std::vector<RepositoryRevision> revisions;
    static XDialogTemplate Description();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void ShowRevision();
};

class CCVSPutDocuments : public XDialog {
public:
    explicit CCVSPutDocuments(QWidget* parent = nullptr);
    BusHandle sessionHandle = 0;
    std::vector<int> documentIds;  // the documents to store
    static XDialogTemplate Description();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

class CDeleteDocument : public XDialog {
public:
    explicit CDeleteDocument(QWidget* parent = nullptr);
    int trashAllowed = 1;  // 0: only "permanent" can be chosen
    QString mode;          // on IDOK: "trashcan", "permanent" or "htmlfile"
    static XDialogTemplate Description();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

class CDocumentCopyConflict : public XDialog {
public:
    static constexpr int kReplace = 1, kCopyAsNew = 3;  // any other result: do not paste
    explicit CDocumentCopyConflict(QWidget* parent = nullptr);
    QString message;   // shown in static 1126
    int doForAll = 0;  // check box 1005 "document_copy_do_for_all"
    static XDialogTemplate Description();
    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
};

namespace Main {
// The conflict dialog's message for a pasted document whose code exists:
// "document_copy_dup_code" translated, its %1 the pasted name, %2 the
// existing one. Names are put in as they are ("50%s" stays "50%s").
QString DocumentCopyConflictText(const QString& pastedName, const QString& existingName);
// The decimal values of the texts between separators; empty texts are skipped.
std::set<int> ParseIdSet(const QString& text, QChar separator);
}  // namespace Main

class CDocumentCopyExt : public XDialog {
public:
    explicit CDocumentCopyExt(QWidget* parent = nullptr);
    BusHandle frameHandle = 0;  // asked for its template and code page lists
    IdNameList codepages;       // what "GetCodepages" answered
    static XDialogTemplate Description();
    // On IDOK: a copy of the chosen changes, named "root" ("_ctpl_id",
    // "_dtpl_id", "_codepage", "_file", "_url", "_no_modify").
    XmlElement GetOptions() const
    {
        XmlElement copy = options;
        copy.SetName(QStringLiteral("root"));
        return copy;
    }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    XmlElement options;
};

class CDocumentPropertiesMain;

// One document's properties on servers below 105: read at start, shown on
// one page (CDocumentPropertiesMain), written by that page's OK.
class CDocumentPropertiesDlg : public XDialog {
public:
    explicit CDocumentPropertiesDlg(QWidget* parent = nullptr);
    ~CDocumentPropertiesDlg() override;
    CPropertiesTabCtrl tabs;
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
    int documentId = 0;
    XmlElement record;  // as read
    CDocumentPropertiesMain* Page() const { return page.get(); }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<CDocumentPropertiesMain> page;
    TabPageList pages;
};

// Content and design template, code page and URL of several documents at
// once; the caller turns Choices() into Main::MassPropertiesScript.
class CDocumentPropertiesMass : public XDialog {
public:
    explicit CDocumentPropertiesMass(QWidget* frame);
    // Filled by the caller.
    IdNameList contentTemplates;
    IdNameList designTemplates;
    IdNameList codepages;
    // On IDOK.
    QString url;                 // empty: unchanged; else "_url" and "_file"
    QString codepage;            // empty: unchanged
    int contentTemplateId = -1;  // -1 unchanged, 0 own template, else an id
    int designTemplateId = -1;
    int recursive = 0;  // non-zero: also every document below
    Main::MassPropertiesChoices Choices() const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;
};

class CDocumentStatusChange : public XDialog {
public:
    explicit CDocumentStatusChange(QWidget* parent = nullptr);
    BusHandle frameHandle = 0;
    BusHandle sessionHandle = 0;
    int documentId = 0;
    QString allowedStatuses;                   // comma-separated ids; empty: the dialog asks "GetValidStatuses"
    QString& validStatuses = allowedStatuses;  // the same list under its earlier name
    static XDialogTemplate Description();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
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

class CPublishPointDialog : public XDialog {
public:
    explicit CPublishPointDialog(QWidget* parent = nullptr) : XDialog(parent) {}
    QString name, host, method, port, htmlRoot, user, password;
    int active = 0;
    int remove = 0;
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
