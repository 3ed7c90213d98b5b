#include "Grid/XGridView.h"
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
    viewport()->update();
}

void CXGridView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

// Tab moves between cells, not out of the grid.
bool CXGridView::focusNextPrevChild(bool) { return false; }
