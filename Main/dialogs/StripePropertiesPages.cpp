#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/StripeProperties.h"
#include "Main/server/ServerScripts.h"
#include "bus/BusGlue.h"
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>
#include <QTreeWidget>

namespace {

constexpr std::uint32_t kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

XDialogTemplate PageFrame(const char* name)
{
    return XT::Dialog(QString::fromLatin1(name), QString(), 300, 232, XT::kPage);
}

// The grid group, right of the publish points.
void AddGridGroup(XDialogTemplate& d, const char* pathLabel, const char* whereLabel)
{
    d.controls.append(XT::GroupBox(QStringLiteral("properties_stripe_main_meta_groupbox"), 1069, 610, 40, 272, 110));
    d.controls.append(XT::AutoRadioButton(QStringLiteral("properties_stripe_main_meta_use_default"), 1083, 617, 54, 250,
                                          10, WS_GROUP | WS_TABSTOP));
    d.controls.append(
        XT::AutoRadioButton(QStringLiteral("properties_stripe_main_meta_use_custom"), 1084, 617, 68, 250, 10));
    d.controls.append(XT::LText(QString::fromLatin1(pathLabel), 1079, 617, 86, 70, 8));
    d.controls.append(XT::EditText(1048, 690, 84, 184, 12, ES_AUTOHSCROLL));
    d.controls.append(XT::LText(QString::fromLatin1(whereLabel), 1080, 617, 104, 70, 8));
    d.controls.append(XT::EditText(1046, 690, 102, 184, 40, ES_AUTOHSCROLL | ES_MULTILINE));
}

void AddButtons(XDialogTemplate& d) { d.controls << XT::OkCancel(189, 243, 210, 50, 14, WS_GROUP); }

// Default when the path is the default (or, where allowed, empty) and
// there is no condition.
void SetGridMode(XDialog& page, bool isDefault)
{
    page.CheckDlgButton(1083, isDefault ? BST_CHECKED : BST_UNCHECKED);
    page.CheckDlgButton(1084, isDefault ? BST_UNCHECKED : BST_CHECKED);
    for (int id : {1048, 1046})
        if (QWidget* w = page.GetDlgItem(id)) w->setEnabled(!isDefault);
}

}  // namespace

// ---- shared helpers ---------------------------------------------------------

void Main::AddPublishPointsGroup(XDialogTemplate& d)
{
    d.controls.append(XT::GroupBox(QStringLiteral("properties_stripe_main_pp_groupbox"), 1081, 310, 40, 272, 150));
    d.controls.append(XT::LText(QStringLiteral("properties_stripe_main_pp_description"), 1082, 317, 52, 258, 18));
    d.controls.append(XT::ListBox(1001, 317, 74, 258, 110, LBS_MULTIPLESEL | WS_VSCROLL));
}

void Main::StackTabGroups(XDialog& page, const std::vector<std::vector<int>>& groups,
                          const std::vector<int>& groupBoxes)
{
    for (size_t tab = 1; tab < groups.size() && tab - 1 < groupBoxes.size(); ++tab) {
        const QWidget* group = page.GetDlgItem(groupBoxes[tab - 1]);
        if (!group) continue;
        const int offset = group->geometry().left() - 21;
        for (int id : groups[tab])
            if (QWidget* w = page.GetDlgItem(id)) {
                w->hide();
                w->move(w->x() - offset, w->y());
            }
    }
}

void Main::ShowTabGroup(XDialog& page, const std::vector<std::vector<int>>& groups, int tab, bool show)
{
    if (tab < 0 || size_t(tab) >= groups.size()) return;
    for (int id : groups[size_t(tab)])
        if (QWidget* w = page.GetDlgItem(id)) w->setVisible(show);
}

void Main::AddPageTop(XDialogTemplate& d, const char* nameLabel, int labelWidth)
{
    const int editX = labelWidth + 10;
    d.controls.append(XT::LText(QString::fromLatin1(nameLabel), -1, 7, 7, labelWidth, 8));
    d.controls.append(XT::EditText(1012, editX, 5, 293 - editX, 12, ES_AUTOHSCROLL));
    d.controls.append(
        XT::Control(QString(), 1016, QStringLiteral("SysTabControl32"), WS_CHILD | WS_VISIBLE, 7, 22, 286, 180));
}

int Main::AddPageGroup(XDialogTemplate& d, const char* caption, int groupId, int y, std::initializer_list<PageRow> rows)
{
    const int height = 14 + 16 * int(rows.size());
    d.controls.append(XT::GroupBox(QString::fromLatin1(caption), groupId, 14, y, 272, height));
    int rowY = y + 13;
    for (const PageRow& row : rows) {
        d.controls.append(XT::LText(QString::fromLatin1(row.label), row.labelId, 21, rowY, 70, 8));
        if (row.kind == PageRow::Choice)
            d.controls.append(XT::ComboBox(row.fieldId, 95, rowY - 2, 184, 100, kDropList));
        else
            d.controls.append(XT::EditText(row.fieldId, 95, rowY - 2, 184, 12,
                                           ES_AUTOHSCROLL | (row.kind == PageRow::ReadOnlyEdit ? ES_READONLY : 0u)));
        rowY += 16;
    }
    return y + height + 4;
}

void Main::FillIdCombo(QComboBox* combo, const IdNameList& entries, int current, const QString& first,
                       const QString& second)
{
    if (!combo) return;
    combo->clear();
    combo->addItem(first, 0);
    if (!second.isEmpty()) combo->addItem(second, 1);
    int index = current < 0 ? -1 : (current <= 1 ? current : 0);
    for (const IdNamePair& e : entries) {
        combo->addItem(e.name, e.id);
        if (e.id == current) index = combo->count() - 1;
    }
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

void Main::FillPublishPoints(QListWidget* list, const IdNameList& entries, const QString& stored)
{
    if (!list) return;
    list->clear();
    std::set<int> ids;
    if (!stored.isEmpty()) {
        for (qsizetype from = 0;;) {
            ids.insert(Main::ReplyInt(stored.mid(from, 16)));
            const qsizetype comma = stored.indexOf(u',', from);
            if (comma < 0) break;
            from = comma + 1;
        }
    }
    for (const IdNamePair& e : entries) {
        auto* item = new QListWidgetItem(e.name, list);
        item->setData(Qt::UserRole, e.id);
        item->setSelected(ids.count(e.id) > 0);
    }
}

void Main::FillCodePages(QComboBox* combo, const IdNameList& codePages, const QString& current)
{
    if (!combo) return;
    combo->clear();
    int selected = -1;
    for (size_t i = 0; i < codePages.size(); ++i) {
        combo->addItem(codePages[i].name, int(i));
        if (codePages[i].name == current) selected = int(i);
    }
    combo->setCurrentIndex(selected);
}

QString Main::SelectedPublishPoints(const QListWidget* list)
{
    QStringList ids;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) ids << QString::asprintf("%d", list->item(i)->data(Qt::UserRole).toInt());
    return ids.join(u',');
}

bool Main::IsTemplateFolder(const QString& path)
{
    for (const char* root : {"settings.contenttemplates", "settings.designtemplates", "settings.rolemaps"})
        if (path.startsWith(QString::fromLatin1(root))) return true;
    return false;
}

// ---- the page base ----------------------------------------------------------

void CStripePropertiesPage::DoDataExchange(XDataExchange& dx) { DDX_Control(dx, 1016, innerTabs); }

QString CStripePropertiesPage::Field(const char* name) const { return record.ChildText(name); }

void CStripePropertiesPage::SetUpInnerTabs(const QStringList& captionKeys, const std::vector<int>& groupBoxes)
{
    for (int i = 0; i < captionKeys.size(); ++i) innerTabs.InsertItem(i, Translate(captionKeys[i]));
    innerTabs.SetCurSel(0);
    currentTab = 0;
    Main::StackTabGroups(*this, tabGroups, groupBoxes);
    // Labels, boxes and radios lie on the inner tab's face: no background
    // of their own, so the tab shows through.
    for (int id : transparentIds)
        if (QWidget* w = GetDlgItem(id)) {
            w->setAutoFillBackground(false);
            w->setAttribute(Qt::WA_NoSystemBackground);
        }
}

void CStripePropertiesPage::ShowGroup(int tab, bool show) { Main::ShowTabGroup(*this, tabGroups, tab, show); }

void CStripePropertiesPage::FillCodePages(int comboId, const QString& current)
{
    Main::FillCodePages(Item<QComboBox>(comboId), codePages, current);
}

void CStripePropertiesPage::WriteCombo(XmlElement& out, int comboId, const QString& name) const
{
    if (auto* c = Item<QComboBox>(comboId); c && c->isEnabled() && c->currentIndex() >= 0)
        out.Set(name, QString::asprintf("%d", c->currentData().toInt()));
}

void CStripePropertiesPage::WriteCodePage(XmlElement& out, int comboId, const QString& name) const
{
    if (auto* c = Item<QComboBox>(comboId);
        c && c->isEnabled() && c->currentIndex() >= 0 && size_t(c->currentIndex()) < codePages.size())
        out.Set(name, codePages[size_t(c->currentIndex())].name);
}

void CStripePropertiesPage::FinishInit()
{
    if (readOnly)
        if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(false);
}

bool CStripePropertiesPage::OnCommand(int id, int code, QWidget* control)
{
    if (id == 1016 && code == int(TCN_SELCHANGE)) {
        ShowGroup(currentTab, false);
        currentTab = innerTabs.GetCurSel();
        ShowGroup(currentTab, true);
        OnTabShown();
        return true;
    }
    if ((id == 1083 || id == 1084) && code == BN_CLICKED) {
        SetGridMode(*this, IsDlgButtonChecked(1083) == BST_CHECKED);
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

// The sheet decides: it ends only once the folder was written.
void CStripePropertiesPage::OnOK()
{
    if (readOnly) return;
    if (auto* sheet = qobject_cast<XDialog*>(parentWidget())) sheet->OnCommand(IDOK, BN_CLICKED, nullptr);
}

void CStripePropertiesPage::OnCancel()
{
    if (auto* sheet = qobject_cast<XDialog*>(parentWidget())) sheet->EndDialog(IDCANCEL);
}

// ---- the main page ----------------------------------------------------------

XDialogTemplate CStripePropertiesMain::Description()
{
    using Row = Main::PageRow;
    XDialogTemplate d = PageFrame("IDD_MAIN_STRIPE_PROPERTIES_MAIN");
    Main::AddPageTop(d, "folder_name", 50);
    const int y = Main::AddPageGroup(d, "folder_properties_paths", 1070, 40,
                                     {{"folder_path", 1072, Row::ReadOnlyEdit, kPath},
                                      {"folder_code", 1073, Row::Edit, kCode},
                                      {"document_properties_url", 1074, Row::Edit, kUrl}});
    Main::AddPageGroup(d, "folder_properties_templates", 1071, y,
                       {{"content_template", 1075, Row::Choice, kContentTemplate},
                        {"design_template", 1076, Row::Choice, kDesignTemplate},
                        {"folder_charset", 1077, Row::Choice, kCodePage},
                        {"rolemap", 1078, Row::Choice, kRolemap}});
    Main::AddPublishPointsGroup(d);
    AddGridGroup(d, "properties_stripe_main_meta_path", "properties_stripe_main_meta_where");
    const int x = 910;
    d.controls.append(
        XT::GroupBox(QStringLiteral("properties_stripe_main_links_groupbox"), kLinksGroup, x, 40, 272, 156));
    d.controls.append(XT::AutoRadioButton(QStringLiteral("link_use_library"), kLinkLibrary, x + 7, 52, 120, 10,
                                          WS_GROUP | WS_TABSTOP));
    d.controls.append(XT::AutoRadioButton(QStringLiteral("link_direct"), kLinkDirect, x + 133, 52, 120, 10));
    d.controls.append(XT::LText(QStringLiteral("link_name"), kLabel1, x + 7, 66, 82, 8));
    d.controls.append(XT::LText(QStringLiteral("link_mount_point"), kLabel2, x + 93, 66, 82, 8));
    d.controls.append(XT::LText(QStringLiteral("link_code"), kLabel3, x + 179, 66, 86, 8));
    d.controls.append(XT::ComboBox(kLibrary, x + 7, 76, 82, 120, kDropList | WS_GROUP));
    d.controls.append(XT::ComboBox(kMountPoint, x + 93, 76, 82, 120, kDropList));
    d.controls.append(XT::EditText(kMountCode, x + 179, 76, 86, 12, ES_AUTOHSCROLL | ES_READONLY));
    d.controls.append(XT::EditText(kFolderId, x + 7, 94, 44, 12, ES_AUTOHSCROLL | ES_NUMBER));
    d.controls.append(XT::PushButton(QStringLiteral("select_folder"), kSelectFolder, x + 53, 94, 36, 12));
    d.controls.append(XT::EditText(kFolderName, x + 93, 94, 82, 12, ES_AUTOHSCROLL | ES_READONLY));
    d.controls.append(XT::EditText(kLinkCode, x + 179, 94, 86, 12, ES_AUTOHSCROLL));
    d.controls.append(XT::PushButton(QStringLiteral("add"), kAddLink, x + 7, 94, 56, 14));
    d.controls.append(XT::PushButton(QStringLiteral("delete"), kDeleteLink, x + 67, 94, 56, 14));
    d.controls.append(XT::Control(QString(), kLinkList, QStringLiteral("SysListView32"),
                                  LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, x + 7, 112,
                                  258, 78));
    AddButtons(d);
    return d;
}

CStripePropertiesMain::CStripePropertiesMain(QWidget* parent) : CStripePropertiesPage(Description(), parent)
{
    tabGroups = {{1070, 1071, 1072, 1073, 1074, 1075, 1076, 1077, 1078, kPath, kCode, kUrl, kContentTemplate,
                  kDesignTemplate, kCodePage, kRolemap},
                 {kPublishGroup, 1082, kPublishList},
                 {kGridGroup, 1079, 1080, kGridDefault, kGridCustom, kGridPath, kGridWhere},
                 {kLinksGroup, kLinkList, kLinkLibrary, kLinkDirect, kLibrary, kMountPoint, kMountCode, kFolderId,
                  kFolderName, kLinkCode, kSelectFolder, kAddLink, kDeleteLink, kLabel1, kLabel2, kLabel3}};
    transparentIds = {1070,    1071,    1072,    1073,         1074,        1075,       1076,         1077,
                      1078,    1081,    1082,    1069,         1079,        1080,       kGridDefault, kGridCustom,
                      kLabel1, kLabel2, kLabel3, kLinkLibrary, kLinkDirect, kLinksGroup};
}

QString CStripePropertiesMain::DefaultGridPath() const { return QString::asprintf("%d.$", folderKey.id); }

bool CStripePropertiesMain::OnInitDialog()
{
    XDialog::OnInitDialog();
    if (auto* name = Item<QLineEdit>(kName)) {
        name->setText(Field("_name"));
        name->selectAll();
        name->setFocus();
    }
    SetDlgItemText(kUrl, Field("_url"));
    SetDlgItemText(kCode, Field("_code"));
    const QString path = Field("_path");
    const qsizetype dot = path.lastIndexOf(u'.');
    pathPrefix = dot < 0 ? QString() : path.left(dot + 1);
    // After the code: the path shows as read until the code is edited.
    SetDlgItemText(kPath, path);
    SetDlgItemText(kGridPath, Field("_grid_path"));
    SetDlgItemText(kGridWhere, Field("_grid_where"));
    SetGridMode(*this, Field("_grid_path") == DefaultGridPath() && Field("_grid_where").isEmpty());

    const QString typeTemplate = Translate(QStringLiteral("type_template"));
    const QString own = Translate(QStringLiteral("own_template"));
    Main::FillIdCombo(Item<QComboBox>(kContentTemplate), Main::FrameList(frame, u"GetContentTemplates"),
                      Main::ReplyInt(Field("_ctpl_id")), typeTemplate, own);
    Main::FillIdCombo(Item<QComboBox>(kDesignTemplate), Main::FrameList(frame, u"GetDesignTemplates"),
                      Main::ReplyInt(Field("_dtpl_id")), typeTemplate, own);
    Main::FillIdCombo(Item<QComboBox>(kRolemap), Main::FrameList(frame, u"GetRolemaps"),
                      Main::ReplyInt(Field("_rolemap")), typeTemplate, Translate(QStringLiteral("no_roles")));
    codePages = Main::FrameList(frame, u"GetCodepages");
    FillCodePages(kCodePage, Field("_codepage"));
    Main::FillPublishPoints(Item<QListWidget>(kPublishList), Main::FrameList(frame, u"GetPublishPoints"),
                            Field("_publish_points"));

    SetUpInnerTabs(
        {QStringLiteral("properties_stripe_main_main_tab"), QStringLiteral("properties_stripe_main_pp_tab"),
         QStringLiteral("properties_stripe_main_meta_tab"), QStringLiteral("properties_stripe_main_links_tab")},
        {kPublishGroup, kGridGroup, kLinksGroup});

    // The sheet gave the links as stored; names and libraries come from the server.
    XmlElement stored;
    stored.SetName(QStringLiteral("$links"));
    links.Save(stored);
    links.Load(stored, session);
    links.Show(*this);
    FinishInit();
    return false;
}

void CStripePropertiesMain::OnTabShown()
{
    if (currentTab == 3) links.SetUpRows(*this);
}

bool CStripePropertiesMain::OnCommand(int id, int code, QWidget* control)
{
    if (id == kCode && code == EN_CHANGE) {
        SetDlgItemText(kPath, pathPrefix + GetDlgItemText(kCode));
        return XDialog::OnCommand(id, code, control);
    }
    if (links.OnCommand(*this, frame, id, code)) return true;
    return CStripePropertiesPage::OnCommand(id, code, control);
}

XmlElement CStripePropertiesMain::GetRecord()
{
    XmlElement out;
    out.Set(QStringLiteral("_name"), GetDlgItemText(kName));
    out.Set(QStringLiteral("_code"), GetDlgItemText(kCode));
    out.Set(QStringLiteral("_url"), GetDlgItemText(kUrl));
    out.Set(QStringLiteral("_file"), GetDlgItemText(kUrl));
    WriteCombo(out, kContentTemplate, "_ctpl_id");
    WriteCombo(out, kDesignTemplate, "_dtpl_id");
    WriteCombo(out, kRolemap, "_rolemap");
    WriteCodePage(out, kCodePage, "_codepage");
    out.Set(QStringLiteral("_publish_points"), Main::SelectedPublishPoints(Item<QListWidget>(kPublishList)));
    const bool useDefault = IsDlgButtonChecked(kGridDefault) == BST_CHECKED || GetDlgItemText(kGridPath).isEmpty();
    out.Set(QStringLiteral("_grid_path"), useDefault ? DefaultGridPath() : GetDlgItemText(kGridPath));
    out.Set(QStringLiteral("_grid_where"), useDefault ? QString() : GetDlgItemText(kGridWhere));
    return out;
}

// ---- the defaults pages' shared part ----------------------------------------

CStripeDefaultsPage::CStripeDefaultsPage(const XDialogTemplate& description, const char* fieldPrefix, QWidget* parent)
    : CStripePropertiesPage(description, parent), prefix(QString::fromLatin1(fieldPrefix))
{}

QString CStripeDefaultsPage::DefaultField(const char* name) const
{
    return record.ChildText(prefix + QLatin1String(name));
}

void CStripeDefaultsPage::FillDefaults(const char16_t* choiceList, const char* choiceField, const QString& choiceSecond)
{
    templateFolder = Main::IsTemplateFolder(Field("_path"));
    const QString typeTemplate = Translate(QStringLiteral("type_template"));
    const QString own = Translate(QStringLiteral("own_template"));
    // Every list is asked for, a template folder's too (the window caches them).
    const IdNameList content = Main::FrameList(frame, u"GetContentTemplates");
    const IdNameList design = Main::FrameList(frame, u"GetDesignTemplates");
    const IdNameList choices = Main::FrameList(frame, choiceList);
    codePages = Main::FrameList(frame, u"GetCodepages");
    const IdNameList points = Main::FrameList(frame, u"GetPublishPoints");
    if (templateFolder) {
        for (int id : {1014, 1026, 1027, 1028, 1001})
            if (QWidget* w = GetDlgItem(id)) w->setEnabled(false);
    } else {
        SetDlgItemText(1014, DefaultField("urlmask"));
        Main::FillIdCombo(Item<QComboBox>(1026), content, Main::ReplyInt(DefaultField("ctpl_id")), typeTemplate, own);
        Main::FillIdCombo(Item<QComboBox>(1027), design, Main::ReplyInt(DefaultField("dtpl_id")), typeTemplate, own);
        FillCodePages(1028, DefaultField("codepage"));
        Main::FillPublishPoints(Item<QListWidget>(1001), points, DefaultField("publish_points"));
    }
    Main::FillIdCombo(Item<QComboBox>(1029), choices, Main::ReplyInt(DefaultField(choiceField)), typeTemplate,
                      choiceSecond);
}

void CStripeDefaultsPage::WriteDefaults(XmlElement& out, const char* choiceField) const
{
    const auto name = [this](const char* field) { return prefix + QLatin1String(field); };
    // A template folder's disabled fields are not written: empty texts
    // would wipe what the server holds.
    if (!templateFolder) {
        out.Set(name("urlmask"), GetDlgItemText(1014));
        out.Set(name("filemask"), GetDlgItemText(1014));
    }
    WriteCombo(out, 1026, name("ctpl_id"));
    WriteCombo(out, 1027, name("dtpl_id"));
    WriteCombo(out, 1029, name(choiceField));
    WriteCodePage(out, 1028, name("codepage"));
    if (!templateFolder) out.Set(name("publish_points"), Main::SelectedPublishPoints(Item<QListWidget>(1001)));
}

// ---- the new-folder defaults page -------------------------------------------

XDialogTemplate CStripePropertiesNewStripe::Description()
{
    using Row = Main::PageRow;
    XDialogTemplate d = PageFrame("IDD_MAIN_STRIPE_PROPERTIES_NEWSTRIPE");
    Main::AddPageTop(d, "folder_name_mask", 70);
    const int y =
        Main::AddPageGroup(d, "folder_paths", 1088, 40,
                           {{"folder_code_mask", 1093, Row::Edit, 1013}, {"folder_file_mask", 1094, Row::Edit, 1014}});
    Main::AddPageGroup(d, "folder_properties_templates", 1085, y,
                       {{"content_template", 1089, Row::Choice, 1026},
                        {"design_template", 1090, Row::Choice, 1027},
                        {"folder_charset", 1091, Row::Choice, 1028},
                        {"rolemap", 1092, Row::Choice, 1029}});
    Main::AddPublishPointsGroup(d);
    AddGridGroup(d, "properties_stripe_news_meta_path", "properties_stripe_news_meta_where");
    AddButtons(d);
    return d;
}

CStripePropertiesNewStripe::CStripePropertiesNewStripe(QWidget* parent)
    : CStripeDefaultsPage(Description(), "$folder_", parent)
{
    tabGroups = {{1088, 1085, 1093, 1094, 1089, 1090, 1091, 1092, 1013, 1014, 1026, 1027, 1028, 1029},
                 {1081, 1082, 1001},
                 {1069, 1079, 1080, 1083, 1084, 1048, 1046}};
    transparentIds = {1088, 1085, 1094, 1093, 1089, 1090, 1091, 1092, 1081, 1082, 1069, 1079, 1080, 1083, 1084};
}

bool CStripePropertiesNewStripe::OnInitDialog()
{
    XDialog::OnInitDialog();
    SetDlgItemText(1012, Field("$folder_namemask"));
    SetDlgItemText(1013, Field("$folder_codemask"));
    FillDefaults(u"GetRolemaps", "rolemap", Translate(QStringLiteral("role_not_defined")));
    const QString gridPath = Field("$folder_grid_path");
    SetDlgItemText(1048, gridPath);
    SetDlgItemText(1046, Field("$folder_grid_where"));
    SetGridMode(*this, (gridPath == DefaultGridPath() || gridPath.isEmpty()) && Field("$folder_grid_where").isEmpty());
    SetUpInnerTabs({QStringLiteral("properties_stripe_main_main_tab"), QStringLiteral("properties_stripe_main_pp_tab"),
                    QStringLiteral("properties_stripe_main_meta_tab")},
                   {1081, 1069});
    FinishInit();
    return true;
}

bool CStripePropertiesNewStripe::OnCommand(int id, int code, QWidget* control)
{
    return CStripePropertiesPage::OnCommand(id, code, control);
}

XmlElement CStripePropertiesNewStripe::GetRecord()
{
    XmlElement out;
    out.Set(QStringLiteral("$folder_namemask"), GetDlgItemText(1012));
    out.Set(QStringLiteral("$folder_codemask"), GetDlgItemText(1013));
    WriteDefaults(out, "rolemap");
    const bool useDefault = IsDlgButtonChecked(1083) == BST_CHECKED;
    out.Set(QStringLiteral("$folder_grid_path"), useDefault ? DefaultGridPath() : GetDlgItemText(1048));
    out.Set(QStringLiteral("$folder_grid_where"), useDefault ? QString() : GetDlgItemText(1046));
    return out;
}

// ---- the new-document defaults page -----------------------------------------

XDialogTemplate CStripePropertiesNewDocument::Description()
{
    using Row = Main::PageRow;
    XDialogTemplate d = PageFrame("IDD_MAIN_STRIPE_PROPERTIES_NEWDOCUMENT");
    Main::AddPageTop(d, "document_name_mask", 70);
    const int y = Main::AddPageGroup(d, "document_paths", 1070, 40, {{"document_file_mask", 1074, Row::Edit, 1014}});
    Main::AddPageGroup(d, "document_properties_templates", 1071, y,
                       {{"content_template", 1075, Row::Choice, 1026},
                        {"design_template", 1076, Row::Choice, 1027},
                        {"document_charset", 1077, Row::Choice, 1028},
                        {"status_default", 1095, Row::Choice, 1029}});
    Main::AddPublishPointsGroup(d);
    AddButtons(d);
    return d;
}

CStripePropertiesNewDocument::CStripePropertiesNewDocument(QWidget* parent)
    : CStripeDefaultsPage(Description(), "$document_", parent)
{
    tabGroups = {{1070, 1071, 1074, 1075, 1076, 1077, 1095, 1014, 1026, 1027, 1028, 1029}, {1081, 1082, 1001}};
    transparentIds = {1070, 1071, 1074, 1075, 1076, 1077, 1095, 1081, 1082};
}

bool CStripePropertiesNewDocument::OnInitDialog()
{
    XDialog::OnInitDialog();
    SetDlgItemText(1012, Field("$document_namemask"));
    FillDefaults(u"GetStatuses", "status", QString());
    SetUpInnerTabs({QStringLiteral("properties_stripe_main_main_tab"), QStringLiteral("properties_stripe_main_pp_tab")},
                   {1081});
    FinishInit();
    return true;
}

XmlElement CStripePropertiesNewDocument::GetRecord()
{
    XmlElement out;
    out.Set(QStringLiteral("$document_namemask"), GetDlgItemText(1012));
    WriteDefaults(out, "status");
    return out;
}
