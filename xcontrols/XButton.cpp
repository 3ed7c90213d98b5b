#include "xcontrols/XButton.h"
#include <QFontMetrics>
#include <QRegularExpression>
#include "xcontrols/XFonts.h"
#include "xcontrols/XPaint.h"
#include "xcontrols/XResources.h"
#include "xcontrols/XWin.h"
#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
const QColor kTransparentKey(252, 0, 255);
}

XButton::XButton() : m_font(XFonts::Font(QStringLiteral("Tahoma"), -10, 700)) {}

XButton::~XButton() = default;

void XButton::PreCreateWindow(std::uint32_t& style) { style |= BS_OWNERDRAW; }

bool XButton::Create(const QString& text, std::uint32_t style, const QRect& rect, QWidget* parent, int id)
{
    if (IsAttached()) return false;
    const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    PreCreateWindow(style);
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    XWin::SetDescribedDefault(b, isDefault);
    XWin::SetClassName(b, QStringLiteral("Button"));
    XWin::SetId(b, id);
    XWin::SetStyle(b, style | WS_CHILD);
    b->setGeometry(rect);
    b->setVisible(style & WS_VISIBLE);
    b->setEnabled(!(style & WS_DISABLED));
    XWin::WireNotifications(b);
    return SubclassWindow(b);
}

void XButton::PreSubclassWindow()
{
    QWidget* w = GetSafeHwnd();
    // The button draws itself in every state; its type becomes owner-drawn.
    XWin::SetStyle(w, XWin::Style(w) | BS_OWNERDRAW);
    // Hover follows the pointer's moves and the widget's enter and leave
    // events. The button never grabs the mouse for it: a grab kept while a
    // click's action runs a modal dialog would take that dialog's clicks.
    w->setMouseTracking(true);
    w->update();
}

std::uint32_t XButton::GetState() const
{
    std::uint32_t state = 0;
    if (auto* b = qobject_cast<QAbstractButton*>(GetSafeHwnd())) {
        if (b->isDown()) state |= BST_PUSHED;
        if (b->isChecked()) state |= BST_CHECKED;
    }
    if (QWidget* w = GetSafeHwnd())
        if (w->hasFocus()) state |= BST_FOCUS;
    return state;
}

bool XButton::WindowProc(QEvent* event)
{
    QWidget* w = GetSafeHwnd();
    if (!w) return false;
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter p(w);
        DrawItem(p, w->rect(), !w->isEnabled(), GetState());
        return true;
    }
    case QEvent::MouseMove: OnMouseMove(static_cast<QMouseEvent*>(event)); return false;
    case QEvent::Enter:
        if (w->isEnabled() && !(GetState() & BST_PUSHED)) SetHover(true);
        return false;
    case QEvent::Leave: SetHover(false); return false;
    case QEvent::Hide: SetHover(false); return false;
    case QEvent::EnabledChange:
        if (!w->isEnabled()) SetHover(false);
        return false;
    default: return false;
    }
}

void XButton::OnMouseMove(QMouseEvent* event)
{
    // Out of the button the hover ends; while pressed, moves inside change nothing.
    if (!GetSafeHwnd()->rect().contains(event->position().toPoint()))
        SetHover(false);
    else if (!(GetState() & BST_PUSHED))
        SetHover(true);
}

void XButton::SetHover(bool hover)
{
    if (hover == m_hover) return;
    m_hover = hover;
    if (QWidget* w = GetSafeHwnd()) w->update();
}

void XButton::TakeApartText(const QString& text)
{
    const qsizetype open = text.indexOf(u'[');
    if (open < 0) {
        m_caption = text;
        return;
    }
    m_caption = text.left(open);
    const qsizetype close = text.indexOf(u']', open + 1);
    const QString name = close < 0 ? QString() : text.mid(open + 1, close - open - 1);
    if (name != m_pictureName) m_picture = QPixmap();  // a new name shows its own picture
    m_pictureName = name;
}

QFont XButton::CaptionFace(const QString& caption, int room) const
{
    // A caption a pixel or two too long for its button (a longer language)
    // is set a little smaller rather than cut; only below the smallest
    // readable size does it end in "…".
    QString plain = caption;
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    QFont face = m_font;
    for (int size = face.pixelSize(); size > kSmallestCaptionPixels; --size) {
        if (QFontMetrics(face).horizontalAdvance(plain) <= room) break;
        face.setPixelSize(size - 1);
    }
    return face;
}

int XButton::FittingWidth() const
{
    const QString text = GetWindowText();
    const qsizetype open = text.indexOf(u'[');
    QString caption = open < 0 ? text : text.left(open);
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    // A picture takes 11 pixels and a gap before the caption.
    const int left = open < 0 ? kCaptionInset : kCaptionInset + 11;
    return left + QFontMetrics(m_font).horizontalAdvance(caption) + kCaptionInset;
}

void XButton::DrawItem(QPainter& dc, const QRect& client, bool disabled, std::uint32_t state)
{
    // Rectangles as left, top, right, bottom (right and bottom outside).
    int l = client.left() + 1, t = client.top() + 2;
    int r = client.left() + client.width() - 1, b = client.top() + client.height() - 2;

    XPaint::FillStrip(dc, l + 1, t, r - 1, t + 2, QColor(156, 156, 156), QColor(123, 123, 123));
    XPaint::FillStrip(dc, r - 2, t + 1, r, b - 1, QColor(130, 130, 130), QColor(190, 190, 190));
    XPaint::FillStrip(dc, l + 1, b - 2, r - 1, b, QColor(212, 212, 212), QColor(190, 190, 190));
    XPaint::FillStrip(dc, l, t + 1, l + 2, b - 1, QColor(165, 165, 165), QColor(226, 226, 226));

    QColor top, bottom;
    const bool pressed = state & BST_PUSHED;
    if (disabled) {
        top = QColor(247, 247, 247);
        bottom = QColor(178, 178, 178);
    } else if (pressed) {
        top = QColor(166, 180, 195);
        bottom = QColor(206, 214, 222);
    } else if (m_hover) {
        top = QColor(243, 245, 247);
        bottom = QColor(166, 180, 195);
    } else {
        top = QColor(228, 232, 237);
        bottom = QColor(166, 180, 195);
    }
    l += 2;
    t += 2;
    r -= 2;
    b -= 2;
    XPaint::FillGradient(dc, l, t, r, b, top, bottom, true);

    if (state & BST_FOCUS) {
        // A solid frame inside the face, two pixels wide at every scale, dark
        // enough to stand out on both ends of the gradient.
        const QRect ring(QPoint(l + 1, t + 1), QPoint(r - 2, b - 1));
        const int w = kFocusFrameWidth;
        dc.fillRect(QRect(ring.left(), ring.top(), ring.width(), w), kFocusFrameColour);
        dc.fillRect(QRect(ring.left(), ring.bottom() - w + 1, ring.width(), w), kFocusFrameColour);
        dc.fillRect(QRect(ring.left(), ring.top(), w, ring.height()), kFocusFrameColour);
        dc.fillRect(QRect(ring.right() - w + 1, ring.top(), w, ring.height()), kFocusFrameColour);
    }

    if (pressed) {
        t += 2;
        l += 2;
    }
    l += 5;

    dc.save();
    dc.setFont(m_font);
    dc.setPen(disabled ? QColor(136, 136, 136) : QColor(73, 78, 83));

    const QString text = GetWindowText();
    if (text != m_lastText) {
        TakeApartText(text);
        m_lastText = text;
    }

    if (!m_pictureName.isEmpty()) {
        if (m_picture.isNull()) {
            const QPixmap raw = XResources::Bitmap(m_pictureName);
            if (!raw.isNull()) m_picture = XResources::WithTransparentColour(raw, kTransparentKey);
        }
        if (!m_picture.isNull()) dc.drawPixmap(QRect(l, (t + b) / 2 - 5, 11, 11), m_picture, QRect(0, 0, 11, 11));
        l += 16;
    } else {
        l += 5;
    }

    const QRect box(l, t, qMax(0, r - l), qMax(0, b - t));
    dc.setFont(CaptionFace(m_caption, box.width()));
    const QString shown = dc.fontMetrics().elidedText(m_caption, Qt::ElideRight, box.width(), Qt::TextShowMnemonic);
    dc.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, shown);
    dc.restore();
}
