// The HTML field's clean-up on a large value: about 1 MB of paragraphs
// through the Tidy step and bare libtidy on the same bytes (what the
// conversions to and from UTF-8 and the depth check add), and about 1 MB of
// office HTML through the office, clear-formatting and paste filters.
#include "Vellamor/html/HtmlCleanup.h"
#include "Vellamor/html/TidyHtml.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

namespace {

// Counted in QString characters, not bytes: 1 << 20 is 1,048,576 UTF-16 units, about 2 MB in
// memory. It is a lower bound, since the generators stop after the first piece that reaches it.
constexpr qsizetype kSize = 1 << 20;

QString Paragraphs()
{
    QString html;
    // The text's length ends the loop, not the counter, so the result overshoots kSize by less
    // than one paragraph.
    for (int i = 0; html.size() < kSize; ++i)
        html += QStringLiteral("<p>Paragraph %1 of a stored document, plain text as the field holds it.</p>\n").arg(i);
    return html;
}

QString OfficeHtml()
{
    QString html;
    // One arg(i) fills both %1 markers, so a paragraph and its heading share a number. The % in
    // "115%'" is no marker because no digit follows it, and it stays in the text.
    for (int i = 0; html.size() < kSize; ++i)
        html += QStringLiteral(
                    "<p class=MsoNormal style='margin:0cm;line-height:115%'><span lang=EN-US "
                    "style='font-size:12.0pt;font-family:\"Arial\"'>Paragraph %1 <b>bold</b> text"
                    "<o:p></o:p></span></p>\n<![if !supportLists]><span style='mso-list:Ignore'>"
                    "1.</span><![endif]><h2 class=x>Heading %1</h2>\n")
                    .arg(i);
    return html;
}

void BM_TidyHtml(benchmark::State& state)
{
    const QString html = Paragraphs();
    qsizetype outSize = 0;
    for (auto _ : state) {
        const QString out = HtmlCleanup::TidyHtml(html, true);
        outSize = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["in_chars"] = double(html.size());
    state.counters["out_chars"] = double(outSize);
    // Characters stand in for bytes here: the paragraphs are pure ASCII, so this equals the UTF-8
    // size BM_BareTidy reports and the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_TidyHtml)->Unit(benchmark::kMillisecond);

// The same work on bytes already in UTF-8, with the same options.
void BM_BareTidy(benchmark::State& state)
{
    // Converted once before the loop, so that the timed part holds libtidy's work alone.
    const QByteArray utf8 = Paragraphs().toUtf8();
    for (auto _ : state) {
        TidyDoc doc = tidyCreate();
        TidyBuffer out, errors;
        tidyBufInit(&out);
        tidyBufInit(&errors);
        // Without a buffer of its own, libtidy would write its diagnostics to stderr during the
        // timed loop.
        tidySetErrorBuffer(doc, &errors);
        tidySetCharEncoding(doc, "utf8");
        tidyOptSetBool(doc, TidyXhtmlOut, yes);
        tidyOptSetInt(doc, TidyIndentSpaces, 0);
        tidyOptSetInt(doc, TidyWrapLen, 80);
        tidyOptSetBool(doc, TidyWrapAttVals, no);
        tidyOptSetBool(doc, TidyWrapScriptlets, no);
        tidyOptSetBool(doc, TidyWrapSection, no);
        tidyOptSetBool(doc, TidyFixBackslash, yes);
        tidyOptSetInt(doc, TidyBodyOnly, TidyYesState);
        tidyOptSetBool(doc, TidyFixUri, no);
        // Takes a zero-terminated string, which QByteArray::constData() provides. Parsing must
        // come first, and saving last, because the later calls work on the tree it builds.
        tidyParseString(doc, utf8.constData());
        tidyCleanAndRepair(doc);
        tidyRunDiagnostics(doc);
        tidySaveBuffer(doc, &out);
        benchmark::DoNotOptimize(out.bp);
        // Document and buffers are created anew in each pass, so they must be released here or
        // memory would grow with the iterations.
        tidyBufFree(&out);
        tidyBufFree(&errors);
        tidyRelease(doc);
    }
    state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(BM_BareTidy)->Unit(benchmark::kMillisecond);

// The caller's temporary text lives until this call returns, so the reference stays valid and
// building the text is not timed.
template <class Filter>
void RunFilter(benchmark::State& state, const QString& html, Filter filter)
{
    for (auto _ : state) {
        const QString out = filter(html);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts two bytes per QChar, unlike BM_TidyHtml, so the rates of these two groups are not on
    // the same scale.
    state.SetBytesProcessed(state.iterations() * html.size() * qsizetype(sizeof(QChar)));
}

void BM_CleanOfficeHtml(benchmark::State& state)
{
    RunFilter(state, OfficeHtml(), [](const QString& s) { return HtmlCleanup::CleanOfficeHtml(s); });
}
BENCHMARK(BM_CleanOfficeHtml)->Unit(benchmark::kMillisecond);

void BM_StripFormatting(benchmark::State& state)
{
    RunFilter(state, OfficeHtml(), [](const QString& s) { return HtmlCleanup::StripFormatting(s); });
}
BENCHMARK(BM_StripFormatting)->Unit(benchmark::kMillisecond);

void BM_FilterPastedHtml(benchmark::State& state)
{
    RunFilter(state, OfficeHtml(), [](const QString& s) { return HtmlCleanup::FilterPastedHtml(s); });
}
BENCHMARK(BM_FilterPastedHtml)->Unit(benchmark::kMillisecond);

}  // namespace
