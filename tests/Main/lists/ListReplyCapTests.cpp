// A list keeps at most the rows it asked for: the reply is cut before it is
// parsed, from its UTF-8 bytes as from its text (rows past the page, whatever
// markup they hold), a hostile server's page of many rows shows the first
// page and says so once, and the columns and cells a list takes are capped.
#include "tests/Main/lists/ListTestSupport.h"
#include "Main/MainBus.h"
#include "Main/model/lists/ReplyRows.h"
#include "xcontrols/ModalSeam.h"
#include "bus/PageRows.h"

using namespace ListTesting;

namespace {

// Rows are numbered from the second argument up, so a shorter run is the exact start of a longer
// one: DataRows(5) gives rows 0 to 4, the same text as the first five of DataRows(9). The expected
// texts rest on that.
QString DataRows(int n, int from = 0)
{
    QString rows;
    for (int i = from; i < from + n; ++i) rows += QStringLiteral("<row><_id>%1</_id><title>T%1</title></row>").arg(i);
    return rows;
}

// Runs each case on the QString and again on its UTF-8 bytes, and asks the same of both: the
// number of rows removed and the whole text left. Comparing the whole text also proves that what
// follows the data element survives the cut.
TEST(ReplyRows, RowsPastTheLimitAreCutFromTheText)
{
    const QString head = QStringLiteral("<root><grid><id>30</id></grid><total>9</total><data>");
    const QString tail = QStringLiteral("</data><more>kept</more></root>");
    struct Case {
        const char* name;
        QString text;
        qsizetype limit;
        QString expected;
        // The rows removed, which CapReplyRows returns: nine rows with a limit of 5 give 4. Where
        // it is 0, the expected text equals the input.
        qsizetype cut;
    };
    // In the markup case the limit is 1: the closing row tag inside CDATA does not end the first
    // row, the comment does not end the data, and the two empty rows are the 2 cut, the comment
    // before them going too. A text that ends before its data element closes stays whole, even
    // with more rows than the limit.
    const Case cases[] = {
        {"fewer rows than the limit", head + DataRows(3) + tail, 5, head + DataRows(3) + tail, 0},
        {"exactly the limit", head + DataRows(5) + tail, 5, head + DataRows(5) + tail, 0},
        {"more rows: the first ones stay", head + DataRows(9) + tail, 5, head + DataRows(5) + tail, 4},
        {"a limit of none", head + DataRows(2) + tail, 0, head + tail, 2},
        {"rows holding markup, empty rows and a comment",
         head + QStringLiteral("<row a=\"x>y\"><b><![CDATA[</row>]]></b></row><!-- </data> --><row/><row/>") + tail, 1,
         head + QStringLiteral("<row a=\"x>y\"><b><![CDATA[</row>]]></b></row>") + tail, 2},
        {"no data", QStringLiteral("<root><total>1</total></root>"), 1, QStringLiteral("<root><total>1</total></root>"),
         0},
        {"an empty data", QStringLiteral("<root><data/></root>"), 1, QStringLiteral("<root><data/></root>"), 0},
        {"a data deeper down is not the page's",
         QStringLiteral("<root><x><data>") + DataRows(3) + QStringLiteral("</data></x></root>"), 1,
         QStringLiteral("<root><x><data>") + DataRows(3) + QStringLiteral("</data></x></root>"), 0},
        {"cut short: left alone", head + DataRows(3), 1, head + DataRows(3), 0},
        {"a tag cut short: left alone", head + DataRows(3) + QStringLiteral("<row a=\"x"), 1,
         head + DataRows(3) + QStringLiteral("<row a=\"x"), 0},
        // Characters of several bytes in the UTF-8 form: white space after
        // the name, in quotes and in the rows on both sides of the cut.
        {"characters of several bytes",
         QStringLiteral("<root><data\u00A0a='\u044F>'><row>\u044F\U0001F600</row><row a=\"\u2028>\"/>"
                        "<row>\u3000</row></data></root>"),
         1, QStringLiteral("<root><data\u00A0a='\u044F>'><row>\u044F\U0001F600</row></data></root>"), 2},
        {"a name going on in a character of several bytes is not data",
         QStringLiteral("<root><data\u044F>") + DataRows(3) + QStringLiteral("</data\u044F></root>"), 1,
         QStringLiteral("<root><data\u044F>") + DataRows(3) + QStringLiteral("</data\u044F></root>"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CapReplyRows edits its argument in place, so it gets a copy and the case keeps its text
        // for the byte pass.
        QString text = c.text;
        EXPECT_EQ(Bus::CapReplyRows(text, c.limit), c.cut);
        EXPECT_EQ(text, c.expected);
        // The same cut from the UTF-8 bytes, where the Communicator makes it.
        QByteArray bytes = c.text.toUtf8();
        EXPECT_EQ(Bus::CapReplyRows(bytes, c.limit), c.cut);
        EXPECT_EQ(QString::fromUtf8(bytes), c.expected);
    }
}

// A server that answers a page with far more rows than asked.
class ListReplyCapTest : public ListTest {
protected:
    // Replaces the readGridXml action with one fixed reply that ignores the limit asked for. With
    // cellChars 0 the f0 cell holds the row index, one less than its _id; otherwise it holds that
    // many x's. Rows fill only f0 and f1, however many columns the header names.
    void ServeRows(int rows, int columns = 2, qsizetype cellChars = 0)
    {
        QString header;
        // The columns are marked editable, so the update refused in the cell test is not down to a
        // read-only column.
        for (int c = 0; c < columns; ++c)
            header += QStringLiteral(
                          "<row><name>f%1</name><fieldname>f%1</fieldname><type>text</type>"
                          "<readonly>0</readonly></row>")
                          .arg(c);
        const QString big = cellChars ? QString(cellChars, u'x') : QString();
        QString data;
        data.reserve(rows * 40);
        for (int i = 0; i < rows; ++i)
            data += QStringLiteral("<row><_id>%1</_id><f0>%2</f0><f1>v</f1></row>")
                        .arg(i + 1)
                        .arg(big.isEmpty() ? QString::number(i) : big);
        const QString reply = QStringLiteral("<root><grid><id>30</id></grid><header>") + header +
                              QStringLiteral("<filter></filter></header><total>%1</total><data>").arg(rows) + data +
                              QStringLiteral("</data></root>");
        const QByteArray bytes = reply.toUtf8();
        // The handler holds its own copy of the bytes, since it answers requests after this method
        // has returned.
        server.SetAction(QStringLiteral("readGridXml"),
                         [bytes](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
                             return TestServer::ReplyPlan::Data(bytes);
                         });
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const ModalRequest& r : ModalSeam::Shown())
            if (r.kind == u"message") texts << r.text;
        return texts;
    }
};

TEST_F(ListReplyCapTest, APageOfManyRowsShowsThePageAskedForAndSaysSoOnce)
{
    system->translations[QStringLiteral("list_reply_cut")] = QStringLiteral("%1 rows where %2 were asked");
    ServeRows(20000);
    CGridContainer* list = MakeList();
    ModalSeam::ClearShown();
    list->SetFolder(kNews, XmlElement(), 0);
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(list->LastRows().size(), size_t(CGridContainer::kPageSize));
    // Row index 499 is the last of the page and carries its own index as text, so the 500 rows
    // kept are the first ones.
    EXPECT_EQ(CellText(list, 499, 0), QStringLiteral("499"));
    const XmlElement* data = list->LastReply().Find(QStringLiteral("data"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ChildCount(), CGridContainer::kPageSize) << "the reply kept holds the page only";
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages().front(), QStringLiteral("20000 rows where 500 were asked"));
    // A notice, not an error: the rows shown are the page asked for.
    for (const ModalRequest& r : ModalSeam::Shown())
        if (r.kind == u"message") {
            EXPECT_EQ(r.caption, Main::GetTranslation(QStringLiteral("notice")));
            EXPECT_NE(r.caption, Main::GetTranslation(QStringLiteral("error")));
            EXPECT_EQ(r.style & MB_ICONMASK, unsigned(MB_ICONINFORMATION));
        }

    // The next page of the same server: said once is enough.
    DataStruct refresh = MakeCommand(u"Refresh");
    HostBus::BusSend(list->OwnHandle(), &refresh, nullptr);
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(list->LastRows().size(), size_t(CGridContainer::kPageSize));
    // The messages were not cleared after the first load, so a count of 1 means the refresh added
    // none.
    EXPECT_EQ(Messages().size(), 1);
}

TEST_F(ListReplyCapTest, ColumnsAndCellsAreCappedAndACutCellIsNotWrittenBack)
{
    ServeRows(2, Main::kMaxListColumns + 40, Main::kMaxCellChars + 10);
    CGridContainer* list = MakeList();
    list->SetFolder(kNews, XmlElement(), 0);
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(list->LastColumns().size(), size_t(Main::kMaxListColumns));
    const QString shown = CellText(list, 0, 0);
    // The one character more is the ellipsis that marks the cut.
    EXPECT_EQ(shown.size(), Main::kMaxCellChars + 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));

    // Both records are emptied after the load, so the checks below see only what the update
    // causes.
    server.ClearLog();
    errorBoxes.clear();
    // Sends the shortened cell back as an edit would. Its text is no longer the full value, so
    // storing it would lose the end of the field: the list must answer -1, show one error box and
    // send no writeDocument.
    GridCell cell = list->LastRows().at(0).at(0);
    cell.column = 0;
    DataStruct d = MakeCommand(u"UpdateItem");
    d.payload = &cell;
    DataStruct out = MakeCommand(u"UpdateItem");
    HostBus::BusSend(list->OwnHandle(), &d, &out);
    EXPECT_EQ(out.value, -1);
    EXPECT_EQ(errorBoxes.size(), 1);
    for (const TestServer::LoggedRequest& r : server.Log()) EXPECT_NE(r.Action(), QStringLiteral("writeDocument"));
}

}  // namespace
