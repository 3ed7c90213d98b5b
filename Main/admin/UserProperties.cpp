/*
 * A tabbed sheet edits one user or one group, with a properties page chosen by kind and an access
 * page beside it. Loading keeps two texts: the record as the server sent it, and the record as the
 * filled controls give it back. OK collects the controls again and compares them with the second
 * text to find what the user changed. For an existing record it then reads the server's copy anew,
 * settles conflicts and writes the merged fields; a new record is sent as entered.
 */
#include "Main/admin/UserProperties.h"
#include "Main/admin/UserFields.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/dialogs/ConflictBox.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/model/RecordValues.h"

using namespace Main;

namespace {

// The rights boxes of a page, in page order, from top to bottom at x.
void AddRightBoxes(XDialogTemplate& d, bool group, int x, int y)
{
    // Both kinds of page take their boxes from the start of one table, each with its own count.
    // Box i stands 13 units below the one before: from y 52 they are at 52, 65, 78 and so on.
    for (int i = 0; i < UserRightBoxCount(group); ++i) {
        const UserRightBox& b = UserRightBoxes()[size_t(i)];
        d.controls << XT::AutoCheckBox(QString::fromUtf16(b.textKey), b.boxId, x, y + 13 * i, 150, 10, WS_TABSTOP);
    }
}

// Entry i of the checks belongs to row i of the box table, the same pairing CheckedRights uses.
// The two must keep it alike, or rights would be written back under the wrong box.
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

}  // namespace

// ---- the user page ------------------------------------------------------------

XDialogTemplate CUserPropertiesMain::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_USER_PROPERTIES_MAIN"), QString(), 372, 258,
                                   WS_CHILD | DS_CONTROL | DS_SETFONT);
    // The first edit is at 8 and the step is 16, so the last one spans 56 to 68 and the hint below
    // can start at 72.
    d.controls = UserFieldControls({10, 80, 95, 110, 8, 16});
    d.controls << QList<XControlTemplate>{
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
    // The groups must be in place before the page is created, because the list is filled from them
    // only here.
    FillGroupList(this, groups);
    return false;
}

void CUserPropertiesMain::ClearPasswords() { ClearPasswordFields(this); }

// This also runs when the sheet is reloaded after a conflict, and then replaces what was typed.
// The password edits are emptied so that the sheet's snapshot, taken afterwards, holds no
// "_password"; one typed later therefore shows up as a change.
void CUserPropertiesMain::Load(const XmlElement& record)
{
    ShowUserFields(this, record);
    ClearPasswords();
    ShowRights(this, ReadUserRights(record.ChildText("_rights")), false);
    if (QWidget* login = GetDlgItem(kLoginId)) login->setFocus();
}

// Gives 0 after a refused entry and 1 otherwise. Collect sets the checked fields a second time,
// which SetRecordField makes harmless, and adds the rights.
int CUserPropertiesMain::Save(XmlElement& record, bool newRecord)
{
    static constexpr UserEntryMessages kMessages = {"user_no_login", "user_passwords_dont_match", "user_no_password"};
    if (!SaveUserFields(this, record, newRecord, kMessages)) return 0;
    Collect(record);
    return 1;
}

// Collects without checking, so the sheet can also use it to record what the controls show right
// after loading.
void CUserPropertiesMain::Collect(XmlElement& record) const
{
    TakeUserFields(this, record);
    SetRecordField(record, QStringLiteral("_rights"), WriteUserRights(CheckedRights(this, false), false));
}

// ---- the group page -----------------------------------------------------------

XDialogTemplate CGroupPropertiesMain::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_GROUP_PROPERTIES_MAIN"), QString(), 372, 258,
                                   WS_CHILD | DS_CONTROL | DS_SETFONT);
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

// An empty name is the only entry refused for a group.
int CGroupPropertiesMain::Save(XmlElement& record)
{
    const QString name = GetDlgItemText(kNameId);
    if (name.isEmpty()) {
        RefuseEntry(this, "group_no_name", kNameId);
        return 0;
    }
    Collect(record);
    return 1;
}

void CGroupPropertiesMain::Collect(XmlElement& record) const
{
    const QString name = GetDlgItemText(kNameId);
    // A group has one name edit, and its text goes into both "_name" and "_login", so renaming a
    // group changes two fields.
    SetRecordField(record, QStringLiteral("_name"), name);
    SetRecordField(record, QStringLiteral("_login"), name);
    SetRecordField(record, QStringLiteral("_rights"), WriteUserRights(CheckedRights(this, true), true));
}

// ---- the sheet ----------------------------------------------------------------

XDialogTemplate CUserProperties::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_USER_PROPERTIES"), QStringLiteral("user_properties"), 388,
                                   300, XT::kCentered);
    d.controls = {
        XT::Control(QString(), CPropertiesTabCtrl::kControlId, QStringLiteral("SysTabControl32"), WS_CHILD | WS_VISIBLE,
                    4, 4, 380, 274),
    };
    d.controls << XT::OkCancel(278, 332, 282, 50, 14, WS_GROUP);
    return d;
}

CUserProperties::CUserProperties(QWidget* parent, EmbeddedViewBus viewBus)
    : XDialog(Description(), parent), bus(viewBus)
{}

CUserProperties::~CUserProperties() = default;

void CUserProperties::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, CPropertiesTabCtrl::kControlId, tabs);
    DDX_Control(dx, IDOK, okButton);
    DDX_Control(dx, IDCANCEL, cancelButton);
}

// Exactly one of groupPage and userPage is made, depending on isGroup, and the other stays null.
// The rest of the sheet tells the two kinds apart by testing these pointers. The access page is
// made for both.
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
        // The page's fields are handed over before Create, because its OnInitDialog needs them.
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
    // Id 0 means a new record: nothing is read, the pages stay empty and OnOK creates it.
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
    XmlElement record;
    if (!ReadUserRecord(this, sessionHandle, recordId, record)) {
        // Nothing was read, so nothing may be written: an empty form would
        // take the user's rights, groups and folder access away.
        readFailed = true;
        if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(false);
        for (QWidget* page : {static_cast<QWidget*>(userPage.get()), static_cast<QWidget*>(groupPage.get()),
                              static_cast<QWidget*>(aclPage.get())})
            if (page) page->setEnabled(false);
        return;
    }
    // Keeps the server's own text as the base for finding what others changed since. It is not
    // compared with the controls directly, as they may write the same values in another form.
    m_read = record.ToString();
    aclPage->ParseAcl(record.ChildText("_acl"));
    if (groupPage) groupPage->Load(record);
    if (userPage) userPage->Load(record);
    // Must come after all pages are loaded, since it reads the controls back. OnOK measures the
    // user's changes against this text.
    m_shown = Collect().ToString();
}

// Gives each differing field the caption the user knows from the pages, less any colon, so
// "Login:" would become "Login". The password is flagged as hidden for the question box. A field
// not in the table keeps the label it came with.
Main::FieldDifferences CUserProperties::Labelled(Main::FieldDifferences fields) const
{
    struct Label {
        const char* field;
        const char* key;
    };
    // clang-format off
    static constexpr Label kLabels[] = {
        {"_login", "user_login"}, {"_name", "user_realname"}, {"_password", "user_main_password"},
        {"_groups", "groups"}, {"_rights", "user_main_rights"}, {"_acl", "user_tab_access"},
    };
    // clang-format on
    for (Main::FieldDifference& f : fields) {
        // A group's "_name" takes its own caption; the key set here also stops the table below
        // from replacing it.
        const char* key = groupPage && f.field == u"_name" ? "group_name" : nullptr;
        for (const Label& l : kLabels)
            if (!key && f.field == QLatin1String(l.field)) key = l.key;
        if (key) f.label = Translate(QString::fromLatin1(key)).remove(u':');
        f.hidden = f.field == u"_password";
    }
    return fields;
}

// Must build the record in the same order as OnOK does, access first and then the page's fields,
// because the two are compared as text.
XmlElement CUserProperties::Collect() const
{
    XmlElement record;
    record.SetName(QStringLiteral("root"));
    record.Add(QStringLiteral("_acl"), aclPage->BuildAcl());
    if (groupPage)
        groupPage->Collect(record);
    else if (userPage)
        userPage->Collect(record);
    return record;
}

void CUserProperties::OnOK()
{
    // The button is already disabled after a failed read; this also stops an OK that arrives
    // another way.
    if (readFailed) return;
    XmlElement record;
    record.SetName(QStringLiteral("root"));
    record.Add(QStringLiteral("_acl"), aclPage->BuildAcl());
    // For a user, the last argument tells the entry check whether the record is new. A refusal has
    // already shown its message and set the focus, so the sheet just stays open.
    const int accepted = groupPage ? groupPage->Save(record) : userPage->Save(record, recordId == 0);
    if (!accepted) return;
    // An unchanged OK sends nothing.
    if (recordId != 0 && record.ToString() == m_shown) {
        if (userPage) userPage->ClearPasswords();
        EndDialog(IDOK);
        return;
    }

    XmlElement written = record;
    if (recordId != 0) {
        // The sheet holds no lock: while it waited for the user (the
        // session's key may have ended and a new login begun) somebody else
        // may have changed the record. Only what this sheet's user changed
        // goes over the server's copy as it is now; where both changed the
        // same field the user is asked first.
        XmlElement now;
        if (!ReadUserRecord(this, sessionHandle, recordId, now, QStringLiteral("error_user_save"))) return;
        // Holds only the fields whose value differs from what the sheet first showed. If the user
        // ticked one right and nothing else, that is "_rights" alone.
        const XmlElement changed = Main::ChangedFields(XmlElement(m_shown), record);
        // Compares the copy read at loading with the one read now. A field that somebody else
        // altered but this user left alone is no conflict.
        const Main::ChangesOverCopy merged = Main::PutChangesOverCopy(XmlElement(m_read), now, changed);
        if (!merged.conflicts.isEmpty()) {
            Main::ConflictQuestion question;
            question.caption = Translate(QStringLiteral("conflict_caption"));
            question.message = Translate(QStringLiteral("user_changed_meanwhile"));
            question.fields = Labelled(merged.conflicts);
            switch (Main::AskConflict(this, question)) {
            case Main::ConflictChoice::Overwrite: break;
            case Main::ConflictChoice::Reload:
                // The server's record in place of the entries.
                if (Main::ConfirmReload(this, question.caption)) Load();
                return;
            case Main::ConflictChoice::Cancel: return;
            }
        }
        // In the sheet's own shape: each field it did not change as the
        // server holds it now.
        XmlElement kept;
        // If the user changed only "_name", the login, groups, rights and access come from the
        // server's copy. Fields the sheet does not have are left out, and so is a "_password" in
        // that copy when none was typed, since record then lacks the field.
        for (const XmlElement& field : now.children)
            if (record.Find(field.name) && !changed.Find(field.name)) kept.AddChild(field);
        written = Main::WithChangedFields(record, kept);
    }
    // The session hands the record back with the password's digest in it:
    // that text is shown nowhere.
    const DialogReply reply = WriteUserRecord(this, sessionHandle, written, recordId == 0, recordId, isGroup != 0);
    // After a failed write the sheet stays open with the entries, typed passwords included, so OK
    // can be tried again.
    if (!reply.ok) {
        Main::ShowErrorBox(
            this, recordId != 0 ? QStringLiteral("error_user_save") : QStringLiteral("error_user_create"), QString());
        return;
    }
    // A successful create returns the new id as its status, and the owner can read it here once
    // the sheet has closed.
    if (recordId == 0) recordId = reply.status;
    if (userPage) userPage->ClearPasswords();
    EndDialog(IDOK);
}

void CUserProperties::OnCancel()
{
    // Typed passwords are emptied on cancelling too, as on both ways OnOK closes the sheet.
    if (userPage) userPage->ClearPasswords();
    XDialog::OnCancel();
}
