#pragma once
// Replaces the translation keys shown by widgets with their translations.
// Edit fields hold the user's data and are never touched.
#include <QString>
#include <functional>

class QWidget;

namespace WindowTranslator {
using TranslateFn = std::function<QString(const QString&)>;

// The widget's kind as the translation rules see it: "Edit", "ComboBox" or "".
QString KindOf(const QWidget* w);
// The child control with that number (dynamic property "controlId"), or null.
QWidget* FindControl(QWidget* window, int controlId);
// One widget: the window itself (controlId 0) or its control with that number.
void TranslateWindow(QWidget* window, int controlId, const TranslateFn& translate);
// The widget and all its descendant widgets, depth first in child order.
void TranslateWindowTree(QWidget* window, const TranslateFn& translate);
}  // namespace WindowTranslator
