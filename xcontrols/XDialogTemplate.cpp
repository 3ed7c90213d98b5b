/*
 * Turns a table of control descriptions into a tree of Qt widgets. Build sets class name, style
 * and font on the dialog first, as the font fixes the base units that turn dialog units into
 * pixels; then BuildLevel walks the controls in order, calls CreateControl for each and recurses
 * into children. CreateControl looks up a maker by class name in a registry guarded by a mutex,
 * falls back to a plain widget, and then gives the widget its id, style, geometry, focus policy
 * and notifications. The XT functions only put description structs together and touch no widget.
 */
#include "xcontrols/XDialogTemplate.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/ScreenFit.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XResources.h"
#include "xcontrols/XTabWindow.h"
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QTreeWidget>
#include <mutex>

namespace {
// Check boxes and radio buttons without the "auto" type leave their check
// state to the dialog, which sets it when told of the click.
class ManualCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // QAbstractButton calls this on a click before it emits clicked(). As nothing happens here,
    // the box keeps its state until code sets it, so a handler of the click still sees the old
    // one.
    void nextCheckState() override {}
};
class ManualRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

// BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked bits are compared as one value;
// testing BS_LEFT alone would also match centred text. With neither bit set the text goes left.
Qt::Alignment ButtonTextAlignment(std::uint32_t style)
{
    switch (style & BS_CENTER) {
    case BS_LEFT: return Qt::AlignLeft;
    case BS_RIGHT: return Qt::AlignRight;
    case BS_CENTER: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// The low type bits hold a number, not flags, so they are masked out and compared whole. Types
// without a case of their own, such as owner-drawn buttons, end up as push buttons.
QWidget* MakeButton(const XControlTemplate& c, QWidget* parent)
{
    const std::uint32_t type = c.style & BS_TYPEMASK;
    switch (type) {
    case BS_GROUPBOX: {
        auto* g = new QGroupBox(c.text, parent);
        g->setAlignment(ButtonTextAlignment(c.style));
        g->setFlat(c.style & BS_FLAT);
        return g;
    }
    case BS_CHECKBOX:
    case BS_3STATE:
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE: {
        const bool manual = type == BS_CHECKBOX || type == BS_3STATE;
        QCheckBox* b = manual ? new ManualCheckBox(c.text, parent) : new QCheckBox(c.text, parent);
        b->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        if (c.style & BS_LEFTTEXT) b->setLayoutDirection(Qt::RightToLeft);
        return b;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        QRadioButton* b =
            type == BS_RADIOBUTTON ? new ManualRadioButton(c.text, parent) : new QRadioButton(c.text, parent);
        b->setAutoExclusive(false);  // exclusive groups are made from WS_GROUP marks
        if (c.style & BS_LEFTTEXT) b->setLayoutDirection(Qt::RightToLeft);
        return b;
    }
    default: {
        auto* b = new QPushButton(parent);
        if (c.style & (BS_BITMAP | BS_ICON)) {
            // A picture button shows its picture, named by the text.
            QPixmap p = (c.style & BS_ICON) ? XResources::Icon(c.text) : XResources::Bitmap(c.text);
            if (!p.isNull()) {
                b->setIcon(QIcon(p));
                b->setIconSize(p.size());
            } else {
                b->setText(c.text);
            }
        } else {
            b->setText(c.text);
        }
        const bool isDefault = type == BS_DEFPUSHBUTTON || type == BS_DEFSPLITBUTTON || type == BS_DEFCOMMANDLINK;
        // The dialog decides which button is the default as the focus moves;
        // Qt's own choice (the last focused button) would outlive the focus.
        b->setAutoDefault(false);
        b->setDefault(isDefault);
        XWin::SetDescribedDefault(b, isDefault);
        return b;
    }
    }
}

QWidget* MakeStatic(const XControlTemplate& c, QWidget* parent)
{
    auto* l = new QLabel(parent);
    // QLabel guesses rich text by default; a text with tags in it must show as written.
    l->setTextFormat(Qt::PlainText);
    const std::uint32_t type = c.style & SS_TYPEMASK;
    Qt::Alignment v = (c.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    switch (type) {
    case SS_ICON:
    case SS_BITMAP:
        // The text names the picture; XWin::SetText loads it once the style is known.
        l->setAlignment((c.style & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
        return l;
    case SS_CENTER: l->setAlignment(Qt::AlignHCenter | v); break;
    case SS_RIGHT: l->setAlignment(Qt::AlignRight | v); break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        // A label does not paint its own background, so the palette colour below shows only with
        // this switched on.
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, type == SS_BLACKRECT  ? QColor(0, 0, 0)
                                       : type == SS_GRAYRECT ? QColor(128, 128, 128)
                                                             : QColor(255, 255, 255));
        l->setPalette(pal);
        break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: l->setFrameShape(QFrame::Box); break;
    case SS_ETCHEDHORZ: l->setFrameStyle(QFrame::HLine | QFrame::Sunken); break;
    case SS_ETCHEDVERT: l->setFrameStyle(QFrame::VLine | QFrame::Sunken); break;
    case SS_ETCHEDFRAME: l->setFrameStyle(QFrame::Box | QFrame::Sunken); break;
    default: l->setAlignment(Qt::AlignLeft | v); break;
    }
    if (c.style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setWordWrap((c.style & 0xC20Cu) == 0);
    l->setText(c.text);
    return l;
}

QWidget* MakeEdit(const XControlTemplate& c, QWidget* parent)
{
    const bool framed = (c.style & WS_BORDER) || (c.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    if (c.style & ES_MULTILINE) {
        auto* e = new QPlainTextEdit(parent);
        e->setPlainText(c.text);
        e->setReadOnly(c.style & ES_READONLY);
        e->setLineWrapMode((c.style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                     : QPlainTextEdit::WidgetWidth);
        e->setVerticalScrollBarPolicy((c.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy((c.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!framed) e->setFrameShape(QFrame::NoFrame);
        // Otherwise Tab would type a tab character and the keyboard could not leave the field with
        // it.
        e->setTabChangesFocus(true);
        return e;
    }
    auto* e = new QLineEdit(parent);
    e->setText(c.text);
    e->setFrame(framed);
    e->setReadOnly(c.style & ES_READONLY);
    if (c.style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
    // The pattern also accepts no digits, so the field can be emptied. A validator holds back what
    // the user types, not what setText puts in.
    if (c.style & ES_NUMBER)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    switch (c.style & 3u) {
    case ES_CENTER: e->setAlignment(Qt::AlignCenter); break;
    case ES_RIGHT: e->setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    default: break;
    }
    return e;
}

QWidget* MakeComboBox(const XControlTemplate& c, QWidget* parent)
{
    auto* b = new QComboBox(parent);
    // The two low bits hold the combo type as a number: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
    // CBS_DROPDOWNLIST 3. Only the first two have a text field to type in; 3 and 0 give a plain
    // choice list.
    const std::uint32_t type = c.style & 3u;
    b->setEditable(type == CBS_SIMPLE || type == CBS_DROPDOWN);
    // The system's combo box completes nothing inline and adds no items of its own.
    b->setInsertPolicy(QComboBox::NoInsert);
    if (b->isEditable()) b->setCompleter(nullptr);
    return b;
}

QWidget* MakeListBox(const XControlTemplate& c, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setSortingEnabled(c.style & LBS_SORT);
    if (c.style & LBS_NOSEL)
        l->setSelectionMode(QAbstractItemView::NoSelection);
    else if (c.style & LBS_EXTENDEDSEL)
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (c.style & LBS_MULTIPLESEL)
        l->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        l->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!(c.style & WS_BORDER) && !(c.exStyle & WS_EX_CLIENTEDGE)) l->setFrameShape(QFrame::NoFrame);
    return l;
}

// Report style gives a QTreeWidget, as it needs columns and a header; every other style gives a
// QListWidget. LVS_ICON is 0, so the style can only be told by comparing the masked value, not by
// testing a bit.
QWidget* MakeListView(const XControlTemplate& c, QWidget* parent)
{
    const auto selection =
        (c.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection;
    if ((c.style & LVS_TYPEMASK) == LVS_REPORT) {
        auto* t = new QTreeWidget(parent);
        t->setRootIsDecorated(false);
        t->setHeaderHidden(c.style & LVS_NOCOLUMNHEADER);
        t->setSelectionMode(selection);
        t->setSortingEnabled(false);
        t->header()->setSectionsClickable(!(c.style & LVS_NOSORTHEADER));
        return t;
    }
    auto* l = new QListWidget(parent);
    l->setViewMode((c.style & LVS_TYPEMASK) == LVS_ICON ? QListView::IconMode : QListView::ListMode);
    if ((c.style & LVS_TYPEMASK) == LVS_LIST) l->setFlow(QListView::TopToBottom);
    l->setSelectionMode(selection);
    return l;
}

QWidget* MakeTreeView(const XControlTemplate& c, QWidget* parent)
{
    auto* t = new QTreeWidget(parent);
    t->setHeaderHidden(true);
    t->setRootIsDecorated(c.style & (TVS_LINESATROOT | TVS_HASBUTTONS));
    return t;
}

QWidget* MakeProgress(const XControlTemplate& c, QWidget* parent)
{
    auto* p = new QProgressBar(parent);
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    if (c.style & PBS_VERTICAL) p->setOrientation(Qt::Vertical);
    // A range of 0 to 0 makes Qt show a busy animation in place of a percentage, so this has to
    // come after the ordinary 0 to 100 range.
    if (c.style & PBS_MARQUEE) p->setRange(0, 0);
    return p;
}

// Typing a whole date into a picker, as a person types it: over the whole
// text selected, or from the start of a field. The editor alone keeps the
// old day then (a lone "0" is no day, and the whole text cannot become one),
// and after a field filled up it moves on, so the separator typed next
// would skip the field after it. Here a digit typed over the whole text goes
// into the first field, a first digit in a field replaces the field, and the
// separator the editor already passed is taken as typed.
class DateTyping : public QObject {
public:
    using QObject::QObject;
    // Returns true only to swallow a separator; digits go on to the editor after the selection has
    // been prepared. Typing 05. over the whole of 17.03.2024: the 0 finds everything selected, so
    // the day is selected and replaced; the 5 follows a digit and changes no selection; the full
    // stop is dropped if the character before the cursor is already one.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) m_lastDigit = false;
        if (event->type() != QEvent::KeyPress) return false;
        auto* edit = qobject_cast<QDateTimeEdit*>(watched);
        QLineEdit* line = edit ? edit->findChild<QLineEdit*>() : nullptr;
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Arrow keys, Tab and the like carry no printable character. They may move to another
        // field, so the next digit has to count as the first of its field.
        if (!line || typed.size() != 1 || !typed[0].isPrint()) {
            m_lastDigit = false;
            return false;
        }
        const QChar c = typed[0];
        if (!c.isDigit()) {
            const int at = line->cursorPosition();
            const QString text = line->text();
            // With the cursor at 3 in 05.03.2024, text[2] is the same full stop as the one just
            // typed, so the key is eaten. The check on m_lastDigit lets a second separator in a
            // row through to the editor.
            const bool passed = m_lastDigit && at > 0 && at <= text.size() && text[at - 1] == c;
            m_lastDigit = false;
            return passed;
        }
        // Selecting the section makes the editor replace it with the digit. A selection of just a
        // part of the text is left alone, as typing replaces it anyway.
        if (line->hasSelectedText() && line->selectedText() == line->text())
            edit->setSelectedSection(edit->sectionAt(0));
        else if (!m_lastDigit && !line->hasSelectedText())
            edit->setSelectedSection(edit->currentSection());
        m_lastDigit = true;
        return false;
    }

private:
    bool m_lastDigit = false;  // the key before was a digit in a field
};

QWidget* MakeDateTime(const XControlTemplate& c, QWidget* parent)
{
    auto* d = new QDateTimeEdit(parent);
    d->installEventFilter(new DateTyping(d));
    // DTS_TIMEFORMAT contains the DTS_UPDOWN bit, so the whole value is compared; a plain bit test
    // would turn an up-down date picker into a time picker.
    if ((c.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
        d->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    } else {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(!(c.style & DTS_UPDOWN));
    }
    return d;
}

struct Registry {
    std::mutex lock;
    QHash<QString, XTemplate::Factory> factories;
};

// Fills the table with the built-in classes on first use and returns the same object from then on.
// The filling takes no lock because no caller gets the reference before call_once returns.
// Built-ins are thus in place before the first RegisterClass, which can replace them.
Registry& Classes()
{
    static Registry r;
    static std::once_flag once;
    std::call_once(once, [] {
        auto& f = r.factories;
        f.insert(QStringLiteral("Button"), MakeButton);
        f.insert(QStringLiteral("Static"), MakeStatic);
        f.insert(QStringLiteral("Edit"), MakeEdit);
        f.insert(QStringLiteral("ComboBox"), MakeComboBox);
        f.insert(QStringLiteral("ListBox"), MakeListBox);
        f.insert(QStringLiteral("SysListView32"), MakeListView);
        f.insert(QStringLiteral("SysTreeView32"), MakeTreeView);
        f.insert(QStringLiteral("SysTabControl32"),
                 [](const XControlTemplate&, QWidget* p) -> QWidget* { return new XTabWindow(p); });
        f.insert(QStringLiteral("msctls_progress32"), MakeProgress);
        f.insert(QStringLiteral("msctls_trackbar32"), [](const XControlTemplate& c, QWidget* p) -> QWidget* {
            return new QSlider((c.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, p);
        });
        f.insert(QStringLiteral("ScrollBar"), [](const XControlTemplate& c, QWidget* p) -> QWidget* {
            return new QScrollBar((c.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, p);
        });
        f.insert(QStringLiteral("SysDateTimePick32"), MakeDateTime);
        f.insert(QStringLiteral("SysMonthCal32"),
                 [](const XControlTemplate&, QWidget* p) -> QWidget* { return new QCalendarWidget(p); });
        const XTemplate::Factory rich = [](const XControlTemplate& c, QWidget* p) -> QWidget* {
            auto* e = new QTextEdit(p);
            e->setPlainText(c.text);
            e->setReadOnly(c.style & ES_READONLY);
            return e;
        };
        f.insert(QStringLiteral("RichEdit20W"), rich);
        f.insert(QStringLiteral("RichEdit20A"), rich);
        f.insert(QStringLiteral("RICHEDIT50W"), rich);
    });
    return r;
}

// Hands out a copy of the maker, empty for an unknown class. The lock is released before the maker
// runs, so a maker may itself create controls or register classes; std::mutex would deadlock if it
// were still held.
XTemplate::Factory FactoryFor(const QString& className)
{
    Registry& r = Classes();
    std::lock_guard lock(r.lock);
    return r.factories.value(className);
}

bool IsAutoRadio(const XControlTemplate& c)
{
    return c.className == u"Button" && (c.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// Builds the controls of one level (the dialog or a control holding others).
// Rectangles are dialog-relative; origin is the pixel position of parent.
void BuildLevel(const QList<XControlTemplate>& controls, QWidget* parent, const QPoint& origin,
                const XWin::BaseUnits& units, QObject* groupOwner)
{
    // The open group belongs to this level alone, so auto radio buttons inside a child control
    // never join those around it. WS_GROUP closes it, on any kind of control, and the next auto
    // radio button opens a new one: radios A, B, then C with WS_GROUP give {A, B} and {C}.
    QButtonGroup* group = nullptr;
    for (const XControlTemplate& c : controls) {
        const QRect px = XWin::MapDialogRect(c.rect, units);
        // Rectangles count from the dialog, Qt positions from the parent. A control at pixel (35,
        // 50) inside a box at (20, 30) is placed at (15, 20). Widgets are made in list order,
        // which is also Qt's default tab order.
        QWidget* w = XTemplate::CreateControl(c, parent, px.translated(-origin));
        if (c.style & WS_GROUP) group = nullptr;
        if (IsAutoRadio(c)) {
            if (!group) {
                group = new QButtonGroup(groupOwner);
                group->setExclusive(true);
            }
            group->addButton(static_cast<QAbstractButton*>(w));
        } else if (c.style & WS_GROUP) {
            group = nullptr;
        }
        if (!c.children.isEmpty()) BuildLevel(c.children, w, px.topLeft(), units, groupOwner);
    }
}
}  // namespace

namespace XT {
// Every maker of a single control goes through here. WS_CHILD and WS_VISIBLE are always added, so
// to describe a hidden control clear WS_VISIBLE in the returned struct; leaving it out of style
// has no effect.
XControlTemplate Control(const QString& text, int id, const QString& className, std::uint32_t style, int x, int y,
                         int w, int h, std::uint32_t exStyle)
{
    XControlTemplate c;
    c.className = className;
    c.id = id;
    c.style = WS_CHILD | WS_VISIBLE | style;
    c.exStyle = exStyle;
    c.text = text;
    c.rect = QRect(x, y, w, h);
    return c;
}
XControlTemplate PushButton(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Button"), BS_PUSHBUTTON | WS_TABSTOP | style, x, y, w, h);
}
XControlTemplate DefPushButton(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Button"), BS_DEFPUSHBUTTON | WS_TABSTOP | style, x, y, w, h);
}
// WS_GROUP makes a label end the run of auto radio buttons before it. A label placed between two
// of them at the same level therefore splits them into separate groups.
XControlTemplate LText(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Static"), SS_LEFT | WS_GROUP | style, x, y, w, h);
}
XControlTemplate CText(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Static"), SS_CENTER | WS_GROUP | style, x, y, w, h);
}
XControlTemplate RText(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Static"), SS_RIGHT | WS_GROUP | style, x, y, w, h);
}
XControlTemplate EditText(int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(QString(), id, QStringLiteral("Edit"), ES_LEFT | WS_BORDER | WS_TABSTOP | style, x, y, w, h);
}
XControlTemplate GroupBox(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Button"), BS_GROUPBOX | style, x, y, w, h);
}
XControlTemplate CheckBox(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Button"), BS_CHECKBOX | WS_TABSTOP | style, x, y, w, h);
}
XControlTemplate AutoCheckBox(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Button"), BS_AUTOCHECKBOX | WS_TABSTOP | style, x, y, w, h);
}
XControlTemplate RadioButton(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Button"), BS_RADIOBUTTON | style, x, y, w, h);
}
// Sets neither WS_TABSTOP nor WS_GROUP. The first button of a set usually needs both passed in
// style, or it joins the open group before it and Tab skips it.
XControlTemplate AutoRadioButton(const QString& text, int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(text, id, QStringLiteral("Button"), BS_AUTORADIOBUTTON | style, x, y, w, h);
}
XControlTemplate ComboBox(int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(QString(), id, QStringLiteral("ComboBox"), WS_TABSTOP | style, x, y, w, h);
}
XControlTemplate ListBox(int id, int x, int y, int w, int h, std::uint32_t style)
{
    return Control(QString(), id, QStringLiteral("ListBox"), LBS_NOTIFY | WS_BORDER | WS_TABSTOP | style, x, y, w, h);
}
// The size of 0 by 0 makes CreateControl use the size of the picture.
XControlTemplate Icon(const QString& picture, int id, int x, int y, std::uint32_t style)
{
    return Control(picture, id, QStringLiteral("Static"), SS_ICON | style, x, y, 0, 0);
}
XDialogTemplate Dialog(const QString& name, const QString& caption, int w, int h, std::uint32_t style)
{
    XDialogTemplate d;
    d.name = name;
    d.caption = caption;
    d.rect = QRect(0, 0, w, h);
    d.style = style;
    return d;
}
QList<XControlTemplate> OkCancel(int okX, int cancelX, int y, int w, int h, std::uint32_t okStyle)
{
    return {DefPushButton(QStringLiteral("ok"), IDOK, okX, y, w, h, okStyle),
            PushButton(QStringLiteral("cancel"), IDCANCEL, cancelX, y, w, h)};
}
}  // namespace XT

namespace XTemplate {
// A maker replaces the one registered under the same name, built-in or not; an empty one removes
// the entry, after which CreateControl gives a plain QWidget for that class. Widgets already made
// stay as they are.
void RegisterClass(const QString& className, Factory factory)
{
    Registry& r = Classes();
    std::lock_guard lock(r.lock);
    if (factory)
        r.factories.insert(className, std::move(factory));
    else
        r.factories.remove(className);
}

bool IsClassRegistered(const QString& className) { return bool(FactoryFor(className)); }

QWidget* CreateControl(const XControlTemplate& c, QWidget* parent, const QRect& rect)
{
    const Factory make = FactoryFor(c.className);
    QWidget* w = make ? make(c, parent) : nullptr;
    if (!w) w = new QWidget(parent);  // an unknown class still holds its place and id
    XWin::SetClassName(w, c.className);
    XWin::SetId(w, c.id);
    XWin::SetStyle(w, c.style);
    XWin::SetExStyle(w, c.exStyle);
    w->setObjectName(QStringLiteral("%1_%2").arg(c.className).arg(c.id));
    if (c.className == u"Static" && ((c.style & SS_TYPEMASK) == SS_ICON || (c.style & SS_TYPEMASK) == SS_BITMAP)) {
        XWin::SetText(w, c.text);
        auto* l = qobject_cast<QLabel*>(w);
        QRect r = rect;
        // A picture static without a size takes the picture's.
        if (l && (r.width() == 0 || r.height() == 0) && !l->pixmap().isNull()) r.setSize(l->pixmap().size());
        w->setGeometry(r);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The rectangle of a combo box includes its dropped-down list.
        const int closed = qMin(rect.height(), combo->sizeHint().height());
        // For a height of 100 with a closed height of 24 and a font height of 14, a row takes 16
        // and (100 - 24) / 16 gives 4 visible rows. A rectangle no taller than the closed box
        // still gets 1.
        const int item = qMax(1, combo->fontMetrics().height() + 2);
        combo->setMaxVisibleItems(qMax(1, (rect.height() - closed) / item));
        w->setGeometry(QRect(rect.topLeft(), QSize(rect.width(), closed)));
    } else {
        w->setGeometry(rect);
    }
    w->setEnabled(!(c.style & WS_DISABLED));
    w->setVisible(c.style & WS_VISIBLE);
    // A tab strip stays a tab stop whatever its style: the keys reach its
    // pages through it.
    if (!(c.style & WS_TABSTOP) && (w->focusPolicy() & Qt::TabFocus) && c.className != u"SysTabControl32")
        w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus));
    XWin::WireNotifications(w);
    return w;
}

namespace {
// Dynamic property on a dialog that is not a page; it holds the reduced font size in pixels and is
// absent when the font was not reduced.
const char* const kFittedFontPixels = "xFittedFontPixels";

// The dialog's font: the template's, smaller where the dialog would not fit
// its screen's free area at that size (a large font resolution or scale on a
// small screen), so that every control stays whole and on the screen. A page
// inside such a dialog takes the same size.
QFont FittingDialogFont(QWidget* dialog, const XDialogTemplate& d)
{
    QFont font = XFonts::DialogFont(d.fontName, d.fontPointSize);
    if (d.style & WS_CHILD) {
        // A page reads the size from the window it sits in, so the outer dialog has to be built
        // first and the page already parented to it. Without a stored size the page keeps its own
        // font.
        const QWidget* top = dialog->window();
        const QVariant fitted = top != dialog ? top->property(kFittedFontPixels) : QVariant();
        if (fitted.isValid() && fitted.toInt() < font.pixelSize()) font.setPixelSize(fitted.toInt());
        return font;
    }
    const QSize room = ScreenFit::FreeClientArea(dialog).size();
    if (room.isEmpty()) return font;
    constexpr int kSmallestPixels = 7;
    bool shrunk = false;
    // Steps down one pixel at a time and measures the whole dialog anew each time. An 8 point font
    // starts at 11 and can go 10, 9, 8, 7; at 7 the loop ends even if the dialog is still too
    // large.
    while (font.pixelSize() > kSmallestPixels) {
        const QSize size = XWin::MapDialogRect(d.rect, XWin::DialogBaseUnits(font)).size();
        if (size.width() <= room.width() && size.height() <= room.height()) break;
        font.setPixelSize(font.pixelSize() - 1);
        shrunk = true;
    }
    // Setting an invalid QVariant removes the property, so pages find no old value when the full
    // size fits.
    dialog->setProperty(kFittedFontPixels, shrunk ? QVariant(font.pixelSize()) : QVariant());
    return font;
}
}  // namespace

// A null dialog is ignored. Controls are added and none removed, so a second call on the same
// dialog puts another set on top of the first.
void Build(QWidget* dialog, const XDialogTemplate& d)
{
    if (!dialog) return;
    if (!d.name.isEmpty()) dialog->setObjectName(d.name);
    XWin::SetClassName(dialog, QStringLiteral("#32770"));
    XWin::SetStyle(dialog, d.style);
    XWin::SetExStyle(dialog, d.exStyle);
    // The font must be set before the base units are taken from it below, as every rectangle is
    // scaled by them.
    dialog->setFont(FittingDialogFont(dialog, d));
    dialog->setWindowTitle(d.caption);
    const XWin::BaseUnits units = XWin::DialogBaseUnits(dialog->font());
    const QRect px = XWin::MapDialogRect(d.rect, units);
    if (d.style & WS_CHILD)
        dialog->setGeometry(px);
    else
        dialog->resize(px.size());
    if (!(d.style & WS_CHILD) && !(d.style & WS_THICKFRAME)) dialog->setFixedSize(px.size());
    BuildLevel(d.controls, dialog, QPoint(0, 0), units, dialog);
}
}  // namespace XTemplate
