// The HTML field's clean-up: the office filter, clear formatting, the paste
// filter and the Tidy step.
#include "Vellamor/html/HtmlCleanup.h"
#include "Vellamor/html/TidyHtml.h"
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace HtmlCleanup;

// Failures show the texts, not their code units.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// One row of a table of cases. The texts are plain C strings, so a row can't hold a NUL; the test
// that needs one has its own Row with a QString.
struct Case {
    const char* name;
    const char* in;
    const char* out;
};

// The tables hold UTF-8 bytes, so both the input and the expected text pass through here.
// Comparing bytes read as Latin-1 would break the Cyrillic and no-break space rows.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// Calls with one argument, so the default removal applies: whole tags go by name, and single
// attributes go from the tags that stay. Case counts for some names and not for others: span and
// SPAN go but Span stays, while H1 and h2 both go. An anchor is judged after its attributes: with
// class alone it ends up bare and goes together with its end tag, with name as well it stays.
TEST(CleanOfficeHtml, EmptyListRemovesOfficeTagsAndAttributes)
{
    // clang-format off
    const Case cases[] = {
        {"office paragraph", R"(<P class=x style="y">t<o:p></o:p></P>)", "<P>t</P>"},
        {"spans by exact case", R"(<span class=a>x</span><SPAN lang=EN>y</SPAN><Span>z</Span>)", "xy<Span>z</Span>"},
        {"fonts", R"(<font face=Arial>x</font><FONT size=2>y</FONT>)", "xy"},
        {"headings of any case", R"(<H1>t</H1><h2 class=c>u</h2>)", "tu"},
        {"names that only begin with h", "<html><hr><HR>", "<html><hr><HR>"},
        {"vector picture and its fallback",
         R"(<![if !vml]><IMG width=10 src="a.png" v:shapes="s"><![endif]>)",
         R"(<![if !mso]><IMG width=10 src="a.png"><![endif]>)"},
        {"vector tags", R"(<v:shape id=a><v:imagedata src=x></v:imagedata></v:shape>t)", "t"},
        {"conditional comment tags verbatim", "<!--[if gte mso 9]><xml>x</xml><![endif]-->",
         "<!--[if gte mso 9]><xml>x</xml><![endif]-->"},
        {"comment up to its first >", "a<!-- x > y -->b", "a y -->b"},
        {"xml declaration", R"(<?xml version="1.0"?>t)", "t"},
        {"anchor left bare goes with its end", "<A class=c>x</A>", "x"},
        {"anchor's name stays", "<a name=n class=c>x</a>", "<a name=n>x</a>"},
        {"quoted values holding >", R"(<img alt="a>b" class='c>d' src=x>)", R"(<img alt="a>b" src=x>)"},
        {"unquoted address with slashes", "<a href=/a/b.html>x</a>", "<a href=/a/b.html>x</a>"},
        {"slash before > after an unquoted value", "<br clear=all/>", "<br clear=all/>"},
        {"valueless attribute kept by its own name", "<td nowrap class=c>", "<td nowrap>"},
        {"valueless attribute removed by its own name", "<td class nowrap=1>", "<td nowrap=1>"},
        {"no space left where attributes went", "<p  class=x   align=center >t", "<p align=center>t"},
        {"slash after a space stays", "<br />", "<br />"},
        {"entities and text untouched", "a &amp; b&nbsp;&lt;c&gt;", "a &amp; b&nbsp;&lt;c&gt;"},
        {"smart tag with a digit kept whole", "<st1:place w:st=on>Oslo</st1:place>",
         "<st1:place w:st=on>Oslo</st1:place>"},
        {"text cut inside a tag", "t<span class=", "t"},
        {"text cut inside a value", "t<p title=\"abc", "t<p title=\"abc"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Every row fails at the same source line, so the trace is what tells which row it was.
        // The check below is an EXPECT, so the rows after a failed one still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CleanOfficeHtml(U(c.in)), U(c.out));
    }
}

// A given list replaces the default removal instead of adding to it: class and style stay, and so
// do headings, spans and office tags. Names match by exact case, so "A" takes <A> and </A> but
// leaves <a>.
TEST(CleanOfficeHtml, GivenListRemovesExactlyThoseTags)
{
    const QStringList anchors{QStringLiteral("A")};
    // clang-format off
    const Case cases[] = {
        {"A tags go, text stays", R"(<A href="x" class=c>y</A>z)", "yz"},
        {"attributes untouched", R"(<P class=x style="y">t</P>)", R"(<P class=x style="y">t</P>)"},
        {"heading kept", "<H1>t</H1>", "<H1>t</H1>"},
        {"office tag kept whole", "<o:p class=x></o:p>", "<o:p class=x></o:p>"},
        {"lower-case a is another name", "<a href=x>y</a>", "<a href=x>y</a>"},
        {"span kept", "<span>s</span>", "<span>s</span>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CleanOfficeHtml(U(c.in), anchors), U(c.out));
    }
    // Several names work in one call, and each takes both the start and the end tag: the b pair
    // and the i pair go, which leaves x and y joined.
    EXPECT_EQ(CleanOfficeHtml(U("<b>x</b><i>y</i>"), {QStringLiteral("b"), QStringLiteral("i")}), U("xy"));
}

// Only p and br survive, in the case they were written in and without attributes or a closing
// slash, so <BR/> becomes <BR>. The whole name must match, or pre and param would pass as p. A >
// inside a quoted value doesn't end the tag: style='a>b' goes whole and leaves no b'> in the text.
// Entities stay encoded, since decoding &lt;p&gt; would turn text into a tag.
TEST(StripFormatting, KeepsOnlyBareParagraphsAndBreaks)
{
    // clang-format off
    const Case cases[] = {
        {"paragraph, bold and break", "<P class=a>t <B>b</B><BR/></P>", "<P>t b<BR></P>"},
        {"lower-case paragraph", "<p>x</p>", "<p>x</p>"},
        {"table tags go, text stays", "<table border=1><tr><td>a</td><td>b</td></tr></table>", "ab"},
        {"headings go", "<h1>t</h1>", "t"},
        {"names only beginning with P go", "<pre>x</pre><param name=a>", "x"},
        {"office paragraph goes", "<o:p>x</o:p>", "x"},
        {"attributes of kept tags go", R"(<br clear=all><p align="center" style='a>b'>t)", "<br><p>t"},
        {"comments go", "a<!-- c -->b", "ab"},
        {"entities untouched", "&lt;p&gt;&amp;", "&lt;p&gt;&amp;"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StripFormatting(U(c.in)), U(c.out));
    }
}

// A script element goes with its content, but a handler or a script address costs only the
// attribute, and its tag stays. Addresses are compared after decoding: &#106 is j even without a
// semicolon, because the a after it ends the number, so &#106avascript:x counts as a script
// address. Only the scheme counts, so the same word later in a path, or in a file name without a
// colon, stays.
TEST(FilterPastedHtml, DropsScriptsHandlersAndScriptAddresses)
{
    // clang-format off
    const Case cases[] = {
        {"the whole lot",
         R"(<p onclick=x>a<script>s()</script><a href=" JavaScript:x">b</a><img src=y onerror=z></p>)",
         "<p>a<a>b</a><img src=y></p>"},
        {"ordinary HTML untouched", R"(<p class="c"><a href="http://x/y?a=1&amp;b=2" title='t'>l</a><br/></p>)",
         R"(<p class="c"><a href="http://x/y?a=1&amp;b=2" title='t'>l</a><br/></p>)"},
        {"script elements of any case", "<SCRIPT type=x>a</SCRIPT >b<script>c</scriptx></script>d", "bd"},
        {"script without end", "a<script>b", "a"},
        {"handlers of any case", R"(<body ONLOAD="x" onMouseOver='y' id=z>)", "<body id=z>"},
        {"address attributes", R"(<form action=javascript:x><button formaction='vbscript:y'>)", "<form><button>"},
        {"script address behind character references", R"(<a href="jav&#x61;script:x">a</a><a href="&#106avascript:x">b</a>)",
         "<a>a</a><a>b</a>"},
        {"script address split by tabs and lines", "<a href=\"java&Tab;scr\nipt&colon;x\">a</a>", "<a>a</a>"},
        {"script address after control characters", "<a href=\"\x01\x1f javascript:x\">a</a>", "<a>a</a>"},
        {"other schemes and paths stay", R"(<a href="http://x/javascript:y">a</a><a href=javascript.html>b</a>)",
         R"(<a href="http://x/javascript:y">a</a><a href=javascript.html>b</a>)"},
        {"comments go", "a<!-- c --><!----><!-->b<!--->c", "abc"},
        {"bogus comments go", "<!DOCTYPE html><?php x ?></3>a</>b", "ab"},
        {"a < that opens no tag is text", "a < b <3 c<", "a &lt; b &lt;3 c&lt;"},
        {"end tag attributes go", "</p onclick=x>", "</p>"},
        {"unquoted value with slashes", "<a href=/a/b/>x</a>", "<a href=/a/b/>x</a>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilterPastedHtml(U(c.in)), U(c.out));
    }
}

// In the title row, for example, a browser reads the content of title as plain text up to the
// first </title>, even where that seems to stand inside a quoted value. The img after it is
// therefore a real tag, and its onerror has to go.
TEST(FilterPastedHtml, ReadsTagsTheWayBrowsersDo)
{
    // Each input hides a handler or a script from a reader that splits tags
    // differently from a browser; the output must carry none of it.
    // clang-format off
    const Case cases[] = {
        {"slash between attributes", "<img src=x foo/onerror=alert(1)>", "<img src=x foo>"},
        {"form feed between attributes", "<img src=x\fonerror=alert(1)>", "<img src=x>"},
        {"slash after the tag name", "<img/onerror=alert(1)>", "<img>"},
        {"tag inside what only looks like a tag", R"(< a title="<img src=x onerror=alert(1)>">)",
         R"(&lt; a title="<img src=x>">)"},
        {"tag after a comment that looks like a value", R"(<!-- x=" --><img src=x onerror=alert(1)>" -->)",
         R"(<img src=x>" -->)"},
        {"text element ending inside a value",
         R"(<title><a title="</title><img src=x onerror=alert(1)>"></title>)",
         R"(<title></title><img src=x>"></title>)"},
        {"markup inside a text element", "<svg><style><img src=x onerror=alert(1)></style></svg>",
         "<svg><style><img src=x></style></svg>"},
        {"script ending at its first possible end", "<script>a</script><img src=x onerror=y></script>",
         "<img src=x></script>"},
        {"tag cut short at the end", "<p>x<img src=x onerror=alert(1)", "<p>x"},
        {"quoted value cut short", "<p>x<img title=\"a onerror=alert(1)>", "<p>x"},
        {"a removed handler must not join a value to the attribute before it",
         R"x(<a href onclick=1 ="javascript:alert(1)">x</a>)x", "<a href>x</a>"},
        {"slash after an unquoted value stays apart from it", "<a title=y />", "<a title=y />"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = FilterPastedHtml(U(c.in));
        EXPECT_EQ(out, U(c.out));
        // Taking a piece out can bring its neighbours together into something new. With only
        // onclick=1 cut from the href row, the script address would become the value of href.
        // Output that a second pass leaves alone has no such join, and its &lt; isn't escaped
        // again.
        EXPECT_EQ(FilterPastedHtml(out), out) << "a second pass finds more";
    }
}

// The expected flags follow the number at the start of the text, true unless it is zero: "1abc"
// counts as 1, "abc" and "00" as 0. Empty text is the exception and gives true.
TEST(TidyHtml, XmlOutputFlagFollowsTheFieldProperty)
{
    // The value is a QString so that a null string and an empty one can be separate rows. Both
    // show the same blank trace when they fail.
    struct Row {
        QString value;
        bool xml;
    };
    // clang-format off
    const Row rows[] = {
        {QString(), true}, {QStringLiteral(""), true}, {QStringLiteral("1"), true},
        {QStringLiteral("0"), false}, {QStringLiteral(" 0"), false}, {QStringLiteral("2"), true},
        {QStringLiteral("-1"), true}, {QStringLiteral("00"), false}, {QStringLiteral("abc"), false},
        {QStringLiteral("1abc"), true},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value.toStdString());
        EXPECT_EQ(XmlOutputFlag(row.value), row.xml);
    }
    // The flag is followed through to the output here: null text gives XML style with <br />, "0"
    // gives plain <br>. The line break after it comes in both styles.
    EXPECT_EQ(TidyHtml(U("a<br>b"), XmlOutputFlag(QString())), U("a<br />\nb"));
    EXPECT_EQ(TidyHtml(U("a<br>b"), XmlOutputFlag(U("0"))), U("a<br>\nb"));
}

// Every row runs with the XML flag set, which is why the img comes back ending in " />".
TEST(TidyHtml, GivesBodyContentWithTheFieldsOptions)
{
    // clang-format off
    const Case cases[] = {
        {"a whole page gives its body", "<html><head><title>x</title></head><body><p>in body</p></body></html>",
         "<p>in body</p>"},
        {"backslashes in addresses become slashes", R"(<img src="a\b.png" alt="">)", R"(<img src="a/b.png" alt="" />)"},
        {"illegal address characters stay", R"(<a href="a b.html">x</a>)", R"(<a href="a b.html">x</a>)"},
        {"unclosed elements closed", "<p>x<b>y</p>", "<p>x<b>y</b></p>"},
        {"Cyrillic and no-break spaces round trip", "<p>Привет&nbsp;мир</p>", "<p>Привет&nbsp;мир</p>"},
        {"a raw no-break space comes back as a reference", "<p>a\u00a0b</p>", "<p>a&nbsp;b</p>"},
        // What this library does beyond the options, relied on by the field.
        {"empty paragraphs dropped", "<p>x</p><p></p>", "<p>x</p>"},
        {"named anchor gets an equal id", R"(<a name="n">x</a>)", R"(<a name="n" id="n">x</a>)"},
        // Tidy writes nothing for input with errors; the input stands, trimmed.
        {"errors give the input", "  <zzz>x</zzz>\n", "<zzz>x</zzz>"},
        {"only ASCII white space trimmed", "<zzz>x</zzz>\u00a0", "<zzz>x</zzz>\u00a0"},
        {"empty stays empty", "", ""},
        {"white space gives nothing", "  \n ", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row ending in a no-break space would fail with QString::trimmed(), which strips
        // U+00A0 as well.
        EXPECT_EQ(TidyHtml(U(c.in), true), U(c.out));
    }
}

TEST(TidyHtml, WrapsLinesButNotAddresses)
{
    // 19 characters and 81 more make 100, so the address can't fit in an 80-column line and has to
    // be left whole on a longer one.
    const QString address = QStringLiteral("http://example.com/") + QString(81, u'x');
    ASSERT_EQ(address.size(), 100);
    // At 17 times 5 characters the words alone pass column 80, so the text must break at least
    // once before the link.
    const QString words = QStringLiteral("word ").repeated(17);  // 85 columns
    const QString out = TidyHtml(QStringLiteral("<p>%1<a href=\"%2\">l</a></p>").arg(words, address), true);
    // The search includes both quotes, so a line break anywhere in the address fails it. It is an
    // ASSERT because the loop below recognises the long line by the whole address.
    ASSERT_TRUE(out.contains(QStringLiteral("\"%1\"").arg(address))) << out.toStdString();
    const QStringList lines = out.split(u'\n');
    // Without this, output left on a single line would pass: that line holds the address, and the
    // loop skips it.
    EXPECT_GT(lines.size(), 2);
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        if (!line.contains(address)) {
            EXPECT_LE(line.size(), 80);
        }
    }
}

// Standard error is swapped at descriptor level, so whatever reaches descriptor 2 is caught,
// whichever code writes it. No check stands between the swap and the clean-up, so a failure can't
// leave the descriptor redirected.
TEST(TidyHtml, KeepsItsMessagesOffTheTerminal)
{
    // Text still buffered from before must reach the real stderr first, or it would be counted as
    // Tidy's.
    fflush(stderr);
    // mkstemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/quor-tidy-stderr-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    // dup2 closes the old descriptor 2, so this copy is the only way back to it.
    const int saved = dup(2);
    dup2(file, 2);
    // Both inputs are malformed, with an unclosed b, an unknown element and a cell without a row,
    // so that there is something to report. Between them they cover both output styles.
    TidyHtml(U("<p>x<b>y</p><zzz>"), true);
    TidyHtml(U("<table><td>x"), false);
    // Flushed while descriptor 2 is still the file; later, the buffered text would go to the
    // terminal uncounted.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Seeking to the end returns the file's size, which is the number of bytes written.
    const off_t written = lseek(file, 0, SEEK_END);
    close(file);
    unlink(path);
    EXPECT_EQ(written, 0);
}

// The rows fix what counts as depth. 500 nested div elements are tidied and 100000 are not, and a
// stray </b> after each div must not lower the count. Siblings and open paragraphs don't add up,
// as each new <p> closes the one before.
TEST(TidyHtml, InputTidyCannotReadWholeComesBackAsItIs)
{
    // Tidy recurses per level, so hostile nesting must not reach it; and it
    // reads up to the first NUL only.
    struct Row {
        const char* name;
        QString in;
        // True where the output must differ from the input, false where the input must come back
        // unchanged.
        bool tidied;
    };
    const QString deep = QStringLiteral("<div>").repeated(100000) + u'x';
    // clang-format off
    const Row rows[] = {
        {"nested blocks", deep, false},
        {"nested blocks between stray end tags", QStringLiteral("<div></b>").repeated(100000), false},
        {"nesting within bounds", QStringLiteral("<div>").repeated(500) + u'x' + QStringLiteral("</div>").repeated(500), true},
        {"many siblings", QStringLiteral("<p>x<br>y<img src=a></p>").repeated(5000), true},
        {"paragraphs left open", QStringLiteral("<p>x").repeated(5000), true},
        {"a NUL, after which Tidy would read nothing", QStringLiteral("<p>a<br>") + QChar(0) + QStringLiteral("b</p>"), false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString out = TidyHtml(row.in, true);
        // Only a difference is tested, so each input has to be one that Tidy would change. The NUL
        // row has a <br> before the NUL for this: had Tidy read that far, it would have come back
        // as <br />.
        EXPECT_EQ(out != row.in, row.tidied);
    }
}

TEST(TidyHtml, LeavesNoMemoryBehindOnMalformedInput)
{
    // This library loses blocks on input like this one (found by fuzzing);
    // the leak checker of the sanitizer build fails the test if they stay.
    const QString in = U("<p russia<a href=jav russia<a href=javascript:t:x&#\"a<?xml href=\r\r\r\r</p\x1e");
    // Just the first characters are compared, as the input begins with them too: the check holds
    // whether Tidy repairs the text or gives it back. Both output styles are run.
    EXPECT_TRUE(TidyHtml(in, true).startsWith(U("<p ")));
    EXPECT_TRUE(TidyHtml(in, false).startsWith(U("<p ")));
}
