#pragma once
// The document type editor (template 221) and its one page (template 222),
// whose four group boxes become the tabs "properties", "display_tab",
// "properties_stripe_main_links_tab" and "plugins". On servers from 105 the
// same editor, in existing mode, edits a folder's or a document's
// properties; there every setting may also be left to the document's type
// (the number 1, for the code page the text "1").
//
// The connection window sets the members, runs it and, after IDOK, writes
// GetRecord() to the server. The editor only reads from the server (grid
// list, linked folders' names, link libraries).
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/FolderLinksPage.h"
#include "Main/dialogs/GroupBoxTabs.h"
#include "Main/dialogs/PluginRoles.h"
#include "xcontrols/XTabCtrl.h"
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QComboBox;

class DocumentTypeEditProperties : public XDialog, public FolderPageIds {
public:
    enum : int {
        kSubtypeList = 1000,
        kSubtypeAdd = 1006,
        kGridPathSelect = 1008,
        kSubtypeDefault = 1009,
        kContentTemplate = 1014,
        kDesignTemplate = 1019,
        kUrl = 1028,
        kGrid = 1029,
        kCodePage = 1031,
        kRoleMap = 1032,
        kTreePlugin = 1034,
        kViewPlugin = 1035,
        kEditPlugin = 1037,
        kGridPlugin = 1038,
        kTreeSettings = 1007,
        kViewSettings = 1010,
        kEditSettings = 1012,
        kGridSettings = 1013,
        kSubtypeDelete = 1124,
        kPropertiesGroup = 1121,
        kDisplayGroup = 1122,
        kLinksGroup = 1123,
        kPluginsGroup = 1125,
        kCode = 32891,
        kPath = 32892,
    };
    explicit DocumentTypeEditProperties(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    // Set by the editor before the page is created.
    BusHandle frame = 0;
    int existing = 0;
    PluginRoles plugins;  // its record is the "_plugin" element
    // Set by the editor while it initialises.
    std::vector<int> subtypes;
    int defaultSubtype = 0;
    QString pathPrefix;
    int imageId = 0;
    TypeImageMap* images = nullptr;          // the window's; not owned
    const DocumentTypeMap* types = nullptr;  // the window's; not owned
    FolderLinksPage links;
    // The sub-type list's pictures, by list position.
    std::vector<QPixmap> imageList;

    // Rebuilds the sub-type list; a default that is no longer a sub-type
    // becomes the first one (0 without any).
    void RefreshSubtypes();
    // Library or direct links: shows that row's controls and names the labels.
    void ShowLinkMode() { links.ShowMode(*this); }

    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void AddSubtypes();
    void DeleteSubtypes();
    void SetDefaultSubtype();
    void AddFolderToGridPath();
    XDialog* Owner() const;
};

class DocumentTypeEdit : public XDialog {
public:
    enum : int { kTabs = 1016, kName = 1012, kPicture = 1122, kNameLabel = 1136, kTypeLabel = 1137 };
    explicit DocumentTypeEdit(QWidget* parent = nullptr);
    ~DocumentTypeEdit() override;
    static XDialogTemplate Description();

    // Set by the caller before DoModal.
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
    int existing = 0;  // 1: an existing folder's or document's properties
    XmlElement record;
    TypeImageMap* images = nullptr;          // the window's; not owned
    const DocumentTypeMap* types = nullptr;  // the window's; not owned
    IdNameList designTemplates;
    IdNameList contentTemplates;
    IdNameList roleMaps;
    IdNameList codePages;

    // Read in OnInitDialog.
    IdNameList grids;
    int type = 0;  // "_type"
    // Sub-type ids the window's types lack, as written: kept after the shown ones.
    QStringList hiddenSubtypes;

    // The record as OK leaves it (as given until then).
    XmlElement GetRecord() const { return record; }
    // The record as OK would leave it now, from the controls.
    XmlElement Collect() const;
    DocumentTypeEditProperties* Page() const { return page.data(); }
    GroupBoxTabs& Tabs() { return tabs; }
    CPictureArea& Picture() { return picture; }

    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;

private:
    void FillIdCombo(QComboBox* combo, const IdNameList& list, int current, const QString& extra);
    void FillCodePages(QComboBox* combo, const QString& current);
    void ShowPicture();
    void ChoosePicture();
    void SelectTab(int tab);

    GroupBoxTabs tabs;
    // A child of the tab control, which the dialog's window owns: it goes with
    // that window (a second run builds both anew).
    QPointer<DocumentTypeEditProperties> page;
    XTabCtrl tabControl;
    CPictureArea picture;
};
