#include "Grid/XGrid.h"
#include "Grid/CellEditors.h"
#include "Grid/GridMessages.h"
#include "Grid/GridTranslate.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <algorithm>

CXGrid::CXGrid() = default;

CXGrid::~CXGrid()
{
    for (int c = 0; c < int(columns.size()); ++c) CXGrid::DestroyColumnEditor(c);
}

int CXGrid::InsertColumn(int index, int width, const QString& caption, int headerTextFormat, int cellTextFormat,
                         int frameType, int frameState, int controlId)
{
    const int pos = std::clamp(index, 0, int(columns.size()));
    ColInfo ci;
    ci.caption = caption;
    ci.headerTextFormat = headerTextFormat;
    ci.cellTextFormat = cellTextFormat;
    ci.frameType = frameType;
    ci.frameState = frameState;
    ci.controlId = controlId;
    ci.width = width;
    columns.insert(columns.begin() + pos, ci);
    RecalcLayout();
    return pos;
}

int CXGrid::SetColumnEditor(int column, int kind, std::uint32_t style, int id)
{
    if (!ValidColumn(column)) return 0;
    ColInfo& ci = columns[size_t(column)];
    if (ci.editor) return 0;
    ci.editorKind = std::uint8_t(kind);
    ci.editorStyle = style;
    if (id != 0)
        ci.controlId = id;
    else if (ci.controlId == 0)
        ci.controlId = GridEditor::kFirstControlId + column;
    RecalcLayout();  // a picture column changes the row height
    return 1;
}

void CXGrid::SetColumnImage(int column, int kind, int width, int height)
{
    if (!ValidColumn(column)) return;
    ColInfo& ci = columns[size_t(column)];
    ci.imageKind = kind;
    ci.imageWidth = width;
    ci.imageHeight = height;
}

void CXGrid::RemoveAllColumns()
{
    for (int c = 0; c < int(columns.size()); ++c) DestroyColumnEditor(c);
    columns.clear();
    RecalcLayout();
}

void CXGrid::SetRowCount(int count)
{
    rowCount = std::max(0, count);
    RecalcLayout();
    Repaint();
}

QString CXGrid::PlaceholderKey() const { return loading ? QStringLiteral("data_pending") : QStringLiteral("no_data"); }

QString CXGrid::TranslateText(const QString& key) { return Grid::Translate(key); }

void CXGrid::PaintPlaceholder(QPainter& p)
{
    const QString text = TranslateText(PlaceholderKey());
    const QSize cs = ClientSize();
    const int hh = HeaderAreaHeight();
    const QRect below(0, hh, cs.width(), cs.height() - hh);
    if (below.isEmpty()) return;
    p.save();
    p.setFont(normalFont);
    p.setPen(SysColour(QPalette::Text));
    p.drawText(below, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    p.restore();
}

void CXGrid::GetColumnInfo(ColInfo& out, int column)
{
    out = ValidColumn(column) ? columns[size_t(column)] : ColInfo();
}

int CXGrid::HasPictureColumn()
{
    return std::any_of(columns.begin(), columns.end(),
                       [](const ColInfo& c) { return c.editorKind == GridEditor::kPicture; })
               ? 1
               : 0;
}

int CXGrid::GetRowCount() { return rowCount; }
int CXGrid::GetColumnCount() { return int(columns.size()); }
int CXGrid::GetColumnWidth(int column, int) { return ValidColumn(column) ? columns[size_t(column)].width : 0; }

void CXGrid::SetColumnWidth(int column, int, int width)
{
    if (!ValidColumn(column)) return;
    columns[size_t(column)].width = width;
    Repaint();
    OnColumnWidthChanged(column, width);
}

CXCellCtrl* CXGrid::CreateCellEditor(int column, int row, std::uint32_t style, int id)
{
    if (!ValidColumn(column) || columns[size_t(column)].editor) return nullptr;
    CXCellCtrl* e = MakeTypedEditor(columns[size_t(column)].editorKind);
    if (!e) return nullptr;
    e->Create(style, view, id ? id : GetControlId(column));
    e->Enable(0);
    e->focusFormat = &cellFormat;
    e->SetFont(normalFont, true);
    (void)row;
    return e;
}

CXCellCtrl* CXGrid::MakeTypedEditor(int kind)
{
    switch (kind) {
    case GridEditor::kEdit: return new CXEditCtrl;
    case GridEditor::kButton: return new CXButtonCtrl;
    case GridEditor::kList: return new CXComboBoxCtrl;
    default:  // picture columns and the blank column are never edited
        return nullptr;
    }
}

void CXGrid::SetCellEditor(int column, int, CXCellCtrl* editor)
{
    if (!ValidColumn(column)) {
        delete editor;
        return;
    }
    CXCellCtrl*& slot = columns[size_t(column)].editor;
    if (slot && slot != editor) DestroyColumnEditor(column);
    slot = editor;
}

CXCellCtrl* CXGrid::GetCellEditor(int column, int)
{
    return ValidColumn(column) ? columns[size_t(column)].editor : nullptr;
}

std::uint32_t CXGrid::GetEditorStyle(int column, int)
{
    return ValidColumn(column) ? columns[size_t(column)].editorStyle : GridEditor::kChildStyle;
}

int CXGrid::OnCellEdited(int column, int row)
{
    PostToParent(GridMessage::kCellEdited, quintptr(column), qintptr(row));
    AfterCellEdited(column, row);
    return 1;
}

int CXGrid::HasCellImage(int column, int)
{
    return ValidColumn(column) && columns[size_t(column)].imageKind != GridImage::kNone ? 1 : 0;
}

int CXGrid::GetCellImageKind(int column, int) { return ValidColumn(column) ? columns[size_t(column)].imageKind : 0; }

QSize CXGrid::GetCellImageSize(int column, int)
{
    if (!ValidColumn(column)) return QSize(0, 0);
    return QSize(columns[size_t(column)].imageWidth, columns[size_t(column)].imageHeight);
}

void CXGrid::GetCellFormats(CellFormats& out, int column, int)
{
    out = CellFormats();
    if (!ValidColumn(column)) return;
    const ColInfo& ci = columns[size_t(column)];
    out.textFormat = ci.cellTextFormat;
    out.frameType = ci.frameType;
    out.frameState = ci.frameState;
    out.imageKind = ci.imageKind;
    out.editorKind = ci.editorKind;
}

void CXGrid::GetCellValue(CellValue& out, int, int)
{
    out.text.clear();
    out.value = kNoCellValue;
}

void CXGrid::GetColumnCaption(QString& caption, int& format, int column)
{
    if (!ValidColumn(column)) {
        CXGridCore::GetColumnCaption(caption, format, column);
        return;
    }
    caption = columns[size_t(column)].caption;
    format = columns[size_t(column)].headerTextFormat;
}

int CXGrid::HasFocus()
{
    if (!view) return 0;
    QWidget* f = QApplication::focusWidget();
    return f && (f == view || view->isAncestorOf(f)) ? 1 : 0;
}

void CXGrid::DestroyColumnEditor(int column)
{
    if (!ValidColumn(column)) return;
    CXCellCtrl*& e = columns[size_t(column)].editor;
    if (!e) return;
    e->Hide();
    e->DestroyEditor();
    delete e;
    e = nullptr;
}

int CXGrid::GetControlId(int column) { return ValidColumn(column) ? columns[size_t(column)].controlId : 0; }
