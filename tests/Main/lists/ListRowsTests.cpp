// How a grid reply becomes columns and rows, and the two bars of a list:
// the search box and the page navigator. No server here.
#include "Main/lists/GridContainer.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Feeds a reply straight to ApplyData, with no owner, session or request behind it. A null images
// argument leaves the list without shared pictures; otherwise the caller's map must live as long
// as the list uses it, as only its address is passed.
std::unique_ptr<CGridContainer> Apply(const QString& header, const QString& rows, const std::map<int, int>* images)
{
    auto list = std::make_unique<CMainDocumentGridContainer>();
    // Static because the returned list was given its address, and local because a QPixmap may only
    // be made once the application object exists.
    static const QList<QPixmap> pictures{QPixmap(16, 16)};
    if (images) list->SetSharedImages(&pictures, images);
    list->ApplyData(XmlElement(QStringLiteral("<root><grid><id>30</id></grid><header>") + header +
                               QStringLiteral("<filter></filter></header><total>1</total><data>") + rows +
                               QStringLiteral("</data></root>")));
    return list;
}

// The tests name columns by their place here: 0 text, 1 datetime, 2 select, 3 checkbox. The
// select's script gives one choice a line, value before the colon and label after it, so 2 shows
// as Two.
const QString kColumns = QStringLiteral(
    "<row><name>t</name><fieldname>t</fieldname><type>text</type></row>"
    "<row><name>d</name><fieldname>d</fieldname><type>datetime</type><dateformat>%yyyy</dateformat></row>"
    "<row><name>s</name><fieldname>s</fieldname><type>select</type><script>1:One\n2:Two</script></row>"
    "<row><name>c</name><fieldname>c</fieldname><type>checkbox</type></row>");

TEST(ListRows, CellsFollowTheirColumnTypeColoursAndPictures)
{
    // One map from number to picture index serves types, documents and explicit pictures alike.
    // For a row with _type 1001 and _id 200, an _image of 40 gives 9 and an _image of 1 gives 7,
    // the entry of the _id. The row with _image 0 gives 5, the entry of its type.
    const std::map<int, int> images{{1001, 5}, {200, 7}, {40, 9}};
    struct Case {
        const char* what;
        QString row;
        int column;
        QString text;
        // The number behind the cell: the leading digits of a text (42x gives 42, abc gives 0),
        // the raw value of a select even when no choice matches it (7), and 1 or 0 for a check
        // box.
        int sortValue;
        // Colours hold red in the lowest byte, the reverse of the reply's notation: #ff0000
        // becomes 0x0000FF and #0000ff becomes 0xFF0000. In #zz00ff the two odd digits count as 0,
        // which leaves blue alone, 0xFF0000. With no colour given the text is 0, while the
        // background is kSystemColour.
        std::int32_t textColor;
        std::int32_t background;
        int imageIndex;
        int id;
    };
    // clang-format off
    const Case cases[] = {
        {"a text cell", QStringLiteral("<row><_id>5</_id><_type>1001</_type><t>abc</t></row>"), 0, QStringLiteral("abc"), 0,
         0, kSystemColour, 5, 5},
        {"a number text sorts by its value", QStringLiteral("<row><_id>5</_id><t>42x</t></row>"), 0, QStringLiteral("42x"), 42,
         0, kSystemColour, 0, 5},
        {"datetime 0 shows nothing", QStringLiteral("<row><_id>5</_id><d>0</d></row>"), 1, QString(), 0, 0, kSystemColour, 0, 5},
        {"a select value among the choices", QStringLiteral("<row><_id>5</_id><s>2</s></row>"), 2, QStringLiteral("Two"), 2, 0,
         kSystemColour, 0, 5},
        {"a select value not among them keeps its value", QStringLiteral("<row><_id>5</_id><s>7</s></row>"), 2, QString(), 7, 0,
         kSystemColour, 0, 5},
        {"a check box", QStringLiteral("<row><_id>5</_id><c>on</c></row>"), 3, QString(), 1, 0, kSystemColour, 0, 5},
        {"an empty check box", QStringLiteral("<row><_id>5</_id><c></c></row>"), 3, QString(), 0, 0, kSystemColour, 0, 5},
        {"cell colours win over the row's", QStringLiteral("<row color=\"#00ff00\" bgcolor=\"#0000ff\"><_id>5</_id>"
                                                           "<t color=\"#ff0000\">x</t></row>"),
         0, QStringLiteral("x"), 0, 0x0000FF, 0xFF0000, 0, 5},
        {"a cell colour without # takes the row's", QStringLiteral("<row color=\"#00ff00\"><_id>5</_id><t color=\"ff0000\">x</t></row>"),
         0, QStringLiteral("x"), 0, 0x00FF00, kSystemColour, 0, 5},
        {"a row colour without # is black", QStringLiteral("<row color=\"00ff00\"><_id>5</_id><t>x</t></row>"), 0,
         QStringLiteral("x"), 0, 0, kSystemColour, 0, 5},
        {"an odd digit counts as 0", QStringLiteral("<row><_id>5</_id><t color=\"#zz00ff\">x</t></row>"), 0, QStringLiteral("x"), 0,
         0xFF0000, kSystemColour, 0, 5},
        {"_image above 1 picks its own picture", QStringLiteral("<row><_id>200</_id><_type>1001</_type><_image>40</_image></row>"),
         0, QString(), 0, 0, kSystemColour, 9, 200},
        {"_image 1: the document's own picture", QStringLiteral("<row><_id>200</_id><_type>1001</_type><_image>1</_image></row>"),
         0, QString(), 0, 0, kSystemColour, 7, 200},
        {"_image 0: the type's picture", QStringLiteral("<row><_id>201</_id><_type>1001</_type><_image>0</_image></row>"), 0,
         QString(), 0, 0, kSystemColour, 5, 201},
        {"a row without _id gets its index", QStringLiteral("<row><t>x</t></row>"), 0, QStringLiteral("x"), 0, 0, kSystemColour,
         0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = Apply(kColumns, c.row, &images);
        ASSERT_EQ(list->LastRows().size(), 1u);
        const GridCell& cell = list->LastRows()[0].at(size_t(c.column));
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.sortValue, c.sortValue);
        EXPECT_EQ(cell.textColor, c.textColor);
        EXPECT_EQ(cell.background, c.background);
        EXPECT_EQ(cell.imageIndex, c.imageIndex);
        EXPECT_EQ(cell.key.id, c.id);
        EXPECT_EQ(cell.key.source, -1);
    }
}

// Adds a fifth column to the shared four and checks what the list derives from header and rows. A
// datetime column takes the kind kColumnText like a plain text one, and a column's desc becomes
// its caption.
TEST(ListRows, ColumnsTakeTheirKindAlignmentChoicesAndStyles)
{
    auto list = Apply(
        kColumns + QStringLiteral("<row><name>p</name><type>image</type><align>right</align><readonly>0</readonly>"
                                  "<width>77</width><desc>Pic</desc></row>"),
        QStringLiteral("<row><_id>3</_id><t hint=\"tip\" style=\"bold italic\">x</t><d>86400</d></row>"
                       "<row><_id>4</_id><t style=\"italic\">y</t></row>"),
        nullptr);
    const auto& cols = list->LastColumns();
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[0].type, kColumnText);
    EXPECT_EQ(cols[1].type, kColumnText);
    EXPECT_EQ(cols[2].type, kColumnChoice);
    EXPECT_EQ(cols[3].type, kColumnCheckBox);
    EXPECT_EQ(cols[4].type, kColumnPicture);
    EXPECT_EQ(cols[4].alignment, kAlignRight);
    EXPECT_EQ(cols[4].readOnly, 0);
    EXPECT_EQ(cols[0].readOnly, 1) << "no readonly: read-only";
    EXPECT_EQ(cols[4].width, 77);
    EXPECT_EQ(cols[4].caption, QStringLiteral("Pic"));
    EXPECT_EQ(cols[1].imageWidth, 0);
    // Choices are looked up by column index, so 2 is the select column, and they keep the order of
    // the script.
    ASSERT_EQ(list->LastChoices().at(2).size(), 2u);
    EXPECT_EQ(list->LastChoices().at(2)[1].text, QStringLiteral("Two"));
    const GridRow& first = list->LastRows()[0];
    EXPECT_EQ(first[0].tooltip, QStringLiteral("tip"));
    EXPECT_EQ(first[0].fontStyle, kFontBoldItalic);
    // 86400 seconds is one day after the start of 1970, and the column's format shows only the
    // year. A value of 0 would not do here, as it shows nothing.
    EXPECT_EQ(first[1].text, QStringLiteral("1970"));
    EXPECT_EQ(list->LastRows()[1][0].fontStyle, kFontItalic);
    EXPECT_EQ(first[0].imageIndex, 1) << "without the window's map: picture 1";
    EXPECT_EQ(list->GridTemplateId(), 30);

    // An empty reply: template 0, no columns and no rows.
    list->ApplyData(XmlElement());
    EXPECT_EQ(list->GridTemplateId(), 0);
    EXPECT_TRUE(list->LastColumns().empty());
    EXPECT_TRUE(list->LastRows().empty());
}

TEST(ListRows, AnUnchangedHeaderKeepsTheColumnsAndReplacesTheRows)
{
    auto list = Apply(kColumns, QStringLiteral("<row><_id>1</_id><t>a</t></row>"), nullptr);
    // Keeps the address of the column storage instead of a copy, because columns built again from
    // the same header would compare equal.
    const ColumnDef* before = list->LastColumns().data();
    list->ApplyData(
        XmlElement(QStringLiteral("<root><grid><id>30</id></grid><header>") + kColumns +
                   QStringLiteral("<filter></filter></header><total>1201</total><data><row><_id>2</_id><t>b</t></row>"
                                  "</data></root>")));
    EXPECT_EQ(list->LastColumns().data(), before) << "the columns were not built again";
    EXPECT_EQ(list->LastRows()[0][0].text, QStringLiteral("b"));
    // 1201 rows at 500 a page fill two pages and leave 201 for a third. The navigator must get the
    // same count, as it limits its pages by it.
    EXPECT_EQ(list->PageCount(), 3);
    EXPECT_EQ(list->Navigator()->pageCount, 3);
}

// ---- the bars ----

struct Sent {
    QList<int> ids;
};

class BarTest : public ::testing::Test {
protected:
    // Keyboard focus needs an active window, and the activation arrives as an event, so the queue
    // is run before a test relies on focus.
    void Show(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        QCoreApplication::processEvents();
    }
};

// Types into the page box and presses Return. On page 2 of 5, a 7 is clamped to 5 and sent once;
// on page 5 it ends on the same page yet still sends a message, while typing the current number 2
// sends none. Text that is no number, and 0, put the current page back.
TEST_F(BarTest, TypedPageIsClampedCommittedOnceAndSelected)
{
    struct Case {
        const char* what;
        int page, count;
        const char* typed;
        int shown;
        int messages;
    };
    // clang-format off
    const Case cases[] = {
        {"page 2 of 5, 7 typed", 2, 5, "7", 5, 1},
        {"page 5 of 5, 7 typed: still a message", 5, 5, "7", 5, 1},
        {"page 2 of 5, 3 typed", 2, 5, "3", 3, 1},
        {"page 2 of 5, the same page", 2, 5, "2", 2, 0},
        {"page 2 of 5, no number", 2, 5, "abc", 2, 0},
        {"page 2 of 5, 0 typed", 2, 5, "0", 2, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPagesControl pages;
        QList<int> sent;
        QObject::connect(&pages, &CPagesControl::Command, [&](int id) { sent << id; });
        pages.pageCount = c.count;
        pages.SetPage(c.page);
        Show(&pages);
        pages.edit->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(pages.edit->hasFocus());
        EXPECT_EQ(pages.edit->text(), QString::number(c.page)) << "focus shows the bare number";
        pages.edit->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(pages.edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(pages.currentPage, c.shown);
        // Builds a list of that many kCmdPageChanged values, empty for 0, so the count and the id
        // are checked together.
        EXPECT_EQ(sent, QList<int>(c.messages, kCmdPageChanged));
        EXPECT_EQ(pages.edit->text(), QString::number(c.shown));
        EXPECT_EQ(pages.edit->selectedText(), QString::number(c.shown));
    }
}

// Escape drops the typed 4: the box returns to page 2 with its number selected, and no command
// goes out.
TEST_F(BarTest, EscRestoresThePageAndSendsNothing)
{
    CPagesControl pages;
    QList<int> sent;
    QObject::connect(&pages, &CPagesControl::Command, [&](int id) { sent << id; });
    pages.pageCount = 5;
    pages.SetPage(2);
    Show(&pages);
    pages.edit->setFocus();
    QCoreApplication::processEvents();
    pages.edit->setText(QStringLiteral("4"));
    QTest::keyClick(pages.edit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(pages.currentPage, 2);
    EXPECT_EQ(pages.edit->text(), QStringLiteral("2"));
    EXPECT_EQ(pages.edit->selectedText(), QStringLiteral("2"));
    EXPECT_TRUE(sent.isEmpty());
}

// First and previous do nothing on page 1, next and last do nothing on the last page, and with one
// page all four are inert. Elsewhere a click moves the page and sends one command: next on page 3
// of 5 gives 4.
TEST_F(BarTest, ButtonsMoveWithinThePagesAndAreInertAtTheEnds)
{
    struct Case {
        const char* what;
        int page, count;
        int button;  // 0 first, 1 previous, 2 next, 3 last
        int after;
        int messages;
    };
    // clang-format off
    const Case cases[] = {
        {"one page: first", 1, 1, 0, 1, 0}, {"one page: previous", 1, 1, 1, 1, 0},
        {"one page: next", 1, 1, 2, 1, 0},  {"one page: last", 1, 1, 3, 1, 0},
        {"last page: next", 5, 5, 2, 5, 0}, {"last page: last", 5, 5, 3, 5, 0},
        {"page 1: first", 1, 5, 0, 1, 0},   {"page 1: previous", 1, 5, 1, 1, 0},
        {"page 3: next", 3, 5, 2, 4, 1},    {"page 3: previous", 3, 5, 1, 2, 1},
        {"page 3: first", 3, 5, 0, 1, 1},   {"page 3: last", 3, 5, 3, 5, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPagesControl pages;
        QList<int> sent;
        QObject::connect(&pages, &CPagesControl::Command, [&](int id) { sent << id; });
        pages.pageCount = c.count;
        pages.SetPage(c.page);
        // The order must match the numbers used in the button field of the cases.
        CFlatButton* buttons[] = {pages.firstButton, pages.prevButton, pages.nextButton, pages.lastButton};
        buttons[c.button]->click();
        EXPECT_EQ(pages.currentPage, c.after);
        EXPECT_EQ(sent.size(), c.messages);
        // Without focus the box shows more than the bare number. The space after it keeps page 1
        // from matching a text that starts with 10.
        EXPECT_TRUE(pages.edit->text().startsWith(QString::number(c.after) + u' ')) << pages.edit->text().toStdString();
    }
}

// Return in an empty box still sends the command, and the go button sends the same one, so a
// receiver cannot tell the two apart by id.
TEST_F(BarTest, SearchBoxSendsOnEnterEvenWhenEmptyAndOnGo)
{
    CFindControl find;
    QList<int> sent;
    QObject::connect(&find, &CFindControl::Command, [&](int id) { sent << id; });
    Show(&find);
    find.edit->setFocus();
    QTest::keyClick(find.edit, Qt::Key_Return);
    EXPECT_EQ(sent, QList<int>{kCmdSearch});
    find.goButton->click();
    // The extra brackets keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(sent, (QList<int>{kCmdSearch, kCmdSearch}));
    EXPECT_TRUE(find.filterButton->isHidden());
    EXPECT_FALSE(find.goButton->normal.isNull());
}

}  // namespace
