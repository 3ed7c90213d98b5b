// What a window's local waits find when they end: a list whose filter page
// is still loading is waited for, and meanwhile the user has gone on to
// another folder (the tree's pause ends inside the wait and replaces the
// list). The wait ends without touching the list or its page, and nothing
// of the reply meant for that list is acted on.
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/lists/GridContainer.h"
#include "xcontrols/web/HTML.h"
#include <QPointer>
#include <QTimer>

using namespace FrameTest;

namespace {

const DocumentKey kNewsFolder{2, -1, 0, 0, -1, 0};
const DocumentKey kFilteredFolder{6, -1, 0, 0, -1, 0};

// A filter page whose load keeps its page process busy far longer than any
// wait of the list for it: the list waits until its bound.
const QString kSlowFilter = QStringLiteral(
    "<html><body><b>x is 1</b><script>function GetWhere() { return \"x=1\"; }"
    " for (var end = Date.now() + 20000; Date.now() < end;) {}</script></body></html>");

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

TEST_F(GoneMeanwhileTest, AListLeftWhileItsFilterPageLoadsEndsItsWaitUntouched)
{
    // Inside the list's wait for its page the user's next folder comes, as a
    // key the tree took just before the header's reply arrived.
    QPointer<CGridContainer> waiting;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        CGridContainer* list = ShownList();
        if (!list || list->FolderKey() != kFilteredFolder || !list->FilterPage()) return;
        waiting = list;
        watch.stop();
        PressOn(kNewsFolder);
    });
    watch.start();
    PressOn(kFilteredFolder);
    ASSERT_TRUE(WaitFor([&] {
        const CGridContainer* list = ShownList();
        return !watch.isActive() && !waiting && list && list->FolderKey() == kNewsFolder && ListsIdle(*frame) &&
               !list->Loading();
    }));
    EXPECT_FALSE(ShownList()->LastRows().empty());
    // The header was read for the list that went; its rows never were.
    EXPECT_EQ(Limits(kFilteredFolder.id), QStringList{QStringLiteral("0")});
}

}  // namespace
