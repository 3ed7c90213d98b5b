#include "Main/admin/RoleMapEditor.h"
#include "Main/ErrorBox.h"
#include "Main/MainBus.h"
#include "Main/model/admin/RuleRecord.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/SheetSave.h"
#include "Main/model/RecordValues.h"
#include "xcontrols/ModalSeam.h"
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// What an edit gives back: the script as it was when the text was left as
// shown, else the typed text with CR LF line ends.
QString FromEdit(const QString& typed, const QString& shown, const QString& original)
{
    return typed == shown ? original : Main::ScriptWithCrLf(typed);
}

void SelectAllAndFocus(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(edit))
        text->selectAll();
    if (edit) edit->setFocus();
}

// The group list and the write count only 1 as success.
bool StatusIsOne(int status) { return status == 1; }
}  // namespace

// ---------------------------------------------------------------- CRoleMapConditionEdit

XDialogTemplate CRoleMapConditionEdit::Description()
{
    constexpr std::uint32_t kScriptStyle = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
    XDialogTemplate d = XT::Dialog(QStringLiteral("IDD_MAIN_ROLEMAP_CONDITION_EDITOR"),
                                   QStringLiteral("status_change_condition"), 300, 219);
    d.controls = {
        XT::LText(QStringLiteral("status_change_condition_script_description"), -1, 7, 5, 286, 16),
        XT::LText(QStringLiteral("status_script"), -1, 7, 24, 286, 8),
        XT::EditText(kConditionId, 7, 34, 286, 70, kScriptStyle),
        XT::LText(QStringLiteral("status_change_script_action"), -1, 7, 110, 286, 8),
        XT::EditText(kActionId, 7, 120, 286, 70, kScriptStyle),
    };
    d.controls << XT::OkCancel(182, 239, 198, 54, 14);
    return d;
}

CRoleMapConditionEdit::CRoleMapConditionEdit(QWidget* parent) : XDialog(Description(), parent) {}

void CRoleMapConditionEdit::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
}

bool CRoleMapConditionEdit::OnInitDialog()
{
    XDialog::OnInitDialog();
    m_shownCondition = Main::ScriptWithLf(condition);
    m_shownAction = Main::ScriptWithLf(action);
    SetDlgItemText(kConditionId, m_shownCondition);
    SetDlgItemText(kActionId, m_shownAction);
    SelectAllAndFocus(GetDlgItem(kConditionId));
    return false;
}

void CRoleMapConditionEdit::OnOK()
{
    condition = FromEdit(GetDlgItemText(kConditionId), m_shownCondition, condition);
    action = FromEdit(GetDlgItemText(kActionId), m_shownAction, action);
    XDialog::OnOK();
}

// ---------------------------------------------------------------- CRoleMapEditor

XDialogTemplate CRoleMapEditor::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_ROLEMAP_EDITOR"), QStringLiteral("rolemap_properties"), 500, 291);
    XControlTemplate place = XT::LText(QString(), kGridPlaceId, 14, 36, 472, 206);
    place.style &= ~std::uint32_t(WS_VISIBLE);
    d.controls = {
        XT::LText(QStringLiteral("rolemap_name"), -1, 7, 9, 60, 8),
        XT::EditText(kNameId, 70, 7, 423, 12, ES_AUTOHSCROLL),
        XT::GroupBox(QStringLiteral("rolemap_rules"), -1, 7, 24, 486, 240),
        place,
        XT::PushButton(QStringLiteral("rolemap_rule_add"), kAddId, 14, 246, 70, 14),
        XT::PushButton(QStringLiteral("rolemap_rule_delete"), kDeleteId, 88, 246, 70, 14),
    };
    d.controls << XT::OkCancel(382, 439, 270, 54, 14);
    return d;
}

CRoleMapEditor::CRoleMapEditor(QWidget* frame) : XDialog(Description(), frame) {}

CRoleMapEditor::~CRoleMapEditor() { m_grid.Destroy(); }

void CRoleMapEditor::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
    DDX_Control(dx, kAddId, m_add);
    DDX_Control(dx, kDeleteId, m_delete);
}

int CRoleMapEditor::GridCommand(const char16_t* command, int value, void* payload, DataStruct* reply)
{
    return m_grid.Send(command, value, 0, payload, reply);
}

bool CRoleMapEditor::OnInitDialog()
{
    XDialog::OnInitDialog();
    QWidget* place = GetDlgItem(kGridPlaceId);
    const QRect rect = place ? place->geometry() : QRect(0, 0, 300, 200);
    if (m_grid.Create(QStringLiteral("Grid"), u"GetRuntimeClassView", this, rect, this)) {
        GridCommand(u"StretchMode", 0);
        std::vector<ColumnDef> columns = Main::RoleMapColumns([this](const QString& key) { return Translate(key); });
        DataStruct init = MakeCommand(u"InitGrid");
        init.payload = &columns;
        init.value2 = 100;
        m_grid.Send(init);
        // The widths suit one language's captions; another's may need more.
        GridCommand(u"FitCaptions", 0);
    }

    statuses = Main::FrameList(frameHandle, u"GetStatuses");
    ReadGroups();
    m_choices = Main::RoleMapChoices(statuses, groups);
    GridCommand(u"SetComboControls", 0, &m_choices);
    GridCommand(u"ImmediateSave", 1);

    Load();
    FillGrid();
    if (QWidget* view = m_grid.View()) {
        WatchGridKeys(view);
        // Tab reaches the grid where it stands: below the name, above its buttons.
        if (QWidget* nameEdit = GetDlgItem(kNameId)) QWidget::setTabOrder(nameEdit, view);
        if (QWidget* add = GetDlgItem(kAddId)) QWidget::setTabOrder(view, add);
    }

    SetDlgItemText(kNameId, name);
    if (!m_loaded) {
        // Nothing was read, so nothing may be written over the stored map.
        for (int id : {int(IDOK), kAddId, kDeleteId, kNameId})
            if (QWidget* w = GetDlgItem(id)) w->setEnabled(false);
        if (QWidget* cancel = GetDlgItem(IDCANCEL)) cancel->setFocus();
        return false;
    }
    SelectAllAndFocus(GetDlgItem(kNameId));
    return false;
}

void CRoleMapEditor::ReadGroups()
{
    // Without the groups the column offers no choice at all, and says nothing.
    groups.clear();
    Main::DialogRequest r;
    r.session = sessionHandle;
    r.command = QStringLiteral("ReadAllGroups");
    r.success = StatusIsOne;
    const Main::DialogReply reply = r.Run(this);
    if (reply.ok) groups = Main::ReadGroupChoices(reply.text, Translate(QStringLiteral("role_not_defined")));
}

void CRoleMapEditor::Load()
{
    Main::DialogRequest r;
    r.session = sessionHandle;
    r.command = QStringLiteral("ReadDocument");
    r.value = documentId;
    const Main::DialogReply reply = r.Run(this);
    std::optional<Main::RoleMapRecord> record;
    if (reply.ok) record = Main::ReadRoleMap(reply.text);
    if (!record) {
        Main::ShowErrorBox(this, QStringLiteral("error_role_get"), reply.text);
        return;
    }
    // The server's map takes only rows with source, group and target set:
    // a row missing one is no part of it and is not shown (the editor would
    // refuse to save until it was deleted); it goes back as it came.
    name = record->name;
    rows = std::move(record->rows);
    m_kept = std::move(record->kept);
    m_read = Main::WriteRoleMap({name, rows, m_kept});
    m_loaded = true;
}

void CRoleMapEditor::FillGrid()
{
    std::vector<GridRow> grid = Main::RoleMapGridRows(rows, statuses, groups);
    GridCommand(u"SetGridData", 0, &grid);
    GridCommand(u"Resort");
    if (QWidget* remove = GetDlgItem(kDeleteId)) remove->setEnabled(m_loaded && !rows.empty());
}

bool CRoleMapEditor::OnCommand(int id, int code, QWidget* control)
{
    if (code == BN_CLICKED && id == kAddId) OnAddRow();
    if (code == BN_CLICKED && id == kDeleteId) OnDeleteRow();
    return XDialog::OnCommand(id, code, control);
}

void CRoleMapEditor::OnAddRow()
{
    if (!m_loaded) return;
    rows.push_back(Main::RoleMapRow{});
    FillGrid();
    GridCommand(u"SelectRow", -1);
}

void CRoleMapEditor::OnDeleteRow()
{
    if (!m_loaded) return;
    DataStruct reply = MakeCommand(u"GetCurrentDocument");
    if (!GridCommand(u"GetCurrentDocument", 0, nullptr, &reply)) return;
    // No current row answers the empty key, which names no row.
    const int index = Main::RoleMapRowIndex(reply.key, int(rows.size()));
    if (index < 0) return;
    rows.erase(rows.begin() + index);
    FillGrid();
}

void CRoleMapEditor::WatchGridKeys(QObject* widget)
{
    widget->installEventFilter(this);
    for (QObject* child : widget->children())
        if (child->isWidgetType()) WatchGridKeys(child);
}

bool CRoleMapEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The grid makes its cell editors as cells are first edited.
    if (event->type() == QEvent::ChildAdded)
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            WatchGridKeys(child);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Text being typed keeps its Delete.
        const bool typing = qobject_cast<QLineEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && !typing) {
            OnDeleteRow();
            return true;
        }
    }
    return XDialog::eventFilter(watched, event);
}

int CRoleMapEditor::OnBusCommand(BusHandle, const DataStruct* in, void* out)
{
    // Only this editor's own grid may change its rows.
    if (!in || !m_grid.IsFrom(*in)) return 0;
    if (!in->Is(u"UpdateItem")) return 1;
    DataStruct reply = Bus::FreshReply();
    reply.value = 0;
    const auto* cell = static_cast<const GridCell*>(in->payload);
    const int index = cell ? Main::RoleMapRowIndex(cell->key, int(rows.size())) : -1;
    if (index >= 0 && m_loaded) {
        reply.value = 1;
        Main::RoleMapRow& row = rows[size_t(index)];
        switch (cell->column) {
        case Main::kFromColumn: row.fromStatus = cell->sortValue; break;
        case Main::kRoleColumn: row.role = cell->sortValue; break;
        case Main::kToColumn: row.toStatus = cell->sortValue; break;
        case Main::kConditionColumn:
        case Main::kActionColumn:
            // The script editor sets both cells itself.
            reply.value = 0;
            Bus::CopyReply(reply, out);
            EditScripts(*cell);
            return 1;
        default: break;
        }
    }
    Bus::CopyReply(reply, out);
    return 1;
}

void CRoleMapEditor::EditScripts(GridCell cell)
{
    const int index = Main::RoleMapRowIndex(cell.key, int(rows.size()));
    if (index < 0) return;
    CRoleMapConditionEdit edit(this);
    edit.condition = rows[size_t(index)].condition;
    edit.action = rows[size_t(index)].action;
    if (edit.DoModal() != IDOK) return;
    // The row is looked up again after the modal run.
    if (index >= int(rows.size())) return;
    Main::RoleMapRow& row = rows[size_t(index)];
    const auto store = [&](QString& script, const QString& text, Main::RoleMapColumn column) {
        const bool blank = Main::IsBlankScript(text);
        script = blank ? QString() : text;
        cell.column = column;
        cell.sortValue = blank ? 0 : 1;
        cell.text.clear();
        GridCommand(u"SetGridElement", 0, &cell);
    };
    store(row.condition, edit.condition, Main::kConditionColumn);
    store(row.action, edit.action, Main::kActionColumn);
}

bool CRoleMapEditor::CheckRows()
{
    const int bad = Main::FirstIncompleteRow(rows);
    if (bad < 0) return true;
    const Main::RoleMapRow& row = rows[size_t(bad)];
    const auto label = [](const IdNameList& list, int id) {
        for (const IdNamePair& p : list)
            if (p.id == id) return p.name;
        return QString::number(id);
    };
    const QString what =
        QStringLiteral("%1 → %2, %3")
            .arg(label(statuses, row.fromStatus), label(statuses, row.toStatus), label(groups, row.role));
    ModalSeam::MessageBox(this, Translate(QStringLiteral("rolemap_row_incomplete")).arg(QString::number(bad + 1), what),
                          Translate(QStringLiteral("rolemap_properties")), MB_OK | MB_ICONWARNING);
    DataStruct select = MakeCommand(u"SetCurrentDocument");
    select.key = Main::RoleMapRowKey(bad);
    m_grid.Send(select);
    if (QWidget* view = m_grid.View()) view->setFocus();
    return false;
}

bool CRoleMapEditor::Save()
{
    if (!m_loaded || !CheckRows()) return false;
    name = GetDlgItemText(kNameId);
    QString text = Main::WriteRoleMap({name, rows, m_kept});
    // Nothing changed: there is nothing to write.
    if (text == m_read) return true;
    // Another session may have written the map while this one stood open:
    // its name and its rows are compared as this editor writes them.
    const XmlElement read(m_read);
    const XmlElement changed = Main::ChangedFields(read, XmlElement(text));
    const std::optional<XmlElement> now = Main::ReadRecordNow(this, sessionHandle, documentId);
    if (!now) return false;
    const std::optional<Main::RoleMapRecord> stored = Main::ReadRoleMap(now->ToString());
    if (!stored) {
        Main::ShowErrorBox(this, QStringLiteral("error_role_get"), QString());
        return false;
    }
    const Main::SheetWrite checked =
        Main::CheckSheetChanges(this, read, XmlElement(Main::WriteRoleMap(*stored)), changed);
    if (checked.step == Main::SheetStep::Reload) EndDialog(Main::kReloadSheet);
    if (checked.step != Main::SheetStep::Write) return false;
    text = checked.record.ToString();
    Main::DialogRequest r;
    r.session = sessionHandle;
    r.command = QStringLiteral("WriteDocument");
    r.value = documentId;
    r.value2 = 0;   // keep the document's lock as it is
    r.context = 1;  // no check by the server
    r.text = text;
    r.errorKey = QStringLiteral("error_role_save");
    r.success = StatusIsOne;
    if (!r.Run(this).ok) return false;
    m_read = text;
    return true;
}

void CRoleMapEditor::OnOK()
{
    // A refused save keeps the editor open with every edit.
    if (Save()) XDialog::OnOK();
}
