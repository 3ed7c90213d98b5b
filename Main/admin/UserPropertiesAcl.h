#pragma once
// The folder access page of the user and group sheet: the connection's folder
// tree (a "Tree" view) beside the rights of the selected folder as sixteen
// boxes and three mode buttons. Every folder has rights of its own (for this
// folder only, or for it and below) or inherits those of the nearest folder
// above that passes its rights down; each folder's picture tells which.
// The page keeps all folders' rights, reads them from an access list and
// writes them back with the inherited rights spelled out per folder.
#include "Main/model/admin/AdminRecords.h"
#include "Main/model/tree/FolderNode.h"
#include "bus/Catcher.h"
#include "bus/TreeDataRequest.h"
#include "xcontrols/EmbeddedView.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XDialogTemplate.h"
#include <QRect>
#include <QString>
#include <map>
#include <vector>

class CUserPropertiesAcl : public XDialog, public CCatcher {
    Q_OBJECT
public:
    // Where the tree lies on the page, in pixels.
    static constexpr QRect kTreeRect{12, 18, 296, 363};
    // The folder pictures by index.
    enum Picture { NoAccess = 0, Inherits = 1, OwnSelf = 2, OwnSub = 3 };
    static constexpr int kRadioSelf = 1061;
    static constexpr int kRadioSub = 1062;
    static constexpr int kRadioInherit = 1063;

    explicit CUserPropertiesAcl(QWidget* parent = nullptr, EmbeddedViewBus bus = EmbeddedThisModule());
    ~CUserPropertiesAcl() override;

    static XDialogTemplate Description();

    // The connection window; set by the sheet before the page is created.
    BusHandle frameHandle = 0;

    // A record's access list: replaces every folder's rights.
    void ParseAcl(const QString& text);
    // The access list to write: every folder with rights, inheriting folders
    // with what they inherit. Without a tree, exactly the text read.
    QString BuildAcl();

    // "SelectItem" from the page's own tree view; every other command 0.
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // What the page holds, for the sheet's tests.
    const DocumentKey& CurrentFolder() const { return currentFolder; }
    Main::FolderRightsValue RightsOf(const DocumentKey& folder) const;
    const TreeItemList& Nodes() const { return nodes; }
    const EmbeddedView& TreeView() const { return treeView; }
    const TreeImageList& Images() const { return images; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;

private:
    // The key under which a folder's rights are kept: a server folder by its
    // id alone (as the access list names it), a grafted folder by its whole key.
    static DocumentKey RightsKey(const DocumentKey& node);
    static bool IsServerFolder(const DocumentKey& key) { return key.source == -1; }

    void ShowRights(Main::FolderRightsValue value);
    void CollectRights();
    // The boxes a click on box id also checks or clears.
    void Cascade(int id, bool checked);
    void Refresh();
    // Walks the folders below parent (depth first, each folder's picture set
    // after its sub-tree) with the rights that parent passes down.
    void Propagate(const DocumentKey& parent, Main::FolderRightsValue inherited);
    // A folder's picture; passOn = what its children inherit.
    int Assess(const DocumentKey& folder, Main::FolderRightsValue inherited, Main::FolderRightsValue& passOn);
    void SetImage(const DocumentKey& folder, int picture);
    // Boxes and buttons take clicks only while an editable folder is shown.
    void EnableRights(bool enable);

    EmbeddedView treeView;
    Main::AccessList rights;
    int inheritedValue = -1;
    Main::FolderRightsValue shownRights = 0;
    TreeDataRequest treeRequest;
    TreeItemList nodes;
    std::map<DocumentKey, std::vector<DocumentKey>, DocumentKeyLess> children;
    std::map<DocumentKey, bool, DocumentKeyLess> visited;
    TreeImageList images;
    DocumentKey currentFolder;
    EmbeddedViewBus bus;
    bool haveTree = false;
    QString readAcl;
};
