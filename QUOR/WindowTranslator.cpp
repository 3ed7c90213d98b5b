/*
 * Runs the texts that widgets show through a translate function and writes back those that
 * changed. TranslateWindowTree walks a widget and its descendants and hands each to
 * TranslateWindow, which uses KindOf to skip edit fields, sends combo boxes to TranslateCombo and
 * the others to TranslateOwnText. Called directly with a control number, TranslateWindow finds
 * that one control through FindControl and leaves its children alone.
 */
#include "QUOR/WindowTranslator.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace WindowTranslator {
namespace {
// The text a widget shows as its own: its caption when it is a window, the
// text of a label, button or group box, or a writable "text" property of
// controls of our own.
void TranslateOwnText(QWidget* w, const TranslateFn& translate)
{
    // Empty texts do not reach translate, and an unchanged text is not set again, which spares the
    // widget needless updates and change signals.
    auto apply = [&](const QString& current, auto&& set) {
        if (current.isEmpty()) return;
        const QString t = translate(current);
        if (t != current) set(t);
    };
    // For a window only the caption counts, even if it is a label or button shown on its own.
    if (w->isWindow()) {
        apply(w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
        return;
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        apply(l->text(), [l](const QString& t) { l->setText(t); });
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        apply(b->text(), [b](const QString& t) { b->setText(t); });
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        apply(g->title(), [g](const QString& t) { g->setTitle(t); });
    } else {
        const QMetaObject* mo = w->metaObject();
        const int i = mo->indexOfProperty("text");
        if (i < 0) return;
        const QMetaProperty p = mo->property(i);
        if (!p.isWritable() || p.metaType().id() != QMetaType::QString) return;
        apply(p.read(w).toString(), [&](const QString& t) { p.write(w, t); });
    }
}

void TranslateCombo(QComboBox* c, const TranslateFn& translate)
{
    // Item data, icons and the selection stay; only the texts change.
    const int selected = c->currentIndex();
    // Changing the current item's text would emit signals that slots could take for a choice by
    // the user.
    const QSignalBlocker block(c);
    for (int i = 0; i < c->count(); ++i) {
        const QString old = c->itemText(i);
        const QString t = translate(old);
        if (t != old) c->setItemText(i, t);
    }
    // An index of -1 means nothing was selected, and nothing is restored.
    if (selected >= 0) c->setCurrentIndex(selected);
}
}  // namespace

QString KindOf(const QWidget* w)
{
    if (!w) return QString();
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return QStringLiteral("Edit");
    if (qobject_cast<const QComboBox*>(w)) return QStringLiteral("ComboBox");
    return QString();
}

QWidget* FindControl(QWidget* window, int controlId)
{
    if (!window) return nullptr;
    // The search covers descendants at every depth; if several carry the number, the first one
    // found is returned.
    for (QWidget* c : window->findChildren<QWidget*>()) {
        const QVariant id = c->property("controlId");
        // An unset property would read as 0, so validity is checked before the number.
        if (id.isValid() && id.toInt() == controlId) return c;
    }
    return nullptr;
}

void TranslateWindow(QWidget* window, int controlId, const TranslateFn& translate)
{
    QWidget* target = controlId != 0 ? FindControl(window, controlId) : window;
    // An unknown number ends here without any effect, as does a null window.
    if (!target) return;
    const QString kind = KindOf(target);
    if (kind == QLatin1String("Edit")) return;
    if (kind == QLatin1String("ComboBox")) {
        // The cast relies on KindOf, which answers "ComboBox" only after a successful
        // qobject_cast.
        TranslateCombo(static_cast<QComboBox*>(target), translate);
        return;
    }
    TranslateOwnText(target, translate);
}

void TranslateWindowTree(QWidget* window, const TranslateFn& translate)
{
    if (!window) return;
    TranslateWindow(window, 0, translate);
    // Children may be added while translating (a label's buddy, say): walk a copy.
    const QObjectList children = window->children();
    // Dialogs parented to the window are among its children, so their captions and contents are
    // translated as well.
    for (QObject* o : children)
        if (o->isWidgetType()) TranslateWindowTree(static_cast<QWidget*>(o), translate);
}
}  // namespace WindowTranslator
