// The filter page a grid template brings (the seed's Filtered folder): its
// where-expression, its page calls, and what the template keeps of it across
// lists. A program of its own: pages need the page scheme registered before
// the application exists.
#include "tests/Main/lists/ListTestSupport.h"
#include "xcontrols/web/HTML.h"

using namespace ListTesting;

namespace {

// ---- the filter page ----

TEST_F(ListToolsTest, TheFilterPageNarrowsResizesRefreshesAndIsKeptPerTemplate)
{
    XmlElement folder;
    folder.Add(QStringLiteral("where"), QStringLiteral("_status=1060"));
    CGridContainer* list = Open(kFiltered, folder);
    ASSERT_NE(list->FilterPage(), nullptr);
    EXPECT_TRUE(list->FilterShown());
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("where")),
              QStringLiteral("(_status=1060) && (x=1)"));
    ASSERT_EQ(list->LastRows().size(), 1u);
    EXPECT_EQ(list->LastRows()[0][0].key.id, 300);

    auto call = [&](const QString& record) {
        PluginDataStruct p{};
        p.Prepare(QStringLiteral("ExecuteCommand"));
        p.SetText(record);
        DataStruct d = MakeCommand(u"ExecuteCommand");
        d.payload = &p;
        const int result = Send(list, d);
        const QString text = p.GetText();
        p.FreeBuffers();
        return std::make_pair(result, text);
    };
    EXPECT_EQ(call(QStringLiteral("<root><function>Resize</function><data><param>30</param><param>34</param></data>"
                                  "</root>")),
              std::make_pair(1, QStringLiteral("OK")));
    EXPECT_EQ(list->FilterHeight(), 64);

    server.ClearLog();
    EXPECT_EQ(call(QStringLiteral("<root><function>Refresh</function></root>")),
              std::make_pair(1, QStringLiteral("OK")));
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(Sent(QStringLiteral("readGridXml")).size(), 1u) << "past the cache";

    // A file the user did not pick for the page is uploaded by nobody.
    HTML* page = list->FilterPage();
    const int upload = int(page->MethodNames().indexOf(QStringLiteral("UploadFile"))) + 1;  // ids from 1
    ASSERT_GE(upload, 1);
    owner->commands.clear();
    page->CallMethod(upload, {QStringLiteral("300"), QStringLiteral("/etc/passwd"), QStringLiteral("*")});
    EXPECT_TRUE(owner->commands.empty());
    EXPECT_TRUE(Sent(QStringLiteral("uploadFile")).empty());

    // Another list of the template gets the page's properties and shown state.
    page->PutProperty(page->GetPropertyIds({QStringLiteral("year")}).at(0), {QStringLiteral("2026")});
    list->ShowFilterPanel(0);
    EXPECT_EQ(Main::GridTemplateState(session, 32).Value(QStringLiteral("showfilter")), QString());
    list->OnBarCommand(kCmdFilterPage);
    EXPECT_TRUE(list->FilterShown());
    EXPECT_EQ(Main::GridTemplateState(session, 32).Value(QStringLiteral("showfilter")), QStringLiteral("on"));
    lists.clear();
    CGridContainer* next = Open(kFiltered, folder);
    ASSERT_NE(next->FilterPage(), nullptr);
    EXPECT_TRUE(next->FilterShown());
    EXPECT_EQ(Text(next->FilterPage()->GetProperties().Find(QStringLiteral("year"))), QStringLiteral("2026"));
}

// The page's own "Refresh" (a button of the page, say) reads the list again
// under the page's where-expression: the page answers "GetWhere" once its
// call has returned, not while it waits inside it.
TEST_F(ListToolsTest, TheFilterPagesOwnRefreshKeepsItsFilter)
{
    CGridContainer* list = Open(kFiltered);
    ASSERT_NE(list->FilterPage(), nullptr);
    ASSERT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("where")), QStringLiteral("x=1"));
    server.ClearLog();
    // A call while the page loads what the list wrote merges into that load.
    ASSERT_TRUE(WaitFor([&] { return !list->FilterPageLoading(); }));
    list->FilterPage()->Page()->runJavaScript(QStringLiteral("quor.Refresh();"));
    ASSERT_TRUE(WaitFor([&] { return !Sent(QStringLiteral("readGridXml")).empty(); }));
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("where")), QStringLiteral("x=1"));
    ASSERT_EQ(list->LastRows().size(), 1u);
    EXPECT_EQ(list->LastRows()[0][0].key.id, 300);
}

}  // namespace
