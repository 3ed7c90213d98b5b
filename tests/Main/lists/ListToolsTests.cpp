// The list tools against the fake server: the quick search and its
// escaping, sorting (saved in the profile, asked of the server for lists of
// several pages), column widths saved in the template, paging through the
// 1 200 documents of the seed's Archive, the filter page of the Filtered
// template, and what the folder list tells its owner on clicks.
#include "tests/Main/lists/ListTestSupport.h"
#include "Main/lists/GridColumns.h"
#include "xcontrols/ModalSeam.h"
#include <QKeyEvent>
#include <QListWidget>
#include "Main/MainBus.h"
#include <QLineEdit>

using namespace ListTesting;

namespace {

// ---- the quick search ----

TEST_F(ListToolsTest, SearchFindsQuotedNamesAndAnInjectionFindsNothing)
{
    AddNewsDocument(900, QStringLiteral("it's"));
    AddNewsDocument(901, QStringLiteral("a\"b"));
    CGridContainer* list = Open(kNews);
    // The 32 rows include the two documents just added, so the searches below really have a row
    // each to find.
    ASSERT_EQ(list->LastRows().size(), 32u);
    struct Case {
        QString text;
        size_t rows;
        int firstId;
    };
    // The third text closes the quoted literal and adds a condition that matches every id. Were it
    // sent unescaped, rows would come back; 0 rows shows that it was searched for as plain text.
    // It must stay the last case, because the check after the loop reads the last request logged.
    const Case cases[] = {
        {QStringLiteral("it's"), 1, 900},
        {QStringLiteral("a\"b"), 1, 901},
        {QStringLiteral("x\\' || _id like '%"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Emptying the log for each case keeps an earlier search's request from answering for one
        // that was not sent.
        server.ClearLog();
        Search(list, c.text);
        // This compares the request with the helper's own result, so it shows that the search box
        // uses the helper, not that the helper escapes correctly. The literal after the loop pins
        // that.
        EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("where")), Main::SearchWhere(c.text));
        EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("limit")), QStringLiteral("0,500"));
        // The size is asserted before the first row is read, since indexing an empty result would
        // be undefined.
        ASSERT_EQ(list->LastRows().size(), c.rows);
        if (c.rows) {
            EXPECT_EQ(list->LastRows()[0][0].key.id, c.firstId);
        }
    }
    // The string is raw, so the backslashes count as they stand. One typed backslash becomes four
    // and a typed quote becomes two backslashes and the quote, which is why the typed backslash
    // and quote after the x arrive as six backslashes and a quote.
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
    // Exactly one box can be expected here because the check before the empty search found none
    // left over from the earlier ones.
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("error_documents_get|"))) << errorBoxes[0].toStdString();
    // sizeof counts the closing zero, so the prefix of 20 characters gives 21, and the box needs
    // at least 22: the prefix and two characters of reason.
    EXPECT_GT(errorBoxes[0].size(), int(sizeof("error_documents_get|"))) << "with the refusal's text";
}

// ---- sort and widths ----

TEST_F(ListToolsTest, SortingAOnePageListSavesTheSortAndAsksForNoRows)
{
    CGridContainer* list = Open(kNews);
    server.ClearLog();
    SortBy(list, {{6, 1}, {1, 0}});  // views descending (a number), then title
    // All rows of a one-page list are already at hand, so the new order needs no request. The
    // Archive test below is the opposite case.
    EXPECT_TRUE(Sent(QStringLiteral("readGridXml")).empty());
    const XmlElement profile = Profile();
    // The profile files the sort under the folder's id, 2, while the template's header is written
    // under the template's id, 30. Mixing up the two would attach the sort to the wrong object.
    EXPECT_EQ(
        Text(profile.Find(QStringLiteral("gridSort"))->Find(QStringLiteral("2"))->Find(QStringLiteral("sortField"))),
        QStringLiteral("views"));
    // The minus marks a descending key and the # a numeric one. The keys stand in order of
    // priority, whereas sortField holds just the first.
    EXPECT_EQ(
        Text(profile.Find(QStringLiteral("gridSort"))->Find(QStringLiteral("2"))->Find(QStringLiteral("sortRequest"))),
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
    // Title stands before views although views is the first key, so the element order here does
    // not tell the priority. Code that needs the priority has to take it from sortRequest.
    EXPECT_EQ(sizes.children[1].ToString(), QStringLiteral("<sort><title>asc</title><views>desc</views></sort>"));
}

TEST_F(ListToolsTest, AFolderOpenedAgainShowsTheSortItsRowsFollow)
{
    CGridContainer* list = Open(kNews);
    SortBy(list, {{6, 1}});  // views, descending
    // The folder opened again in a new list: the rows come sorted by the
    // server, and the header's arrow says so.
    CGridContainer* again = Open(kNews);
    // The second container never saw the sort being made, so what it shows must come from what the
    // first one stored.
    const SortList shown = again->ShownSort();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].column, 6);
    EXPECT_EQ(shown[0].descending, 1);
    // And the same list showing the folder once more keeps it too.
    again->SetFolder(kNews, XmlElement(), 0);
    ASSERT_TRUE(Loaded(again));
    ASSERT_EQ(again->ShownSort().size(), 1u);
    EXPECT_EQ(again->ShownSort()[0].column, 6);
}

TEST_F(ListToolsTest, SortingASeveralPageListReloadsPageOneInTheNewOrder)
{
    CGridContainer* list = Open(kArchive);
    // 1200 rows at 500 a page make two full pages and a third of 200.
    EXPECT_EQ(list->PageCount(), 3);
    // Leaving page 1 first gives the later check its meaning: a sort that kept the current page
    // would ask for "500,500" and stay on page 2.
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
    // The page must be in the cache before the drag, or its absence afterwards would prove
    // nothing.
    ASSERT_TRUE(Main::FolderDataCache(session).Contains(list->LastDataRequest()));
    DataStruct drag = MakeCommand(u"UpdateColumnWidth");
    // value is the column's index, here 1 for title, and value2 its new width.
    drag.value = 1;
    drag.value2 = 333;
    Send(list, drag);
    ASSERT_EQ(Sent(QStringLiteral("writeGridHeaderSize")).size(), 1u);
    const QString text = QString::fromUtf8(Sent(QStringLiteral("writeGridHeaderSize")).back().request.payload);
    // A drag of one column writes the whole header: the untouched _id width goes along, and so
    // does the sort at the end, though this test never sorted.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<root><width><_id>50</_id><title>333</title>"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("</width><sort><title>asc</title></sort></root>"))) << text.toStdString();
    // A page left in the cache could hand the next list its old columns, so the widths and the
    // cached pages have to change together.
    EXPECT_FALSE(Main::FolderDataCache(session).Contains(list->LastDataRequest()));
    EXPECT_TRUE(errorBoxes.isEmpty());
    // The server's template has it: the next list gets the new width.
    CGridContainer* next = Open(kNews);
    EXPECT_EQ(next->LastColumns().at(1).width, 333);

    // The planned failure is queued only now, so that the first drag's save succeeds and the
    // second one meets it.
    server.EnqueueFor(QStringLiteral("writeGridHeaderSize"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no")));
    drag.value2 = 80;
    Send(next, drag);
    // The whole list is compared: one box, with the server's own text after the bar.
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_grid_header_save|no")});
    EXPECT_FALSE(Main::FolderDataCache(session).Contains(next->LastDataRequest())) << "dropped all the same";
}

// A session that has no profile to give ("ReadProfile" -1) and records writes.
class NoProfileSession : public QObject, public CCatcher {
public:
    NoProfileSession() { handle = Bus::RegisterWindow(this, this); }
    // The bus must not keep a catcher that no longer exists, so the handle goes with the object.
    ~NoProfileSession() override { Bus::UnregisterWindowOf(this); }
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        seen << QString::fromUtf16(in->command);
        // Everything except the read gets 1, so a write would look successful to the caller, and
        // seen alone tells whether one was tried.
        return Bus::ReplyValue(*in, out, in->Is(u"ReadProfile") ? -1 : 1);
    }
    BusHandle handle = 0;
    QStringList seen;
};

TEST_F(ListToolsTest, AProfileThatCannotBeReadIsNotOverwrittenBySorting)
{
    CGridContainer* list = Open(kNews);
    NoProfileSession none;
    // The handle is swapped after the list has loaded through the real session, so only the sort
    // meets the failing profile.
    list->sessionHandle = none.handle;
    SortList keys{{1, 1}};
    list->UpdateColumnSort(keys);
    // The list outlives the local session object, so it gets its real handle back before that
    // object is destroyed.
    list->sessionHandle = session;
    // The exact list shows that no "WriteProfile" followed the failed read; writing then would put
    // a profile without the user's other entries over the stored one. The template's header does
    // not depend on the profile and is still saved.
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
    // The limit is the offset and the count: page 2 starts at (2 - 1) * 500 = 500.
    EXPECT_EQ(LastValue(QStringLiteral("readGridXml"), QStringLiteral("limit")), QStringLiteral("500,500"));
    EXPECT_EQ(list->Navigator()->edit->text(), QStringLiteral("2 %1 3").arg(of));
    EXPECT_EQ(list->LastRows().size(), 500u);

    server.ClearLog();
    list->Navigator()->SetPage(1);
    list->OnBarCommand(kCmdPageChanged);
    ASSERT_TRUE(Loaded(list));
    EXPECT_TRUE(Sent(QStringLiteral("readGridXml")).empty()) << "page 1 from the cache";
    // The first id shows that page 1's rows really replaced those of page 2, not merely that no
    // request was sent.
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
        // Two texts that do not convert to a number in range must end differently: twenty nines
        // overflow even 64 bits and still mean the last page, while letters mean page 1.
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
    // This refers to an element of a list that grows with the next command and may then move its
    // elements, so read it only before the header click is sent.
    const auto& click = owner->commands[0];
    EXPECT_TRUE(click.record.Is(u"GridRightClick"));
    // The owner tells the two clicks apart by value: 1 here, 2 for the header. The handle differs
    // too, being the grid's here and the container's own for the header.
    EXPECT_EQ(click.record.value, 1);
    EXPECT_EQ(click.record.key.id, 200);
    EXPECT_TRUE(click.record.secondKey == kNews);
    EXPECT_EQ(click.record.handle, list->GridHandle());
    std::vector<DocumentKey> selected;
    list->GetSelectedDocuments(selected);
    EXPECT_TRUE(KeyListsEqual(click.selection, selected));
    // Two empty selections would also compare equal, so the selection is checked to hold
    // something.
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

// ---- keys ----

TEST_F(ListToolsTest, CtrlEByItsPositionGoesToTheSearchAndEscBackToTheGrid)
{
    CGridContainer* list = Open(kNews);
    list->show();
    list->activateWindow();
    // A widget has the keyboard focus only in an active window; without this wait the cases that
    // expect the search box to have it could fail for no fault of the key handling.
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    QLineEdit* edit = list->SearchBox()->edit;
    struct Case {
        const char* name;
        int key;
        quint32 scan;  // 0: the platform told none
        Qt::KeyboardModifiers modifiers;
        bool inSearch;  // where the focus is afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"Ctrl+E without a position",        Qt::Key_E,      0,  Qt::ControlModifier, true},
        {"Esc",                              Qt::Key_Escape, 9,  Qt::NoModifier,      false},
        {"the E position in another layout", Qt::Key_U,      26, Qt::ControlModifier, true},
        {"Esc without a position",           Qt::Key_Escape, 0,  Qt::NoModifier,      false},
        {"E without Ctrl",                   Qt::Key_E,      26, Qt::NoModifier,      false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The cases build on each other: each begins with the focus where the one before left it,
        // so Esc has to follow a case that ended in the search box. Reordering them changes what
        // they test.
        SCOPED_TRACE(c.name);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scan, 0, 0);
        // The event is sent straight to a widget, so the test itself must pick the one that would
        // get the key: the edit while it has the focus, otherwise the list.
        QCoreApplication::sendEvent(edit->hasFocus() ? static_cast<QWidget*>(edit) : list, &press);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->hasFocus(), c.inSearch);
    }
}

// ---- the column choice ----

class ColumnChoiceTest : public ListToolsTest {
protected:
    void WriteProfile(const QString& text)
    {
        QString t = text;
        DataStruct write = MakeCommand(u"WriteProfile");
        // The payload is a plain pointer to the local copy, which therefore has to live until the
        // send returns.
        write.payload = &t;
        HostBus::BusSend(session, &write, &write);
    }
    // Opens the choice for the News template; press decides the button.
    // Returns the chosen and the offered titles as the dialog showed them.
    std::pair<QStringList, QStringList> Run(BusHandle on, int press, const std::function<void(GridColumns*)>& act = {})
    {
        std::pair<QStringList, QStringList> seen;
        // DoModal does not return until the dialog is closed, so the answer is set up beforehand.
        // The titles are read before act runs, and the result thus shows the dialog as it opened,
        // without act's changes.
        ModalSeam::SetResponder([&](ModalRequest& r) {
            auto* d = qobject_cast<GridColumns*>(r.dialog);
            // Any other dialog that comes up is answered with OK, so that it cannot hold up the
            // test.
            if (!d) return int(IDOK);
            for (int i = 0; i < d->SelectedList()->count(); ++i) seen.first << d->SelectedList()->item(i)->text();
            for (int i = 0; i < d->AvailableList()->count(); ++i) seen.second << d->AvailableList()->item(i)->text();
            if (act) act(d);
            return ModalSeam::PressButton(r.dialog, press);
        });
        GridColumns dialog;
        dialog.session = on;
        dialog.grid.id = 30;
        EXPECT_EQ(dialog.DoModal(), press);
        return seen;
    }
};

TEST_F(ColumnChoiceTest, TheStoredChoiceIsShownInOrderAndOKRewritesOnlyItsEntry)
{
    // The escaped ampersand shows whether foreign entries survive being parsed and written again;
    // a lost escape would change the text.
    const QString others = QStringLiteral("<keep>a &amp; b</keep>");
    const QString otherGrid = QStringLiteral("<31><id>2</id></31>");
    WriteProfile(QStringLiteral("<root>") + others + QStringLiteral("<GridHeaderData>") + otherGrid +
                 QStringLiteral("<30><id>0</id><id>3</id><id>1</id></30></GridHeaderData></root>"));
    const auto seen = Run(session, IDOK);
    // The stored ids are column indexes in the order chosen: 0, 3, 1 gives Id, Status, Title. The
    // columns left over are offered by title in alphabetical order.
    EXPECT_EQ(seen.first, (QStringList{"Id", "Status", "Title"}));
    EXPECT_EQ(seen.second, (QStringList{"Author", "Body", "Date", "Name", "Top", "Views"}));
    const XmlElement profile = Profile();
    ASSERT_NE(profile.Find(QStringLiteral("keep")), nullptr);
    EXPECT_EQ(profile.Find(QStringLiteral("keep"))->ToString(), others);
    const XmlElement* data = profile.Find(QStringLiteral("GridHeaderData"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->ToString(), QStringLiteral("<GridHeaderData>") + otherGrid +
                                    QStringLiteral("<30><id>0</id><id>3</id><id>1</id></30></GridHeaderData>"));
}

TEST_F(ColumnChoiceTest, WithoutAStoredChoiceTheShownColumnsAreChosen)
{
    const auto seen = Run(session, IDCANCEL);
    EXPECT_EQ(seen.first, (QStringList{"Id", "Title", "Date", "Status", "Top", "Author", "Views", "Name"}));
    EXPECT_EQ(seen.second, (QStringList{"Body"})) << "hidden 1";
    // The shown columns are only a starting proposal; nothing of it may reach the profile unless
    // OK is pressed.
    EXPECT_EQ(Profile().Find(QStringLiteral("GridHeaderData")), nullptr) << "Cancel stores nothing";
}

TEST_F(ColumnChoiceTest, AnIndexPastTheRowsIsDroppedAndMovesAreSaved)
{
    WriteProfile(
        QStringLiteral("<root><GridHeaderData><30><id>0</id><id>99</id><id>1</id></30></GridHeaderData></root>"));
    const auto seen = Run(session, IDOK, [](GridColumns* d) {
        d->SelectedList()->setCurrentRow(1);         // Title
        d->OnCommand(GridColumns::kUp, 0, nullptr);  // above Id
        d->AvailableList()->setCurrentRow(0);        // Author
        d->OnCommand(GridColumns::kAdd, 0, nullptr);
    });
    EXPECT_EQ(seen.first, (QStringList{"Id", "Title"}));
    const XmlElement profile = Profile();
    const XmlElement* entry = profile.Find(QStringLiteral("GridHeaderData"))->Find(QStringLiteral("30"));
    ASSERT_NE(entry, nullptr);
    // Index 99 is gone, leaving Id, Title. Moving Title up gives Title, Id, and the added Author
    // goes to the end, so the indexes saved are 1, 0, 5.
    EXPECT_EQ(entry->ToString(), QStringLiteral("<30><id>1</id><id>0</id><id>5</id></30>"));
}

TEST_F(ColumnChoiceTest, AProfileThatCannotBeReadIsNotOverwritten)
{
    NoProfileSession none;
    Run(none.handle, IDOK);
    EXPECT_FALSE(none.seen.contains(QStringLiteral("WriteProfile"))) << none.seen.join(u' ').toStdString();
    // Without this check the test would also pass if the dialog had never asked this session for
    // anything.
    EXPECT_TRUE(none.seen.contains(QStringLiteral("ReadProfile")));
}

}  // namespace
