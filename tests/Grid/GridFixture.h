#pragma once
// A grid with data of its own for the engine tests: rows of texts and
// numbers, counted hooks, and a parent widget that records the messages the
// grid posts to it.
#include "Grid/GridMessages.h"
#include "Grid/XGridView.h"
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Records the grid's posted messages, in order, as they are delivered.
class MessageLog : public QWidget {
public:
    bool event(QEvent* e) override;
    std::vector<int> messages;
    std::vector<std::pair<quintptr, qintptr>> params;
    std::function<void(int)> onMessage;  // called as each message arrives
    int Count(int message) const;
};

class TestGrid : public CXGridView {
public:
    explicit TestGrid(QWidget* parent = nullptr) : CXGridView(parent) {}

    // Fills `columns` columns of the given widths and `rows` rows whose cell
    // texts are "r<row>c<column>".
    void Fill(const std::vector<int>& widths, int rows);
    void SetFocusForPaint(bool f) { focused = f; }

    void GetCellValue(CellValue& out, int column, int row) override;
    int HasFocus() override { return focused ? 1 : 0; }
    void OnColumnWidthChanged(int column, int width) override;
    void OnRowChanged(int row) override { rowChanges.push_back(row); }
    QImage GetCellPicture(int column, int row) override;
    Qt::KeyboardModifiers KeyModifiers() override
    {
        return forcedModifiers ? *forcedModifiers : CXGridView::KeyModifiers();
    }

    // Overrides per cell: text and value; otherwise "r<row>c<column>", value 0.
    std::function<bool(int column, int row, CellValue&)> cellOverride;
    std::function<QImage(int column, int row)> picture;
    std::function<void(int column, int width)> onWidthChanged;
    std::vector<std::pair<int, int>> widthChanges;
    std::vector<int> rowChanges;
    std::optional<Qt::KeyboardModifiers> forcedModifiers;
    bool focused = false;
};

// Input as the window system would deliver it, to the grid's viewport.
void SendMouse(TestGrid& g, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButtons held = Qt::NoButton);
void Click(TestGrid& g, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier);
int SendKey(TestGrid& g, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

// Delivers posted events.
void Pump();

// Fixture: a parent widget with a grid in it, shown offscreen at a fixed size.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The grid window's outer size; scroll bars take their room from it.
    void Size(int w, int h);
    // Client point in the middle of a cell (engine numbers).
    QPoint Centre(int column, int row) { return grid->CellRect(column, row).center(); }

    MessageLog* parent = nullptr;
    TestGrid* grid = nullptr;
};

inline void PrintTo(const GridHit& h, std::ostream* os) { *os << "(" << h.column << ", " << h.row << ")"; }
