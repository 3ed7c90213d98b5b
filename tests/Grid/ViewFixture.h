#pragma once
// A grid view on the bus as its owners see it: the module registered as
// "Grid" on the host's tables, an owner registered as a module of its own
// that records every notification and answers "UpdateItem" and
// "GetCellImage", and a view made through the module's factory inside a
// parent widget that records the grid's window messages.
#include "tests/Grid/GridFixture.h"
#include "Grid/GridView.h"
#include <QImage>
#include <QKeyEvent>
#include <functional>
#include <vector>

// One notification as the owner received it.
struct Note {
    QString command;
    BusHandle handle = 0;
    DocumentKey key, secondKey;
    int value = 0, value2 = 0;
    std::intptr_t context = 0;
    GridCell cell;      // "UpdateItem", "GetCellImage": the cell handed over
    SortList sortList;  // "UpdateColumnSort"
    QPoint point;       // right and double clicks
    bool hadOut = false;
};

class RecordingOwner : public ListenCom {
public:
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;
    std::vector<Note> Named(const QString& command) const;
    int Count(const QString& command) const { return int(Named(command).size()); }

    std::vector<Note> notes;
    bool acceptEdits = true;
    QImage picture;  // the answer to "GetCellImage"; null: none
    // Runs inside "UpdateItem", after the note is taken.
    std::function<void(const Note&)> onUpdateItem;
};

// Cells of one row: texts, numbers (0 when left out) and the row's key id.
GridRow MakeRow(const QStringList& texts, int keyId, const std::vector<int>& numbers = {});
ColumnDef MakeColumn(int width, const QString& caption, int type = kColumnText, int readOnly = 0);

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A view command through the bus, with the record filled by `fill`.
    int Send(const char16_t* command, const std::function<void(DataStruct&)>& fill = {}, DataStruct* out = nullptr);
    int SendTo(BusHandle handle, const char16_t* command, const std::function<void(DataStruct&)>& fill = {},
               DataStruct* out = nullptr);
    void Init(const std::vector<ColumnDef>& defs, int frozen = 0, int announced = 0);
    void SetData(const std::vector<GridRow>& rows);

    // Input as the window system delivers it, to the viewport (or the view for keys).
    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Click(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Key(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString& text = QString());
    // Client point in the middle of a data cell (data numbers).
    QPoint CellCentre(int column, int row);
    const GridCell& CellOf(int column, int row) const { return view->Rows()[size_t(row)][size_t(column)]; }

    RecordingOwner owner;
    BusHandle ownerHandle = 0;
    BusHandle gridModule = 0;
    MessageLog* parent = nullptr;
    CGridView* view = nullptr;
};
