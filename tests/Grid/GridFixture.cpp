/*
 * Drives a grid without a user: input helpers feed mouse events and keys straight to it, while
 * cell texts are generated from row and column. What the grid posts to its parent lands in a log,
 * but not before Pump has run the event queue. SetUp builds parent and grid, and ends with an
 * empty log.
 */
#include "tests/Grid/GridFixture.h"
#include "bus/BusGlue.h"
#include "Grid/GridApp.h"
#include <QCoreApplication>
#include <QKeyEvent>

// The grid is linked as module code: it needs a module name and listener,
// the module's own dispatcher.
QString ModuleName = QStringLiteral("Grid");
namespace {
CGridApp g_listener;
}
ListenCom* BusModuleListener() { return &g_listener; }

bool MessageLog::event(QEvent* e)
{
    if (const int m = GridMessageEvent::MessageOf(e)) {
        auto* ge = static_cast<GridMessageEvent*>(e);
        messages.push_back(m);
        params.emplace_back(ge->wParam, ge->lParam);
        // Called after both vectors have grown, so the callback can read the parameters of its own
        // message.
        if (onMessage) onMessage(m);
        return true;
    }
    return QWidget::event(e);
}

int MessageLog::Count(int message) const { return int(std::count(messages.begin(), messages.end(), message)); }

void TestGrid::Fill(const std::vector<int>& widths, int rows)
{
    // Dropping the old columns first lets a test call Fill again with another layout.
    RemoveAllColumns();
    for (size_t i = 0; i < widths.size(); ++i)
        InsertColumn(int(i), widths[i], QStringLiteral("Col %1").arg(i), GridText::kHeaderInsert, GridText::kCellLeft,
                     GridFrame::kNone, 0, 0);
    SetRowCount(rows);
}

void TestGrid::GetCellValue(CellValue& out, int column, int row)
{
    // An override that returns true must have filled out itself; on false the generated text and
    // value 0 are used.
    if (cellOverride && cellOverride(column, row, out)) return;
    out.text = QStringLiteral("r%1c%2").arg(row).arg(column);
    out.value = 0;
}

void TestGrid::OnColumnWidthChanged(int column, int width)
{
    widthChanges.emplace_back(column, width);
    if (onWidthChanged) onWidthChanged(column, width);
}

QImage TestGrid::GetCellPicture(int column, int row) { return picture ? picture(column, row) : QImage(); }

void SendMouse(TestGrid& g, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods, Qt::MouseButtons held)
{
    QWidget* vp = g.viewport();
    // A Qt move event carries no button of its own; what is held down during a drag goes in held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), vp->mapToGlobal(QPointF(pos)), button, held, mods);
    QCoreApplication::sendEvent(vp, &e);
}

void Click(TestGrid& g, QPoint pos, Qt::KeyboardModifiers mods)
{
    SendMouse(g, QEvent::MouseButtonPress, pos, mods, Qt::LeftButton);
    // On release the left button no longer counts as held, hence NoButton.
    SendMouse(g, QEvent::MouseButtonRelease, pos, mods, Qt::NoButton);
}

// Calls the key handler directly, so the grid needs no focus and the caller gets the handler's own
// result.
int SendKey(TestGrid& g, int key, Qt::KeyboardModifiers mods) { return g.ProcessKeyDown(key, mods); }

void Pump() { QCoreApplication::processEvents(); }

void GridTest::SetUp()
{
    parent = new MessageLog;
    parent->resize(640, 480);
    grid = new TestGrid(parent);
    grid->SetFixedColumns(0);
    parent->show();
    Size(400, 300);
    Pump();
    parent->messages.clear();
}

void GridTest::TearDown()
{
    // The grid is a child of parent and is deleted with it, so only the pointer is reset.
    delete parent;
    grid = nullptr;
}

void GridTest::Size(int w, int h)
{
    grid->setGeometry(0, 0, w, h);
    grid->RecalcLayout();
}
