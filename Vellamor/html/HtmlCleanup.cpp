#include "Vellamor/html/HtmlCleanup.h"

#include <QStringView>
#include <initializer_list>
#include <utility>
#include <vector>

namespace HtmlCleanup {
namespace {

// White space as a browser sees it between attributes.
bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

bool IsAsciiAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool Contains(const QStringList& set, QStringView name)
{
    for (const QString& s : set)
        if (s == name) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The office and clear-formatting filters: one scanner driven by name sets.

struct Rules {
    QStringList verbatim;  // tags copied through with everything up to their ">"
    QStringList tags;      // tags removed (or, with tagsKeep, the only tags kept)
    bool tagsKeep = false;
    QStringList attributes;  // attributes removed (or, with attributesKeep, kept)
    bool attributesKeep = false;
    bool upperCase = false;  // tag names looked up in upper case
    bool digits = false;     // digits belong to tag and attribute names
};

class Scanner {
public:
    Scanner(QStringView text, const Rules& rules) : s(text), r(rules) { out.reserve(text.size()); }

    QString Run()
    {
        const qsizetype n = s.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = s[i];
            switch (state) {
            case State::Text: {
                const qsizetype lt = s.indexOf(u'<', i);
                if (lt < 0) {
                    out += s.mid(i);
                    return out;
                }
                out += s.mid(i, lt - i);
                tagStart = lt;
                state = State::AfterLt;
                i = lt + 1;
                break;
            }
            case State::AfterLt:
                if (c.isLetter() || c == u'!' || c == u'?' || (r.digits && c.isDigit())) {
                    nameStart = i;
                    state = State::Name;
                }
                ++i;  // anything else before the name (a closing tag's slash) is skipped
                break;
            case State::Name:
                if (c.isLetter() || c == u'-' || c == u'[' || (r.digits && c.isDigit())) {
                    ++i;
                    break;
                }
                i = EndName(i);
                break;
            case State::Verbatim: {
                const qsizetype gt = s.indexOf(u'>', i);
                if (gt < 0) {
                    out += s.mid(i);
                    return out;
                }
                out += s.mid(i, gt + 1 - i);
                state = State::Text;
                i = gt + 1;
                break;
            }
            case State::Dropped: {
                const qsizetype gt = s.indexOf(u'>', i);
                if (gt < 0) return out;
                state = State::Text;
                i = gt + 1;
                break;
            }
            case State::InTag:
                if (c == u'>') {
                    out += c;
                    pendingSpace = false;
                    state = State::Text;
                } else if (IsSpace(c)) {
                    pendingSpace = true;
                } else if (c.isLetter() || (r.digits && c.isDigit())) {
                    attrStart = i;
                    state = State::AttrName;
                } else {
                    Emit(c);
                }
                ++i;
                break;
            case State::AttrName:
                if (c == u'=') {
                    BeginValue(s.mid(attrStart, i - attrStart), i);
                    ++i;
                } else if (IsSpace(c) || c == u'>' || c == u'/') {
                    attrName = s.mid(attrStart, i - attrStart);
                    spaceAfterName = false;
                    state = State::AfterAttrName;  // read again there
                } else {
                    ++i;
                }
                break;
            case State::AfterAttrName:
                if (IsSpace(c)) {
                    spaceAfterName = true;
                    ++i;
                } else if (c == u'=') {
                    BeginValue(attrName, i);
                    ++i;
                } else {
                    // An attribute without a value, judged by its own name.
                    if (KeepAttribute(attrName)) {
                        out += u' ';
                        out += attrName;
                        pendingSpace = false;
                    }
                    pendingSpace = pendingSpace || spaceAfterName;
                    state = State::InTag;  // read again there
                }
                break;
            case State::Value: i = ValueChar(i); break;
            }
        }
        return out;
    }

private:
    enum class State { Text, AfterLt, Name, Verbatim, Dropped, InTag, AttrName, AfterAttrName, Value };

    // The character at `i` ends the tag name: decide the tag's fate. Returns
    // where reading goes on.
    qsizetype EndName(qsizetype i)
    {
        const QChar c = s[i];
        QString name = s.mid(nameStart, i - nameStart).toString();
        // An office namespace tag is looked up by its prefix ("o:").
        if (c == u':') name += u':';
        if (r.upperCase) name = name.toUpper();

        if (Contains(r.verbatim, name)) {
            out += s.mid(tagStart, i - tagStart);
            state = State::Verbatim;  // copies the ending character and on
            return i;
        }
        if (Contains(r.tags, name) != r.tagsKeep) {
            state = State::Dropped;
            return i;
        }
        // A kept tag is copied with its whole name as written (an office tag
        // "o:p", a heading "H1"), so the name looked up may be shorter than
        // the one copied.
        qsizetype j = i;
        while (j < s.size() && !IsSpace(s[j]) && s[j] != u'/' && s[j] != u'>') ++j;
        out += s.mid(tagStart, j - tagStart);
        state = State::InTag;
        pendingSpace = false;
        if (j >= s.size() || s[j] == u'>') return j;
        // White space after the name waits for whatever follows; a slash
        // right after the name is not copied ("<BR/>" becomes "<BR>").
        if (IsSpace(s[j])) pendingSpace = true;
        return j + 1;
    }

    bool KeepAttribute(QStringView name) const
    {
        const qsizetype colon = name.indexOf(u':');
        bool listed = Contains(r.attributes, name);
        if (!listed && colon >= 0) listed = Contains(r.attributes, name.left(colon + 1));
        return listed == r.attributesKeep;
    }

    // `eq` is the position of the attribute's "=".
    void BeginValue(QStringView name, qsizetype eq)
    {
        keepValue = KeepAttribute(name);
        if (keepValue) {
            out += u' ';
            out += s.mid(attrStart, eq + 1 - attrStart);
            pendingSpace = false;
        }
        quote = QChar();
        valueStarted = false;
        state = State::Value;
    }

    qsizetype ValueChar(qsizetype i)
    {
        const QChar c = s[i];
        if (!valueStarted) {
            if (IsSpace(c)) return i + 1;
            if (c == u'>') {  // an empty value
                state = State::InTag;
                return i;
            }
            valueStarted = true;
            if (c == u'"' || c == u'\'') {
                quote = c;
                if (keepValue) out += c;
                return i + 1;
            }
        }
        if (!quote.isNull()) {
            // A quoted value is taken whole, whatever it holds (">" included).
            const qsizetype end = s.indexOf(quote, i);
            const qsizetype stop = end < 0 ? s.size() : end + 1;
            if (keepValue) out += s.mid(i, stop - i);
            state = State::InTag;
            return stop;
        }
        if (IsSpace(c)) {
            pendingSpace = true;
            state = State::InTag;
            return i + 1;
        }
        // A slash ends an unquoted value only right before ">", so an address
        // such as /a/b.html stays whole.
        if (c == u'>' || (c == u'/' && i + 1 < s.size() && s[i + 1] == u'>')) {
            state = State::InTag;
            return i;
        }
        if (keepValue) out += c;
        return i + 1;
    }

    void Emit(QChar c)
    {
        if (pendingSpace) out += u' ';
        pendingSpace = false;
        out += c;
    }

    QStringView s;
    const Rules& r;
    QString out;
    State state = State::Text;
    qsizetype tagStart = 0, nameStart = 0, attrStart = 0;
    QStringView attrName;
    bool spaceAfterName = false;
    bool pendingSpace = false;
    bool keepValue = false;
    bool valueStarted = false;
    QChar quote;
};

// An anchor left without attributes means nothing: "<A>" (white space
// allowed before ">") goes, and so does the first "</A>" or "</a>" after it.
QString DropBareAnchors(const QString& text)
{
    if (!text.contains(u'<')) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    int closesToDrop = 0;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = text.indexOf(u'<', i);
        if (lt < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, lt - i);
        i = lt;
        if (lt + 1 < n && (text[lt + 1] == u'A' || text[lt + 1] == u'a')) {
            qsizetype j = lt + 2;
            while (j < n && (text[j] == u' ' || text[j] == u'\t' || text[j] == u'\r' || text[j] == u'\n')) ++j;
            if (j < n && text[j] == u'>') {
                ++closesToDrop;
                i = j + 1;
                continue;
            }
        }
        if (closesToDrop > 0 && lt + 3 < n && text[lt + 1] == u'/' && (text[lt + 2] == u'A' || text[lt + 2] == u'a') &&
            text[lt + 3] == u'>') {
            --closesToDrop;
            i = lt + 4;
            continue;
        }
        out += u'<';
        i = lt + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The paste filter: a reader that follows the browser's tokenizer closely
// enough that every tag a browser would see there is seen here too.

bool StartsWithNoCase(QStringView s, qsizetype at, QStringView word)
{
    return s.size() - at >= word.size() && s.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Elements whose content a browser reads as text up to their own end tag.
bool IsRawTextElement(QStringView name)
{
    for (QStringView raw : {u"title", u"textarea", u"style", u"xmp", u"iframe", u"noembed", u"noframes", u"noscript"})
        if (name.compare(raw, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool IsAddressAttribute(QStringView name)
{
    for (QStringView a : {u"href", u"src", u"action", u"formaction", u"xlink:href", u"background", u"lowsrc", u"dynsrc",
                          u"poster", u"data", u"codebase"})
        if (name.compare(a, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The scheme of an attribute value as the browser resolves it: character
// references decoded, tabs and line breaks dropped, leading control
// characters and spaces dropped, lower case.
bool IsScriptAddress(QStringView value)
{
    QString plain;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n && plain.size() < 16; ++i) {
        QChar c = value[i];
        if (c == u'&') {
            if (i + 1 < n && value[i + 1] == u'#') {
                qsizetype j = i + 2;
                const bool hex = j < n && (value[j] == u'x' || value[j] == u'X');
                if (hex) ++j;
                char32_t code = 0;
                const qsizetype digitsStart = j;
                while (j < n) {
                    int v = -1;
                    if (value[j] >= u'0' && value[j] <= u'9')
                        v = value[j].unicode() - u'0';
                    else if (hex && value[j] >= u'a' && value[j] <= u'f')
                        v = value[j].unicode() - u'a' + 10;
                    else if (hex && value[j] >= u'A' && value[j] <= u'F')
                        v = value[j].unicode() - u'A' + 10;
                    if (v < 0) break;
                    if (code < 0x110000) code = code * (hex ? 16 : 10) + char32_t(v);
                    ++j;
                }
                if (j > digitsStart) {
                    if (j < n && value[j] == u';') ++j;
                    i = j - 1;
                    c = code < 0x10000 ? QChar(char16_t(code)) : QChar(u'\xfffd');
                }
            } else {
                for (auto [name, ch] :
                     {std::pair{QStringView(u"&colon;"), u':'}, std::pair{QStringView(u"&Tab;"), u'\t'},
                      std::pair{QStringView(u"&NewLine;"), u'\n'}}) {
                    if (value.mid(i).startsWith(name)) {
                        c = QChar(ch);
                        i += name.size() - 1;
                        break;
                    }
                }
            }
        }
        if (c == u'\t' || c == u'\n' || c == u'\r') continue;
        if (plain.isEmpty() && c.unicode() <= 0x20) continue;
        plain += c.toLower();
    }
    return plain.startsWith(u"javascript:") || plain.startsWith(u"vbscript:");
}

struct Attribute {
    QStringView name;
    QStringView value;
    QStringView raw;  // name through the end of the value, as written
    bool unquoted = false;
};

class PasteFilter {
public:
    explicit PasteFilter(QString& output) : out(output) {}

    // Filters `s`. Inside a text-only element (`inRawText`) the same reading
    // applies, without looking for further text-only elements.
    void Run(QStringView s, bool inRawText)
    {
        const qsizetype n = s.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype lt = s.indexOf(u'<', i);
            if (lt < 0) {
                out += s.mid(i);
                return;
            }
            out += s.mid(i, lt - i);
            const QChar next = lt + 1 < n ? s[lt + 1] : QChar();
            if (IsAsciiAlpha(next)) {
                i = StartTag(s, lt, inRawText);
            } else if (next == u'/' && lt + 2 < n && IsAsciiAlpha(s[lt + 2])) {
                i = EndTag(s, lt);
            } else if (next == u'/' && lt + 2 < n && s[lt + 2] == u'>') {
                i = lt + 3;  // "</>" means nothing
            } else if (next == u'!' && StartsWithNoCase(s, lt, u"<!--")) {
                i = CommentEnd(s, lt + 4);
            } else if (next == u'!' || next == u'?' || next == u'/') {
                const qsizetype gt = s.indexOf(u'>', lt);  // a bogus comment: dropped
                i = gt < 0 ? n : gt + 1;
            } else {
                // A "<" that opens no tag is text; written as a reference so
                // that nothing after it can turn it into one.
                out += u"&lt;";
                i = lt + 1;
            }
        }
    }

private:
    // Reads the attributes of a tag from `i` (after its name) up to its ">".
    // Returns the position after ">", or -1 when the text ends inside the tag.
    qsizetype ReadAttributes(QStringView s, qsizetype i, bool& selfClosing)
    {
        attrs.clear();
        selfClosing = false;
        const qsizetype n = s.size();
        while (true) {
            while (i < n && (IsSpace(s[i]) || s[i] == u'/')) {
                selfClosing = s[i] == u'/' && i + 1 < n && s[i + 1] == u'>';
                ++i;
            }
            if (i >= n) return -1;
            if (s[i] == u'>') return i + 1;
            selfClosing = false;
            const qsizetype start = i++;
            while (i < n && !IsSpace(s[i]) && s[i] != u'/' && s[i] != u'>' && s[i] != u'=') ++i;
            Attribute a;
            a.name = s.mid(start, i - start);
            qsizetype end = i;
            qsizetype j = i;
            while (j < n && IsSpace(s[j])) ++j;
            if (j < n && s[j] == u'=') {
                ++j;
                while (j < n && IsSpace(s[j])) ++j;
                if (j >= n) return -1;
                if (s[j] == u'"' || s[j] == u'\'') {
                    const qsizetype close = s.indexOf(s[j], j + 1);
                    if (close < 0) return -1;
                    a.value = s.mid(j + 1, close - j - 1);
                    end = close + 1;
                } else if (s[j] != u'>') {
                    qsizetype k = j;
                    while (k < n && !IsSpace(s[k]) && s[k] != u'>') ++k;
                    a.value = s.mid(j, k - j);
                    a.unquoted = true;
                    end = k;
                } else {
                    end = j;  // "name=>": an empty value
                }
                i = end;
            }
            a.raw = s.mid(start, end - start);
            attrs.push_back(a);
        }
    }

    static qsizetype NameEnd(QStringView s, qsizetype i)
    {
        while (i < s.size() && !IsSpace(s[i]) && s[i] != u'/' && s[i] != u'>') ++i;
        return i;
    }

    qsizetype StartTag(QStringView s, qsizetype lt, bool inRawText)
    {
        const qsizetype nameEnd = NameEnd(s, lt + 1);
        const QStringView name = s.mid(lt + 1, nameEnd - lt - 1);
        bool selfClosing = false;
        const qsizetype after = ReadAttributes(s, nameEnd, selfClosing);
        if (after < 0) return s.size();  // cut short: a browser drops it too

        if (name.compare(u"script", Qt::CaseInsensitive) == 0) {
            // The element goes with its content, up to the earliest end tag a
            // browser could take as its end.
            const qsizetype close = FindEndTag(s, after, name);
            if (close < 0) return s.size();
            bool ignored = false;
            const qsizetype end = ReadAttributes(s, NameEnd(s, close + 2), ignored);
            return end < 0 ? s.size() : end;
        }

        out += u'<';
        out += name;
        bool unquotedLast = false;
        for (const Attribute& a : attrs) {
            if (StartsWithNoCase(a.name, 0, u"on")) continue;
            if (IsAddressAttribute(a.name) && IsScriptAddress(a.value)) continue;
            // A name can begin with "=" only after a valueless attribute;
            // once an attribute between them is gone, it would be read as
            // that attribute's value. It means nothing: it goes.
            if (a.name.startsWith(u'=')) continue;
            out += u' ';
            out += a.raw;
            unquotedLast = a.unquoted;
        }
        // After an unquoted value a slash would join the value.
        if (selfClosing) out += unquotedLast ? QStringView(u" /") : QStringView(u"/");
        out += u'>';

        if (inRawText || !IsRawTextElement(name)) return after;
        // Text-only content ends at the element's own end tag; it is filtered
        // as markup all the same (in foreign content it is markup), but
        // nothing in it may reach past that end tag.
        const qsizetype close = FindEndTag(s, after, name);
        const qsizetype contentEnd = close < 0 ? s.size() : close;
        Run(s.mid(after, contentEnd - after), true);
        return contentEnd;
    }

    qsizetype EndTag(QStringView s, qsizetype lt)
    {
        const qsizetype nameEnd = NameEnd(s, lt + 2);
        bool ignored = false;
        const qsizetype after = ReadAttributes(s, nameEnd, ignored);
        if (after < 0) return s.size();
        // An end tag's attributes mean nothing to a browser.
        out += u"</";
        out += s.mid(lt + 2, nameEnd - lt - 2);
        out += u'>';
        return after;
    }

    // The position of "</name" followed by white space, "/" or ">", or -1.
    static qsizetype FindEndTag(QStringView s, qsizetype from, QStringView name)
    {
        for (qsizetype i = s.indexOf(u"</", from); i >= 0; i = s.indexOf(u"</", i + 2)) {
            const qsizetype k = i + 2 + name.size();
            if (StartsWithNoCase(s, i + 2, name) && (k >= s.size() || IsSpace(s[k]) || s[k] == u'/' || s[k] == u'>'))
                return i;
        }
        return -1;
    }

    // A comment is dropped; returns the position after its end.
    static qsizetype CommentEnd(QStringView s, qsizetype body)
    {
        if (s.mid(body).startsWith(u">")) return body + 1;   // "<!-->"
        if (s.mid(body).startsWith(u"->")) return body + 2;  // "<!--->"
        const qsizetype a = s.indexOf(u"-->", body);
        const qsizetype b = s.indexOf(u"--!>", body);
        if (a < 0 && b < 0) return s.size();
        if (b < 0 || (a >= 0 && a < b)) return a + 3;
        return b + 4;
    }

    QString& out;
    std::vector<Attribute> attrs;
};

}  // namespace

QString CleanOfficeHtml(const QString& text, const QStringList& tags)
{
    Rules rules;
    rules.verbatim = {QStringLiteral("!--[if"), QStringLiteral("![if"), QStringLiteral("![else"),
                      QStringLiteral("![endif")};
    if (tags.isEmpty()) {
        rules.tags = {QStringLiteral("o:"),   QStringLiteral("v:"),   QStringLiteral("span"), QStringLiteral("h"),
                      QStringLiteral("H"),    QStringLiteral("!"),    QStringLiteral("!--"),  QStringLiteral("SPAN"),
                      QStringLiteral("font"), QStringLiteral("FONT"), QStringLiteral("?xml")};
        // "name" is not among them: an anchor's name is a link target.
        rules.attributes = {QStringLiteral("v:"), QStringLiteral("style"), QStringLiteral("STYLE"),
                            QStringLiteral("class"), QStringLiteral("CLASS")};
    } else {
        rules.tags = tags;
    }
    // Office writes a picture for browsers without vector graphics inside
    // "<![if !vml]>"; turning it into a condition every browser meets shows
    // that picture, while the vector tags themselves are removed.
    QString prepared = text;
    prepared.replace(QStringLiteral("<![if !vml]>"), QStringLiteral("<![if !mso]>"));
    return DropBareAnchors(Scanner(prepared, rules).Run());
}

QString StripFormatting(const QString& text)
{
    Rules rules;
    rules.tags = {QStringLiteral("P"), QStringLiteral("BR")};
    rules.tagsKeep = true;
    rules.attributesKeep = true;  // with an empty set: every attribute goes
    rules.upperCase = true;
    rules.digits = true;
    return DropBareAnchors(Scanner(text, rules).Run());
}

QString FilterPastedHtml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    PasteFilter(out).Run(text, false);
    return out;
}

}  // namespace HtmlCleanup
