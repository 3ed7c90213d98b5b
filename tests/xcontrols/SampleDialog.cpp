#include "tests/xcontrols/SampleDialog.h"
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

namespace {
enum {
    IDC_NAME = 1001,
    IDC_ADDRESS,
    IDC_SECURE,
    IDC_READONLY,
    IDC_READWRITE,
    IDC_TABS,
    IDC_PROGRESS,
    IDC_LIST,
    IDC_SAVE,
    IDC_DELETE,
    IDC_LONG,
    IDC_NOTE
};

XDialogTemplate Describe()
{
    XDialogTemplate t;
    t.name = QStringLiteral("IDD_SAMPLE");
    t.caption = QStringLiteral("Sample dialog");
    t.rect = QRect(0, 0, 330, 236);

    XControlTemplate server = XT::GroupBox("Server", -1, 7, 7, 200, 74);
    server.children = {
        XT::LText("Name:", -1, 15, 22, 40, 9),
        XT::EditText(IDC_NAME, 60, 20, 140, 12, ES_AUTOHSCROLL),
        XT::LText("Address:", -1, 15, 39, 40, 9),
        XT::ComboBox(IDC_ADDRESS, 60, 37, 140, 80, CBS_DROPDOWN),
        XT::AutoCheckBox("Use a secure connection", IDC_SECURE, 15, 57, 150, 10),
    };
    XControlTemplate mode = XT::GroupBox("Mode", -1, 215, 7, 108, 74);
    mode.children = {
        XT::AutoRadioButton("Read only", IDC_READONLY, 223, 22, 90, 10, WS_GROUP | WS_TABSTOP),
        XT::AutoRadioButton("Read and write", IDC_READWRITE, 223, 36, 90, 10),
        XT::Control("", IDC_PROGRESS, "msctls_progress32", 0, 223, 58, 90, 9),
    };
    t.controls = {
        server,
        mode,
        XT::Icon("IDI_INFORMATION", -1, 9, 88),
        XT::LText("Texts are translation keys; this sample shows them as plain words.", IDC_NOTE, 33, 90, 170, 18),
        XT::ListBox(IDC_LIST, 215, 88, 108, 34),
        XT::Control("", IDC_TABS, "SysTabControl32", WS_TABSTOP, 7, 126, 316, 64),
        XT::PushButton("Save [IDB_SAVE]", IDC_SAVE, 7, 215, 60, 14),
        XT::PushButton("Delete [IDB_DELETE]", IDC_DELETE, 71, 215, 60, 14, WS_DISABLED),
        XT::PushButton("A caption far too long for its button", IDC_LONG, 135, 215, 60, 14),
        XT::DefPushButton("OK [IDB_OK]", IDOK, 209, 215, 55, 14),
        XT::PushButton("Cancel [IDB_CANCEL]", IDCANCEL, 268, 215, 55, 14),
    };
    return t;
}
}  // namespace

SampleDialog::SampleDialog(QWidget* parent) : XDialog(Describe(), parent) {}

void SampleDialog::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDC_TABS, tabs);
    DDX_Control(dx, IDC_ADDRESS, address);
}

bool SampleDialog::OnInitDialog()
{
    XDialog::OnInitDialog();
    SetDlgItemText(IDC_NAME, QStringLiteral("Production server"));
    if (auto* c = Item<QComboBox>(IDC_ADDRESS)) {
        c->addItems({"https://content.example.org", "https://staging.example.org", "http://127.0.0.1:8080"});
        c->setCurrentIndex(0);
    }
    CheckDlgButton(IDC_SECURE, BST_CHECKED);
    CheckRadioButton(IDC_READONLY, IDC_READWRITE, IDC_READWRITE);
    if (auto* p = Item<QProgressBar>(IDC_PROGRESS)) p->setValue(60);
    if (auto* l = Item<QListWidget>(IDC_LIST)) l->addItems({"Documents", "Images", "Templates", "Users"});
    tabs.InsertItem(0, QStringLiteral("General"));
    tabs.InsertItem(1, QStringLiteral("Advanced"));
    tabs.InsertItem(2, QStringLiteral("A caption long enough to be cut at fifty characters by the strip"));
    tabs.SetCurSel(1);
    return true;
}
