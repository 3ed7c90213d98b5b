// The list tools against the fake server: the quick search and its
// escaping, sorting (saved in the profile, asked of the server for lists of
// several pages), column widths saved in the template, paging through the
// 1 200 documents of the seed's Archive, the filter page of the Filtered
// template, and what the folder list tells its owner on clicks.
#include "tests/Main/lists/ListTestSupport.h"
#include "Main/MainBus.h"
#include "xcontrols/web/HTML.h"
#include <QLineEdit>

using namespace ListTesting;

namespace {

const DocumentKey kArchive{5, -1, 0, 0, -1, 0};
const DocumentKey kFiltered{6, -1, 0, 0, -1, 0};

class ListToolsTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        owner->templates = {{2, 30}, {5, 31}, {6, 32}};
    }
    CGridContainer* Open(const DocumentKey& folder, const XmlElement& element = XmlElement())
    {
        CGridContainer* list = MakeList();
        list->SetFolder(folder, element, 0);
        EXPECT_TRUE(Loaded(list));
        return list;
    }
    // The requests of one action the server saw.
    std::vector<TestServer::LoggedRequest> Sent(const QString& action) const
    {
        std::vector<TestServer::LoggedRequest> out;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == action) out.push_back(r);
        return out;
    }
    QString LastValue(const QString& action, const QString& key) const
    {
        const auto sent = Sent(action);
        return sent.empty() ? QStringLiteral("<none>") : sent.back().Value(key);
    }
    void Search(CGridContainer* list, const QString& text)
    {
        list->SearchBox()->edit->setText(text);
        list->SearchBox()->OnOK();
        ASSERT_TRUE(Loaded(list));
    }
    int Send(CGridContainer* list, DataStruct& d, void* out = nullptr)
    {
        return HostBus::BusSend(Bus::FindWindowHandle(list), &d, out);
    }
    void SortBy(CGridContainer* list, SortList keys)
    {
        DataStruct d = MakeCommand(u"UpdateColumnSort");
        d.payload = &keys;
        Send(list, d);
        ASSERT_TRUE(Loaded(list));
    }
    XmlElement Profile() const
    {
        QString text;
        DataStruct ask = MakeCommand(u"ReadProfile");
        ask.payload = &text;
        HostBus::BusSend(session, &ask, &ask);
        return XmlElement(text);
    }
    static QString Text(const XmlElement* e) { return e ? e->text : QStringLiteral("<none>"); }
    // A document of News with that name, in the server's store.
    void AddNewsDocument(int id, const QString& name)
    {
        server.WithStore([&](TestServer::ServerStore& s) {
            XmlElement d;
            d.SetName(QStringLiteral("document"));
            d.Add(QStringLiteral("id"), QString::number(id));
            d.Add(QStringLiteral("parent"), QStringLiteral("2"));
            d.Add(QStringLiteral("type"), QStringLiteral("article"));
            d.Add(QStringLiteral("status"), QStringLiteral("1"));
            d.Add(QStringLiteral("sort"), QString::number(id));
            d.Add(QStringLiteral("name"), name);
            s.Root().Child(QStringLiteral("documents")).AddChild(d);
        });
    }
};

// ---- the quick search ----

TEST(ListSearchWhere, EscapesBothQuotingLevels)
{
    struct Case {
        const char16_t* text;
        const char16_t* term;  // what stands between the quotes, three times
    };
    // clang-format off
    const Case cases[] = {
        {u"it's",       uR"(it\\'s)"},
        {u"a\"b",       uR"(a\"b)"},
        {uR"(c:\x)",    uR"(c:\\\\x)"},
        {uR"(x\')",     uR"(x\\\\\\')"},
        {u"plain",      u"plain"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const QString t = QString::fromUtf16(c.term);
        EXPECT_EQ(Main::SearchWhere(QString::fromUtf16(c.text)),
                  QStringLiteral("(_id='") + t + QStringLiteral("') || (_content like '") + t +
                      QStringLiteral("') || (_name like '") + t + QStringLiteral("')"));
    }
    EXPECT_EQ(Main::SearchWhere(QString()), QString());
}

TEST_F(ListToolsTest, SearchFindsQuotedNamesAndAnInjectionFindsNothing)
{
    AddNewsDocument(900, QStringLiteral("it's"));
    AddNewsDocument(901, QStringLiteral("a\"b"));
    CGridContainer* list = Open(kNews);
    ASSERT_EQ(list->LastRows().size(), 32u);
    struct Case {
        QString text;
        size_t rows;
        int firstId;
    };
    const Case cases[] = {
        {QStringLiteral("it's"), 1, 900},
        {QStringLiteral("a\"b"), 1, 901},
        {QStringLiteral("x\\' || _id like '%"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        server.ClearLog();
        Search(list, c.text);
        EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("where")), Main::SearchWhere(c.text));
        EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("limit")), QStringLiteral("0,500"));
        ASSERT_EQ(list->LastRows().size(), c.rows);
        if (c.rows) EXPECT_EQ(list->LastRows()[0][0].key.id, c.firstId);
    }
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("where")),
              uR"((_id='x\\\\\\' || _id like \\'%') || (_content like 'x\\\\\\' || _id like \\'%') || )"
              uR"((_name like 'x\\\\\\' || _id like \\'%'))")
        << "the where keeps its shape";
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u' ').toStdString();

    // Empty text: the folder's own where, page 1 of the whole folder.
    server.ClearLog();
    Search(list, QString());
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("where")), QString());
    EXPECT_EQ(list->LastRows().size(), 32u);
    EXPECT_EQ(list->CurrentPage(), 1);

    // A line break never reaches the wire: the Communicator refuses it.
    server.ClearLog();
    Search(list, QStringLiteral("two\nlines"));
    EXPECT_TRUE(Sent(QStringLiteral("readGridXml")).empty());
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("error_documents_get|"))) << errorBoxes[0].toStdString();
    EXPECT_GT(errorBoxes[0].size(), int(sizeof("error_documents_get|"))) << "with the refusal's text";
}

// ---- sort and widths ----

TEST_F(ListToolsTest, SortingAOnePageListSavesTheSortAndAsksForNoRows)
{
    CGridContainer* list = Open(kNews);
    server.ClearLog();
    SortBy(list, {{6, 1}, {1, 0}});  // views descending (a number), then title
    EXPECT_TRUE(Sent(QStringLiteral("readGridXml")).empty());
    const XmlElement profile = Profile();
    EXPECT_EQ(Text(profile.Find(QStringLiteral("gridSort"))->Find(QStringLiteral("2"))->Find(QStringLiteral("sortField"))),
              QStringLiteral("views"));
    EXPECT_EQ(Text(profile.Find(QStringLiteral("gridSort"))->Find(QStringLiteral("2"))->Find(QStringLiteral("sortRequest"))),
              QStringLiteral("-#views,title"));
    // The template keeps the sort with the widths.
    ASSERT_EQ(Sent(QStringLiteral("writeGridHeaderSize")).size(), 1u);
    EXPECT_EQ(LastValue(QStringLiteral("writeGridHeaderSize"), QStringLiteral("id")), QStringLiteral("30"));
    const XmlElement sizes(QString::fromUtf8(Sent(QStringLiteral("writeGridHeaderSize")).back().request.payload));
    EXPECT_EQ(sizes.name, QStringLiteral("root"));
    ASSERT_EQ(sizes.ChildCount(), 2);
    EXPECT_EQ(sizes.children[0].name, QStringLiteral("width"));
    EXPECT_EQ(Text(sizes.children[0].Find(QStringLiteral("title"))), QStringLiteral("220"));
    EXPECT_EQ(sizes.children[1].name, QStringLiteral("sort"));
    EXPECT_EQ(sizes.children[1].ToString(), QStringLiteral("<sort><title>asc</title><views>desc</views></sort>"));
}

TEST_F(ListToolsTest, SortingASeveralPageListReloadsPageOneInTheNewOrder)
{
    CGridContainer* list = Open(kArchive);
    EXPECT_EQ(list->PageCount(), 3);
    list->Navigator()->SetPage(2);
    list->OnBarCommand(kCmdPageChanged);
    ASSERT_TRUE(Loaded(list));
    server.ClearLog();
    SortBy(list, {{2, 1}});  // price, descending
    ASSERT_EQ(Sent(QStringLiteral("readGridXml")).size(), 1u);
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("sort")), QStringLiteral("-#price"));
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("limit")), QStringLiteral("0,500"));
    EXPECT_EQ(list->CurrentPage(), 1);
    EXPECT_EQ(list->LastRows()[0][2].text, QStringLiteral("999"));
}

TEST_F(ListToolsTest, AColumnDragSavesTheWidthsAndDropsTheFoldersCachedPages)
{
    CGridContainer* list = Open(kNews);
    ASSERT_TRUE(Main::FolderDataCache(session).Contains(list->LastDataRequest()));
    DataStruct drag = MakeCommand(u"UpdateColumnWidth");
    drag.value = 1;
    drag.value2 = 333;
    Send(list, drag);
    ASSERT_EQ(Sent(QStringLiteral("writeGridHeaderSize")).size(), 1u);
    const QString text = QString::fromUtf8(Sent(QStringLiteral("writeGridHeaderSize")).back().request.payload);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<root><width><_id>50</_id><title>333</title>"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("</width><sort><title>asc</title></sort></root>"))) << text.toStdString();
    EXPECT_FALSE(Main::FolderDataCache(session).Contains(list->LastDataRequest()));
    EXPECT_TRUE(errorBoxes.isEmpty());
    // The server's template has it: the next list gets the new width.
    CGridContainer* next = Open(kNews);
    EXPECT_EQ(next->LastColumns().at(1).width, 333);

    server.EnqueueFor(QStringLiteral("writeGridHeaderSize"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no")));
    drag.value2 = 80;
    Send(next, drag);
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_grid_header_save|no")});
    EXPECT_FALSE(Main::FolderDataCache(session).Contains(next->LastDataRequest())) << "dropped all the same";
}

// A session that has no profile to give ("ReadProfile" -1) and records writes.
class NoProfileSession : public QObject, public CCatcher {
public:
    NoProfileSession() { handle = Bus::RegisterWindow(this, this); }
    ~NoProfileSession() override { Bus::UnregisterWindowOf(this); }
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        seen << QString::fromUtf16(in->command);
        return Bus::ReplyValue(*in, out, in->Is(u"ReadProfile") ? -1 : 1);
    }
    BusHandle handle = 0;
    QStringList seen;
};

TEST_F(ListToolsTest, AProfileThatCannotBeReadIsNotOverwrittenBySorting)
{
    CGridContainer* list = Open(kNews);
    NoProfileSession none;
    list->sessionHandle = none.handle;
    SortList keys{{1, 1}};
    list->UpdateColumnSort(keys);
    list->sessionHandle = session;
    EXPECT_EQ(none.seen, (QStringList{QStringLiteral("ReadProfile"), QStringLiteral("WriteGridHeaderSize")}));
}

// ---- paging ----

TEST_F(ListToolsTest, PagingAsksForFiveHundredRowsAPageAndRevisitsFromTheCache)
{
    CGridContainer* list = Open(kArchive);
    const QString of = Main::GetTranslation(QStringLiteral("pages_of"));
    EXPECT_EQ(list->Navigator()->edit->text(), QStringLiteral("1 %1 3").arg(of));
    server.ClearLog();
    list->Navigator()->SetPage(2);
    list->OnBarCommand(kCmdPageChanged);
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("limit")), QStringLiteral("500,500"));
    EXPECT_EQ(list->Navigator()->edit->text(), QStringLiteral("2 %1 3").arg(of));
    EXPECT_EQ(list->LastRows().size(), 500u);

    server.ClearLog();
    list->Navigator()->SetPage(1);
    list->OnBarCommand(kCmdPageChanged);
    ASSERT_TRUE(Loaded(list));
    EXPECT_TRUE(Sent(QStringLiteral("readGridXml")).empty()) << "page 1 from the cache";
    EXPECT_EQ(list->LastRows()[0][0].key.id, 150001);

    // A typed page past the end is the last page, and "limit" stays sane.
    list->Navigator()->edit->setText(QStringLiteral("99999999"));
    list->OnBarCommand(kCmdPageChanged);
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(list->CurrentPage(), 3);
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("limit")), QStringLiteral("1000,500"));
    EXPECT_EQ(list->LastRows().size(), 200u);
}

TEST(ListPagesControl, ATypedPageIsClampedToTheList)
{
    CPagesControl pages;
    pages.pageCount = 3;
    struct Case {
        const char* typed;
        int page;
    };
    // clang-format off
    const Case cases[] = {{"2", 2}, {"99999999", 3}, {"99999999999999999999", 3}, {"-5", 1}, {"0", 1}, {"abc", 1}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pages.edit->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(pages.GetPage(), c.page);
    }
}

// ---- the folder list's clicks ----

TEST_F(ListToolsTest, ClicksAndInsertionReachTheOwnerWithTheFolder)
{
    CGridContainer* list = Open(kNews);
    list->SetCurrentDocument(DocumentKey{200, -1, 0, 0, -1, 0});
    DataStruct below = MakeCommand(u"NotifyRClick");
    below.value2 = 1;
    Send(list, below);
    ASSERT_EQ(owner->commands.size(), 1u);
    const auto& click = owner->commands[0];
    EXPECT_TRUE(click.record.Is(u"GridRightClick"));
    EXPECT_EQ(click.record.value, 1);
    EXPECT_EQ(click.record.key.id, 200);
    EXPECT_TRUE(click.record.secondKey == kNews);
    EXPECT_EQ(click.record.handle, list->GridHandle());
    std::vector<DocumentKey> selected;
    list->GetSelectedDocuments(selected);
    EXPECT_TRUE(KeyListsEqual(click.selection, selected));
    EXPECT_FALSE(click.selection.empty());

    DataStruct header = MakeCommand(u"NotifyRClickHeader");
    Send(list, header);
    ASSERT_EQ(owner->commands.size(), 2u);
    EXPECT_EQ(owner->commands[1].record.value, 2);
    EXPECT_EQ(owner->commands[1].record.value2, -1);
    EXPECT_EQ(owner->commands[1].record.handle, Bus::FindWindowHandle(list));

    DataStruct insert = MakeCommand(u"InsertDocument");
    EXPECT_EQ(Send(list, insert), 1);
    ASSERT_EQ(owner->commands.size(), 3u);
    EXPECT_TRUE(owner->commands[2].record.key == kNews);
    EXPECT_EQ(owner->commands[2].text, XmlElement().ToString());
}

// ---- the filter page ----

TEST_F(ListToolsTest, TheFilterPageNarrowsResizesRefreshesAndIsKeptPerTemplate)
{
    XmlElement folder;
    folder.Add(QStringLiteral("where"), QStringLiteral("_status=1"));
    CGridContainer* list = Open(kFiltered, folder);
    ASSERT_NE(list->FilterPage(), nullptr);
    EXPECT_TRUE(list->FilterShown());
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("where")), QStringLiteral("(_status=1) && (x=1)"));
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
    EXPECT_EQ(call(QStringLiteral("<root><function>Refresh</function></root>")), std::make_pair(1, QStringLiteral("OK")));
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

}  // namespace
