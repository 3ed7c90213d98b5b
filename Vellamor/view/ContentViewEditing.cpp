// The editor view's edit commands (cut, copy, paste, undo, redo) on the
// focused field, the Tab order of fill-in mode and what the view does when
// it gains the focus.
#include "Vellamor/controls/THTML.h"
#include "bus/HelpPages.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/view/ContentEditing.h"
#include "Vellamor/view/ContentForm.h"
#include "Vellamor/view/EditorBus.h"
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWebEngineView>
#include <algorithm>
#include <vector>

namespace {
// The widget with the keyboard focus when it lies in the view.
QWidget* FocusIn(const QWidget* view)
{
    QWidget* w = QApplication::focusWidget();
    return w && view->isAncestorOf(w) ? w : nullptr;
}

template <class T>
T* NearestAbove(QWidget* from)
{
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* found = qobject_cast<T*>(w)) return found;
    return nullptr;
}

// Gives a control the focus: itself when it takes the focus by Tab (a kind
// that hands it on to its field does), else the first of its windows that
// does, as the Tab key would reach it (a tree's list, a grid's cells).
void FocusControl(CTControl* c, Qt::FocusReason reason)
{
    if (!(c->focusPolicy() & Qt::TabFocus)) {
        for (QWidget* w = c->nextInFocusChain(); w && w != c; w = w->nextInFocusChain()) {
            if (c->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(c)) {
                w->setFocus(reason);
                return;
            }
        }
    }
    c->setFocus(reason);
}

// Reading order: top to bottom, then left to right.
bool ReadsBefore(const CTControl* a, const CTControl* b) { return a->y < b->y || (a->y == b->y && a->x < b->x); }
}  // namespace

bool ContentEditing::IsBrowserWindow(const QWidget* window)
{
    // The page takes its keys in the view's focus proxy, a child of the view.
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (const auto* page = qobject_cast<const QWebEngineView*>(w))
            return w == window || page->focusProxy() == window;
    return false;
}

bool ContentEditing::OnEditCommand(int id)
{
    switch (id) {
    case kEditCopy:
    case kEditCut:
    case kEditPaste: break;
    case kEditUndo:
    case kEditRedo: {
        CTControl* control = NearestAbove<CTControl>(FocusIn(m_form.FormWindow()));
        if (!control) return true;
        if (id == kEditUndo)
            control->Undo();
        else
            control->Redo();
        m_form.MarkTemplateModified();
        return true;
    }
    default: return false;
    }
    QWidget* focus = FocusIn(m_form.FormWindow());
    if (!focus) return true;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (id == kEditCopy) line->copy();
        if (id == kEditCut) line->cut();
        if (id == kEditPaste) line->paste();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        if (id == kEditCopy) text->copy();
        if (id == kEditCut) text->cut();
        if (id == kEditPaste) text->paste();
    } else if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
        if (id == kEditCopy) rich->copy();
        if (id == kEditCut) rich->cut();
        if (id == kEditPaste) rich->paste();
    } else if (IsBrowserWindow(focus)) {
        CTHTML* field = NearestAbove<CTHTML>(focus);
        if (!field) return true;
        if (id == kEditCopy) field->Copy();
        if (id == kEditCut) field->Cut();
        if (id == kEditPaste) field->Paste();
    }
    return true;
}

int ContentEditing::EditCommandEnabled(int id) const
{
    switch (id) {
    case kEditUndo:
    case kEditRedo: return 1;
    case kEditCopy:
    case kEditCut:
    case kEditPaste: break;
    default: return -1;
    }
    const QWidget* focus = FocusIn(m_form.FormWindow());
    if (!focus) return 0;
    const bool paste = id == kEditPaste;
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return paste ? !line->isReadOnly() : line->hasSelectedText();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(focus))
        return paste ? !text->isReadOnly() : text->textCursor().hasSelection();
    if (const auto* rich = qobject_cast<const QTextEdit*>(focus))
        return paste ? !rich->isReadOnly() : rich->textCursor().hasSelection();
    if (IsBrowserWindow(focus)) {
        if (!paste) return 1;
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
        return mime && mime->hasText() && !mime->text().isEmpty();
    }
    return 0;
}

// ---------------------------------------------------------------- focus

int ContentEditing::GetFocusedControlIndex() const
{
    const CTControl* control = NearestAbove<CTControl>(FocusIn(m_form.FormWindow()));
    const std::vector<CTControl*>& controls = m_form.Controls();
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == control && control) return int(i);
    return -1;
}

// Tab walks the current tab's fields in reading order and then the shown
// command buttons as they stand, left to right (the row is laid out from its
// right edge, so that is not the order they are made in), and starts over;
// Shift+Tab walks back.
void ContentEditing::FocusNextControl() { FocusStep(true); }

void ContentEditing::FocusPreviousControl() { FocusStep(false); }

void ContentEditing::FocusStep(bool forward)
{
    // The shown buttons, in order.
    const QWidget* view = m_form.FormWindow();
    std::vector<QWidget*> shown;
    for (QWidget* b : m_form.CommandButtons())
        if (b && b->isVisibleTo(view) && b->isEnabled()) shown.push_back(b);
    std::stable_sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    const QWidget* focus = FocusIn(view);
    const auto onButton = std::find_if(shown.begin(), shown.end(), [focus](const QWidget* b) {
        return focus && (b == focus || b->isAncestorOf(focus));
    });
    const int k = GetFocusedControlIndex();
    if (k < 0 && onButton == shown.end()) return;

    // The fields of the tab shown (or of the focused field's tab) that can take the focus.
    const std::vector<CTControl*>& controls = m_form.Controls();
    const int tab = k >= 0 ? controls[size_t(k)]->tabId : m_form.CurrentTab();
    const CTControl* from = k >= 0 ? controls[size_t(k)] : nullptr;
    CTControl* step = nullptr;  // the next (previous) field after (before) from
    CTControl* end = nullptr;   // the first (last) field
    for (CTControl* c : controls) {
        // A control the layout hides (no read access, another language)
        // cannot take the focus: Tab passes it by.
        if (c == from || !c->created || c->tabId != tab || !c->isVisibleTo(view)) continue;
        if (forward) {
            if (from && ReadsBefore(from, c) && (!step || ReadsBefore(c, step))) step = c;
            if (!end || ReadsBefore(c, end)) end = c;
        } else {
            if (from && ReadsBefore(c, from) && (!step || ReadsBefore(step, c))) step = c;
            if (!end || ReadsBefore(end, c)) end = c;
        }
    }
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (step) {
        FocusControl(step, reason);
        return;
    }
    if (onButton != shown.end()) {
        // From a button: the button beside it, else past the row's end to the fields.
        const auto at = onButton - shown.begin();
        const auto next = at + (forward ? 1 : -1);
        if (next >= 0 && next < std::ptrdiff_t(shown.size())) {
            shown[size_t(next)]->setFocus(reason);
            return;
        }
        if (end) {
            FocusControl(end, reason);
            return;
        }
        shown[forward ? 0 : shown.size() - 1]->setFocus(reason);
        return;
    }
    // From the last (first) field: the first (last) button, else around the fields.
    if (!shown.empty()) {
        shown[forward ? 0 : shown.size() - 1]->setFocus(reason);
        return;
    }
    if (end) FocusControl(end, reason);
}

void ContentEditing::OnSetFocus()
{
    const std::vector<CTControl*>& controls = m_form.Controls();
    const int currentControl = m_form.LastFocused();
    if (currentControl >= 0 && currentControl < int(controls.size())) {
        CTControl* c = controls[size_t(currentControl)];
        if (c && c->created && c->tabId == m_form.CurrentTab()) FocusControl(c, Qt::OtherFocusReason);
    }
    Vellamor::SetHelpPage(m_form.DesignMode() ? HelpPages::Page(HelpPages::kDesignMode)
                                              : HelpPages::Page(HelpPages::kEditor));
}
