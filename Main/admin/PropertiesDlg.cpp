#include "Main/admin/PropertiesDlg.h"
#include "bus/HelpPages.h"
#include "Main/MainBus.h"
#include "Main/admin/PropertiesUserAdd.h"
#include "Main/admin/UserProperties.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/SheetSave.h"
#include "bus/BusGlue.h"
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>

using namespace Main;

namespace {

int FrameValue(BusHandle frame, const char16_t* command)
{
    if (!frame) return 0;
    DataStruct in = MakeCommand(command);
    DataStruct out = in;
    out.value = 0;
    return Bus::Send(frame, &in, &out) ? out.value : 0;
}

}  // namespace

// ---- the users and groups page --------------------------------------------------

XDialogTemplate CPropertiesUsers::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_PROPERTIES_USERS"), QString(), 290, 196,
                                   WS_CHILD | DS_CONTROL | DS_SETFONT);
    d.controls = {
        XT::GroupBox(QStringLiteral("users"), 1019, 6, 4, 136, 166),
        XT::ListBox(kUsersId, 12, 16, 124, 148, LBS_SORT | WS_VSCROLL),
        XT::GroupBox(QStringLiteral("groups"), 1020, 148, 4, 136, 166),
        XT::ListBox(kGroupsId, 154, 16, 124, 148, LBS_SORT | WS_VSCROLL),
        XT::PushButton(QStringLiteral("user_add"), kAddId, 6, 176, 54, 14),
        XT::PushButton(QStringLiteral("user_delete"), kDeleteId, 64, 176, 54, 14),
        XT::PushButton(QStringLiteral("properties"), kPropertiesId, 122, 176, 54, 14),
        XT::PushButton(QStringLiteral("close"), IDCANCEL, 230, 176, 54, 14),
    };
    return d;
}

CPropertiesUsers::CPropertiesUsers(QWidget* parent) : XDialog(Description(), parent) {}

void CPropertiesUsers::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDCANCEL, closeButton);
    DDX_Control(dx, kAddId, addButton);
    DDX_Control(dx, kDeleteId, deleteButton);
    DDX_Control(dx, kPropertiesId, propertiesButton);
}

bool CPropertiesUsers::OnInitDialog()
{
    XDialog::OnInitDialog();
    ReadUsers(-1);
    ReadGroups(-1);
    serverVersion = FrameValue(frameHandle, u"GetServerVersion");
    if (QWidget* users = GetDlgItem(kUsersId)) users->setFocus();
    userRights = FrameValue(frameHandle, u"GetUserRights");
    if (QWidget* users = GetDlgItem(kUsersId)) users->setEnabled(userRights & UserRight::CreateUsers);
    if (QWidget* list = GetDlgItem(kGroupsId)) list->setEnabled(userRights & UserRight::CreateGroups);
    for (int id : {kUsersId, kGroupsId})
        if (auto* list = Item<QListWidget>(id)) {
            list->viewport()->installEventFilter(this);
            list->installEventFilter(this);  // keys typed inside the list
        }
    SetActiveList(kUsersId);
    return false;
}

namespace {

// A key typed in a list that picks in it (an arrow, a letter, Space …), not
// one that passes through it on the way elsewhere or ends the dialog.
bool PicksInList(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Menu:
    case Qt::Key_F1: return false;
    default: return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }
}

}  // namespace

bool CPropertiesUsers::eventFilter(QObject* watched, QEvent* event)
{
    // The buttons act on the list the user last picked in, by a press on it
    // or a key typed in it; the focus passing through a list by Tab changes
    // neither which list that is nor what either one has selected.
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool key = event->type() == QEvent::KeyPress && PicksInList(static_cast<QKeyEvent*>(event));
    if (press || key)
        for (int id : {kUsersId, kGroupsId})
            if (auto* list = Item<QListWidget>(id); list && watched == (press ? list->viewport() : list))
                if (press || id != activeList) SetActiveList(id);
    return XDialog::eventFilter(watched, event);
}

void CPropertiesUsers::SetActiveList(int id)
{
    activeList = id;
    // The list the buttons act on carries a frame of its own, and only it
    // shows a selection: a user and a group marked at once would leave open
    // which of them Delete or Properties takes.
    for (int listId : {kUsersId, kGroupsId})
        if (auto* list = Item<QListWidget>(listId)) {
            const bool active = listId == id;
            list->setFrameShape(active ? QFrame::Box : QFrame::StyledPanel);
            list->setLineWidth(active ? 2 : 1);
            if (!active) {
                list->clearSelection();
                list->setCurrentItem(nullptr);
            }
        }
}

void CPropertiesUsers::ReadList(int listId, int selectId)
{
    auto* list = Item<QListWidget>(listId);
    if (!list) return;
    list->clear();
    const bool users = listId == kUsersId;
    DialogRequest read;
    read.session = sessionHandle;
    read.command = QStringLiteral("ReadUserList");
    read.text = users ? QStringLiteral("users") : QStringLiteral("groups");
    read.success = [](int) { return true; };  // an empty or failed list stays empty
    const DialogReply reply = read.Run(this);
    const XmlElement root(reply.text);
    if (!users) groups.clear();
    for (const XmlElement& e : root.children) {
        const int id = DecimalValue(e.ChildText("_id"));
        const QString text = e.ChildText(users ? "_login" : "_name");
        auto* item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, id);
        list->addItem(item);
        if (!users) groups.push_back({id, text});
    }
    for (int i = 0; i < list->count(); ++i)
        if (selectId != -1 && list->item(i)->data(Qt::UserRole).toInt() == selectId) {
            list->setCurrentRow(i);
            break;
        }
}

void CPropertiesUsers::ReadUsers(int selectId) { ReadList(kUsersId, selectId); }
void CPropertiesUsers::ReadGroups(int selectId) { ReadList(kGroupsId, selectId); }

int CPropertiesUsers::SelectedId(int listId) const
{
    const auto* list = Item<QListWidget>(listId);
    if (!list) return -1;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->data(Qt::UserRole).toInt();
}

std::optional<int> CPropertiesUsers::RunRecordDialog(bool group, int id)
{
    if (serverVersion < kSheetVersion) {
        for (;;) {
            std::unique_ptr<CPropertiesAddBase> dialog;
            if (group) {
                dialog = std::make_unique<CPropertiesGroupAdd>(this);
            } else {
                auto user = std::make_unique<CPropertiesUserAdd>(this);
                user->groups = groups;
                dialog = std::move(user);
            }
            dialog->sessionHandle = sessionHandle;
            dialog->recordId = id == 0 ? -1 : id;
            const int result = dialog->DoModal();
            // Reload from the conflict box: the dialog opens anew over the
            // server's copy.
            if (result == Main::kReloadSheet) continue;
            if (result != IDOK) return std::nullopt;
            return dialog->recordId;
        }
    }
    CUserProperties sheet(this);
    sheet.frameHandle = frameHandle;
    sheet.sessionHandle = sessionHandle;
    sheet.groups = groups;
    sheet.isGroup = group ? 1 : 0;
    sheet.recordId = id;
    if (sheet.DoModal() != IDOK) return std::nullopt;
    return sheet.recordId;
}

void CPropertiesUsers::OnAdd()
{
    const bool users = activeList == kUsersId;
    const UserRights needed = users ? UserRight::CreateUsers : UserRight::CreateGroups;
    if (!(userRights & needed)) return;
    if (const std::optional<int> id = RunRecordDialog(!users, 0)) users ? ReadUsers(*id) : ReadGroups(*id);
}

void CPropertiesUsers::OnProperties()
{
    const int id = SelectedId(activeList);
    if (id == -1) return;
    const bool users = activeList == kUsersId;
    if (const std::optional<int> written = RunRecordDialog(!users, id)) users ? ReadUsers(id) : ReadGroups(id);
}

void CPropertiesUsers::OnDelete()
{
    const int id = SelectedId(activeList);
    if (id == -1) return;
    const bool users = activeList == kUsersId;
    const QString text =
        Translate(users ? QStringLiteral("user_delete_confirm") : QStringLiteral("group_delete_confirm"));
    const QString caption = Translate(users ? QStringLiteral("user_delete") : QStringLiteral("group_delete"));
    if (ModalSeam::MessageBox(this, text, caption, MB_OKCANCEL) != IDOK) return;
    DialogRequest remove;
    remove.session = sessionHandle;
    remove.command = QStringLiteral("DeleteUser");
    remove.value = id;
    remove.value2 = 1;
    // A record the server kept shows up again below; why it kept it is told.
    remove.errorKey = users ? QStringLiteral("error_user_delete") : QStringLiteral("error_group_delete");
    remove.Run(this);
    users ? ReadUsers(-1) : ReadGroups(-1);
}

bool CPropertiesUsers::OnCommand(int id, int code, QWidget* control)
{
    if (code == BN_CLICKED) {
        if (id == kAddId) OnAdd();
        if (id == kDeleteId) OnDelete();
        if (id == kPropertiesId) OnProperties();
    }
    return XDialog::OnCommand(id, code, control);
}

void CPropertiesUsers::OnCancel()
{
    // Close, or Esc on the page: the whole sheet ends.
    if (auto* sheet = qobject_cast<XDialog*>(parentWidget())) sheet->EndDialog(IDCANCEL);
}

// ---- the sheet --------------------------------------------------------------------

XDialogTemplate CPropertiesDlg::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_PROPERTIES"), QStringLiteral("user_settings"), 302, 222, XT::kCentered);
    d.controls = {
        XT::Control(QString(), CPropertiesTabCtrl::kControlId, QStringLiteral("SysTabControl32"), WS_CHILD | WS_VISIBLE,
                    4, 4, 294, 214),
    };
    return d;
}

CPropertiesDlg::CPropertiesDlg(QWidget* frame) : XDialog(Description(), frame) {}

CPropertiesDlg::~CPropertiesDlg() = default;

void CPropertiesDlg::DoDataExchange(XDataExchange& dx) { DDX_Control(dx, CPropertiesTabCtrl::kControlId, tabs); }

bool CPropertiesDlg::OnInitDialog()
{
    Main::SetHelpPage(HelpPages::Page(HelpPages::kUsersAndGroups));
    XDialog::OnInitDialog();
    usersPage = std::make_unique<CPropertiesUsers>(this);
    usersPage->sessionHandle = sessionHandle;
    usersPage->frameHandle = frameHandle;
    usersPage->Create(this);
    pages.clear();
    pages.push_back({Translate(QStringLiteral("users")), usersPage.get()});
    tabs.SetPages(pages);
    return false;
}
