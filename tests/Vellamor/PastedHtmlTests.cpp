// HTML from the clipboard: the fragment of a clipboard block (offsets from
// outside, clamped), its text, and the clean-up before it reaches a page.
#include "Vellamor/html/PastedHtml.h"
#include <gtest/gtest.h>
#include <string>

using namespace HtmlCleanup;

// Checks three steps that clipboard HTML goes through: cutting the fragment out of a clipboard
// block by its header offsets, decoding bytes to text, and removing office markup and active
// content. Each test is a table of inputs and exact expected outputs, run in a loop that names the
// case in a failure and carries on with the next. The steps are tested separately, so no result
// here feeds another step. Strings are printed in quotes, which makes an empty or space-ended
// result visible.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
// A block in the Windows form, its offsets as the header gives them.
QByteArray Block(const char* start, const char* end, const QByteArray& body)
{
    // Offsets count from the first byte of the block, header included, so a correct StartFragment
    // equals the header's length. The body follows the last header line directly.
    return QByteArray("Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:") + start +
           "\r\nEndFragment:" + end + "\r\n" + body;
}
}  // namespace

TEST(ClipboardFragment, OffsetsAreClampedIntoTheBlock)
{
    const QByteArray body = "<b>x</b>";
    // The body's offset in a block whose end field is written as end.
    auto start = [&](const char* end) {
        // The header's length depends on how many digits its own fields have, so the start is held
        // at six digits and the end is measured as written. With a six-digit end the header is 81
        // bytes, giving "000081"; with the 26-digit end it is 101.
        return QByteArray::number(Block("000000", end, QByteArray()).size()).rightJustified(6, '0');
    };
    // The end is exclusive: 81 bytes of header and 8 of body give 89, and bytes 81 to 88 are the
    // body.
    const QByteArray to = QByteArray::number(Block("000000", "000000", QByteArray()).size() + body.size());
    struct Case {
        const char* name;
        QByteArray block;
        QByteArray fragment;
    };
    // clang-format off
    const Case cases[] = {
        {"a plain fragment is all of it",       "<p>plain</p>",                                       "<p>plain</p>"},
        {"exact offsets",                       Block(start("000000"), to.rightJustified(6, '0'), body), body},
        {"end past the block",                  Block(start("999999"), "999999", body), body},
        {"a number too large for any integer",  Block(start("99999999999999999999999999"), "99999999999999999999999999", body), body},
        {"start past the block",                Block("999999", "999999", body),                      ""},
        {"start after end",                     Block(to.rightJustified(6, '0'), start("000000"), body), ""},
        {"a negative start is the block's start", Block("-40", "000011", body),                       "Version:0.9"},
        {"no digits read as 0",                 Block("x", "000007", body),                           "Version"},
        {"without the end field the whole block", "StartFragment:3\r\n<i>y</i>",                     "StartFragment:3\r\n<i>y</i>"},
        {"the first of each field counts",      "StartFragment:0\r\nEndFragment:4\r\nEndFragment:99", "Star"},
        {"nothing",                             "",                                                   ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clamping in numbers: a start of -40 becomes 0, and with an end of 11 leaves
        // "Version:0.9". A start beyond the end gives an empty fragment, not a swapped range.
        EXPECT_EQ(ClipboardFragment(c.block), c.fragment);
    }
}

TEST(ClipboardText, DecodesAndEndsAtZero)
{
    struct Case {
        const char* name;
        // Values with zero bytes need an explicit length, since a plain literal would be cut at
        // the first zero. The malformed case is written as two literals because the b would
        // otherwise be read as part of the hex escape.
        QByteArray bytes;
        QString text;
    };
    // clang-format off
    const Case cases[] = {
        {"UTF-8",                  "caf\xC3\xA9",                     u"café"_qs},
        {"whatever the charset says", "<meta charset=windows-1251>\xD0\xAF", u"<meta charset=windows-1251>Я"_qs},
        {"a byte order mark goes", "\xEF\xBB\xBFx",                   u"x"_qs},
        {"UTF-16 with its mark",   QByteArray("\xFF\xFE<\0b\0>\0", 8), u"<b>"_qs},
        {"UTF-16 big-endian",      QByteArray("\xFE\xFF\0<\0b\0>", 8), u"<b>"_qs},
        {"malformed bytes",        "a\xFF" "b",                        u"a\uFFFDb"_qs},
        {"ends at the first zero", QByteArray("ab\0<script>", 11),    u"ab"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The UTF-16 cases hold zero bytes and still give all of "<b>", so what ends the text is a
        // zero character after decoding, not a zero byte.
        EXPECT_EQ(ClipboardText(c.bytes), c.text);
    }
}

TEST(CleanPastedHtml, OfficeMarkupAndActiveContentGo)
{
    struct Case {
        const char* name;
        const char* in;
        // Tidying rewrites the markup, with attributes quoted and empty elements closed. Without
        // it the unclosed p and stray td stay, yet the script address is still removed, so that
        // removal must not depend on this flag.
        bool tidy;
        const char* out;
    };
    // clang-format off
    const Case cases[] = {
        {"a word processor's paragraph",
         "<!--[if gte mso 9]><xml><o:OfficeDocumentSettings/></xml><![endif]-->"
         "<p class=MsoNormal style='margin:0cm'><span lang=EN-GB style='font-size:11pt'>Hello"
         "<o:p></o:p></span></p>",
         true, "<p>Hello</p>"},
        {"the picture for browsers without vector graphics",
         "<p><!--[if gte vml 1]><v:shape id=i><v:imagedata src=\"a.png\"/></v:shape><![endif]-->"
         "<![if !vml]><img width=10 src=\"b.png\" v:shapes=\"i\"><![endif]></p>",
         true, "<p><img width=\"10\" src=\"b.png\"/></p>"},
        {"script and handlers",
         "<p>x<img src=x onerror=alert(1)><script>alert(2)</script></p>", true, "<p>x<img src=\"x\"/></p>"},
        {"a script address",
         "<a href=\"java&#x09;script:alert(1)\">y</a>", false, "<a>y</a>"},
        {"without tidy the fragment stays as it is", "<p>a<td>b", false, "<p>a<td>b"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is exact, down to quotes and "/>", so a change in how markup is written
        // out fails here too. The script address hides a tab as a character reference inside the
        // scheme name; it is caught only if references are decoded and the tab ignored before the
        // scheme is judged.
        EXPECT_EQ(CleanPastedHtml(QString::fromUtf8(c.in), c.tidy, true), QString::fromUtf8(c.out));
    }
}
