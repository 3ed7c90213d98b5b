/*
 * Rebuilds a drop-down and reports the row matching the current value, taken from the count before
 * that item is added.
 */
#include "Vellamor/html/HtmlChoices.h"
#include <QComboBox>

int HtmlChoices::Fill(QComboBox* box, const std::vector<HtmlChoice>& choices, const QString& current)
{
    box->clear();
    int chosen = -1;
    for (const HtmlChoice& c : choices) {
        if (current == QLatin1String(c.value)) chosen = box->count();
        box->addItem(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
    }
    return chosen;
}
