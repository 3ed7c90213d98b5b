// Fuzz target of the HTML field's clean-up: the office filter (with and
// without a tag list), clear formatting, the paste filter and the Tidy step
// must take any text without crashing, hanging or reading out of bounds. The
// paste filter must leave nothing for a second pass: what it lets through is
// read the same way again.
#include "Vellamor/html/HtmlCleanup.h"
#include "Vellamor/html/TidyHtml.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(const QString& input)
{
    (void)HtmlCleanup::CleanOfficeHtml(input);
    (void)HtmlCleanup::CleanOfficeHtml(input, {QStringLiteral("A"), QStringLiteral("a")});
    (void)HtmlCleanup::StripFormatting(input);

    const QString pasted = HtmlCleanup::FilterPastedHtml(input);
    if (HtmlCleanup::FilterPastedHtml(pasted) != pasted) std::abort();

    (void)HtmlCleanup::TidyHtml(input, true);
    (void)HtmlCleanup::TidyHtml(input, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As UTF-8, the way pasted and stored text arrives.
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));

    // As raw UTF-16 code units, so lone surrogates and every unit reach the
    // filters (copied: the input need not be aligned for QChar).
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    if (!units.isEmpty()) std::memcpy(units.data(), data, size_t(units.size()) * sizeof(QChar));
    check(units);
    return 0;
}
