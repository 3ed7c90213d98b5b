#include "Vellamor/properties/PropertiesGridControl.h"
#include "Vellamor/properties/PropertiesFamily.h"
#include "Vellamor/widgets/DialogFrame.h"

XDialogTemplate PropertiesGridControlDialog::Description()
{
    constexpr std::uint32_t line = ES_AUTOHSCROLL;
    XDialogTemplate d = DialogFrame::Make("5031", "grid_control_edit", 300, 220, DS_CENTER);
    // clang-format off
    d.controls << XT::LText(QStringLiteral("name"), -1, 7, 7, 140, 8)
               << XT::EditText(kNameField, 7, 17, 140, 14, line)
               << XT::LText(QStringLiteral("code"), -1, 153, 7, 140, 8)
               << XT::EditText(kCodeField, 153, 17, 140, 14, line)
               << XT::LText(QStringLiteral("columns"), -1, 7, 38, 140, 8)
               << XT::ListBox(kColumnList, 7, 48, 140, 120, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP)
               << XT::PushButton(QStringLiteral("up"), kUp, 7, 172, 28, 14)
               << XT::PushButton(QStringLiteral("down"), kDown, 37, 172, 28, 14)
               << XT::PushButton(QStringLiteral("add"), kAdd, 67, 172, 40, 14)
               << XT::PushButton(QStringLiteral("delete"), kDelete, 109, 172, 38, 14)
               << XT::LText(QStringLiteral("column_name"), -1, 153, 48, 140, 8)
               << XT::EditText(kColumnName, 153, 58, 140, 14, line)
               << XT::LText(QStringLiteral("column_code"), -1, 153, 77, 140, 8)
               << XT::EditText(kColumnCode, 153, 87, 140, 14, line)
               << XT::LText(QStringLiteral("column_data"), -1, 153, 106, 140, 8)
               << XT::EditText(kColumnData, 153, 116, 140, 30, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL)
               << XT::LText(QStringLiteral("column_type"), -1, 153, 150, 140, 8)
               << XT::ComboBox(kColumnType, 153, 160, 140, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
               << XT::PushButton(QStringLiteral("access"), kAccessButton, 7, 199, 60, 14);
    // clang-format on
    DialogFrame::AddOkCancel(d, 199);
    return d;
}

PropertiesGridControlDialog::PropertiesGridControlDialog(QWidget* parent) : XDialog(Description(), parent) {}

void PropertiesGridControlDialog::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, kNameField, description);
    DDX_Text(dx, kCodeField, code);
    DDX_Text(dx, kColumnName, columnName);
    DDX_Text(dx, kColumnCode, columnCode);
    DDX_Text(dx, kColumnData, columnData);
}

bool PropertiesGridControlDialog::OnCommand(int id, int notifyCode, QWidget* control)
{
    if (notifyCode == BN_CLICKED) {
        if (id == kUp || id == kDown || id == kAdd || id == kDelete) return true;
        if (id == kAccessButton) Properties::EditAccessText(this, ownerHandle, acl);
    }
    return XDialog::OnCommand(id, notifyCode, control);
}
