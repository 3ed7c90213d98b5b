// The window's readers of server replies on the document road, fed by a
// hostile fake server: a reply too big to unpack, one cut short, one that
// trickles in, one that is not XML or not a reply at all. Each failure is
// shown once, leaves nothing half-shown and is followed by no write; the
// next visit reads again.
#include "Main/frame/ChildFrame.h"
#include "Main/frame/parts/ContentEditorSessions.h"
#include "Main/frame/parts/FramePanes.h"
#include "Main/frame/parts/FrameTree.h"
#include "Main/lists/GridBar.h"
#include "Main/lists/GridContainer.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "testserver/ServerActions.h"
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using namespace FrameTest;
using TestServer::ReplyPlan;
using namespace Qt::StringLiterals;

namespace {

const DocumentKey kNews{2, -1, 0, 0, -1, 0};
const DocumentKey kComments{70, -1, 0, 0, -1, 0};

// What the real server would answer to a request, for plans made of it.
struct RealAnswers {
    std::map<QString, TestServer::FakeServer::ActionHandler> actions;
    RealAnswers() { TestServer::AddContentActions(actions); }
};

class HostileReaders : public FrameOnBus {
protected:
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
        vellamor.reset();
    }
    void Login()
    {
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        frame->resize(1000, 600);
        frame->show();
        ModalSeam::ClearShown();
        errorBoxes.clear();
    }
    // The tree's report of a selected folder; true once its list has settled.
    bool Show(const DocumentKey& folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = folder;
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        return WaitFor([&] { return !frame->Tree().ListTimerPending(); }, 20000) && Settled();
    }
    CGridContainer* List() const { return dynamic_cast<CGridContainer*>(frame->Panes().CurrentList()); }
    bool Settled()
    {
        return WaitFor(
            [&] {
                CGridContainer* list = List();
                return list && !list->Loading() && !list->HasPendingRequest() && list->RunningWorkers() == 0;
            },
            30000);
    }
    // The nth "readGridXml" of the folder (0: the header, 1: the first page)
    // answered by the plan made of the real answer; the others are real.
    void HostileGridRead(const DocumentKey& folder, int nth, std::function<ReplyPlan(ReplyPlan)> makePlan)
    {
        auto real = answers.actions[u"readGridXml"_s];
        auto count = std::make_shared<int>(0);
        const QString id = QString::number(folder.id);
        server.SetAction(u"readGridXml"_s, [=](const TestServer::LoggedRequest& r, TestServer::ServerStore& s) {
            ReplyPlan p = real(r, s);
            if (r.Value(u"id"_s) != id) return p;
            return (*count)++ == nth ? makePlan(p) : p;
        });
    }
    // The rows the list's grid holds: all selected, then counted.
    size_t ShownRows()
    {
        DataStruct all = MakeCommand(u"SelectAll");
        HostBus::BusSend(List()->GridHandle(), &all, nullptr);
        std::vector<DocumentKey> keys;
        List()->GetSelectedDocuments(keys);
        return keys.size();
    }
    std::string Reads() const
    {
        std::string out;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"readGridXml")
                out += (r.Value(u"id"_s) + u':' + r.Value(u"header"_s) + u' ').toStdString();
        return out;
    }
    void RealGridReads() { server.SetAction(u"readGridXml"_s, answers.actions[u"readGridXml"_s]); }
    bool AnyWrite() const
    {
        for (const QString& a : Actions())
            if (a.startsWith(u"write") || a.startsWith(u"create") || a.startsWith(u"delete") || a == u"moveDocument")
                return true;
        return false;
    }

    RealAnswers answers;
    std::unique_ptr<LoadedModule> vellamor;
    std::unique_ptr<CChildFrame> frame;
};

// A plan's body cut in the middle.
ReplyPlan CutHalf(ReplyPlan p) { return ReplyPlan::Cut(p, qint64(TestServer::BuildReplyBody(p).size() / 2)); }

struct HostileCase {
    const char* name;
    std::function<ReplyPlan(ReplyPlan)> plan;
};

// clang-format off
const HostileCase kFailures[] = {
    {"too big to unpack",     [](ReplyPlan) { return ReplyPlan::Bomb(qint64(3) << 30); }},
    {"cut short",             [](ReplyPlan p) { return CutHalf(p); }},
    {"not a bzip2 payload",   [](ReplyPlan p) { p.corruptPayload = true; return p; }},
    {"not a reply",           [](ReplyPlan) { return ReplyPlan::Raw("\x01\x02 <html>Gateway</html>\xff"); }},
    {"an HTTP error page",    [](ReplyPlan) { return ReplyPlan::HttpError(502); }},
    {"XML cut inside a row",  [](ReplyPlan) { return ReplyPlan::Data("<root><row><id>1</id><name>x"); }},
};
// clang-format on

TEST_F(HostileReaders, AListWhoseHeaderOrPageFailsSaysSoOnceShowsNoRowsAndReadsAgainNextTime)
{
    for (const int nth : {0, 1}) {
        for (const HostileCase& c : kFailures) {
            SCOPED_TRACE(std::string(nth == 0 ? "header: " : "page: ") + c.name);
            // A fresh window each time: nothing of News is cached yet. The
            // comments are listed first, so that a failure could leave their
            // rows standing.
            RealGridReads();
            Login();
            ASSERT_TRUE(Show(kComments));
            ASSERT_FALSE(List()->LastRows().empty());
            server.ClearLog();
            HostileGridRead(kNews, nth, c.plan);
            ASSERT_TRUE(Show(kNews));
            ASSERT_EQ(errorBoxes.size(), 1) << Kinds().join(u',').toStdString();
            EXPECT_TRUE(errorBoxes[0].startsWith(u"error_documents_get|"_s)) << errorBoxes[0].toStdString();
            EXPECT_EQ(ShownRows(), 0u) << "no row of a failed read, nor of the folder before" << Reads();
            EXPECT_FALSE(AnyWrite()) << Actions().join(u',').toStdString();

            // The failure was not kept: the next visit reads again and shows the rows.
            RealGridReads();
            ASSERT_TRUE(Show(kComments));
            errorBoxes.clear();
            ASSERT_TRUE(Show(kNews));
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_FALSE(List()->LastRows().empty());
            frame.reset();
        }
    }
}

TEST_F(HostileReaders, AListThatTricklesInKeepsTheWindowResponsiveAndThenShowsItsRows)
{
    Login();
    ASSERT_TRUE(Show(kNews));
    // The comments' page, one byte every two milliseconds.
    HostileGridRead(kComments, 1, [](ReplyPlan p) { return ReplyPlan::Drip(p, 2); });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    ASSERT_TRUE(Show(kComments));
    tick.stop();
    EXPECT_GT(ticks, 10) << "the window's events ran while the reply came in";
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(List()->LastRows().size(), 3u);
}

TEST_F(HostileReaders, ASearchTextOfAMegabyteIsSentEscapedAndFindsNothing)
{
    Login();
    ASSERT_TRUE(Show(kNews));
    server.ClearLog();
    // Quotes and backslashes of every kind, a megabyte long.
    QString text;
    while (text.size() < (1 << 20)) text += u"a'b\"c\\d%"_s;
    QLineEdit* box = List()->SearchBox()->edit;
    box->setText(text);  // the box keeps what it can hold
    List()->SearchBox()->OnOK();
    ASSERT_TRUE(Settled());
    QString where;
    for (const TestServer::LoggedRequest& r : server.Log())
        if (r.Action() == u"readGridXml") where = r.Value(u"where"_s);
    EXPECT_GT(where.size(), box->text().size()) << "every quote escaped";
    EXPECT_TRUE(List()->LastRows().empty());
    EXPECT_FALSE(AnyWrite());
}

TEST_F(HostileReaders, AFormReadThatFailsOpensNoEditorAndWritesNothing)
{
    vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
    ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
    Login();
    for (const HostileCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        ModalSeam::ClearShown();
        errorBoxes.clear();
        server.ClearLog();
        ReplyPlan real = ReplyPlan::Data("<root></root>");
        server.EnqueueFor(u"readContentTemplateExt"_s, c.plan(real));
        frame->Editors().OpenDocument(0, ServerKey(100), kNews);
        EXPECT_TRUE(frame->Editors().Empty());
        EXPECT_EQ(ModalSeam::Shown().size(), 1u) << Kinds().join(u',').toStdString();
        EXPECT_FALSE(AnyWrite()) << Actions().join(u',').toStdString();
    }
    // The document still opens after all that.
    ModalSeam::ClearShown();
    EXPECT_EQ(frame->Editors().OpenDocument(0, ServerKey(100), kNews), ContentEditorSessions::Handled);
    ASSERT_EQ(frame->Editors().Count(), 1);
    QPointer<QWidget> editor = frame->Editors().Find(frame->Editors().Handles().front())->window;
    EXPECT_TRUE(frame->close());
    delete editor.data();
}

}  // namespace
