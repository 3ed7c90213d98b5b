// The folder list loading against the fake server with the built
// Communicator and Grid modules: what the window sends when a folder is
// selected, the reply cache, the acceptance of replies when folders and lists
// change under running requests, failures, and in-place edits.
#include "tests/Main/lists/ListTestSupport.h"
#include "tests/support/EndDuringWait.h"
#include "Main/lists/GridBar.h"
#include "bus/ServerWait.h"
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using namespace ListTesting;

namespace {

TEST_F(ListTest, SelectingNewsInTheWindowAsksOnceAndRevisitsFromTheCache)
{
    frame = Open();
    ASSERT_TRUE(frame) << Kinds().join(u' ').toStdString() << " | " << errorBoxes.join(u' ').toStdString();
    server.ClearLog();
    frame->resize(1000, 700);
    frame->show();
    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = frame->Tree().Handle();
    select.key = kNews;
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    auto list = [&] { return qobject_cast<CGridContainer*>(frame->Panes().CurrentList()); };
    ASSERT_TRUE(WaitFor([&] { return list() && list()->FolderKey() == kNews && list()->LastRows().size() == 30; }));
    // The template's header once (limit 0), then the first page.
    EXPECT_EQ(GridRequests(kNews.id), (QStringList{QStringLiteral("2|0|"), QStringLiteral("2|0,500|")}));
    EXPECT_EQ(list()->title, QStringLiteral("News"));
    EXPECT_EQ(CellText(list(), 0, 1), QStringLiteral("Welcome"));
    EXPECT_EQ(list()->GridTemplateId(), 30);

    // Another folder, then News again within 600 s: nothing asked for News.
    select.key = kAbout;
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    ASSERT_TRUE(WaitFor([&] { return list() && list()->FolderKey() == kAbout && !list()->Loading(); }));
    const int asked = GridRequests(kNews.id).size();
    select.key = kNews;
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    ASSERT_TRUE(WaitFor([&] { return list() && list()->FolderKey() == kNews && list()->LastRows().size() == 30; }));
    QTest::qWait(50);
    EXPECT_EQ(GridRequests(kNews.id).size(), asked) << GridRequests(kNews.id).join(u' ').toStdString();

    // "Refresh" asks again.
    DataStruct refresh = MakeCommand(u"Refresh");
    HostBus::BusSend(list()->OwnHandle(), &refresh, nullptr);
    ASSERT_TRUE(WaitFor([&] { return GridRequests(kNews.id).size() == asked + 1 && !list()->Loading(); }));
    EXPECT_EQ(GridRequests(kNews.id).last(), QStringLiteral("2|0,500|"));
    EXPECT_EQ(list()->LastRows().size(), 30u);
}

TEST_F(ListTest, ALateReplyOfTheFolderLeftIsDropped)
{
    DelayFolder(3, 1000);
    CGridContainer* list = MakeList();
    list->SetFolder(kAbout, XmlElement(), 0);
    list->SetFolder(kNews, XmlElement(), 0);
    ASSERT_TRUE(Loaded(list));
    EXPECT_TRUE(Main::WaitForGridWorkers(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->FolderKey(), kNews);
    EXPECT_EQ(list->LastRows().size(), 30u);
    EXPECT_EQ(owner->told, (std::vector<std::pair<int, int>>{{2, 30}})) << "About's reply was never applied";
}

TEST_F(ListTest, TwoListsLoadingAtOnceBothFinish)
{
    CGridContainer* first = MakeList();
    CGridContainer* second = MakeList();
    first->SetFolder(kNews, XmlElement(), 0);
    second->SetFolder(kAbout, XmlElement(), 0);
    ASSERT_TRUE(Loaded(first));
    ASSERT_TRUE(Loaded(second));
    EXPECT_EQ(first->LastRows().size(), 30u);
    EXPECT_EQ(second->LastRows().size(), 1u) << "About's one document";
    EXPECT_EQ(owner->told.size(), 2u);
}

TEST_F(ListTest, AHundredQuickSwitchesApplyOnlyTheLastAndEndEveryWorker)
{
    CGridContainer* list = MakeList();
    for (int i = 0; i < 100; ++i) list->SetFolder(i % 2 ? kNews : kAbout, XmlElement(), /*reload=*/1);
    ASSERT_TRUE(Loaded(list, 30000));
    ASSERT_TRUE(Main::WaitForGridWorkers(30000));
    EXPECT_EQ(Main::RunningGridWorkers(), 0);
    EXPECT_EQ(owner->told, (std::vector<std::pair<int, int>>{{2, 30}}));
    // One request of the list at a time, the latest waiting behind it: the
    // session's connections are never used up by one list.
    EXPECT_LE(GridRequests().size(), 4) << GridRequests().join(u' ').toStdString();
    EXPECT_TRUE(std::none_of(errorBoxes.begin(), errorBoxes.end(), [](const QString&) { return true; }));
    EXPECT_EQ(list->LastRows().size(), 30u);
}

TEST_F(ListTest, ClosingAListMidRequestLeavesNothingBehind)
{
    TestServer::ReplyPlan stalled = TestServer::ReplyPlan::Status(1);
    stalled.stall = true;
    server.EnqueueFor(QStringLiteral("readGridXml"), stalled);
    CGridContainer* list = MakeList();
    list->SetFolder(kNews, XmlElement(), 0);
    ASSERT_TRUE(WaitFor([&] { return !GridRequests().isEmpty(); }));
    lists.clear();  // closes the list while its worker waits for the server
    server.ReleaseStalled();
    EXPECT_TRUE(Main::WaitForGridWorkers(10000));
    QCoreApplication::processEvents();  // the late reply finds no list
    EXPECT_TRUE(errorBoxes.isEmpty());
}

// A list that closes waits a while for its worker, taking events meanwhile:
// a wait for a server as the program's end sees it, so that the end does not
// close the windows around it but ends it first (its transfer stopped),
// whatever the server does.
TEST_F(ListTest, ClosingAListMidRequestIsAServerWaitThatTheProgramsEndEnds)
{
    for (const bool endless : {false, true}) {
        SCOPED_TRACE(endless ? "a server that never ends" : "a server that stalls");
        TestServer::ReplyPlan held = TestServer::ReplyPlan::Endless(5);
        if (!endless) {
            held = TestServer::ReplyPlan::Status(1);
            held.stall = true;
        }
        server.EnqueueFor(QStringLiteral("readGridXml"), held);
        CGridContainer* list = MakeList();
        list->SetFolder(kNews, XmlElement(), 0);
        ASSERT_TRUE(WaitFor([&] { return endless ? server.EndlessStreams() > 0 : server.StalledCount() > 0; }));
        // The program's end, as it comes while the list closes: it looks whether a wait is under
        // way, then ends every wait.
        EndDuringWait end;
        lists.clear();  // closes the list while its worker waits for the server
        EXPECT_TRUE(end.Looked()) << "the closing list took events";
        EXPECT_TRUE(end.SawAWait()) << "the end would have closed the windows around the closing list";
        // The end ended the worker's wait: the server still holds nothing back.
        EXPECT_TRUE(Main::WaitForGridWorkers(10000));
        EXPECT_TRUE(WaitFor([&] { return server.EndlessStreams() == 0; }));
        ServerWait::Abandon(false);
        server.ReleaseStalled();
        QCoreApplication::processEvents();  // the late reply finds no list
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u' ').toStdString();
    }
}

TEST_F(ListTest, AFailureShowsOneBoxEndsLoadingIsNotCachedAndIsAskedAgain)
{
    Main::GridTemplateState(session, 30).Set(QStringLiteral("hasFilter"), QStringLiteral("no"));
    server.EnqueueFor(QStringLiteral("readGridXml"),
                      TestServer::ReplyPlan::Status(-2, QStringLiteral("no list today")));
    CGridContainer* list = MakeList();
    list->SetFolder(kNews, XmlElement(), 0);
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_documents_get|no list today")});
    EXPECT_TRUE(owner->told.empty()) << "a failure is not template 0";
    EXPECT_FALSE(Main::FolderDataCache(session).Contains(list->LastDataRequest()));
    EXPECT_TRUE(list->LastRows().empty());

    CGridContainer* again = MakeList();
    again->SetFolder(kNews, XmlElement(), 0);
    ASSERT_TRUE(Loaded(again));
    EXPECT_EQ(GridRequests().size(), 2);
    EXPECT_EQ(again->LastRows().size(), 30u);
    EXPECT_EQ(errorBoxes.size(), 1);
}

// ---- in-place edits ----

TEST_F(ListTest, EditedCellsAreWrittenOnlyForServerFieldsWithValidNames)
{
    CGridContainer* list = MakeList();
    list->SetFolder(kNews, XmlElement(), 0);
    ASSERT_TRUE(Loaded(list));
    auto send = [&](GridCell cell) {
        DataStruct d = MakeCommand(u"UpdateItem");
        d.payload = &cell;
        DataStruct out = MakeCommand(u"UpdateItem");
        out.value = -7;
        HostBus::BusSend(list->OwnHandle(), &d, &out);
        return out.value;
    };
    auto writes = [&] {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log()) n += r.Action() == u"writeDocument";
        return n;
    };
    GridCell title = list->LastRows().at(0).at(1);
    title.column = 1;
    title.text = QStringLiteral("New");
    EXPECT_EQ(send(title), 1);
    const TestServer::LoggedRequest w = server.LastRequest();
    EXPECT_EQ(w.Action(), QStringLiteral("writeDocument"));
    EXPECT_EQ(w.Value(QStringLiteral("id")), QStringLiteral("100"));
    EXPECT_EQ(w.Value(QStringLiteral("nocheck")), QStringLiteral("yes"));
    EXPECT_EQ(w.Value(QStringLiteral("unblock")), QStringLiteral("no"));
    EXPECT_EQ(QString::fromUtf8(w.request.payload), QStringLiteral("<root><title>New</title></root>"));

    struct Case {
        const char* what;
        int column;
        int source;
    };
    const Case refused[] = {{"the _id column", 0, -1}, {"a column without fieldname", 7, -1}, {"a plug-in row", 1, 3}};
    const int before = writes();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        GridCell cell = list->LastRows().at(0).at(size_t(c.column));
        cell.column = c.column;
        cell.key.source = c.source;
        cell.text = QStringLiteral("x");
        EXPECT_EQ(send(cell), 0);
    }
    EXPECT_EQ(writes(), before);

    // A field name that names no XML element: nothing is sent, and the
    // column is read-only in the grid.
    XmlElement reply(
        QStringLiteral("<root><grid><id>30</id></grid><header><row><name>v</name><fieldname>a-&gt;b</fieldname>"
                       "<type>text</type><readonly>0</readonly></row><filter></filter></header><total>1</total>"
                       "<data><row><_id>100</_id><v>1</v></row></data></root>"));
    list->ApplyData(reply);
    EXPECT_EQ(list->LastColumns().at(0).readOnly, 1);
    GridCell odd = list->LastRows().at(0).at(0);
    odd.column = 0;
    EXPECT_EQ(send(odd), 0);
    EXPECT_EQ(writes(), before);

    // Refused by the server: the box, and the grid keeps the old value.
    list->SetFolder(kNews, XmlElement(), 1);
    ASSERT_TRUE(Loaded(list));
    server.EnqueueFor(QStringLiteral("writeDocument"), TestServer::ReplyPlan::Status(-2, QStringLiteral("locked")));
    EXPECT_EQ(send(title), -1) << "refused: the cell stays in edit";
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_document_update|locked")});
}

}  // namespace

namespace {

// The News list shown, and the date cell of its first row in edit: a click
// into each place of the first row until the cell editor that opens holds a
// date.
class CellEditTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        list = MakeList();
        list->SetFolder(kNews, XmlElement(), 0);
        ASSERT_TRUE(Loaded(list));
        list->show();
        QApplication::setActiveWindow(list);
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
        view = list->findChild<QAbstractScrollArea*>();
        ASSERT_TRUE(view);
        const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
        for (int y = 12; y < 70 && !editor; y += 6)
            for (int x = 5; x < view->viewport()->width() && !editor; x += 12) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, y));
                for (QLineEdit* e : view->findChildren<QLineEdit*>())
                    if (e->isVisible() && date.match(e->text()).hasMatch()) editor = e;
            }
        ASSERT_TRUE(editor) << "no date cell opened its editor";
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
        server.ClearLog();
        errorBoxes.clear();
    }
    int Writes() const
    {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log()) n += r.Action() == u"writeDocument";
        return n;
    }
    void Type(const QString& text)
    {
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    CGridContainer* list = nullptr;
    QAbstractScrollArea* view = nullptr;
    QPointer<QLineEdit> editor;
};

TEST_F(CellEditTest, CtrlEInACellGoesToTheSearchBoxAndDropsTheEdit)
{
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("17.12.2025"));
    QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
    QLineEdit* search = list->SearchBox()->edit;
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));
    EXPECT_FALSE(editor->isVisible()) << "the cell's edit is closed";
    QTest::keyClicks(search, QStringLiteral("it's \"x"));
    QTest::keyClick(search, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(search->text(), QStringLiteral("it's \"x"));
    EXPECT_EQ(Writes(), 0) << "nothing typed was written into a document";
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
}

TEST_F(CellEditTest, AClickIntoTheSearchBoxDropsTheEdit)
{
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("17.12.2025"));
    QLineEdit* search = list->SearchBox()->edit;
    QTest::mouseClick(search, Qt::LeftButton);
    search->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));
    EXPECT_FALSE(editor->isVisible());
    QTest::keyClick(search, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(Writes(), 0);
}

// A value that is not wholly a date, or one the server refuses, is said so
// and stays in the cell's editor.
TEST_F(CellEditTest, ARefusedDateStaysInEditWithTheTypedText)
{
    struct Case {
        const char* name;
        QString typed;
        bool serverRefuses;
        QString box;
        int writes;
    };
    const Case cases[] = {
        {"trailing junk", QStringLiteral("16.12.2025x"), false, QStringLiteral("error_date_value|16.12.2025x"), 0},
        {"not a date at all", QStringLiteral("soon"), false, QStringLiteral("error_date_value|soon"), 0},
        {"refused by the server", QStringLiteral("17.12.2025"), true, QStringLiteral("error_document_update|locked"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearLog();
        errorBoxes.clear();
        if (c.serverRefuses)
            server.EnqueueFor(QStringLiteral("writeDocument"),
                              TestServer::ReplyPlan::Status(-2, QStringLiteral("locked")));
        Type(c.typed);
        EXPECT_EQ(errorBoxes, QStringList{c.box});
        EXPECT_EQ(Writes(), c.writes);
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->isVisible()) << "the cell stays in edit";
        EXPECT_EQ(editor->text(), c.typed);
    }
    // A whole date goes through and the edit ends.
    server.ClearLog();
    errorBoxes.clear();
    Type(QStringLiteral("18.12.2025"));
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(Writes(), 1);
}

}  // namespace
