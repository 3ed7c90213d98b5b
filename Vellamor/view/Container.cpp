/*
 * Splits the frame between a client widget and a scroll bar, and turns bar input into
 * scrollRequested without moving the content itself. The receiver answers through ScrollContents,
 * which shifts the client's children. Wheel steps go through the bar as well, so they reach the
 * receiver by the same signal as its arrows.
 */
#include "Vellamor/view/Container.h"
#include "Vellamor/widgets/SharedPalette.h"
#include "xcontrols/XWin.h"
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace {
using SharedPaletteScrollBar = SharedPaletteWidget<QScrollBar, QStyleOptionSlider>;
}  // namespace

CContainer::CContainer(QWidget* parent) : QFrame(parent)
{
    XWin::SetId(this, kId);
    XWin::SetStyle(this, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    XWin::SetExStyle(this, WS_EX_CLIENTEDGE);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(2);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    setAutoFillBackground(true);

    m_client = new QWidget(this);
    m_client->setPalette(pal);
    m_client->setAutoFillBackground(true);
    m_bar = new SharedPaletteScrollBar(Qt::Vertical, this);
    m_bar->setSingleStep(30);
    // Qt emits actionTriggered after the slider position is set but before the value follows, so
    // the position is what gets reported.
    connect(m_bar, &QAbstractSlider::actionTriggered, this,
            [this](int action) { emit scrollRequested(action, m_bar->sliderPosition()); });
    connect(m_bar, &QAbstractSlider::sliderReleased, this,
            [this] { emit scrollRequested(-1, m_bar->sliderPosition()); });
    // Arrange uses both the client and the bar, so it can run only once they exist.
    Arrange();
}

int CContainer::ClientWidth() const { return m_client->width(); }
int CContainer::ClientHeight() const { return m_client->height(); }

void CContainer::SetVScroll(bool on)
{
    if (on == m_vscroll) return;
    m_vscroll = on;
    XWin::ModifyStyle(this, on ? 0 : WS_VSCROLL, on ? WS_VSCROLL : 0);
    Arrange();
    update();
}

void CContainer::ScrollContents(int dy)
{
    if (dy == 0) return;
    // Every control window moves, shown or not (QWidget::scroll leaves the
    // children of a window that is not on screen where they are).
    for (QObject* o : m_client->children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->move(w->x(), w->y() + dy);
    m_client->update();
}

void CContainer::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Arrange();
}

void CContainer::wheelEvent(QWheelEvent* event)
{
    // A notch is a line up or down, as the bar's arrows give.
    if (!m_vscroll || !m_bar->isEnabled()) return;
    const int steps = event->angleDelta().y() / 120;
    // A delta of 240 triggers two single steps, each emitting its own scrollRequested; a positive
    // delta scrolls up.
    for (int i = 0; i < std::abs(steps); ++i)
        m_bar->triggerAction(steps > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    event->accept();
}

void CContainer::Arrange()
{
    const QRect inside = contentsRect();
    const int barWidth = m_vscroll ? m_bar->sizeHint().width() : 0;
    m_client->setGeometry(inside.x(), inside.y(), std::max(0, inside.width() - barWidth), inside.height());
    // QRect::right() is x + width - 1, hence the added 1. With x 2, width 300 and a 16 pixel bar,
    // the client covers 2 to 285 and the bar starts at 286.
    m_bar->setGeometry(inside.right() + 1 - barWidth, inside.y(), barWidth, inside.height());
    m_bar->setVisible(m_vscroll);
}
