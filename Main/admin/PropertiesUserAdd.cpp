#include "Main/admin/PropertiesUserAdd.h"
#include "Main/admin/UserFields.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/SheetSave.h"
#include "Main/model/RecordValues.h"
#include "bus/BusReply.h"
#include <algorithm>

using namespace Main;

namespace {

constexpr int kAccessTextId = 1100;
constexpr int kGridLeft = 10, kGridWidth = 450, kGridHeight = 175;
constexpr int kUserGridTop = 180, kGroupGridTop = 97;

DocumentKey FolderKey(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

// What a change of a rights cell does: the bits it sets or keeps, and the
// other cells of the row that follow it.
struct CellRule {
    int column;
    int setWhenChecked;
    std::vector<int> checkAlso;
    int clearWhenUnchecked;
    std::vector<int> clearAlso;
};
// clang-format off
const CellRule kRules[] = {
    {CPropertiesAddBase::ReadColumn,     1,         {},     1 | 2 | 4 | 8, {2, 3, 4}},
    {CPropertiesAddBase::WriteOwnColumn, 1 | 2,     {1},    2 | 4,         {3}},
    {CPropertiesAddBase::WriteAllColumn, 1 | 2 | 4, {1, 2}, 4,             {}},
    {CPropertiesAddBase::PublishColumn,  1 | 8,     {1},    8,             {}},
};
// clang-format on

}  // namespace

int CPropertiesAddBase::BitOf(int column)
{
    switch (column) {
    case ReadColumn: return kRead;
    case WriteOwnColumn: return kWriteOwn;
    case WriteAllColumn: return kWriteAll;
    case PublishColumn: return kPublish;
    default: return 0;
    }
}

CPropertiesAddBase::CPropertiesAddBase(const XDialogTemplate& description, QWidget* parent, bool isGroup,
                                       EmbeddedViewBus bus)
    : XDialog(description, parent), group(isGroup), grid(bus)
{}

CPropertiesAddBase::~CPropertiesAddBase()
{
    // The dialog's receiver goes before the view: a late report finds nobody.
    grid.Destroy();
}

void CPropertiesAddBase::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, okButton);
    DDX_Control(dx, IDCANCEL, cancelButton);
}

int CPropertiesAddBase::GridCommand(const char16_t* command, int value, void* payload)
{
    return grid.Send(command, value, 0, payload);
}

bool CPropertiesAddBase::OnInitDialog()
{
    XDialog::OnInitDialog();
    PrepareFields();
    const int top = group ? kGroupGridTop : kUserGridTop;
    // The grid's place is fixed in pixels; the dialog grows to hold it and
    // its buttons below it.
    setFixedSize(std::max(width(), kGridLeft * 2 + kGridWidth), std::max(height(), top + kGridHeight + 44));
    const int buttonsTop = top + kGridHeight + 12;
    if (QWidget* ok = GetDlgItem(IDOK)) ok->move(width() - 2 * (ok->width() + 8), buttonsTop);
    if (QWidget* cancel = GetDlgItem(IDCANCEL)) cancel->move(width() - cancel->width() - 8, buttonsTop);
    if (QWidget* heading = GetDlgItem(kAccessTextId)) heading->move(kGridLeft, top - heading->height() - 4);

    if (grid.Create(QStringLiteral("Grid"), u"GetRuntimeClassView", this,
                    QRect(kGridLeft, top, kGridWidth, kGridHeight), this)) {
        std::vector<ColumnDef> columns;
        // clang-format off
        const struct { const char* key; int width; } rightsColumns[] = {
            {"user_rights_folder", 330}, {"user_rights_read", 25}, {"user_rights_write_own", 25},
            {"user_rights_write_all", 25}, {"user_rights_publish", 25},
        };
        // clang-format on
        for (const auto& c : rightsColumns) {
            ColumnDef def;
            def.width = c.width;
            def.caption = Translate(QString::fromLatin1(c.key));
            def.type = columns.empty() ? kColumnText : kColumnCheckBox;
            def.readOnly = columns.empty() && !group ? 1 : 0;
            columns.push_back(def);
        }
        DataStruct init = MakeCommand(u"InitGrid");
        init.value = 0;
        init.value2 = 5;
        init.payload = &columns;
        grid.Send(init);
    }

    if (recordId != -1 && !LoadRecord(m_read)) MarkReadFailed();
    ReadFolders();
    if (QWidget* field = GetDlgItem(FocusId())) field->setFocus();
    m_shown = Collect().ToString();
    return false;
}

XmlElement CPropertiesAddBase::Collect() const
{
    XmlElement record;
    record.SetName(QStringLiteral("root"));
    record.Add(QStringLiteral("_acl"), WriteAccessList(rights));
    TakeFields(record);
    return record;
}

void CPropertiesAddBase::ReadFolders()
{
    DialogRequest read;
    read.session = sessionHandle;
    read.command = QStringLiteral("ReadTree");
    read.errorKey = QStringLiteral("error_folders_get");
    const DialogReply reply = read.Run(this);
    rows.clear();
    gridRows.clear();
    if (reply.ok) {
        const XmlElement tree(reply.text);
        std::map<int, int> depth;
        for (const XmlElement& e : tree.children) {
            // Only the rows become grid rows, so a row's place in the grid is
            // its place among the rows.
            if (e.name != QLatin1String("row")) continue;
            FolderRow row;
            row.id = DecimalValue(e.ChildText("id"));
            row.sort = DecimalValue(e.ChildText("sort"));
            row.right = DecimalValue(e.ChildText("right"));
            const int parent = DecimalValue(e.ChildText("parent"));
            const auto p = depth.find(parent);
            const int parentDepth = p == depth.end() ? 0 : p->second;
            depth[row.id] = parentDepth + 1;
            const auto r = rights.find(row.id);
            const int value = r == rights.end() ? 0 : r->second;
            GridRow cells(5);
            for (GridCell& c : cells) c.key = FolderKey(row.id);
            cells[0].text = QString(3 * parentDepth, u' ') + e.ChildText("name");
            for (int column = ReadColumn; column <= PublishColumn; ++column)
                cells[size_t(column)].sortValue = (value & BitOf(column)) ? 1 : 0;
            rows.push_back(row);
            gridRows.push_back(std::move(cells));
        }
    }
    std::vector<GridRow> copy = gridRows;
    GridCommand(u"SetGridData", 0, &copy);
    if (!group) GridCommand(u"SelectRow", 1);
    GridCommand(u"ImmediateSave", 1);
}

void CPropertiesAddBase::SendWholeGrid()
{
    std::vector<GridRow> copy = gridRows;
    GridCommand(u"SetGridData", 0, &copy);
    if (sorted) GridCommand(u"Resort");
}

void CPropertiesAddBase::ShowCells(int row, const std::vector<int>& columns)
{
    const int value = rights[rows[size_t(row)].id];
    for (int column : columns) {
        GridCell& mine = gridRows[size_t(row)][size_t(column)];
        mine.sortValue = (value & BitOf(column)) ? 1 : 0;
        if (sorted) continue;  // the caller sends every row again
        GridCell cell;
        cell.row = row;
        cell.column = column;
        cell.sortValue = mine.sortValue;
        GridCommand(u"SetGridElement", 0, &cell);
    }
}

int CPropertiesAddBase::OnCellChanged(const GridCell& cell)
{
    // The cell's row is its place as delivered, which sorting does not change.
    if (cell.row < 0 || size_t(cell.row) >= rows.size() || BitOf(cell.column) == 0) return 0;
    const CellRule* rule = nullptr;
    for (const CellRule& r : kRules)
        if (r.column == cell.column) rule = &r;
    if (!rule) return 0;
    const bool checked = cell.sortValue == 1;
    int& value = rights[rows[size_t(cell.row)].id];
    value = checked ? (value | rule->setWhenChecked) : (value & ~rule->clearWhenUnchecked);
    gridRows[size_t(cell.row)][size_t(cell.column)].sortValue = checked ? 1 : 0;
    ShowCells(cell.row, checked ? rule->checkAlso : rule->clearAlso);
    if (!sorted) return 1;
    // Places changed since the rows went out: they go again, this cell with them.
    SendWholeGrid();
    return 0;
}

void CPropertiesAddBase::OnDoubleClick(const DataStruct& in)
{
    if (in.value2 < ReadColumn || in.value2 > PublishColumn) return;
    int clicked = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == in.key.id) clicked = int(i);
    if (clicked < 0) return;
    const FolderRow& top = rows[size_t(clicked)];
    const auto r = rights.find(top.id);
    const int value = r == rights.end() ? 0 : r->second;
    std::vector<int> changed;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].sort > top.sort && rows[i].sort < top.right) changed.push_back(int(i));
    const bool whole = sorted || int(changed.size()) >= kWholeGridFrom;
    const bool wasSorted = sorted;
    sorted = whole;  // ShowCells then only updates the rows kept here
    for (int row : changed) {
        rights[rows[size_t(row)].id] = value;
        ShowCells(row, {ReadColumn, WriteOwnColumn, WriteAllColumn, PublishColumn});
    }
    sorted = wasSorted;
    if (whole) SendWholeGrid();
}

int CPropertiesAddBase::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    if (!in || !grid.IsFrom(*in)) return 0;
    if (in->Is(u"NotifyDblClick")) {
        if (!readFailed) OnDoubleClick(*in);
        return 1;
    }
    if (in->Is(u"UpdateItem")) {
        DataStruct reply = *in;
        const auto* cell = static_cast<const GridCell*>(in->payload);
        reply.value = cell && !readFailed ? OnCellChanged(*cell) : 0;
        Bus::CopyReply(reply, out);
        return 1;
    }
    if (in->Is(u"UpdateColumnSort")) {
        sorted = true;
        return 1;
    }
    return 0;
}

void CPropertiesAddBase::MarkReadFailed()
{
    // Nothing was read, so nothing may be written: only Cancel is left.
    readFailed = true;
    QWidget* cancel = GetDlgItem(IDCANCEL);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != cancel) w->setEnabled(false);
}

std::optional<XmlElement> CPropertiesAddBase::OverServerCopy(const XmlElement& record)
{
    // While the dialog waited for its user another session may have changed
    // the record: only what this dialog's user changed goes over the
    // server's copy as it is now.
    XmlElement now;
    if (!ReadUserRecord(this, sessionHandle, recordId, now,
                        group ? QStringLiteral("error_group_save") : QStringLiteral("error_user_save")))
        return std::nullopt;
    const XmlElement changed = ChangedFields(XmlElement(m_shown), record);
    ChangesOverCopy over = PutChangesOverCopy(m_read, now, changed);
    FieldDifferences conflicts = LabelUserFields(this, std::move(over.conflicts), group);
    // A group's login is its name written twice: the box names it once.
    if (group &&
        std::any_of(conflicts.begin(), conflicts.end(), [](const FieldDifference& f) { return f.field == u"_name"; }))
        conflicts.removeIf([](const FieldDifference& f) { return f.field == u"_login"; });
    switch (AskOverConflicts(this, conflicts)) {
    case SheetStep::Write: break;
    case SheetStep::Reload:
        ClearSecrets();
        EndDialog(kReloadSheet);
        return std::nullopt;
    case SheetStep::Stay: return std::nullopt;
    }
    // In the dialog's own shape: each field it did not change as the server
    // holds it now. Nothing else of the server's copy goes back (the server
    // would take a password's digest there for a new password).
    XmlElement kept;
    for (const XmlElement& field : now.children)
        if (record.Find(field.name) && !changed.Find(field.name)) kept.AddChild(field);
    return WithChangedFields(record, kept);
}

void CPropertiesAddBase::OnOK()
{
    if (readFailed) return;
    XmlElement record;
    record.SetName(QStringLiteral("root"));
    record.Add(QStringLiteral("_acl"), WriteAccessList(rights));
    if (!SaveFields(record)) return;

    const bool create = recordId == -1;
    // An unchanged OK sends nothing.
    if (!create && record.ToString() == m_shown) {
        ClearSecrets();
        EndDialog(IDOK);
        return;
    }
    // A new record has no server copy to compare with.
    if (!create) {
        std::optional<XmlElement> over = OverServerCopy(record);
        if (!over) return;
        record = std::move(*over);
    }
    // The session hands the record back with the password's digest in it:
    // that text is shown nowhere.
    const DialogReply reply = WriteUserRecord(this, sessionHandle, record, create, recordId, group);
    if (!reply.ok) {
        const char* key = create ? (group ? "error_group_create" : "error_user_create")
                                 : (group ? "error_group_save" : "error_user_save");
        Main::ShowErrorBox(this, QString::fromLatin1(key), QString());
        return;
    }
    if (create) recordId = reply.status;
    ClearSecrets();
    EndDialog(IDOK);
}

void CPropertiesAddBase::OnCancel()
{
    ClearSecrets();
    XDialog::OnCancel();
}

// ---- the user dialog ------------------------------------------------------------

XDialogTemplate CPropertiesUserAdd::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_PROPERTIES_USER"), QStringLiteral("user_properties"), 310,
                                   100, XT::kCentered);
    d.controls = UserFieldControls({7, 60, 70, 95, 7, 15});
    d.controls << QList<XControlTemplate>{
        XT::GroupBox(QStringLiteral("groups"), -1, 175, 3, 128, 66),
        XT::ListBox(kGroupsId, 180, 13, 118, 52, LBS_MULTIPLESEL | WS_VSCROLL),
        XT::LText(QStringLiteral("user_access"), kAccessTextId, 7, 72, 200, 8),
    };
    d.controls << XT::OkCancel(196, 252, 84, 50, 14, WS_GROUP);
    return d;
}

CPropertiesUserAdd::CPropertiesUserAdd(QWidget* parent, EmbeddedViewBus bus)
    : CPropertiesAddBase(Description(), parent, false, bus)
{}

void CPropertiesUserAdd::PrepareFields()
{
    // The groups are listed before the record selects its own.
    FillGroupList(this, groups);
}

bool CPropertiesUserAdd::LoadRecord(XmlElement& record)
{
    if (!ReadUserRecord(this, sessionHandle, recordId, record)) return false;
    rights = ReadAccessListById(record.ChildText("_acl"));
    ShowUserFields(this, record);
    return true;
}

bool CPropertiesUserAdd::SaveFields(XmlElement& record)
{
    static constexpr UserEntryMessages kMessages = {"error_user_not_defined_login", "error_user_passwords_not_match",
                                                    "error_user_not_defined_password"};
    return SaveUserFields(this, record, recordId == -1, kMessages);
}

void CPropertiesUserAdd::TakeFields(XmlElement& record) const { TakeUserFields(this, record); }

void CPropertiesUserAdd::ClearSecrets() { ClearPasswordFields(this); }

// ---- the group dialog -----------------------------------------------------------

XDialogTemplate CPropertiesGroupAdd::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_PROPERTIES_GROUP"), QStringLiteral("group_properties"), 310,
                                   60, XT::kCentered);
    d.controls = {
        XT::LText(QStringLiteral("group_name"), -1, 7, 9, 60, 8),
        XT::EditText(kNameId, 70, 7, 130, 12, ES_AUTOHSCROLL | WS_TABSTOP),
        XT::LText(QStringLiteral("group_access"), kAccessTextId, 7, 28, 200, 8),
    };
    d.controls << XT::OkCancel(196, 252, 42, 50, 14, WS_GROUP);
    return d;
}

CPropertiesGroupAdd::CPropertiesGroupAdd(QWidget* parent, EmbeddedViewBus bus)
    : CPropertiesAddBase(Description(), parent, true, bus)
{}

bool CPropertiesGroupAdd::LoadRecord(XmlElement& record)
{
    if (!ReadUserRecord(this, sessionHandle, recordId, record, QStringLiteral("error_group_get"))) return false;
    rights = ReadAccessListById(record.ChildText("_acl"));
    SetDlgItemText(kNameId, record.ChildText("_name"));
    return true;
}

bool CPropertiesGroupAdd::SaveFields(XmlElement& record)
{
    const QString name = GetDlgItemText(kNameId);
    if (name.isEmpty()) {
        RefuseEntry(this, "error_group_not_defined_name", kNameId);
        return false;
    }
    TakeFields(record);
    return true;
}

void CPropertiesGroupAdd::TakeFields(XmlElement& record) const
{
    const QString name = GetDlgItemText(kNameId);
    SetRecordField(record, QStringLiteral("_name"), name);
    SetRecordField(record, QStringLiteral("_login"), name);
}
