/*
 * Edits one grid list template: its columns, its filter script and its name. The editor window
 * owns a single wide page, hands it the session, the template id and the name before creating it,
 * and then cuts its layout into two tabs. The page reads the template when it starts and keeps a
 * working copy that the change handlers update with each edit, so a save only has to compare,
 * merge and write. Rows of the column list and entries of the columns vector run in parallel by
 * index, and whatever changes one must change the other. The copy last read or written is kept as
 * the base against which a save tells this user's changes from those of another session.
 */
#include "Main/lists/GridHeaderDialog.h"
#include "Main/MainBus.h"
#include "Main/ErrorBox.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/SheetSave.h"
#include "Main/model/ScriptReplies.h"
#include "xcontrols/XTabWindow.h"
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Marks a column whose data, type and format the user enters; other values are looked up among the
// predefined elements.
const QString kCustom = QStringLiteral("custom");

// While the editors are filled from a column, the current column is moved
// this far below zero so the change handlers leave the column alone.
constexpr int kFilling = 0xDEAD;

// Long texts such as formats, hints and scripts use this style, so Enter makes a new line in them
// instead of acting as OK.
constexpr std::uint32_t kMultiLine = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL;
constexpr std::uint32_t kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// One panel of the page: a sunken group box, 370 x 255, side by side with the others.
XControlTemplate Panel(int id, int x)
{
    // The box is more than decoration: its rectangle decides which controls LayoutPage puts on a
    // tab.
    XControlTemplate g = XT::GroupBox(QString(), id, x, 0, 370, 255);
    g.exStyle = WS_EX_STATICEDGE;
    return g;
}

}  // namespace

// ---- the page ---------------------------------------------------------------

XDialogTemplate CGridHeaderDlg::Description()
{
    // The panels start at x 0, 383 and 763, each 370 wide, so they never overlap and the last one
    // ends at 1133, the width of the page. A new control must have its top left or bottom right
    // corner inside its panel, because LayoutPage sorts controls by position alone.
    XDialogTemplate d = XT::Dialog(QStringLiteral("216"), QString(), 1133, 255, DS_SETFONT | WS_CHILD);
    d.controls = {
        // The properties panel.
        Panel(kPropertiesPanel, 0),
        XT::GroupBox(QStringLiteral("grid_list_template_columns"), -1, 3, 3, 123, 246),
        XT::ListBox(kColumns, 11, 15, 108, 182, LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL | WS_TABSTOP),
        XT::PushButton(QStringLiteral("up"), kUp, 11, 204, 48, 16),
        XT::PushButton(QStringLiteral("down"), kDown, 12, 228, 48, 16),
        XT::PushButton(QStringLiteral("add"), kAdd, 71, 203, 48, 16),
        XT::PushButton(QStringLiteral("delete"), kDelete, 71, 228, 48, 16),
        XT::GroupBox(QStringLiteral("grid_list_template_column_properties"), -1, 135, 3, 231, 247),
        XT::LText(QStringLiteral("grid_list_template_column_element"), -1, 145, 18, 214, 8),
        XT::ComboBox(kElement, 145, 28, 214, 120, kDropList),
        XT::LText(QStringLiteral("grid_list_template_column_name"), -1, 145, 44, 107, 8),
        XT::EditText(kName, 145, 54, 107, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("grid_list_template_column_type"), -1, 261, 44, 97, 8),
        XT::ComboBox(kType, 261, 54, 97, 120, kDropList),
        XT::LText(QStringLiteral("grid_list_template_column_element_data"), -1, 145, 70, 214, 8),
        XT::EditText(kData, 145, 80, 214, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("grid_list_template_column_element_content"), kContentLabel, 145, 97, 214, 8),
        XT::EditText(kContent, 145, 107, 214, 30, kMultiLine),
        XT::LText(QStringLiteral("grid_list_template_column_color_text"), -1, 145, 143, 101, 8),
        XT::EditText(kTextColor, 145, 153, 101, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("grid_list_template_column_color"), -1, 257, 143, 101, 8),
        XT::EditText(kBackgroundColor, 257, 153, 101, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("grid_list_template_column_style"), -1, 145, 169, 214, 8),
        XT::EditText(kTextStyle, 145, 179, 214, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("grid_list_template_column_element_hint"), 1041, 145, 196, 214, 8),
        XT::EditText(kHint, 145, 206, 214, 22, kMultiLine),
        XT::AutoCheckBox(QStringLiteral("grid_list_allow_edit"), kAllowEdit, 145, 232, 213, 10),
        // The filters panel.
        Panel(kFiltersPanel, 383),
        XT::LText(QStringLiteral("filter_script"), -1, 395, 4, 345, 8),
        XT::EditText(kGridFilterScript, 395, 15, 345, 230, kMultiLine),
        // The named filters: laid out, never shown.
        Panel(kFilterListPanel, 763),
        XT::LText(QStringLiteral("filters"), -1, 771, 4, 120, 8),
        XT::ListBox(kFilterList, 771, 15, 120, 200, LBS_NOTIFY | WS_VSCROLL),
        XT::PushButton(QStringLiteral("up"), 1114, 771, 220, 28, 14),
        XT::PushButton(QStringLiteral("down"), 1115, 802, 220, 28, 14),
        XT::PushButton(QStringLiteral("add"), 1022, 771, 236, 58, 14),
        XT::PushButton(QStringLiteral("delete"), 1018, 833, 236, 58, 14),
        XT::GroupBox(QStringLiteral("filter"), -1, 900, 4, 225, 245),
        XT::LText(QStringLiteral("name"), -1, 908, 16, 210, 8),
        XT::EditText(kFilterName, 908, 26, 210, 12, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("script"), -1, 908, 42, 210, 8),
        XT::EditText(kFilterScript, 908, 52, 210, 190, kMultiLine),
    };
    return d;
}

CGridHeaderDlg::CGridHeaderDlg(QWidget* parent) : XDialog(Description(), parent)
{
    setObjectName(QStringLiteral("CGridHeaderDlg"));
}

QListWidget* CGridHeaderDlg::ColumnList() const { return Item<QListWidget>(kColumns); }

// Only these four values pass through UpdateData. The column fields are not listed because
// EditChanged writes them into the columns as the user types.
void CGridHeaderDlg::DoDataExchange(XDataExchange& dx)
{
    DDX_Text(dx, kFilterScript, filterScriptOfFilter);
    DDX_Text(dx, kFilterName, filterName);
    DDX_Text(dx, kGridFilterScript, gridFilterScript);
    DDX_Check(dx, kAllowEdit, allowEdit);
}

// Fills the page in a fixed order: the template first, then the two combo boxes, and only then the
// selection, since RefreshEditors looks the column's element and type up in the lists loaded here.
bool CGridHeaderDlg::OnInitDialog()
{
    XDialog::OnInitDialog();
    ReadTemplate();
    QListWidget* list = ColumnList();
    {
        // Signals are held back so that no selection handler runs before the elements and types
        // are loaded.
        const QSignalBlocker quiet(list);
        for (const TemplateColumn& c : columns) list->addItem(c.name);
    }
    elements = GridTemplate::Elements();
    // Combo row i stands for elements[i]; RefreshEditors and ChangeElement use the combo index
    // directly, so the combo must not be sorted. The caption is translated in place because
    // ChangeElement later copies it as the column's name.
    for (size_t i = 0; i < elements.size(); ++i) {
        PredefinedElement& e = elements[i];
        if (e.translated) e.caption = Translate(e.caption);
        if (e.predef == kCustom) userElement = int(i);
        Item<QComboBox>(kElement)->addItem(e.caption);
    }
    // The type combo follows the same rule: its row number is the index into elementTypes.
    elementTypes = GridTemplate::Types();
    for (const ElementType& t : elementTypes) Item<QComboBox>(kType)->addItem(Translate(t.captionKey));
    list->setFocus();
    if (!columns.empty()) SelectAlone(0);
    RefreshEditors();
    if (auto* filterList = Item<QListWidget>(kFilterList))
        for (const GridFilter& f : filters) filterList->addItem(f.name);
    // By the MFC convention, false says that the focus has already been set, here to the column
    // list.
    return false;
}

// Takes the server's template as both the working copy and the base for later comparison. After a
// failed read m_read keeps its value, which is what makes Save refuse.
void CGridHeaderDlg::ReadTemplate()
{
    std::optional<GridTemplateData> grid = ReadServerCopy(QStringLiteral("error_grid_header_get"));
    if (!grid) return;  // the page stays empty, and may not be saved
    // Copied before the columns and filters are moved out of the same object below.
    m_known = *grid;
    columns = std::move(grid->columns);
    filters = std::move(grid->filters);
    gridFilterScript = grid->filterScript;
    m_read = true;
    // Taken from this page's own writer, not from the server's text, so an untouched template
    // compares equal in Save however the server had formatted it.
    m_writtenText = TemplateText();
    UpdateData(false);
}

// Fetches the template without touching the page's state, so Save can use it to look at the
// server's present copy while the user's edits stay as they are. A failed request and an
// incomplete reply both give nullopt, and callers need only that one test.
std::optional<GridTemplateData> CGridHeaderDlg::ReadServerCopy(const QString& errorKey)
{
    Main::DialogRequest read;
    read.session = session;
    read.command = QStringLiteral("ReadGridHeader");
    read.value = gridId;
    read.errorKey = errorKey;
    const Main::DialogReply reply = read.Run(this);
    if (!reply.ok) return std::nullopt;
    // Half a template would read as columns another session deleted, and
    // written back would delete them.
    if (!Main::IsWholeReply(reply.text)) {
        Main::ShowErrorBox(this, errorKey, QString());
        return std::nullopt;
    }
    return GridTemplate::Read(reply.text);
}

// Rebuilds the list after Save has taken over the server's columns. The selection goes to the
// first column, as the old row may now hold a different one.
void CGridHeaderDlg::ShowColumns()
{
    QListWidget* list = ColumnList();
    {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const TemplateColumn& c : columns) list->addItem(c.name);
    }
    // RefreshEditors sets no current column when the list is empty, so the old index has to be
    // dropped here.
    currentColumn = -1;
    if (!columns.empty()) SelectAlone(0);
    RefreshEditors();
}

// The multi-line fields are QPlainTextEdit widgets and are read directly; the one-line fields go
// through the dialog call.
QString CGridHeaderDlg::EditText(int id) const
{
    if (auto* e = Item<QPlainTextEdit>(id)) return e->toPlainText();
    return GetDlgItemText(id);
}

void CGridHeaderDlg::SetEditText(int id, const QString& text)
{
    if (auto* e = Item<QPlainTextEdit>(id)) {
        // An equal text is not set again, because setPlainText would reset the cursor and the undo
        // history.
        if (e->toPlainText() != text) e->setPlainText(text);
        return;
    }
    SetDlgItemText(id, text);
}

void CGridHeaderDlg::EnableItem(int id, bool enable)
{
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

// Returns the rows in ascending order. DeleteColumns depends on this, both for removing from the
// back and for taking the first entry as the lowest row.
std::vector<int> CGridHeaderDlg::SelectedRows() const
{
    std::vector<int> rows;
    if (QListWidget* list = ColumnList())
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

// Selects just this row, with signals blocked, so the caller must call RefreshEditors itself. A
// row out of range, such as -1 for an empty list, leaves nothing selected.
void CGridHeaderDlg::SelectAlone(int row)
{
    QListWidget* list = ColumnList();
    const QSignalBlocker quiet(list);
    list->clearSelection();
    if (row < 0 || row >= list->count()) return;
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// Loads the selected column into the fields and makes it the current one. This needs exactly one
// selected row; with none or several, the fields that define a column are disabled.
void CGridHeaderDlg::RefreshEditors()
{
    if (SelectedRows().size() != 1) {
        for (int id : {kData, kName, kContent, kType, kElement}) EnableItem(id, false);
        return;
    }
    const int current = ColumnList()->currentRow();
    if (current < 0 || size_t(current) >= columns.size()) return;
    currentColumn = current;
    TemplateColumn& c = columns[size_t(current)];

    // A predefined name missing from the list leaves -1: the combo shows no choice and the
    // column's data and type stay editable, as for a custom one.
    int element = -1;
    if (c.predef == kCustom) {
        element = userElement;
    } else {
        for (size_t i = 0; i < elements.size() && element < 0; ++i)
            if (elements[i].predef == c.predef) element = int(i);
    }
    const bool predefined = c.predef != kCustom && element >= 0;
    Item<QComboBox>(kElement)->setCurrentIndex(element);

    int type = -1;
    for (size_t i = 0; i < elementTypes.size() && type < 0; ++i)
        if (elementTypes[i].value == c.type) type = int(i);
    Item<QComboBox>(kType)->setCurrentIndex(type);
    // Must run while the current column is valid, and before the enabling below: it enables the
    // content field by type alone, and the later call disables it again for predefined elements.
    ApplyType(false);

    EnableItem(kData, !predefined);
    EnableItem(kType, !predefined);
    EnableItem(kName, true);
    EnableItem(kContent, !predefined && GridTemplate::TypeHasFormat(c.type));
    EnableItem(kElement, true);

    // Column 2, for example, becomes 2 - 57005 = -57003 while the fields are filled, so the change
    // messages they send find no current column. Adding the same amount afterwards brings back 2,
    // so nothing in between may return early or assign currentColumn.
    currentColumn -= kFilling;
    SetEditText(kData, c.data);
    SetEditText(kName, c.name);
    SetEditText(kContent, c.format);
    SetEditText(kHint, c.hint);
    CheckDlgButton(kAllowEdit, c.allowEdit ? BST_CHECKED : BST_UNCHECKED);
    SetEditText(kTextColor, c.textColor);
    SetEditText(kBackgroundColor, c.backgroundColor);
    SetEditText(kTextStyle, c.textStyle);
    currentColumn += kFilling;
}

// Carries the type shown in the combo into the current column, then adapts the content field and
// its label. With no type chosen the column keeps the type it has. The label is emptied for types
// other than "datetime" and "select".
void CGridHeaderDlg::ApplyType(bool fromCombo)
{
    const int chosen = Item<QComboBox>(kType)->currentIndex();
    QString type;
    if (HasCurrent() && chosen >= 0 && size_t(chosen) < elementTypes.size()) {
        TemplateColumn& c = columns[size_t(currentColumn)];
        type = elementTypes[size_t(chosen)].value;
        c.type = type;
        // The custom copy follows only a custom column's own choice: a
        // predefined element's type must not replace the user's, or going
        // back to "user" could not restore it.
        if (c.predef == kCustom || fromCombo) c.customType = type;
    }
    EnableItem(kContent, GridTemplate::TypeHasFormat(type));
    QString label;
    if (type == u"datetime")
        label = Translate(QStringLiteral("grid_list_template_column_timeformat"));
    else if (type == u"select")
        label = Translate(QStringLiteral("grid_list_template_column_list_data"));
    SetDlgItemText(kContentLabel, label);
}

// Switches the current column between a predefined element and the user's own definition. The
// custom copies in the column let the user try predefined elements and still get the own values
// back.
void CGridHeaderDlg::ChangeElement()
{
    const int chosen = Item<QComboBox>(kElement)->currentIndex();
    if (!HasCurrent() || chosen < 0 || size_t(chosen) >= elements.size()) return;
    TemplateColumn& c = columns[size_t(currentColumn)];
    const PredefinedElement& e = elements[size_t(chosen)];
    const bool user = chosen == userElement;
    if (!user) {
        EnableItem(kData, false);
        EnableItem(kName, true);
        // Saved only on leaving "custom". Going from custom to element A, then to B and back to
        // custom restores the user's values; saving at each step would have replaced them with
        // those of A.
        if (c.predef == kCustom) {
            c.customData = c.data;
            c.customName = c.name;
            c.customType = c.type;
            c.customFormat = c.format;
        }
        c.data = e.data;
        c.name = e.caption;
        c.predef = e.predef;
        c.type = e.type;
        c.format = e.format;
    } else {
        c.data = c.customData;
        c.name = c.customName;
        c.type = c.customType;
        c.format = c.customFormat;
        c.predef = kCustom;
    }
    const int row = currentColumn;
    {
        const QSignalBlocker quiet(ColumnList());
        ColumnList()->item(row)->setText(c.name);
    }
    SelectAlone(row);
    // The column was changed behind the fields, so they are loaded again, which also sets anew
    // which of them can be edited.
    RefreshEditors();
    if (user) ColumnList()->setFocus();
}

// Writes one field straight into the current column. For a custom column the custom copy follows;
// for a predefined one it does not, so renaming a predefined column leaves the user's own name
// intact.
void CGridHeaderDlg::EditChanged(int id)
{
    if (!HasCurrent()) return;
    TemplateColumn& c = columns[size_t(currentColumn)];
    const bool custom = c.predef == kCustom;
    const QString text = EditText(id);
    switch (id) {
    case kName:
        c.name = text;
        if (custom) c.customName = text;
        // The list shows the column names, so its row is renamed with each keystroke.
        if (QListWidgetItem* item = ColumnList()->item(currentColumn)) item->setText(text);
        break;
    case kData:
        c.data = text;
        if (custom) c.customData = text;
        break;
    case kContent:
        c.format = text;
        if (custom) c.customFormat = text;
        break;
    case kHint: c.hint = text; break;
    case kTextColor: c.textColor = text; break;
    case kBackgroundColor: c.backgroundColor = text; break;
    case kTextStyle: c.textStyle = text; break;
    default: break;
    }
}

void CGridHeaderDlg::AddColumn()
{
    QListWidget* list = ColumnList();
    // A new row gets the same index in the list and in the columns only if both have the same
    // length now; otherwise later edits would reach the wrong column.
    if (size_t(list->count()) != columns.size()) {
        ModalSeam::MessageBox(this, Translate(QStringLiteral("grid_list_template_error_open")), windowTitle());
        return;
    }
    // The number is worked out before the column is added: with three columns the new name ends in
    // 4. Names are not checked for duplicates, so after a deletion a number can come up again.
    columns.push_back(GridTemplate::NewColumn(Translate(QStringLiteral("grid_list_template_column_element")) +
                                              QStringLiteral(" %1").arg(columns.size() + 1)));
    {
        const QSignalBlocker quiet(list);
        list->addItem(columns.back().name);
    }
    SelectAlone(list->count() - 1);
    RefreshEditors();
}

// Deletes all selected columns after one confirmation, then selects the row that moved into the
// place of the first deleted one.
void CGridHeaderDlg::DeleteColumns()
{
    QListWidget* list = ColumnList();
    const int current = list->currentRow();
    if (current < 0 || size_t(current) >= columns.size()) return;
    if (ModalSeam::MessageBox(this, Translate(QStringLiteral("grid_list_template_column_elements_delete_confirm")),
                              Translate(QStringLiteral("grid_list_template_column_elements_delete")),
                              MB_OKCANCEL) != IDOK)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    {
        const QSignalBlocker quiet(list);
        // Goes from the last row to the first so that the remaining indexes stay valid: with rows
        // 1 and 3 selected, removing 3 first leaves row 1 where it was. takeItem hands the item
        // over to the caller, hence the delete.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (size_t(*it) < columns.size()) columns.erase(columns.begin() + *it);
            delete list->takeItem(*it);
        }
    }
    // The old index may now lie past the end or name another column.
    currentColumn = -1;
    // Deleting rows 1 and 3 of five leaves three rows and selects row 1. If the end of the list
    // went, the last remaining row is taken; an emptied list gives -1, which selects nothing.
    int next = rows.front();
    if (next >= list->count()) next = list->count() - 1;
    SelectAlone(next);
    RefreshEditors();
}

// Moves the one selected column by delta, -1 for up and 1 for down. With several rows selected, or
// at either end of the list, nothing happens.
void CGridHeaderDlg::Move(int delta)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1) return;
    const int p = rows.front();
    const int q = p + delta;
    if (q < 0 || size_t(q) >= columns.size() || q >= ColumnList()->count()) return;
    // The column and the row text are swapped together to keep both lists parallel; the selection
    // then follows the column to its new row.
    std::swap(columns[size_t(p)], columns[size_t(q)]);
    QListWidget* list = ColumnList();
    {
        const QSignalBlocker quiet(list);
        const QString text = list->item(p)->text();
        list->item(p)->setText(list->item(q)->text());
        list->item(q)->setText(text);
    }
    SelectAlone(q);
    RefreshEditors();
}

// Messages of the page's own controls count as handled even when their code is of no interest
// here; the rest goes to the base class.
bool CGridHeaderDlg::OnCommand(int id, int code, QWidget* control)
{
    switch (id) {
    case kColumns:
        if (code == LBN_SELCHANGE) RefreshEditors();
        return true;
    case kElement:
        if (code == CBN_SELCHANGE) ChangeElement();
        return true;
    case kType:
        if (code == CBN_SELCHANGE) ApplyType(true);
        return true;
    case kName:
    case kData:
    case kContent:
    case kHint:
    case kTextColor:
    case kBackgroundColor:
    case kTextStyle:
        if (code == EN_CHANGE) EditChanged(id);
        return true;
    case kAllowEdit:
        // The check box holds no text, so it is written to the column here and not in EditChanged.
        if (code == BN_CLICKED && HasCurrent())
            columns[size_t(currentColumn)].allowEdit = IsDlgButtonChecked(kAllowEdit) == BST_CHECKED ? 1 : 0;
        return true;
    case kAdd:
        if (code == BN_CLICKED) AddColumn();
        return true;
    case kDelete:
        if (code == BN_CLICKED) DeleteColumns();
        return true;
    case kUp:
    case kDown:
        if (code == BN_CLICKED) Move(id == kUp ? -1 : 1);
        return true;
    default: return XDialog::OnCommand(id, code, control);
    }
}

// Builds the full text that would be sent now. The template's name is part of what the writer is
// given, so Save can notice a change of the name alone.
QString CGridHeaderDlg::TemplateText() const
{
    GridTemplateData grid;
    grid.columns = columns;
    grid.filters = filters;
    grid.filterScript = gridFilterScript;
    return GridTemplate::Write(grid, templateName, serverVersion);
}

// Compares three copies: the one last read or written, the server's present one and the user's.
// Parts only one side changed are merged, and parts both changed differently are put to the user.
// True means the server copy needs nothing more; false means nothing was written.
bool CGridHeaderDlg::Save()
{
    // A page that was never filled would otherwise replace the server's columns with an empty
    // list.
    if (!m_read) {
        ModalSeam::MessageBox(this, Translate(QStringLiteral("error_grid_template_not_read")),
                              Translate(QStringLiteral("error")), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!UpdateData(true)) return false;
    // Nothing changed since the read or the last save: nothing is sent.
    if (TemplateText() == m_writtenText) return true;

    const std::optional<GridTemplateData> now = ReadServerCopy(QStringLiteral("error_grid_template_save"));
    if (!now) return false;  // the editor stays open with the edits
    // Columns compare as they would be written: a server that answers a
    // row's children in another order or form has not changed the column.
    const auto written = [this](const std::vector<TemplateColumn>& list) {
        // Name, filters and script are left blank, so two of these texts can differ only through
        // their columns.
        GridTemplateData only;
        only.columns = list;
        return GridTemplate::Write(only, QString(), serverVersion);
    };
    const QString knownColumns = written(m_known.columns), theirColumns = written(now->columns);
    const bool columnsChanged = written(columns) != knownColumns;
    const bool scriptChanged = gridFilterScript != m_known.filterScript;
    const auto titles = [](const std::vector<TemplateColumn>& list) {
        QStringList names;
        for (const TemplateColumn& c : list) names << c.name;
        return names.join(QStringLiteral(", "));
    };
    Main::FieldDifferences conflicts;
    // Three differences are needed for a conflict. If the base is A, B, the server now has A, B, C
    // and the user has A, B, D, the user is asked; if the user had also arrived at A, B, C, or had
    // changed nothing, there would be no question.
    if (columnsChanged && theirColumns != knownColumns && theirColumns != written(columns))
        conflicts.append({QStringLiteral("columns"), Translate(QStringLiteral("grid_list_template_columns")),
                          titles(now->columns), titles(columns)});
    if (scriptChanged && now->filterScript != m_known.filterScript && now->filterScript != gridFilterScript)
        conflicts.append(
            {QStringLiteral("filter"), Translate(QStringLiteral("filters")), now->filterScript, gridFilterScript});
    QWidget* editor = parentWidget() ? parentWidget() : this;
    switch (Main::AskOverConflicts(editor, conflicts)) {
    case Main::SheetStep::Write: break;
    case Main::SheetStep::Reload:
        // Ends the editor with a result of its own that its caller can tell from OK and Cancel.
        // Returning false then keeps the editor's OnOK from ending it again with IDOK.
        if (auto* owner = qobject_cast<XDialog*>(parentWidget())) owner->EndDialog(Main::kReloadSheet);
        return false;
    case Main::SheetStep::Stay: return false;
    }
    // What this user left goes back as the server holds it now; the named
    // filters, which the editor never changes, always.
    if (!columnsChanged && theirColumns != knownColumns) {
        // The text sent below carries the whole template, so keeping the old columns would undo
        // the other session's change.
        columns = now->columns;
        ShowColumns();
    }
    if (!scriptChanged && gridFilterScript != now->filterScript) {
        gridFilterScript = now->filterScript;
        // Shows the script taken over. The other exchanged fields were read from the controls at
        // the start of the save, so they are written back unchanged.
        UpdateData(false);
    }
    filters = now->filters;

    // Built only now, after the merge, so that it includes what was taken over from the server.
    const QString text = TemplateText();
    Main::DialogRequest write;
    write.session = session;
    write.command = QStringLiteral("WriteGridHeaderData");
    write.value = gridId;
    write.text = text;
    write.errorKey = QStringLiteral("error_grid_template_save");
    // On failure the base and the last written text stay as they were, so the next save still sees
    // the changes and tries again.
    if (!write.Run(this).ok) return false;
    m_writtenText = text;
    m_known = {columns, filters, gridFilterScript};
    return true;
}

// An OK on the page saves and leaves the editor open, so the result of the save is not needed
// here; closing with IDOK is left to the editor's own OnOK.
void CGridHeaderDlg::OnOK()
{
    // Saved from the page, the template keeps the name the editor shows now,
    // not an empty one from before the editor's first OK.
    if (auto* owner = qobject_cast<CGridHeaderDialog*>(parentWidget()))
        templateName = owner->GetDlgItemText(CGridHeaderDialog::kTemplateName);
    Save();
}

// The page is a child inside the editor, so cancelling it ends the editor, and unsaved edits are
// dropped.
void CGridHeaderDlg::OnCancel()
{
    if (auto* owner = qobject_cast<XDialog*>(parentWidget())) owner->EndDialog(IDCANCEL);
}

void CGridHeaderDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter in a one-line field saves without closing the editor; Esc goes
    // on to the editor, which closes without saving.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Multi-line fields are not QLineEdit widgets, so Enter still makes a new line there.
    if (enter && qobject_cast<QLineEdit*>(focusWidget())) {
        OnOK();
        // Accepting the key keeps Qt from passing it on to the parent, the editor, which could act
        // on it too.
        event->accept();
        return;
    }
    XDialog::keyPressEvent(event);
}

// ---- the editor -------------------------------------------------------------

XDialogTemplate CGridHeaderDialog::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("217"), QStringLiteral("grid_list_template_properties"), 390, 345, XT::kCentered);
    d.controls = {
        XT::GroupBox(QStringLiteral("grid_list_template_name"), -1, 7, 7, 376, 35),
        XT::EditText(kTemplateName, 15, 19, 347, 12, ES_AUTOHSCROLL),
        XT::Control(QString(), kTabs, QStringLiteral("SysTabControl32"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 7, 52, 376,
                    269),
    };
    d.controls << XT::OkCancel(273, 333, 324, 50, 16);
    return d;
}

// The page has this window as its Qt parent and is also held by a unique_ptr. The member is
// destroyed before the base class deletes its children, and the page then leaves the parent's
// list, so it is deleted once.
CGridHeaderDialog::CGridHeaderDialog(QWidget* parent)
    : XDialog(Description(), parent), page(std::make_unique<CGridHeaderDlg>(this))
{
    setObjectName(QStringLiteral("CGridHeaderDialog"));
    page->hide();
}

CGridHeaderDialog::~CGridHeaderDialog() = default;

void CGridHeaderDialog::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, kTabs, tabs);
    DDX_Text(dx, kTemplateName, templateName);
}

bool CGridHeaderDialog::OnInitDialog()
{
    // The base call comes first because its data exchange attaches the tab control, which the next
    // lines fill.
    XDialog::OnInitDialog();
    tabs.InsertItem(0, Translate(QStringLiteral("properties")));
    tabs.InsertItem(1, Translate(QStringLiteral("filters")));
    // These must be set before Create, since the page reads the template with them while it starts
    // and takes the name into the text it later compares with.
    page->session = session;
    page->gridId = gridId;
    page->templateName = templateName;
    page->Create(this);
    // The order matches the tabs inserted above: index 0 is the properties, index 1 the filters.
    // The panel of named filters is left out, so its controls stay hidden.
    pageGroups = {CGridHeaderDlg::kPropertiesPanel, CGridHeaderDlg::kFiltersPanel};
    LayoutPage();
    page->show();
    ShowTab(0);
    return true;
}

// Fits the page into the tab control's display area and gives each tab the controls lying in its
// panel. It may run only once: afterwards both panels start at the page's corner, and a second run
// would assign the controls of both to each tab.
void CGridHeaderDialog::LayoutPage()
{
    XTabWindow* strip = tabs.Tabs();
    if (!strip) return;
    QRect area = strip->geometry();
    strip->AdjustRect(false, &area);
    page->setGeometry(area.left() - 2, area.top() + 2, area.width() + 4, area.height());

    const QList<QWidget*> children = XWin::Children(page.get());
    pageControls.assign(pageGroups.size(), {});
    for (size_t tab = 0; tab < pageGroups.size(); ++tab) {
        QWidget* group = page->GetDlgItem(pageGroups[tab]);
        if (!group) continue;
        // Kept as a copy because the group box is one of the children and is itself moved in the
        // loop below.
        const QRect panel = group->geometry();
        group->hide();
        for (QWidget* child : children) {
            const QRect r = child->geometry();
            // One corner inside the panel is enough, so a control that sticks out a little still
            // belongs to it.
            if (!panel.contains(r.topLeft()) && !panel.contains(r.bottomRight())) continue;
            // Shifts the panel to the page's corner. In template units, the filter script field at
            // x 395 in the panel at 383 ends up at x 12. The frame is left out of the tab's
            // controls and so is never shown.
            child->move(r.topLeft() - panel.topLeft());
            if (child != group) pageControls[tab].push_back(child);
        }
    }
    for (QWidget* child : children) child->hide();
}

// Hides every control before showing those of the tab, as the tabs share the same area of the
// page. An index out of range, such as -1 for no tab, leaves the page blank.
void CGridHeaderDialog::ShowTab(int index)
{
    for (QWidget* child : XWin::Children(page.get())) child->hide();
    if (index < 0 || size_t(index) >= pageControls.size()) return;
    for (QWidget* w : pageControls[size_t(index)]) w->show();
    if (!pageControls[size_t(index)].empty()) pageControls[size_t(index)].front()->setFocus();
    update();
}

bool CGridHeaderDialog::OnCommand(int id, int code, QWidget* control)
{
    if (id == kTabs && code == int(TCN_SELCHANGE)) {
        ShowTab(tabs.GetCurSel());
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

// Reads the name from its field and passes it to the page first, because the name is written as
// part of the template. The editor closes with IDOK only once the page reports the save as done.
void CGridHeaderDialog::OnOK()
{
    if (!UpdateData(true)) return;
    page->templateName = templateName;
    if (!page->Save()) return;  // refused or failed: the editor stays open with the edits
    EndDialog(IDOK);
}
