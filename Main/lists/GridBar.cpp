/*
 * Turns clicks, Enter, Esc and focus changes in a search row and a page row into command numbers
 * for the list around them, both rows using small buttons painted from three pictures. The search
 * row holds nothing but its edit's text. The page row works on currentPage and pageCount: a move
 * takes in a typed page through GetPage, stores and shows the new one through SetPage, and emits
 * last, because the list reads the page back inside the signal. After changing pageCount the owner
 * must call SetPage, which brings the page into range and renews the text.
 */
#include "Main/lists/GridBar.h"
#include "Main/MainBus.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

// ---------------------------------------------------------------- CFlatButton

CFlatButton::CFlatButton(QWidget* parent) : QAbstractButton(parent)
{
    // A click does not take the focus, so an arrow pressed while the page edit is active causes no
    // FocusOut there; the move itself picks up the typed number.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

const QPixmap& CFlatButton::CurrentPicture() const
{
    const bool inside = rect().contains(mapFromGlobal(QCursor::pos())) || underMouse();
    // isPressed counts only with the pointer inside; otherwise a button still held down shows the
    // normal picture.
    if (inside && isPressed) return pressed;
    return inside ? over : normal;
}

QSize CFlatButton::sizeHint() const { return normal.isNull() ? QSize(13, 13) : normal.size(); }

void CFlatButton::paintEvent(QPaintEvent*)
{
    const QPixmap& picture = CurrentPicture();
    if (picture.isNull()) return;  // a missing picture draws nothing
    QPainter p(this);
    // The pictures are square, so one side serves both axes: in a 15 pixel button, 15 / 2 - 13 / 2
    // = 7 - 6 = 1, a margin of one pixel all round.
    const int h = normal.isNull() ? picture.height() : normal.height();
    p.drawPixmap(width() / 2 - h / 2, height() / 2 - h / 2, picture);
}

void CFlatButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) isPressed = 1;
    QAbstractButton::mousePressEvent(e);
    update();
}

void CFlatButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Cleared before the base handler, which emits clicked: the list's whole reaction runs inside
    // that call, and a repaint during it must not show the pressed picture.
    if (e->button() == Qt::LeftButton) isPressed = 0;
    QAbstractButton::mouseReleaseEvent(e);
    update();
}

void CFlatButton::enterEvent(QEnterEvent* e)
{
    QAbstractButton::enterEvent(e);
    update();
}

void CFlatButton::leaveEvent(QEvent* e)
{
    QAbstractButton::leaveEvent(e);
    update();
}

namespace {
// One 13 × 13 picture: a grey plate with white arrows (or the go mark).
QPixmap DrawPicture(int kind, QColor plate)
{
    QPixmap pm(13, 13);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 2, 2);
    p.setBrush(Qt::white);
    // x is the arrow's left edge; it is 4 wide and centred on 6.5, the middle of the 13 pixels.
    // Double arrows therefore stand 4 apart and touch, as with 2 and 6 for kind 1.
    auto arrow = [&p](qreal x, bool right) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 3);
            path.lineTo(x + 4, 6.5);
            path.lineTo(x, 10);
        } else {
            path.moveTo(x + 4, 3);
            path.lineTo(x, 6.5);
            path.lineTo(x + 4, 10);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (kind) {
    case 0:  // go: a right arrow with a stem
        // The stem ends at 6.5, past the arrow's start at 6, so no gap shows between them.
        p.drawRect(QRectF(2.5, 5.5, 4, 2));
        arrow(6, true);
        break;
    case 1:
        arrow(2, false);
        arrow(6, false);
        break;
    case 2: arrow(4, false); break;
    case 3: arrow(5, true); break;
    case 4:
        arrow(3, true);
        arrow(7, true);
        break;
    default: break;
    }
    return pm;
}
}  // namespace

void GridBar::LoadPictures(CFlatButton& button, int kind)
{
    button.normal = DrawPicture(kind, QColor(128, 128, 128));
    button.over = DrawPicture(kind, QColor(80, 110, 160));
    button.pressed = DrawPicture(kind, QColor(40, 60, 100));
    // One pixel is left free on each side, 13 + 2 = 15; CFindControl::sizeHint counts on that 15.
    button.setFixedSize(button.normal.size() + QSize(2, 2));
}

// ---------------------------------------------------------------- CFindControl

CFindControl::CFindControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CFindControl"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    filterButton = new QPushButton(QStringLiteral("f"), this);
    filterButton->setObjectName(QStringLiteral("1110"));
    filterButton->setFixedSize(28, 22);
    filterButton->hide();
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("1029"));
    edit->setFixedWidth(110);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: #b2b2b2; color: white; border: 1px solid #8c8c8c; }"));
    edit->installEventFilter(this);
    goButton = new CFlatButton(this);
    goButton->setObjectName(QStringLiteral("1109"));
    GridBar::LoadPictures(*goButton, 0);
    row->addWidget(filterButton);
    row->addWidget(edit);
    row->addWidget(goButton);
    connect(edit, &QLineEdit::returnPressed, this, &CFindControl::OnOK);
    connect(goButton, &QAbstractButton::clicked, this, [this] { emit Command(kCmdSearch); });
    connect(filterButton, &QPushButton::clicked, this, [this] { emit Command(kCmdFilterPage); });
    setFixedSize(sizeHint());
}

QString CFindControl::Text() const { return edit->text(); }

// Filter button, gap, edit, gap and go button: 157 in all. The filter button is counted even while
// hidden, so the bar keeps its width when the list shows it.
QSize CFindControl::sizeHint() const { return {28 + 2 + 110 + 2 + 15, 22}; }

void CFindControl::OnOK() { emit Command(kCmdSearch); }

bool CFindControl::eventFilter(QObject* watched, QEvent* e)
{
    // Esc belongs to the list: it goes to the parent unchanged.
    if (watched == edit && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && parentWidget()) {
        // The original is still on its way to the edit, so a copy is sent. The edit gets the
        // original only if no widget up the chain accepted the copy.
        QKeyEvent copy(e->type(), Qt::Key_Escape, static_cast<QKeyEvent*>(e)->modifiers());
        QApplication::sendEvent(parentWidget(), &copy);
        return copy.isAccepted();
    }
    return QWidget::eventFilter(watched, e);
}

void CFindControl::paintEvent(QPaintEvent*) {}  // the strip behind shows through

// ---------------------------------------------------------------- CPagesControl

CPagesControl::CPagesControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPagesControl"));
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 2, 3, 2);
    row->setSpacing(2);
    // The row takes widgets in the order of these calls, which is why the edit is added between
    // the previous and next buttons. The pointer comes by reference so that the member itself is
    // set.
    auto make = [this, row](CFlatButton*& b, const char* id, int kind) {
        b = new CFlatButton(this);
        b->setObjectName(QString::fromLatin1(id));
        GridBar::LoadPictures(*b, kind);
        row->addWidget(b);
    };
    make(firstButton, "1006", 1);
    make(prevButton, "1008", 2);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("1107"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(90);
    edit->installEventFilter(this);
    row->addWidget(edit);
    make(nextButton, "1009", 3);
    make(lastButton, "1108", 4);
    row->addStretch(1);
    connect(firstButton, &QAbstractButton::clicked, this, &CPagesControl::First);
    connect(prevButton, &QAbstractButton::clicked, this, &CPagesControl::Previous);
    connect(nextButton, &QAbstractButton::clicked, this, &CPagesControl::Next);
    connect(lastButton, &QAbstractButton::clicked, this, &CPagesControl::Last);
    connect(edit, &QLineEdit::returnPressed, this, &CPagesControl::OnOK);
    SetPage(1);
}

QSize CPagesControl::sizeHint() const { return {300, 24}; }

void CPagesControl::SetPage(int page)
{
    // std::clamp needs its lower bound not to exceed the upper one, so a count below 1 leaves page
    // and text alone.
    if (pageCount < 1) return;
    page = std::clamp(page, 1, pageCount);
    currentPage = page;
    // The page number must come first in the text, since TypedPage reads it back from there even
    // when nobody has typed.
    if (edit)
        edit->setText(QStringLiteral("%1 ").arg(page) + Main::GetTranslation(QStringLiteral("pages_of")) +
                      QStringLiteral(" %1").arg(pageCount));
}

qint64 CPagesControl::TypedPage() const
{
    // Reads blanks, a sign and ASCII digits, and stops at the first other character: "12 of 40"
    // gives 12, "-3" gives -3, "abc" gives 0. The bound on value ends the loop after ten
    // significant digits at the latest, so the sum cannot overflow.
    if (!edit) return 0;
    const QString text = edit->text();
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    qint64 value = 0;
    const qsizetype digits = i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128 && value < 1000000000)
        value = value * 10 + (text[i++].unicode() - u'0');
    if (i == digits) value = 0;
    return negative ? -value : value;
}

int CPagesControl::GetPage()
{
    if (!edit) return currentPage;
    // A typed page past either end means that end: the page becomes a
    // request's row offset, which must stay within the list.
    const qint64 page = TypedPage();
    // With 7 pages, "12" becomes 7 and "-3" becomes 1, while 0 or no number keeps the current
    // page. The edit's text is not rewritten here; that is left to SetPage.
    if (page != 0) currentPage = int(std::clamp<qint64>(page, 1, std::max(pageCount, 1)));
    return currentPage;
}

void CPagesControl::First()
{
    if (GetPage() == 1) return;
    SetPage(1);
    emit Command(kCmdPageChanged);
}

void CPagesControl::Previous()
{
    // The step counts from a typed number, not from the page last shown: 5 typed in a list of 9
    // leads to page 4.
    const int page = GetPage();
    if (page < 2) return;
    SetPage(page - 1);
    emit Command(kCmdPageChanged);
}

void CPagesControl::Next()
{
    const int page = GetPage();
    if (page >= pageCount) return;
    SetPage(page + 1);
    emit Command(kCmdPageChanged);
}

void CPagesControl::Last()
{
    if (GetPage() == pageCount) return;
    SetPage(pageCount);
    emit Command(kCmdPageChanged);
}

void CPagesControl::EditGainedFocus()
{
    if (pageCount == 0 || GetPage() == 0) return;
    edit->setText(QString::number(currentPage));
    // Selecting waits for the event loop because the edit handles the focus event, and a click's
    // cursor placement, after this filter and would undo the selection. With the edit as context,
    // the call is dropped if the edit is destroyed first.
    QTimer::singleShot(0, edit, [e = edit] { e->selectAll(); });
}

void CPagesControl::EditLostFocus()
{
    // Any other number typed is a page change, also one past the end that
    // comes back to the page shown.
    const int held = currentPage;
    // Both values are taken before the next line, where GetPage changes currentPage and SetPage
    // rewrites the text. On page 7 of 7, a typed 12 ends as 7 yet still sends the command; a typed
    // 7 or an empty edit only restores the text.
    const qint64 typed = TypedPage();
    SetPage(GetPage());
    if (typed != 0 && typed != held) emit Command(kCmdPageChanged);
}

void CPagesControl::OnOK()
{
    if (!edit->hasFocus()) return;
    // Enter commits as if the focus had left, then returns the edit to a bare, selected number.
    // When the focus really leaves, the number equals currentPage and the change is not sent
    // twice.
    EditLostFocus();
    EditGainedFocus();
}

void CPagesControl::OnCancel()
{
    if (!edit->hasFocus()) return;
    // The text must be reset first: EditGainedFocus calls GetPage, which would otherwise take the
    // abandoned number as the current page.
    SetPage(currentPage);
    EditGainedFocus();
}

bool CPagesControl::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == edit) {
        if (e->type() == QEvent::FocusIn) {
            EditGainedFocus();
        } else if (e->type() == QEvent::FocusOut) {
            EditLostFocus();
        } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            OnCancel();
            // Esc stops here, reaching neither the edit nor the list; focus events go on to the
            // edit, which needs them itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void CPagesControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE5, 0xE5, 0xE5));
}
