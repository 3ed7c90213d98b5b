// What a list's waits find when they end. A list waits for its filter page
// to load, or holds a box up about its reply, and the event loop of that
// wait runs the tree's pause: the user went on to another folder meanwhile
// (a key the tree took just before the reply arrived), and the list is
// replaced. The wait ends without touching the list, its page or its box,
// and nothing more of the reply meant for that list is acted on.
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/lists/GridContainer.h"
#include "testserver/ServerActions.h"
#include "xcontrols/web/HTML.h"
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

using namespace FrameTest;

namespace {

const DocumentKey kNewsFolder{2, -1, 0, 0, -1, 0};
const DocumentKey kArchiveFolder{5, -1, 0, 0, -1, 0};
const DocumentKey kFilteredFolder{6, -1, 0, 0, -1, 0};

// A filter page whose load keeps its page process busy far longer than any
// wait of the list for it: the list waits until its bound.
const QString kSlowFilter = QStringLiteral(
    "<html><body><b>x is 1</b><script>function GetWhere() { return \"x=1\"; }"
    " for (var end = Date.now() + 20000; Date.now() < end;) {}</script></body></html>");

// A page of Archive's list holding more rows than a page: the list says so in a box.
QByteArray TooManyRows()
{
    QString rows;
    for (int i = 1; i <= CGridContainer::kPageSize + 100; ++i)
        rows += QStringLiteral("<row><_id>%1</_id><_name>n%1</_name></row>").arg(i);
    return (QStringLiteral("<root><grid><id>31</id></grid><header><row><name>_id</name><fieldname>_id</fieldname>"
                           "<type>number</type></row><filter></filter></header><total>600</total><data>") +
            rows + QStringLiteral("</data></root>"))
        .toUtf8();
}

class GoneMeanwhileTest : public WindowOnBus {
protected:
    void SetUp() override
    {
        WindowOnBus::SetUp();
        server.WithStore([](TestServer::ServerStore& s) {
            for (XmlElement& listTemplate : s.Root().Child(QStringLiteral("grids")).children)
                if (listTemplate.ChildText("id") == u"32") listTemplate.Set(QStringLiteral("filter"), kSlowFilter);
        });
        OpenWindow();
        // The boxes are the real ones, with their own event loops.
        ModalSeam::SetResponder({});
    }
    CGridContainer* ShownList() const { return qobject_cast<CGridContainer*>(frame->Panes().CurrentList()); }
    // "SelectItem" as the tree reports a key press on a folder; nothing waited for.
    void PressOn(const DocumentKey& folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = folder;
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
    }
    // The built-in list reads, but Archive's answered by plan.
    void AnswerArchive(const std::optional<TestServer::ReplyPlan>& plan)
    {
        std::map<QString, TestServer::FakeServer::ActionHandler> actions;
        TestServer::AddContentActions(actions);
        auto real = actions[QStringLiteral("readGridXml")];
        server.SetAction(QStringLiteral("readGridXml"),
                         [real, plan](const TestServer::LoggedRequest& r, TestServer::ServerStore& s) {
                             if (plan && r.Value(QStringLiteral("id")).toInt() == kArchiveFolder.id) return *plan;
                             return real(r, s);
                         });
    }
    // The readGridXml requests of a folder the server saw, as their "limit"s.
    QStringList Limits(int folder) const
    {
        QStringList out;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"readGridXml" && r.Value(QStringLiteral("id")).toInt() == folder)
                out << r.Value(QStringLiteral("limit"));
        return out;
    }
};

TEST_F(GoneMeanwhileTest, AListLeftWhileItWaitsEndsItsWaitUntouched)
{
    struct Row {
        const char* label;
        DocumentKey folder;
        std::optional<TestServer::ReplyPlan> archive;
        // The list is inside its wait.
        std::function<bool(CGridContainer*)> waits;
        QStringList limits;  // the folder's reads the server saw
    };
    const auto boxUp = [](CGridContainer*) { return QApplication::activeModalWidget() != nullptr; };
    const std::vector<Row> rows = {
        {"its filter page still loading",
         kFilteredFolder,
         std::nullopt,
         [](CGridContainer* list) { return list->FilterPage() != nullptr; },
         {QStringLiteral("0")}},
        {"the box of its failed read up",
         kArchiveFolder,
         TestServer::ReplyPlan::Status(-2, QStringLiteral("the archive is offline")),
         boxUp,
         {QStringLiteral("0")}},
        {"the box saying its page was cut up",
         kArchiveFolder,
         TestServer::ReplyPlan::Data(TooManyRows()),
         boxUp,
         {QStringLiteral("0"), QStringLiteral("0,500")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        AnswerArchive(r.archive);
        server.ClearLog();
        QPointer<CGridContainer> waiting;
        bool left = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!left) {
                CGridContainer* list = ShownList();
                if (!list || list->FolderKey() != r.folder || !r.waits(list)) return;
                waiting = list;
                left = true;
                PressOn(kNewsFolder);
                return;
            }
            // The box is answered once the list it was about has gone.
            if (waiting) return;
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
        });
        watch.start(10);
        PressOn(r.folder);
        ASSERT_TRUE(WaitFor([&] {
            const CGridContainer* list = ShownList();
            return left && !waiting && !QApplication::activeModalWidget() && list && list->FolderKey() == kNewsFolder &&
                   ListsIdle(*frame) && !list->Loading();
        }));
        watch.stop();
        EXPECT_FALSE(ShownList()->LastRows().empty());
        EXPECT_EQ(Limits(r.folder.id), r.limits);
    }
}

}  // namespace
