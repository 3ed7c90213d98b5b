/*
 * Adds type-ahead to an attached combo box. An edit notification stores the typed text and marks
 * the selection as out of date; the key's release then searches the items with that text, selects
 * a match and highlights the part the user did not type. Key events reach this through the event
 * filter, which watches the edit field and the drop-down list as well as the box, and passes
 * typing in the open list on to the field.
 */
#include "xcontrols/XComboBox.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XWin.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>

// Null when nothing is attached or the widget is no QComboBox, so callers test it.
QComboBox* XComboBox::Combo() const { return qobject_cast<QComboBox*>(GetSafeHwnd()); }

void XComboBox::PreSubclassWindow()
{
    QComboBox* c = Combo();
    if (!c) return;
    // The type-ahead is this object's: the combo box completes nothing itself.
    if (c->isEditable()) c->setCompleter(nullptr);
    // Otherwise Enter in the edit field would add the typed text as a new item.
    c->setInsertPolicy(QComboBox::NoInsert);
    // The field and the list are widgets of their own and get their own key events, so each needs
    // the filter.
    if (QLineEdit* e = c->lineEdit()) e->installEventFilter(this);
    if (c->view()) c->view()->installEventFilter(this);
}

int XComboBox::ScanCodeOf(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Backspace: return Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Enter;
    case Qt::Key_Home: return Home;
    case Qt::Key_End: return End;
    // Delete yields no printable text, so the test below would miss it.
    case Qt::Key_Delete: return OtherText;
    default: break;
    }
    // Keys that type a character; navigation, modifier and function keys
    // leave the selection alone.
    if (!key.text().isEmpty() && key.text().at(0).isPrint()) return OtherText;
    return 0;
}

int XComboBox::FindPrefix(const QString& prefix) const
{
    QComboBox* c = Combo();
    if (!c) return -1;
    // The first match in list order wins, whatever its case; an empty prefix matches the first
    // item.
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
    return -1;
}

int XComboBox::GetCurSel() const
{
    QComboBox* c = Combo();
    // Qt keeps the old index while the text is edited, so the flag has to hide it.
    if (!c || m_editedSinceSelection) return -1;
    return c->currentIndex();
}

int XComboBox::GetSelectedIndex() const
{
    const int current = GetCurSel();
    if (current >= 0) return current;
    return FindPrefix(m_typedPrefix);
}

bool XComboBox::OnReflect(int code)
{
    QComboBox* c = Combo();
    if (code == CBN_EDITCHANGE) {
        m_typedPrefix = c && c->lineEdit() ? c->lineEdit()->text() : QString();
        m_editedSinceSelection = true;
    } else if (code == CBN_SELCHANGE) {
        m_typedPrefix.clear();
        m_editedSinceSelection = false;
    }
    return false;
}

void XComboBox::SelectTyped()
{
    QComboBox* c = Combo();
    if (!c) return;
    if (!c->view()->isVisible()) c->showPopup();
    // Shortens a copy, so the stored text stays as typed. With "Berlin" in the list and "Berx"
    // typed, the search ends at "Ber" and "lin" is highlighted, ready to be overtyped.
    QString prefix = m_typedPrefix;
    int found = FindPrefix(prefix);
    while (found < 0 && !prefix.isEmpty()) {
        prefix.chop(1);
        found = FindPrefix(prefix);
    }
    if (found < 0) return;
    c->setCurrentIndex(found);
    m_editedSinceSelection = false;
    if (QLineEdit* e = c->lineEdit()) {
        const int len = int(prefix.size());
        e->setSelection(len, int(e->text().size()) - len);
    }
}

void XComboBox::OnKeyUp(int scanCode)
{
    QComboBox* c = Combo();
    if (!c || scanCode == 0) return;
    switch (scanCode) {
    // Returns before SelectTyped, which would open the list again.
    case Enter: c->hidePopup(); return;
    case Home:
    case End:
        if (c->count() == 0) return;
        c->setCurrentIndex(scanCode == Home ? 0 : c->count() - 1);
        // Cleared before the notification, so a handler that asks GetCurSel gets the new index.
        m_editedSinceSelection = false;
        XWin::Notify(c, CBN_SELCHANGE);
        return;
    // With "Ber" completed to "Berlin", Backspace removes only the highlighted "lin" from the
    // field; shortening a stored "Ber" to "Be" lets the search step back.
    case Backspace: m_typedPrefix.chop(1); break;
    default: break;
    }
    SelectTyped();
}

bool XComboBox::eventFilter(QObject* watched, QEvent* event)
{
    QComboBox* c = Combo();
    if (!c) return false;
    QLineEdit* edit = c->lineEdit();
    QAbstractItemView* view = c->view();
    const bool onControl = watched == c || (edit && watched == edit);

    if (watched == view && edit && view->isVisible() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // While the list is down the edit field keeps taking what is typed,
        // as the system's combo box does; the list keeps the keys that move in it.
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Escape:
        case Qt::Key_F4: return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (event->type() == QEvent::KeyPress) return false;
            break;
        default: break;
        }
        // The field's copy comes back through this filter, and its release reaches OnKeyUp there.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(edit, &copy);
        return true;
    }

    if ((onControl || watched == view) && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases of a held key are skipped. The list's own releases count only
        // without an edit field.
        if (!key->isAutoRepeat() && (onControl || !edit)) OnKeyUp(ScanCodeOf(*key));
        return false;
    }

    if (onControl && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        QPointer<QComboBox> guard(c);
        // Queued so that the box handles the press first; a list that is open by then is left
        // alone.
        QMetaObject::invokeMethod(
            c,
            [guard] {
                if (guard && !guard->view()->isVisible()) guard->showPopup();
            },
            Qt::QueuedConnection);
        return false;
    }
    return false;
}
