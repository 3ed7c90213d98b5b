// The audit log view of a logged-in window against the fake server: the
// time range it opens with, the query its filters make, the user filter,
// the rows and their cells, a refusal, and the grid's notifications.
#include "Main/admin/LogView.h"
#include "tests/support/ShotReport.h"
#include "Main/MainBus.h"
#include "bus/PageRows.h"
#include "testserver/ServerRulesLogs.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QDateTimeEdit>
#include <QTest>
#include <QTreeWidget>
#include <QImage>
#include <cstdlib>
#include <ctime>

using namespace FrameTest;

using namespace Qt::StringLiterals;

namespace {

// Local time is UTC while a test runs.
class UtcZone {
public:
    UtcZone()
    {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

class LogViewTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        server.ClearLog();
        ModalSeam::ClearShown();
        ModalSeam::SetResponder([this](ModalRequest& r) -> int {
            if (r.kind == u"IDD_MAIN_LOG_WINDOW" && onLog) return onLog(static_cast<CLogView*>(r.dialog));
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
            }
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }

    void Run(std::optional<int> document = std::nullopt, const UserListMap& users = {})
    {
        CLogView view(frame.get());
        view.sessionHandle = frame->Session().Handle();
        view.SetUsers(users, frame.get());
        view.documentId = document;
        view.DoModal();
    }
    void AddEntries(const std::vector<TestServer::LogEntry>& entries)
    {
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const auto& e : entries) TestServer::AddLogEntry(s, e);
        });
    }
    // The queries of every "readLogs" the server received.
    std::vector<XmlElement> Queries() const
    {
        std::vector<XmlElement> queries;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"readLogs") queries.emplace_back(QString::fromUtf8(r.request.payload));
        return queries;
    }
    static std::int64_t Number(const XmlElement& e, const char* name)
    {
        const XmlElement* c = e.Find(QString::fromLatin1(name));
        return c ? c->text.toLongLong() : -1;
    }

    UtcZone utc;
    std::unique_ptr<CChildFrame> frame;
    std::function<int(CLogView*)> onLog;
};

// A "readLogs" reply of n entries in reply order, entry i's fields "entry i".
QByteArray LogReply(int n)
{
    QByteArray reply = "<root>";
    for (int i = 0; i < n; ++i)
        reply += "<row><time>" + QByteArray::number(1700000000 + i) +
                 "</time><userName>admin</userName><event>userLogin</event><documentName/><fields>entry " +
                 QByteArray::number(i) + "</fields></row>";
    return reply + "</root>";
}

// Each entry's five cells as the grid shows them: text and sort value.
struct Cell {
    QString text;
    std::int32_t sortValue = 0;
};
using Row = std::vector<Cell>;
std::vector<Row> Cells(const Main::LogEntries& entries)
{
    std::vector<Row> rows(size_t(entries.RowCount()));
    for (int r = 0; r < entries.RowCount(); ++r)
        for (int c = 0; c < entries.ColumnCount(); ++c)
            rows[size_t(r)].push_back({entries.Text(r, c), entries.CellSortValue(r, c)});
    return rows;
}

QStringList ChildNames(const XmlElement& e)
{
    QStringList names;
    for (const XmlElement& c : e.children) names << c.name;
    return names;
}

}  // namespace

TEST_F(LogViewTest, TheSystemLogOpensOnTheLastHourAndADocumentsOnThirtyDaysWithItsTitle)
{
    struct Case {
        std::optional<int> document;
        std::int64_t range;
        QString title;
    } const cases[] = {
        {std::nullopt, 3600, QStringLiteral("logs_view_events")},
        {0, 3600, QStringLiteral("logs_view_events")},
        {12, 2592000, Main::GetTranslation(QStringLiteral("logs_view_document")) + QStringLiteral("12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.value_or(-1));
        server.ClearLog();
        QString title;
        onLog = [&](CLogView* v) {
            title = v->windowTitle();
            return ModalSeam::PressButton(v, IDOK);
        };
        const std::int64_t before = QDateTime::currentSecsSinceEpoch();
        Run(c.document);
        const auto queries = Queries();
        ASSERT_EQ(queries.size(), 1u);
        const std::int64_t to = Number(queries[0], "toTime");
        EXPECT_EQ(to - Number(queries[0], "fromTime"), c.range);
        EXPECT_GE(to, before - 60);  // the pickers show minutes
        if (c.document.value_or(0)) {
            EXPECT_EQ(title, c.title);
        }
    }
}

TEST_F(LogViewTest, ADateTypedIntoFromIsTheDayAsked)
{
    const QDateTime asked(QDate(2025, 3, 1), QTime(0, 0));
    struct Case {
        const char* name;
        bool wholeTextSelected;  // else the cursor at the start
        QString typed;
        QDateTime expected;
    } const cases[] = {
        {"over the whole text", true, u"01.03.2025 00:00"_s, asked},
        {"from the start", false, u"01.03.2025 00:00"_s, asked},
        {"without leading zeros", true, u"1.3.2025 0:00"_s, asked},
        {"another time", true, u"01.03.2025 09:05"_s, QDateTime(QDate(2025, 3, 1), QTime(9, 5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearLog();
        onLog = [&](CLogView* v) {
            auto* from = v->Item<QDateTimeEdit>(CLogView::kFromId);
            from->setFocus();
            if (c.wholeTextSelected)
                from->selectAll();
            else
                QTest::keyClick(from, Qt::Key_Home);
            QTest::keyClicks(from, c.typed);
            ModalSeam::PressButton(v, CLogView::kRetrieveId);
            return ModalSeam::PressButton(v, IDOK);
        };
        Run(std::nullopt);
        const auto queries = Queries();
        ASSERT_EQ(queries.size(), 2u);
        // The picker shows minutes: the seconds are those it held before.
        const std::int64_t from = Number(queries[1], "fromTime");
        EXPECT_EQ(from - from % 60, c.expected.toSecsSinceEpoch());
    }
}

TEST_F(LogViewTest, TheQueryHoldsExactlyTheChildrenItsFiltersCallFor)
{
    UserListMap users;
    users[1] = {1, QStringLiteral("user"), QStringLiteral("admin"), QStringLiteral("Administrator")};
    users[2] = {2, QStringLiteral("user"), QStringLiteral("editor"), QStringLiteral("Editor")};
    struct Case {
        std::optional<int> document;
        int user, event;
        QStringList children;
        QString userId, eventName;
    } const cases[] = {
        {std::nullopt, 0, 0, {"fromTime", "toTime"}, "", ""},
        {12, 0, 0, {"documentId", "fromTime", "toTime"}, "", ""},
        {std::nullopt, 1, 0, {"userId", "fromTime", "toTime"}, "2", ""},              // descending ids: editor first
        {std::nullopt, 0, 1, {"event", "fromTime", "toTime"}, "", "documentCreate"},  // the first name in order
        {12, 2, 8, {"userId", "event", "documentId", "fromTime", "toTime"}, "1", "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children.join(u',').toStdString());
        server.ClearLog();
        onLog = [&](CLogView* v) {
            ModalSeam::SelectControlItem(v, CLogView::kUserId, c.user);
            ModalSeam::SelectControlItem(v, CLogView::kEventId, c.event);
            ModalSeam::PressButton(v, CLogView::kRetrieveId);
            return ModalSeam::PressButton(v, IDOK);
        };
        Run(c.document, users);
        const auto queries = Queries();
        ASSERT_EQ(queries.size(), 2u);
        EXPECT_EQ(ChildNames(queries[1]), c.children);
        if (!c.userId.isEmpty()) {
            EXPECT_EQ(queries[1].Find(QStringLiteral("userId"))->text, c.userId);
        }
        if (!c.eventName.isEmpty()) {
            EXPECT_EQ(queries[1].Find(QStringLiteral("event"))->text, c.eventName);
        }
        if (c.document) {
            EXPECT_EQ(queries[1].Find(QStringLiteral("documentId"))->text, QStringLiteral("12"));
        }
    }
}

TEST_F(LogViewTest, TheUserFilterListsNoGroupsUsersByDescendingIdALoginOrElseTheName)
{
    UserListMap users;
    users[3] = {3, QStringLiteral("user"), QStringLiteral("carol"), QStringLiteral("Carol")};
    users[5] = {5, QStringLiteral("group"), QStringLiteral("Editors"), QStringLiteral("Editors")};
    users[7] = {7, QStringLiteral("user"), QString(), QStringLiteral("Nameonly")};
    users[9] = {9, QStringLiteral("user"), QStringLiteral("zed"), QStringLiteral("Zed")};
    QStringList items;
    QList<int> ids;
    onLog = [&](CLogView* v) {
        auto* combo = v->Item<QComboBox>(CLogView::kUserId);
        for (int i = 1; i < combo->count(); ++i) {
            items << combo->itemText(i);
            ids << combo->itemData(i).toInt();
        }
        return ModalSeam::PressButton(v, IDOK);
    };
    Run(std::nullopt, users);
    EXPECT_EQ(items, (QStringList{"zed", "Nameonly", "carol"}));
    EXPECT_EQ(ids, (QList<int>{9, 7, 3}));
}

TEST_F(LogViewTest, RowsShowTheirCellsAndTheTimeSortsByItsNumber)
{
    // 2 Jan 2020 reads before 1 Feb 2020 in time, after it as text.
    AddEntries({
        {1580515200, 1, QStringLiteral("admin"), QStringLiteral("documentWrite"), 12, QStringLiteral("News"),
         QStringLiteral("a=1")},
        {1577923200, 2, QStringLiteral("editor"), QStringLiteral("whoKnows"), 12, QString(), QStringLiteral("b=2")},
        {std::int64_t(1) << 31 | 100, 1, QStringLiteral("admin"), QStringLiteral("userLogin"), 12, QString(),
         QString()},
    });
    std::vector<Row> rows;
    onLog = [&](CLogView* v) {
        // A range over all three.
        v->Item<QDateTimeEdit>(CLogView::kFromId)->setDateTime(QDateTime::fromSecsSinceEpoch(1500000000));
        v->Item<QDateTimeEdit>(CLogView::kToId)->setDateTime(QDateTime::fromSecsSinceEpoch(std::int64_t(1) << 32));
        ModalSeam::PressButton(v, CLogView::kRetrieveId);
        rows = Cells(v->Entries());
        return ModalSeam::PressButton(v, IDOK);
    };
    Run(12);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].text, QStringLiteral("01/02/20 00:00:00"));
    EXPECT_EQ(rows[1][0].text, QStringLiteral("02/01/20 00:00:00"));
    EXPECT_EQ(rows[2][0].text, QStringLiteral("19/01/38 03:15:48"));
    EXPECT_LT(rows[1][0].sortValue, rows[0][0].sortValue);
    EXPECT_LT(rows[0][0].sortValue, rows[2][0].sortValue);
    EXPECT_GT(rows[1][0].sortValue, 0);
    EXPECT_EQ(rows[0][1].text, QStringLiteral("admin"));
    EXPECT_EQ(rows[0][2].text, Main::GetTranslation(QStringLiteral("logs_event_document_write")));
    EXPECT_EQ(rows[0][3].text, QStringLiteral("News"));
    EXPECT_EQ(rows[0][4].text, QStringLiteral("a=1"));
    EXPECT_EQ(rows[1][2].text, QString());                 // an unknown event
    EXPECT_EQ(rows[1][3].text, QStringLiteral("editor"));  // no document name: the user
    for (const Row& row : rows)
        for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i].sortValue, 0);
}

TEST_F(LogViewTest, ARefusalKeepsTheRowsAndShowsTheServersText)
{
    AddEntries({{QDateTime::currentSecsSinceEpoch() - 60, 1, QStringLiteral("admin"), QStringLiteral("userLogin"), 0,
                 QString(), QString()}});
    size_t before = 0, after = 0;
    onLog = [&](CLogView* v) {
        before = size_t(v->Entries().RowCount());
        server.EnqueueFor(QStringLiteral("readLogs"), TestServer::ReplyPlan::Status(-2, QStringLiteral("log busy")));
        ModalSeam::PressButton(v, CLogView::kRetrieveId);
        after = size_t(v->Entries().RowCount());
        return ModalSeam::PressButton(v, IDOK);
    };
    Run();
    EXPECT_EQ(before, 2u) << "the entry and the session's own login";
    EXPECT_EQ(after, before);
    EXPECT_EQ(errorBoxes, QStringList{"error_logs_get|log busy"});
}

// A read keeps every entry of the reply, however many, and the grid shows
// them all: the first and the last (the newest, as a server sends the oldest
// first) are rows of the grid with their texts, and sorted by time, newest
// first, the newest is the first row. Nothing says that rows were left out. A
// reply cut short is a failure however many entries it got as far as, and
// the rows before stay.
TEST_F(LogViewTest, AReadKeepsEveryEntryAndTheGridShowsTheFirstAndTheLast)
{
    const QByteArray many = LogReply(40);
    // More than the grid sorts on the GUI thread, and more than the view once kept.
    constexpr int kMany = 12000;
    struct Case {
        const char* name;
        TestServer::ReplyPlan plan;
        int rows;  // -1: a failure, the rows before stay
    } const cases[] = {
        {"a few", TestServer::ReplyPlan::Data(LogReply(4)), 4},
        {"many", TestServer::ReplyPlan::Data(LogReply(kMany)), kMany},
        {"no entries", TestServer::ReplyPlan::Data("<root/>"), 0},
        {"cut short", TestServer::ReplyPlan::Data(many.left(many.size() / 2)), -1},
        {"cut short within a few", TestServer::ReplyPlan::Data(LogReply(3).chopped(12)), -1},
        {"an outer element that never ends", TestServer::ReplyPlan::Data(many.chopped(7)), -1},
        {"a transfer cut short", TestServer::ReplyPlan::Cut(TestServer::ReplyPlan::Data(many), 60), -1},
    };
    // The grid's rows as it copies them: the fields of each, first to last.
    const auto gridFields = [](CLogView* v) {
        DataStruct all = MakeCommand(u"SelectAll");
        Bus::Send(v->GridHandle(), &all, nullptr);
        QGuiApplication::clipboard()->clear();
        DataStruct copy = MakeCommand(u"CopySelectedDocumentsData");
        Bus::Send(v->GridHandle(), &copy, nullptr);
        QStringList fields;
        for (const QString& line : QGuiApplication::clipboard()->text().split(u"\r\n"_s, Qt::SkipEmptyParts))
            fields << line.section(u'\t', 4);
        return fields;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errorBoxes.clear();
        std::vector<Row> before, after;
        QStringList messages, shown, newestFirst;
        onLog = [&](CLogView* v) {
            before = Cells(v->Entries());
            ModalSeam::ClearShown();
            server.EnqueueFor(QStringLiteral("readLogs"), c.plan);
            ModalSeam::PressButton(v, CLogView::kRetrieveId);
            for (const ModalRequest& r : ModalSeam::Shown())
                if (r.kind == u"message") messages << r.text;
            after = Cells(v->Entries());
            shown = gridFields(v);
            DataStruct sort = MakeCommand(u"SetSort");
            sort.value = 0;   // the time
            sort.value2 = 1;  // descending
            Bus::Send(v->GridHandle(), &sort, nullptr);
            newestFirst = gridFields(v);
            return ModalSeam::PressButton(v, IDOK);
        };
        Run();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        if (c.rows < 0) {
            ASSERT_EQ(errorBoxes.size(), 1);
            EXPECT_TRUE(errorBoxes[0].startsWith(u"error_logs_get|"_s)) << errorBoxes[0].toStdString();
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i][4].text, before[i][4].text);
            EXPECT_EQ(shown.size(), qsizetype(before.size()));
            continue;
        }
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
        ASSERT_EQ(after.size(), size_t(c.rows));
        for (int i = 0; i < c.rows; ++i) ASSERT_EQ(after[size_t(i)][4].text, u"entry %1"_s.arg(i));
        ASSERT_EQ(shown.size(), c.rows);
        ASSERT_EQ(newestFirst.size(), c.rows);
        if (c.rows == 0) continue;
        EXPECT_EQ(shown.front(), u"entry 0"_s);
        EXPECT_EQ(shown.back(), u"entry %1"_s.arg(c.rows - 1));
        EXPECT_EQ(newestFirst.front(), u"entry %1"_s.arg(c.rows - 1));
        EXPECT_EQ(newestFirst.back(), u"entry 0"_s);
    }
}

// One rule for bytes that are no UTF-8, in the folder tree as in the log:
// each shows as U+FFFD, the rest of the name as it came, and the log keeps
// the entry (it refuses nothing for them). Neither writes a name back, and
// no request carrying U+FFFD leaves the program (the Communicator's
// SessionTest.NoTextHoldingAReplacedCharacterIsSent).
TEST_F(LogViewTest, BytesThatAreNoUtf8ShowAsTheReplacementInTheTreeAndTheLog)
{
    constexpr QChar kMark = QChar::ReplacementCharacter;
    struct Case {
        const char* name;
        QByteArray bytes;
        QString shown;
    } const cases[] = {
        {"a stray byte", "Re\xFFport", u"Re"_s + kMark + u"port"_s},
        {"a lone continuation byte", "Re\x80port", u"Re"_s + kMark + u"port"_s},
        {"an overlong form",
         "a\xC0\xAF"
         "b",
         u"a"_s + kMark + kMark + u"b"_s},
        {"an encoded surrogate", "x\xED\xA0\x80y", u"x"_s + kMark + kMark + kMark + u"y"_s},
        {"past U+10FFFF", "\xF4\x90\x80\x80z", QString(4, kMark) + u"z"_s},
        {"cut short before the markup", "Plan \xE3\x81", u"Plan "_s + kMark + kMark},
        {"well formed, two and four bytes", "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xF0\x9F\x98\x80",
         u"\u041E\u0442\u0447\u0451\u0442 \U0001F600"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errorBoxes.clear();
        // The tree: a folder of that name under the root.
        server.EnqueueFor(QStringLiteral("readTreeXml"),
                          TestServer::ReplyPlan::Data("<root><row><id>2</id><parent>1</parent><name>" + c.bytes +
                                                      "</name><path>site</path></row></root>"));
        frame->Tree().Reload();
        EXPECT_EQ(frame->Tree().Feed().GetNode(ServerKey(2)).name, c.shown);
        auto* shown = frame->Tree().View()->findChild<QTreeWidget*>();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !shown->findItems(c.shown, Qt::MatchExactly | Qt::MatchRecursive).isEmpty(); }, 10000))
            << "the tree view shows the name";
        // The log: the name as user, document and fields of an entry.
        std::vector<Row> rows;
        onLog = [&](CLogView* v) {
            server.EnqueueFor(
                QStringLiteral("readLogs"),
                TestServer::ReplyPlan::Data("<root><row><time>1</time><userName>" + c.bytes +
                                            "</userName><event>userLogin</event><documentName>" + c.bytes +
                                            "</documentName><fields>" + c.bytes + "</fields></row></root>"));
            ModalSeam::PressButton(v, CLogView::kRetrieveId);
            rows = Cells(v->Entries());
            return ModalSeam::PressButton(v, IDOK);
        };
        Run();
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
        ASSERT_EQ(rows.size(), 1u);
        for (const int column : {1, 3, 4}) EXPECT_EQ(rows[0][size_t(column)].text, c.shown) << column;
    }
}

// An entry whose document name is megabytes long is kept whole, and its cell
// shows the start of the name as the cell of a name of that start alone
// does (the grid lays out only a cell's start; a text of megabytes laid out
// whole showed nothing at all).
TEST_F(LogViewTest, AnEntryOfMegabytesShowsTheStartOfItsNameAsAShortOneDoes)
{
    QByteArray huge;
    for (int i = 0; huge.size() < 3 * 1024 * 1024; ++i)
        huge += "Report \xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82 " + QByteArray::number(i) + " &amp; ";
    const QByteArray start = huge.left(300);
    const auto entry = [](const QByteArray& document) {
        return "<row><time>1700000000</time><userName>admin</userName><event>documentRead</event><documentName>" +
               document + "</documentName><fields>id=1</fields></row>";
    };
    int rows = 0;
    QString name;
    QImage hugeCell, startCell;
    onLog = [&](CLogView* v) {
        v->resize(780, 520);
        server.EnqueueFor(QStringLiteral("readLogs"),
                          TestServer::ReplyPlan::Data("<root>" + entry(huge) + entry(start) + "</root>"));
        ModalSeam::PressButton(v, CLogView::kRetrieveId);
        QCoreApplication::processEvents();
        rows = v->Entries().RowCount();
        name = v->Entries().Text(0, 3);
        auto* area = v->GridFrame()->findChild<QAbstractScrollArea*>();
        const QImage shot = area->viewport()->grab().toImage();
        for (auto [row, cell] : {std::pair{0, &hugeCell}, std::pair{1, &startCell}}) {
            QRect rect;
            DataStruct ask = MakeCommand(u"GetCellRect");
            ask.value = 3;
            ask.value2 = row;
            ask.payload = &rect;
            Bus::Send(v->GridHandle(), &ask, nullptr);
            *cell = shot.copy(rect);
        }
        return ModalSeam::PressButton(v, IDOK);
    };
    Run();
    ASSERT_EQ(rows, 2);
    EXPECT_EQ(name, QString::fromUtf8(huge).replace(u"&amp;"_s, u"&"_s));
    ASSERT_FALSE(hugeCell.isNull());
    EXPECT_EQ(hugeCell, startCell);
    // Not an empty cell: it has the ink of a text.
    const QRgb background = hugeCell.pixel(hugeCell.width() / 2, 1);
    int ink = 0;
    for (int y = 0; y < hugeCell.height(); ++y)
        for (int x = 0; x < hugeCell.width(); ++x) ink += hugeCell.pixel(x, y) != background;
    EXPECT_GT(ink, 20);
}

// The labels are sized for English: each event name the program knows, in
// Russian as the language file has it, shows whole in its cell, and the
// room the event column takes leaves the time whole too.
TEST_F(LogViewTest, TheEventColumnShowsEveryRussianEventNameWhole)
{
    const QMap<QString, QString> russian = MainLangTexts("ru");
    ASSERT_FALSE(russian.isEmpty());
    for (auto it = russian.begin(); it != russian.end(); ++it) system->translations[it.key()] = it.value();
    QStringList labels;
    for (const auto& [name, key] : Main::LogEventKeys()) labels << russian.value(key);
    QRect time, event;
    QString timeText;
    onLog = [&](CLogView* v) {
        v->resize(780, 520);
        QCoreApplication::processEvents();
        for (auto [column, cell] : {std::pair{0, &time}, std::pair{2, &event}}) {
            DataStruct ask = MakeCommand(u"GetCellRect");
            ask.value = column;
            ask.value2 = 0;
            ask.payload = cell;
            Bus::Send(v->GridHandle(), &ask, nullptr);
        }
        if (v->Entries().RowCount() > 0) timeText = v->Entries().Text(0, 0);
        return ModalSeam::PressButton(v, IDOK);
    };
    Run();
    ASSERT_FALSE(event.isEmpty());
    // A plain cell's text: the application's font at 13 pixels, from 6
    // pixels in to the pixel before the cell's right edge.
    QFont font = QApplication::font();
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    for (const QString& label : labels) {
        SCOPED_TRACE(label.toStdString());
        ASSERT_FALSE(label.isEmpty());
        EXPECT_GE(event.width() - 7, metrics.horizontalAdvance(label));
    }
    ASSERT_FALSE(timeText.isEmpty()) << "the session's own login";
    EXPECT_GE(time.width() - 7, metrics.horizontalAdvance(timeText)) << timeText.toStdString();
}

TEST_F(LogViewTest, GridEditsAreRefusedAndOnlyTheOwnGridIsAnswered)
{
    int fromGrid = -1, fromOther = -1, value = -1;
    onLog = [&](CLogView* v) {
        const BusHandle owner = Bus::FindWindowHandle(v->GridFrame());
        EXPECT_NE(owner, 0u);
        DataStruct edit = MakeCommand(u"UpdateItem");
        edit.handle = v->GridHandle();
        DataStruct reply = edit;
        reply.value = 1;
        fromGrid = Bus::Send(owner, &edit, &reply);
        value = reply.value;
        DataStruct stranger = MakeCommand(u"UpdateItem");
        stranger.handle = v->GridHandle() + 1;
        fromOther = Bus::Send(owner, &stranger, nullptr);
        return ModalSeam::PressButton(v, IDOK);
    };
    Run();
    EXPECT_EQ(fromGrid, 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(fromOther, 0);
}

// The view opens with the keyboard in its grid, not in the first date picker.
TEST_F(LogViewTest, TheViewOpensWithTheFocusInItsGrid)
{
    QString focused;
    onLog = [&](CLogView* v) {
        v->show();
        QApplication::setActiveWindow(v);
        EXPECT_TRUE(WaitFor([v] { return v->isActiveWindow() && QApplication::focusWidget(); }));
        QCoreApplication::processEvents();  // the dialog's own look at its first focus
        const QWidget* f = QApplication::focusWidget();
        focused = !f ? QStringLiteral("none")
                  : f == v->GridFrame() || v->GridFrame()->isAncestorOf(f)
                      ? QStringLiteral("grid")
                      : QString::fromLatin1(f->metaObject()->className());
        return ModalSeam::PressButton(v, IDOK);
    };
    Run();
    EXPECT_EQ(focused.toStdString(), "grid");
}

TEST_F(LogViewTest, AUserWithoutTheLogRightGetsTheServersRefusal)
{
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& u : s.Root().Child(QStringLiteral("users")).children)
            if (u.name == u"user") u.Set(QStringLiteral("rights"), QStringLiteral("47"));  // all but 16
    });
    onLog = [&](CLogView* v) { return ModalSeam::PressButton(v, IDOK); };
    Run();
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("error_logs_get|")));
}

TEST(LogRecords, SecondsAndLabelsOfHostileReplies)
{
    struct Case {
        const char* text;
        std::int64_t seconds;
    } const cases[] = {
        {" 42x", 42}, {"-5", -5}, {"", 0}, {"abc", 0}, {"99999999999999999999", 0}, {"4294967396", 4294967396}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Main::ReadSeconds(QString::fromLatin1(c.text)), c.seconds);
    }
    const std::map<QString, QString> labels{{u"known"_s, u"Known"_s}};
    Main::LogEntries entries;
    entries.Read("<root", labels);
    EXPECT_EQ(entries.RowCount(), 0);
    ASSERT_TRUE(entries.Read("<root><e><event>new</event></e><e/><e><event>known</event></e></root>", labels));
    ASSERT_EQ(entries.RowCount(), 3);
    EXPECT_EQ(entries.ColumnCount(), 5);
    EXPECT_EQ(entries.CellSortValue(0, 0), entries.CellSortValue(1, 0));  // both read as 0
    EXPECT_EQ(entries.Text(0, 2), QString());                             // an event the labels lack
    EXPECT_EQ(entries.Text(2, 2), u"Known"_s);
    EXPECT_EQ(Main::LogQueryText({}), QStringLiteral("<root><fromTime>0</fromTime><toTime>0</toTime></root>"));
}

// The log's entries are the reply element's own children: those past the
// bound are cut from the text or the bytes before anything is parsed, the
// rest of the reply as it came; a reply whose end cannot be found is left
// alone (the reader refuses it whole).
TEST(LogRecords, EntriesPastTheBoundAreCutFromTheReply)
{
    const QString rows = u"<row><time>1</time></row><e/><row a=\"x>y\"><![CDATA[</row>]]></row>"_s;
    struct Case {
        const char* name;
        QString text;
        qsizetype bound;
        QString expected;
        qsizetype cut;
    } const cases[] = {
        {"below the bound", u"<root>"_s + rows + u"</root>"_s, 4, u"<root>"_s + rows + u"</root>"_s, 0},
        {"at the bound", u"<root>"_s + rows + u"</root>"_s, 3, u"<root>"_s + rows + u"</root>"_s, 0},
        {"above the bound", u"<?xml version=\"1.0\"?><root><!-- c -->"_s + rows + u"</root>\n"_s, 1,
         u"<?xml version=\"1.0\"?><root><!-- c --><row><time>1</time></row></root>\n"_s, 2},
        {"an empty row counts", u"<root>"_s + rows + u"</root>"_s, 2, u"<root><row><time>1</time></row><e/></root>"_s,
         1},
        {"a bound of none", u"<root>"_s + rows + u"</root>"_s, 0, u"<root></root>"_s, 3},
        {"characters of several bytes",
         u"<\u043A\u043E\u0440\u0435\u043D\u044C>"_s + rows + u"<r>\u3000</r>"_s +
             u"</\u043A\u043E\u0440\u0435\u043D\u044C>"_s,
         1, u"<\u043A\u043E\u0440\u0435\u043D\u044C><row><time>1</time></row></\u043A\u043E\u0440\u0435\u043D\u044C>"_s,
         3},
        {"an empty reply element", u"<root/>"_s, 1, u"<root/>"_s, 0},
        {"cut short", u"<root>"_s + rows + rows, 1, u"<root>"_s + rows + rows, 0},
        {"a tag cut short", u"<root>"_s + rows + u"<row a=\"x"_s, 1, u"<root>"_s + rows + u"<row a=\"x"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text;
        EXPECT_EQ(Bus::CapReplyRows(text, c.bound, Bus::RowsIn::ReplyElement), c.cut);
        EXPECT_EQ(text, c.expected);
        QByteArray bytes = c.text.toUtf8();
        EXPECT_EQ(Bus::CapReplyRows(bytes, c.bound, Bus::RowsIn::ReplyElement), c.cut);
        EXPECT_EQ(QString::fromUtf8(bytes), c.expected);
    }
}

// A reply is read in place where its shape allows it, else parsed whole;
// the entries must be the same either way, whatever the texts hold, and
// bytes the caller still holds stay as they were.
TEST(LogRecords, EntriesReadInPlaceAreTheEntriesOfTheWholeParse)
{
    const QString row = QStringLiteral(
        "<row><time>%1</time><userName>%2</userName><event>%3</event>"
        "<documentName>%4</documentName><fields>%5</fields></row>");
    QString plain;
    for (int i = 0; i < 30; ++i)
        plain += row.arg(1700000000 + (i * 7) % 11)
                     .arg(i % 3 ? QStringLiteral("u%1").arg(i % 4) : QString())
                     .arg(i % 2 ? QStringLiteral("documentRead") : QStringLiteral("odd%1").arg(i % 5))
                     .arg(i % 4 ? QStringLiteral("Doc &amp; %1 &lt;x&gt;").arg(i) : QString())
                     .arg(QStringLiteral("id=%1").arg(i));
    // One row whose nesting copies its texts more than a piece of its own
    // size may, beside one large row that keeps the whole reply within bounds.
    QString deep;
    for (int i = 0; i < 20; ++i) deep += QStringLiteral("<n>") + QString(1000, u'x');
    for (int i = 0; i < 20; ++i) deep += QStringLiteral("</n>");
    const QString padding = row.arg(5).arg(u"p").arg(u"e").arg(u"d").arg(QString(100000, u'y'));
    const auto bytesOf = [](const QString& text) { return text.toUtf8(); };

    constexpr bool kInPlace = true, kParsed = false;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool inPlace;  // whether the shape lets it be read in place
    } const cases[] = {
        {"plain rows, entities, empty and missing cells", bytesOf(u"<root>"_s + plain + u"</root>"_s), kInPlace},
        {"white space around and between", bytesOf(u"\n <root>\n"_s + plain + u"\n text \n</root>\n "_s), kInPlace},
        {"rows with no content and unchecked end names", "<root><row/><row><time>7</x></row><e /></root>", kInPlace},
        {"a comment opens an element that never closes",
         bytesOf(u"<root>"_s + row.arg(1).arg(u"a").arg(u"b").arg(u"c").arg(u"d") + u"<!-- c -->"_s + plain +
                 u"</root>"_s),
         kParsed},
        {"a declaration first", bytesOf(u"<?xml version=\"1.0\"?><root>"_s + plain + u"</root>"_s), kParsed},
        {"quoted attributes holding '>'",
         bytesOf(u"<root><row a=\"x>y\"><time>3</time></row>"_s + plain + u"</root>"_s), kParsed},
        {"an attribute without quotes", "<root><row a=b><time c=d>4</time><userName e=f>g</userName></row></root>",
         kInPlace},
        {"cut short", bytesOf(u"<root>"_s + plain + u"<row><time>9</time>"_s), kParsed},
        {"a second outer element", bytesOf(u"<root>"_s + plain + u"</root><root>"_s + plain + u"</root>"_s), kParsed},
        {"text before the outer element", bytesOf(u"x<root>"_s + plain + u"</root>"_s), kParsed},
        {"a row too large to read alone",
         bytesOf(u"<root>"_s + padding + u"<row><fields>"_s + deep + u"</fields></row>"_s + plain + u"</root>"_s),
         kInPlace},
        {"refused as too deep", bytesOf(u"<root>"_s + QString(u"<a>"_s).repeated(300) + u"</root>"_s), kInPlace},
        {"no rows", "<root></root>", kInPlace},
        {"entities decoded once, in every field, unknown ones kept",
         "<root><r><time>&amp;5</time><userName>&amp;lt;&quot;&apos;&gt;</userName><event>user&amp;Login</event>"
         "<documentName>&#65;&amp</documentName><fields>a&ampb&amp;&amp;</fields></r></root>",
         kInPlace},
        {"a field's own children, tags and all", "<root><r><fields>a<b>c</b>&lt;d<e/></fields></r></root>", kInPlace},
        {"the first child of a name counts, empty or not",
         "<root><r><userName/><userName>late</userName><time>1</time><time>2</time></r></root>", kInPlace},
        {"fields in any order, others between",
         "<root><r><fields>f</fields><x>y</x><documentName>d</documentName><userName>u</userName></r></root>",
         kInPlace},
        {"times with white space, signs and junk",
         bytesOf(u"<root><r><time>\u3000\u00A0 -12x</time></r><r><time>+7</time></r><r><time>9999999999999999999999"
                 u"</time></r><r><time> 1 2</time></r><r><time>\u2028 4294967396</time></r></root>"_s),
         kInPlace},
        {"names ended by white space of several bytes",
         bytesOf(u"<root><r><userName\u3000x>wide</userName><time\u00A0>3</time></r></root>"_s), kInPlace},
        // In UTF-8 these take several bytes: the reading in place must read
        // them as the text does.
        {"characters of several bytes, white space of them around",
         bytesOf(u"\u00A0<root>\u3000"_s +
                 row.arg(1)
                     .arg(u"\u0438\u0432\u0430\u043D"_s)
                     .arg(u"documentRead"_s)
                     .arg(u"\U0001F600 \u0434\u043E\u043A"_s)
                     .arg(u"id=\u2028"_s) +
                 plain + u"\u2029</root>\u00A0"_s),
         kInPlace},
        {"a name starting with a letter of several bytes",
         bytesOf(u"<root><\u0440\u044F\u0434><time>5</time></\u0440\u044F\u0434>"_s + plain + u"</root>"_s), kInPlace},
        {"bytes that are no UTF-8 in every field",
         "<root><r><time>\xFF"
         "5</time><userName>a\xFF"
         "b\x80</userName><event>user\xC0\xAFLogin</event>"
         "<documentName>\xED\xA0\x80"
         "d\xE3\x81</documentName><fields>\xF4\x90\x80\x80 f \xF0\x9F</fields></r>"
         "<r><userName>\xC3</userName><fields>\xE3</fields></r></root>",
         kInPlace},
        {"bytes that are no UTF-8 in markup",
         "<root><r\xFF><userName>a</userName></r\xFF><r><user\xC3Name>b</user\xC3Name></r></root>", kInPlace},
    };
    const std::map<QString, QString> labels{{u"documentRead"_s, u"Read"_s}, {u"userLogin"_s, u"Login"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main::LogEntries whole, inPlace;
        QString whyWhole, whyInPlace;
        const bool wholeRead = whole.Read(c.bytes, labels, &whyWhole, Main::LogEntries::Reading::Parsed);
        // Bytes the caller still holds are read from a copy.
        const QByteArray held = c.bytes;
        EXPECT_EQ(inPlace.Read(held, labels, &whyInPlace), wholeRead);
        EXPECT_EQ(held, c.bytes);
        EXPECT_EQ(whyInPlace, whyWhole);
        if (wholeRead) {
            EXPECT_EQ(inPlace.HowRead(),
                      c.inPlace ? Main::LogEntries::Reading::InPlace : Main::LogEntries::Reading::Parsed);
        }
        const std::vector<Row> expected = Cells(whole), got = Cells(inPlace);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t r = 0; r < expected.size(); ++r)
            for (size_t i = 0; i < expected[r].size(); ++i) {
                EXPECT_EQ(got[r][i].text, expected[r][i].text) << r << ':' << i;
                EXPECT_EQ(got[r][i].sortValue, expected[r][i].sortValue) << r << ':' << i;
            }
        // Moved in, the bytes become the entries' own; they are the same.
        QByteArray moved = c.bytes;
        moved.detach();
        Main::LogEntries fromMoved;
        fromMoved.Read(std::move(moved), labels);
        const std::vector<Row> again = Cells(fromMoved);
        ASSERT_EQ(again.size(), expected.size());
        for (size_t r = 0; r < expected.size(); ++r)
            for (size_t i = 0; i < expected[r].size(); ++i) EXPECT_EQ(again[r][i].text, expected[r][i].text);
    }
}

// The view with rows as a person sees it; saved as log-view.png when
// QUOR_SHOT_DIR names a folder (tests/support/screenshot.sh runs it under Xvfb).
TEST_F(LogViewTest, APictureOfTheViewWithRows)
{
    server.WithStore([](TestServer::ServerStore& s) {
        TestServer::AddGeneratedLogEntries(s, 40, QDateTime::currentSecsSinceEpoch() - 1200);
    });
    QImage picture;
    QString report;
    size_t rows = 0;
    onLog = [&](CLogView* v) {
        v->resize(780, 520);
        QCoreApplication::processEvents();
        rows = size_t(v->Entries().RowCount());
        picture = v->grab().toImage();
        report = ShotReport::DescribeWindow(v);
        return ModalSeam::PressButton(v, IDOK);
    };
    Run();
    EXPECT_EQ(rows, 41u) << "the forty and the session's own login";
    ASSERT_FALSE(picture.isNull());
    const QString dir = qEnvironmentVariable("QUOR_SHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(picture.save(dir + QStringLiteral("/log-view.png")));
        EXPECT_TRUE(ShotReport::WriteBeside(dir + QStringLiteral("/log-view.png"), report));
    }
}
