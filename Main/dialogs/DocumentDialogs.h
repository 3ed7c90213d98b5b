#pragma once
// The document, folder and type dialogs as the connection window meets them:
// how each is constructed and the members the window sets before the modal
// run and reads back after it. Each dialog's pages, controls and server
// requests are in its own files of this folder.
#include "Main/dialogs/DatabaseListDialog.h"
#include "Main/dialogs/LinkPropertiesDialog.h"
#include "Main/dialogs/MassPropertiesScript.h"
#include "Main/dialogs/MoveDocuments.h"
#include "Main/dialogs/PropertiesTabCtrl.h"
#include "Main/dialogs/PublishPointDialog.h"
#include "Main/dialogs/SelectDocument.h"
#include "Main/dialogs/UserEdit.h"
#include "Main/server/ServerCatalogues.h"
#include "Main/model/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "bus/TreeDataRequest.h"
#include "xcontrols/XDialog.h"
#include "xml/XmlElement.h"
#include <QPixmap>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QListWidget;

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
// Lays list out as the type pictures are shown: 48 x 48 icons with their
// names, wrapped, in rows that follow the list's width.
void SetUpTypeIconList(QListWidget* list);
// Asks for one of types in the type chooser, titled with the translation of
// captionKey, current selected when it opens; images: the window's pictures,
// or null. The first chosen id; none on Cancel or with nothing chosen.
std::optional<int> ChooseDocumentType(QWidget* parent, const QString& captionKey, DocumentTypeMap types, int current,
                                      TypeImageMap* images);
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

// Chooses document types (or items of the same shape: media blocks) or
// pictures of the window's catalogue, shown 48 x 48 with their names in an
// icon list; a filter narrows the list by name. Main/dialogs/TypeChooser.cpp.
class CDocumentTypeSelect : public XDialog {
public:
    static constexpr int kFilterId = 1012, kListId = 1000;
    // One offered item.
    struct Entry {
        int position = 0;  // index in the unfiltered list, and of its picture
        int picture = 0;   // index in imageList
        int id = 0;        // what choosing it returns
        QString name;
        QString lowerName;  // name case-folded, for the filter
    };

    explicit CDocumentTypeSelect(QWidget* parent = nullptr);
    // Type mode over items of that shape.
    explicit CDocumentTypeSelect(DocumentTypeMap items, QWidget* parent = nullptr);
    static XDialogTemplate Description();

    // Set by the caller before DoModal.
    int existing = 0;                // picture mode: offer "image_default" (id 1)
    TypeImageMap* images = nullptr;  // the window's pictures; not owned
    DocumentTypeMap items;           // type mode when not empty
    int current = -1;                // selected when the chooser opens
    QString caption;                 // the title when not empty
    // After IDOK: the chosen ids, in list order.
    std::vector<int> chosen;

    // What the list shows: list row -> id.
    std::map<int, int> positions;
    std::vector<Entry> entries;
    std::vector<QPixmap> imageList;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code, QWidget* control) override;

private:
    void BuildEntries();
    void Refill();
    void UpdateOk();
};

// One picture area of the picture dialog: a white field with a size text,
// covered by the picture at its own size; clicks reach the dialog.
class CPictureArea : public XWnd {
public:
    void SetFill(COLORREF colour, const QString& overlay);
    void SetBitmap(const QPixmap& picture);
    const QPixmap& Bitmap() const { return m_bitmap; }
    const QString& OverlayText() const { return m_overlay; }

protected:
    bool WindowProc(QEvent* event) override;

private:
    COLORREF m_fill = 1;
    QString m_overlay;
    QPixmap m_bitmap;
};

// Edits one picture record: its name and its 48 x 48 and 16 x 16 renderings,
// each taken from a file whose bytes go back unchanged as base64 text.
// Main/dialogs/ImageTypeDialog.cpp.
class CImageTypeDialog : public XDialog {
public:
    static constexpr int kNameId = 1012, kLargeId = 1128, kSmallId = 1129;
    // Files above this size are refused: the wire takes no larger payload.
    static constexpr qint64 kMaxFileBytes = 256ll * 1024 * 1024;
    // Asks the user for a file to open (filter in Qt's form); empty when
    // cancelled. Tests put their own in place of the file dialog.
    using FileChooser = std::function<QString(QWidget* parent, const QString& filter)>;
    static FileChooser SetFileChooser(FileChooser chooser);
    static QString FileFilter();
    // Standard base64 with "=" padding and a CR LF after every full line of
    // 76 characters.
    static QString EncodeBase64Lines(const QByteArray& bytes);

    explicit CImageTypeDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    QString name;
    // After IDOK: base64 of the newly chosen files; empty when unchanged.
    QString new48;
    QString new16;
    CPictureArea picture48;        // 1128
    CPictureArea picture16;        // 1129
    ImageMap* pictures = nullptr;  // the caller's, "image48x48" and "image16x16"; may be null

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnCancel() override;

private:
    void ShowPictures();
    void ChooseFile(const QString& key, QString& target);
};

// The name of a new folder, document or link; below server version 105 also,
// behind button 1015, its HTML name and templates. Talks to no server: the
// caller makes the record.
class CInsertDocument : public XDialog {
public:
    enum Kind { Folder = 0, Document = 1, Link = 2 };
    enum { kNameId = 1012, kHtmlNameId = 1013, kContentTemplateId = 1014, kMoreId = 1015, kDesignTemplateId = 1019 };
    static XDialogTemplate Description();
    explicit CInsertDocument(QWidget* parent = nullptr);
    int serverVersion = 0;
    BusHandle frameHandle = 0;
    int kind = Document;
    // On IDOK: "root" with "name", "htmlName", and "contentTemplate",
    // "designTemplate" when a template was chosen.
    XmlElement GetResult() const;
    bool Expanded() const { return expanded; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;

private:
    void Layout();

    int fullHeight = 0;
    bool expanded = false;
    QString name, htmlName, contentTemplate, designTemplate;
};
