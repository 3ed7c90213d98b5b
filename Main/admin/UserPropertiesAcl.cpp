#include "Main/admin/UserPropertiesAcl.h"
#include "bus/BusReply.h"
#include "xcontrols/XResources.h"
#include <QWidget>
#include <array>

using namespace Main;

namespace {

// What a click on a box does to the others before the boxes are collected.
struct BoxCascade {
    int id;
    std::vector<int> checkAlso;
    std::vector<int> clearAlso;
};

// clang-format off
const std::array<BoxCascade, 16>& Cascades()
{
    static const std::array<BoxCascade, 16> table = {{
        {1017, {1008},             {1011, 1016}},                          // read all
        {1008, {},                 {1017, 1005, 1011, 1006, 1016, 1018}},  // read own
        {1018, {1008},             {}},                                    // create
        {1005, {1008},             {1011}},                                // write own
        {1011, {1005, 1017, 1008}, {}},                                    // write all
        {1006, {1008},             {1016}},                                // properties own
        {1016, {1006, 1017, 1008}, {}},                                    // properties all
        {1012, {},                 {1013}},                                // delete own
        {1013, {1012},             {}},                                    // delete all
        {1014, {},                 {1015}},                                // publish own
        {1015, {1014},             {}},                                    // publish all
        {1029, {},                 {1020, 1026}},                          // folder read
        {1020, {1029},             {}},                                    // folder write
        {1026, {1029},             {}},                                    // folder properties
        {1028, {},                 {}},                                    // folder delete
        {1031, {},                 {}},                                    // folder publish
    }};
    return table;
}
// clang-format on

const BoxCascade* CascadeOf(int id)
{
    for (const BoxCascade& c : Cascades())
        if (c.id == id) return &c;
    return nullptr;
}

bool IsRightBox(int id)
{
    for (const FolderRightBox& b : FolderRightBoxes())
        if (b.boxId == id) return true;
    return false;
}

// All six words: grafted folders agree in id and source with others.
bool SameNode(const DocumentKey& a, const DocumentKey& b)
{
    return !DocumentKeyLess()(a, b) && !DocumentKeyLess()(b, a);
}

const QString kPictures[4] = {QStringLiteral("IDB_MAIN_ACLTREE_NO_ACCESS"), QStringLiteral("IDB_MAIN_ACLTREE_NONE"),
                              QStringLiteral("IDB_MAIN_ACLTREE_SELF"), QStringLiteral("IDB_MAIN_ACLTREE_SUB")};

}  // namespace

XDialogTemplate CUserPropertiesAcl::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_USER_PROPERTIES_ACL"), QString(), 372, 258,
                                   WS_CHILD | DS_CONTROL | DS_SETFONT);
    constexpr int left = 210;  // the rights' side of the page
    constexpr int own = 304;   // column of own documents (and single boxes)
    constexpr int all = 336;   // column of all users' documents
    d.controls << XT::LText(QStringLiteral("user_access"), -1, left, 4, 150, 8);

    // Document rows, in the order of the rights table.
    XControlTemplate docs = XT::GroupBox(QStringLiteral("user_acl_group_documents"), -1, left, 16, 156, 110);
    d.controls << docs;
    d.controls << XT::CText(QStringLiteral("user_acl_own"), -1, own - 10, 26, 30, 8);
    d.controls << XT::CText(QStringLiteral("user_acl_all"), -1, all - 10, 26, 30, 8);
    QString row;
    int y = 26;
    for (const FolderRightBox& b : Main::FolderRightBoxes()) {
        const QString key = QString::fromUtf16(b.rowKey);
        const bool folderRow = key.startsWith(QStringLiteral("user_acl_F"));
        if (folderRow) continue;
        if (key != row) {
            row = key;
            y += 14;
            d.controls << XT::LText(key, -1, left + 6, y + 1, 84, 8);
        }
        const bool allColumn = b.columnKey && QString::fromUtf16(b.columnKey) == u"user_acl_all";
        d.controls << XT::AutoCheckBox(QString(), b.boxId, allColumn ? all : own, y, 10, 10, WS_TABSTOP);
    }

    // Folder rows: one box each.
    d.controls << XT::GroupBox(QStringLiteral("user_acl_group_folder"), -1, left, 132, 156, 80);
    y = 132;
    for (const FolderRightBox& b : Main::FolderRightBoxes()) {
        const QString key = QString::fromUtf16(b.rowKey);
        if (!key.startsWith(QStringLiteral("user_acl_F"))) continue;
        y += 13;
        d.controls << XT::LText(key, -1, left + 6, y + 1, 84, 8);
        d.controls << XT::AutoCheckBox(QString(), b.boxId, own, y, 10, 10, WS_TABSTOP);
    }

    y = 216;
    bool first = true;
    for (const FolderModeButton& m : Main::FolderModeButtons()) {
        d.controls << XT::AutoRadioButton(QString::fromUtf16(m.textKey), m.radioId, left, y, 156, 10,
                                          first ? WS_GROUP | WS_TABSTOP : 0);
        first = false;
        y += 13;
    }
    return d;
}

CUserPropertiesAcl::CUserPropertiesAcl(QWidget* parent, EmbeddedViewBus viewBus)
    : XDialog(Description(), parent), treeView(viewBus), bus(viewBus)
{}

CUserPropertiesAcl::~CUserPropertiesAcl()
{
    // The page's receiver goes before the view: a late report finds nobody.
    treeView.Destroy();
}

DocumentKey CUserPropertiesAcl::RightsKey(const DocumentKey& node)
{
    if (!IsServerFolder(node)) return node;
    DocumentKey k;
    k.id = node.id;
    return k;
}

FolderRightsValue CUserPropertiesAcl::RightsOf(const DocumentKey& folder) const
{
    const auto it = rights.find(RightsKey(folder));
    return it == rights.end() ? 0 : it->second;
}

bool CUserPropertiesAcl::OnInitDialog()
{
    XDialog::OnInitDialog();
    EnableRights(false);

    // Without the "Tree" module there is no tree: the page shows no folder
    // and gives back what it read.
    if (!treeView.Create(QStringLiteral("Tree"), u"GetRuntimeClass", this, kTreeRect, this)) return false;
    if (QWidget* frame = treeView.Frame()) frame->setFocus();

    treeRequest.items = &nodes;
    DataStruct ask = MakeCommand(u"GetTreeData");
    ask.payload = &treeRequest;
    DataStruct reply = ask;
    reply.value = 0;
    const bool filled = bus.send && frameHandle && bus.send(frameHandle, &ask, &reply) == 1 && reply.value == 1;

    DataStruct style = MakeCommand(u"SetStyle");
    style.value2 = 7;
    treeView.Send(style);
    DataStruct styleExt = MakeCommand(u"SetStyleExt");
    styleExt.value2 = 7;
    treeView.Send(styleExt);

    images.clear();
    for (const QString& name : kPictures) images << XResources::Bitmap(name);
    DataStruct imageList = MakeCommand(u"SetImageList");
    imageList.payload = &images;
    treeView.Send(imageList);
    DataStruct paste = MakeCommand(u"PasteControls");
    treeView.Send(paste);

    if (!filled) {
        nodes.clear();
        return false;
    }
    DataStruct setTree = MakeCommand(u"SetTreeData");
    setTree.payload = &nodes;
    treeView.Send(setTree);
    DataStruct pasteNodes = MakeCommand(u"PasteControls");
    treeView.Send(pasteNodes);
    DataStruct expanded = MakeCommand(u"SetExpandedItems");
    expanded.payload = &treeRequest.expanded;
    treeView.Send(expanded);

    if (nodes.empty()) return false;
    haveTree = true;
    DataStruct select = MakeCommand(u"SelectNodeById");
    select.key = nodes.front().key;
    treeView.Send(select);
    if (currentFolder.IsEmpty() || currentFolder != RightsKey(nodes.front().key)) {
        // The view did not report it: show the first folder all the same.
        currentFolder = RightsKey(nodes.front().key);
        EnableRights(IsServerFolder(currentFolder));
        ShowRights(rights[currentFolder]);
    }
    return false;
}

void CUserPropertiesAcl::EnableRights(bool enable)
{
    for (const FolderRightBox& b : Main::FolderRightBoxes())
        if (QWidget* w = GetDlgItem(b.boxId)) w->setEnabled(enable);
    for (const FolderModeButton& m : Main::FolderModeButtons())
        if (QWidget* w = GetDlgItem(m.radioId)) w->setEnabled(enable);
}

int CUserPropertiesAcl::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in || !in->Is(u"SelectItem")) return 0;
    // Only the page's own view chooses the folder shown.
    if (!treeView.IsFrom(*in)) return 0;
    currentFolder = RightsKey(in->key);
    // A grafted folder is never written into the list: its rights are shown, not edited.
    EnableRights(IsServerFolder(currentFolder));
    ShowRights(rights[currentFolder]);
    return Bus::ReplyValue(*in, out, 1);
}

void CUserPropertiesAcl::ShowRights(FolderRightsValue value)
{
    for (const FolderRightBox& b : Main::FolderRightBoxes()) CheckDlgButton(b.boxId, value & b.bit ? 1 : 0);
    const FolderRightsValue mode = value & FolderRight::ModeFlags;
    for (const FolderModeButton& m : Main::FolderModeButtons()) CheckDlgButton(m.radioId, m.flag == mode ? 1 : 0);
    inheritedValue = mode ? -1 : value;
    shownRights = value & ~FolderRight::ModeFlags;
}

void CUserPropertiesAcl::Cascade(int id, bool checked)
{
    const BoxCascade* c = CascadeOf(id);
    if (!c) return;
    for (int other : checked ? c->checkAlso : c->clearAlso) CheckDlgButton(other, checked ? 1 : 0);
}

void CUserPropertiesAcl::CollectRights()
{
    FolderRightsValue r = 0;
    for (const FolderRightBox& b : Main::FolderRightBoxes())
        if (IsDlgButtonChecked(b.boxId)) r |= b.bit;
    bool refresh = (r == 0) != (shownRights == 0);
    shownRights = r;
    if (inheritedValue != -1 && r != inheritedValue) {
        CheckDlgButton(kRadioInherit, 0);
        CheckDlgButton(kRadioSelf, 1);
        refresh = true;
    }
    // A folder read with both mode flags shows no button: a change of its
    // boxes makes them its own rights, not something it inherits.
    if (!IsDlgButtonChecked(kRadioSelf) && !IsDlgButtonChecked(kRadioSub) && !IsDlgButtonChecked(kRadioInherit)) {
        CheckDlgButton(kRadioSelf, 1);
        refresh = true;
    }
    if (IsDlgButtonChecked(kRadioSub)) {
        inheritedValue = -1;
        r |= FolderRight::ApplySub;
    } else if (IsDlgButtonChecked(kRadioSelf)) {
        inheritedValue = -1;
        r |= FolderRight::ApplySelf;
    } else {
        if (inheritedValue == -1) refresh = true;
        inheritedValue = r;
    }
    rights[currentFolder] = r;
    if (refresh) {
        Refresh();
        ShowRights(rights[currentFolder]);
    }
}

bool CUserPropertiesAcl::OnCommand(int id, int code, QWidget* control)
{
    if (code == BN_CLICKED && !currentFolder.IsEmpty() && IsServerFolder(currentFolder)) {
        if (IsRightBox(id)) {
            Cascade(id, IsDlgButtonChecked(id) != 0);
            CollectRights();
            return true;
        }
        if (id == kRadioSelf || id == kRadioSub || id == kRadioInherit) {
            CollectRights();
            Refresh();
            return true;
        }
    }
    return XDialog::OnCommand(id, code, control);
}

void CUserPropertiesAcl::Refresh()
{
    if (!haveTree) return;
    QWidget* view = treeView.View();
    // One picture per folder: the view draws once, at the end.
    if (view) view->setUpdatesEnabled(false);
    children.clear();
    visited.clear();
    std::map<DocumentKey, bool, DocumentKeyLess> own;
    for (const TreeItem& n : nodes) {
        children[n.parent].push_back(n.key);
        own[n.key] = true;
    }
    const auto walkFrom = [this](const DocumentKey& folder) {
        FolderRightsValue passOn = 0;
        visited[folder] = true;
        const int picture = Assess(folder, 0, passOn);
        Propagate(folder, passOn);
        SetImage(folder, picture);
    };
    // Top folders, as the view makes them: a folder whose parent is no
    // folder of the tree (walked with its siblings), or is the folder itself.
    for (const TreeItem& n : nodes) {
        if (visited.count(n.key)) continue;
        if (!own.count(n.parent))
            Propagate(n.parent, 0);
        else if (SameNode(n.parent, n.key))
            walkFrom(n.key);
    }
    // Folders in a loop of parents hang under no top folder; the view shows
    // one of them as a top folder, and so they are walked.
    for (const TreeItem& n : nodes)
        if (!visited.count(n.key)) walkFrom(n.key);
    if (view) {
        view->setUpdatesEnabled(true);
        view->update();
    }
}

int CUserPropertiesAcl::Assess(const DocumentKey& folder, FolderRightsValue inherited, FolderRightsValue& passOn)
{
    FolderRightsValue& value = rights[RightsKey(folder)];
    switch (value & FolderRight::ModeFlags) {
    case FolderRight::ApplySelf: passOn = inherited; return OwnSelf;
    case FolderRight::ApplySub: passOn = value & ~FolderRight::ModeFlags; return OwnSub;
    case FolderRight::ModeFlags:
        // Both flags: kept as read; it passes down nothing it is sure of.
        passOn = inherited;
        return OwnSelf;
    default:
        value = inherited;
        passOn = inherited;
        return inherited ? Inherits : NoAccess;
    }
}

void CUserPropertiesAcl::Propagate(const DocumentKey& parent, FolderRightsValue inherited)
{
    // An explicit stack: a folder chain thousands deep must not run out of stack.
    struct Frame {
        const std::vector<DocumentKey>* kids;
        size_t next;
        FolderRightsValue inherited;
        DocumentKey folder;
        int picture;  // -1 for the starting parent
    };
    const auto kidsOf = [this](const DocumentKey& key) -> const std::vector<DocumentKey>* {
        const auto it = children.find(key);
        return it == children.end() ? nullptr : &it->second;
    };
    std::vector<Frame> stack;
    stack.push_back({kidsOf(parent), 0, inherited, parent, -1});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.kids && top.next < top.kids->size()) {
            const DocumentKey child = (*top.kids)[top.next++];
            const FolderRightsValue from = top.inherited;
            bool& seen = visited[child];
            if (seen) continue;
            seen = true;
            FolderRightsValue passOn = 0;
            const int picture = Assess(child, from, passOn);
            stack.push_back({kidsOf(child), 0, passOn, child, picture});
            continue;
        }
        const DocumentKey folder = top.folder;
        const int picture = top.picture;
        stack.pop_back();
        if (picture >= 0) SetImage(folder, picture);
    }
}

void CUserPropertiesAcl::SetImage(const DocumentKey& folder, int picture)
{
    DataStruct d = MakeCommand(u"SetItemImage");
    d.key = folder;
    d.value2 = picture;
    d.context = picture;
    treeView.Send(d);
}

void CUserPropertiesAcl::ParseAcl(const QString& text)
{
    readAcl = text;
    rights = Main::ReadAccessList(text);
    // The shown folder's boxes after the refresh: an inheriting folder shows
    // what it inherits under the new list, not the value the text gave it.
    Refresh();
    if (!currentFolder.IsEmpty()) ShowRights(rights[currentFolder]);
}

QString CUserPropertiesAcl::BuildAcl()
{
    if (!haveTree) return readAcl;
    Refresh();
    // Grafted folders are named by a plug-in's id: written by that id alone
    // they would grant rights on whatever server folder has it.
    AccessList written;
    for (const auto& [key, value] : rights)
        if (IsServerFolder(key)) written.emplace(key, value);
    return Main::WriteAccessList(written);
}
