/*
 * Keeps a copy of the control's record and paints a description over a hatched box with the value.
 * SetFonts measures the two line heights that both the painting and the conversions between lines
 * and height use.
 */
#include "Vellamor/view/TPlaceholder.h"
#include "xcontrols/XColour.h"
#include "Vellamor/controls/ControlHost.h"
#include <QFontMetrics>
#include <QPainter>

int CTPlaceholder::Create(const XmlElement* record, int i, QWidget* parentWindow)
{
    if (!record) return 0;
    m_record = *record;
    return CTControl::Create(record, i, parentWindow);
}

void CTPlaceholder::SetFonts(const QFont* normal, const QFont* bold)
{
    if (normal) m_normal = *normal;
    // Without a bold font the label uses the normal one; without a normal font the former one
    // stays.
    m_bold = bold ? *bold : m_normal;
    m_labelHeight = QFontMetrics(m_bold).height();
    m_lineHeight = QFontMetrics(m_normal).height();
}

// The text is ignored, since paintEvent draws description; only a repaint is needed.
void CTPlaceholder::SetCaption(QString) { update(); }

void CTPlaceholder::SetBackColor(COLORREF colour)
{
    m_backColour = colour;
    update();
}

void CTPlaceholder::OnCreateWindow()
{
    setFocusPolicy(Qt::NoFocus);
    if (view) view->windowIndex.insert(this, index);
}

void CTPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(m_backColour));
    // The QWidget:: prefix is needed because CTControl has a width and a height of its own.
    const QRect label(4, 2, std::max(0, QWidget::width() - 9), m_labelHeight);
    p.setFont(m_bold);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, description);
    // The box: the value as it will be kept, on a pale hatch that says the
    // field cannot be edited here.
    const QRect box(4, m_labelHeight + 3, std::max(0, QWidget::width() - 9),
                    std::max(0, QWidget::height() - m_labelHeight - 5));
    // With a label 16 high the box starts at 19 and is 21 less than the widget's height, so a
    // widget of 23 or less shows the label alone.
    if (box.height() <= 2) return;
    p.fillRect(box, QColor(240, 240, 240));
    p.fillRect(box, QBrush(QColor(204, 204, 204), Qt::BDiagPattern));
    p.setPen(QColor(160, 160, 160));
    // A one-pixel outline falls one pixel beyond the rectangle at the right and bottom, hence the
    // shrinking.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setFont(m_normal);
    p.setPen(QColor(96, 96, 96));
    const QString shown = m_value.isEmpty() ? QStringLiteral("(%1)").arg(int(m_kind)) : m_value;
    p.drawText(box.adjusted(4, 1, -4, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
}
