#include "Vellamor/html/TidyHtml.h"

#include <QByteArray>
#include <QStringView>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <vector>
#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

namespace HtmlCleanup {
namespace {

// Only ASCII white space: a no-break space at either end is content.
QString TrimAscii(const QString& text)
{
    auto space = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
    };
    qsizetype begin = 0, end = text.size();
    while (begin < end && space(text[begin])) ++begin;
    while (end > begin && space(text[end - 1])) --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

bool IsAsciiAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsOneOf(QStringView name, std::initializer_list<QStringView> names)
{
    for (QStringView n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Tidy's parser recurses once per level of nesting, and its time grows
// faster than the depth: a few ten thousand nested blocks overflow the stack.
// This counts an upper bound of the depth Tidy will build: an element is
// open until the end tag of the innermost open element closes it; any other
// end tag is not trusted to close anything. Elements that close themselves
// (empty ones, and those a following sibling ends) are not counted.
int NestingDepth(QStringView s, int limit)
{
    std::vector<QStringView> open;
    const qsizetype n = s.size();
    for (qsizetype i = s.indexOf(u'<'); i >= 0 && i + 1 < n; i = s.indexOf(u'<', i + 1)) {
        if (s.mid(i).startsWith(u"<!--")) {
            const qsizetype end = s.indexOf(u"-->", i + 4);
            if (end < 0) break;
            i = end;
            continue;
        }
        const bool closing = s[i + 1] == u'/';
        const qsizetype nameStart = i + (closing ? 2 : 1);
        if (nameStart >= n || !IsAsciiAlpha(s[nameStart])) continue;
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && (s[nameEnd].isLetterOrNumber() || s[nameEnd] == u':' || s[nameEnd] == u'-')) ++nameEnd;
        const QStringView name = s.mid(nameStart, nameEnd - nameStart);
        const qsizetype gt = s.indexOf(u'>', nameEnd);
        if (closing) {
            if (!open.empty() && open.back().compare(name, Qt::CaseInsensitive) == 0) open.pop_back();
        } else if (!(gt > 0 && s[gt - 1] == u'/') &&
                   !IsOneOf(name, {u"br",  u"img",   u"hr",     u"input",  u"meta",  u"link", u"area", u"base",
                                   u"col", u"embed", u"param",  u"source", u"track", u"wbr",  u"p",    u"li",
                                   u"dt",  u"dd",    u"option", u"tr",     u"td",    u"th"})) {
            open.push_back(name);
            if (int(open.size()) > limit) return int(open.size());
        }
        if (gt < 0) break;
        i = gt;
    }
    return int(open.size());
}

// Deeper input than this comes back as it is: no document of the editor
// nests anywhere near it, and Tidy still runs well within any thread's stack.
constexpr int kMaxNesting = 1000;

// Tidy's allocations for one document. This library leaks a few blocks on
// some malformed input (attributes cut by a processing instruction, for
// one); the editor tidies on every paste and every save, so whatever Tidy
// has not freed when its document is released is freed here. Each block
// carries a link header (16 bytes, keeping malloc's alignment).
class TrackingAllocator : public TidyAllocator {
public:
    TrackingAllocator()
    {
        static const TidyAllocatorVtbl table = {&Alloc, &Realloc, &Free, &Panic};
        vtbl = &table;
        head.prev = head.next = &head;
    }
    ~TrackingAllocator()
    {
        while (head.next != &head) {
            Block* b = head.next;
            Unlink(b);
            std::free(b);
        }
    }
    TrackingAllocator(const TrackingAllocator&) = delete;
    TrackingAllocator& operator=(const TrackingAllocator&) = delete;

private:
    struct alignas(std::max_align_t) Block {
        Block* prev;
        Block* next;
    };

    static TrackingAllocator* Self(TidyAllocator* a) { return static_cast<TrackingAllocator*>(a); }
    static Block* Header(void* p) { return static_cast<Block*>(p) - 1; }

    void Link(Block* b)
    {
        b->prev = &head;
        b->next = head.next;
        head.next->prev = b;
        head.next = b;
    }
    static void Unlink(Block* b)
    {
        b->prev->next = b->next;
        b->next->prev = b->prev;
    }

    // Tidy does not check for a failed allocation; like its own allocator,
    // this one does not return without memory.
    static void* TIDY_CALL Alloc(TidyAllocator* a, size_t bytes)
    {
        auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + bytes));
        if (!b) std::abort();
        Self(a)->Link(b);
        return b + 1;
    }
    static void* TIDY_CALL Realloc(TidyAllocator* a, void* p, size_t bytes)
    {
        if (!p) return Alloc(a, bytes);
        Block* old = Header(p);
        Unlink(old);
        auto* b = static_cast<Block*>(std::realloc(old, sizeof(Block) + bytes));
        if (!b) std::abort();
        Self(a)->Link(b);
        return b + 1;
    }
    static void TIDY_CALL Free(TidyAllocator*, void* p)
    {
        if (!p) return;
        Block* b = Header(p);
        Unlink(b);
        std::free(b);
    }
    // Only reached on a broken tree inside Tidy.
    static void TIDY_CALL Panic(TidyAllocator*, ctmbstr) { std::abort(); }

    Block head;
};

// Owns one Tidy document, its allocations and the buffers it writes into,
// whatever happens.
class TidyRun {
public:
    TidyRun() : doc(tidyCreateWithAllocator(&memory))
    {
        tidyBufInit(&output);
        tidyBufInit(&diagnostics);
    }
    ~TidyRun()
    {
        tidyBufFree(&output);
        tidyBufFree(&diagnostics);
        if (doc) tidyRelease(doc);
    }
    TidyRun(const TidyRun&) = delete;
    TidyRun& operator=(const TidyRun&) = delete;

private:
    TrackingAllocator memory;  // outlives the document

public:
    TidyDoc doc;
    TidyBuffer output;
    TidyBuffer diagnostics;
};

}  // namespace

QString TidyHtml(const QString& text, bool asXml)
{
    if (text.isEmpty()) return text;
    // Tidy reads a zero-terminated string: anything after a NUL would be
    // lost without a word.
    if (text.contains(QChar(u'\0')) || NestingDepth(text, kMaxNesting) > kMaxNesting) return TrimAscii(text);
    TidyRun run;
    if (!run.doc) return TrimAscii(text);

    // Tidy's messages are never shown; they go to a buffer of ours so that
    // nothing reaches the terminal.
    tidySetErrorBuffer(run.doc, &run.diagnostics);
    tidySetCharEncoding(run.doc, "utf8");
    if (asXml) tidyOptSetBool(run.doc, TidyXhtmlOut, yes);
    tidyOptSetInt(run.doc, TidyIndentSpaces, 0);
    tidyOptSetInt(run.doc, TidyWrapLen, 80);
    tidyOptSetBool(run.doc, TidyWrapAttVals, no);
    tidyOptSetBool(run.doc, TidyWrapScriptlets, no);
    tidyOptSetBool(run.doc, TidyWrapSection, no);
    tidyOptSetBool(run.doc, TidyFixBackslash, yes);
    // Three-state (no, yes, auto): set by value; setting it as a boolean
    // trips the library's type check.
    tidyOptSetInt(run.doc, TidyBodyOnly, TidyYesState);
    tidyOptSetBool(run.doc, TidyFixUri, no);
    // Attribute values exactly as written: a media block's settings are
    // Base64 in lines, and other data attributes may hold meaningful blanks.
    tidyOptSetBool(run.doc, TidyLiteralAttribs, yes);

    const QByteArray utf8 = text.toUtf8();  // zero-terminated
    tidyParseString(run.doc, utf8.constData());
    tidyCleanAndRepair(run.doc);
    const int diagnosed = tidyRunDiagnostics(run.doc);
    const int saved = tidySaveBuffer(run.doc, &run.output);
    // With "force-output" off Tidy writes nothing for input with errors, and
    // the input stands.
    if (diagnosed < 0 || saved < 0 || run.output.size == 0 || !run.output.bp) return TrimAscii(text);
    return TrimAscii(QString::fromUtf8(reinterpret_cast<const char*>(run.output.bp), qsizetype(run.output.size)));
}

bool XmlOutputFlag(const QString& asXml)
{
    if (asXml.isEmpty()) return true;
    // The leading number, read the way the field stores it ("%d").
    qsizetype i = 0;
    while (i < asXml.size() && (asXml[i] == u' ' || asXml[i] == u'\t')) ++i;
    if (i < asXml.size() && (asXml[i] == u'-' || asXml[i] == u'+')) ++i;
    for (; i < asXml.size() && asXml[i] >= u'0' && asXml[i] <= u'9'; ++i)
        if (asXml[i] != u'0') return true;
    return false;
}

}  // namespace HtmlCleanup
