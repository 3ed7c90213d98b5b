/*
 * Gives Qt widgets the class names, styles, ids, texts and notification codes of Windows dialog
 * controls. Described values are kept as dynamic properties on the widget; a class or style that
 * was not described is worked out from the Qt type on each read. Text and check state live in the
 * Qt widget itself where it has a place for them. A signal connected by WireNotifications goes
 * through Notify to the control's XWnd and then up the parents to the nearest XCommandTarget.
 */
#include "xcontrols/XWin.h"
#include "xcontrols/XResources.h"
#include "xcontrols/XWnd.h"
#include "bus/LineEnds.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QTreeView>
#include <QVariant>

// Defined beside XWnd, whose friend it is: OnReflect is protected, so Notify cannot call it
// directly. A null wrapper is accepted.
void XWinReflect(XWnd* wnd, int code);

namespace XWin {
namespace {
constexpr char kWiredProperty[] = "winWired";
// How the text set last into a multi-line edit ended its lines (Bus::LineEnds).
constexpr char kLineEndsProperty[] = "winLineEnds";

bool IsPictureStatic(const QWidget* w)
{
    if (ClassName(w) != u"Static") return false;
    const std::uint32_t type = Style(w) & SS_TYPEMASK;
    return type == SS_ICON || type == SS_BITMAP;
}

std::uint32_t DerivedStyle(const QWidget* w)
{
    std::uint32_t s = WS_CHILD;
    if (w->isWindow()) s = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    if (auto* b = qobject_cast<const QPushButton*>(w))
        return s | WS_TABSTOP | (b->isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (auto* c = qobject_cast<const QCheckBox*>(w))
        return s | WS_TABSTOP | (c->isTristate() ? BS_AUTO3STATE : BS_AUTOCHECKBOX);
    if (qobject_cast<const QRadioButton*>(w)) return s | WS_TABSTOP | BS_AUTORADIOBUTTON;
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        std::uint32_t align = 0;
        if (g->alignment() & Qt::AlignHCenter)
            align = BS_CENTER;
        else if (g->alignment() & Qt::AlignRight)
            align = BS_RIGHT;
        return s | BS_GROUPBOX | align;
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (!l->pixmap().isNull()) return s | SS_BITMAP;
        std::uint32_t type = SS_LEFT;
        if (l->alignment() & Qt::AlignHCenter)
            type = SS_CENTER;
        else if (l->alignment() & Qt::AlignRight)
            type = SS_RIGHT;
        else if (!l->wordWrap())
            type = SS_LEFTNOWORDWRAP;
        if (l->alignment() & Qt::AlignVCenter && !l->wordWrap()) type |= SS_CENTERIMAGE;
        return s | type;
    }
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return s | WS_TABSTOP | (c->isEditable() ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    if (qobject_cast<const QLineEdit*>(w)) return s | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    return s;
}

QString DerivedClassName(const QWidget* w)
{
    if (qobject_cast<const QDialog*>(w)) return QStringLiteral("#32770");
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QCheckBox*>(w) ||
        qobject_cast<const QRadioButton*>(w) || qobject_cast<const QGroupBox*>(w))
        return QStringLiteral("Button");
    if (qobject_cast<const QLabel*>(w)) return QStringLiteral("Static");
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w))
        return QStringLiteral("Edit");
    if (qobject_cast<const QComboBox*>(w)) return QStringLiteral("ComboBox");
    if (qobject_cast<const QListWidget*>(w)) return QStringLiteral("ListBox");
    if (qobject_cast<const QTreeView*>(w)) return QStringLiteral("SysTreeView32");
    if (qobject_cast<const QProgressBar*>(w)) return QStringLiteral("msctls_progress32");
    if (qobject_cast<const QScrollBar*>(w)) return QStringLiteral("ScrollBar");
    if (qobject_cast<const QSlider*>(w)) return QStringLiteral("msctls_trackbar32");
    if (qobject_cast<const QDateTimeEdit*>(w)) return QStringLiteral("SysDateTimePick32");
    return QString();
}
}  // namespace

QString ClassName(const QWidget* w)
{
    if (!w) return QString();
    const QVariant v = w->property(kClassProperty);
    // Validity, not content, decides: a class name set to an empty string stays empty and is not
    // derived.
    return v.isValid() ? v.toString() : DerivedClassName(w);
}

void SetClassName(QWidget* w, const QString& className)
{
    if (w) w->setProperty(kClassProperty, className);
}

bool IsDescribedDefault(const QWidget* w) { return w && w->property(kDefaultProperty).toBool(); }

void SetDescribedDefault(QWidget* w, bool isDefault)
{
    if (w) w->setProperty(kDefaultProperty, isDefault);
}

int Id(const QWidget* w) { return w ? w->property(kIdProperty).toInt() : 0; }

void SetId(QWidget* w, int id)
{
    if (w) w->setProperty(kIdProperty, id);
}

std::uint32_t Style(const QWidget* w)
{
    if (!w) return 0;
    const QVariant v = w->property(kStyleProperty);
    std::uint32_t s = v.isValid() ? v.toUInt() : DerivedStyle(w);
    // Stored copies of these two bits may be stale, so they are dropped and read anew. isHidden()
    // is false for a control whose dialog has not been shown yet, so such a control counts as
    // visible; isEnabled() is also false while a parent is disabled.
    s &= ~(WS_VISIBLE | WS_DISABLED);
    if (!w->isHidden()) s |= WS_VISIBLE;
    if (!w->isEnabled()) s |= WS_DISABLED;
    return s;
}

void SetStyle(QWidget* w, std::uint32_t style)
{
    if (!w) return;
    w->setProperty(kStyleProperty, QVariant::fromValue<uint>(style));
}

void ModifyStyle(QWidget* w, std::uint32_t remove, std::uint32_t add)
{
    if (!w) return;
    const std::uint32_t s = (Style(w) & ~remove) | add;
    SetStyle(w, s);
    // Live state changes just for a bit the caller named. With remove = WS_DISABLED and add = 0, s
    // has the bit clear and the widget is enabled; its visibility is left alone.
    if ((remove | add) & WS_DISABLED) w->setEnabled(!(s & WS_DISABLED));
    if ((remove | add) & WS_VISIBLE) w->setVisible(s & WS_VISIBLE);
    w->update();
}

std::uint32_t ExStyle(const QWidget* w) { return w ? w->property(kExStyleProperty).toUInt() : 0; }

void SetExStyle(QWidget* w, std::uint32_t exStyle)
{
    if (w) w->setProperty(kExStyleProperty, QVariant::fromValue<uint>(exStyle));
}

QString Text(const QWidget* w)
{
    if (!w) return QString();
    if (w->isWindow() || qobject_cast<const QDialog*>(w)) return w->windowTitle();
    if (IsPictureStatic(w)) return QString();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    // A multi-line edit's lines ended as the text set last ended them.
    const auto ends = [w] { return Bus::LineEnds(w->property(kLineEndsProperty).toInt()); };
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return Bus::WithLineEnds(e->toPlainText(), ends());
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return Bus::WithLineEnds(e->toPlainText(), ends());
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return w->property(kTextProperty).toString();
}

void SetText(QWidget* w, const QString& text)
{
    if (!w) return;
    if (w->isWindow() || qobject_cast<QDialog*>(w)) {
        w->setWindowTitle(text);
        return;
    }
    if (IsPictureStatic(w)) {
        w->setProperty(kTextProperty, text);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const bool icon = (Style(w) & SS_TYPEMASK) == SS_ICON;
            QPixmap p = icon ? XResources::Icon(text) : XResources::Bitmap(text);
            // A name missing among the kind the style asks for is looked up among the other kind.
            if (p.isNull()) p = icon ? XResources::Bitmap(text) : XResources::Icon(text);
            l->setPixmap(p);
        }
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        // Recorded before the text goes in: setPlainText emits textChanged at once, and a handler
        // that calls Text then already gets the new line ends.
        plain->setProperty(kLineEndsProperty, int(Bus::LineEndsOf(text)));
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->setProperty(kLineEndsProperty, int(Bus::LineEndsOf(text)));
        rich->setPlainText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A combo box without an edit field selects the matching entry, ignoring case. No match
        // gives index -1, which clears the selection.
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(c->findText(text, Qt::MatchFixedString));
    } else {
        w->setProperty(kTextProperty, text);
    }
    w->update();
}

int Check(const QWidget* w)
{
    auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b) return int(BST_UNCHECKED);
    // A partly checked box also reports isChecked() as true, so this state has to be tested first.
    if (auto* c = qobject_cast<const QCheckBox*>(b); c && c->checkState() == Qt::PartiallyChecked)
        return int(BST_INDETERMINATE);
    return b->isChecked() ? int(BST_CHECKED) : int(BST_UNCHECKED);
}

void SetCheck(QWidget* w, int state)
{
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b) return;
    if (auto* c = qobject_cast<QCheckBox*>(b)) {
        c->setCheckState(state == int(BST_INDETERMINATE) ? Qt::PartiallyChecked
                         : state == int(BST_CHECKED)     ? Qt::Checked
                                                         : Qt::Unchecked);
        return;
    }
    const bool on = state == int(BST_CHECKED);
    QButtonGroup* group = b->group();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for that
    // one step and restored at once.
    if (!on && group && group->exclusive() && b->isChecked()) {
        group->setExclusive(false);
        b->setChecked(false);
        group->setExclusive(true);
        return;
    }
    b->setChecked(on);
}

QList<QWidget*> Children(const QWidget* w)
{
    QList<QWidget*> out;
    if (!w) return out;
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c && !c->isWindow()) out.append(c);
    }
    return out;
}

QWidget* DlgItem(const QWidget* w, int id)
{
    if (!w) return nullptr;
    // Direct children are tried before deeper ones, so for a duplicate id a direct child wins even
    // when a group box created earlier holds another. A child without an id answers 0, so a search
    // for 0 finds the first such child.
    for (QWidget* c : Children(w)) {
        if (Id(c) == id) return c;
    }
    // Controls placed inside group boxes and frames belong to the same dialog;
    // a nested dialog keeps its own ids.
    for (QWidget* c : Children(w)) {
        if (ClassName(c) == u"#32770") continue;
        if (QWidget* found = DlgItem(c, id)) return found;
    }
    return nullptr;
}

// Rounds to the nearest integer, halves away from zero, by working on absolute values and putting
// the sign back. 7 * 6 / 4 is 10.5: (42 + 2) / 4 gives 11, and -7 gives -11. The product is formed
// in 64 bits, so two ints cannot overflow it. A zero denominator answers -1, which a valid
// division can also give.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    const long long p = (long long)number * numerator;
    const long long half = (denominator > 0 ? denominator : -denominator) / 2;
    const bool negative = (p < 0) != (denominator < 0);
    const long long a = p < 0 ? -p : p;
    const long long d = denominator < 0 ? -denominator : denominator;
    const long long q = (a + half) / d;
    return int(negative ? -q : q);
}

// Averages over the 52 letters in two steps, which rounds a half up: a width of 390 gives 390 / 26
// = 15, then (15 + 1) / 2 = 8 for a true average of 7.5.
BaseUnits DialogBaseUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnits{(width / 26 + 1) / 2, fm.height()};
}

// Maps the edges and takes the size from their difference, so controls that touch in dialog units
// also touch in pixels. With cx = 6, x = 1 and width 1, the edges 1.5 and 3 become 2 and 3, a
// width of 1, where scaling the width alone would give 2.
QRect MapDialogRect(const QRect& du, const BaseUnits& u)
{
    const int left = MulDiv(du.x(), u.cx, 4);
    const int top = MulDiv(du.y(), u.cy, 8);
    const int right = MulDiv(du.x() + du.width(), u.cx, 4);
    const int bottom = MulDiv(du.y() + du.height(), u.cy, 8);
    return QRect(left, top, right - left, bottom - top);
}

// OnReflect's result is not looked at, so the parent is told even when the wrapper handled the
// code. The wrapper must leave the control alive, as its id and parents are read afterwards.
void Notify(QWidget* control, int code)
{
    if (!control) return;
    XWinReflect(XWnd::FromHandlePermanent(control), code);
    const int id = Id(control);
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
        if (auto* target = dynamic_cast<XCommandTarget*>(p)) {
            target->OnCommand(id, code, control);
            return;
        }
        // Tested after the cast so that a top-level window can take the command itself; the search
        // then stops and does not go on to the window's owner.
        if (p->isWindow()) return;
    }
}

// The mark is set before connecting, so a second call adds no second connection and no doubled
// notification. The widget is the context object of its own connections, which therefore end with
// it.
void WireNotifications(QWidget* w)
{
    if (!w || w->property(kWiredProperty).toBool()) return;
    w->setProperty(kWiredProperty, true);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(b, &QAbstractButton::clicked, b, [b] { Notify(b, BN_CLICKED); });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // textChanged also fires for text set by the program, so SetText with a new text raises
        // EN_CHANGE too.
        QObject::connect(e, &QLineEdit::textChanged, e, [e] { Notify(e, EN_CHANGE); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [plain] { Notify(plain, EN_CHANGE); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        QObject::connect(rich, &QTextEdit::textChanged, rich, [rich] { Notify(rich, EN_CHANGE); });
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        QObject::connect(c, &QComboBox::activated, c, [c] { Notify(c, CBN_SELCHANGE); });
        // The edit field exists just when the combo box is already editable, so make it editable
        // before wiring it.
        if (QLineEdit* le = c->lineEdit())
            QObject::connect(le, &QLineEdit::textEdited, c, [c] { Notify(c, CBN_EDITCHANGE); });
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        QObject::connect(l, &QListWidget::itemSelectionChanged, l, [l] { Notify(l, LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [l] { Notify(l, LBN_DBLCLK); });
    }
}
}  // namespace XWin
