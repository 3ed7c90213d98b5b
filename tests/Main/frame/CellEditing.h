#pragma once
// A list's cell edited as a user starts it: a click on a text cell.
#include "Main/lists/GridContainer.h"
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPoint>
#include <QTest>
#include <vector>

namespace FrameTest {

// A text cell of the list's first rows clicked until its editor opens; the
// cell found is kept in `at` and clicked first next time. Null when no cell
// opened one.
inline QLineEdit* OpenCellEditor(CGridContainer* list, QPoint& at)
{
    auto* view = list ? list->findChild<QAbstractScrollArea*>() : nullptr;
    if (!view) return nullptr;
    const auto opened = [view]() -> QLineEdit* {
        for (QLineEdit* e : view->findChildren<QLineEdit*>())
            if (e->isVisible() && !e->text().isEmpty()) return e;
        return nullptr;
    };
    std::vector<QPoint> points{at};
    for (int y = 12; y < 70; y += 6)
        for (int x = 5; x < view->viewport()->width(); x += 12) points.emplace_back(x, y);
    for (const QPoint& p : points) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        if (QLineEdit* e = opened()) {
            at = p;
            return e;
        }
    }
    return nullptr;
}

}  // namespace FrameTest
