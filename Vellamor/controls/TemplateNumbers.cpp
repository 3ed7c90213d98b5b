#include "Vellamor/controls/TemplateNumbers.h"
#include <climits>

namespace TemplateNumbers {
namespace {
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Where the number starts after blanks; the sign is taken too.
qsizetype SkipBlanks(const QString& t, qsizetype i)
{
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t' || t[i] == u'\r' || t[i] == u'\n')) ++i;
    return i;
}
}  // namespace

int ReadInt(const QString& text)
{
    qsizetype i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > INT_MAX) value = INT_MAX + 1LL;  // held at the edge, never overflowing
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return int(value);
}

double ReadDecimal(const QString& text)
{
    const qsizetype start = SkipBlanks(text, 0);
    qsizetype i = start;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    qsizetype end = i;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            end = j;
        }
    }
    // QByteArray::toDouble reads the C locale's form whatever the user's locale.
    bool ok = false;
    const double value = text.mid(start, end - start).toLatin1().toDouble(&ok);
    return ok ? value : 0.0;
}

QString WriteDecimal(double value) { return QString::number(value, 'f', 6); }
}  // namespace TemplateNumbers
