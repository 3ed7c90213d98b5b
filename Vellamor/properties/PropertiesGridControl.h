#pragma once
// The grid field's dialog: its caption, code and access list. The column
// editor is laid out but does nothing yet: its list and type list stay
// empty, its fields are not read back and its buttons change nothing, so the
// field's column definitions come back exactly as they went in. There is no
// test at OK: the grid's code is taken as typed.
#include "Vellamor/controls/TGridControl.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XDialogTemplate.h"

class PropertiesGridControlDialog : public XDialog, public PropertiesGridControl {
    Q_OBJECT
public:
    static constexpr int kNameField = 5017;
    static constexpr int kCodeField = 5001;
    static constexpr int kColumnList = 5050;
    static constexpr int kColumnName = 5018;
    static constexpr int kColumnCode = 5020;
    static constexpr int kColumnData = 5019;
    static constexpr int kColumnType = 5022;
    static constexpr int kUp = 5004, kDown = 5051, kAdd = 5052, kDelete = 5053;
    static constexpr int kAccessButton = 5010;

    explicit PropertiesGridControlDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    int DoModal() override { return XDialog::DoModal(); }

    // The column editor's fields, exchanged with their edits only.
    QString columnName;
    QString columnCode;
    QString columnData;

protected:
    void DoDataExchange(XDataExchange& dx) override;
    bool OnCommand(int id, int code, QWidget* control) override;
};
