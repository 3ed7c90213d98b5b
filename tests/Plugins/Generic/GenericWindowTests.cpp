// Generic in logged-in connection windows on the fake server: the requests
// it makes as the server receives them, the demo folder's list, an edited
// cell, a failing program, and two windows on two servers sharing the one
// loaded library.
#include "tests/Plugins/Generic/GenericTestSupport.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/lists/PluginLists.h"
#include "bus/GridRecords.h"

using namespace FrameTest;
using namespace GenericTesting;

namespace {

// The folder whose stored grid settings name the server program. The requests in the tests also
// spell this id out as the text 90, so the two have to change together.
constexpr int kDemoFolder = 90;

// Reads the titles straight from the server's store, in stored order, so a test can tell a change
// that was really kept from one that only the answer reports. Each row must hold a title, because
// the result of Find is used without a check.
QStringList DemoTitles(TestServer::FakeServer& server)
{
    QStringList titles;
    server.WithStore([&](TestServer::ServerStore& s) {
        for (const XmlElement& row :
             s.Root().Child(QStringLiteral("programs")).Child(QStringLiteral("demo-grid")).children)
            titles << row.Find(QStringLiteral("title"))->text;
    });
    return titles;
}

// The server program requests a server received.
std::vector<TestServer::LoggedRequest> ProgramRuns(const TestServer::FakeServer& server)
{
    // The requests are copied out of the log, so the result still holds after a later ClearLog.
    std::vector<TestServer::LoggedRequest> runs;
    for (const TestServer::LoggedRequest& r : server.Log())
        if (r.Action() == u"execPlugin") runs.push_back(r);
    return runs;
}

// Fixture for tests that need real windows. OpenWindow logs a window in and loads the plug-ins,
// ShowFolder then drives it by a bus message, and the store helpers prepare what the next window
// or list will find. Tests hold plain pointers to windows; these last until the vector "windows"
// is cleared, and its growth doesn't move the windows themselves.
class GenericWindowTest : public FrameOnBus {
protected:
    void TearDown() override
    {
        // The windows close first, while the servers they are logged in to still run; the second
        // server, which only one test makes, stops last.
        windows.clear();
        FrameOnBus::TearDown();
        if (serverB) serverB->Stop();
    }
    // A logged-in window on the stored connection, with bin/Plugins loaded.
    CChildFrame* OpenWindow()
    {
        AnswerDialogs();
        std::unique_ptr<CChildFrame> frame = Open();
        if (!frame) return nullptr;
        frame->resize(1000, 700);
        // The plug-ins are loaded before the window is handed out, so a test can look up Generic's
        // index at once.
        frame->Plugins().LoadAll(ProgramFolder());
        windows.push_back(std::move(frame));
        // The move in the line before left frame empty, so the pointer has to come from the
        // vector.
        return windows.back().get();
    }
    // The only stored connection: another fake server.
    void StoreConnectionTo(const TestServer::FakeServer& other)
    {
        // Builds a list of exactly one record and writes it over the stored one, with "0" as the
        // current entry, so the next window logs in to the other server. It has to run before the
        // OpenWindow it is meant for; a window that is already open keeps its server.
        ConnectionRecord r;
        r.host = QStringLiteral("127.0.0.1:%1").arg(other.Port());
        r.path = other.ScriptPath();
        r.login = QStringLiteral("admin");
        r.id = QStringLiteral("5f0c7d1e-1a2b-4c3d-8e9f-0a1b2c3d4e60");
        XmlElement list;
        list.SetName(ConnectionKeys::kSessions);
        list.AddChild(r.ToElement());
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections, list.ToString());
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnectionCurrent, QStringLiteral("0"));
    }
    // The folder chosen in the window's tree; its list once shown.
    CMainPluginGridContainer* ShowFolder(CChildFrame* frame, int id)
    {
        // Sends the window the message its tree would send for a chosen item, with the tree as the
        // sender and the folder as the key.
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = ServerKey(id);
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        // The list follows the selection by a timer. Without this wait CurrentList could still be
        // the list of the folder before.
        EXPECT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
        CDocumentContainer* list = frame->Panes().CurrentList();
        // The id is compared so that a list left from another folder isn't taken for the new one.
        // The result is null as well when the folder shows some other kind of list.
        return list && list->FolderKey().id == id ? qobject_cast<CMainPluginGridContainer*>(list) : nullptr;
    }
    void SetDemoProgram(const QString& program)
    {
        // Rewrites the script in the stored settings of the demo folder and leaves other folders
        // alone. The caller does this before it opens a window, so that the window meets the
        // changed settings from the start.
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& folder : s.Root().Child(QStringLiteral("folders")).children)
                if (folder.Find(QStringLiteral("id"))->text == QString::number(kDemoFolder))
                    folder.Child(QStringLiteral("_plugin"))
                        .Child(QStringLiteral("grid"))
                        .Set(QStringLiteral("script"), program);
        });
    }

    std::vector<std::unique_ptr<CChildFrame>> windows;
    std::unique_ptr<TestServer::FakeServer> serverB;
};

// Sends each command through the window's host and compares what the server received. The rows run
// in order on one store and build on each other: the edit renames row 2, "open" then expects the
// new name, and the second delete answers "no" because the first removed row 3. The expected
// payloads also fix where the command stands and whether the settings arrive under "data" or
// "grid", so a reordered element fails here.
TEST_F(GenericWindowTest, EachRequestReachesTheServerByteForByteAndItsAnswerComesBack)
{
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    const int generic = frame->Plugins().FindIndex(QStringLiteral("Generic"));
    ASSERT_GE(generic, 0);
    const QString filter = QStringLiteral("<filter><folder><limit>0,500</limit></folder></filter>");
    struct Row {
        const char* label;
        QString command;
        QString request;
        QString payload;  // what the server received as the program's data
        QString answer;   // Generic's answer; "~x": holds x
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"list of folder 17", "GetDirectoryList", "<root><id>17</id>" + kSettings + filter + "</root>",
         "<text><id>17</id>" + kSettingsAsData + filter + "<command>GetDirectoryList</command></text>",
         "~<title>Second row</title>"},
        {"header", "GetGridHeader", "<root><id>17</id>" + kSettings + filter + "</root>",
         "<text><id>17</id><command>GetGridHeader</command>" + kSettingsAsData + filter + "</text>",
         "~<desc>Author</desc>"},
        {"edit", "UpdateItem", "<root><id>2</id><col>1</col><value>Renamed &amp; &lt;kept&gt;</value>" + kSettings + "</root>",
         "<text><id>2</id><col>1</col><value>Renamed &amp; &lt;kept&gt;</value><command>UpdateItem</command>" +
             kSettingsAsData + "</text>",
         "yes"},
        {"edit of the id column", "UpdateItem", "<root><id>2</id><col>0</col><value>9</value>" + kSettings + "</root>",
         "<text><id>2</id><col>0</col><value>9</value><command>UpdateItem</command>" + kSettingsAsData + "</text>",
         "no"},
        {"open", "OpenDocument", "<root><id>2</id><folder>90</folder>" + kSettings + "</root>",
         "<text><id>2</id><folder>90</folder><command>OpenDocument</command>" + kSettingsAsGrid + "<data></data></text>",
         "~<_name>Renamed &amp; &lt;kept&gt;</_name>"},
        {"save", "SaveDocument",
         "<root><id>1</id><folder>90</folder><data><title>Saved</title></data>" + kSettings + "</root>",
         "<text><id>1</id><folder>90</folder><command>SaveDocument</command>" + kSettingsAsGrid +
             "<data><title>Saved</title></data></text>",
         "<root><result>yes</result></root>"},
        {"delete", "DeleteDocuments", "<root><id>3</id>" + kSettings + "</root>",
         "<text><id>3</id><command>DeleteDocument</command>" + kSettingsAsGrid + "</text>",
         "<root><result>yes</result></root>"},
        {"delete of a row that is gone", "DeleteDocuments", "<root><id>3</id>" + kSettings + "</root>",
         "<text><id>3</id><command>DeleteDocument</command>" + kSettingsAsGrid + "</text>",
         "<root><result>no</result></root>"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // Cleared for each row, so that the count of one request below covers this command alone.
        server.ClearLog();
        const Exchange e = Send(frame->Plugins(), generic, r.command, r.request);
        EXPECT_EQ(e.result, 1);
        // With "~" the rest of the string only has to occur in the answer: "~<desc>Author</desc>"
        // accepts a whole header that holds that element, while "yes" must be the entire answer.
        if (r.answer.startsWith(u'~'))
            EXPECT_TRUE(e.text.contains(r.answer.mid(1))) << e.text.toStdString();
        else
            EXPECT_EQ(e.text, r.answer);
        const std::vector<TestServer::LoggedRequest> runs = ProgramRuns(server);
        // This has to be an ASSERT, since runs[0] is read next and an empty list would be indexed
        // out of range.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].Value(QStringLiteral("name")), QStringLiteral("demo-grid"));
        EXPECT_EQ(runs[0].Value(QStringLiteral("argv")), QString());
        EXPECT_EQ(runs[0].request.payload, r.payload.toUtf8());
    }
    // The sum of all rows: row 1 was saved as "Saved", row 2 renamed with its entities decoded,
    // and row 3 deleted. The refused edit of the id column and the second delete left no trace.
    EXPECT_EQ(DemoTitles(server), QStringList({QStringLiteral("Saved"), QStringLiteral("Renamed & <kept>")}));
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
}

TEST_F(GenericWindowTest, TheDemoFolderListsTheProgramsRowsAndAnEditReachesTheStore)
{
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    CMainPluginGridContainer* list = ShowFolder(frame, kDemoFolder);
    ASSERT_NE(list, nullptr);
    // A folder key's source is the plug-in's index plus one, so the plug-in at index 0 has source
    // 1.
    EXPECT_EQ(list->FolderKey().source, frame->Plugins().FindIndex(QStringLiteral("Generic")) + 1);
    ASSERT_EQ(list->LastRows().size(), 3u);
    // Rows and columns count from 0 and column 0 holds the id, so [1][1] is the title of the
    // second row and [2][2] the author of the third.
    EXPECT_EQ(list->LastRows()[1][1].text, QStringLiteral("Second row"));
    EXPECT_EQ(list->LastRows()[2][2].text, QStringLiteral("Clara"));

    // The grid's edit of row 2's title, as the Grid module reports it.
    struct Edit {
        int column;
        const char* text;
        int kept;
    };
    // Column 1 is the title and takes the edit; column 0 is the id, for which the reply must be 0.
    for (const Edit& edit : {Edit{1, "Edited title", 1}, Edit{0, "7", 0}}) {
        SCOPED_TRACE(edit.column);
        GridCell cell;
        // The edited row is named by the key held in its first cell, whichever column is edited.
        cell.key = list->LastRows()[1][0].key;
        cell.column = edit.column;
        cell.row = 1;
        cell.text = QString::fromLatin1(edit.text);
        DataStruct update = MakeCommand(u"UpdateItem");
        // The message carries only a pointer to the local cell, which must stay alive until
        // BusSend has returned.
        update.payload = &cell;
        DataStruct reply = update;
        // 9 is neither of the expected replies, so a handler that left the reply alone would be
        // noticed.
        reply.value = 9;
        // The result 1 says that the list handled the message, also for the refused edit; whether
        // the text was kept stands only in reply.value.
        EXPECT_EQ(HostBus::BusSend(list->OwnHandle(), &update, &reply), 1);
        EXPECT_EQ(reply.value, edit.kept);
    }
    EXPECT_EQ(DemoTitles(server),
              QStringList({QStringLiteral("First row"), QStringLiteral("Edited title"), QStringLiteral("Third row")}));
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
}

// A row opened from the list comes as a form the editor can show: without the
// numbered control records the window opens no editor at all.
TEST_F(GenericWindowTest, AnOpenedRowComesAsAFormHoldingItsValues)
{
    CChildFrame* frame = OpenWindow();
    ASSERT_TRUE(frame);
    const int generic = frame->Plugins().FindIndex(QStringLiteral("Generic"));
    ASSERT_GE(generic, 0);
    const Exchange e =
        Send(frame->Plugins(), generic, QStringLiteral("OpenDocument"),
             QStringLiteral("<root><id>2</id><folder>90</folder>") + kSettings + QStringLiteral("</root>"));
    ASSERT_EQ(e.result, 1);
    const XmlElement form(e.text);
    EXPECT_EQ(form.Find(QStringLiteral("_name"))->text, QStringLiteral("Second row"));
    // clang-format off
    const struct { const char* record; const char* code; const char* value; } controls[] = {
        {"0", "title",  "Second row"},
        {"1", "author", "Boris"},
    };
    // clang-format on
    for (const auto& c : controls) {
        SCOPED_TRACE(c.record);
        const XmlElement* control = form.Find(QString::fromLatin1(c.record));
        ASSERT_NE(control, nullptr) << e.text.toStdString();
        // Checked before use because the next line reads through it; a form without a code would
        // otherwise crash the test instead of failing it.
        ASSERT_NE(control->Find(QStringLiteral("code")), nullptr) << e.text.toStdString();
        EXPECT_EQ(control->Find(QStringLiteral("code"))->text, QString::fromLatin1(c.code));
        EXPECT_EQ(control->Find(QStringLiteral("value"))->text, QString::fromLatin1(c.value));
        EXPECT_EQ(control->Find(QStringLiteral("type"))->text, QStringLiteral("1"));
    }
}

TEST_F(GenericWindowTest, AProgramThatFailsOrIsNotAllowedShowsTheErrorBoxAndAnEmptyList)
{
    struct Row {
        const char* program;
        const char* detail;
    };
    for (const Row& r : {Row{"fail", "the program failed"}, Row{"rm -rf /", "unknown program"}}) {
        SCOPED_TRACE(r.program);
        // The window of the row before is closed and its error boxes dropped before the program
        // changes, so each row starts with a new login and counts only its own errors.
        windows.clear();
        errorBoxes.clear();
        SetDemoProgram(QString::fromLatin1(r.program));
        CChildFrame* frame = OpenWindow();
        ASSERT_TRUE(frame);
        CMainPluginGridContainer* list = ShowFolder(frame, kDemoFolder);
        // A failed program still gives the folder its grid; only the rows are absent.
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->LastRows().empty());
        // Without this the loop below would pass with no box at all. How many boxes appear is left
        // open, but each has to carry the message key, a bar and the server's reason.
        ASSERT_FALSE(errorBoxes.isEmpty());
        for (const QString& box : errorBoxes) {
            EXPECT_TRUE(box.startsWith(QStringLiteral("error_execute_plugin|"))) << box.toStdString();
            EXPECT_TRUE(box.contains(QLatin1String(r.detail))) << box.toStdString();
        }
    }
}

// The settings dialog's texts come from the plug-in's language file: the
// window translates each key in the context named like the plug-in.
TEST_F(GenericWindowTest, TheSettingsDialogAsksTheWindowForItsTextsInItsOwnContext)
{
    CChildFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    system->translate = [](const QString& context, QString& text) { text = context + u'/' + text; };
    QString caption;
    QStringList texts;
    // Keeps what the dialog showed and then cancels it, which is why Configure is expected to
    // return 0.
    ModalSeam::SetResponder([&](ModalRequest& r) {
        caption = r.caption;
        texts = r.texts;
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    const int index = frame->Plugins().FindIndex(QStringLiteral("Generic"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(GenericTesting::Send(frame->Plugins(), index, QStringLiteral("Configure"), kSettingsAsGrid).result, 0);
    EXPECT_EQ(caption, QStringLiteral("Generic/generic_settings"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Generic/generic_script_question"))) << texts.join(u'|').toStdString();
}

// Both windows call into one loaded library, so this checks that each call finds the server of the
// window it came from. Window A is opened first and keeps its login when the stored connection is
// changed for B.
TEST_F(GenericWindowTest, TwoWindowsOnTwoServersEachReachOnlyTheirOwnServer)
{
    serverB = std::make_unique<TestServer::FakeServer>();
    ASSERT_TRUE(serverB->LoadSeedFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
    ASSERT_TRUE(serverB->Start());

    CChildFrame* windowA = OpenWindow();
    ASSERT_TRUE(windowA);
    StoreConnectionTo(*serverB);
    CChildFrame* windowB = OpenWindow();  // the shared library was told about B last
    ASSERT_TRUE(windowB);
    ASSERT_NE(windowA->Plugins().HostId(), windowB->Plugins().HostId());

    struct Step {
        CChildFrame* window;
        TestServer::FakeServer* reached;
        TestServer::FakeServer* untouched;
    };
    // The order A, B, A matters: the last step shows that a call for B leaves nothing behind that
    // would turn A's requests to the wrong server.
    for (const Step& s : {Step{windowA, &server, serverB.get()}, Step{windowB, serverB.get(), &server},
                          Step{windowA, &server, serverB.get()}}) {
        SCOPED_TRACE(s.window == windowA ? "A" : "B");
        server.ClearLog();
        serverB->ClearLog();
        CMainPluginGridContainer* list = ShowFolder(s.window, kDemoFolder);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->LastRows().size(), 3u);
        EXPECT_EQ(ProgramRuns(*s.reached).size(), 2u);  // header and rows
        EXPECT_TRUE(ProgramRuns(*s.untouched).empty());
        // Another folder in between, so the next step shows the list afresh.
        ShowFolder(s.window, 2);
    }
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
}

}  // namespace
