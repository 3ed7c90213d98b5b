// The HTML field's toolbar commands in real pages: formatting, colours,
// clearing the formatting, pasting plain text, the symbol dialog, copy and
// cut, and how design and source mode hold them back.
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/SelectCharacter.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/EditSelection.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/PageGuard.h"
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <memory>

// Each test builds a fresh field with Make, puts a selection into its page by script, sends one
// command and reads the outcome back from the page and from IsModified. Commands go through
// OnCommand, as the toolbar sends them, or straight to the field's own method. Dialogs open inside
// the command call, so a ModalSeam responder has to be installed beforehand; it inspects or fills
// in the dialog and returns the answer. Those responders capture locals of the test by reference,
// which is why the fixture drops them first in TearDown. The later tests drive the symbol dialog
// on its own and the conversion of text to HTML without a page.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.left(300).toStdString() << '"'; }

namespace {
using HtmlTest::AppEval;

// Where the copyright sign stands in the symbol list.
constexpr int kCopyrightRow = 22;

// The parent widget and the control host in one object. A test switches design mode by setting the
// public member, which DesignMode returns at each call.
class FieldView : public QWidget, public CTControlHost {
public:
    // Controls have to go while this object is still a complete host. Left to ~QWidget, child
    // controls would be deleted only after the CTControlHost base had already been destroyed.
    ~FieldView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    int DesignMode() const override { return design; }
    QString GetHost() const override { return QStringLiteral("127.0.0.1:1"); }
    int design = 0;
};

// Everything except the value is fixed, so the tests differ only in the HTML they start from.
XmlElement FieldRecord(const QString& value)
{
    XmlElement r;
    r.Set(QStringLiteral("type"), QStringLiteral("7"));
    r.Set(QStringLiteral("code"), QStringLiteral("body"));
    r.Set(QStringLiteral("description"), QStringLiteral("Text"));
    r.Set(QStringLiteral("value"), value);
    r.Set(QStringLiteral("width"), QStringLiteral("100"));
    r.Set(QStringLiteral("height"), QStringLiteral("300"));
    return r;
}

// Selects the characters [from, to) of the text node that holds needle
// (first match); to == from leaves a caret there.
QString SelectIn(const QString& needle, int from, int to)
{
    // The needle is pasted into single-quoted script text as it stands, so it must hold no quote,
    // backslash or place marker such as %2. It also has to lie within one text node. In "hello
    // world" the call ("hello", 0, 5) gives at = 0 and the range 0 to 5; ("hello", 5, 5) leaves
    // the caret just before the space. Without a match the walker ends on null and the script
    // returns false.
    return QStringLiteral(
               "(function () {"
               "  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
               "  while ((n = w.nextNode()) && n.data.indexOf('%1') < 0) {}"
               "  if (!n) return false;"
               "  var at = n.data.indexOf('%1'), r = document.createRange();"
               "  r.setStart(n, at + %2); r.setEnd(n, at + %3);"
               "  var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true;"
               "})()")
        .arg(needle)
        .arg(from)
        .arg(to);
}

// The computed style property of the element that holds the text node with needle.
QString StyleOfText(const QString& needle, const QString& property)
{
    // The style is read from the direct parent of the text, which matters for the background: that
    // property is not inherited, so a colour set further out would not show here. A missing needle
    // gives null, which becomes an empty string and fails the comparison.
    return QStringLiteral(
               "(function () {"
               "  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
               "  while ((n = w.nextNode()) && n.data.indexOf('%1') < 0) {}"
               "  return n ? getComputedStyle(n.parentElement)['%2'] : null;"
               "})()")
        .arg(needle, property);
}

class HtmlToolbar : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        view = std::make_unique<FieldView>();
        view->resize(700, 400);
        view->show();
    }
    void TearDown() override
    {
        // The responder goes first, since it may refer to locals of a test that has already
        // returned. The view, and with it the last field, is then destroyed before the base
        // fixture takes its own setup down.
        ModalSeam::SetResponder({});
        field = nullptr;
        view.reset();
        BusTest::TearDown();
    }
    // Can be called repeatedly within one test: the previous field is deleted while its view still
    // exists, and a new one starts with a new page. Pointers taken from the old field, such as its
    // buttons, are invalid afterwards.
    CTHTML* Make(const QString& value)
    {
        delete field;
        field = new CTHTML;
        const XmlElement record = FieldRecord(value);
        EXPECT_EQ(field->Create(&record, 0, view.get()), 1);
        field->setGeometry(0, 0, 680, 300);
        field->show();
        // Waiting makes sense only for a field that has a browser. Eval and the helpers built on
        // it dereference Browser() unchecked, so they need such a field too.
        if (field->Browser()) {
            EXPECT_TRUE(field->WaitLoaded());
        }
        return field;
    }
    QVariant Eval(const QString& code) { return AppEval(field->Browser()->Page(), code); }
    // The serialised markup, so comparing it before and after also catches changed tags and
    // attributes, which Text would miss.
    QString Body() { return Eval(QStringLiteral("document.body.innerHTML")).toString(); }
    // The page's text, no-break spaces read as spaces.
    QString Text() { return Eval(QStringLiteral("document.body.textContent")).toString().replace(QChar(0xA0), u' '); }
    // A selector list counts the union of its matches: "b, i" gives 0 only if neither element is
    // left. The selector sits between single quotes in the script, so it must not contain one.
    int Count(const char* selector)
    {
        return Eval(QStringLiteral("document.querySelectorAll('%1').length").arg(QLatin1String(selector))).toInt();
    }
    // A failed ASSERT returns from this helper only. The calling test is marked as failed but
    // carries on with whatever selection the page had.
    void Select(const QString& needle, int from, int to) { ASSERT_TRUE(Eval(SelectIn(needle, from, to)).toBool()); }
    void SelectBody()
    {
        // Here the range ends are child positions of BODY itself, not offsets in a text node as
        // SelectIn makes them. The clear formatting tests need both kinds.
        Eval(
            QStringLiteral("(function () { var r = document.createRange(); r.selectNodeContents(document.body);"
                           " var s = getSelection(); s.removeAllRanges(); s.addRange(r); return 1; })()"));
    }
    // Marks the element of selector with a property that a rewrite of it loses.
    void Mark(const char* selector)
    {
        // The mark is a script property of the element object, not an attribute, so it does not
        // appear in innerHTML and leaves Body comparisons alone. Markup that is parsed again makes
        // new objects without it. Only the first match is marked.
        Eval(QStringLiteral("document.querySelector('%1').quorMark = 1").arg(QLatin1String(selector)));
    }
    bool Marked(const char* selector)
    {
        // False means either that the first match carries no mark or that nothing matches at all.
        return Eval(QStringLiteral(
                        "(function () { var e = document.querySelector('%1'); return !!(e && e.quorMark); })()")
                        .arg(QLatin1String(selector)))
            .toBool();
    }
    QToolButton* Button(int id)
    {
        // Toolbar items without a button are passed over. An unknown id gives null, which is fine
        // as an OnCommand argument in these tests but not where the button itself is examined.
        for (const ToolbarItem& item : field->Toolbar()->Items())
            if (item.button && XWin::Id(item.button) == id) return item.button;
        return nullptr;
    }
    void SetClipboard(const QString& text)
    {
        // A null string leaves the clipboard with data that offers no text format at all, which is
        // a different case from offering text. The clipboard takes ownership of the mime object.
        auto* mime = new QMimeData;
        if (!text.isNull()) mime->setText(text);
        QApplication::clipboard()->setMimeData(mime);
    }

    std::unique_ptr<FieldView> view;
    CTHTML* field = nullptr;
};

// ---------------------------------------------------------------- formatting

TEST_F(HtmlToolbar, FormatButtonsOverASelectedWord)
{
    struct Case {
        int id;
        const char* check;  // script over the page whose value must be "yes"
        // Left alignment has its own value so that the paragraph starts out right-aligned and the
        // command has to replace an explicit setting.
        const char* value = "<p>hello world</p>";
    };
    // clang-format off
    const Case cases[] = {
        {8193, "document.querySelector('b') && document.querySelector('b').textContent === 'hello'"},
        {8194, "document.querySelector('i') && document.querySelector('i').textContent === 'hello'"},
        {8195, "document.querySelector('u') && document.querySelector('u').textContent === 'hello'"},
        {8277, "document.querySelector('sub') && document.querySelector('sub').textContent === 'hello'"},
        {8278, "document.querySelector('sup') && document.querySelector('sup').textContent === 'hello'"},
        {8197, "getComputedStyle(document.querySelector('p')).textAlign === 'left'",
               "<p style=\"text-align: right\">hello world</p>"},
        {8198, "getComputedStyle(document.querySelector('p')).textAlign === 'center'"},
        {8199, "getComputedStyle(document.querySelector('p')).textAlign === 'right'"},
        {8200, "getComputedStyle(document.querySelector('p')).textAlign === 'justify'"},
        {8272, "!!document.querySelector('ol > li') && !document.querySelector('ul')"},
        {8273, "!!document.querySelector('ul > li') && !document.querySelector('ol')"},
        {8279, "!!document.querySelector('hr')"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Make(QString::fromUtf8(c.value));
        // Checked before the command as well, so that the 1 expected at the end can only come from
        // what happened in this pass.
        EXPECT_EQ(field->IsModified(), 0);
        Select(u"hello"_qs, 0, 5);
        // As the toolbar's button sends it.
        EXPECT_TRUE(field->OnCommand(c.id, 0, Button(c.id)));
        // The ternary turns any result of the check into a plain yes or no. With no B element the
        // first check yields null, which reads as "no" instead of an empty value.
        EXPECT_EQ(Eval(QStringLiteral("(%1) ? 'yes' : 'no'").arg(QLatin1String(c.check))).toString(), u"yes"_qs)
            << Body().toStdString();
        EXPECT_EQ(field->IsModified(), 1);
    }
}

TEST_F(HtmlToolbar, ColourArgumentIsRedFirst)
{
    struct Case {
        COLORREF colour;
        const char* html;
    };
    // RGB keeps red in the lowest byte, so RGB(0x12, 0x34, 0x56) is the number 0x563412 and still
    // has to come out as #123456. Pure red and pure blue would change places if the bytes were
    // read in the wrong order, and 0 shows that leading zeros are kept.
    const Case cases[] = {
        {RGB(255, 0, 0), "#ff0000"}, {RGB(0, 0, 255), "#0000ff"}, {RGB(0x12, 0x34, 0x56), "#123456"}, {0, "#000000"}};
    for (const Case& c : cases) EXPECT_EQ(CTHTML::ColorToHtml(c.colour), QLatin1String(c.html)) << c.html;
}

TEST_F(HtmlToolbar, ColoursFromTheColourDialog)
{
    struct Case {
        const char* name;
        int id;
        QColor pick;  // invalid: cancelled
        const char* property;
        QString expected;
    };
    // clang-format off
    const Case cases[] = {
        {"text red",         CTHTML::kForeColor, QColor(255, 0, 0), "color",           u"rgb(255, 0, 0)"_qs},
        {"background green", CTHTML::kBackColor, QColor(0, 255, 0), "backgroundColor", u"rgb(0, 255, 0)"_qs},
        {"text cancelled",   CTHTML::kForeColor, QColor(),          "color",           u"rgb(0, 0, 0)"_qs},
        {"back cancelled",   CTHTML::kBackColor, QColor(),          "backgroundColor", u"rgba(0, 0, 0, 0)"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>hello world</p>"_qs);
        Select(u"hello"_qs, 0, 5);
        const QString before = Body();
        QColor shownAtOpen;
        int shown = 0;
        // Runs while OnCommand is still on the stack. It records the colour the dialog opened with
        // before setting another, because both go through the same currentColor property.
        ModalSeam::SetResponder([&](ModalRequest& r) {
            ++shown;
            auto* dialog = qobject_cast<XColorDialog*>(r.dialog);
            // With an unexpected kind of dialog shownAtOpen stays invalid, and an invalid QColor
            // does not equal black, so the check after the command fails.
            if (!dialog) return IDCANCEL;
            shownAtOpen = dialog->currentColor();
            if (!c.pick.isValid()) return IDCANCEL;
            dialog->setCurrentColor(c.pick);
            return IDOK;
        });
        EXPECT_TRUE(field->OnCommand(c.id, 0, Button(c.id)));
        EXPECT_EQ(shown, 1);
        // Both commands open the dialog on black, the background one too, although the background
        // of the text is transparent at that point.
        EXPECT_EQ(shownAtOpen, QColor(Qt::black));
        EXPECT_EQ(Eval(StyleOfText(u"hello"_qs, QLatin1String(c.property))).toString(), c.expected);
        if (c.pick.isValid()) {
            EXPECT_EQ(field->IsModified(), 1);
            // "world" stays as it was.
            EXPECT_NE(Eval(StyleOfText(u"world"_qs, QLatin1String(c.property))).toString(), c.expected);
        } else {
            // Cancelling has to leave the markup exactly as it was, not just the visible colour.
            EXPECT_EQ(Body(), before);
            EXPECT_EQ(field->IsModified(), 0);
        }
    }
    // The text colour goes in as the usual #rrggbb text.
    Make(u"<p>hello world</p>"_qs);
    Select(u"hello"_qs, 0, 5);
    ModalSeam::SetResponder([&](ModalRequest& r) {
        static_cast<XColorDialog*>(r.dialog)->setCurrentColor(QColor(255, 0, 0));
        return IDOK;
    });
    field->PickForeColor();
    // Reads the attribute because the computed style would report rgb(255, 0, 0) however the
    // colour had been written.
    EXPECT_EQ(Eval(u"document.querySelector('font').getAttribute('color')"_qs).toString(), u"#ff0000"_qs);
}

// ---------------------------------------------------------------- clear formatting

TEST_F(HtmlToolbar, ClearFormattingKeepsParagraphsAndLineBreaks)
{
    Make(u"<p class=\"x\"><b>a</b> <i>b<br>c</i></p><p>d</p>"_qs);
    SelectBody();
    EXPECT_TRUE(field->OnCommand(CTHTML::kClearFormatting, 0, Button(CTHTML::kClearFormatting)));
    // The [class] part checks that attributes are stripped from the paragraph that stays, not only
    // that the inline elements are gone.
    EXPECT_EQ(Count("b, i, [class]"), 0) << Body().toStdString();
    EXPECT_EQ(Count("p"), 2) << Body().toStdString();
    EXPECT_EQ(Count("br"), 1);
    // innerText shows a BR as a line feed, so "a b\nc" proves that both the space between the two
    // elements and the break survived. textContent would give "a bc" with or without the break.
    EXPECT_EQ(Eval(u"document.querySelectorAll('p')[0].innerText"_qs).toString(), u"a b\nc"_qs);
    EXPECT_EQ(Eval(u"document.querySelectorAll('p')[1].innerText"_qs).toString(), u"d"_qs);
    EXPECT_EQ(field->IsModified(), 1);
}

TEST_F(HtmlToolbar, ClearFormattingOfPartOfTheText)
{
    struct Case {
        const char* name;
        QString value;
        QString needle;
        int from, to;
        QString text;       // the page's text afterwards
        // In the link case the range lies inside the I, which lies inside the A. Selecting all of
        // the innermost text therefore has to remove both wrappers.
        const char* gone;   // what no longer matches
        const char* stays;  // what still does (null: nothing to check)
    };
    // clang-format off
    const Case cases[] = {
        {"a whole bold word",     u"<p>one <b>two</b> three</p>"_qs,           u"two"_qs,  0, 3, u"one two three"_qs, "b",      nullptr},
        {"link and italic whole", u"<p><a href=\"x\"><i>go</i></a></p><p>k</p>"_qs, u"go"_qs, 0, 2, u"gok"_qs,      "a, i",   nullptr},
        {"the other paragraph stays", u"<p><b>x</b></p><p><i>y</i></p>"_qs,  u"x"_qs,    0, 1, u"xy"_qs,            "b",      "i"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.value);
        Select(c.needle, c.from, c.to);
        field->ClearFormatting();
        // textContent puts nothing between paragraphs, so "go" and "k" from two paragraphs read as
        // "gok".
        EXPECT_EQ(Text(), c.text) << Body().toStdString();
        EXPECT_EQ(Count(c.gone), 0) << Body().toStdString();
        if (c.stays) {
            EXPECT_EQ(Count(c.stays), 1) << Body().toStdString();
        }
    }
}

TEST_F(HtmlToolbar, NothingToClearRewritesTheSameText)
{
    // Under the BODY: the body's content is written again, unchanged.
    Make(u"<p>a</p><p>b<br>c</p>"_qs);
    const QString before = Body();
    Mark("p");
    SelectBody();
    field->ClearFormatting();
    EXPECT_EQ(Body(), before);
    // Equal markup alone cannot tell a rewrite from doing nothing. The lost mark shows that the
    // paragraph was really replaced.
    EXPECT_FALSE(Marked("p"));

    // A clean paragraph selected whole: that paragraph alone is written again.
    Make(u"<p>plain</p><p><b>x</b></p>"_qs);
    const QString before2 = Body();
    // The first P is the clean one about to be selected, while the B sits in the second paragraph.
    // If afterwards only the B still has its mark, the rewrite stayed within the selected
    // paragraph.
    Mark("p");
    Mark("b");
    Select(u"plain"_qs, 0, 5);
    field->ClearFormatting();
    EXPECT_EQ(Body(), before2);
    EXPECT_FALSE(Marked("p"));
    EXPECT_TRUE(Marked("b"));
}

TEST_F(HtmlToolbar, ClearFormattingWithoutASelectionChangesNothing)
{
    Make(u"<p><b>a</b>bc</p>"_qs);
    const QString before = Body();
    Eval(u"getSelection().removeAllRanges()"_qs);
    field->ClearFormatting();
    EXPECT_EQ(Body(), before);
    // A caret inside text: nothing to clear and nothing deleted.
    Select(u"bc"_qs, 1, 1);
    field->ClearFormatting();
    EXPECT_EQ(Body(), before);
    // Covers both calls above: clearing with no range or with a bare caret does not count as an
    // edit, whereas clearing a real selection sets the flag.
    EXPECT_EQ(field->IsModified(), 0);
}

// ---------------------------------------------------------------- plain paste

TEST_F(HtmlToolbar, PlainPasteInsertsTheTextAsText)
{
    struct Case {
        const char* name;
        QString clipboard;
        // The clipboard text takes the place of "hello", and " world" always follows it. For
        // "x\r\ny\nz" the CR LF pair makes one BR and the lone LF another, giving 2 breaks, and
        // since textContent skips BR elements the text reads "xyz world". The text with a zero in
        // it ends there, so "cut" goes in and "here" does not.
        QString text;      // the page's text afterwards
        const char* none;  // elements the paste must not make
        int breaks;        // BR elements made
    };
    // clang-format off
    const Case cases[] = {
        {"not signs dropped, tags as text", u"a\u00acb <i>c</i>"_qs,       u"ab <i>c</i> world"_qs, "i",      0},
        {"a script stays text",             u"<script>x=1</script>"_qs,   u"<script>x=1</script> world"_qs, "script", 0},
        {"line breaks",                     u"x\r\ny\nz"_qs,               u"xyz world"_qs,         "i",      2},
        {"spaces kept",                     u"  two  spaces"_qs,           u"  two  spaces world"_qs, "i",    0},
        {"up to a zero",                    QString(u"cut\0here"_qs),      u"cut world"_qs,         "i",      0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>hello world</p>"_qs);
        SetClipboard(c.clipboard);
        Select(u"hello"_qs, 0, 5);
        EXPECT_TRUE(field->OnCommand(CTHTML::kPastePlain, 0, Button(CTHTML::kPastePlain)));
        // Text turns no-break spaces into ordinary ones, so the row with double spaces passes
        // whichever kind the paste wrote, as long as none is lost.
        EXPECT_EQ(Text(), c.text) << Body().toStdString();
        EXPECT_EQ(Count(c.none), 0) << Body().toStdString();
        EXPECT_EQ(Count("br"), c.breaks);
        EXPECT_EQ(field->IsModified(), 1);
    }
}

TEST_F(HtmlToolbar, PlainPasteFallsBackToThePagesPaste)
{
    struct Case {
        const char* name;
        QString clipboard;  // null: no text offered
        bool selection;
    };
    const Case cases[] = {
        {"no text", QString(), true}, {"empty text", u""_qs, true}, {"no selection", u"new"_qs, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>hello world</p>"_qs);
        SetClipboard(c.clipboard);
        if (c.selection)
            Select(u"hello"_qs, 0, 5);
        else
            Eval(u"getSelection().removeAllRanges()"_qs);
        // In the first two rows "hello" is selected and must survive: a paste that has no text to
        // offer may not delete the selection. The third row has text but no range to put it in.
        field->PastePlainText();
        // Nothing to paste, or nowhere to put it; the flag is set all the same.
        EXPECT_EQ(Text(), u"hello world"_qs);
        EXPECT_EQ(field->IsModified(), 1);
    }
}

TEST_F(HtmlToolbar, PlainPasteInSourceModeOnlyMarksModified)
{
    Make(u"<p>hello</p>"_qs);
    SetClipboard(u"pasted"_qs);
    ASSERT_TRUE(field->OnCommand(CTHTML::kSourceMode, 0, nullptr));
    ASSERT_EQ(field->sourceMode, 1);
    // Switching to source mode is not an edit by itself, so the flag checked after the paste comes
    // from the paste command alone.
    EXPECT_EQ(field->IsModified(), 0);
    EXPECT_TRUE(field->OnCommand(CTHTML::kPastePlain, 0, nullptr));
    EXPECT_EQ(field->IsModified(), 1);
    QString v;
    // In source mode the value still has to be the original markup, without the clipboard's text.
    field->GetValue(v);
    EXPECT_EQ(v, u"<p>hello</p>"_qs);
}

// ---------------------------------------------------------------- modes

TEST_F(HtmlToolbar, SourceModeHoldsTheOtherCommandsBack)
{
    Make(u"<p>hello world</p>"_qs);
    Select(u"hello"_qs, 0, 5);
    ASSERT_TRUE(field->OnCommand(CTHTML::kSourceMode, 0, nullptr));
    int shown = 0;
    ModalSeam::SetResponder([&](ModalRequest&) {
        ++shown;
        return IDCANCEL;
    });
    for (const int id :
         {8193, 8272, 8279, CTHTML::kForeColor, CTHTML::kBackColor, CTHTML::kClearFormatting, CTHTML::kInsertSymbol}) {
        SCOPED_TRACE(id);
        // Dereferences the lookup, so each id in this list must have a button on the toolbar.
        EXPECT_FALSE(Button(id)->isEnabled());
        // Sent straight to the field, because a disabled button would not send it. This checks
        // that the command handler holds back by itself and does not rely on the button's state.
        field->OnCommand(id, 0, Button(id));
    }
    EXPECT_EQ(shown, 0);
    // The same command switches back to the page, where the elements can be counted. A formatting
    // command that had slipped through would show up as a B, OL or HR.
    ASSERT_TRUE(field->OnCommand(CTHTML::kSourceMode, 0, nullptr));
    EXPECT_EQ(Count("b, ol, hr"), 0) << Body().toStdString();
    EXPECT_EQ(field->IsModified(), 0);
}

TEST_F(HtmlToolbar, DesignModeSwallowsEveryCommand)
{
    // Set before Make so that the field is already created in design mode.
    view->design = 1;
    Make(u"<p>stored</p>"_qs);
    int shown = 0;
    ModalSeam::SetResponder([&](ModalRequest&) {
        ++shown;
        // Answers OK, not cancel, so a dialog opened by mistake would be accepted and could change
        // the field as well as raise the count.
        return IDOK;
    });
    SetClipboard(u"x"_qs);
    for (const int id : {8193, 8197, 8272, 8277, 8279, CTHTML::kForeColor, CTHTML::kBackColor, CTHTML::kClearFormatting,
                         CTHTML::kPastePlain, CTHTML::kInsertSymbol, CTHTML::kEditCopy, CTHTML::kEditCut}) {
        SCOPED_TRACE(id);
        // The commands report success even though nothing happens: design mode counts them as
        // handled, so they go no further.
        EXPECT_TRUE(field->OnCommand(id, 0, nullptr));
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(field->IsModified(), 0);
}

TEST_F(HtmlToolbar, CopyAndCutMarkModified)
{
    struct Case {
        int id;
        QString text;  // the page's text afterwards
    };
    const Case cases[] = {{CTHTML::kEditCopy, u"hello world"_qs}, {CTHTML::kEditCut, u" world"_qs}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Make(u"<p>hello world</p>"_qs);
        // The engine's clipboard actions work on the focused page.
        view->activateWindow();
        field->FocusEditor();
        Select(u"hello"_qs, 0, 5);
        EXPECT_TRUE(field->OnCommand(c.id, 0, nullptr));
        // The engine may carry out the clipboard action after OnCommand has returned, so the text
        // is polled for up to 30 seconds. For copy the text is right from the start and the wait
        // ends at once.
        EXPECT_TRUE(HtmlTest::WaitFor([&] { return Text() == c.text; }, 30000)) << Text().toStdString();
        // Copying sets the flag too, although the text has not changed.
        EXPECT_EQ(field->IsModified(), 1);
    }
}

// ---------------------------------------------------------------- symbols

TEST(SelectCharacter, OffersTheCharactersInOrder)
{
    const QStringList all = CSelectCharacter::Characters();
    // The order and size matter to the dialog tests below, which address characters by row: 0 for
    // the euro sign, 330 for the last one and kCopyrightRow between them.
    ASSERT_EQ(all.size(), 331);
    EXPECT_EQ(all.first(), QString(QChar(0x20AC)));
    EXPECT_EQ(all.last(), QString(QChar(0x03CE)));
    EXPECT_EQ(all[7], QString(QChar(0x215B)));
    EXPECT_EQ(all.indexOf(QString(QChar(0x00A9))), kCopyrightRow);
    // A size of 1 means one UTF-16 unit, so no character in the list needs a surrogate pair.
    for (const QString& c : all) EXPECT_EQ(c.size(), 1);
}

// Builds on the toolbar fixture because the last of these tests inserts the chosen character into
// a real field.
class SymbolDialog : public HtmlToolbar {
protected:
    static QListWidget* List(QDialog* d)
    {
        return qobject_cast<QListWidget*>(ModalSeam::Control(d, CSelectCharacter::kListId));
    }
    // Double clicks at a point of the list's viewport; whether the dialog ended (and how).
    static std::optional<int> DoubleClick(QDialog* d, QPoint at)
    {
        // Stays empty while the dialog is open, which lets a caller tell "did not end" from any
        // result code. The lambda below writes to this local, so the connection has to be cut
        // before returning.
        std::optional<int> ended;
        const auto c = QObject::connect(d, &QDialog::finished, d, [&](int r) { ended = r; });
        QWidget* vp = List(d)->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // Item views get their mouse input through the viewport, so the events go there and not to
        // the list. The order is that of a real double click: press, release, double click,
        // release.
        QApplication::sendEvent(vp, &press);
        QApplication::sendEvent(vp, &release);
        QApplication::sendEvent(vp, &twice);
        QApplication::sendEvent(vp, &release);
        HtmlTest::Spin(50);
        QObject::disconnect(c);
        return ended;
    }
};

TEST_F(SymbolDialog, ListIsFilledAndLooksLarge)
{
    CSelectCharacter dialog;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        EXPECT_EQ(r.kind, u"IDD_VELLAMOR_SELECT_CHARACTER"_qs);
        EXPECT_EQ(r.caption, u"select_character"_qs);
        QListWidget* list = List(r.dialog);
        EXPECT_NE(list, nullptr);
        // A plain check with a return, since ASSERT macros can only be used in functions that
        // return void and this lambda has to return an answer.
        if (!list) return IDCANCEL;
        EXPECT_EQ(list->count(), 331);
        EXPECT_EQ(list->item(0)->text(), QString(QChar(0x20AC)));
        EXPECT_EQ(list->item(330)->text(), QString(QChar(0x03CE)));
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_TRUE(XWin::Style(list) & LVS_SINGLESEL);
        EXPECT_EQ(list->viewMode(), QListView::IconMode);
        EXPECT_EQ(list->font().pixelSize(), BigLettersCtrl::kLetterHeight);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        return IDCANCEL;
    });
    // The responder's checks run inside this call, while the dialog and its list exist.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetSelectedText(), QString());
}

TEST_F(SymbolDialog, OkTakesTheSelectedCharacter)
{
    struct Case {
        const char* name;
        int row;  // -1: none selected
        QString chosen;
    };
    const Case cases[] = {{"none selected", -1, QString()},
                          {"the euro sign", 0, QString(QChar(0x20AC))},
                          {"the last", 330, QString(QChar(0x03CE))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelectCharacter dialog;
        // The row is selected before the dialog is answered. With row -1 the dialog still ends
        // with IDOK but the text is empty, so callers cannot take IDOK to mean that a character
        // was chosen.
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
            if (c.row >= 0) List(d)->setCurrentRow(c.row);
        }));
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetSelectedText(), c.chosen);
    }
}

TEST_F(SymbolDialog, DoubleClickOnACharacterIsOk)
{
    CSelectCharacter dialog;
    dialog.resize(600, 400);
    std::optional<int> onEmpty, onItem;
    // Starts as true so that the test fails if the responder never gets as far as setting it.
    bool selectedAfterEmpty = true;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        QListWidget* list = List(r.dialog);
        // Shown and given a fixed size first, and events are allowed to run, because the click
        // positions below are computed from the laid-out items.
        r.dialog->show();
        list->resize(500, 300);
        HtmlTest::Spin(20);
        // Far below the last row of characters is empty space.
        list->setCurrentRow(3);
        onEmpty = DoubleClick(r.dialog, QPoint(list->viewport()->width() - 2, list->viewport()->height() - 2));
        // Confirms that the clicked point holds no item. Otherwise the first double click would
        // say nothing about empty space.
        const bool emptyThere =
            !list->indexAt(QPoint(list->viewport()->width() - 2, list->viewport()->height() - 2)).isValid();
        EXPECT_TRUE(emptyThere);
        // Row 3 was selected just before the click, so an empty selection here means that clicking
        // empty space cleared it.
        selectedAfterEmpty = !list->selectedItems().isEmpty();
        onItem = DoubleClick(r.dialog, list->visualItemRect(list->item(kCopyrightRow)).center());
        // Turns the code the dialog finished with into the modal answer. If the double click did
        // not end the dialog the answer is IDCANCEL, and the IDOK check below fails.
        return onItem ? (*onItem == QDialog::Accepted ? IDOK : *onItem) : IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(onEmpty.has_value());
    EXPECT_FALSE(selectedAfterEmpty);
    EXPECT_TRUE(onItem.has_value());
    EXPECT_EQ(dialog.GetSelectedText(), QString(QChar(0x00A9)));
}

TEST_F(SymbolDialog, ChosenCharacterGoesInAtTheCaret)
{
    struct Case {
        const char* name;
        int answer;
        // The cancelled case also selects a row, so it shows that a selection without OK inserts
        // nothing.
        int row;
        bool selection;
        QString text;
    };
    // clang-format off
    const Case cases[] = {
        {"copyright at the caret", IDOK,     kCopyrightRow, true,  u"hello\u00a9 world"_qs},
        {"cancelled",              IDCANCEL, kCopyrightRow, true,  u"hello world"_qs},
        {"ok without a choice",    IDOK,     -1, true,  u"hello world"_qs},
        {"no selection",           IDOK,     kCopyrightRow, false, u"hello world"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>hello world</p>"_qs);
        // Offset 5 to 5 is a caret after the "o", which is why the sign lands between "hello" and
        // the space. Without any range the chosen character has nowhere to go and the text stays
        // the same.
        if (c.selection)
            Select(u"hello"_qs, 5, 5);
        else
            Eval(u"getSelection().removeAllRanges()"_qs);
        ModalSeam::SetResponder(ModalSeam::Pressing(c.answer, [&](QDialog* d) {
            if (c.row >= 0) List(d)->setCurrentRow(c.row);
        }));
        EXPECT_TRUE(field->OnCommand(CTHTML::kInsertSymbol, 0, Button(CTHTML::kInsertSymbol)));
        EXPECT_EQ(Text(), c.text) << Body().toStdString();
    }
}

TEST(EditSelectionText, TextAsHtml)
{
    // CR LF, a lone CR and a lone LF each become one BR. Spaces that HTML would collapse turn into
    // no-break spaces: in " a  b " the leading and the trailing one do, while of the two in the
    // middle the first stays plain and the second changes.
    struct Case {
        QString text, html;
    };
    // clang-format off
    const Case cases[] = {
        {u"a<b>&\"c"_qs,     u"a&lt;b&gt;&amp;&quot;c"_qs},
        {u"x\r\ny\rz\nw"_qs, u"x<br>y<br>z<br>w"_qs},
        {u" a  b "_qs,       u"&nbsp;a &nbsp;b&nbsp;"_qs},
        {u""_qs,             u""_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EditSelection::TextAsHtml(c.text), c.html);
    }
}
}  // namespace
