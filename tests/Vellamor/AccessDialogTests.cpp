// The access rights dialog with the built Grid module: the users and groups
// of the fake server's seed as a connection window hands them out, boxes
// ticked in the real grid, granting all, and a dialog without a grid.
#include "QUOR/HostBus.h"
#include "Vellamor/properties/PropertiesAccess.h"
#include "bus/BusApi.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/GridRecords.h"
#include "bus/ChildFrameInfo.h"
#include "testserver/FakeServer.h"
#include "testserver/ServerStore.h"
#include "tests/Vellamor/EditorFixture.h"
#include "tests/support/TestSupport.h"
#include "xcontrols/ModalSeam.h"
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSettings>
#include <dlfcn.h>
#include <functional>

namespace {

// What the dialog sent its grid.
struct GridLog {
    // Copied out of the message's payload, so the log stays readable after the dialog and its grid
    // are gone.
    std::vector<ColumnDef> columns;
    // From the value field of "InitGrid", with announced from value2; -1 in either means no
    // "InitGrid" with a payload was sent.
    int frozen = -1;
    int announced = -1;
    std::vector<GridRow> rows;
    std::vector<GridCell> elements;  // "SetGridElement", in order
    QStringList commands;
};
// RecordingSend is passed as a plain function pointer and can carry no state, so it finds the
// running test's log here. SetUp points it at the fixture's log and TearDown clears it.
GridLog* g_log = nullptr;

// Stands between the dialog and the bus: notes the command, copies the payload of the three
// commands the tests look into, then passes the message on unchanged, so the real grid still acts
// on it.
int RecordingSend(BusHandle handle, const DataStruct* in, void* out)
{
    if (g_log && in) {
        g_log->commands << in->Command();
        if (in->Is(u"InitGrid") && in->payload) {
            g_log->columns = *static_cast<const std::vector<ColumnDef>*>(in->payload);
            g_log->frozen = in->value;
            g_log->announced = in->value2;
        }
        // Replaces the rows as a whole, while "SetGridElement" below is appended; later changes of
        // single boxes therefore don't show in rows.
        if (in->Is(u"SetGridData") && in->payload) g_log->rows = *static_cast<const std::vector<GridRow>*>(in->payload);
        if (in->Is(u"SetGridElement") && in->payload)
            g_log->elements.push_back(*static_cast<const GridCell*>(in->payload));
    }
    return Bus::Send(handle, in, out);
}

// Takes the module's usual bus and swaps the send function alone, so whatever else it holds works
// as without the log.
EmbeddedViewBus RecordingBus()
{
    EmbeddedViewBus bus = EmbeddedThisModule();
    bus.send = &RecordingSend;
    return bus;
}

// "System" as far as the dialog asks it.
struct AccessSystem : ListenCom {
    AccessSystem() : ListenCom(QStringLiteral("System")) {}
    // Translates in place by writing over the sender's string. Keys other than "group" are
    // answered but left as they are, which is why the column captions are expected as bare keys
    // such as "access_read".
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in->Is(u"Translate")) {
            auto* text = static_cast<QString*>(in->payload);
            if (text && *text == u"group") *text = QStringLiteral("Group");
            return 1;
        }
        return in->Is(u"TranslateDialog") ? 1 : 0;
    }
};

// The connection window's part the dialog talks to: "GetUsers".
struct UsersOwner : ListenCom {
    UsersOwner() : ListenCom(QStringLiteral("Connection")) {}
    // Answers through the text payload and also copies the message to out, as the asker may look
    // at either. The asker's handle is kept so a test can check who asked and how often.
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"GetUsers")) return 0;
        asked.push_back(in->handle);
        Bus::SetPayloadText(*in, users);
        if (out) *static_cast<DataStruct*>(out) = *in;
        return 1;
    }
    QString users;
    std::vector<BusHandle> asked;
};

// A built module of bin/DLL, loaded once for the whole program.
void* BuiltModule(const char* file)
{
    const QByteArray path = (TestSupport::BinDir() + QStringLiteral("/DLL/")).toLocal8Bit() + file;
    // RTLD_NOW makes a module with an unresolved symbol fail here and not in the middle of a test;
    // RTLD_LOCAL keeps its symbols from satisfying those of modules loaded later.
    void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    return lib;
}

// Hands the module the host's bus functions, without which it could not reach the handles
// registered here. It returns void because ASSERT_ macros leave the function with a plain return.
void Attach(void* lib)
{
    ASSERT_NE(lib, nullptr);
    auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
    ASSERT_NE(setPointers, nullptr);
    setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
}

// Fixture that registers the two listeners the dialog needs and starts the log. The grid is not
// attached here, so that a test can also run the dialog without one.
class AccessDialog : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        HostBus::BusRegister(u"System", &system);
        ownerHandle = HostBus::BusRegister(u"Connection", &users);
        // What a connection window logged in to the fake server hands out:
        // the server's list of users and groups as it came.
        TestServer::ServerStore store;
        ASSERT_TRUE(store.LoadFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
        users.users = store.UserListXml(QString());
        // From here on RecordingSend writes to this fixture's log.
        g_log = &log;
    }
    void TearDown() override
    {
        // The log is a member and dies with the fixture, so the global must let go of it first.
        g_log = nullptr;
        // The responder set by Run holds references to that call's locals, which are gone by now.
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        EditorTest::TearDown();
    }
    void AttachGrid()
    {
        // The static keeps the library loaded once per process, while the bus functions are handed
        // over again at each call.
        static void* grid = BuiltModule("Grid.so");
        Attach(grid);
    }

    // Runs the dialog on acl; during the run, act works on it as the user
    // would and answers with the button that ends it. The acl it gives back
    // on OK, or "<cancelled>".
    QString Run(const QString& acl, const std::function<int(CPropertiesAccess&)>& act)
    {
        // Owner and access list are put in before DoModal, since the dialog has to find both when
        // it fills its grid.
        CPropertiesAccess dialog(nullptr, RecordingBus());
        dialog.ownerHandle = ownerHandle;
        dialog.accessMap.Parse(acl);
        // Called from inside DoModal in place of a user. Showing the dialog and handling pending
        // events first gives the grid its final size, on which ClickBox bases its positions.
        ModalSeam::SetResponder([&](ModalRequest& r) {
            EXPECT_EQ(r.kind, QStringLiteral("IDD_VELLAMOR_ACCESS"));
            r.dialog->show();
            QCoreApplication::processEvents();
            // act runs to its end before the button is pressed; its return value is the id of that
            // button, IDOK or IDCANCEL in these tests.
            return ModalSeam::PressButton(r.dialog, act(dialog));
        });
        const int result = dialog.DoModal();
        return result == IDOK ? dialog.GetAccessText() : QStringLiteral("<cancelled>");
    }

    // A click of the user on a box of the grid's first row.
    static void ClickBox(CPropertiesAccess& dialog, int column)
    {
        auto* area = qobject_cast<QAbstractScrollArea*>(dialog.Grid().View());
        ASSERT_NE(area, nullptr);
        // Header 23 pixels high; the grid stretches the user column over the
        // width left, so the two boxes, 25 pixels each, end at the right edge.
        QWidget* vp = area->viewport();
        // Counted from the right edge: column 1 gives width - 50 + 12, the middle of the read box,
        // and column 2 gives width - 25 + 12, the middle of the write box. Vertically it lands 4
        // pixels into the first row.
        const QPointF at(vp->width() - 25 * (3 - column) + 12, 23 + 4);
        QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &press);
        // On release the left button is the cause of the event but no longer held, hence NoButton
        // as the state.
        QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &release);
        QCoreApplication::processEvents();
    }
    // An "UpdateItem" on the dialog's handle as if from sender; the reply's value.
    static int Update(CPropertiesAccess& dialog, BusHandle sender, int row, int column, int value)
    {
        GridCell cell;
        cell.row = row;
        cell.column = column;
        cell.sortValue = value;
        DataStruct d = MakeCommand(u"UpdateItem");
        d.handle = sender;
        d.payload = &cell;
        DataStruct reply = d;
        // A value no handler is expected to give: if it is still there after the send, nobody
        // answered. The tests tell it from 0, refused, and 1, accepted.
        reply.value = -7;
        HostBus::BusSend(dialog.Grid().OwnerHandle(), &d, &reply);
        return reply.value;
    }
    // Reads the rows as "SetGridData" first brought them, not the present state of the boxes. at()
    // throws on a missing row or column, which fails the test rather than reading past the end.
    int CheckOf(int row, int column) const { return log.rows.at(size_t(row)).at(size_t(column)).sortValue; }

    AccessSystem system;
    UsersOwner users;
    BusHandle ownerHandle = 0;
    GridLog log;
};

// In the acl, 1 stands for read, 2 for write and 3 for both. So 1:3 ticks both boxes of admin,
// 10:1 ticks read for the Editors group, and 99 has no row to show it.
TEST_F(AccessDialog, TheGridListsTheServersUsersAndGroupsWithTheirRights)
{
    AttachGrid();
    const QString acl = Run(QStringLiteral("1:3,10:1,99:2"), [&](CPropertiesAccess& d) {
        EXPECT_TRUE(d.Grid().IsCreated());
        EXPECT_EQ(d.Grid().Frame()->geometry(), CPropertiesAccess::kGridRect);
        return IDOK;
    });
    EXPECT_EQ(acl, QStringLiteral("1:3,10:1,99:2")) << "an id the users list lacks is written back unchanged";

    // One request per run, and sent with a real handle, so the owner can tell who is asking.
    ASSERT_EQ(users.asked.size(), 1u);
    EXPECT_NE(users.asked[0], 0u);
    EXPECT_EQ(log.frozen, 0);
    // One more than the four rows of data checked below.
    EXPECT_EQ(log.announced, 5);
    ASSERT_EQ(log.columns.size(), 3u);
    struct Column {
        int width;
        const char* caption;
        int type;
    };
    const Column columns[] = {
        {270, "user", kColumnText}, {25, "access_read", kColumnCheckBox}, {25, "access_write", kColumnCheckBox}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.columns[i].width, columns[i].width);
        // The captions are the untranslated keys, as AccessSystem has a text for "group" alone;
        // that one shows in the group labels below.
        EXPECT_EQ(log.columns[i].caption, QString::fromLatin1(columns[i].caption));
        EXPECT_EQ(log.columns[i].type, columns[i].type);
    }
    struct Row {
        const char* label;
        int read;
        int write;
    };
    // clang-format off
    const Row rows[] = {
        {"admin",          1, 1},
        {"editor",         0, 0},
        {"Group: Editors", 1, 0},
        {"Group: Reviewers", 0, 0},
    };
    // clang-format on
    ASSERT_EQ(log.rows.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(log.rows[i][0].text, QString::fromLatin1(rows[i].label));
        EXPECT_EQ(CheckOf(int(i), 1), rows[i].read);
        EXPECT_EQ(CheckOf(int(i), 2), rows[i].write);
    }
    EXPECT_TRUE(log.commands.contains(QStringLiteral("SelectRow")));
    EXPECT_TRUE(log.commands.contains(QStringLiteral("ImmediateSave")));
}

TEST_F(AccessDialog, WriteComesWithReadInTheGrid)
{
    AttachGrid();
    const QString acl = Run(QString(), [&](CPropertiesAccess& d) {
        ClickBox(d, 2);  // write on admin's row
        // Write alone would be 2; the dialog adds read, so 3 is stored.
        EXPECT_EQ(d.accessMap.Get(1), 3);
        // The grid ticks the clicked box by itself, so the dialog sends it just the other box.
        EXPECT_EQ(log.elements.size(), 1u);
        // EXPECT_ does not stop the test, so the size is checked again before indexing.
        if (!log.elements.empty()) {
            EXPECT_EQ(log.elements[0].row, 0);
            EXPECT_EQ(log.elements[0].column, 1);
            EXPECT_EQ(log.elements[0].sortValue, 1) << "read ticked too";
        }
        // The grid now holds read ticked: a click on it unticks read, and write with it.
        ClickBox(d, 1);
        EXPECT_EQ(d.accessMap.Get(1), 0);
        EXPECT_EQ(log.elements.size(), 2u);
        if (log.elements.size() == 2) {
            EXPECT_EQ(log.elements[1].column, 2);
            EXPECT_EQ(log.elements[1].sortValue, 0);
        }
        // And write, unticked by the dialog, ticks again with one click.
        ClickBox(d, 2);
        EXPECT_EQ(d.accessMap.Get(1), 3);
        // Unticking write keeps read.
        ClickBox(d, 2);
        // From 3 down to 1: write is taken off and the read bit stays.
        EXPECT_EQ(d.accessMap.Get(1), 1);
        return IDOK;
    });
    EXPECT_EQ(acl, QStringLiteral("1:1"));
}

// Sends forged and out-of-range reports straight to the dialog's handle. A wrong sender gets no
// answer (-7), the right grid with an unusable cell gets 0, and the list must stay the same after
// each case.
TEST_F(AccessDialog, OnlyTheDialogsOwnGridChangesTheList)
{
    AttachGrid();
    const QString acl = Run(QStringLiteral("2:1"), [&](CPropertiesAccess& d) {
        const BusHandle grid = d.Grid().Handle();
        struct Case {
            const char* what;
            BusHandle sender;
            int row;
            int column;
            int value;
            int reply;  // -7: not answered
        };
        // clang-format off
        const Case cases[] = {
            {"another view",     grid + 1000, 1, 2, 1, -7},
            {"no sender",        0,           1, 2, 1, -7},
            {"the user column",  grid,        1, 0, 1, 0},
            {"a column past",    grid,        1, 3, 1, 0},
            {"a row past",       grid,        7, 1, 1, 0},
            {"a negative row",   grid,        -1, 1, 1, 0},
        };
        // clang-format on
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(Update(d, c.sender, c.row, c.column, c.value), c.reply);
            EXPECT_EQ(d.GetAccessText(), QStringLiteral("2:1"));
        }
        EXPECT_TRUE(log.elements.empty());
        // The grid's own report with no cell changes nothing either.
        DataStruct bare = MakeCommand(u"UpdateItem");
        bare.handle = grid;
        DataStruct reply = bare;
        HostBus::BusSend(d.Grid().OwnerHandle(), &bare, &reply);
        EXPECT_NE(reply.value, 1);
        // The counterpart to the refused cases: the same route with a valid cell is accepted. Row
        // 1 is editor, id 2, whose read right 1 becomes 3 with write.
        EXPECT_EQ(Update(d, grid, 1, 2, 1), 1);
        return IDOK;
    });
    EXPECT_EQ(acl, QStringLiteral("2:3"));
}

TEST_F(AccessDialog, GrantingAllEmptiesTheListAndEveryBox)
{
    AttachGrid();
    const QString acl = Run(QStringLiteral("1:3,2:1,99:2"), [&](CPropertiesAccess& d) {
        // Granting all must not end the dialog: -1 comes back in place of a result, and the run
        // goes on until act returns IDOK.
        EXPECT_EQ(ModalSeam::PressButton(&d, CPropertiesAccess::kGrantAll), -1);
        // The entry for 99 goes too, though no row shows it.
        EXPECT_EQ(d.accessMap.Entries().size(), 0u);
        // Four rows times two boxes; boxes that were already empty are sent again.
        EXPECT_EQ(log.elements.size(), 8u) << "both boxes of the four rows";
        for (const GridCell& c : log.elements) EXPECT_EQ(c.sortValue, 0);
        return IDOK;
    });
    EXPECT_EQ(acl, QString());
    // Cancel gives nothing back to the caller.
    EXPECT_EQ(Run(QStringLiteral("1:3"), [](CPropertiesAccess&) { return IDCANCEL; }), QStringLiteral("<cancelled>"));
}

// Three rows carry an id that is too wide, not a number or absent. They are still listed, but get
// no entry in RowIds, so their boxes have no one to change.
TEST_F(AccessDialog, ARowWhoseIdCannotBeReadRefusesItsBoxes)
{
    AttachGrid();
    // clang-format off
    users.users = QStringLiteral(
        "<root><row><_id>4294967297</_id><_login>wide</_login><_type>user</_type></row>"
        "<row><_id>x</_id><_login>odd</_login><_type>user</_type></row>"
        "<row><_login>none</_login></row>"
        "<row><_id>2</_id><_login>editor</_login><_type>user</_type></row></root>");
    // clang-format on
    const QString acl = Run(QStringLiteral("1:3"), [&](CPropertiesAccess& d) {
        EXPECT_EQ(d.RowCount(), 4);
        // Maps row to id: only the last row, 3, has a usable id, 2.
        EXPECT_EQ(d.RowIds(), (std::map<int, int>{{3, 2}}));
        ClickBox(d, 2);  // the first row: 2^32 + 1 is not user 1
        EXPECT_EQ(Update(d, d.Grid().Handle(), 1, 1, 1), 0);
        EXPECT_EQ(Update(d, d.Grid().Handle(), 2, 1, 1), 0);
        EXPECT_TRUE(log.elements.empty());
        return IDOK;
    });
    EXPECT_EQ(acl, QStringLiteral("1:3"));
    // Cut to 32 bits, 4294967297 would be 1, and the row would wrongly show the ticks of 1:3.
    EXPECT_EQ(CheckOf(0, 1), 0) << "nor does it show user 1's rights";
}

TEST_F(AccessDialog, WithoutGridOrUsersTheListComesBackAsGiven)
{
    struct Case {
        const char* what;
        bool grid;
        const char* users;
        // -1 leaves the row count unchecked, as for the broken answer, where the test asks only
        // that the list survives.
        int rows;
    };
    // clang-format off
    const Case cases[] = {
        {"no Grid module",   false, "<root><row><_id>1</_id></row></root>", 0},
        {"no users answer",  true,  "",                                     0},
        {"a broken answer",  true,  "<root><row><_id>1</_i",                -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case a newly set up bus within one test. The runner's own SetUp and TearDown
        // stay paired, since each extra TearDown is followed by a SetUp.
        TearDown();
        SetUp();
        if (c.grid) AttachGrid();
        // Must come after SetUp, which fills in the seed's list.
        users.users = QString::fromLatin1(c.users);
        const QString acl = Run(QStringLiteral("5:3,7:1"), [&](CPropertiesAccess& d) {
            EXPECT_EQ(d.Grid().IsCreated(), c.grid);
            if (c.rows >= 0) {
                EXPECT_EQ(d.RowCount(), c.rows);
            }
            return IDOK;
        });
        EXPECT_EQ(acl, QStringLiteral("5:3,7:1"));
        if (!c.grid) {
            // Granting all still works on the list.
            EXPECT_EQ(Run(QStringLiteral("5:3"),
                          [](CPropertiesAccess& d) {
                              ModalSeam::PressButton(&d, CPropertiesAccess::kGrantAll);
                              return IDOK;
                          }),
                      QString());
        }
    }
}

// The whole way with real modules: a stored connection, its login at the fake server, the
// connection window's "GetUsers", and the dialog using that window as its owner.
TEST_F(AccessDialog, TheUsersComeFromAConnectionWindowLoggedInToTheServer)
{
    AttachGrid();
    static void* main = BuiltModule("Main.so");
    static void* communicator = BuiltModule("communicator.so");
    static void* tree = BuiltModule("Tree.so");
    Attach(main);
    Attach(communicator);
    Attach(tree);
    TestServer::FakeServer server;
    ASSERT_TRUE(server.LoadSeedFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();

    // One stored connection to the server; the connection list and the
    // login are answered as the user would.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestSupport::ScratchDir());
    XmlElement sessions;
    sessions.SetName(QStringLiteral("sessions"));
    // A reference into sessions: what is set on it is part of the text that sessions.ToString()
    // gives further down.
    XmlElement& session = sessions.Child(QStringLiteral("session"));
    session.Set(QStringLiteral("host"), QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    session.Set(QStringLiteral("path"), server.ScriptPath());
    session.Set(QStringLiteral("login"), QStringLiteral("admin"));
    session.Set(QStringLiteral("id"), QStringLiteral("00000000-0000-4000-8000-00000000d3e0"));
    XmlElement config;
    config.SetName(QStringLiteral("config"));
    config.Set(QStringLiteral("connections"), sessions.ToString());
    config.Set(QStringLiteral("connectionCurrent"), QStringLiteral("0"));
    // A temporary object: its destructor at the end of the statement writes the value out before
    // the modules look for it.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR"))
        .setValue(QStringLiteral("settings"), config.ToString());
    QStringList shown;
    // Notes each dialog or message in the order shown, then answers OK. A plain message has no
    // dialog to press a button in, so IDOK is returned directly.
    ModalSeam::SetResponder([&](ModalRequest& r) {
        if (r.kind == u"IDD_COMMUNICATOR_LOGIN_WINDOW")
            ModalSeam::SetControlText(r.dialog, 3003, QStringLiteral("admin"));
        shown << (r.kind == u"message" ? r.text : r.kind);
        return r.dialog ? ModalSeam::PressButton(r.dialog, IDOK) : int(IDOK);
    });

    QString name = QStringLiteral("ChildFrame");
    DataStruct ask = MakeCommand(u"GetRuntimeClass");
    ask.payload = &name;
    ChildFrameInfo info;
    ASSERT_EQ(HostBus::BusSend(HostBus::BusFind(u"Main"), &ask, &info), 1);
    ASSERT_NE(info.create, nullptr);
    // The window takes its handle first thing: the bus's next number under Main.
    const BusHandle window = HostBus::BusFind(u"Main") | (HostBus::BusCounter() + 1);
    std::unique_ptr<QWidget> frame(info.create(nullptr));
    ASSERT_TRUE(frame) << shown.join(u'|').toStdString();
    EXPECT_EQ(shown, (QStringList{"IDD_MAIN_CONNECTIONS", "IDD_COMMUNICATOR_LOGIN_WINDOW"}));
    // Drops the responder that writes to shown; Run installs its own.
    ModalSeam::SetResponder({});

    QString list;
    DataStruct getUsers = MakeCommand(u"GetUsers");
    getUsers.payload = &list;
    // Asks the window directly first, so a failed login shows up here and not as an empty grid
    // later.
    ASSERT_EQ(HostBus::BusSend(window, &getUsers, nullptr), 1);
    ASSERT_TRUE(list.contains(QStringLiteral("editor"))) << "logged in: " << list.toStdString();

    // Run passes this on to the dialog, so the list now comes from the real window and not from
    // UsersOwner.
    ownerHandle = window;
    const QString acl = Run(QStringLiteral("2:1,55:3"), [&](CPropertiesAccess& d) {
        EXPECT_EQ(d.RowCount(), 4);
        ClickBox(d, 2);  // write for admin
        return IDOK;
    });
    // Admin, id 1, is new with 3; 2:1 and the unlisted 55:3 are kept, in ascending order of id.
    EXPECT_EQ(acl, QStringLiteral("1:3,2:1,55:3"));
    ASSERT_EQ(log.rows.size(), 4u);
    EXPECT_EQ(log.rows[0][0].text, QStringLiteral("admin"));
    EXPECT_EQ(log.rows[1][0].text, QStringLiteral("editor"));
    EXPECT_EQ(log.rows[1][1].sortValue, 1);
    EXPECT_EQ(log.rows[2][0].text, QStringLiteral("Group: Editors"));

    // The window goes first, while the modules and the server it is connected to are still
    // running; then the communicator is told to exit, and the server stops last.
    frame.reset();
    DataStruct exit = MakeCommand(u"Exit");
    HostBus::BusSend(HostBus::BusFind(u"Communicator"), &exit, nullptr);
    server.Stop();
}

}  // namespace
