/*
 * Runs a grid view against a bus whose tables are emptied around each test, with an owner
 * registered on it that notes the commands it receives. SetUp installs the bus functions,
 * registers the owner and creates the view, and only then tells the view its owner, since that
 * takes both handles. A test drives the view by commands over the bus or by events sent straight
 * to its widgets, then reads the owner's notes. TearDown removes the view before it clears the
 * bus.
 */
#include "tests/Grid/ViewFixture.h"
#include "bus/BusGlue.h"
#include "Grid/GridApp.h"
#include "QUOR/HostBus.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>

// Copies payload contents into the note during the call, so a note stays readable after the
// sender's data is gone. The return value is 1 for every command; a refused edit shows only in the
// value written to out.
int RecordingOwner::OnBusCommand(BusHandle handle, const DataStruct* in, void* out)
{
    Note n;
    n.command = in->Command();
    n.handle = in->handle;
    n.key = in->key;
    n.secondKey = in->secondKey;
    n.value = in->value;
    n.value2 = in->value2;
    n.context = in->context;
    n.hadOut = out != nullptr;
    (void)handle;
    // The command name alone decides what type the payload is read as, and the payload must not be
    // null for the commands listed here.
    if (in->Is(u"UpdateItem") || in->Is(u"GetCellImage")) n.cell = *static_cast<const GridCell*>(in->payload);
    if (in->Is(u"UpdateColumnSort")) n.sortList = *static_cast<const SortList*>(in->payload);
    if (in->Is(u"NotifyRClick") || in->Is(u"NotifyRClickHeader") || in->Is(u"NotifyDblClick"))
        n.point = *static_cast<const QPoint*>(in->payload);
    // Stored before the callback runs, so a callback that looks through the notes finds this
    // command among them.
    notes.push_back(n);
    if (in->Is(u"UpdateItem")) {
        // Runs before the answer is written, so a callback can still change acceptEdits for this
        // very edit.
        if (onUpdateItem) onUpdateItem(n);
        if (out) static_cast<DataStruct*>(out)->value = acceptEdits ? 1 : 0;
        return 1;
    }
    if (in->Is(u"GetCellImage")) {
        // Lends the owner's own picture without handing it over; a null picture is answered with a
        // null pointer.
        if (out) static_cast<DataStruct*>(out)->payload = picture.isNull() ? nullptr : &picture;
        return 1;
    }
    return 1;
}

// Returns copies in order of arrival, so back() is the latest; check the count before indexing, as
// the result may be empty.
std::vector<Note> RecordingOwner::Named(const QString& command) const
{
    std::vector<Note> out;
    for (const Note& n : notes)
        if (n.command == command) out.push_back(n);
    return out;
}

// Each cell carries the same document key. Numbers may be fewer than texts: {"b", "2"} with {7}
// gives 7 and 0, and 0 sorts as no number.
GridRow MakeRow(const QStringList& texts, int keyId, const std::vector<int>& numbers)
{
    GridRow row;
    for (int i = 0; i < texts.size(); ++i) {
        GridCell c;
        c.text = texts[i];
        c.sortValue = size_t(i) < numbers.size() ? numbers[size_t(i)] : 0;
        c.key.id = keyId;
        row.push_back(c);
    }
    return row;
}

ColumnDef MakeColumn(int width, const QString& caption, int type, int readOnly)
{
    ColumnDef d;
    d.width = width;
    d.caption = caption;
    d.type = type;
    d.readOnly = readOnly;
    return d;
}

void ViewTest::SetUp()
{
    HostBus::BusClearTables();
    // Must come between clearing the tables and looking up "Grid", which the emptied tables no
    // longer hold.
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    gridModule = HostBus::BusFind(u"Grid");
    ownerHandle = HostBus::BusRegister(u"Owner", &owner);
    parent = new MessageLog;
    parent->resize(640, 480);
    view = static_cast<CGridView*>(CGridApp::CreateView(parent));
    view->setGeometry(0, 0, 400, 300);
    parent->show();
    parent->activateWindow();
    Pump();
    ASSERT_NE(view->Handle(), 0u);
    // A key press sent by an earlier test leaves its modifiers as the
    // application's keyboard state: a press without any clears them.
    Key(parent, QEvent::KeyPress, Qt::Key_F35, Qt::NoModifier);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    Send(u"SetParentHObject", [&](DataStruct& d) { d.handle = ownerHandle; });
    // Forgets what the parent received during setup, so tests see only what they cause.
    parent->messages.clear();
    parent->params.clear();
}

void ViewTest::TearDown()
{
    // The view is the parent's child and is deleted with it, so its pointer is only reset.
    delete parent;
    view = nullptr;
    Pump();  // editors given up while a commit ran go now
    HostBus::BusClearTables();
    if (ListenCom* l = BusModuleListener()) l->moduleHandle = 0;
    Bus::Install(nullptr, nullptr, nullptr, nullptr, nullptr);
    Bus::SetOwnHandle(0);
}

// An empty fill sends the bare command; the result is whatever the bus returns for it.
int ViewTest::SendTo(BusHandle handle, const char16_t* command, const std::function<void(DataStruct&)>& fill,
                     DataStruct* out)
{
    DataStruct d = MakeCommand(command);
    if (fill) fill(d);
    return HostBus::BusSend(handle, &d, out);
}

int ViewTest::Send(const char16_t* command, const std::function<void(DataStruct&)>& fill, DataStruct* out)
{
    return SendTo(view->Handle(), command, fill, out);
}

void ViewTest::Init(const std::vector<ColumnDef>& defs, int frozen, int announced)
{
    // The payload points at the caller's vector, which lives only until Init returns; the cast
    // just fits the non-const payload.
    Send(u"InitGrid", [&](DataStruct& d) {
        d.payload = const_cast<std::vector<ColumnDef>*>(&defs);
        d.value = frozen;
        d.value2 = announced;
    });
}

void ViewTest::SetData(const std::vector<GridRow>& rows)
{
    Send(u"SetGridData", [&](DataStruct& d) { d.payload = const_cast<std::vector<GridRow>*>(&rows); });
}

void ViewTest::Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    QWidget* vp = view->viewport();
    // Only a press or double click reports its button as held. A move carries no button at all, so
    // this helper cannot make a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                                      ? Qt::MouseButtons(button)
                                      : Qt::MouseButtons(Qt::NoButton);
    QMouseEvent e(type, QPointF(pos), vp->mapToGlobal(QPointF(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, mods);
    // Delivered before the call returns, so a test can check the effect at once.
    QCoreApplication::sendEvent(vp, &e);
}

void ViewTest::Click(QPoint pos, Qt::KeyboardModifiers mods)
{
    Mouse(QEvent::MouseButtonPress, pos, Qt::LeftButton, mods);
    Mouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, mods);
}

void ViewTest::Key(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent e(type, key, mods, text);
    QCoreApplication::sendEvent(target, &e);
}

QPoint ViewTest::CellCentre(int column, int row)
{
    // Takes data coordinates: 0, 0 is the first cell past the fixed rows and columns.
    return view->CellRect(column + view->fixedColumns, row + view->fixedRows).center();
}
