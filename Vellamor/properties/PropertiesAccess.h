#pragma once
// The access rights of a template control: every user and group of the
// server in a grid (a "Grid" view of the dialog's own) with a read and a
// write box per row. The caller names the window that answers "GetUsers",
// fills accessMap (AccessMap::Parse of the control's "acl"), runs the dialog
// and, on IDOK, takes GetAccessText as the new "acl". Write always comes with
// read: ticking write ticks read, unticking read unticks write.
#include "Vellamor/properties/AccessMap.h"
#include "bus/Catcher.h"
#include "xcontrols/EmbeddedView.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XDialogTemplate.h"
#include <QRect>
#include <map>

class CPropertiesAccess : public XDialog, public CCatcher {
    Q_OBJECT
public:
    static constexpr int kGrantAll = 5004;
    // Where the grid lies, in pixels.
    static constexpr QRect kGridRect{10, 10, 350, 150};
    enum Column { kUserColumn = 0, kReadColumn = 1, kWriteColumn = 2 };

    explicit CPropertiesAccess(QWidget* parent = nullptr, EmbeddedViewBus bus = EmbeddedThisModule());
    ~CPropertiesAccess() override;

    static XDialogTemplate Description();

    // The window that answers "GetUsers" (the editor's owner).
    BusHandle ownerHandle = 0;
    // The list edited: filled before the run, read after it.
    AccessMap accessMap;

    QString GetAccessText() const { return accessMap.ToString(); }

    // "UpdateItem" of the dialog's own grid; everything else is left to others.
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // What the dialog shows, for its callers' tests.
    const EmbeddedView& Grid() const { return gridView; }
    const std::map<int, int>& RowIds() const { return rowIds; }
    int RowCount() const { return rowCount; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;

private:
    // A box the user changed in the grid; false when the change is refused.
    bool ApplyCheck(int row, int column, bool checked);
    void SetCheck(int row, int column, int checked);
    void GrantAll();
    // A command to the grid, without an answer record.
    void SendToGrid(const char16_t* command, int value = 0, int value2 = 0, void* payload = nullptr);

    EmbeddedView gridView;
    EmbeddedViewBus bus;
    // Grid row -> user or group id; rows whose id could not be read have none.
    std::map<int, int> rowIds;
    int rowCount = 0;
};
