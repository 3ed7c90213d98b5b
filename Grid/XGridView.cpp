#include "Grid/XGridView.h"
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

CXGridView::CXGridView(QWidget* parent) : QAbstractScrollArea(parent)
{
    view = this;
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The paint covers every pixel: nothing to erase first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    RecalcLayout();
}

CXGridView::~CXGridView()
{
    // The editors are child widgets of this window: gone with it, but their
    // objects go first while the columns still know them.
    RemoveAllColumns();
    view = nullptr;
}

void CXGridView::Render(QPainter& p, const QRect& clip)
{
    Paint(p, clip);
    if (GetRowCount() < 1) PaintPlaceholder(p);
    if (resizing && resizeLineX >= 0) {
        // The drag line, inverted over what lies below.
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(QRect(resizeLineX, 0, 1, viewport()->height()) & clip, Qt::white);
        p.restore();
    }
}

QImage CXGridView::RenderImage()
{
    QImage image(viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    Render(p, image.rect());
    return image;
}

void CXGridView::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    Render(p, e->rect());
}

void CXGridView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    RecalcLayout();
    // An editor over the current cell follows it.
    if (currentColumn >= fixedColumns && currentRow >= fixedRows &&
        GetCellEditor(currentColumn - fixedColumns, currentRow - fixedRows))
        SetCurrentCell(currentColumn, currentRow, false);
}

void CXGridView::scrollContentsBy(int, int)
{
    // The bars count in scaled units; the engine works out the pixels.
    OnScrollBarsMoved();
}

void CXGridView::keyPressEvent(QKeyEvent* e)
{
    if (LeavesByTab(*e)) {
        e->accept();
        return;
    }
    if (ProcessKeyDown(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    // Enter has moved the current cell already; it goes no further.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void CXGridView::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Control) {
        e->accept();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(e);
}

namespace {
// The left button's events go to the engine and end there; false for the
// other buttons, which the scroll area handles.
template <class Handler>
bool LeftButtonTo(QMouseEvent* e, Handler engine)
{
    if (e->button() != Qt::LeftButton) return false;
    engine(e->position().toPoint(), e->modifiers());
    e->accept();
    return true;
}
}  // namespace

void CXGridView::mousePressEvent(QMouseEvent* e)
{
    if (!LeftButtonTo(e, [this](QPoint p, Qt::KeyboardModifiers m) { OnLButtonDown(p, m); }))
        QAbstractScrollArea::mousePressEvent(e);
}

void CXGridView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!LeftButtonTo(e, [this](QPoint p, Qt::KeyboardModifiers m) { OnLButtonUp(p, m); }))
        QAbstractScrollArea::mouseReleaseEvent(e);
}

void CXGridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!LeftButtonTo(e, [this](QPoint p, Qt::KeyboardModifiers m) { OnLButtonDblClk(p, m); }))
        QAbstractScrollArea::mouseDoubleClickEvent(e);
}

void CXGridView::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(e->position().toPoint(), e->buttons(), e->modifiers());
    e->accept();
}

void CXGridView::wheelEvent(QWheelEvent* e)
{
    const QPoint d = e->angleDelta();
    const bool vertical = d.y() != 0;
    OnMouseWheel(vertical ? d.y() : d.x(), vertical ? Qt::Vertical : Qt::Horizontal, e->modifiers());
    e->accept();
}

void CXGridView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    ShowCurrentCell(e->reason());
    viewport()->update();
}

void CXGridView::ShowCurrentCell(Qt::FocusReason reason)
{
    // Only a grid of a dialog: the connection window and the editor walk
    // their panes and fields themselves and place their lists' rows.
    // A click makes the cell it hits current itself.
    if (!qobject_cast<const QDialog*>(window()) || reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason)
        return;
    const int rows = GetRowCount(), cols = GetColumnCount();
    if (rows < 1 || cols < 1) return;
    const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    const bool hasRow = currentRow >= fixedRows && currentRow < fixedRows + rows;
    if (hasRow && !tabbed) return;
    const int row = hasRow ? currentRow : fixedRows;
    int column = currentColumn;
    if (tabbed || column < fixedColumns || column >= fixedColumns + cols)
        column = reason == Qt::BacktabFocusReason ? fixedColumns + cols - 1 : fixedColumns;
    SetCurrentCell(column, row, true);
    // The row shown as current is the one selected, unless the user chose rows.
    if (GetSelectedRows().empty()) {
        selectedRows[currentRow] = 1;
        selectionAnchorRow = currentRow;
    }
    Repaint();
}

bool CXGridView::LeavesByTab(const QKeyEvent& e)
{
    const int key = e.key();
    if ((key != Qt::Key_Tab && key != Qt::Key_Backtab) || (e.modifiers() & Qt::ControlModifier)) return false;
    const bool forward = key == Qt::Key_Tab && !(e.modifiers() & Qt::ShiftModifier);
    const int rows = GetRowCount(), cols = GetColumnCount();
    const bool onCell = currentRow >= fixedRows && currentRow < fixedRows + rows && currentColumn >= fixedColumns &&
                        currentColumn < fixedColumns + cols;
    if (onCell && (forward ? currentColumn < fixedColumns + cols - 1 : currentColumn > fixedColumns)) return false;
    // The open edit is kept (or dropped when its cell refuses it) before the
    // focus goes, from the grid itself, past its editors.
    CommitEditor(true);
    setFocus(Qt::OtherFocusReason);
    return QAbstractScrollArea::focusNextPrevChild(forward);
}

void CXGridView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

// Tab moves between cells first: the grid's keys decide when it leaves.
bool CXGridView::focusNextPrevChild(bool) { return false; }
