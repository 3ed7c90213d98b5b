#include "xcontrols/XDialog.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XCheckBox.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XGroupBox.h"
#include "xcontrols/XPaint.h"
#include "xcontrols/XStatic.h"
#include "xcontrols/XTabWindow.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace {
bool IsGroupBox(const QString& cls, std::uint32_t style) { return cls == u"Button" && (style & 7u) == 7u; }

bool IsRadio(const QWidget* w)
{
    if (XWin::ClassName(w) != u"Button") return false;
    const std::uint32_t t = XWin::Style(w) & BS_TYPEMASK;
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// The radio buttons of the group that starts at first: it and the siblings
// after it up to the next control marked WS_GROUP.
QList<QAbstractButton*> RadioGroup(QWidget* first)
{
    QList<QAbstractButton*> group;
    if (!first || !first->parentWidget()) return group;
    const QList<QWidget*> siblings = XWin::Children(first->parentWidget());
    qsizetype i = siblings.indexOf(first);
    for (; i >= 0 && i < siblings.size(); ++i) {
        QWidget* w = siblings[i];
        if (w != first && (XWin::Style(w) & WS_GROUP)) break;
        if (!IsRadio(w)) {
            if (w == first) break;
            continue;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) group.append(b);
    }
    return group;
}
// The step of a page key: Ctrl+Tab and Ctrl+PgDn forward, Ctrl+Shift+Tab
// and Ctrl+PgUp back; 0 for any other key.
int PageStep(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
        return mods == Qt::ControlModifier ? 1 : mods == (Qt::ControlModifier | Qt::ShiftModifier) ? -1 : 0;
    case Qt::Key_Backtab: return mods == (Qt::ControlModifier | Qt::ShiftModifier) ? -1 : 0;
    case Qt::Key_PageDown: return mods == Qt::ControlModifier ? 1 : 0;
    case Qt::Key_PageUp: return mods == Qt::ControlModifier ? -1 : 0;
    default: return 0;
    }
}

bool IsTabStop(const QWidget* w, const QWidget* window)
{
    return w->window() == window && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
           w->isVisibleTo(window) && w->isEnabled();
}

// The strips of a dialog, a strip that lies on another's page after it.
QList<XTabWindow*> Strips(const QWidget* dialog)
{
    QList<XTabWindow*> strips;
    for (XTabWindow* t : dialog->findChildren<XTabWindow*>())
        if (t->window() == dialog && t->isVisibleTo(dialog) && t->isEnabled()) strips << t;
    auto depth = [&strips](const XTabWindow* t) {
        return std::count_if(strips.begin(), strips.end(), [t](const XTabWindow* o) { return o->LiesOnPage(t); });
    };
    std::stable_sort(strips.begin(), strips.end(),
                     [&depth](const XTabWindow* a, const XTabWindow* b) { return depth(a) < depth(b); });
    return strips;
}

// The entry of stops that is focus, else the innermost one that holds it
// (a compound control; a strip holds its pages too).
qsizetype StopOf(const QList<QWidget*>& stops, const QWidget* focus)
{
    if (!focus) return -1;
    if (const qsizetype at = stops.indexOf(focus); at >= 0) return at;
    qsizetype found = -1;
    for (qsizetype i = 0; i < stops.size(); ++i)
        if (stops[i]->isAncestorOf(focus) && (found < 0 || stops[found]->isAncestorOf(stops[i]))) found = i;
    return found;
}

bool IsReturn(const QKeyEvent* key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
    return mods == Qt::NoModifier || (mods == Qt::KeypadModifier && key->key() == Qt::Key_Enter);
}

// The push buttons of a dialog's window, its pages' too.
QList<QPushButton*> PushButtons(const QWidget* window)
{
    QList<QPushButton*> buttons;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->window() == window) buttons << b;
    return buttons;
}

// The described default push button of the dialog itself, not of a page in it.
QPushButton* DescribedDefault(const QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (XWin::IsDescribedDefault(b) && b->isVisibleTo(dialog)) {
            const QWidget* owner = b->parentWidget();
            while (owner && owner != dialog && !qobject_cast<const QDialog*>(owner)) owner = owner->parentWidget();
            if (owner == dialog) return b;
        }
    return nullptr;
}
}  // namespace

// The page keys of a dialog shown as a window: seen on their way to the
// focused control, since a list or a text field would take Ctrl+PgDn for
// itself.
class XDialogPageKeys : public QObject {
public:
    explicit XDialogPageKeys(XDialog* dialog) : m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != m_dialog) return false;
        const int step = PageStep(static_cast<QKeyEvent*>(event));
        return step != 0 && m_dialog->StepPage(step);
    }

private:
    XDialog* m_dialog;
};

// ---- data exchange -------------------------------------------------------

QWidget* XDataExchange::PrepareCtrl(int id)
{
    QWidget* w = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!w) {
        qWarning("dialog data exchange: no control with id %d", id);
        m_failed = true;
        return nullptr;
    }
    m_lastControl = w;
    return w;
}

void XDataExchange::Fail()
{
    m_failed = true;
    if (m_lastControl) m_lastControl->setFocus();
}

void DDX_Control(XDataExchange& dx, int id, XWnd& control)
{
    if (control.IsAttached()) return;
    QWidget* w = dx.PrepareCtrl(id);
    if (w && !control.SubclassWindow(w)) {
        qWarning("dialog data exchange: control %d already has an object", id);
        dx.Fail();
    }
}

void DDX_Text(XDataExchange& dx, int id, QString& value)
{
    QWidget* w = dx.PrepareCtrl(id);
    if (!w) return;
    if (dx.m_bSaveAndValidate)
        value = XWin::Text(w);
    else
        XWin::SetText(w, value);
}

void DDX_Text(XDataExchange& dx, int id, int& value)
{
    QWidget* w = dx.PrepareCtrl(id);
    if (!w) return;
    if (!dx.m_bSaveAndValidate) {
        XWin::SetText(w, QString::number(value));
        return;
    }
    bool ok = false;
    const int v = XWin::Text(w).trimmed().toInt(&ok);
    if (!ok) {
        ModalSeam::MessageBox(dx.m_pDlgWnd, QStringLiteral("Please enter an integer."), dx.m_pDlgWnd->windowTitle(),
                              MB_OK | MB_ICONWARNING);
        dx.Fail();
        return;
    }
    value = v;
}

void DDX_Check(XDataExchange& dx, int id, int& value)
{
    auto* b = qobject_cast<QAbstractButton*>(dx.PrepareCtrl(id));
    if (!b) return;
    if (dx.m_bSaveAndValidate)
        value = XWin::Check(b);
    else
        XWin::SetCheck(b, value);
}

void DDX_Radio(XDataExchange& dx, int id, int& value)
{
    QWidget* first = dx.PrepareCtrl(id);
    if (!first) return;
    const QList<QAbstractButton*> group = RadioGroup(first);
    if (dx.m_bSaveAndValidate) {
        value = -1;
        for (int i = 0; i < group.size(); ++i)
            if (group[i]->isChecked()) {
                value = i;
                break;
            }
        return;
    }
    for (int i = 0; i < group.size(); ++i) XWin::SetCheck(group[i], i == value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_CBIndex(XDataExchange& dx, int id, int& index)
{
    auto* c = qobject_cast<QComboBox*>(dx.PrepareCtrl(id));
    if (!c) return;
    if (dx.m_bSaveAndValidate)
        index = c->currentIndex();
    else
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

void DDX_CBString(XDataExchange& dx, int id, QString& value)
{
    auto* c = qobject_cast<QComboBox*>(dx.PrepareCtrl(id));
    if (!c) return;
    if (dx.m_bSaveAndValidate) {
        value = c->currentText();
        return;
    }
    // The first item that begins with the value, as the system selects a string.
    int found = -1;
    for (int i = 0; i < c->count() && found < 0; ++i)
        if (c->itemText(i).startsWith(value, Qt::CaseInsensitive)) found = i;
    if (found >= 0) c->setCurrentIndex(found);
    if (c->isEditable()) c->setEditText(value);
}

void DDX_LBIndex(XDataExchange& dx, int id, int& index)
{
    auto* l = qobject_cast<QListWidget*>(dx.PrepareCtrl(id));
    if (!l) return;
    if (dx.m_bSaveAndValidate)
        index = l->currentRow();
    else
        l->setCurrentRow(index);
}

// ---- the dialog ------------------------------------------------------------

XDialog::XDialog(const XDialogTemplate& description, QWidget* parent, XTranslation translation)
    : QDialog(parent), m_description(description), m_translation(translation)
{
    if (description.style & WS_CHILD) setWindowFlags(Qt::Widget);
    EnsureWindow();
}

XDialog::XDialog(QWidget* parent, XTranslation translation) : QDialog(parent), m_translation(translation)
{
    XWin::SetClassName(this, QStringLiteral("#32770"));
    setFont(XFonts::DefaultDialogFont());
    m_built = true;
}

XDialog::~XDialog()
{
    // A dialog destroyed while shown sees no hide of its own.
    disconnect(qApp, &QApplication::focusChanged, this, &XDialog::FollowFocus);
    m_pageKeys.reset();
    ReleaseControls();
}

QColor XDialog::BackgroundColour()
{
    static const QColor colour(224, 224, 224);
    return colour;
}

void XDialog::EnsureWindow()
{
    if (m_built) return;
    m_built = true;
    if (!m_description) return;
    m_builtObjects.clear();
    const QList<QObject*> before = children();
    XTemplate::Build(this, *m_description);
    for (QObject* o : children())
        if (!before.contains(o)) m_builtObjects.append(o);
}

void XDialog::EnsureInitialized()
{
    if (m_initialized) return;
    EnsureWindow();
    m_initialized = true;
    // Controls of a dialog laid out in code take part in the notifications
    // once they have an id; a push button it made the default is its
    // described default.
    for (QWidget* w : findChildren<QWidget*>())
        if (XWin::Id(w) != 0) XWin::WireNotifications(w);
    if (!m_description)
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->isDefault() && !b->property(XWin::kDefaultProperty).isValid()) XWin::SetDescribedDefault(b, true);
    OnInitDialog();
}

bool XDialog::OnInitDialog()
{
    UpdateData(false);
    SubclassControls(this);
    TranslateTexts();
    return true;
}

void XDialog::SubclassControls(QWidget* window)
{
    if (!window) return;
    SubclassControl(window);
    for (QWidget* child : XWin::Children(window)) SubclassControls(child);
}

void XDialog::SubclassControl(QWidget* window)
{
    if (!window || XWnd::FromHandlePermanent(window)) {
        if (window) ApplyControlColour(window);
        return;
    }
    const QString cls = XWin::ClassName(window);
    const std::uint32_t style = XWin::Style(window);
    XWnd* object = nullptr;
    if (cls == u"Button") {
        const std::uint32_t t = style & 15u;
        if ((t & 7u) == 7u)
            object = new XGroupBox;
        else if ((t & 2u) || (t & 4u) || (t & 9u) == 9u)
            object = new XCheckBox;
        else if (!(style & BS_BITMAP))
            object = new XButton;
    } else if (cls == u"Static") {
        object = new XStatic;
    }
    if (object) {
        if (object->SubclassWindow(window)) {
            m_controls.append(object);
        } else {
            delete object;
        }
    }
    ApplyControlColour(window);
}

void XDialog::ApplyControlColour(QWidget* child)
{
    // Statics and group boxes take the library's grey as their background;
    // a static the library does not draw itself fills with it.
    if (child == this) return;
    const QString cls = XWin::ClassName(child);
    const std::uint32_t style = XWin::Style(child);
    const bool isStatic = cls == u"Static";
    if (!isStatic && !IsGroupBox(cls, style)) return;
    QPalette pal = child->palette();
    pal.setColor(QPalette::Window, BackgroundColour());
    child->setPalette(pal);
    if (isStatic) {
        auto* own = qobject_cast<XStatic*>(XWnd::FromHandlePermanent(child));
        const bool drawsItself = own && XStatic::DrawsText(style);
        if (!drawsItself && (style & SS_TYPEMASK) != SS_BLACKRECT && (style & SS_TYPEMASK) != SS_GRAYRECT &&
            (style & SS_TYPEMASK) != SS_WHITERECT)
            child->setAutoFillBackground(true);
    }
}

void XDialog::ReleaseControls()
{
    const QList<XWnd*> controls = std::exchange(m_controls, {});
    for (XWnd* c : controls) {
        if (c->IsAttached()) c->UnsubclassWindow();
        delete c;
    }
}

int XDialog::DoModal()
{
    if (m_ended && m_description) DestroyWindow();
    m_ended = false;
    EnsureWindow();
    EnsureInitialized();
    if (m_shownStep) m_shownStep();
    setResult(0);
    m_okStepDone = false;
    const int result = ModalSeam::ExecDialog(this);
    if (result == IDOK && m_okStep && !m_okStepDone && !m_okStep()) return IDCANCEL;
    return result;
}

void XDialog::SetOkStep(std::function<bool()> step) { m_okStep = std::move(step); }

void XDialog::SetShownStep(std::function<void()> step) { m_shownStep = std::move(step); }

int XDialog::exec()
{
    const int r = DoModal();
    if (r == IDOK) return QDialog::Accepted;
    if (r == IDCANCEL) return QDialog::Rejected;
    return r;
}

bool XDialog::Create(QWidget* parent)
{
    if (parent && parent != parentWidget()) {
        const bool child = m_description && (m_description->style & WS_CHILD);
        setParent(parent, child ? Qt::Widget : Qt::Dialog);
        if (child) move(XWin::MapDialogRect(m_description->rect, XWin::DialogBaseUnits(font())).topLeft());
    }
    EnsureWindow();
    EnsureInitialized();
    if (!m_description || (m_description->style & WS_VISIBLE)) show();
    return true;
}

bool XDialog::DestroyWindow()
{
    if (!m_initialized && (!m_built || !m_description)) return false;
    hide();
    ReleaseControls();
    if (m_description) {
        for (const QPointer<QObject>& o : std::exchange(m_builtObjects, {})) delete o.data();
        m_built = false;
    }
    m_initialized = false;
    return true;
}

void XDialog::EndDialog(int result)
{
    if (result == IDOK && m_okStep) {
        if (!m_okStep()) return;
        m_okStepDone = true;
    }
    m_ended = true;
    QDialog::done(result);
}

bool XDialog::UpdateData(bool saveAndValidate)
{
    XDataExchange dx(this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void XDialog::OnOK()
{
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void XDialog::OnCancel() { EndDialog(IDCANCEL); }

void XDialog::accept() { OnOK(); }

void XDialog::reject() { OnCancel(); }

bool XDialog::OnCommand(int id, int code, QWidget*)
{
    emit command(id, code);
    if (code != BN_CLICKED) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

QWidget* XDialog::GetDlgItem(int id) const { return XWin::DlgItem(this, id); }

QString XDialog::GetDlgItemText(int id) const { return XWin::Text(GetDlgItem(id)); }

void XDialog::SetDlgItemText(int id, const QString& text) { XWin::SetText(GetDlgItem(id), text); }

int XDialog::IsDlgButtonChecked(int id) const { return XWin::Check(GetDlgItem(id)); }

void XDialog::CheckDlgButton(int id, int check) { XWin::SetCheck(GetDlgItem(id), check); }

void XDialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id)
        if (id != checkId) XWin::SetCheck(GetDlgItem(id), BST_UNCHECKED);
    XWin::SetCheck(GetDlgItem(checkId), BST_CHECKED);
}

int XDialog::GetCheckedRadioButton(int firstId, int lastId) const
{
    for (int id = firstId; id <= lastId; ++id)
        if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)); b && b->isChecked()) return id;
    return 0;
}

QString XDialog::Translate(const QString& key) const { return m_translation.Translate(key); }

void XDialog::TranslateTexts() { m_translation.TranslateWindow(static_cast<QWidget*>(this)); }

void XDialog::paintEvent(QPaintEvent*)
{
    // The whole window rectangle, mapped into the client area, so the
    // gradient runs from the window's top edge to its bottom edge.
    QRect window = rect();
    if (isWindow()) {
        const QRect frame = frameGeometry();
        const QRect client = geometry();
        window = QRect(frame.topLeft() - client.topLeft(), frame.size());
    }
    QPainter p(this);
    XPaint::FillGradient(p, window.left(), window.top(), window.left() + window.width(), window.top() + window.height(),
                         QColor(224, 224, 224), QColor(204, 204, 204), true);
}

void XDialog::showEvent(QShowEvent* event)
{
    EnsureInitialized();
    QDialog::showEvent(event);
    if (!isWindow()) return;
    // A dialog is worked from the keyboard: its first focus shows at once,
    // not only after the first Tab, and it stands on a control that shows
    // it, not on a label or a page the dialog gave it to. Looked at once the
    // dialog's own queued steps have run: one may hand the focus to a view
    // it embeds, and a button focused meanwhile would stay the default.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QWidget* focus = focusWidget();
            if (!isVisible() || (focus && focus->focusPolicy() != Qt::NoFocus && focus->isEnabled())) return;
            if (const QList<QWidget*> stops = TabStops(); !stops.isEmpty()) stops.front()->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
    connect(qApp, &QApplication::focusChanged, this, &XDialog::FollowFocus, Qt::UniqueConnection);
    FollowFocus();
    if (!m_pageKeys) {
        m_pageKeys = std::make_unique<XDialogPageKeys>(this);
        qApp->installEventFilter(m_pageKeys.get());
    }
}

void XDialog::hideEvent(QHideEvent* event)
{
    m_pageKeys.reset();
    disconnect(qApp, &QApplication::focusChanged, this, &XDialog::FollowFocus);
    QDialog::hideEvent(event);
}

QList<QWidget*> XDialog::TabStops() const
{
    QList<QWidget*> stops;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (IsTabStop(w, this)) stops << w;
    for (XTabWindow* strip : Strips(this)) {
        QList<QWidget*> onPage;
        for (QWidget* w : std::as_const(stops))
            if (strip->LiesOnPage(w)) onPage << w;
        if (onPage.isEmpty() || !stops.contains(strip)) continue;
        stops.removeIf([&onPage](QWidget* w) { return onPage.contains(w); });
        const qsizetype at = stops.indexOf(strip) + 1;
        for (qsizetype i = 0; i < onPage.size(); ++i) stops.insert(at + i, onPage[i]);
    }
    return stops;
}

bool XDialog::focusNextPrevChild(bool next)
{
    // Pages inside a dialog leave the walk to the dialog; a dialog without
    // tab strips walks as Qt does.
    if (!isWindow() || Strips(this).isEmpty()) return QDialog::focusNextPrevChild(next);
    const QList<QWidget*> stops = TabStops();
    const qsizetype at = StopOf(stops, QApplication::focusWidget());
    if (at < 0) return QDialog::focusNextPrevChild(next);
    const qsizetype count = stops.size();
    stops[((at + (next ? 1 : -1)) % count + count) % count]->setFocus(next ? Qt::TabFocusReason
                                                                           : Qt::BacktabFocusReason);
    return true;
}

bool XDialog::StepPage(int step)
{
    const QList<XTabWindow*> strips = Strips(this);
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != this) focus = nullptr;
    XTabWindow* strip = nullptr;
    for (XTabWindow* t : strips)
        if (t->GetItemCount() > 1 && (t == focus || t->LiesOnPage(focus))) strip = t;  // the innermost
    if (!strip)
        for (XTabWindow* t : strips)
            if (t->GetItemCount() > 1) {
                strip = t;
                break;
            }
    if (!strip) return false;
    const QPointer<QWidget> before = focus;
    const bool onPage = strip->LiesOnPage(focus);
    strip->StepSelection(step);
    if (focus == strip) return true;
    // Outside the pages it stays where it was, whatever the owner of the
    // strip did with it on the change.
    if (before && !onPage && before->isVisible() && before->isEnabled()) {
        if (QApplication::focusWidget() != before) before->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // From a page that went: the new page's first tab stop, else the strip.
    const QList<QWidget*> stops = TabStops();
    const qsizetype at = stops.indexOf(strip);
    QWidget* first = at >= 0 && at + 1 < stops.size() && strip->LiesOnPage(stops[at + 1]) ? stops[at + 1] : nullptr;
    if (first)
        first->setFocus(Qt::TabFocusReason);
    else
        strip->setFocus(Qt::TabFocusReason);
    return true;
}

void XDialog::keyPressEvent(QKeyEvent* event)
{
    // A dialog inside another leaves Enter and Escape to the outer one.
    if (!isWindow()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (IsReturn(event)) {
        event->accept();
        PressReturn();
        return;
    }
    QDialog::keyPressEvent(event);
}

QPushButton* XDialog::ReturnButton() const
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != this) focus = nullptr;
    if (auto* pushed = qobject_cast<QPushButton*>(focus)) return pushed;
    // The innermost page around the focus that describes a default, then
    // the pages around it, then the dialog.
    for (QWidget* w = focus ? focus->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w == this) break;
        if (qobject_cast<QDialog*>(w))
            if (QPushButton* b = DescribedDefault(w)) return b;
    }
    if (QPushButton* b = DescribedDefault(this)) return b;
    return qobject_cast<QPushButton*>(GetDlgItem(IDOK));
}

void XDialog::PressReturn()
{
    if (QPushButton* b = ReturnButton()) {
        // A default that is greyed or hidden presses nothing, as a click
        // on it would not either.
        if (b->isEnabled() && b->isVisibleTo(this)) b->click();
        return;
    }
    OnCommand(IDOK, BN_CLICKED, nullptr);
}

void XDialog::FollowFocus()
{
    // Qt lends the default to the last focused push button and keeps it
    // there once the focus has moved on; here a button is the default only
    // while it has the focus, else the described one is. Looked at once the
    // change is over: the focus also moves while a page or a control is
    // being destroyed, and its dialog must not be walked then.
    if (!isWindow()) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QList<QPushButton*> buttons = PushButtons(this);
            for (QPushButton* b : buttons) b->setAutoDefault(false);
            QPushButton* current = ReturnButton();
            for (QPushButton* b : buttons)
                if (b != current && b->isDefault()) b->setDefault(false);
            if (current && !current->isDefault()) current->setDefault(true);
        },
        Qt::QueuedConnection);
}
