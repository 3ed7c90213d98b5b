/*
 * Reads the small languages used to select and order data: a path that says which objects are
 * meant, and a condition that says which of them match. Condition::Parse hands its text to
 * ConditionParser, which builds a tree stored in one vector with children referred to by index,
 * and Matches then walks that tree from slot 0, asking the caller's function for field values. The
 * comparison helpers treat whole numbers as numbers and other values as text. Parse errors come
 * back as an empty optional with a message in *error, which must therefore point to a string.
 */
#include "testserver/script/ScriptQuery.h"

namespace TestServer::Script {
namespace {

bool IsPathChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-'; }

// Blanks around the number are ignored. Empty text, "1.5" and numbers beyond 64 bits give no
// value, so callers fall back to comparing text.
std::optional<qlonglong> AsInteger(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace

std::optional<LoopPath> ParsePath(const QString& text, QString* error)
{
    const QString t = text.trimmed();
    LoopPath path;
    // Handled first because "*" alone has no base; base stays empty in this result.
    if (t == QLatin1String("*")) {
        path.kind = LoopPath::All;
        return path;
    }
    QString base = t;
    if (t.endsWith(QLatin1String(".*"))) {
        path.kind = LoopPath::Below;
        // Both suffixes are two characters long: "a.b.*" leaves the base "a.b", and ".*" leaves
        // nothing, which is refused below.
        base.chop(2);
    } else if (t.endsWith(QLatin1String(".$"))) {
        path.kind = LoopPath::Children;
        base.chop(2);
    }
    if (base.isEmpty()) {
        *error = QStringLiteral("the path names no object");
        return std::nullopt;
    }
    // Splitting keeps empty parts, which is how "a..b" and a leading or trailing dot are found. A
    // "*" or "$" anywhere but in the suffix fails the character check.
    const QStringList segments = base.split(u'.');
    for (const QString& segment : segments) {
        if (segment.isEmpty()) {
            *error = QStringLiteral("the path has an empty part");
            return std::nullopt;
        }
        for (QChar c : segment) {
            if (!IsPathChar(c)) {
                *error = QStringLiteral("'%1' cannot stand in a path").arg(c);
                return std::nullopt;
            }
        }
    }
    path.base = base;
    return path;
}

// "07" equals "7" because both are integers, but "a" and "A" differ, and empty text does not equal
// "0".
bool SameValue(const QString& a, const QString& b)
{
    if (a == b) return true;
    const auto x = AsInteger(a);
    if (!x) return false;
    const auto y = AsInteger(b);
    return y && *x == *y;
}

// "%" stands for any run of characters, even an empty one; all others, "_" included, match
// themselves without regard to case. The pattern must cover the whole text.
bool LikeMatch(const QString& textIn, const QString& patternIn)
{
    const QString text = textIn.toCaseFolded();
    const QString pattern = patternIn.toCaseFolded();
    // Greedy match with one backtrack point: the last "%" seen.
    qsizetype i = 0, j = 0, star = -1, mark = 0;
    const qsizetype n = text.size(), m = pattern.size();
    while (i < n) {
        // Has to precede the comparison of characters, or a "%" in the text would use up the
        // wildcard as a literal.
        if (j < m && pattern[j] == u'%') {
            star = j++;
            mark = i;
        } else if (j < m && pattern[j] == text[i]) {
            ++i;
            ++j;
        } else if (star >= 0) {
            // On a mismatch the last "%" takes one more character and matching resumes behind it.
            // With "abcbd" and "a%bd", the "b" at index 1 fails on "c", so "%" grows until the "b"
            // at index 3 fits.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < m && pattern[j] == u'%') ++j;
    return j == m;
}

QStringList SplitList(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(u',')) {
        const QString t = piece.trimmed();
        if (!t.isEmpty()) out.push_back(t);
    }
    return out;
}

// Integers come before other text and are ordered by value, giving 2, 10, a. Keeping the two
// groups apart keeps the order consistent for sorting.
int CompareForSort(const QString& a, const QString& b)
{
    const auto x = AsInteger(a), y = AsInteger(b);
    if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    if (x) return -1;
    if (y) return 1;
    return a.compare(b);
}

// ---------------------------------------------------------------------------
// Conditions

class ConditionParser {
public:
    ConditionParser(const QString& text, int maxDepth) : m_src(text), m_maxDepth(maxDepth) {}

    std::optional<Condition> Run(QString* error)
    {
        try {
            Skip();
            if (m_p >= m_src.size()) return Condition();  // no condition: everything matches
            m_cond.m_nodes.emplace_back();                // the root, filled below
            // Slot 0 is reserved beforehand because the top item is only known at the end. For "a
            // == 1 && b" the comparisons take slots 1 and 2 and the And slot 3, whose copy then
            // goes to slot 0; the child indices stay valid.
            const int top = Or();
            Skip();
            if (m_p < m_src.size()) Fail(QStringLiteral("unexpected '%1'").arg(m_src[m_p]));
            // Move the top item into slot 0.
            m_cond.m_nodes[0] = m_cond.m_nodes[size_t(top)];
            // Moves the tree out, so a parser can run only once.
            return std::move(m_cond);
        } catch (const QString& message) {
            *error = message;
            return std::nullopt;
        }
    }

private:
    using Item = Condition::Item;
    using Op = Condition::Op;

    [[noreturn]] void Fail(const QString& message)
    {
        // Thrown as a plain string and caught in Run; the position is counted from 1.
        throw QStringLiteral("%1 (at character %2)").arg(message).arg(m_p + 1);
    }
    void Skip()
    {
        while (m_p < m_src.size() && m_src[m_p].isSpace()) ++m_p;
    }
    // Leading blanks are skipped even if the token is not found, which is harmless because the
    // next reader skips them too.
    bool Take(QLatin1StringView token)
    {
        Skip();
        if (QStringView(m_src).sliced(m_p).startsWith(token)) {
            m_p += token.size();
            return true;
        }
        return false;
    }
    // Returns an index rather than a reference, since a later push_back may move the items.
    int Add(Item item)
    {
        m_cond.m_nodes.push_back(std::move(item));
        return int(m_cond.m_nodes.size()) - 1;
    }

    // Binds weaker than And, so "a || b && c" groups as a || (b && c). A single operand is passed
    // up without a node of its own.
    int Or()
    {
        Item item;
        item.kind = Item::Or;
        item.kids.push_back(And());
        while (Take(QLatin1StringView("||"))) item.kids.push_back(And());
        return item.kids.size() == 1 ? item.kids.front() : Add(std::move(item));
    }
    int And()
    {
        Item item;
        item.kind = Item::And;
        item.kids.push_back(Term());
        while (Take(QLatin1StringView("&&"))) item.kids.push_back(Term());
        return item.kids.size() == 1 ? item.kids.front() : Add(std::move(item));
    }
    int Term()
    {
        Skip();
        if (Take(QLatin1StringView("("))) {
            // Parentheses are the only way this grammar recurses, so limiting them bounds the
            // stack both here and in Eval.
            if (++m_depth > m_maxDepth) Fail(QStringLiteral("parentheses nested deeper than %1").arg(m_maxDepth));
            const int inner = Or();
            if (!Take(QLatin1StringView(")"))) Fail(QStringLiteral("expected ')'"));
            --m_depth;
            return inner;
        }
        Item item;
        item.kind = Item::Compare;
        item.left = Operand();
        item.op = Operator();
        if (item.op != Op::None) item.right = Operand();
        return Add(std::move(item));
    }
    Op Operator()
    {
        Skip();
        // The longer token goes first; otherwise the second "=" would be left over and fail as an
        // operand.
        if (Take(QLatin1StringView("=="))) return Op::Equal;
        // "=" but not the start of "==" (taken above)
        if (Take(QLatin1StringView("="))) return Op::Equal;
        const qsizetype save = m_p;
        const QString word = Word();
        const QString lower = word.toLower();
        if (lower == QLatin1String("like")) return Op::Like;
        if (lower == QLatin1String("in")) return Op::In;
        if (lower == QLatin1String("has")) return Op::Has;
        // The word was no operator, so it is given back. For "a b" the item becomes a test of "a"
        // alone, and Run then reports the unexpected "b".
        m_p = save;
        return Op::None;
    }
    QString Word()
    {
        const qsizetype start = m_p;
        while (m_p < m_src.size() && (m_src[m_p].isLetterOrNumber() || m_src[m_p] == u'_')) ++m_p;
        return m_src.mid(start, m_p - start);
    }
    Condition::Operand Operand()
    {
        Skip();
        if (m_p >= m_src.size()) Fail(QStringLiteral("the condition ends where a value was expected"));
        Condition::Operand out;
        const QChar c = m_src[m_p];
        if (c == u'\'' || c == u'"') {
            ++m_p;
            while (true) {
                if (m_p >= m_src.size()) Fail(QStringLiteral("text in quotes is never closed"));
                const QChar d = m_src[m_p];
                if (d == c) {
                    ++m_p;
                    break;
                }
                // The next character stands for itself, so \n gives the letter "n" here, unlike in
                // the template's quoted texts.
                if (d == u'\\' && m_p + 1 < m_src.size()) {
                    out.text += m_src[m_p + 1];
                    m_p += 2;
                    continue;
                }
                out.text += d;
                ++m_p;
            }
            return out;
        }
        if (c == u'-' || c.isDigit()) {
            const qsizetype start = m_p++;
            while (m_p < m_src.size() && m_src[m_p].isDigit()) ++m_p;
            out.text = m_src.mid(start, m_p - start);
            if (out.text == QLatin1String("-")) Fail(QStringLiteral("'-' without a number"));
            return out;
        }
        out.text = Word();
        if (out.text.isEmpty()) Fail(QStringLiteral("unexpected '%1'").arg(c));
        // A bare word names a field on either side: type == box compares two fields, and the text
        // "box" needs quotes.
        out.field = true;
        return out;
    }

    const QString& m_src;
    const int m_maxDepth;
    qsizetype m_p = 0;
    int m_depth = 0;
    Condition m_cond;
};

std::optional<Condition> Condition::Parse(const QString& text, QString* error, int maxDepth)
{
    ConditionParser parser(text, maxDepth);
    return parser.Run(error);
}

bool Condition::Matches(const std::function<QString(const QString&)>& fieldOf) const
{
    // An empty tree comes from a blank condition and matches everything.
    return m_nodes.empty() || Eval(0, fieldOf);
}

bool Condition::Eval(int index, const std::function<QString(const QString&)>& fieldOf) const
{
    const Item& item = m_nodes[size_t(index)];
    switch (item.kind) {
    case Item::Or:
        for (int k : item.kids)
            if (Eval(k, fieldOf)) return true;
        return false;
    case Item::And:
        for (int k : item.kids)
            if (!Eval(k, fieldOf)) return false;
        return true;
    case Item::Compare: break;
    }
    auto value = [&](const Operand& o) { return o.field ? fieldOf(o.text) : o.text; };
    const QString left = value(item.left);
    // Without an operator only emptiness counts, so a field holding "0" passes. Returning here
    // also keeps the unset right operand from being used.
    if (item.op == Op::None) return !left.isEmpty();
    const QString right = value(item.right);
    switch (item.op) {
    case Op::Equal: return SameValue(left, right);
    case Op::Like: return LikeMatch(left, right);
    case Op::In:
        // The list is on the right for "in" and on the left for "has". Blank entries are dropped,
        // so an empty list matches nothing.
        for (const QString& piece : SplitList(right))
            if (SameValue(left, piece)) return true;
        return false;
    case Op::Has:
        for (const QString& piece : SplitList(left))
            if (SameValue(piece, right)) return true;
        return false;
    case Op::None: break;
    }
    return false;
}

}  // namespace TestServer::Script
