#include "Vellamor/html/StyleSheetRules.h"

namespace StyleSheetRules {
namespace {
bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

int HexValue(QChar c)
{
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

bool IsHex(QChar c) { return HexValue(c) >= 0; }

bool CommentAt(QStringView s, qsizetype k) { return k + 1 < s.size() && s[k] == u'/' && s[k + 1] == u'*'; }

// Past the comment that starts at k; an unclosed one runs to the end.
qsizetype PastComment(QStringView s, qsizetype k)
{
    const qsizetype end = s.indexOf(u"*/", k + 2);
    return end < 0 ? s.size() : end + 2;
}

// Past the string whose quote is at k. An unescaped line break ends a string
// too (the syntax's bad string), so one stray quote cannot swallow the sheet.
qsizetype PastString(QStringView s, qsizetype k)
{
    const QChar quote = s[k++];
    while (k < s.size()) {
        const QChar c = s[k];
        if (c == u'\\') {
            k += 2;
        } else if (c == quote) {
            return k + 1;
        } else if (c == u'\n' || c == u'\r' || c == u'\f') {
            return k;
        } else {
            ++k;
        }
    }
    return s.size();
}

// Past the comment or string that starts at k; k itself when neither does.
qsizetype PastCommentOrString(QStringView s, qsizetype k)
{
    if (CommentAt(s, k)) return PastComment(s, k);
    if (s[k] == u'"' || s[k] == u'\'') return PastString(s, k);
    return k;
}

// The closing brace of the block opened at open; -1 when the text ends first.
qsizetype BlockEnd(QStringView s, qsizetype open)
{
    int depth = 0;
    for (qsizetype k = open; k < s.size();) {
        if (const qsizetype past = PastCommentOrString(s, k); past != k) {
            k = past;
            continue;
        }
        const QChar c = s[k];
        if (c == u'{') ++depth;
        if (c == u'}' && --depth == 0) return k;
        ++k;
    }
    return -1;
}

// A part of the sheet as a text: comments dropped, white space outside
// strings made one space, trimmed.
QString Clean(QStringView part)
{
    QString out;
    out.reserve(part.size());
    bool space = false;
    for (qsizetype k = 0; k < part.size();) {
        const QChar c = part[k];
        if (CommentAt(part, k)) {
            k = PastComment(part, k);
            space = true;
            continue;
        }
        if (IsSpace(c)) {
            space = true;
            ++k;
            continue;
        }
        if (space && !out.isEmpty()) out += u' ';
        space = false;
        if (c == u'"' || c == u'\'') {
            const qsizetype end = PastString(part, k);
            out += part.mid(k, end - k);
            k = end;
            continue;
        }
        out += c;
        ++k;
    }
    return out;
}

// The text of a quoted string with its escapes resolved.
QString Unquote(QStringView quoted)
{
    QStringView s = quoted.mid(1);
    if (!s.isEmpty() && s.back() == quoted.front()) s.chop(1);
    QString out;
    for (qsizetype k = 0; k < s.size();) {
        if (s[k] != u'\\') {
            out += s[k++];
            continue;
        }
        ++k;
        if (k >= s.size()) break;
        if (s[k] == u'\n' || s[k] == u'\f') {  // an escaped line break continues the string
            ++k;
            continue;
        }
        if (s[k] == u'\r') {
            k += (k + 1 < s.size() && s[k + 1] == u'\n') ? 2 : 1;
            continue;
        }
        if (!IsHex(s[k])) {
            out += s[k++];
            continue;
        }
        char32_t code = 0;
        for (int n = 0; n < 6 && k < s.size() && IsHex(s[k]); ++n, ++k) code = code * 16 + char32_t(HexValue(s[k]));
        if (k < s.size() && IsSpace(s[k])) ++k;
        const bool usable = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        out += QString::fromUcs4(usable ? &code : U"\uFFFD", 1);
    }
    return out;
}

// The value of the block's last "description" declaration; empty without one.
QString Description(QStringView block)
{
    QString found;
    int depth = 0;
    qsizetype start = 0, colon = -1;
    const auto declaration = [&](qsizetype end) {
        if (colon < 0) return;
        if (Clean(block.mid(start, colon - start)).compare(u"description", Qt::CaseInsensitive) != 0) return;
        QString value = Clean(block.mid(colon + 1, end - colon - 1));
        // "!important" says nothing about the text.
        if (const qsizetype bang = value.lastIndexOf(u'!');
            bang >= 0 && QStringView(value).mid(bang + 1).trimmed().compare(u"important", Qt::CaseInsensitive) == 0)
            value = value.left(bang).trimmed();
        const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                            PastString(value, 0) == value.size();
        found = quoted ? Unquote(value) : value;
    };
    for (qsizetype k = 0; k < block.size();) {
        if (const qsizetype past = PastCommentOrString(block, k); past != k) {
            k = past;
            continue;
        }
        const QChar c = block[k];
        if (c == u'(' || c == u'[' || c == u'{') ++depth;
        if ((c == u')' || c == u']' || c == u'}') && depth > 0) --depth;
        if (depth == 0 && c == u':' && colon < 0) colon = k;
        if (depth == 0 && c == u';') {
            declaration(k);
            start = k + 1;
            colon = -1;
        }
        ++k;
    }
    declaration(block.size());
    return found;
}
}  // namespace

std::vector<Rule> Read(QStringView text)
{
    const QStringView s = text.left(kMaxText);
    std::vector<Rule> rules;
    qsizetype i = 0;
    while (i < s.size() && int(rules.size()) < kMaxRules) {
        const QChar c = s[i];
        if (IsSpace(c) || c == u'}' || c == u';') {
            ++i;
            continue;
        }
        if (CommentAt(s, i)) {
            i = PastComment(s, i);
            continue;
        }
        // The markers an old sheet may carry inside a style block.
        if (s.mid(i).startsWith(u"<!--")) {
            i += 4;
            continue;
        }
        if (s.mid(i).startsWith(u"-->")) {
            i += 3;
            continue;
        }
        // A rule's head runs to its block; an at-rule's may end with ";".
        const bool atRule = c == u'@';
        qsizetype k = i;
        while (k < s.size() && s[k] != u'{' && !(atRule && s[k] == u';')) {
            const qsizetype past = PastCommentOrString(s, k);
            k = past != k ? past : k + 1;
        }
        if (k >= s.size()) break;  // cut off: no rule
        if (s[k] == u';') {
            i = k + 1;
            continue;
        }
        const qsizetype end = BlockEnd(s, k);
        if (end < 0) break;
        if (!atRule) {
            Rule rule{Clean(s.mid(i, k - i)), Description(s.mid(k + 1, end - k - 1))};
            if (!rule.selector.isEmpty()) rules.push_back(std::move(rule));
        }
        i = end + 1;
    }
    return rules;
}
}  // namespace StyleSheetRules
