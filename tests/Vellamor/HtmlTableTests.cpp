// Tables in the HTML field: the table and cell dialogs on their own, and
// the table operations on real pages, read back row by row.
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/controls/TableProperties.h"
#include "Vellamor/html/EditTable.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/PageGuard.h"
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <memory>

namespace {
using HtmlTest::AppEval;

// Runs the table and cell dialogs alone, then the table operations on live pages, and compares the
// HTML or the cells that come out. Dialogs are answered by a ModalSeam responder, which each
// fixture clears before its own teardown since responders hold test locals by reference. The page
// tests load a field with Make, turn an element into a number with Handle, pass that number to the
// field's table operations and read the result back with Rows or Eval. A handle belongs to the
// page it was taken on, so it is looked up after Make. Missing controls give marker values here,
// so a wrong id fails a comparison and does not crash.
QString EditText(QDialog* d, int id)
{
    auto* e = qobject_cast<QLineEdit*>(ModalSeam::Control(d, id));
    return e ? e->text() : QStringLiteral("<no edit>");
}
// -99 marks a missing combo box, because -1 is what QComboBox itself reports when nothing is
// selected.
int ComboIndex(QDialog* d, int id)
{
    auto* c = qobject_cast<QComboBox*>(ModalSeam::Control(d, id));
    return c ? c->currentIndex() : -99;
}
bool Enabled(QDialog* d, int id)
{
    QWidget* w = ModalSeam::Control(d, id);
    return w && w->isEnabled();
}

// ---------------------------------------------------------------- the dialogs alone

class TableDialogs_ : public BusTest {
protected:
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        BusTest::TearDown();
    }
};

// Pins the defaults of a new table: two rows, two columns, border 0 and a width of 100 percent.
// Fields that open empty, such as height or class, add no attribute.
TEST_F(TableDialogs_, NewTableLeftAsOpened)
{
    CTableProperties dialog;
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK));
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.resultHtml, QStringLiteral("<TABLE BORDER=\"0\" WIDTH=\"100%\"><TR><TD> </TD><TD> </TD></TR>"
                                                "<TR><TD> </TD><TD> </TD></TR></TABLE>"));
}

TEST_F(TableDialogs_, NewTableFromTheFields)
{
    struct Case {
        const char* name;
        std::function<void(QDialog*)> fill;
        QString html;
    };
    using D = CTableProperties;
    // Builds a fill step for one field. The returned lambda copies id and text because it runs
    // later, when the dialog is open; the text pointer stays valid since the callers pass string
    // literals.
    auto set = [](int id, const char* text) {
        return [id, text](QDialog* d) { ModalSeam::SetControlText(d, id, QString::fromUtf8(text)); };
    };
    // clang-format off
    const Case cases[] = {
        {"a caption is text", set(D::kCaptionId, "<b>&\""),
         u"<TABLE BORDER=\"0\" WIDTH=\"100%\"><CAPTION>&lt;b&gt;&amp;&quot;</CAPTION><TR><TD> </TD><TD> </TD></TR>"
         "<TR><TD> </TD><TD> </TD></TR></TABLE>"_qs},
        {"every attribute in order", [](QDialog* d) {
             // The fields are filled in another order than the attributes appear in the expected
             // HTML, so the order of the output comes from the dialog and not from the order of
             // entry.
             ModalSeam::SetControlText(d, D::kRowsId, u"1"_qs);
             ModalSeam::SetControlText(d, D::kColumnsId, u"1"_qs);
             ModalSeam::SetControlText(d, D::kWidthId, u"300"_qs);
             // Unit 0 means pixels, so 300 is written bare; with unit 1, as in the default table,
             // a percent sign follows the number.
             ModalSeam::SelectControlItem(d, D::kUnitId, 0);
             ModalSeam::SetControlText(d, D::kHeightId, u"40"_qs);
             ModalSeam::SetControlText(d, D::kBorderId, u"1"_qs);
             ModalSeam::SetControlText(d, D::kBackColourId, u"#ff0000"_qs);
             ModalSeam::SetControlText(d, D::kClassId, u"grid"_qs);
             // The quotes must come out as &quot;, or they would end the STYLE attribute early.
             ModalSeam::SetControlText(d, D::kStyleId, u"color: \"x\""_qs);
             ModalSeam::SetControlText(d, D::kSpacingId, u"2"_qs);
             ModalSeam::SetControlText(d, D::kPaddingId, u"3"_qs);
             ModalSeam::SelectControlItem(d, D::kAlignId, 2);
         },
         u"<TABLE BGCOLOR=\"#ff0000\" CLASS=\"grid\" STYLE=\"color: &quot;x&quot;\" BORDER=\"1\" WIDTH=\"300\" "
         "HEIGHT=\"40\" CELLSPACING=\"2\" CELLPADDING=\"3\" ALIGN=\"CENTER\"><TR><TD> </TD></TR></TABLE>"_qs},
        {"align none and no width", [](QDialog* d) {
             ModalSeam::SetControlText(d, D::kRowsId, u"1"_qs);
             ModalSeam::SetControlText(d, D::kColumnsId, u"1"_qs);
             // An empty width drops the WIDTH attribute altogether, and align entry 0 likewise
             // writes no ALIGN.
             ModalSeam::SetControlText(d, D::kWidthId, QString());
             ModalSeam::SelectControlItem(d, D::kAlignId, 0);
         },
         u"<TABLE BORDER=\"0\"><TR><TD> </TD></TR></TABLE>"_qs},
        {"no rows", set(D::kRowsId, "0"), u"<TABLE BORDER=\"0\" WIDTH=\"100%\"></TABLE>"_qs},
        {"no columns", [](QDialog* d) {
             // The row count keeps its default of 2, so two empty rows remain. With no rows, by
             // contrast, the table element is empty.
             ModalSeam::SetControlText(d, D::kColumnsId, u"0"_qs);
         },
         u"<TABLE BORDER=\"0\" WIDTH=\"100%\"><TR></TR><TR></TR></TABLE>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableProperties dialog;
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, c.fill));
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.resultHtml, c.html);
    }
}

// The cases mark the limits from both sides: 501 rows or 101 columns are too many, and so are 500
// x 21 = 10500 cells, while 500 x 20 and 100 x 100, both 10000 cells, still pass. The twenty-digit
// count does not fit in 64 bits and must be refused, not wrapped to a small number.
TEST_F(TableDialogs_, TooLargeANewTableIsRefused)
{
    struct Case {
        const char* rows;
        const char* columns;
        bool refused;
    };
    // clang-format off
    const Case cases[] = {
        {"99999", "999", true}, {"501", "1", true}, {"1", "101", true}, {"500", "21", true},
        {"500", "20", false}, {"100", "100", false}, {"99999999999999999999", "1", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " x " + c.columns);
        CTableProperties dialog;
        int messages = 0;
        // Called twice for a refused size: first for the dialog, then, while OK is being pressed,
        // for the message about the size. The count of messages shows that the author is told
        // exactly once.
        ModalSeam::SetResponder([&](ModalRequest& r) -> int {
            if (r.kind == u"message") {
                ++messages;
                EXPECT_EQ(r.text, u"table_too_large"_qs);
                return IDOK;
            }
            ModalSeam::SetControlText(r.dialog, CTableProperties::kRowsId, QString::fromLatin1(c.rows));
            ModalSeam::SetControlText(r.dialog, CTableProperties::kColumnsId, QString::fromLatin1(c.columns));
            const int ended = ModalSeam::PressButton(r.dialog, IDOK);
            // -1 means the refused dialog is still open. Answering IDCANCEL ends it, so DoModal
            // returns and the result can be compared.
            return ended == -1 ? IDCANCEL : ended;
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(result == IDOK, !c.refused);
        EXPECT_EQ(messages, c.refused ? 1 : 0);
        // A refused dialog must leave no HTML behind, so a caller that looks at resultHtml finds
        // nothing to insert.
        EXPECT_EQ(dialog.resultHtml.isEmpty(), c.refused);
    }
}

// Shows how stored sizes are taken apart for display: "50%" becomes 50 with unit 1, "120" stays
// 120 with unit 0. Without a width the unit is percent, but "auto" has no number and shows an
// empty field with pixels. A new table ignores the width it was given and opens with 100 percent.
TEST_F(TableDialogs_, OpeningShowsNumbersAndUnits)
{
    struct Case {
        const char* name;
        bool newTable;
        QString width, height;
        QString shownWidth, shownHeight;
        int unit;
    };
    // clang-format off
    const Case cases[] = {
        {"percent",             false, u"50%"_qs,  u"20px"_qs, u"50"_qs,  u"20"_qs, 1},
        {"pixels",              false, u"120"_qs,  QString(),  u"120"_qs, QString(), 0},
        {"no width is percent", false, QString(),  QString(),  QString(), QString(), 1},
        {"no number",           false, u"auto"_qs, QString(),  QString(), QString(), 0},
        {"a new table",         true,  u"120"_qs,  QString(),  u"100"_qs, QString(), 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableProperties dialog;
        dialog.newTable = c.newTable;
        dialog.width = c.width;
        dialog.height = c.height;
        // The checks run inside the responder because the controls have to be read while the
        // dialog is open.
        ModalSeam::SetResponder([&](ModalRequest& r) {
            EXPECT_EQ(EditText(r.dialog, CTableProperties::kWidthId), c.shownWidth);
            EXPECT_EQ(EditText(r.dialog, CTableProperties::kHeightId), c.shownHeight);
            EXPECT_EQ(ComboIndex(r.dialog, CTableProperties::kUnitId), c.unit);
            // Rows and border are not set by the test, so 2 and 0 are the dialog object's own
            // defaults, for an existing table as well.
            EXPECT_EQ(EditText(r.dialog, CTableProperties::kRowsId), u"2"_qs);
            EXPECT_EQ(EditText(r.dialog, CTableProperties::kBorderId), u"0"_qs);
            // An existing table's counts are shown but cannot change here.
            EXPECT_EQ(Enabled(r.dialog, CTableProperties::kRowsId), c.newTable);
            EXPECT_EQ(Enabled(r.dialog, CTableProperties::kColumnsId), c.newTable);
            EXPECT_EQ(qobject_cast<QComboBox*>(ModalSeam::Control(r.dialog, CTableProperties::kAlignId))->count(), 4);
            // Returned without pressing a button: the answer alone ends the modal run, and DoModal
            // reports it.
            return IDCANCEL;
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

TEST_F(TableDialogs_, CellDialogOpensWithNumbersAndUnit)
{
    CCellProperties dialog;
    dialog.width = u"50%"_qs;
    dialog.height = u"30px"_qs;
    dialog.align = 2;
    dialog.vAlign = 3;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        EXPECT_EQ(EditText(r.dialog, CCellProperties::kWidthId), u"50"_qs);
        EXPECT_EQ(EditText(r.dialog, CCellProperties::kHeightId), u"30"_qs);
        EXPECT_EQ(ComboIndex(r.dialog, CCellProperties::kUnitId), 1);
        EXPECT_EQ(ComboIndex(r.dialog, CCellProperties::kAlignId), 2);
        EXPECT_EQ(ComboIndex(r.dialog, CCellProperties::kVAlignId), 3);
        // Only the unit is changed, from percent to pixels; the number 50 stays as it is.
        ModalSeam::SelectControlItem(r.dialog, CCellProperties::kUnitId, 0);
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // After OK the width is a bare number and the unit stands apart in widthUnit. "50%" went in
    // and "50" with unit 0 comes out, so a caller has to use both to write the attribute.
    EXPECT_EQ(dialog.width, u"50"_qs);
    EXPECT_EQ(dialog.widthUnit, 0);
}

// Leading blanks and zeros go and whatever follows the digits is dropped: " 7px" gives 7 and "007"
// gives 7. Text that does not start with a number, a negative one included, gives an empty string.
// Too large a value stops at 2147483647, the largest 32-bit int.
TEST(TableDialogNumbers, LeadingNumber)
{
    // clang-format off
    const std::pair<QString, QString> cases[] = {
        {u"50%"_qs, u"50"_qs}, {u" 7px"_qs, u"7"_qs}, {u"auto"_qs, QString()}, {QString(), QString()},
        {u"007"_qs, u"7"_qs}, {u"99999999999999"_qs, u"2147483647"_qs}, {u"-5"_qs, QString()},
    };
    // clang-format on
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(TableDialogs::LeadingNumber(in), out);
    }
}

// ---------------------------------------------------------------- the field

class FieldView : public QWidget, public CTControlHost {
public:
    // Deletes the controls here, while the CTControlHost part of the view still exists. Left to
    // QWidget's destructor they would go later, since bases are destroyed in reverse order and the
    // host part goes first.
    ~FieldView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    QString GetHost() const override { return QStringLiteral("127.0.0.1:1"); }
};

// Builds the record a field is created from. The access entry is left out when empty, which gives
// an editable field; the tests pass "1" for a read-only one.
XmlElement FieldRecord(const QString& value, const QString& access)
{
    XmlElement r;
    r.Set(QStringLiteral("type"), QStringLiteral("7"));
    r.Set(QStringLiteral("code"), QStringLiteral("body"));
    r.Set(QStringLiteral("description"), QStringLiteral("Text"));
    r.Set(QStringLiteral("value"), value);
    r.Set(QStringLiteral("width"), QStringLiteral("100"));
    r.Set(QStringLiteral("height"), QStringLiteral("300"));
    if (!access.isEmpty()) r.Set(QStringLiteral("access"), access);
    return r;
}

// Each cell has a text of its own, so Handle can find it and Rows shows where it went. The
// paragraphs around the table give the page text that no table operation should touch.
const QString kTwoByTwo =
    u"<p>before</p><table><tbody><tr><td>a</td><td>b</td></tr>"
    "<tr><td>c</td><td>d</td></tr></tbody></table><p>after</p>"_qs;

// Holds one shown view and at most one field on it. A test may call Make repeatedly to start over
// with a fresh page.
class HtmlTables : public BusTest {
public:
    void SetUp() override
    {
        BusTest::SetUp();
        view = std::make_unique<FieldView>();
        view->resize(700, 400);
        view->show();
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        // The view's destructor deletes the field, so the pointer is cleared first and never left
        // dangling.
        field = nullptr;
        view.reset();
        BusTest::TearDown();
    }
    // Replaces the current field by one made from value and waits for its page. Handles taken
    // before the call belong to the old page and must not be used again.
    CTHTML* Make(const QString& value, const QString& access = QString())
    {
        // Deleting null is harmless, so the first call needs no special case.
        delete field;
        field = new CTHTML;
        const XmlElement record = FieldRecord(value, access);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns the field.
        EXPECT_EQ(field->Create(&record, 0, view.get()), 1);
        field->setGeometry(0, 0, 680, 300);
        field->show();
        // The wait is skipped when the field has no browser, since there is then no page to load.
        if (field->Browser()) {
            EXPECT_TRUE(field->WaitLoaded());
        }
        return field;
    }
    QVariant Eval(const QString& code) { return AppEval(field->Browser()->Page(), code); }
    QString Body() { return Eval(QStringLiteral("document.body.innerHTML")).toString(); }
    // A handle of the first element matching selector whose own text is text
    // (any text: empty).
    int Handle(const QString& selector, const QString& text = QString())
    {
        // A handle is an index into an array kept in the page. An element already listed gets its
        // old index back, so two lookups of one element compare equal; a new one is appended. The
        // comparison uses textContent, which includes the text of inner elements: an outer cell
        // holding a nested table matches only with all of that text. Without a match the result is
        // 0. Selector and text land inside single-quoted script strings, so they must not contain
        // a single quote or a backslash.
        return Eval(QStringLiteral("(function (s, t) {"
                                   "  var all = document.querySelectorAll(s);"
                                   "  for (var i = 0; i < all.length; i++) {"
                                   "    if (t !== '' && all[i].textContent !== t) continue;"
                                   "    var h = %1, k = h.indexOf(all[i]);"
                                   "    if (k < 0) { h.push(all[i]); k = h.length - 1; }"
                                   "    return k;"
                                   "  }"
                                   "  return 0;"
                                   "})('%2', '%3')")
                        .arg(EditWorld::HandleTable(), selector, text))
            .toInt();
    }
    // The rows of the table'th table as "a,b/2|c,d": cell texts, a span
    // after "/" when it is not 1.
    QString Rows(int table = 0)
    {
        return Eval(QStringLiteral("(function () {"
                                   "  var t = document.querySelectorAll('table')[%1];"
                                   "  if (!t) return '<none>';"
                                   "  return Array.prototype.map.call(t.rows, function (r) {"
                                   "    return Array.prototype.map.call(r.cells, function (c) {"
                                   "      return c.textContent.trim() + (c.colSpan !== 1 ? '/' + c.colSpan : '');"
                                   "    }).join(',');"
                                   "  }).join('|');"
                                   "})()")
                        .arg(table))
            .toString();
    }
    std::unique_ptr<FieldView> view;
    // Not owned through this pointer: the view deletes the field unless Make did so before.
    CTHTML* field = nullptr;
};

// Puts the caret after the sixth letter of "before", that is at the end of the first paragraph,
// and inserts a table there. Position is checked by document order, where bit 4 of
// compareDocumentPosition means that the argument follows.
TEST_F(HtmlTables, NewTableGoesInAtTheCaret)
{
    Make(u"<p>before</p><p>after</p>"_qs);
    ASSERT_TRUE(Eval(u"(function () { var p = document.querySelector('p'), r = document.createRange();"
                     " r.setStart(p.firstChild, 6); r.collapse(true);"
                     " getSelection().removeAllRanges(); getSelection().addRange(r); return true; })()"_qs)
                    .toBool());
    std::vector<QString> kinds;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        kinds.push_back(r.kind);
        ModalSeam::SetControlText(r.dialog, CTableProperties::kCaptionId, u"<b>"_qs);
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    field->OnCommand(CTHTML::kInsertTable, 0, nullptr);
    // Exactly one request of this kind: the table dialog opened once and no message came with it.
    ASSERT_EQ(kinds, std::vector<QString>{u"IDD_VELLAMOR_TABLE_PROPERTIES"_qs});
    EXPECT_EQ(Eval(u"document.querySelectorAll('table').length"_qs).toInt(), 1);
    EXPECT_EQ(Rows(), u",|,"_qs);
    // The caption must read "<b>" and have no child elements; a child would mean that the typed
    // text had been parsed as markup.
    EXPECT_EQ(Eval(u"(function () { var t = document.querySelector('table');"
                   " return [t.getAttribute('border'), t.getAttribute('width'), t.caption.textContent,"
                   "         t.caption.children.length].join(' '); })()"_qs)
                  .toString(),
              u"0 100% <b> 0"_qs);
    // At the caret: after the text before it, before the text after it.
    EXPECT_EQ(Eval(u"(function () { var t = document.querySelector('table');"
                   " var b = document.evaluate(\"//text()[.='before']\", document, null, 9, null).singleNodeValue;"
                   " var a = document.evaluate(\"//text()[.='after']\", document, null, 9, null).singleNodeValue;"
                   " return !!(b && a && (b.compareDocumentPosition(t) & 4) && (t.compareDocumentPosition(a) & 4));"
                   "})()"_qs)
                  .toBool(),
              true);
    EXPECT_TRUE(field->IsModified());
}

// Two ways to change nothing: an editable field opens the dialog once and is cancelled, a
// read-only field does not open it at all.
TEST_F(HtmlTables, InsertTableCancelledOrReadOnlyChangesNothing)
{
    for (const QString& access : {QString(), u"1"_qs}) {
        SCOPED_TRACE(access.toStdString());
        Make(u"<p>text</p>"_qs, access);
        int dialogs = 0;
        ModalSeam::SetResponder([&](ModalRequest&) {
            ++dialogs;
            return IDCANCEL;
        });
        const QString before = Body();
        field->OnCommand(CTHTML::kInsertTable, 0, nullptr);
        EXPECT_EQ(dialogs, access.isEmpty() ? 1 : 0);
        EXPECT_EQ(Body(), before);
    }
}

// With a table in the selection the same command edits that table and inserts no second one. The
// signs are a disabled row count, a table count still at 1, the new border on the old table and
// unchanged cells.
TEST_F(HtmlTables, TableButtonOnATableEditsIt)
{
    struct Case {
        const char* name;
        QString select;
    };
    // clang-format off
    const Case cases[] = {
        {"a selection across cells of a row",
         u"(function () { var c = document.querySelectorAll('td'), r = document.createRange();"
         " r.setStart(c[0].firstChild, 0); r.setEnd(c[1].firstChild, 1);"
         " getSelection().removeAllRanges(); getSelection().addRange(r); })()"_qs},
        {"the table itself selected",
         u"(function () { var r = document.createRange(); r.selectNode(document.querySelector('table'));"
         " getSelection().removeAllRanges(); getSelection().addRange(r); })()"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(kTwoByTwo);
        Eval(c.select);
        std::vector<QString> kinds;
        // Starts as true so that the later check fails if the responder never looked at the
        // dialog.
        bool rowsEnabled = true;
        ModalSeam::SetResponder([&](ModalRequest& r) {
            kinds.push_back(r.kind);
            rowsEnabled = Enabled(r.dialog, CTableProperties::kRowsId);
            ModalSeam::SetControlText(r.dialog, CTableProperties::kBorderId, u"3"_qs);
            return ModalSeam::PressButton(r.dialog, IDOK);
        });
        field->OnCommand(CTHTML::kInsertTable, 0, nullptr);
        ASSERT_EQ(kinds, std::vector<QString>{u"IDD_VELLAMOR_TABLE_PROPERTIES"_qs});
        EXPECT_FALSE(rowsEnabled);
        EXPECT_EQ(Eval(u"document.querySelectorAll('table').length"_qs).toInt(), 1);
        EXPECT_EQ(Eval(u"document.querySelector('table').getAttribute('border')"_qs).toString(), u"3"_qs);
        EXPECT_EQ(Rows(), u"a,b|c,d"_qs);
    }
}

// The return values do not share one convention: GetControlRange and GetSelectionRange give 0 on
// success and 1 when there is nothing to report, while SelectElement gives 1 on success.
TEST_F(HtmlTables, SelectionAccessors)
{
    Make(u"<p>x<img src=\"data:,\" id=\"i\">y</p>"_qs + kTwoByTwo);
    EditTable::Range range;
    int object = -1;
    // Exactly the image selected.
    Eval(
        u"(function () { var i = document.getElementById('i'), r = document.createRange(); r.selectNode(i);"
        " getSelection().removeAllRanges(); getSelection().addRange(r); })()"_qs);
    ASSERT_EQ(field->Tables().GetControlRange(object), 0);
    // Equal because Handle looks the image up in the page's list first and returns the index it
    // already has.
    EXPECT_EQ(object, Handle(u"img"_qs));
    ASSERT_EQ(field->Tables().GetSelectionRange(range), 0);
    EXPECT_EQ(range.parentTag, u"P"_qs);
    // A text selection holds no object; SelectElement selects a cell's text.
    EXPECT_EQ(field->Tables().SelectElement(Handle(u"td"_qs, u"c"_qs)), 1);
    EXPECT_EQ(Eval(u"getSelection().toString()"_qs).toString(), u"c"_qs);
    // The selection is now the text of a cell, so no object is selected, although a text range can
    // still be read.
    EXPECT_EQ(field->Tables().GetControlRange(object), 1);
    ASSERT_EQ(field->Tables().GetSelectionRange(range), 0);
    EXPECT_EQ(range.parentTag, u"TD"_qs);
    // No selection at all.
    Eval(u"getSelection().removeAllRanges()"_qs);
    EXPECT_EQ(field->Tables().GetSelectionRange(range), 1);
}

// Each case loads its own table, runs one operation and compares all rows. The common rule is that
// the rows keep covering the same number of columns, so a change in one row also adds, removes,
// widens or narrows cells in the others. Joining the first cell of a row changes nothing, as it
// has no left neighbour.
TEST_F(HtmlTables, CellOperations)
{
    struct Case {
        const char* name;
        QString html;
        std::function<void(HtmlTables&)> run;
        QString rows;
    };
    // The operations by the cell that holds text (the first such TD).
    auto on = [](void (HtmlFieldTables::*op)(int), QString text) {
        // The handle is looked up when the case runs and not when the table of cases is built,
        // because the page does not exist before Make.
        return [op, text](HtmlTables& t) { (t.field->Tables().*op)(t.Handle(u"td"_qs, text)); };
    };
    auto column = [](QString text, bool left) {
        return [text, left](HtmlTables& t) { t.field->Tables().InsertColumn(t.Handle(u"td"_qs, text), left); };
    };
    // Splitting the cell of span 3 leaves x with span 1 and gives the new cell the other 2, so the
    // row below needs no change. Splitting b in the plain table has no span to share out: its row
    // grows to three cells, and d below is widened to 2.
    const QString split3 =
        u"<table><tr><td colspan=\"3\">x</td></tr><tr><td>1</td><td>2</td><td>3</td></tr></table>"_qs;
    // Three columns, with x over the first two and q over the last two. A column left of y falls
    // inside q, which grows to 3, while the middle row gets a new cell. Deleting the column of x
    // takes two columns away: 1, 2 and p go and q shrinks to 1. Deleting the column of 2 narrows
    // both x and q by one.
    const QString wide =
        u"<table><tr><td colspan=\"2\">x</td><td>y</td></tr><tr><td>1</td><td>2</td><td>3</td></tr>"
        "<tr><td>p</td><td colspan=\"2\">q</td></tr></table>"_qs;
    // clang-format off
    const Case cases[] = {
        {"column left of b", kTwoByTwo, column(u"b"_qs, true), u"a,,b|c,,d"_qs},
        {"column right of a", kTwoByTwo, column(u"a"_qs, false), u"a,,b|c,,d"_qs},
        {"column left of b, deleted again", kTwoByTwo, [](HtmlTables& t) {
             // The new cell is empty and cannot be found by its text. The script takes the first
             // cell that follows another one, which is the cell just inserted, and deleting its
             // column must restore the original table.
             t.field->Tables().InsertColumn(t.Handle(u"td"_qs, u"b"_qs), true);
             t.field->Tables().DeleteColumn(t.Eval(u"(function () { var h = window.quorHandles;"
                                          " h.push(document.querySelector('td + td')); return h.length - 1; })()"_qs)
                                       .toInt());
         }, u"a,b|c,d"_qs},
        {"column over a wider cell", wide, column(u"y"_qs, true), u"x/2,,y|1,2,,3|p,q/3"_qs},
        {"row below a", kTwoByTwo, on(&HtmlFieldTables::InsertRowBelow, u"a"_qs), u"a,b|,|c,d"_qs},
        {"delete row of c", kTwoByTwo, on(&HtmlFieldTables::DeleteRow, u"c"_qs), u"a,b"_qs},
        {"join b with a", kTwoByTwo, on(&HtmlFieldTables::JoinCellLeft, u"b"_qs), u"ab/2|c,d"_qs},
        {"join the first cell", kTwoByTwo, on(&HtmlFieldTables::JoinCellLeft, u"a"_qs), u"a,b|c,d"_qs},
        {"join sums the spans", wide, on(&HtmlFieldTables::JoinCellLeft, u"y"_qs), u"xy/3|1,2,3|p,q/2"_qs},
        {"split a span of 3", split3, on(&HtmlFieldTables::SplitCell, u"x"_qs), u"x,/2|1,2,3"_qs},
        {"split b", kTwoByTwo, on(&HtmlFieldTables::SplitCell, u"b"_qs), u"a,b,|c,d/2"_qs},
        {"delete a column of span 2", wide, on(&HtmlFieldTables::DeleteColumn, u"x"_qs), u"y|3|q"_qs},
        {"delete the middle column", wide, on(&HtmlFieldTables::DeleteColumn, u"2"_qs), u"x,y|1,3|p,q"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.html);
        c.run(*this);
        EXPECT_EQ(Rows(), c.rows);
    }
}

// The new row repeats the alignment, the background, the colours and the column span of each cell,
// but not its class. The content is not copied either: each new cell holds a single line break.
TEST_F(HtmlTables, RowBelowCopiesTheCellLook)
{
    Make(
        u"<table><tr><td align=\"center\" bgcolor=\"#ff0000\" valign=\"top\" colspan=\"2\" "
        "background=\"x.png\" class=\"k\">a</td><td>b</td></tr></table>"_qs);
    field->Tables().InsertRowBelow(Handle(u"td"_qs, u"a"_qs));
    EXPECT_EQ(Eval(u"document.querySelector('table').rows[1].innerHTML"_qs).toString(),
              u"<td align=\"center\" background=\"x.png\" bgcolor=\"#ff0000\" valign=\"top\" colspan=\"2\"><br></td>"
              "<td><br></td>"_qs);
}

// Starts the operations from places an ordinary table does not offer. An element inside a cell
// stands for the cell around it, and a cell of a nested table affects the inner table alone. Where
// no cell in a row can be found, the page must stay exactly as it was.
TEST_F(HtmlTables, OddMarkupIsLeftWhole)
{
    struct Case {
        const char* name;
        QString html;
        QString setup;  // script run before (builds what the parser would not)
        QString selector, text;
        std::function<void(CTHTML*, int)> run;
        QString rows;  // of the first table
        bool bodyUnchanged;
    };
    auto split = [](CTHTML* f, int h) { f->Tables().SplitCell(h); };
    auto row = [](CTHTML* f, int h) { f->Tables().InsertRowBelow(h); };
    auto right = [](CTHTML* f, int h) { f->Tables().InsertColumn(h, false); };
    auto delRow = [](CTHTML* f, int h) { f->Tables().DeleteRow(h); };
    // The outer cell's text is "o1i1i2" when read as a whole, so looking for "i2" finds the inner
    // cell and not the outer one.
    const QString nested =
        u"<table><tr><td>o1<table><tr><td>i1</td><td>i2</td></tr></table></td><td>o2</td></tr>"
        "</table>"_qs;
    // clang-format off
    const Case cases[] = {
        {"outside any table", u"<p>text</p>"_qs + kTwoByTwo, QString(), u"p"_qs, u"text"_qs, split,
         u"a,b|c,d"_qs, true},
        {"an element inside a cell", u"<table><tr><td><b>bold</b></td><td>b</td></tr></table>"_qs, QString(),
         u"b"_qs, u"bold"_qs, split, u"bold,,b"_qs, false},
        {"a nested table's cell", nested, QString(), u"td"_qs, u"i2"_qs, split, u"o1i1i2,o2"_qs, false},
        {"rows right in the table", QString(),
         u"(function () { var t = document.createElement('table');"
         " t.innerHTML = ''; var r = t.appendChild(document.createElement('tr'));"
         " r.appendChild(document.createElement('td')).textContent = 'a';"
         " r.appendChild(document.createElement('td')).textContent = 'b';"
         " document.body.appendChild(t); })()"_qs,
         u"td"_qs, u"a"_qs, row, u"a,b|,"_qs, false},
        {"a row span", u"<table><tr><td rowspan=\"2\">a</td><td>b</td></tr><tr><td>d</td></tr></table>"_qs,
         QString(), u"td"_qs, u"b"_qs, right, u"a,b,|d"_qs, false},
        {"a cell without a row", QString(),
         u"(function () { var d = document.createElement('div');"
         " d.appendChild(document.createElement('td')).textContent = 'lone';"
         " document.body.appendChild(d); })()"_qs,
         u"td"_qs, u"lone"_qs, delRow, u"<none>"_qs, true},
        {"the table itself", kTwoByTwo, QString(), u"table"_qs, QString(), delRow, u"a,b|c,d"_qs, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.html.isEmpty() ? u"<p>x</p>"_qs : c.html);
        // These cases are built by script because the HTML parser would put a tbody around bare
        // rows and drop a cell that stands outside a table.
        if (!c.setup.isEmpty()) Eval(c.setup);
        // Taken after the setup script, so the comparison covers the operation alone.
        const QString before = Body();
        c.run(field, Handle(c.selector, c.text));
        EXPECT_EQ(Rows(), c.rows);
        if (c.bodyUnchanged) {
            EXPECT_EQ(Body(), before);
        }
    }
    // The nested table's cell split inside it; the outer table stays.
    Make(nested);
    field->Tables().SplitCell(Handle(u"td"_qs, u"i2"_qs));
    // Tables count in document order, so 0 is the outer and 1 the inner one. The outer text stays
    // the same because the new inner cell is empty.
    EXPECT_EQ(Rows(1), u"i1,i2,"_qs);
    EXPECT_EQ(Rows(0), u"o1i1i2,o2"_qs);
}

// Two reasons for an operation to do nothing: the handle's element has left the page, or the field
// is read-only. In the second part the handle is good, so the refusal comes from the access alone.
TEST_F(HtmlTables, StaleHandlesAndReadOnlyDoNothing)
{
    Make(kTwoByTwo);
    const int c = Handle(u"td"_qs, u"c"_qs);
    field->Tables().DeleteRow(c);
    ASSERT_EQ(Rows(), u"a,b"_qs);
    // The cell left the page with its row: its handle names nothing now.
    CTHTML* f = field;
    // Each operation gets the same stale handle in turn, and one comparison at the end covers them
    // all.
    f->Tables().DeleteRow(c);
    f->Tables().SplitCell(c);
    f->Tables().JoinCellLeft(c);
    f->Tables().DeleteColumn(c);
    f->Tables().InsertRowBelow(c);
    f->Tables().InsertColumn(c, true);
    EXPECT_EQ(Rows(), u"a,b"_qs);

    Make(kTwoByTwo, u"1"_qs);
    int dialogs = 0;
    // Would answer OK to any dialog, so a properties command that opened one on the read-only
    // field would show in the count.
    ModalSeam::SetResponder([&](ModalRequest&) {
        ++dialogs;
        return IDOK;
    });
    const int b = Handle(u"td"_qs, u"b"_qs);
    for (int id :
         {CTHTML::kCellAddLeft, CTHTML::kCellAddDown, CTHTML::kCellDeleteRow, CTHTML::kJoinLeft,
          CTHTML::kSplitHorizontally, CTHTML::kCellDeleteColumn, CTHTML::kTableProperties, CTHTML::kCellProperties})
        EXPECT_TRUE(field->Tables().RunTableCommand(id, b));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Rows(), u"a,b|c,d"_qs);
    // The return value says whether the id is a table command, not whether something changed: the
    // known ids gave true on a read-only field, and an unknown one gives false.
    EXPECT_FALSE(field->Tables().RunTableCommand(1999, b));
}

// ---------------------------------------------------------------- properties on the page

TEST_F(HtmlTables, TablePropertiesRoundTrip)
{
    // A case gives the start tag, a step run while the dialog is open, and the attributes expected
    // after OK. Most steps just check what is shown, so the result then tells what a plain OK does
    // to the table.
    struct Case {
        const char* name;
        QString table;  // start tag and caption
        std::function<void(QDialog*)> check;
        QString attributes;  // after OK: "width|style|align|caption" of the table
    };
    using D = CTableProperties;
    // clang-format off
    const Case cases[] = {
        {"width in percent", u"<table width=\"50%\">"_qs, [](QDialog* d) {
             EXPECT_EQ(EditText(d, D::kWidthId), u"50"_qs);
             EXPECT_EQ(ComboIndex(d, D::kUnitId), 1);
         }, u"50%|<none>||<none>"_qs},
        {"an inline width wins and goes", u"<table width=\"10\" style=\"width: 70%; color: red\">"_qs,
         [](QDialog* d) {
             // The inline 70% is shown in place of the attribute's 10. After OK the new 50% is
             // written as the attribute and the width leaves the style, because an inline width
             // left there would still override it; the colour stays.
             EXPECT_EQ(EditText(d, D::kWidthId), u"70"_qs);
             EXPECT_EQ(ComboIndex(d, D::kUnitId), 1);
             EXPECT_EQ(EditText(d, D::kStyleId), u"width: 70%; color: red;"_qs);
             ModalSeam::SetControlText(d, D::kWidthId, u"50"_qs);
         }, u"50%|color: red;||<none>"_qs},
        {"pixels", u"<table width=\"300\">"_qs, [](QDialog* d) {
             EXPECT_EQ(ComboIndex(d, D::kUnitId), 0);
         }, u"300|<none>||<none>"_qs},
        {"an empty caption deletes it", u"<table><caption>Old</caption>"_qs, [](QDialog* d) {
             EXPECT_EQ(EditText(d, D::kCaptionId), u"Old"_qs);
             // Emptying the field removes the caption element itself and does not leave an empty
             // one.
             ModalSeam::SetControlText(d, D::kCaptionId, QString());
         }, u"<none>|<none>||<none>"_qs},
        {"a new caption is text", u"<table>"_qs, [](QDialog* d) {
             // The caption goes in as text, so innerHTML shows the angle brackets escaped.
             ModalSeam::SetControlText(d, D::kCaptionId, u"<i>x</i>"_qs);
         }, u"<none>|<none>||&lt;i&gt;x&lt;/i&gt;"_qs},
        {"an unchanged caption keeps its markup", u"<table><caption><b>Sales</b></caption>"_qs, [](QDialog* d) {
             // The field shows the text without its markup. As it is left alone, the caption is
             // not written again, which is what saves the b element.
             EXPECT_EQ(EditText(d, D::kCaptionId), u"Sales"_qs);
         }, u"<none>|<none>||<b>Sales</b>"_qs},
        {"align Center", u"<table align=\"Center\">"_qs, [](QDialog* d) {
             // The attribute is matched without regard to case and written back in lower case, so
             // "Center" comes out as "center".
             EXPECT_EQ(ComboIndex(d, D::kAlignId), 2);
         }, u"<none>|<none>|center|<none>"_qs},
        {"align RIGHT", u"<table align=\"RIGHT\">"_qs, [](QDialog* d) {
             EXPECT_EQ(ComboIndex(d, D::kAlignId), 3);
         }, u"<none>|<none>|right|<none>"_qs},
        {"align unknown becomes none", u"<table align=\"middle\">"_qs, [](QDialog* d) {
             // A value outside the list selects entry 0, and OK then removes the attribute.
             EXPECT_EQ(ComboIndex(d, D::kAlignId), 0);
         }, u"<none>|<none>||<none>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second row is shorter on purpose: the first covers 1 + 2 = 3 columns and the second
        // just one.
        Make(c.table + u"<tbody><tr><td>a</td><td colspan=\"2\">b</td></tr><tr><td>c</td></tr></tbody></table>"_qs);
        ModalSeam::SetResponder([&](ModalRequest& r) {
            EXPECT_EQ(EditText(r.dialog, D::kRowsId), u"2"_qs);
            // Three, although no row has more than two cells: the columns are counted with their
            // spans.
            EXPECT_EQ(EditText(r.dialog, D::kColumnsId), u"3"_qs);
            c.check(r.dialog);
            return ModalSeam::PressButton(r.dialog, IDOK);
        });
        // A cell's handle is enough here; the command finds the table around it.
        field->Tables().RunTableCommand(CTHTML::kTableProperties, Handle(u"td"_qs, u"c"_qs));
        EXPECT_EQ(Eval(u"(function () { var t = document.querySelector('table');"
                       " var a = function (n) { var v = t.getAttribute(n); return v === null ? '<none>' : v; };"
                       " return [a('width'), a('style'), t.getAttribute('align') || '',"
                       "         t.caption ? t.caption.innerHTML : '<none>'].join('|'); })()"_qs)
                      .toString(),
                  c.attributes);
        // Changing the table's properties leaves the cells alone, the uneven second row included.
        EXPECT_EQ(Rows(), u"a,b/2|c"_qs);
    }
}

// The whole record is compared as text, so the order of its entries counts too. The columns come
// from the cells, 2 + 1 = 3, and not from the cols attribute of 9. The inline height of 50px wins
// over the attribute's 40, and the missing width still gives an empty entry.
TEST_F(HtmlTables, ReadTablePropertiesRecord)
{
    Make(
        u"<table cellspacing=\"1\" cellpadding=\"2\" border=\"3\" bgcolor=\"#fff\" class=\"k\" cols=\"9\" "
        "align=\"left\" height=\"40\" style=\"height: 50px\"><caption>Cap</caption>"
        "<tr><td colspan=\"2\">a</td><td>b</td></tr></table><p>x</p>"_qs);
    XmlElement record;
    ASSERT_TRUE(field->Tables().ReadTableProperties(Handle(u"table"_qs), record));
    EXPECT_EQ(record.ToString(),
              u"<root><cellspacing>1</cellspacing><cellpadding>2</cellpadding><border>3</border>"
              "<bgcolor>#fff</bgcolor><class>k</class><columns>3</columns><align>left</align><rows>1</rows>"
              "<width></width><height>50px</height><caption>Cap</caption><style>height: 50px;</style></root>"_qs);
    XmlElement none;
    // The reader wants the table's own handle. A paragraph is refused, and so is a cell inside the
    // table, unlike with the properties command, which accepts a cell.
    EXPECT_FALSE(field->Tables().ReadTableProperties(Handle(u"p"_qs), none));
    EXPECT_FALSE(field->Tables().ReadTableProperties(Handle(u"td"_qs, u"a"_qs), none));
}

TEST_F(HtmlTables, CellPropertiesRoundTrip)
{
    Make(
        u"<table><tr><td width=\"40\" style=\"width: 60%; color: blue\" align=\"Right\" valign=\"MIDDLE\" "
        "bgcolor=\"#00f\" class=\"c\">a</td><td>b</td></tr></table>"_qs);
    using D = CCellProperties;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        EXPECT_EQ(r.kind, u"IDD_VELLAMOR_CELL_PROPERTIES"_qs);
        // As with tables, the inline 60% is shown and not the attribute's 40.
        EXPECT_EQ(EditText(r.dialog, D::kWidthId), u"60"_qs);
        EXPECT_EQ(ComboIndex(r.dialog, D::kUnitId), 1);
        EXPECT_EQ(ComboIndex(r.dialog, D::kAlignId), 3);
        EXPECT_EQ(ComboIndex(r.dialog, D::kVAlignId), 2);
        // The cell has no colspan attribute, and the field shows the span of 1 that then applies.
        EXPECT_EQ(EditText(r.dialog, D::kColSpanId), u"1"_qs);
        EXPECT_EQ(EditText(r.dialog, D::kBackColourId), u"#00f"_qs);
        EXPECT_EQ(EditText(r.dialog, D::kClassId), u"c"_qs);
        ModalSeam::SetControlText(r.dialog, D::kColSpanId, u"2"_qs);
        // The leading zero must be gone when the value is written: "03" becomes rowspan 3.
        ModalSeam::SetControlText(r.dialog, D::kRowSpanId, u"03"_qs);
        ModalSeam::SetControlText(r.dialog, D::kStyleId, u"color: blue"_qs);
        // Entry 0 takes the align attribute away, while entry 3 of the vertical list below writes
        // "bottom".
        ModalSeam::SelectControlItem(r.dialog, D::kAlignId, 0);
        ModalSeam::SelectControlItem(r.dialog, D::kVAlignId, 3);
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    // Any element of the cell will do: here the cell's own text's element.
    field->Tables().RunTableCommand(CTHTML::kCellProperties, Handle(u"td"_qs, u"a"_qs));
    // The complete tag is compared, so attribute order matters: those already present keep their
    // places and the new spans follow at the end. The width reads 60% because the unit was left at
    // percent, and the style comes back with a closing semicolon.
    EXPECT_EQ(Eval(u"document.querySelector('td').outerHTML"_qs).toString(),
              u"<td width=\"60%\" style=\"color: blue;\" valign=\"bottom\" bgcolor=\"#00f\" class=\"c\" "
              "colspan=\"2\" rowspan=\"3\">a</td>"_qs);
}
}  // namespace
