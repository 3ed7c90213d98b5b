/*
 * Shows the users and groups of the server in an embedded grid and edits their rights in
 * accessMap. OnInitDialog creates the grid, asks ownerHandle for the users as XML and sends
 * columns and rows; rowIds remembers which id each row stands for. A click on a box comes back
 * through OnBusCommand to ApplyCheck, which changes accessMap and sets the other box where read
 * and write depend on each other. The map is thus up to date after each accepted click, and
 * GetAccessText only has to write it out.
 */
#include "Vellamor/properties/PropertiesAccess.h"
#include "Vellamor/widgets/DialogFrame.h"
#include "bus/BusReply.h"
#include "bus/GridRecords.h"
#include "xml/XmlElement.h"
#include <vector>

XDialogTemplate CPropertiesAccess::Description()
{
    XDialogTemplate d = DialogFrame::Make("IDD_VELLAMOR_ACCESS", "access_properties", 246, 126);
    // The place of the grid; the text shows only when there is no grid.
    d.controls << XT::LText(QStringLiteral("access_place_description"), -1, 7, 7, 232, 92);
    d.controls << XT::PushButton(QStringLiteral("access_grant_all"), kGrantAll, 7, 105, 90, 14);
    DialogFrame::AddOkCancel(d, 105);
    return d;
}

// viewBus goes to the grid and is also kept in bus, through which the dialog itself asks the owner
// for the users.
CPropertiesAccess::CPropertiesAccess(QWidget* parent, EmbeddedViewBus viewBus)
    : XDialog(Description(), parent), gridView(viewBus), bus(viewBus)
{}

CPropertiesAccess::~CPropertiesAccess()
{
    // The dialog's receiver goes before the grid: a late report finds nobody.
    gridView.Destroy();
}

bool CPropertiesAccess::OnInitDialog()
{
    XDialog::OnInitDialog();
    // Filled anew with the grid below; a leftover entry would tie a row to the wrong id.
    rowIds.clear();
    rowCount = 0;
    // Without the "Grid" module the dialog shows no grid and gives back the
    // list as it came, changed only by granting all.
    if (!gridView.Create(QStringLiteral("Grid"), u"GetRuntimeClassView", this, kGridRect, this)) return true;
    if (QWidget* frame = gridView.Frame()) frame->setFocus();

    QString users;
    // Without a send function or an owner, users stays empty and the grid gets its columns but no
    // rows.
    if (bus.send && ownerHandle) {
        DataStruct ask = MakeCommand(u"GetUsers");
        ask.handle = gridView.OwnerHandle();
        ask.payload = &users;
        // A copy of ask, so both payloads point at users, the string that is read below.
        DataStruct reply = ask;
        bus.send(ownerHandle, &ask, &reply);
    }

    // Indexed by the Column enum; a column added there needs a larger size here and in the cells
    // of each row.
    std::vector<ColumnDef> columns(3);
    columns[kUserColumn].width = 270;
    columns[kUserColumn].caption = Translate(QStringLiteral("user"));
    columns[kReadColumn].width = 25;
    columns[kReadColumn].caption = Translate(QStringLiteral("access_read"));
    columns[kReadColumn].type = kColumnCheckBox;
    columns[kWriteColumn].width = 25;
    columns[kWriteColumn].caption = Translate(QStringLiteral("access_write"));
    columns[kWriteColumn].type = kColumnCheckBox;
    SendToGrid(u"InitGrid", 0, 5, &columns);

    std::vector<GridRow> rows;
    if (!users.isEmpty()) {
        const XmlElement list(users);
        const QString groupWord = Translate(QStringLiteral("group"));
        for (const XmlElement& entry : list.children) {
            const int row = int(rows.size());
            const XmlElement* idField = entry.Find(QStringLiteral("_id"));
            // Stays empty both for a missing "_id" and for one that holds no usable number.
            const std::optional<int> id = idField ? AccessMap::ReadNumber(idField->text) : std::nullopt;
            // A row whose id cannot be read stays without one: its boxes change nothing.
            if (id) rowIds[row] = *id;
            const XmlElement* type = entry.Find(QStringLiteral("_type"));
            // An entry without a type counts as a user and is labelled by its login.
            const XmlElement* field = type && type->text == u"group" ? entry.Find(QStringLiteral("_name"))
                                                                     : entry.Find(QStringLiteral("_login"));
            QString label = field ? field->text : QString();
            if (type && type->text == u"group") label = groupWord + QStringLiteral(": ") + label;
            const int rights = id ? accessMap.Get(*id) : 0;
            GridRow cells(3);
            cells[kUserColumn].text = label;
            // The read bit is already 0 or 1; the write bit has the value 2 and is shifted down.
            // Rights 3 tick both boxes, rights 2 only the write box.
            cells[kReadColumn].sortValue = rights & AccessMap::Read;
            cells[kWriteColumn].sortValue = (rights >> 1) & 1;
            rows.push_back(std::move(cells));
        }
    }
    // Counts the rows without an id too, because GrantAll clears the boxes of each row shown.
    rowCount = int(rows.size());
    SendToGrid(u"SetGridData", 0, 0, &rows);
    SendToGrid(u"SelectRow", 1);
    // Every click on a box comes back at once as "UpdateItem".
    SendToGrid(u"ImmediateSave", 1);
    return false;  // the focus is in the grid
}

int CPropertiesAccess::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    // Returning 0 leaves the message to others; IsFrom keeps out an "UpdateItem" that comes from
    // another grid.
    if (!in || !in->Is(u"UpdateItem") || !gridView.IsFrom(*in)) return 0;
    const auto* cell = static_cast<const GridCell*>(in->payload);
    // A message without a cell is answered like a refused change, with 0.
    const bool accepted = cell && ApplyCheck(cell->row, cell->column, cell->sortValue != 0);
    return Bus::ReplyValue(*in, out, accepted ? 1 : 0);
}

// Works out the new rights from the stored ones and not from the boxes, so bits other than read
// and write are kept.
bool CPropertiesAccess::ApplyCheck(int row, int column, bool checked)
{
    const auto it = rowIds.find(row);
    if (it == rowIds.end()) return false;
    int rights = accessMap.Get(it->second);
    if (column == kReadColumn) {
        if (checked) {
            rights |= AccessMap::Read;
        } else {
            // Write cannot stay without read: rights 3 become 0, and the write box is cleared to
            // match.
            rights &= ~(AccessMap::Read | AccessMap::Write);
            SetCheck(row, kWriteColumn, 0);
        }
    } else if (column == kWriteColumn) {
        if (checked) {
            // From no rights, ticking write gives 3 and ticks the read box as well.
            rights |= AccessMap::Read | AccessMap::Write;
            SetCheck(row, kReadColumn, 1);
        } else {
            rights &= ~AccessMap::Write;
        }
    } else {
        return false;
    }
    // Rights of 0 stay in the map as an entry, which ToString leaves out. Taking away the last
    // right in the list therefore gives an empty text, which means no restriction.
    accessMap.Set(it->second, rights);
    return true;
}

void CPropertiesAccess::SetCheck(int row, int column, int checked)
{
    GridCell cell;
    cell.row = row;
    cell.column = column;
    cell.sortValue = checked;
    SendToGrid(u"SetGridElement", 0, 0, &cell);
}

void CPropertiesAccess::SendToGrid(const char16_t* command, int value, int value2, void* payload)
{
    DataStruct d = MakeCommand(command);
    d.value = value;
    d.value2 = value2;
    d.payload = payload;
    gridView.Send(d);
}

void CPropertiesAccess::GrantAll()
{
    // An empty list restricts nobody, so granting all means clearing the boxes, not ticking them.
    // Entries for ids that have no row in the grid go as well.
    accessMap.Clear();
    for (int row = 0; row < rowCount; ++row) {
        SetCheck(row, kReadColumn, 0);
        SetCheck(row, kWriteColumn, 0);
    }
}

bool CPropertiesAccess::OnCommand(int id, int code, QWidget* control)
{
    if (id == kGrantAll && code == BN_CLICKED) {
        GrantAll();
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}
