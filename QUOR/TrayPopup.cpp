/*
 * Shows a tray message as a small window driven by one animation and one timer. Popup starts the
 * fade-in through FadeTo; OnFadeFinished then starts the stay timer, whose end leads through
 * StartFadingOut to a second FadeTo and at last to Close. The mouse breaks into this chain: Hold
 * stops both clocks and leaveEvent starts the timer again. State changes go through SetState,
 * which tells the owner, and painting and mouse handling share the rectangles of ItemRect.
 */
#include "QUOR/TrayPopup.h"
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

const QColor CTrayPopup::kBorder(38, 76, 153);
const QColor CTrayPopup::kBandTop(128, 166, 226);
const QColor CTrayPopup::kBandBottom(70, 110, 182);
const QColor CTrayPopup::kBackgroundTop(236, 244, 255);
const QColor CTrayPopup::kBackgroundBottom(184, 207, 245);
const QColor CTrayPopup::kTitleColor(0, 0, 0);
const QColor CTrayPopup::kTextColor(0, 61, 178);

namespace {
const QColor kGlyph(64, 64, 64);
const QColor kButtonHover(255, 255, 255);

// How the popup fades where it shows. An X server makes a whole window
// translucent; Wayland's plug-in refuses a window's opacity (with a warning on
// every try), so there the popup paints itself translucent on a transparent
// window. Platforms without windows of their own (offscreen, minimal) show
// nothing to fade: the opacity is then only the popup's own number.
enum class Fade { WindowOpacity, Painted, None };

Fade PlatformFade()
{
    // Worked out once, at the first call, so the application object must exist before the first
    // popup is made.
    static const Fade fade = [] {
        const QString name = QGuiApplication::platformName();
        if (name.startsWith(QLatin1String("wayland"))) return Fade::Painted;
        if (name == QLatin1String("offscreen") || name == QLatin1String("minimal")) return Fade::None;
        return Fade::WindowOpacity;
    }();
    return fade;
}

// Item rectangles as left, top, right, bottom.
// clang-format off
constexpr int kItemBounds[CTrayPopup::ItemCount][4] = {
    {5, 12, 17, 24},     // message icon
    {46, 16, 270, 41},   // title, bold
    {46, 29, 270, 92},   // text, word-wrapped (the popup cuts it at its bottom edge)
    {308, 14, 324, 30},  // close button
    {23, 49, 39, 65},    // second close button
};
// clang-format on
}  // namespace

CTrayPopup::CTrayPopup(const QString& title, const QString& text, const TrayPopupTiming& timing)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_title(title),
      m_text(text),
      m_timing(timing)
{
    setObjectName(QStringLiteral("CTrayPopup"));
    // A notification never takes the focus, and its going never ends the
    // program (the main window may be hidden in the notification area).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kWidth, kHeight);
    // Without tracking, moves arrive only while a button is down, and the hover marks and cursor
    // would not follow the mouse.
    setMouseTracking(true);
    // Set here, before the first show, because the native window must be created with an alpha
    // channel.
    if (PlatformFade() == Fade::Painted) setAttribute(Qt::WA_TranslucentBackground);
    QFont f = font();
    // A size in pixels, since the item rectangles are fixed in pixels too.
    f.setPixelSize(11);
    setFont(f);

    m_fade.setEasingCurve(QEasingCurve::Linear);
    connect(&m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { SetOpacity(value.toDouble()); });
    connect(&m_fade, &QVariantAnimation::finished, this, &CTrayPopup::OnFadeFinished);
    m_stay.setSingleShot(true);
    connect(&m_stay, &QTimer::timeout, this, &CTrayPopup::StartFadingOut);
}

CTrayPopup::~CTrayPopup()
{
    m_fade.stop();
    m_stay.stop();
}

// ---------------------------------------------------------------- items

QRect CTrayPopup::ItemRect(Item item)
{
    // ItemCount stands for no item and gets an empty rectangle, which contains no point.
    if (item < 0 || item >= ItemCount) return {};
    const int* b = kItemBounds[item];
    // Right and bottom are exclusive: 308 to 324 gives a width of 16, the pixels 308 to 323.
    return QRect(QPoint(b[0], b[1]), QSize(b[2] - b[0], b[3] - b[1]));
}

int CTrayPopup::ItemId(Item item)
{
    return item == CloseButton || item == SecondCloseButton ? kCloseItem : kDefaultItem;
}

CTrayPopup::Item CTrayPopup::ItemAt(const QPoint& point)
{
    // The buttons lie over nothing, the title overlaps the text: the title wins.
    for (Item item : {CloseButton, SecondCloseButton, TitleItem, TextItem, IconItem})
        if (ItemRect(item).contains(point)) return item;
    return ItemCount;
}

// ---------------------------------------------------------------- place

QPoint CTrayPopup::Position() const { return pos() + QPoint(kWidth, kHeight); }

// The inverse of Position: a corner at (1000, 700) puts the window's top-left at (671, 626).
void CTrayPopup::SetPosition(const QPoint& bottomRight) { move(bottomRight - QPoint(kWidth, kHeight)); }

// ---------------------------------------------------------------- life

void CTrayPopup::SetState(State state)
{
    if (state == m_state) return;
    // Stored before the signal, so a slot that asks PopupState already gets the new state.
    m_state = state;
    emit stateChanged(state);
}

void CTrayPopup::SetOpacity(double opacity)
{
    m_opacity = opacity;
    switch (PlatformFade()) {
    case Fade::WindowOpacity: setWindowOpacity(opacity); break;
    case Fade::Painted: update(); break;
    case Fade::None: break;
    }
}

void CTrayPopup::Popup()
{
    // Works once per popup: no step leads back to Hidden, so a closed popup cannot be opened
    // again.
    if (m_state != State::Hidden) return;
    // Before show, so the popup does not flash up opaque for a moment.
    SetOpacity(0);
    show();
    FadeTo(kAlpha / 255.0, State::Opening, State::Shown);
}

void CTrayPopup::FadeTo(double opacity, State during, State after)
{
    m_fade.stop();
    // Set before anything can finish, because OnFadeFinished decides by it what comes next.
    m_afterFade = after;
    SetState(during);
    // Without a duration the fade ends inside this call, and its follow-up state is reached before
    // FadeTo returns.
    if (m_timing.animation.count() <= 0) {
        SetOpacity(opacity);
        OnFadeFinished();
        return;
    }
    // From 0 to 250/255 in 500 ms, the linear curve stands at about 0.49 after 250 ms.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(opacity);
    m_fade.setDuration(int(m_timing.animation.count()));
    m_fade.start();
}

void CTrayPopup::OnFadeFinished()
{
    // Any other value, such as the Hidden that Hold leaves behind, means that nothing follows.
    if (m_afterFade == State::Shown) {
        m_stay.start(m_timing.shown);
        SetState(State::Shown);
    } else if (m_afterFade == State::Closed) {
        Close();
    }
}

void CTrayPopup::StartFadingOut()
{
    if (m_state == State::Shown) FadeTo(0, State::Closing, State::Closed);
}

void CTrayPopup::Hold()
{
    // Under the mouse the popup stays fully visible until the mouse leaves.
    if (m_state != State::Opening && m_state != State::Shown && m_state != State::Closing) return;
    // Stopping a fade halfway does not emit finished, so a fade-out caught by the mouse does not
    // go on to Close.
    m_fade.stop();
    m_stay.stop();
    SetOpacity(kAlpha / 255.0);
    m_afterFade = State::Hidden;
    // A popup caught while closing is reported to the owner as shown again. No timer runs now;
    // leaveEvent starts it.
    SetState(State::Shown);
}

void CTrayPopup::Close()
{
    // A second call does nothing, so closed is emitted once per popup.
    if (m_state == State::Closed) return;
    m_fade.stop();
    m_stay.stop();
    // A release that arrives after closing in mid-drag then reports no move.
    m_dragging = false;
    hide();
    SetState(State::Closed);
    // Last, after the window is hidden and the state is Closed, as the owner may dispose of the
    // popup in answer.
    emit closed();
}

// ---------------------------------------------------------------- mouse

void CTrayPopup::enterEvent(QEnterEvent* event)
{
    Hold();
    QWidget::enterEvent(event);
}

void CTrayPopup::leaveEvent(QEvent* event)
{
    if (m_hover != ItemCount) {
        m_hover = ItemCount;
        update();
    }
    // The popup gets the full shown time again, not the rest of it. During a drag the timer stays
    // off, even if the cursor slips out of the window.
    if (m_state == State::Shown && !m_dragging) m_stay.start(m_timing.shown);
    QWidget::leaveEvent(event);
}

void CTrayPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    Hold();
    m_pressed = ItemAt(event->position().toPoint());
    // No item under the cursor means the background, which starts a drag instead of a click.
    if (m_pressed == ItemCount) {
        m_dragging = true;
        m_dragged = false;
        // Kept in screen coordinates, as the window moves under the cursor: grabbed at (1000, 700)
        // with its corner at (900, 650) the offset is (100, 50), and a cursor at (1010, 700) moves
        // the corner to (910, 650).
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
}

void CTrayPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        m_dragged = true;
        return;
    }
    const Item hover = ItemAt(event->position().toPoint());
    if (hover != m_hover) {
        m_hover = hover;
        // The icon keeps the arrow, although a click on it is reported like one on the text.
        setCursor(hover == ItemCount || hover == IconItem ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
}

void CTrayPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (m_dragging) {
        m_dragging = false;
        // A press and release on the background without a move between them reports nothing.
        if (m_dragged) emit moved();
        return;
    }
    const Item pressed = m_pressed;
    m_pressed = ItemCount;
    // A click counts only when the button goes up on the item it went down on; sliding from one
    // close button to the other does nothing. m_pressed is reset beforehand, so no member is
    // touched after the signal.
    if (pressed != ItemCount && ItemAt(event->position().toPoint()) == pressed) emit itemClicked(ItemId(pressed));
}

// ---------------------------------------------------------------- painting

void CTrayPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (PlatformFade() == Fade::Painted) p.setOpacity(m_opacity);
    const QRect all = rect();

    QLinearGradient body(0, 0, 0, all.height());
    body.setColorAt(0, kBackgroundTop);
    body.setColorAt(1, kBackgroundBottom);
    p.fillRect(all, body);

    const QRect band(1, 1, all.width() - 2, kBandHeight);
    // QRect's bottom is the last row inside, 7 here; adding 1 lets the gradient span all seven
    // rows, from 1 to 8.
    QLinearGradient bandFill(0, band.top(), 0, band.bottom() + 1);
    bandFill.setColorAt(0, kBandTop);
    bandFill.setColorAt(1, kBandBottom);
    p.fillRect(band, bandFill);

    p.setPen(kBorder);
    // A one-pixel outline reaches a pixel beyond the rectangle's width and height, so both are cut
    // by 1 to keep the right and bottom edges visible.
    p.drawRect(all.adjusted(0, 0, -1, -1));

    PaintMessageIcon(p);

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(kTitleColor);
    const QRect title = ItemRect(TitleItem);
    p.drawText(title, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QFontMetrics(bold).elidedText(m_title, Qt::ElideRight, title.width()));

    // The text is plain text; a word wider than the line is broken anywhere.
    p.setFont(font());
    p.setPen(kTextColor);
    // The text's rectangle runs down to 92, past the popup's height of 74. The clip ends at row
    // 72, so long text does not paint over the border in row 73.
    const QRect text = ItemRect(TextItem).intersected(all.adjusted(1, 1, -1, -1));
    QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.save();
    p.setClipRect(text);
    p.drawText(QRectF(ItemRect(TextItem)), m_text, wrap);
    p.restore();

    PaintCloseButton(p, CloseButton);
    PaintCloseButton(p, SecondCloseButton);
}

void CTrayPopup::PaintMessageIcon(QPainter& p) const
{
    // A letter: white with a blue edge and its flap.
    const QRect r = ItemRect(IconItem);
    // The half pixels centre the one-pixel pen on whole pixels: the 12 × 12 item gives a letter
    // from (5.5, 14.5) to (16.5, 22.5).
    const QRectF letter = QRectF(r).adjusted(0.5, 2.5, -0.5, -1.5);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::white);
    p.drawRect(letter);
    QPainterPath flap;
    flap.moveTo(letter.topLeft());
    flap.lineTo(letter.center().x(), letter.center().y() + 1);
    flap.lineTo(letter.topRight());
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
    p.restore();
}

void CTrayPopup::PaintCloseButton(QPainter& p, Item item) const
{
    const QRect r = ItemRect(item);
    p.save();
    if (m_hover == item) {
        p.fillRect(r, kButtonHover);
        p.setPen(kBorder);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.setRenderHint(QPainter::Antialiasing);
    // Of the 16 pixels of a button, 4.5 go on each side, which leaves a cross 7 wide.
    const QRectF cross = QRectF(r).adjusted(4.5, 4.5, -4.5, -4.5);
    if (item == SecondCloseButton) {
        // The lower button: the cross in a ring.
        p.setPen(QPen(kBorder, 1));
        p.drawEllipse(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    p.setPen(QPen(kGlyph, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
    p.restore();
}
