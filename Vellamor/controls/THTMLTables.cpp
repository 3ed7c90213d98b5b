// The HTML field's tables and selection accessors: the dialogs on one side,
// the page's table interface (EditTable) on the other.
#include "Vellamor/controls/THTMLTables.h"
#include "Vellamor/controls/TableProperties.h"
#include "Vellamor/controls/THTMLPage.h"
#include "Vellamor/html/EditSelection.h"
#include "Vellamor/html/EditTable.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "xcontrols/web/PageGuard.h"
#include "xml/XmlElement.h"

namespace {
// Where the selection's parent is one of these, the selection lies across
// cells of a table: the table button then edits that table.
bool IsTablePart(const QString& tag)
{
    // The match is exact and in capitals, so the tag must arrive in upper case. TD is left out: a
    // range whose parent is a single cell does not count as lying across cells.
    return tag == u"TABLE" || tag == u"TBODY" || tag == u"THEAD" || tag == u"TFOOT" || tag == u"TR";
}

// 1, 2, 3 for the three words (any case), else 0.
int IndexOf(const QString& value, const char* first, const char* second, const char* third)
{
    // Blanks around the word and its case don't matter: " Center " among left, center and right
    // gives 2. An empty or unknown word gives 0, which the dialogs get as their index like any
    // other.
    const QString v = value.trimmed();
    if (v.compare(QLatin1String(first), Qt::CaseInsensitive) == 0) return 1;
    if (v.compare(QLatin1String(second), Qt::CaseInsensitive) == 0) return 2;
    if (v.compare(QLatin1String(third), Qt::CaseInsensitive) == 0) return 3;
    return 0;
}

// The way back from IndexOf, so both must be given the words in the same order: 2 among top,
// middle and bottom is "middle". 0 or an index out of range gives an empty text.
QString WordAt(int index, const char* first, const char* second, const char* third)
{
    switch (index) {
    case 1: return QString::fromLatin1(first);
    case 2: return QString::fromLatin1(second);
    case 3: return QString::fromLatin1(third);
    default: return QString();
    }
}

// Unit 1 means percent: "50" becomes "50%" with it and stays "50" with any other unit. An empty
// number stays empty, so that a lone "%" is never written.
QString WithUnit(const QString& number, int unit) { return number.isEmpty() || unit != 1 ? number : number + u'%'; }

// A key that is not in the map gives an empty text, so callers need not test for it.
QString Text(const QVariantMap& values, const char* key) { return values.value(QString::fromLatin1(key)).toString(); }
}  // namespace

// The access is asked first because PageReady may wait for a load, which a read-only field has no
// need of. Browser() can be null in design mode, so the commands here use it only after this has
// answered true.
bool HtmlFieldTables::Editable() { return m_field.Writable() && m_field.PageReady(); }

// ---------------------------------------------------------------- selection

int HtmlFieldTables::GetSelectionRange(EditTable::Range& out)
{
    // On every path that answers 1, out keeps what the caller had in it.
    if (!Editable()) return 1;
    const std::optional<EditTable::Range> range = EditTable::SelectionRange(m_field.Browser()->Page());
    if (!range) return 1;
    out = *range;
    return 0;
}

int HtmlFieldTables::GetControlRange(int& element)
{
    if (!Editable()) return 1;
    // Handle 0 stands for no selected object; element is written only when there is one.
    const int selected = EditTable::SelectedObject(m_field.Browser()->Page());
    if (!selected) return 1;
    element = selected;
    return 0;
}

int HtmlFieldTables::SelectElement(int element)
{
    if (Editable()) EditTable::SelectElement(m_field.Browser()->Page(), element);
    return 1;
}

// ---------------------------------------------------------------- tables

void HtmlFieldTables::OnInsertTable()
{
    if (!Editable()) return;
    QWebEnginePage* page = m_field.Browser()->Page();
    EditTable::Range range;
    // The tag is looked at only once the call has filled the range. This case comes before the
    // selected object, and inserting a new table is what remains when neither applies.
    if (GetSelectionRange(range) == 0 && IsTablePart(range.parentTag)) {
        EditTableProperties(EditTable::TableOf(page, range.parent, true));
        return;
    }
    int selected = 0;
    // GetControlRange also answers for a selected image. TableOf, asked here without the climb to
    // an enclosing table, lets only a table through; an image goes on to the insertion below.
    if (GetControlRange(selected) == 0 && EditTable::TableOf(page, selected, false)) {
        EditTableProperties(selected);
        return;
    }
    CTableProperties dialog(m_field.DialogParent());
    // The field can change state while the dialog is open, for instance to its source view, so the
    // check made at the top is made again before the page is touched.
    if (dialog.DoModal() == IDOK && Editable()) {
        // The insertion goes to the selection, so a page without one must be given a caret first.
        EditTable::EnsureCaret(page);
        if (EditSelection::InsertHtml(page, dialog.resultHtml)) {
            m_field.FixAnchorLinks();
            m_field.DecorateAnchors();
        }
    }
    m_field.FocusEditor();
}

bool HtmlFieldTables::ReadTableProperties(int table, XmlElement& record)
{
    if (!Editable()) return false;
    const QVariantMap values = EditTable::ReadTable(m_field.Browser()->Page(), table);
    // An empty map means the handle is no table; record is then left as it was.
    if (values.isEmpty()) return false;
    // Each key is set even when the page gave no value for it, so the record holds an empty text
    // rather than lacking the field.
    for (const char* key : {"cellspacing", "cellpadding", "border", "bgcolor", "class", "columns", "align", "rows",
                            "width", "height", "caption", "style"})
        record.Set(QString::fromLatin1(key), Text(values, key));
    return true;
}

void HtmlFieldTables::EditTableProperties(int table)
{
    // The values pass through a record because ReadTableProperties also serves callers other than
    // this dialog, and its refusal ends the edit before a dialog is made.
    XmlElement record;
    if (!ReadTableProperties(table, record)) return;
    CTableProperties dialog(m_field.DialogParent());
    dialog.newTable = false;
    dialog.rows = record.Value(QStringLiteral("rows"));
    dialog.columns = record.Value(QStringLiteral("columns"));
    dialog.width = record.Value(QStringLiteral("width"));
    dialog.height = record.Value(QStringLiteral("height"));
    dialog.caption = record.Value(QStringLiteral("caption"));
    dialog.cssClass = record.Value(QStringLiteral("class"));
    dialog.style = record.Value(QStringLiteral("style"));
    dialog.border = record.Value(QStringLiteral("border"));
    dialog.bgColour = record.Value(QStringLiteral("bgcolor"));
    dialog.cellSpacing = record.Value(QStringLiteral("cellspacing"));
    dialog.cellPadding = record.Value(QStringLiteral("cellpadding"));
    dialog.align = IndexOf(record.Value(QStringLiteral("align")), "left", "center", "right");
    // Kept from before the dialog, so that the page can be told through captionChanged whether the
    // user altered the caption or it merely comes back as read.
    const QString caption = dialog.caption;
    if (dialog.DoModal() != IDOK || !Editable()) return;
    // Rows and columns are shown in the dialog but are not among the values written back. The
    // width gets its unit here, so "80" with unit 1 goes out as "80%", while the height goes out
    // as entered.
    const QVariantMap values{
        {QStringLiteral("style"), dialog.style},
        {QStringLiteral("width"), WithUnit(dialog.width, dialog.widthUnit)},
        {QStringLiteral("height"), dialog.height},
        {QStringLiteral("caption"), dialog.caption},
        {QStringLiteral("captionChanged"), dialog.caption != caption},
        {QStringLiteral("border"), dialog.border},
        {QStringLiteral("bgcolor"), dialog.bgColour},
        {QStringLiteral("cellspacing"), dialog.cellSpacing},
        {QStringLiteral("cellpadding"), dialog.cellPadding},
        {QStringLiteral("class"), dialog.cssClass},
        {QStringLiteral("align"), WordAt(dialog.align, "left", "center", "right")},
    };
    // The links and anchors are gone over only when the page reports that the table was written.
    if (EditTable::WriteTable(m_field.Browser()->Page(), table, values)) {
        m_field.FixAnchorLinks();
        m_field.DecorateAnchors();
    }
    m_field.FocusEditor();
}

void HtmlFieldTables::EditCellProperties(int element)
{
    if (!Editable()) return;
    QWebEnginePage* page = m_field.Browser()->Page();
    // The element may lie anywhere inside the cell. From here on the cell's own handle is used,
    // for reading before the dialog and for writing after it.
    const int cell = EditTable::CellOf(page, element);
    const QVariantMap cur = EditTable::ReadCell(page, cell);
    // Where no cell was found there is nothing to show, and no dialog opens.
    if (cur.isEmpty()) return;
    CCellProperties dialog(m_field.DialogParent());
    dialog.colSpan = Text(cur, "colspan");
    dialog.rowSpan = Text(cur, "rowspan");
    dialog.bgColour = Text(cur, "bgcolor");
    dialog.cssClass = Text(cur, "class");
    dialog.align = IndexOf(Text(cur, "align"), "left", "center", "right");
    dialog.vAlign = IndexOf(Text(cur, "valign"), "top", "middle", "bottom");
    dialog.width = Text(cur, "width");
    dialog.height = Text(cur, "height");
    dialog.style = Text(cur, "style");
    if (dialog.DoModal() != IDOK || !Editable()) return;
    // The spans are turned into numbers and back, so the page gets digits whatever was typed. Both
    // alignments return from index to word with the same word lists that read them.
    const QVariantMap values{
        {QStringLiteral("bgcolor"), dialog.bgColour},
        {QStringLiteral("colspan"), QString::number(TableDialogs::Decimal(dialog.colSpan))},
        {QStringLiteral("rowspan"), QString::number(TableDialogs::Decimal(dialog.rowSpan))},
        {QStringLiteral("width"), WithUnit(dialog.width, dialog.widthUnit)},
        {QStringLiteral("height"), dialog.height},
        {QStringLiteral("style"), dialog.style},
        {QStringLiteral("class"), dialog.cssClass},
        {QStringLiteral("align"), WordAt(dialog.align, "left", "center", "right")},
        {QStringLiteral("valign"), WordAt(dialog.vAlign, "top", "middle", "bottom")},
    };
    EditTable::WriteCell(page, cell, values);
    m_field.FocusEditor();
}

// This command and the five after it open no dialog, so one check right before the call is enough.
void HtmlFieldTables::InsertRowBelow(int cell)
{
    if (Editable()) EditTable::InsertRowBelow(m_field.Browser()->Page(), cell);
}

void HtmlFieldTables::InsertColumn(int cell, bool left)
{
    if (Editable()) EditTable::InsertColumn(m_field.Browser()->Page(), cell, left);
}

void HtmlFieldTables::DeleteRow(int cell)
{
    if (Editable()) EditTable::DeleteRow(m_field.Browser()->Page(), cell);
}

void HtmlFieldTables::DeleteColumn(int cell)
{
    if (Editable()) EditTable::DeleteColumn(m_field.Browser()->Page(), cell);
}

void HtmlFieldTables::JoinCellLeft(int cell)
{
    if (Editable()) EditTable::JoinCellLeft(m_field.Browser()->Page(), cell);
}

void HtmlFieldTables::SplitCell(int cell)
{
    if (Editable()) EditTable::SplitCell(m_field.Browser()->Page(), cell);
}

// True means that the id is a table command, not that anything changed: kCellDeleteRow on a
// read-only field still answers true.
bool HtmlFieldTables::RunTableCommand(int id, int element)
{
    switch (id) {
    case kTableProperties:
        // TableOf needs the page before EditTableProperties gets to make its own check, so this
        // case alone checks here.
        if (Editable()) EditTableProperties(EditTable::TableOf(m_field.Browser()->Page(), element, true));
        return true;
    case kCellProperties: EditCellProperties(element); return true;
    case kCellAddLeft: InsertColumn(element, true); return true;
    case kCellAddRight: InsertColumn(element, false); return true;
    case kCellAddDown: InsertRowBelow(element); return true;
    case kCellDeleteColumn: DeleteColumn(element); return true;
    case kCellDeleteRow: DeleteRow(element); return true;
    case kJoinLeft: JoinCellLeft(element); return true;
    case kSplitHorizontally: SplitCell(element); return true;
    // An id such as 848, the menu's Cut, ends here and is left to the caller.
    default: return false;
    }
}
