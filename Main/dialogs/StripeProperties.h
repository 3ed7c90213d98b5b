#pragma once
// The folder properties sheet of servers below 105: the folder's own
// settings with its links, the defaults for folders and for documents
// created inside it, and the plug-ins. Used both for an existing folder and
// for a new one (then the containing folder's record is the starting point).
#include "Main/dialogs/FolderLinksPage.h"
#include "Main/dialogs/PropertiesTabCtrl.h"
#include "Main/dialogs/StripePluginsPage.h"
#include "Main/model/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XTabCtrl.h"
#include "xml/XmlElement.h"
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

class QComboBox;
class QListWidget;

namespace Main {
// Choice combo: the first text (item data 0), the second (1) when not empty,
// then the list. current 0 or 1 selects the fixed item, a negative one
// nothing, any other the first fixed item unless a list entry has that id
// (the last such entry wins).
void FillIdCombo(QComboBox* combo, const IdNameList& entries, int current, const QString& first, const QString& second);
// The list box holds the entries in order, those whose ids the stored
// comma-separated text names selected.
void FillPublishPoints(QListWidget* list, const IdNameList& entries, const QString& stored);
// The ids of the selected entries, in list order, joined by ",".
QString SelectedPublishPoints(const QListWidget* list);
// The code pages by name (item data: the position), current selected.
void FillCodePages(QComboBox* combo, const IdNameList& codePages, const QString& current);
// The publish points group (1081 with its text 1082 and list 1001), right of
// the first inner tab in every properties page's template.
void AddPublishPointsGroup(XDialogTemplate& d);
// The inner tabs of a properties page, one list of control ids a tab: every
// tab after the first lies right of the first in the template, beside its
// group box (groupBoxes[tab - 1]); it is moved over the first, the box 21 px
// from the left, and hidden.
void StackTabGroups(XDialog& page, const std::vector<std::vector<int>>& groups, const std::vector<int>& groupBoxes);
// Shows or hides one tab's controls (a tab outside the list does nothing).
void ShowTabGroup(XDialog& page, const std::vector<std::vector<int>>& groups, int tab, bool show);
// A properties page's top: the name's label (labelWidth wide) and edit
// (1012) on one line, the inner tab control (1016) below.
void AddPageTop(XDialogTemplate& d, const char* nameLabel, int labelWidth);
// One row of a group on a page's first inner tab: a label and its field.
struct PageRow {
    enum Kind { Edit, ReadOnlyEdit, Choice };
    const char* label;  // translation key
    int labelId;
    Kind kind;
    int fieldId;
};
// A group box at (14, y) around its rows, 16 units apart; returns the y of
// the group below it.
int AddPageGroup(XDialogTemplate& d, const char* caption, int groupId, int y, std::initializer_list<PageRow> rows);
// Folders holding templates or role maps rather than documents.
bool IsTemplateFolder(const QString& path);
}  // namespace Main

// What the three record pages share: the data the sheet hands them, the
// inner tabs (groups laid side by side in the template, moved over the
// first at start) and OK/Cancel going to the sheet.
class CStripePropertiesPage : public XDialog {
public:
    using XDialog::XDialog;
    BusHandle session = 0;
    BusHandle frame = 0;
    XmlElement record;  // a copy of the sheet's
    DocumentKey folderKey;
    IdNameList codePages;
    XTabCtrl innerTabs;
    int currentTab = 0;
    std::vector<std::vector<int>> tabGroups;
    std::set<int> transparentIds;
    // Set by the sheet when an existing folder could not be read: nothing
    // may be written over it, so OK is disabled.
    bool readOnly = false;

    bool OnCommand(int id, int code, QWidget* control) override;
    // The page's part of the folder record (an element without name).
    virtual XmlElement GetRecord() = 0;

protected:
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    virtual void OnTabShown() {}

    QString Field(const char* name) const;
    // Inserts the captions and moves every group after the first over it.
    void SetUpInnerTabs(const QStringList& captionKeys, const std::vector<int>& groupBoxes);
    void ShowGroup(int tab, bool show);
    void FillCodePages(int comboId, const QString& current);
    // The selected item's data of a combo as "%d" under name; nothing
    // without a selection.
    void WriteCombo(XmlElement& out, int comboId, const QString& name) const;
    void WriteCodePage(XmlElement& out, int comboId, const QString& name) const;
    void FinishInit();
};

class CStripePropertiesMain : public CStripePropertiesPage, public FolderPageIds {
public:
    enum : int {
        kPublishList = 1001,
        kName = 1012,
        kCode = 1013,
        kUrl = 1014,
        kInnerTabs = 1016,
        kAddLink = kLinkAdd,
        kDeleteLink = kLinkDelete,
        kContentTemplate = 1026,
        kDesignTemplate = 1027,
        kCodePage = 1028,
        kRolemap = 1029,
        kPath = 1040,
        kGridGroup = 1069,
        kPublishGroup = 1081,
        kLinksGroup = 1087,
    };
    explicit CStripePropertiesMain(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    QString pathPrefix;
    // Links as the sheet found them (names are ids until the page loads).
    FolderLinksPage links;
    XmlElement GetRecord() override;
    // "%d.$" of the folder's id.
    QString DefaultGridPath() const;
    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void OnTabShown() override;
};

// What the two defaults pages share: their fields are the folder's under a
// prefix ("$folder_", "$document_"): the URL mask (1014), the templates
// (1026, 1027), the code page (1028), the publish points (1001) and a choice
// (1029). In a template folder the first five are disabled, left empty and
// not written, so the folder's stored values stay.
class CStripeDefaultsPage : public CStripePropertiesPage {
public:
    CStripeDefaultsPage(const XDialogTemplate& description, const char* fieldPrefix, QWidget* parent);

protected:
    QString DefaultField(const char* name) const;
    // Asks the window for the templates, choiceList, the code pages and the
    // publish points, in this order, and fills the fields; the choice's
    // second fixed entry is choiceSecond (none when empty).
    void FillDefaults(const char16_t* choiceList, const char* choiceField, const QString& choiceSecond);
    // The fields back, from the URL mask to the publish points.
    void WriteDefaults(XmlElement& out, const char* choiceField) const;

    const QString prefix;
    bool templateFolder = false;
};

class CStripePropertiesNewStripe : public CStripeDefaultsPage {
public:
    explicit CStripePropertiesNewStripe(QWidget* parent = nullptr);
    static XDialogTemplate Description();
    // The grid of a folder created inside: its own id's documents.
    static QString DefaultGridPath() { return QStringLiteral("<#_id#>.$"); }
    XmlElement GetRecord() override;
    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
};

class CStripePropertiesNewDocument : public CStripeDefaultsPage {
public:
    explicit CStripePropertiesNewDocument(QWidget* parent = nullptr);
    static XDialogTemplate Description();
    XmlElement GetRecord() override;

protected:
    bool OnInitDialog() override;
};

class CStripePropertiesDlg : public XDialog {
public:
    explicit CStripePropertiesDlg(QWidget* parent = nullptr);
    ~CStripePropertiesDlg() override;

    CPropertiesTabCtrl tabs;
    BusHandle session = 0;
    BusHandle frame = 0;
    DocumentKey folderKey;  // empty for a new folder; the new one's after IDOK
    DocumentKey parentKey;  // the containing folder of a new one
    XmlElement record;      // as read (a new folder's starting record)
    QString requestText;    // the last write's text, then the server's answer

    bool IsNewFolder() const { return folderKey.id == 0 && folderKey.source == -1; }
    CStripePropertiesMain mainPage;
    CStripePropertiesNewStripe newFolderPage;
    CStripePropertiesNewDocument newDocumentPage;
    CMainStripePropertiesPlugins pluginsPage;

    // The record OK writes, from the pages as they stand.
    XmlElement BuildRecord();
    // Writes the record (of an existing folder only the fields the user
    // changed, and nothing when none changed); true when the server took it
    // or there was nothing to write (the sheet then ends).
    bool Save();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void paintEvent(QPaintEvent* event) override;

private:
    TabPageList pages;
    bool readFailed = false;
    XmlElement m_shown;  // the record BuildRecord gave once the pages were filled
};
