#include "Vellamor/html/PastedHtml.h"
#include "Vellamor/html/HtmlCleanup.h"
#include "Vellamor/html/TidyHtml.h"
#include <QStringDecoder>
#include <optional>

namespace HtmlCleanup {
namespace {
// The decimal number after the field name, clamped to [0, limit]; nullopt
// when the field is not in the block.
std::optional<qsizetype> Offset(const QByteArray& block, const char* field, qsizetype limit)
{
    const qsizetype at = block.indexOf(field);
    if (at < 0) return std::nullopt;
    qsizetype i = at + qsizetype(qstrlen(field));
    while (i < block.size() && (block[i] == ' ' || block[i] == '\t')) ++i;
    // A negative offset (StartHTML:-1 is common) points before the block.
    if (i < block.size() && (block[i] == '-' || block[i] == '+')) {
        if (block[i] == '-') return 0;
        ++i;
    }
    qsizetype value = 0;
    for (; i < block.size() && block[i] >= '0' && block[i] <= '9'; ++i) {
        value = value * 10 + (block[i] - '0');
        // Past the block already: more digits change nothing, and cannot overflow.
        if (value > limit) return limit;
    }
    return value;
}
}  // namespace

QByteArray ClipboardFragment(const QByteArray& block)
{
    const std::optional<qsizetype> start = Offset(block, "StartFragment:", block.size());
    const std::optional<qsizetype> end = Offset(block, "EndFragment:", block.size());
    if (!start || !end) return block;
    if (*end <= *start) return {};
    return block.mid(*start, *end - *start);
}

QString ClipboardText(const QByteArray& bytes)
{
    QString text;
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    const bool utf16be = bytes.startsWith("\xFE\xFF");
    if (utf16le || utf16be) {
        QStringDecoder decode(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = decode(bytes.mid(2));
    } else {
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    }
    // A block written for another system ends with a zero, and nothing after
    // one is meant to be read.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);
    return text;
}

QString CleanPastedHtml(const QString& html, bool tidy, bool asXml)
{
    QString text = FilterPastedHtml(CleanOfficeHtml(html));
    // What Tidy writes is read once more: it resolves and rewrites markup.
    if (tidy) text = FilterPastedHtml(TidyHtml(text, asXml));
    return text;
}
}  // namespace HtmlCleanup
