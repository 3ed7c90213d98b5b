#include "Main/admin/UserProperties.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include <QLineEdit>
#include <QListWidget>

using namespace Main;

namespace {

void SetField(XmlElement& record, const QString& name, const QString& text)
{
    record.RemoveChildren(name);
    record.Add(name, text);
}

// The rights boxes of a page, in page order, from top to bottom at x.
void AddRightBoxes(XDialogTemplate& d, bool group, int x, int y)
{
    for (int i = 0; i < UserRightBoxCount(group); ++i) {
        const UserRightBox& b = UserRightBoxes()[size_t(i)];
        d.controls << XT::AutoCheckBox(QString::fromUtf16(b.textKey), b.boxId, x, y + 13 * i, 150, 10, WS_TABSTOP);
    }
}

void ShowRights(XDialog* page, UserRights rights, bool group)
{
    const std::vector<bool> checks = UserRightChecks(rights, group);
    for (size_t i = 0; i < checks.size(); ++i) page->CheckDlgButton(UserRightBoxes()[i].boxId, checks[i] ? 1 : 0);
}

UserRights CheckedRights(const XDialog* page, bool group)
{
    std::vector<bool> checks;
    for (int i = 0; i < UserRightBoxCount(group); ++i)
        checks.push_back(page->IsDlgButtonChecked(UserRightBoxes()[size_t(i)].boxId) != 0);
    return UserRightsFromChecks(checks, group);
}

void Message(XDialog* page, const char* key, int focusId)
{
    ModalSeam::MessageBox(page, page->Translate(QString::fromLatin1(key)), page->window()->windowTitle(), MB_OK);
    if (QWidget* w = page->GetDlgItem(focusId)) w->setFocus();
}

}  // namespace

// ---- the user page ------------------------------------------------------------

XDialogTemplate CUserPropertiesMain::Description()
{
    XDialogTemplate d;
    d.name = QStringLiteral("IDD_MAIN_USER_PROPERTIES_MAIN");
    d.rect = QRect(0, 0, 372, 258);
    d.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
    d.controls = {
        XT::LText(QStringLiteral("user_login"), -1, 10, 10, 80, 8),
        XT::EditText(kLoginId, 95, 8, 110, 12, ES_AUTOHSCROLL | WS_TABSTOP),
        XT::LText(QStringLiteral("user_realname"), -1, 10, 26, 80, 8),
        XT::EditText(kNameId, 95, 24, 110, 12, ES_AUTOHSCROLL | WS_TABSTOP),
        XT::LText(QStringLiteral("user_main_password"), -1, 10, 42, 80, 8),
        XT::EditText(kPasswordId, 95, 40, 110, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP),
        XT::LText(QStringLiteral("user_password_retry"), -1, 10, 58, 80, 8),
        XT::EditText(kRepeatId, 95, 56, 110, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP),
        XT::LText(QStringLiteral("user_password_hint"), -1, 10, 72, 200, 16),
        XT::GroupBox(QStringLiteral("user_main_rights"), -1, 10, 92, 196, 92),
        XT::GroupBox(QStringLiteral("groups"), -1, 214, 4, 150, 180),
        XT::ListBox(kGroupsId, 220, 16, 138, 162, LBS_MULTIPLESEL | WS_VSCROLL),
    };
    AddRightBoxes(d, false, 16, 104);
    return d;
}

CUserPropertiesMain::CUserPropertiesMain(QWidget* parent) : XDialog(Description(), parent) {}

bool CUserPropertiesMain::OnInitDialog()
{
    XDialog::OnInitDialog();
    // In the server's order, not sorted.
    if (auto* list = Item<QListWidget>(kGroupsId)) {
        list->clear();
        for (const IdNamePair& g : groups) {
            auto* item = new QListWidgetItem(g.name);
            item->setData(Qt::UserRole, g.id);
            list->addItem(item);
        }
    }
    return false;
}

void CUserPropertiesMain::ClearPasswords()
{
    for (int id : {kPasswordId, kRepeatId})
        if (auto* e = Item<QLineEdit>(id)) e->clear();
}

void CUserPropertiesMain::Load(const XmlElement& record)
{
    SetDlgItemText(kLoginId, record.ChildText("_login"));
    SetDlgItemText(kNameId, record.ChildText("_name"));
    ClearPasswords();
    ShowRights(this, ReadUserRights(record.ChildText("_rights")), false);
    if (auto* list = Item<QListWidget>(kGroupsId)) {
        list->clearSelection();
        const GroupList member = ReadGroupList(record.ChildText("_groups"));
        for (int i = 0; i < list->count(); ++i) {
            const int id = list->item(i)->data(Qt::UserRole).toInt();
            if (std::find(member.begin(), member.end(), id) != member.end()) list->item(i)->setSelected(true);
        }
    }
    if (QWidget* login = GetDlgItem(kLoginId)) login->setFocus();
}

int CUserPropertiesMain::Save(XmlElement& record, bool newRecord)
{
    const QString login = GetDlgItemText(kLoginId);
    if (login.isEmpty()) {
        Message(this, "user_no_login", kLoginId);
        return 0;
    }
    const QString password = GetDlgItemText(kPasswordId);
    const QString repeat = GetDlgItemText(kRepeatId);
    if (password.isEmpty() && repeat.isEmpty() && newRecord) {
        Message(this, "user_no_password", kPasswordId);
        return 0;
    }
    if (password != repeat) {
        Message(this, "user_passwords_dont_match", kPasswordId);
        return 0;
    }
    SetField(record, QStringLiteral("_login"), login);
    SetField(record, QStringLiteral("_name"), GetDlgItemText(kNameId));
    // Both empty: the stored password stays as it is.
    if (!password.isEmpty()) SetField(record, QStringLiteral("_password"), password);
    GroupList member;
    if (auto* list = Item<QListWidget>(kGroupsId))
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) member.push_back(list->item(i)->data(Qt::UserRole).toInt());
    SetField(record, QStringLiteral("_groups"), WriteGroupList(member));
    SetField(record, QStringLiteral("_rights"), WriteUserRights(CheckedRights(this, false), false));
    return 1;
}

// ---- the group page -----------------------------------------------------------

XDialogTemplate CGroupPropertiesMain::Description()
{
    XDialogTemplate d;
    d.name = QStringLiteral("IDD_MAIN_GROUP_PROPERTIES_MAIN");
    d.rect = QRect(0, 0, 372, 258);
    d.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
    d.controls = {
        XT::GroupBox(QStringLiteral("group_name"), -1, 10, 4, 196, 30),
        XT::EditText(kNameId, 16, 16, 184, 12, ES_AUTOHSCROLL | WS_TABSTOP),
        XT::GroupBox(QStringLiteral("user_main_rights"), -1, 10, 40, 196, 80),
    };
    AddRightBoxes(d, true, 16, 52);
    return d;
}

CGroupPropertiesMain::CGroupPropertiesMain(QWidget* parent) : XDialog(Description(), parent) {}

bool CGroupPropertiesMain::OnInitDialog()
{
    XDialog::OnInitDialog();
    if (QWidget* name = GetDlgItem(kNameId)) name->setFocus();
    return false;
}

void CGroupPropertiesMain::Load(const XmlElement& record)
{
    SetDlgItemText(kNameId, record.ChildText("_name"));
    ShowRights(this, ReadUserRights(record.ChildText("_rights")), true);
    if (QWidget* name = GetDlgItem(kNameId)) name->setFocus();
}

int CGroupPropertiesMain::Save(XmlElement& record)
{
    const QString name = GetDlgItemText(kNameId);
    if (name.isEmpty()) {
        Message(this, "group_no_name", kNameId);
        return 0;
    }
    SetField(record, QStringLiteral("_name"), name);
    SetField(record, QStringLiteral("_login"), name);
    SetField(record, QStringLiteral("_rights"), WriteUserRights(CheckedRights(this, true), true));
    return 1;
}

// ---- the sheet ----------------------------------------------------------------

XDialogTemplate CUserProperties::Description()
{
    XDialogTemplate d;
    d.name = QStringLiteral("IDD_MAIN_USER_PROPERTIES");
    d.caption = QStringLiteral("user_properties");
    d.rect = QRect(0, 0, 388, 300);
    d.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.controls = {
        XT::Control(QString(), CPropertiesTabCtrl::kControlId, QStringLiteral("SysTabControl32"), WS_CHILD | WS_VISIBLE,
                    4, 4, 380, 274),
        XT::DefPushButton(QStringLiteral("ok"), IDOK, 278, 282, 50, 14, WS_GROUP),
        XT::PushButton(QStringLiteral("cancel"), IDCANCEL, 332, 282, 50, 14),
    };
    return d;
}

CUserProperties::CUserProperties(QWidget* parent, EmbeddedViewBus viewBus)
    : XDialog(Description(), parent), bus(viewBus)
{}

CUserProperties::~CUserProperties() = default;

void CUserProperties::DoDataExchange(XDataExchange& dx)
{
    XDialog::DoDataExchange(dx);
    DDX_Control(dx, CPropertiesTabCtrl::kControlId, tabs);
    DDX_Control(dx, IDOK, okButton);
    DDX_Control(dx, IDCANCEL, cancelButton);
}

bool CUserProperties::OnInitDialog()
{
    XDialog::OnInitDialog();
    pages.clear();
    if (isGroup) {
        groupPage = std::make_unique<CGroupPropertiesMain>(this);
        groupPage->frameHandle = frameHandle;
        groupPage->Create(this);
        pages.push_back({Translate(QStringLiteral("properties")), groupPage.get()});
        setWindowTitle(Translate(QStringLiteral("group_properties")));
    } else {
        userPage = std::make_unique<CUserPropertiesMain>(this);
        userPage->groups = groups;
        userPage->frameHandle = frameHandle;
        userPage->Create(this);
        pages.push_back({Translate(QStringLiteral("properties")), userPage.get()});
        setWindowTitle(Translate(QStringLiteral("user_properties")));
    }
    aclPage = std::make_unique<CUserPropertiesAcl>(this, bus);
    aclPage->frameHandle = frameHandle;
    aclPage->Create(this);
    pages.push_back({Translate(QStringLiteral("user_tab_access")), aclPage.get()});
    // Hidden for good until their tab is chosen: a page made before the sheet
    // is shown would otherwise be shown with it, over the first one.
    for (const TabPage& p : pages) {
        p.page->hide();
        p.page->setEnabled(false);
    }
    tabs.SetPages(pages);
    if (recordId != 0) Load();
    // The pages set their first field's focus while they were hidden, which
    // does not hold: the sheet would start on its default button and the
    // first keys typed into a new record would be lost (a blank pressing it).
    if (!readFailed) {
        XDialog* page = groupPage ? static_cast<XDialog*>(groupPage.get()) : userPage.get();
        const int first = groupPage ? CGroupPropertiesMain::kNameId : CUserPropertiesMain::kLoginId;
        if (QWidget* field = page->GetDlgItem(first)) field->setFocus();
    }
    return false;
}

void CUserProperties::Load()
{
    DialogRequest read;
    read.session = sessionHandle;
    read.command = QStringLiteral("ReadUser");
    read.value = recordId;
    const DialogReply reply = read.Run(this);
    if (!reply.ok) {
        // Nothing was read, so nothing may be written: an empty form would
        // take the user's rights, groups and folder access away.
        readFailed = true;
        ModalSeam::MessageBox(this, QStringLiteral("Error executing script: ReadUser"), windowTitle(), MB_OK);
        if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(false);
        for (QWidget* page : {static_cast<QWidget*>(userPage.get()), static_cast<QWidget*>(groupPage.get()),
                              static_cast<QWidget*>(aclPage.get())})
            if (page) page->setEnabled(false);
        return;
    }
    const XmlElement record(reply.text);
    aclPage->ParseAcl(record.ChildText("_acl"));
    if (groupPage) groupPage->Load(record);
    if (userPage) userPage->Load(record);
}

void CUserProperties::OnOK()
{
    if (readFailed) return;
    XmlElement record;
    record.SetName(QStringLiteral("root"));
    record.Add(QStringLiteral("_acl"), aclPage->BuildAcl());
    const int accepted = groupPage ? groupPage->Save(record) : userPage->Save(record, recordId == 0);
    if (!accepted) return;

    DialogRequest write;
    write.session = sessionHandle;
    write.text = record.ToString();
    // The session hands the record back with the password's digest in it:
    // that text is shown nowhere.
    if (recordId != 0) {
        write.command = QStringLiteral("WriteUser");
        write.value = recordId;
        write.success = [](int status) { return status == 1; };
    } else {
        write.command = QStringLiteral("CreateUser");
        write.value = isGroup ? 1 : 0;
        write.success = [](int status) { return status >= 1; };
    }
    DialogReply reply = write.Run(this);
    write.text.clear();
    reply.text.clear();
    if (!reply.ok) {
        Main::ShowErrorBox(
            this, recordId != 0 ? QStringLiteral("error_user_save") : QStringLiteral("error_user_create"), QString());
        return;
    }
    if (recordId == 0) recordId = reply.status;
    if (userPage) userPage->ClearPasswords();
    EndDialog(IDOK);
}

void CUserProperties::OnCancel()
{
    if (userPage) userPage->ClearPasswords();
    XDialog::OnCancel();
}
