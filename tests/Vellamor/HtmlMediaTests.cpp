// Media blocks of the HTML field: the settings' Base64 form, the style and
// the rendering script, then the field's commands in real pages against an
// owner window on the bus that edits settings, describes kinds and runs
// scripts with the fake server's interpreter over its demo store.
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/EditElements.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/html/MediaBlocks.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "bus/Catcher.h"
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/web/PageGuard.h"
#include <QFile>
#include <memory>

namespace {
using HtmlTest::AppEval;
using MediaBlocks::Base64Utf8Decode;
using MediaBlocks::Base64Utf8Encode;

// ---------------------------------------------------------------- the form

TEST(MediaBlockForm, SettingsAreBase64InLinesOf76)
{
    // One line of 76 characters carries 57 bytes, as 57 / 3 * 4 = 76. With 58 bytes one is left
    // over and takes a padded group of 4 characters, hence fullLines 1 and rest 4. The Cyrillic
    // case has 29 characters of two bytes each, again 58.
    struct Case {
        const char* name;
        QString text;
        int fullLines;  // lines of 76 followed by CR LF
        int rest;       // characters after the last CR LF
    };
    // clang-format off
    const Case cases[] = {
        {"nothing", QString(), 0, 0},
        {"57 bytes: one line and CR LF", QString(57, u'a'), 1, 0},
        {"58 bytes: a line, CR LF and 4", QString(58, u'a'), 1, 4},
        {"114 bytes: two lines", QString(114, u'a'), 2, 0},
        {"Cyrillic counts its UTF-8 bytes", QString(29, QChar(0x0416)) , 1, 4},  // 58 bytes
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString encoded = Base64Utf8Encode(c.text);
        const QStringList lines = encoded.split(QStringLiteral("\r\n"));
        // CR LF follows a full line even when nothing comes after it, so 114 bytes split into
        // three parts, the last one empty. This is an ASSERT because the loop below indexes lines
        // by fullLines.
        ASSERT_EQ(lines.size(), c.fullLines + 1);
        for (int i = 0; i < c.fullLines; ++i) EXPECT_EQ(lines[i].size(), 76);
        EXPECT_EQ(lines.last().size(), c.rest);
        // Fails for text that is broken by bare LF and holds no CR LF.
        EXPECT_FALSE(encoded.contains(u'\n') && !encoded.contains(QStringLiteral("\r\n")));
        EXPECT_EQ(Base64Utf8Decode(encoded), c.text);
    }
}

// Decoding gives an empty string both for empty input and for input it refuses; a refusal yields
// no partial text.
TEST(MediaBlockForm, DecodingSkipsForeignCharactersAndRefusesWhatIsNoUtf8Base64)
{
    // Skipped characters do not count towards the groups of four: the first two cases decode to
    // the same text although breaks, blanks, an asterisk or a Cyrillic letter stand between. The
    // cut-short case has seven characters, one fewer than two whole groups.
    struct Case {
        const char* name;
        QString text;
        QString decoded;
    };
    // clang-format off
    const Case cases[] = {
        {"line breaks and blanks skipped", u"PHJv\r\nb3Q+\n PC9y b290Pg=="_qs, u"<root></root>"_qs},
        {"characters outside the alphabet skipped", u"PHJv*b3Q+\u0416PC9yb290Pg=="_qs, u"<root></root>"_qs},
        {"UTF-8 read back", u"0JY="_qs, QString(QChar(0x0416))},
        {"filler in the middle", u"PH=vb3Q+"_qs, QString()},
        {"cut short", u"PHJvb3"_qs + u"Q"_qs, QString()},
        {"bytes that are no UTF-8", u"//79"_qs, QString()},
        {"nothing", QString(), QString()},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Base64Utf8Decode(c.text), c.decoded);
    }
    // The valid letter in front does not help: one character without a UTF-8 form makes the whole
    // result empty.
    EXPECT_EQ(Base64Utf8Encode(u"a"_qs + QChar(0xD800)), QString()) << "a lone surrogate has no UTF-8 form";
}

// Checks the style composed from a kind's description, then how that description is read from its
// row.
TEST(MediaBlockForm, StyleIsTheKindsCssOrTheDefaultBoxWithItsPicture)
{
    // The initialisers give the css, the two flags and the picture. In the last case the picture
    // is set along with both flags, and it is left out of the style.
    struct Case {
        const char* name;
        MediaBlocks::KindInfo info;
        QString style;
    };
    // The default ends in a semicolon and the picture is joined with another, so the combined
    // style reads \"block;; background-image\". CSS skips the empty declaration between them.
    const QString box = u"border: 1px dashed black; width: 48px; height: 48px; display: block;"_qs;
    // clang-format off
    const Case cases[] = {
        {"default", {}, box},
        {"picture after the default", {QString(), false, false, u"iVBO"_qs},
         box + u"; background-image: url(data:image/png;base64,iVBO)"_qs},
        {"picture after the kind's css", {u"color: red"_qs, false, false, u"iVBO"_qs},
         u"color: red; background-image: url(data:image/png;base64,iVBO)"_qs},
        {"an inline kind shows no picture", {QString(), true, true, u"iVBO"_qs}, box},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaBlocks::BlockStyle(c.info), c.style);
    }
    // inline_element and inline fill two separate flags, inlineElement and rendered. With \"on\"
    // in the first and \"ON\" in the second, one reads true and the other false.
    const MediaBlocks::KindInfo read = MediaBlocks::KindInfo::Parse(
        u"<row><css>x: 1</css><inline_element>on</inline_element><inline>ON</inline><image_base64>Zg==</image_base64></row>"_qs);
    EXPECT_EQ(read.css, u"x: 1"_qs);
    EXPECT_TRUE(read.inlineElement);
    EXPECT_FALSE(read.rendered) << "only the exact \"on\"";
    EXPECT_EQ(read.picture, u"Zg=="_qs);
}

// The script first sets inEditor, then one variable per setting in their stored order, and finally
// evaluates the kind's template with the same names in that order.
TEST(MediaBlockForm, RenderScriptSetsEachSettingThenEvaluatesTheKindsTemplate)
{
    XmlElement settings;
    // This title holds the characters that matter inside a script string: a quote, a backslash, a
    // line feed and an opening angle bracket.
    settings.Add(u"title"_qs, u"A \"b\" \\ c\nd <x>"_qs);
    settings.Add(u"text"_qs, u"t"_qs);
    EXPECT_EQ(MediaBlocks::RenderScript(12, settings).value_or(u"<none>"_qs),
              u"<set inEditor = 1><set title=\"A \\\"b\\\" \\\\ c\\nd \\<x>\"><set text=\"t\">"
              "<[12]._dtpl.eval(\"inEditor\",\"title\",\"text\")>"_qs);
    // Without settings just inEditor is set and passed on.
    EXPECT_EQ(MediaBlocks::RenderScript(7, XmlElement(u"<root></root>"_qs)).value_or(u"<none>"_qs),
              u"<set inEditor = 1><[7]._dtpl.eval(\"inEditor\")>"_qs);

    // clang-format off
    const struct { const char* name; bool ok; } names[] = {
        {"title", true}, {"_x9", true}, {"A_b_C", true},
        {"9lives", false}, {"x-y", false}, {"a.b", false}, {"ns:x", false},
    };
    // clang-format on
    for (const auto& n : names) {
        // Letters, digits and underscores pass as long as the first character is no digit. The
        // rule is checked three ways: by IsSettingName, by whether RenderScript gives a script,
        // and by the name it reports.
        SCOPED_TRACE(n.name);
        EXPECT_EQ(MediaBlocks::IsSettingName(QString::fromLatin1(n.name)), n.ok);
        XmlElement one;
        one.Add(QString::fromLatin1(n.name), u"v"_qs);
        QString bad;
        EXPECT_EQ(MediaBlocks::RenderScript(1, one, &bad).has_value(), n.ok);
        // On success the reported name stays empty; on refusal it is the offending setting.
        EXPECT_EQ(bad, n.ok ? QString() : QString::fromLatin1(n.name));
    }
}

// ---------------------------------------------------------------- the field

const QString kHost = QStringLiteral("http://127.0.0.1:8080");
// Both ids have to match an _id under settings.mediablocks in the seed, because KindRow looks
// kinds up by it.
constexpr int kNoteKind = 860;  // the demo store's inline kind
constexpr int kBoxKind = 861;   // its box kind with a picture

// The window that owns the editor: answers the media-block commands as a
// connection window does. "EditMediaBlock" answers value 1 with the queued
// kind and settings (refusing when refuseEdit), "GetMediaBlockInfo" the
// kind's row from the demo store (refusing when refuseInfo or unknown),
// "VellamorExecuteScript" the script's output from the fake server's
// interpreter over the demo store.
class MediaOwner : public QObject, public CCatcher {
public:
    MediaOwner()
    {
        // The object is window and catcher in one. An unreadable seed leaves store without
        // children, which SetUp of the fixture turns into a failure.
        handle = Bus::RegisterWindow(this, this);
        QFile seed(QStringLiteral(QUOR_SOURCE_DIR "/testserver/seed.xml"));
        if (seed.open(QIODevice::ReadOnly)) store = XmlElement(QString::fromUtf8(seed.readAll()));
    }
    ~MediaOwner() override { Bus::UnregisterWindowOf(this); }

    // One request as it arrived. context carries the id of the edited document, which MediaView
    // gives as 77.
    struct Asked {
        QString command;
        int value2 = 0;
        int context = 0;
        QString payload;
    };
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        QString* text = Bus::PayloadString(*in);
        // Recorded before anything is answered, so refused and unknown commands appear in the list
        // too, and the payload is copied before a reply overwrites it.
        asked.push_back({in->Command(), in->value2, int(in->context), text ? *text : QString()});
        if (in->Is(u"GetMediaBlocksCount")) return Bus::ReplyValue(*in, out, 2);
        if (in->Is(u"EditMediaBlock")) {
            if (refuseEdit) return Bus::ReplyValue(*in, out, 0);
            // The kind goes back in value2 of a copy because the request is const; the settings
            // replace the payload string.
            DataStruct answer = *in;
            answer.value2 = kind;
            if (text) *text = settings;
            return Bus::ReplyValue(answer, out, 1);
        }
        if (in->Is(u"GetMediaBlockInfo")) {
            const QString row = KindRow(in->value2);
            // A refusal answers 0 and leaves the payload as it came. An id not in the store is
            // refused in the same way as refuseInfo.
            if (refuseInfo || row.isEmpty()) return Bus::ReplyValue(*in, out, 0);
            if (text) *text = row;
            return Bus::ReplyValue(*in, out, 1);
        }
        if (in->Is(u"VellamorExecuteScript")) {
            TestServer::Script::XmlScriptStore objects(store);
            const auto result = TestServer::Script::RunScript(text ? *text : QString(), objects);
            // Unlike a missing kind row, empty script output is a valid answer; a failed run alone
            // is refused.
            if (!result.Ok()) return Bus::ReplyValue(*in, out, 0);
            if (text) *text = result.text;
            return Bus::ReplyValue(*in, out, 1);
        }
        return 0;
    }
    // A kind's description as the window keeps it from its media-block list.
    QString KindRow(int id)
    {
        // The rows are wrapped in a root element, so the output parses as XML even when no block
        // matches. An unknown id then gives a root without children and this returns an empty
        // string.
        TestServer::Script::XmlScriptStore objects(store);
        const auto r = TestServer::Script::RunScript(
            QStringLiteral("<root><foreach name=x path='settings.mediablocks.*' where='_id == %1'><row>"
                           "<css><foreach[x].css.xmlescape></css>"
                           "<inline_element><foreach[x].inline_element.xmlescape></inline_element>"
                           "<inline><foreach[x].inline.xmlescape></inline>"
                           "<image_base64><foreach[x]._image->image48x48.xmlescape></image_base64>"
                           "</row></foreach></root>")
                .arg(id),
            objects);
        const XmlElement rows(r.text);
        return rows.ChildCount() ? rows.children[0].ToString() : QString();
    }
    // The names in order of arrival. Tests compare the whole list, so a surplus request fails them
    // as surely as a missing one.
    std::vector<QString> Commands() const
    {
        std::vector<QString> out;
        for (const Asked& a : asked) out.push_back(a.command);
        return out;
    }

    BusHandle handle = 0;
    XmlElement store;
    int kind = kBoxKind;
    // The default answer is an empty set of settings, enough for tests that look at placement
    // alone.
    QString settings = u"<root></root>"_qs;
    bool refuseEdit = false;
    bool refuseInfo = false;
    // Make empties this once a field has loaded, so a test sees the requests made after that
    // point.
    std::vector<Asked> asked;
};

class MediaView : public QWidget, public CTControlHost {
public:
    // Deletes the controls while the CTControlHost part still exists; QWidget would delete its
    // children too late for that.
    ~MediaView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    QString GetHost() const override { return kHost; }
    // A number picked to be recognised again in Asked::context.
    int DocumentId() const override { return 77; }
};

// Joins a MediaOwner on the bus with a MediaView that hosts one field. Tests set the owner's
// answers, place a caret or take a handle, run a command, and then look at the page and at the
// requests.
class FieldMedia : public BusTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because MediaOwner registers on the bus in its constructor.
        BusTest::SetUp();
        window = std::make_unique<MediaOwner>();
        ASSERT_GT(window->store.ChildCount(), 0) << "the demo store";
        view = std::make_unique<MediaView>();
        // Commands from the field reach the owner through this handle; the refusal test sets it to
        // 0 for a view without an owner.
        view->ownerHandle = window->handle;
        view->resize(700, 400);
        view->show();
    }
    void TearDown() override
    {
        // The field belongs to the view and dies with it, so the pointer is merely cleared. The
        // view goes before the owner it refers to, and both go before the bus is taken down.
        field = nullptr;
        view.reset();
        window.reset();
        BusTest::TearDown();
    }
    // Replaces the field by a new one whose page holds value. It returns void because ASSERT
    // macros need a void function.
    void Make(const QString& value)
    {
        // Deleting null is harmless on the first call; later calls, as in loops over cases, drop
        // the previous page here.
        delete field;
        field = new CTHTML;
        XmlElement r;
        r.Set(u"type"_qs, u"7"_qs);
        r.Set(u"code"_qs, u"body"_qs);
        r.Set(u"description"_qs, u"Text"_qs);
        r.Set(u"value"_qs, value);
        r.Set(u"width"_qs, u"100"_qs);
        r.Set(u"height"_qs, u"300"_qs);
        ASSERT_EQ(field->Create(&r, 0, view.get()), 1);
        field->setGeometry(0, 0, 680, 300);
        field->show();
        ASSERT_TRUE(field->WaitLoaded());
        HtmlTest::Spin(50);
        // Drops whatever was asked while the field was created and loaded, so that asked[0] is the
        // first request of the command under test.
        window->asked.clear();
    }
    QVariant Eval(const QString& code) { return AppEval(field->Browser()->Page(), code); }
    QString Body() { return Eval(u"document.body.innerHTML"_qs).toString(); }
    // A caret at offset of the text node holding needle.
    void Caret(const QString& needle, int offset)
    {
        // Finds the first text node containing needle and counts offset from where needle starts
        // in it: \"one two\" with 4 puts the caret just before \"two\". The needle must lie within
        // one text node and goes unescaped into a quoted script string. False means no node was
        // found.
        ASSERT_TRUE(Eval(QStringLiteral("(function () {"
                                        "  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
                                        "  while ((n = w.nextNode()) && n.data.indexOf('%1') < 0) {}"
                                        "  if (!n) return false;"
                                        "  var r = document.createRange(); r.setStart(n, n.data.indexOf('%1') + %2);"
                                        "  r.collapse(true);"
                                        "  var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true;"
                                        "})()")
                             .arg(needle)
                             .arg(offset))
                        .toBool());
    }
    QString Attr(const QString& selector, const QString& name)
    {
        return Eval(QStringLiteral("(function () { var e = document.querySelector('%1');"
                                   " return e ? e.getAttribute('%2') : '<none>'; })()")
                        .arg(selector, name))
            .toString();
    }
    // A handle of the first element matching selector.
    int Handle(const QString& selector)
    {
        // Appends the element to the table that EditWorld names and returns its index there; 0
        // stands for no match. Commands take this number to act on an element without using the
        // caret.
        return Eval(QStringLiteral("(function () { var e = document.querySelector('%1'); if (!e) return 0;"
                                   " var h = %2; h.push(e); return h.length - 1; })()")
                        .arg(selector, EditWorld::HandleTable()))
            .toInt();
    }

    std::unique_ptr<MediaOwner> window;
    std::unique_ptr<MediaView> view;
    // Owned by view, whose destructor deletes it, unless Make has replaced it before.
    CTHTML* field = nullptr;
};

// Goes through the toolbar command. The caret stands directly in a DIV, so that element itself
// becomes the block and keeps its id and text.
TEST_F(FieldMedia, TheToolbarTurnsTheDivHoldingTheCaretIntoABlock)
{
    Make(u"<div id=\"d\">Hello there</div><p>after</p>"_qs);
    Caret(u"Hello"_qs, 2);
    window->settings = u"<root><caption>Sea</caption></root>"_qs;
    EXPECT_TRUE(field->OnCommand(CTHTML::kEditMediaBlock, 0, nullptr));

    // The kind is not rendered by the server, so no script request follows the first two.
    ASSERT_EQ(window->Commands(), (std::vector<QString>{u"EditMediaBlock"_qs, u"GetMediaBlockInfo"_qs}));
    EXPECT_EQ(window->asked[0].value2, 0) << "an ordinary DIV has no kind yet";
    EXPECT_EQ(window->asked[0].context, 77) << "the edited document";
    EXPECT_EQ(window->asked[0].payload, u"<root></root>"_qs);
    EXPECT_EQ(window->asked[1].value2, kBoxKind);

    EXPECT_EQ(Attr(u"#d"_qs, u"contenteditable"_qs), u"false"_qs);
    EXPECT_EQ(Attr(u"#d"_qs, u"mediablock"_qs), u"861"_qs);
    EXPECT_EQ(Base64Utf8Decode(Attr(u"#d"_qs, u"xml"_qs)), u"<root><caption>Sea</caption></root>"_qs);
    // The box kind names no css: the default box, then its picture.
    const QString style = Attr(u"#d"_qs, u"style"_qs);
    // Only the start of the picture data is compared, with the closing bracket checked separately.
    // The doubled semicolon comes from the default box ending in one and the picture being joined
    // with another.
    EXPECT_TRUE(
        style.startsWith(u"border: 1px dashed black; width: 48px; height: 48px; display: block;; "
                         "background-image: url(data:image/png;base64,iVBOR"_qs))
        << style.toStdString();
    EXPECT_TRUE(style.endsWith(u")"_qs));
    EXPECT_EQ(Eval(u"document.getElementById('d').textContent"_qs).toString(), u"Hello there"_qs)
        << "a box block keeps its content";
    EXPECT_TRUE(field->IsModified());
}

// The kind's inline_element flag chooses the tag, and the tag decides whether the paragraph
// survives in one piece.
TEST_F(FieldMedia, InAParagraphANewBlockIsInsertedAtTheCaret)
{
    struct Case {
        const char* name;
        QString inlineElement;
        QString tag;
        QString parent;  // where the block stands: a paragraph holds no DIV
    };
    // clang-format off
    const Case cases[] = {
        {"a DIV", QString(), u"DIV"_qs, u"BODY"_qs},
        {"an INS for an inline element", u"on"_qs, u"INS"_qs, u"P"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The edit of the store below searches for an empty inline_element, so the empty case must
        // come before the one that writes \"on\"; afterwards the searched text is gone. Should the
        // seed no longer contain this text, nothing is replaced and the INS case fails on its tag.
        SCOPED_TRACE(c.name);
        // The box kind made inline-element or not in the demo store.
        window->store = XmlElement(window->store.ToString().replace(
            u"<_name>Picture box</_name><_image>1020</_image><_ctpl_id>0</_ctpl_id><inline></inline><inline_element></inline_element>"_qs,
            u"<_name>Picture box</_name><_image>1020</_image><_ctpl_id>0</_ctpl_id><inline></inline><inline_element>"_qs +
                c.inlineElement + u"</inline_element>"_qs));
        Make(u"<p>one two</p>"_qs);
        Caret(u"one two"_qs, 4);
        // Called without a handle, the command works from the caret, which stands between \"one \"
        // and \"two\".
        field->Media().EditMediaBlock();
        // Exactly one block, so the queries below for [mediablock] can mean no other element.
        EXPECT_EQ(Eval(u"document.querySelectorAll('[mediablock]').length"_qs).toInt(), 1);
        EXPECT_EQ(Eval(u"document.querySelector('[mediablock]').tagName"_qs).toString(), c.tag);
        EXPECT_EQ(Attr(u"[mediablock]"_qs, u"contenteditable"_qs), u"false"_qs);
        EXPECT_EQ(Attr(u"[mediablock]"_qs, u"mediablock"_qs), u"861"_qs);
        EXPECT_EQ(Base64Utf8Decode(Attr(u"[mediablock]"_qs, u"xml"_qs)), u"<root></root>"_qs);
        EXPECT_EQ(Eval(u"document.body.textContent"_qs).toString(), u"one two"_qs) << "the text around stays";
        // At the caret: "one " before it.
        EXPECT_EQ(Eval(u"(function () { var b = document.querySelector('[mediablock]');"
                       " var r = document.createRange(); r.setStart(document.body, 0); r.setEndBefore(b);"
                       " return r.toString(); })()"_qs)
                      .toString(),
                  u"one "_qs);
        // HTML does not allow a DIV within a P, so the DIV stands in the body between two halves,
        // while an INS may stay inside the paragraph.
        EXPECT_EQ(Eval(u"document.querySelector('[mediablock]').parentNode.tagName"_qs).toString(), c.parent);

        // The value read back has the block where the page showed it, and
        // the text after it still in a paragraph.
        const QString outline =
            u"Array.prototype.map.call(document.body.children,"
            " function (e) { return e.tagName + ':' + e.textContent.replace(/\\s+/g, ' ').trim(); }).join('|')"_qs;
        // Lists the body's child elements with their trimmed text: \"P:one|DIV:|P:two\" for the
        // DIV and \"P:one two\" for the INS.
        const QString shown = Eval(outline).toString();
        QString value;
        // The value is taken out before Make deletes this field and loads a new one from it.
        field->GetValue(value);
        Make(value);
        EXPECT_EQ(Eval(outline).toString(), shown) << value.toStdString();
        // The outline covers elements alone and would miss text standing bare in the body, so the
        // parent of \"two\" is checked as well.
        EXPECT_EQ(Eval(u"(function () { var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
                       " while ((n = w.nextNode()) && n.data.indexOf('two') < 0) {}"
                       " return n ? n.parentNode.tagName : '<none>'; })()"_qs)
                      .toString(),
                  u"P"_qs);
    }
}

// The default box kind gives a DIV, which ends the paragraph at the caret and starts another after
// it. A half without content is dropped, formatting around the caret is repeated in both halves,
// and the id is not duplicated.
TEST_F(FieldMedia, ABoxPutIntoAParagraphSplitsItAroundTheBlock)
{
    // Offsets count from the needle: 7 is the end of \"one two\", and 1 in \"bc\" splits the bold
    // text into \"b\" and \"c\".
    struct Case {
        const char* name;
        QString html;
        QString needle;  // the caret in the text node holding it
        int offset;
        QString page;  // the body afterwards, the block as [B]
    };
    // clang-format off
    const Case cases[] = {
        {"at the start: no empty paragraph before", u"<p>one two</p>"_qs, u"one"_qs, 0, u"[B]<p>one two</p>"_qs},
        {"at the end: none after", u"<p>one two</p>"_qs, u"one"_qs, 7, u"<p>one two</p>[B]"_qs},
        {"inside bold: both halves keep it, the id stays with the first",
         u"<p id=\"x\">a <b>bc</b> d</p>"_qs, u"bc"_qs, 1, u"<p id=\"x\">a <b>b</b></p>[B]<p><b>c</b> d</p>"_qs},
        {"in a quote: split where the paragraph stands",
         u"<blockquote><p>one two</p></blockquote>"_qs, u"one"_qs, 4,
         u"<blockquote><p>one </p>[B]<p>two</p></blockquote>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.html);
        Caret(c.needle, c.offset);
        field->Media().EditMediaBlock();
        // Works on a copy of the body, so the page stays as it is. Swapping each block for the
        // text [B] hides its long attributes and leaves the surrounding markup to compare.
        EXPECT_EQ(Eval(u"(function () { var b = document.body.cloneNode(true);"
                       " b.querySelectorAll('[mediablock]').forEach(function (e) {"
                       "   e.parentNode.replaceChild(document.createTextNode('[B]'), e); });"
                       " return b.innerHTML; })()"_qs)
                      .toString(),
                  c.page);
        EXPECT_TRUE(field->IsModified());
    }
}

TEST_F(FieldMedia, AnInlineKindIsRenderedByTheServerFromItsSettings)
{
    // The title has to survive the settings' XML, the script string, the template and the page's
    // HTML, and each of its special characters matters to at least one of them.
    const QString title = u"Say \"hi\" \\ now\nand <x> here"_qs;
    XmlElement settings;
    settings.Add(u"title"_qs, title);
    settings.Add(u"text"_qs, u"Body & soul"_qs);
    window->kind = kNoteKind;
    window->settings = settings.ToString();
    Make(u"<p>one two</p>"_qs);
    Caret(u"one"_qs, 3);
    field->Media().EditMediaBlock();

    // The kind's inline flag adds the third request, which carries the rendering script.
    ASSERT_EQ(window->Commands(),
              (std::vector<QString>{u"EditMediaBlock"_qs, u"GetMediaBlockInfo"_qs, u"VellamorExecuteScript"_qs}));
    EXPECT_TRUE(window->asked[2].payload.endsWith(u"<[860]._dtpl.eval(\"inEditor\",\"title\",\"text\")>"_qs))
        << window->asked[2].payload.toStdString();
    // The line feed of the title must arrive escaped, so the script holds no real one.
    EXPECT_FALSE(window->asked[2].payload.contains(u'\n'));

    // Being rendered by the server does not make a kind an inline element: inline and
    // inline_element are separate, and the tag here is still DIV.
    EXPECT_EQ(Eval(u"document.querySelector('[mediablock]').tagName"_qs).toString(), u"DIV"_qs);
    EXPECT_EQ(Eval(u"document.querySelectorAll('[mediablock] x').length"_qs).toInt(), 0)
        << "the title starts no element";
    // textContent gives the text after parsing, so equality shows that quote, backslash, line feed
    // and brackets all came through unchanged.
    EXPECT_EQ(Eval(u"document.querySelector('[mediablock] .note b').textContent"_qs).toString(), title);
    EXPECT_EQ(Eval(u"document.querySelector('[mediablock] .note p').textContent"_qs).toString(), u"Body & soul"_qs);
    // The kind's own css, no picture.
    EXPECT_EQ(Attr(u"[mediablock]"_qs, u"style"_qs),
              u"border: 1px solid #c9b458; background: #fff8d6; padding: 4px 8px; display: block;"_qs);
    // The stored settings hold the title itself, not its form escaped for the script.
    EXPECT_EQ(XmlElement(Base64Utf8Decode(Attr(u"[mediablock]"_qs, u"xml"_qs))).Value(u"title"_qs), title);
}

// The owner first receives the stored settings and kind, and its answer is then laid over the old
// settings: Title \"Old\" becomes \"New\" while the text \"Kept\" stays. Where the xml attribute
// cannot be read, an empty root is sent and just the new title is stored.
TEST_F(FieldMedia, AnExistingBlockIsEditedWithItsSettingsAndKind)
{
    const QString stored = Base64Utf8Encode(u"<root><title>Old</title><text>Kept</text></root>"_qs);
    struct Case {
        const char* name;
        QString xml;
        QString sent;
        QString stored;  // after the owner adds <title>New</title>
    };
    // clang-format off
    const Case cases[] = {
        {"settings read and merged", stored, u"<root><title>Old</title><text>Kept</text></root>"_qs,
         u"<root><title>New</title><text>Kept</text></root>"_qs},
        {"no Base64: empty settings, the kind kept", u"PH=v"_qs, u"<root></root>"_qs,
         u"<root><title>New</title></root>"_qs},
        {"no UTF-8: empty settings, the kind kept", u"//79"_qs, u"<root></root>"_qs,
         u"<root><title>New</title></root>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>a <ins contenteditable=\"false\" xml=\""_qs + c.xml +
             u"\" mediablock=\"860\"><i>old</i></ins> b</p>"_qs);
        window->kind = kNoteKind;
        window->settings = u"<root><title>New</title></root>"_qs;
        // From the context menu: an element inside the block.
        field->Media().EditMediaBlock(Handle(u"ins i"_qs));
        // Stops the test before asked[0] is read from an empty list.
        ASSERT_GE(window->asked.size(), 1u);
        // The kind comes from the mediablock attribute and so does not depend on a readable xml
        // attribute.
        EXPECT_EQ(window->asked[0].value2, kNoteKind);
        EXPECT_EQ(window->asked[0].payload, c.sent);
        EXPECT_EQ(Base64Utf8Decode(Attr(u"ins"_qs, u"xml"_qs)), c.stored);
        EXPECT_EQ(Eval(u"document.querySelectorAll('[mediablock]').length"_qs).toInt(), 1) << "no second block";
        // The old content <i>old</i> has given way to freshly rendered output.
        EXPECT_EQ(Eval(u"document.querySelector('ins .note b').textContent"_qs).toString(), u"New"_qs);
    }
}

// Each case ends the exchange at a different point, and up to there nothing in the page may have
// changed.
TEST_F(FieldMedia, RefusalOrNoOwnerLeavesThePageAsItWas)
{
    struct Case {
        const char* name;
        bool refuseEdit;
        bool refuseInfo;
        bool noOwner;
        std::vector<QString> commands;
    };
    // clang-format off
    const Case cases[] = {
        {"the dialog cancelled", true, false, false, {u"EditMediaBlock"_qs}},
        {"an unknown kind", false, true, false, {u"EditMediaBlock"_qs, u"GetMediaBlockInfo"_qs}},
        {"no owner", false, false, true, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, as the view is shared by all of them; 0 means there is no owner
        // to ask.
        view->ownerHandle = c.noOwner ? 0 : window->handle;
        Make(u"<div id=\"d\">Hello</div><p>one two</p>"_qs);
        const QString before = Body();
        window->refuseEdit = c.refuseEdit;
        window->refuseInfo = c.refuseInfo;
        // Tries both ways a block can arise: turning the DIV that holds the caret into one, and
        // inserting a new one into a paragraph.
        for (const QString& at : {u"Hello"_qs, u"one two"_qs}) {
            Caret(at, 1);
            field->Media().EditMediaBlock();
        }
        EXPECT_EQ(Body(), before);
        std::vector<QString> expected;
        // Two attempts are made per case, so its list of commands is expected twice over.
        for (int i = 0; i < 2; ++i) expected.insert(expected.end(), c.commands.begin(), c.commands.end());
        EXPECT_EQ(window->Commands(), expected);
        EXPECT_FALSE(field->IsModified());
    }
}

TEST_F(FieldMedia, ASettingNamedOutsideTheRulesIsNotRendered)
{
    window->kind = kNoteKind;
    // x-y is a proper XML name but not a setting name. The valid title next to it does not help:
    // one bad name stops the whole script.
    window->settings = u"<root><title>t</title><x-y>v</x-y></root>"_qs;
    Make(u"<div id=\"d\"><b>kept</b></div>"_qs);
    Caret(u"kept"_qs, 1);
    field->Media().EditMediaBlock();
    EXPECT_EQ(window->Commands(), (std::vector<QString>{u"EditMediaBlock"_qs, u"GetMediaBlockInfo"_qs}))
        << "no script is sent";
    // Without rendered output the element keeps its old content, although it has become a block.
    EXPECT_EQ(Eval(u"document.getElementById('d').innerHTML"_qs).toString(), u"<b>kept</b>"_qs);
    EXPECT_EQ(Attr(u"#d"_qs, u"mediablock"_qs), u"860"_qs) << "the settings are still kept";
}

TEST_F(FieldMedia, DeleteRemovesTheBlockWithItsContentAndNothingElse)
{
    // A block as a saved value would hold it, with content two levels deep so that a handle can
    // point well inside.
    const QString block = u"<ins contenteditable=\"false\" xml=\""_qs + Base64Utf8Encode(u"<root></root>"_qs) +
                          u"\" mediablock=\"860\"><span class=\"note\"><b>x</b></span></ins>"_qs;
    Make(u"<p>before "_qs + block + u" after</p><div id=\"plain\">plain</div>"_qs);
    // An ordinary DIV is no block: nothing goes.
    field->Media().DeleteMediaBlock(Handle(u"#plain"_qs));
    // The same attempt from the caret, without a handle.
    Caret(u"plain"_qs, 1);
    field->Media().DeleteMediaBlock();
    // Both the INS and the ordinary DIV must still be there, which makes two.
    EXPECT_EQ(Eval(u"document.querySelectorAll('ins, #plain').length"_qs).toInt(), 2);

    // The handle names the innermost B, and the block around it is what goes.
    field->Media().DeleteMediaBlock(Handle(u"ins b"_qs));
    EXPECT_EQ(Eval(u"document.querySelectorAll('ins, .note').length"_qs).toInt(), 0);
    // The two blanks are the ones that stood before and after the block; the text on either side
    // is untouched.
    EXPECT_EQ(Eval(u"document.querySelector('p').textContent"_qs).toString(), u"before  after"_qs);
    EXPECT_EQ(Eval(u"document.getElementById('plain').textContent"_qs).toString(), u"plain"_qs);
}

TEST_F(FieldMedia, TheValueKeepsTheBlocksAttributesAndReadsBackTheSameSettings)
{
    XmlElement settings;
    // 80 letters and a two-byte Cyrillic one make 82 bytes even without the tags, more than the 57
    // that fit on one line.
    settings.Add(u"caption"_qs, QString(80, u'w') + QChar(0x0416));  // more than one line of Base64
    window->settings = settings.ToString();
    Make(u"<p>one</p><div id=\"d\"></div><p>two</p>"_qs);
    // Caret needs a text node and this DIV is empty, so the range is set directly in the element.
    Eval(
        u"(function () { var r = document.createRange(); r.setStart(document.getElementById('d'), 0);"
        " r.collapse(true); var s = getSelection(); s.removeAllRanges(); s.addRange(r); })()"_qs);
    field->Media().EditMediaBlock();
    const QString xml = Attr(u"#d"_qs, u"xml"_qs);
    const QString style = Attr(u"#d"_qs, u"style"_qs);
    // Makes sure the settings really span several lines, as the check of the value below would
    // otherwise prove nothing about CR LF.
    ASSERT_TRUE(xml.contains(u"\r\n"_qs));

    QString value;
    field->GetValue(value);
    SCOPED_TRACE(value.toStdString());
    EXPECT_TRUE(value.contains(u'"' + xml + u'"')) << "the settings' lines as written, CR LF too";
    EXPECT_TRUE(value.contains(u"mediablock=\"861\""_qs));
    EXPECT_TRUE(value.contains(u"contenteditable=\"false\""_qs));
    EXPECT_TRUE(value.contains(u'"' + style + u'"')) << "the style as written";

    // A new field reading the value holds the same settings and kind.
    Make(value);
    EXPECT_EQ(Eval(u"document.querySelectorAll('div[mediablock]').length"_qs).toInt(), 1) << "the empty box stays";
    // Compares the decoded settings rather than the attribute's text: reading HTML may turn CR LF
    // into LF, and decoding skips line breaks in either form.
    EXPECT_EQ(Base64Utf8Decode(Attr(u"div[mediablock]"_qs, u"xml"_qs)), settings.ToString());
    EXPECT_EQ(Attr(u"div[mediablock]"_qs, u"style"_qs), style);
    EXPECT_EQ(Attr(u"div[mediablock]"_qs, u"mediablock"_qs), u"861"_qs);
}
}  // namespace
