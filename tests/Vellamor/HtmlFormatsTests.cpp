// Paragraph formats and style classes of the HTML field in real pages: the
// classes read from the style sheet's text through the owner, the style and
// format boxes following the selection, and what a choice does to the page.
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/web/PageGuard.h"
#include "xml/XmlElement.h"
#include <QComboBox>
#include <QTest>
#include <memory>

namespace {
using HtmlTest::AppEval;
using HtmlTest::Spin;
using HtmlTest::WaitFor;

const QString kHost = QStringLiteral("127.0.0.1:1");
const QString kSheet =
    QStringLiteral(".red{color:red;description:Red} P.note{description:Note} #x{color:green} .plain{color:gray}");

class FormatView : public QWidget, public CTControlHost {
public:
    ~FormatView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    QString GetHost() const override { return kHost; }
};

class HtmlFormats : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        view = std::make_unique<FormatView>();
        view->ownerHandle = ownerHandle;
        view->resize(760, 400);
        view->show();
        owner.answers[u"HttpRequest"_qs] = kSheet;
    }
    void TearDown() override
    {
        field = nullptr;
        view.reset();
        BusTest::TearDown();
    }
    // A field with value, its sheet at path, its page loaded and the sheet read.
    void Make(const QString& value, const QString& path = u"/css/<#rndstr()#>/field.css"_qs)
    {
        delete field;
        owner.calls.clear();
        field = new CTHTML;
        XmlElement r;
        r.Set(u"type"_qs, u"7"_qs);
        r.Set(u"code"_qs, u"body"_qs);
        r.Set(u"description"_qs, u"Text"_qs);
        r.Set(u"value"_qs, value);
        r.Set(u"data"_qs, path);
        r.Set(u"width"_qs, u"100"_qs);
        r.Set(u"height"_qs, u"300"_qs);
        ASSERT_EQ(field->Create(&r, 0, view.get()), 1);
        field->setGeometry(0, 0, 740, 300);
        field->show();
        ASSERT_TRUE(field->WaitLoaded());
        // Command 200 reads the sheet and fills the style box.
        ASSERT_TRUE(WaitFor([&] { return field->styleBox->count() > 0; }));
    }
    QVariant Eval(const QString& code) { return AppEval(field->Browser()->Page(), code); }
    QString Body() { return Eval(u"document.body.innerHTML"_qs).toString(); }
    // Selects [from, to) of the text node holding needle (from == to: a caret).
    void Select(const QString& needle, int from, int to)
    {
        ASSERT_TRUE(Eval(QStringLiteral("(function () {"
                                        "  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
                                        "  while ((n = w.nextNode()) && n.data.indexOf('%1') < 0) {}"
                                        "  if (!n) return false;"
                                        "  var at = n.data.indexOf('%1'), r = document.createRange();"
                                        "  r.setStart(n, at + %2); r.setEnd(n, at + %3);"
                                        "  var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true;"
                                        "})()")
                             .arg(needle)
                             .arg(from)
                             .arg(to))
                        .toBool());
    }
    void SelectNone() { Eval(u"getSelection().removeAllRanges(), 1"_qs); }
    static QStringList Rows(const QComboBox* box)
    {
        QStringList rows;
        for (int i = 0; i < box->count(); ++i) rows << box->itemText(i);
        return rows;
    }
    // What the user's choice of a row sends (a programmatic change sends nothing).
    static void Choose(QComboBox* box, const QString& text)
    {
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        box->setCurrentIndex(row);
        emit box->activated(row);
    }
    std::vector<CallOwner::Call> SheetReads() const
    {
        std::vector<CallOwner::Call> reads;
        for (const CallOwner::Call& c : owner.calls)
            if (c.text.contains(u"<function>HttpRequest</function>"_qs)) reads.push_back(c);
        return reads;
    }

    std::unique_ptr<FormatView> view;
    CTHTML* field = nullptr;  // the view's child
};

// ---------------------------------------------------------------- the classes

TEST_F(HtmlFormats, StyleBoxOffersTheSheetsClasses)
{
    struct Case {
        const char* name;
        QString sheet;  // the owner's answer
        QStringList rows;
    };
    // clang-format off
    const Case cases[] = {
        {"described rules only, never an id", kSheet, {u"not_defined"_qs, u"Red (.red)"_qs, u"Note (P.note)"_qs}},
        {"no descriptions: every selector by itself", u".a{color:red} P.b{} #x{} H1{}"_qs,
         {u"not_defined"_qs, u".a"_qs, u"P.b"_qs, u"H1"_qs}},
        {"comments and a quoted brace",
         u"/* .c{description:C} */ .q{content:'}';description:\"Q }\"} .r{description:R}"_qs,
         {u"not_defined"_qs, u"Q } (.q)"_qs, u"R (.r)"_qs}},
        {"no answer", QString(), {u"not_defined"_qs}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.answers[u"HttpRequest"_qs] = c.sheet;
        Make(u"<p>one</p>"_qs);
        EXPECT_EQ(Rows(field->styleBox), c.rows);
        EXPECT_EQ(field->styleBox->currentIndex(), 0);
    }
}

TEST_F(HtmlFormats, SheetIsAskedOfTheOwnerOncePerWrittenPage)
{
    Make(u"<p>one</p>"_qs);
    ASSERT_EQ(SheetReads().size(), 1u);
    const CallOwner::Call read = SheetReads().front();
    EXPECT_EQ(read.payloadCommand, u"ExecuteCommand"_qs);
    const XmlElement call(read.text);
    const XmlElement* data = call.Find(u"data"_qs);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->ChildCount(), 4);
    EXPECT_EQ(data->children[0].text, kHost);
    // The path the page imports: the field's one random number in place.
    EXPECT_EQ(data->children[1].text, field->styleSheetPath);
    EXPECT_TRUE(data->children[1].text.contains(QRegularExpression(u"^/css/\\d+/field\\.css$"_qs)));
    EXPECT_EQ(data->children[2].text, QString());
    EXPECT_EQ(data->children[3].text, QString());

    // No polling, whatever the answer was: a sheet missing on the server
    // (no answer) is not asked for again.
    owner.answers.remove(u"HttpRequest"_qs);
    field->SetValue(u"<p>two</p>"_qs);
    ASSERT_TRUE(WaitFor([&] { return SheetReads().size() == 2; }));
    Spin(800);
    EXPECT_EQ(SheetReads().size(), 2u);
    EXPECT_EQ(SheetReads()[1].text, read.text);
    EXPECT_TRUE(field->Formats().styleClasses.empty());
    EXPECT_EQ(Rows(field->styleBox), QStringList{u"not_defined"_qs});
}

TEST_F(HtmlFormats, WithoutASheetNothingIsAsked)
{
    Make(u"<p>one</p>"_qs, QString());
    Spin(300);
    EXPECT_TRUE(SheetReads().empty());
    EXPECT_EQ(Rows(field->styleBox), QStringList{u"not_defined"_qs});
}

// ---------------------------------------------------------------- formats

TEST_F(HtmlFormats, FormatBoxShowsTheBlockUnderTheSelection)
{
    struct Case {
        const char* needle;
        int row;
    };
    const Case cases[] = {{"para", 1}, {"first", 2}, {"third", 4}, {"sixth", 7}, {"cell", 0}, {"bold", 0}};
    Make(
        u"<p>para</p><h1>first</h1><h3>third</h3><h6>sixth</h6><table><tr><td>cell</td></tr></table>"
        "<p><b>bold</b></p>"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        field->formatBox->setCurrentIndex(3);
        Select(QString::fromLatin1(c.needle), 1, 1);
        field->Formats().UpdateFormatBox();
        EXPECT_EQ(field->formatBox->currentIndex(), c.row);
    }
    SelectNone();
    field->Formats().UpdateFormatBox();
    EXPECT_EQ(field->formatBox->currentIndex(), 0);
}

TEST_F(HtmlFormats, ChosenFormatTurnsTheBlock)
{
    struct Case {
        const char* name;
        QString value;
        QString needle;
        int from, to;
        QString format;  // the row's text
        QString body;
    };
    // clang-format off
    const Case cases[] = {
        {"caret in a paragraph", u"<p class=\"x\">one <b>two</b></p>"_qs, u"one"_qs, 1, 1, u"htmlcontrol_format_h2"_qs,
         u"<h2>one <b>two</b></h2>"_qs},
        {"heading back to a paragraph", u"<h4>one</h4>"_qs, u"one"_qs, 0, 2, u"htmlcontrol_format_p"_qs,
         u"<p>one</p>"_qs},
        {"selection in a table cell", u"<table><tbody><tr><td>one two</td></tr></tbody></table>"_qs, u"two"_qs, 0, 3,
         u"htmlcontrol_format_p"_qs, u"<table><tbody><tr><td>one <p>two</p></td></tr></tbody></table>"_qs},
        {"caret in a cell takes its content", u"<table><tbody><tr><td>one</td></tr></tbody></table>"_qs, u"one"_qs, 1,
         1, u"htmlcontrol_format_h1"_qs, u"<table><tbody><tr><td><h1>one</h1></td></tr></tbody></table>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.value);
        Select(c.needle, c.from, c.to);
        Choose(field->formatBox, c.format);
        EXPECT_EQ(Body(), c.body);
        EXPECT_EQ(field->formatBox->currentIndex(), 0);
        EXPECT_EQ(field->IsModified(), 1);
        // Once the selection is asked again the box still says nothing.
        Spin(50);
        EXPECT_EQ(field->formatBox->currentIndex(), 0);
    }
}

TEST_F(HtmlFormats, FormatNeedsTheUsersChoiceAndASelection)
{
    Make(u"<p>one</p>"_qs);
    Select(u"one"_qs, 1, 1);
    // A row set by the program is no choice.
    field->formatBox->setCurrentIndex(3);
    Spin(50);
    EXPECT_EQ(Body(), u"<p>one</p>"_qs);
    // The empty row changes nothing.
    Choose(field->formatBox, QString());
    EXPECT_EQ(Body(), u"<p>one</p>"_qs);
    // Without a selection nothing changes and the choice stays.
    SelectNone();
    Choose(field->formatBox, u"htmlcontrol_format_h3"_qs);
    EXPECT_EQ(Body(), u"<p>one</p>"_qs);
    EXPECT_EQ(field->formatBox->currentIndex(), 4);
    EXPECT_EQ(field->IsModified(), 0);
}

// ---------------------------------------------------------------- classes

TEST_F(HtmlFormats, ChosenClassIsGivenToTheSelectionOrTheElement)
{
    struct Case {
        const char* name;
        QString value;
        QString needle;
        int from, to;
        QString choice;  // the style box's row
        QString body;
    };
    // clang-format off
    const Case cases[] = {
        {"selection wrapped in a span", u"<p>one two</p>"_qs, u"two"_qs, 0, 3, u"Red (.red)"_qs,
         u"<p>one <span class=\"red\">two</span></p>"_qs},
        {"caret: the paragraph becomes a span", u"<p>one <b>b</b></p>"_qs, u"one"_qs, 1, 1, u"Red (.red)"_qs,
         u"<span class=\"red\">one <b>b</b></span>"_qs},
        {"caret: a paragraph takes the class of its tag", u"<p>one</p>"_qs, u"one"_qs, 1, 1, u"Note (P.note)"_qs,
         u"<p class=\"note\">one</p>"_qs},
        {"caret: the paragraph above the element takes it", u"<p><b>one</b></p>"_qs, u"one"_qs, 1, 1,
         u"Note (P.note)"_qs, u"<p class=\"note\"><b>one</b></p>"_qs},
        {"selection wrapped in the tag of the selector", u"<div>one two</div>"_qs, u"one"_qs, 0, 3,
         u"Note (P.note)"_qs, u"<div><p class=\"note\">one</p> two</div>"_qs},
        {"none on a selection unwraps the span", u"<p><span class=\"red\">abc</span> d</p>"_qs, u"abc"_qs, 1, 2,
         u"not_defined"_qs, u"<p>abc d</p>"_qs},
        {"none with a caret removes only the class", u"<p><span class=\"red\">abc</span></p>"_qs, u"abc"_qs, 1, 1,
         u"not_defined"_qs, u"<p><span>abc</span></p>"_qs},
        {"none on a paragraph's selection keeps the paragraph", u"<p class=\"note\">abc</p>"_qs, u"abc"_qs, 0, 1,
         u"not_defined"_qs, u"<p>abc</p>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.value);
        Select(c.needle, c.from, c.to);
        Choose(field->styleBox, c.choice);
        EXPECT_EQ(Body(), c.body);
        EXPECT_EQ(field->IsModified(), 1);
    }
}

TEST_F(HtmlFormats, WhatASelectorMayNotChange)
{
    struct Case {
        const char* name;
        QString selector;
        int from, to;
    };
    // clang-format off
    const Case cases[] = {
        {"an id selector", u"#x"_qs, 0, 3},
        {"a tag that is no name", u"div > p.x"_qs, 0, 3},
        {"a tag with a colon", u"A:hover"_qs, 1, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>one</p>"_qs);
        Select(u"one"_qs, c.from, c.to);
        EXPECT_FALSE(field->Formats().ApplyStyleClass(c.selector));
        EXPECT_EQ(Body(), u"<p>one</p>"_qs);
    }
    // The BODY never becomes anything else.
    Make(u"loose text"_qs);
    Select(u"loose"_qs, 1, 1);
    EXPECT_FALSE(field->Formats().ApplyStyleClass(u".red"_qs));
    EXPECT_EQ(Body(), u"loose text"_qs);
    // A class holding markup stays an attribute's text.
    Make(u"<p>one</p>"_qs);
    Select(u"one"_qs, 0, 3);
    EXPECT_TRUE(field->Formats().ApplyStyleClass(u".x\"><img src=x>"_qs));
    EXPECT_EQ(Eval(u"document.querySelectorAll('img').length"_qs).toInt(), 0);
    EXPECT_EQ(Eval(u"document.querySelector('span').getAttribute('class')"_qs).toString(), u"x\"><img src=x>"_qs);
    // A picture selected as a whole has no text to take a class.
    Make(u"<p>a<img src=\"data:,\" alt=\"i\">b</p>"_qs);
    Eval(
        u"(function () { var r = document.createRange(); r.selectNode(document.querySelector('img'));"
        " getSelection().removeAllRanges(); getSelection().addRange(r); return 1; })()"_qs);
    const std::optional<EditFormats::Current> current = field->Formats().GetCurrentElement();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->tag, u"IMG"_qs);
    EXPECT_FALSE(current->hasRange);
    const QString before = Body();
    Choose(field->styleBox, u"Red (.red)"_qs);
    EXPECT_EQ(Body(), before);
}

TEST_F(HtmlFormats, StyleBoxShowsTheClassUnderTheSelection)
{
    struct Case {
        const char* needle;
        QString row;
    };
    // clang-format off
    const Case cases[] = {
        {"red", u"Red (.red)"_qs},
        {"note", u"Note (P.note)"_qs},
        {"plain", u"not_defined"_qs},       // offered by nobody: the sheet describes others
        {"wrongtag", u"not_defined"_qs},    // class "note" on a DIV: the selector wants a P
        {"bare", u"not_defined"_qs},
    };
    // clang-format on
    Make(
        u"<p><span class=\"red\">red</span></p><p class=\"note\">note</p><p class=\"plain\">plain</p>"
        "<div class=\"note\">wrongtag</div><p>bare</p>"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        Select(QString::fromLatin1(c.needle), 1, 1);
        field->Formats().UpdateStyleBox();
        EXPECT_EQ(field->styleBox->currentText(), c.row);
    }
}

TEST_F(HtmlFormats, BoxesFollowAClickIntoThePage)
{
    Make(u"<p>plain words here</p><h3><span class=\"red\">red words here</span></h3>"_qs);
    QWidget* keys = field->Browser()->focusProxy();
    ASSERT_NE(keys, nullptr);
    const QRect red = HtmlTest::ElementRect(field->Browser()->Page(), u"span.red"_qs);
    ASSERT_FALSE(red.isEmpty());
    QTest::mouseClick(keys, Qt::LeftButton, {}, red.center());
    EXPECT_TRUE(WaitFor([&] { return field->styleBox->currentText() == u"Red (.red)"_qs; }))
        << field->styleBox->currentText().toStdString();
    EXPECT_TRUE(WaitFor([&] { return field->formatBox->currentIndex() == 0; }));

    const QRect plain = HtmlTest::ElementRect(field->Browser()->Page(), u"p"_qs);
    QTest::mouseClick(keys, Qt::LeftButton, {}, plain.center());
    EXPECT_TRUE(WaitFor([&] { return field->styleBox->currentText() == u"not_defined"_qs; }));
    EXPECT_TRUE(WaitFor([&] { return field->formatBox->currentIndex() == 1; }));
}
}  // namespace
