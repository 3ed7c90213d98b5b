/*
 * Reads and edits tables in a page by running scripts there, each made of the shared helpers in T
 * and a body for one operation. Callers get element handles from the selection functions, TableOf
 * or CellOf and pass them back; the page side sees the element as el. Structure operations first
 * resolve cell, row and table through T.at and change nothing when that fails. They then line up
 * rows by column position, computed from column spans. Answers come back as variants, and a
 * missing one turns into false, 0, nullopt or an empty map.
 */
#include "Vellamor/html/EditTable.h"
#include "Vellamor/html/EditWorld.h"
#include <QJsonDocument>
#include <QJsonObject>

namespace EditTable {
namespace {
// The helpers every operation starts with; `el` is the element of the handle.
const char* const kHelpers = R"JS(
var T = {};
T.inPage = function (e) {
  return !!(e && e.nodeType === 1 && document.body && document.body.contains(e));
};
T.cellOf = function (e) {
  if (!T.inPage(e)) return null;
  var c = e.closest('td,th');
  return c && document.body.contains(c) ? c : null;
};
T.tableOfRow = function (row) {
  var p = row.parentElement;
  if (!p) return null;
  if (p.tagName === 'TABLE') return p;
  if (!/^(TBODY|THEAD|TFOOT)$/.test(p.tagName)) return null;
  var t = p.parentElement;
  return t && t.tagName === 'TABLE' ? t : null;
};
// The cell, its row and its table, or null when any is missing.
T.at = function (e) {
  var cell = T.cellOf(e);
  if (!cell) return null;
  var row = cell.parentElement;
  if (!row || row.tagName !== 'TR' || cell.cellIndex < 0) return null;
  var table = T.tableOfRow(row);
  return table ? { cell: cell, row: row, table: table } : null;
};
T.span = function (c) { var s = c.colSpan; return s > 0 ? s : 1; };
T.setSpan = function (c, n) {
  n = Math.max(1, Math.min(1000, n));
  if (n === 1) c.removeAttribute('colspan'); else c.colSpan = n;
};
// Sum of the spans of the cells before the cell in its row.
T.position = function (cell) {
  var cells = cell.parentElement.cells, p = 0;
  for (var i = 0; i < cell.cellIndex; i++) p += T.span(cells[i]);
  return p;
};
// The cell of row that covers column position pos, or null.
T.covering = function (row, pos) {
  var at = 0;
  for (var i = 0; i < row.cells.length; i++) {
    var c = row.cells[i], s = T.span(c);
    if (pos < at + s) return c;
    at += s;
  }
  return null;
};
T.attr = function (e, name, value) {
  value = value == null ? '' : String(value);
  if (value === '') e.removeAttribute(name); else e.setAttribute(name, value);
};
T.tidyStyle = function (e) {
  if (e.hasAttribute('style') && e.style.cssText === '') e.removeAttribute('style');
};
// Nothing the user could have typed or placed: only white space.
T.blank = function (c) {
  return c.textContent.replace(/[\s\u00a0]/g, '') === '' &&
         !c.querySelector('img,table,hr,input,textarea,select,iframe,object,embed,video,audio');
};
// A new cell holds a line break: an empty cell of an edited page shrinks to a
// sliver the caret can hardly get into. It has no text.
T.newCell = function (row, index) {
  var c = row.insertCell(index);
  c.appendChild(document.createElement('br'));
  return c;
};
T.handle = function (e) {
  if (!e) return 0;
  var h = %HANDLES%, i = h.indexOf(e);
  if (i < 0) { h.push(e); i = h.length - 1; }
  return i;
};
)JS";

// Puts the helpers before the body, with the page's handle table filled in for T.handle. Bodies
// rely on T.position and T.covering agreeing on columns: in a row with spans 2, 1 and 3 the cells
// start at 0, 2 and 3, so position 4 belongs to the third cell and position 6 to none, which gives
// null.
QString Code(const char* body)
{
    return QString::fromUtf8(kHelpers).replace(QStringLiteral("%HANDLES%"), EditWorld::HandleTable()) +
           QString::fromUtf8(body);
}

std::optional<QVariant> OnElement(QWebEnginePage* page, int handle, const char* body)
{
    // 0 stands for no element, so such a handle is turned away before a script is built.
    if (!page || handle <= 0) return std::nullopt;
    return EditWorld::RunOnElement(page, handle, Code(body));
}

bool IsTrue(const std::optional<QVariant>& v) { return v && v->typeId() == QMetaType::Bool && v->toBool(); }

// Values as a script literal (JSON is a subset of the script's syntax).
QString Literal(const QVariantMap& values)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Compact));
}

// Defines the values as v ahead of the helpers and the body. A key missing from values is
// undefined in the script, and T.attr then removes the attribute, so callers pass the full set of
// values and not just the changed ones.
bool WriteWith(QWebEnginePage* page, int handle, const QVariantMap& values, const char* body)
{
    if (!page || handle <= 0) return false;
    const QString code = QStringLiteral("var v = ") + Literal(values) + QStringLiteral(";\n") + Code(body);
    return IsTrue(EditWorld::RunOnElement(page, handle, code));
}

// Reduces an answer to a usable handle: no answer, a value that is no number and a negative number
// all become 0.
int HandleFrom(const std::optional<QVariant>& v)
{
    if (!v || !v->canConvert<int>()) return 0;
    const int h = v->toInt();
    return h > 0 ? h : 0;
}
}  // namespace

// ---------------------------------------------------------------- selection

std::optional<Range> SelectionRange(QWebEnginePage* page)
{
    // The body is a function called on the spot, as it runs without an element. A range inside a
    // text node is reported by the element around that text.
    const std::optional<QVariant> v = EditWorld::Run(page, Code(R"JS(
(function () {
  var s = getSelection();
  if (!s || !s.rangeCount) return null;
  var p = s.getRangeAt(0).commonAncestorContainer;
  if (p && p.nodeType !== 1) p = p.parentElement;
  if (!T.inPage(p) && p !== document.body) return null;
  return [T.handle(p), String(p.tagName)];
})())JS"));
    // A script null or a missing answer turns into an empty list, which the size check rejects.
    const QVariantList found = v.value_or(QVariant()).toList();
    if (found.size() != 2) return std::nullopt;
    return Range{found[0].toInt(), found[1].toString()};
}

int SelectedObject(QWebEnginePage* page)
{
    // Both ends of the range must lie in the same element, one child apart: start 2 and end 3 hold
    // exactly childNodes[2]. Ends inside text nodes give 0.
    return HandleFrom(EditWorld::Run(page, Code(R"JS(
(function () {
  var s = getSelection();
  if (!s || s.rangeCount !== 1) return 0;
  var r = s.getRangeAt(0), c = r.startContainer;
  if (c !== r.endContainer || c.nodeType !== 1 || r.endOffset !== r.startOffset + 1) return 0;
  var e = c.childNodes[r.startOffset];
  if (!T.inPage(e) || (e.tagName !== 'IMG' && e.tagName !== 'TABLE')) return 0;
  return T.handle(e);
})())JS")));
}

bool SelectElement(QWebEnginePage* page, int handle)
{
    // The old ranges must go first, because addRange does nothing while the selection still has
    // one.
    return IsTrue(OnElement(page, handle, R"JS(
if (!T.inPage(el)) return false;
var r = document.createRange();
r.selectNodeContents(el);
var s = getSelection();
s.removeAllRanges(); s.addRange(r);
return true;)JS"));
}

// An existing range is left where it is and also answers true, so this can be called before any
// insertion.
bool EnsureCaret(QWebEnginePage* page)
{
    return IsTrue(EditWorld::Run(page, QStringLiteral("(function () {"
                                                      "  var s = getSelection();"
                                                      "  if (!s || !document.body) return false;"
                                                      "  if (s.rangeCount) return true;"
                                                      "  var r = document.createRange();"
                                                      "  r.selectNodeContents(document.body); r.collapse(false);"
                                                      "  s.addRange(r); return true;"
                                                      "})()")));
}

// ---------------------------------------------------------------- elements

int TableOf(QWebEnginePage* page, int handle, bool climb)
{
    // closest starts at the element itself, so a table climbs to itself and an element in a nested
    // table finds the inner one. Without climb the element must be the table.
    const QString body = climb ? QStringLiteral("return T.inPage(el) ? T.handle(el.closest('table')) : 0;")
                               : QStringLiteral("return T.inPage(el) && el.tagName === 'TABLE' ? T.handle(el) : 0;");
    if (!page || handle <= 0) return 0;
    return HandleFrom(EditWorld::RunOnElement(page, handle, Code("") + body));
}

int CellOf(QWebEnginePage* page, int handle)
{
    return HandleFrom(OnElement(page, handle, "return T.handle(T.cellOf(el));"));
}

QVariantMap ReadTable(QWebEnginePage* page, int handle)
{
    // The column count adds up spans, not cells: a first row with spans 2 and 1 gives 3. The cols
    // attribute counts only when there is no first row with cells. Numbers are returned as texts.
    return OnElement(page, handle, R"JS(
if (!T.inPage(el) || el.tagName !== 'TABLE') return null;
var a = function (n) { return el.getAttribute(n) || ''; };
var out = {
  cellspacing: a('cellspacing'), cellpadding: a('cellpadding'), border: a('border'),
  bgcolor: a('bgcolor'), 'class': el.className || '', columns: a('cols'), align: a('align'),
  rows: String(el.rows.length), width: a('width'), height: a('height'),
  style: el.style.cssText
};
var first = el.rows[0];
if (first && first.cells.length) {
  var n = 0;
  for (var i = 0; i < first.cells.length; i++) n += T.span(first.cells[i]);
  out.columns = String(n);
}
if (el.caption) out.caption = el.caption.textContent;
if (el.style.width) out.width = el.style.width;
if (el.style.height) out.height = el.style.height;
return out;)JS")
        .value_or(QVariant())
        .toMap();
}

bool WriteTable(QWebEnginePage* page, int handle, const QVariantMap& values)
{
    // The style text is written before the inline width and height are cleared, so a size
    // contained in it cannot override the attributes. A width of 50% read from the inline style
    // thus ends up as the width attribute. Setting the caption's text drops markup inside it,
    // which is why an existing caption is rewritten only when captionChanged is set.
    return WriteWith(page, handle, values, R"JS(
if (!T.inPage(el) || el.tagName !== 'TABLE') return false;
el.style.cssText = v.style || '';
T.attr(el, 'width', v.width); el.style.width = '';
T.attr(el, 'height', v.height); el.style.height = '';
if (!v.caption) {
  if (el.caption) el.deleteCaption();
} else if (v.captionChanged || !el.caption) {
  el.createCaption().textContent = v.caption;
}
T.attr(el, 'border', v.border);
T.attr(el, 'bgcolor', v.bgcolor);
if (v.cellspacing) el.setAttribute('cellspacing', v.cellspacing);
if (v.cellpadding) el.setAttribute('cellpadding', v.cellpadding);
T.attr(el, 'class', v['class']);
T.attr(el, 'align', v.align);
T.tidyStyle(el);
return true;)JS");
}

QVariantMap ReadCell(QWebEnginePage* page, int handle)
{
    // Spans are reported as at least 1, so a row span of 0 reads as 1.
    return OnElement(page, handle, R"JS(
if (!T.inPage(el) || (el.tagName !== 'TD' && el.tagName !== 'TH')) return null;
var a = function (n) { return el.getAttribute(n) || ''; };
return {
  colspan: String(T.span(el)), rowspan: String(el.rowSpan > 0 ? el.rowSpan : 1),
  bgcolor: a('bgcolor'), 'class': el.className || '', align: a('align'), valign: a('valign'),
  width: el.style.width || a('width'), height: el.style.height || a('height'),
  style: el.style.cssText
};)JS")
        .value_or(QVariant())
        .toMap();
}

bool WriteCell(QWebEnginePage* page, int handle, const QVariantMap& values)
{
    // A column span that is no number or 0 becomes 1, and 5000 is cut to 1000 by T.setSpan. A span
    // of 1 is stored by removing the attribute.
    return WriteWith(page, handle, values, R"JS(
if (!T.inPage(el) || (el.tagName !== 'TD' && el.tagName !== 'TH')) return false;
T.attr(el, 'bgcolor', v.bgcolor);
T.setSpan(el, parseInt(v.colspan, 10) || 1);
// A row span of 0 would reach to the end of the section: 1 and less are none.
var rs = Math.min(65534, parseInt(v.rowspan, 10) || 1);
if (rs > 1) el.rowSpan = rs; else el.removeAttribute('rowspan');
T.attr(el, 'width', v.width); el.style.width = '';
T.attr(el, 'height', v.height); el.style.height = '';
el.style.cssText = v.style || '';
T.attr(el, 'class', v['class']);
T.attr(el, 'align', v.align);
T.attr(el, 'valign', v.valign);
T.tidyStyle(el);
return true;)JS");
}

// ---------------------------------------------------------------- structure

bool InsertRowBelow(QWebEnginePage* page, int cell)
{
    // Inserting through the row's own section keeps the new row in the same head, body or foot.
    // Copying the column spans gives it the same total width in columns; row spans are not copied.
    // The new cells are TD elements even below a row of TH.
    return IsTrue(OnElement(page, cell, R"JS(
var k = T.at(el);
if (!k) return false;
var sec = k.row.parentElement, row;
if (sec === k.table) {
  // Rows right in the table: the table would put a row at the end into a
  // new body of its own, so the new row goes right after this one.
  row = document.createElement('tr');
  k.row.parentNode.insertBefore(row, k.row.nextSibling);
} else {
  row = sec.insertRow(k.row.sectionRowIndex + 1);
}
for (var i = 0; i < k.row.cells.length; i++) {
  var from = k.row.cells[i], c = T.newCell(row, -1);
  ['align', 'background', 'bgcolor', 'valign'].forEach(function (n) {
    if (from.hasAttribute(n)) c.setAttribute(n, from.getAttribute(n));
  });
  T.setSpan(c, T.span(from));
}
return true;)JS"));
}

bool InsertColumn(QWebEnginePage* page, int cell, bool left)
{
    // The position is taken before the clicked row changes, and that row is then skipped as it
    // already has its cell. For position 1, a row with spans 2 and 1 has its first cell widened to
    // 3, a row of single cells gets a new cell beside its second, and a row with one single cell
    // stays as it is.
    const char* body = R"JS(
var k = T.at(el);
if (!k) return false;
var pos = T.position(k.cell), idx = k.cell.cellIndex;
T.newCell(k.row, left ? idx : idx + 1);
var rows = Array.prototype.slice.call(k.table.rows);
rows.forEach(function (r) {
  if (r === k.row) return;
  var c = T.covering(r, pos);
  if (!c) return;
  if (T.span(c) === 1) T.newCell(r, left ? c.cellIndex : c.cellIndex + 1);
  else T.setSpan(c, T.span(c) + 1);
});
return true;)JS";
    if (!page || cell <= 0) return false;
    // The flag is passed as a script variable set ahead of the helpers.
    const QString code = QStringLiteral("var left = ") + (left ? QStringLiteral("true") : QStringLiteral("false")) +
                         QStringLiteral(";\n") + Code(body);
    return IsTrue(EditWorld::RunOnElement(page, cell, code));
}

bool DeleteRow(QWebEnginePage* page, int cell)
{
    // rowIndex counts through all sections of the table, and deleteRow takes the same numbering.
    // The TABLE element stays even when its last row goes.
    return IsTrue(OnElement(page, cell, R"JS(
var k = T.at(el);
if (!k || k.row.rowIndex < 0) return false;
k.table.deleteRow(k.row.rowIndex);
return true;)JS"));
}

bool DeleteColumn(QWebEnginePage* page, int cell)
{
    // Each cell loses the part of its span that lies between from and to. Removing columns 1 to 2
    // (from 1, to 3) from a row with spans 2 and 2 leaves spans 1 and 1. The cells are copied to
    // an array first because the live list shifts on deletion, and at advances by the old span, so
    // later cells keep their original positions.
    return IsTrue(OnElement(page, cell, R"JS(
var k = T.at(el);
if (!k) return false;
var from = T.position(k.cell), to = from + T.span(k.cell);
Array.prototype.slice.call(k.table.rows).forEach(function (r) {
  var at = 0;
  Array.prototype.slice.call(r.cells).forEach(function (c) {
    var s = T.span(c), a = Math.max(at, from), b = Math.min(at + s, to);
    at += s;
    if (b <= a) return;
    if (s - (b - a) <= 0) r.deleteCell(c.cellIndex); else T.setSpan(c, s - (b - a));
  });
});
return true;)JS"));
}

bool JoinCellLeft(QWebEnginePage* page, int cell)
{
    // The given cell survives and the left one is deleted, so the caller's handle stays valid. A
    // blank cell is emptied before the left content moves in, or its placeholder line break would
    // trail that content. The summed span keeps the row's column total, within the limit of 1000.
    return IsTrue(OnElement(page, cell, R"JS(
var k = T.at(el);
if (!k) return false;
var idx = k.cell.cellIndex;
if (idx <= 0) return false;
var left = k.row.cells[idx - 1], sum = T.span(left) + T.span(k.cell);
// The left cell's content goes first: what the user typed there stays.
if (!T.blank(left)) {
  var f = document.createDocumentFragment();
  while (left.firstChild) f.appendChild(left.firstChild);
  if (T.blank(k.cell)) while (k.cell.firstChild) k.cell.removeChild(k.cell.firstChild);
  k.cell.insertBefore(f, k.cell.firstChild);
}
T.setSpan(k.cell, sum);
k.row.deleteCell(idx - 1);
return true;)JS"));
}

bool SplitCell(QWebEnginePage* page, int cell)
{
    // A span of 5 splits into 2 for the cell and 3 for the new one; the row's total is unchanged,
    // so other rows need nothing. A single column adds one to the row instead, so each other row
    // widens its covering cell by one, and a row too short to reach that column is left alone. The
    // content stays in the original cell.
    return IsTrue(OnElement(page, cell, R"JS(
var k = T.at(el);
if (!k) return false;
var s = T.span(k.cell), idx = k.cell.cellIndex;
if (s >= 2) {
  var keep = Math.floor(s / 2);
  T.setSpan(k.cell, keep);
  T.setSpan(T.newCell(k.row, idx + 1), s - keep);
  return true;
}
var pos = T.position(k.cell);
T.newCell(k.row, idx + 1);
Array.prototype.slice.call(k.table.rows).forEach(function (r) {
  if (r === k.row) return;
  var c = T.covering(r, pos);
  if (c) T.setSpan(c, T.span(c) + 1);
});
return true;)JS"));
}
}  // namespace EditTable
