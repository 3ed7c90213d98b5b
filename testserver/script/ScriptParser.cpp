// The template parser: a scanner over the characters and a recursive-descent
// parser on top. Everything outside template elements is literal text; a "<"
// begins an element only when a template element's name follows it, so the
// XML or HTML that a script writes passes through untouched (an HTML "<var>"
// or "<base href=...>" included: those elements need "[" after the name).
#include "testserver/script/ScriptSyntax.h"
#include <QStringList>
#include <algorithm>

namespace TestServer::Script {
namespace {

const QString kForeach = QStringLiteral("foreach");
const QString kIf = QStringLiteral("if");
const QString kSet = QStringLiteral("set");
const QString kVar = QStringLiteral("var");
const QString kBase = QStringLiteral("base");

// Names of the server's language that this interpreter does not implement:
// a script using them gets an error instead of having them copied as text.
bool IsUnsupported(const QString& name) { return name == QLatin1String("loop") || name == QLatin1String("else"); }

// Decides how far a name reaches, so "<iframe>" is read as the name "iframe" and never taken for
// "if". A hyphen or colon ends a name, which is why names holding them must be quoted where a
// field is expected.
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Where an unquoted value ends, beside blanks and the characters that no
// unquoted value may hold (< > ~ and quotes).
enum class Stop {
    // Only the common stops apply, so "=" may be part of the word: <if a==b> reads "a==b" as one
    // condition, while <if a == b> stops at the blank and then fails for want of ">".
    Attribute,  // foreach attributes, the if condition, set values
    SetName,    // before "=" in <set name=value>
    Bracket,    // inside [...]
    Hash,       // inside <#...#>
    Argument,   // inside (..., ...)
};

// Works in one pass over the text with a single position, m_p. A method that returns a node leaves
// m_p just behind what it read, and errors leave by exception, so no caller has to check for a
// failed parse or restore a state.
class Parser {
public:
    // The text is kept by reference, so it must outlive the parser.
    Parser(const QString& text, int maxDepth) : m_src(text), m_n(text.size()), m_maxDepth(maxDepth) {}

    NodeList All() { return Body(Block::None, 0); }

private:
    enum class Block { None, Foreach, If };

    // Counts one nesting level for as long as the enclosing method runs. Elements and quoted texts
    // take one, and since recursion passes through one of them, the limit also bounds the call
    // stack. With a limit of 2, an <if> around a <foreach> parses, but a <#x#> inside that loop
    // fails.
    struct DepthGuard {
        DepthGuard(Parser& p, qsizetype at) : parser(p)
        {
            // When this throws, the destructor does not run and the count stays one too high. That
            // does no harm, because the exception abandons the whole parse.
            if (++parser.m_depth > parser.m_maxDepth)
                parser.Fail(at, QStringLiteral("elements nested deeper than %1").arg(parser.m_maxDepth));
        }
        ~DepthGuard() { --parser.m_depth; }
        Parser& parser;
    };

    // Positions are offsets into the source text; Where turns such an offset into a line and
    // column.
    [[noreturn]] void Fail(qsizetype at, const QString& message) { throw ParseError{at, message}; }

    // Gives a null character past the end, so callers can look one or two characters ahead and
    // compare without a bounds check.
    QChar At(qsizetype i) const { return i < m_n ? m_src[i] : QChar(); }
    bool AtEnd() const { return m_p >= m_n; }
    void SkipBlanks()
    {
        while (m_p < m_n && m_src[m_p].isSpace()) ++m_p;
    }
    // Looks ahead without moving m_p, which lets Element and CloseTag examine a name and still
    // decide that the "<" is plain text. The result is empty, with end equal to i, when no name
    // character stands at i.
    QString NameAt(qsizetype i, qsizetype* end) const
    {
        qsizetype e = i;
        while (e < m_n && IsNameChar(m_src[e])) ++e;
        *end = e;
        return m_src.mid(i, e - i);
    }
    QString Name()
    {
        qsizetype e;
        QString name = NameAt(m_p, &e);
        m_p = e;
        return name;
    }
    QString Shown(qsizetype i) const
    {
        if (i >= m_n) return QStringLiteral("the end of the script");
        return QStringLiteral("'%1'").arg(m_src[i]);
    }
    void Expect(QChar c, qsizetype openedAt, const QString& what)
    {
        // At the end of the text the error points to where the element was opened, since the
        // position of the end would tell a script's author little.
        if (At(m_p) != c)
            Fail(AtEnd() ? openedAt : m_p, QStringLiteral("expected '%1' %2, found %3").arg(c).arg(what, Shown(m_p)));
        ++m_p;
    }

    static bool StopsAt(QChar c, Stop stop)
    {
        // These stops hold for every kind of value; a word that needs one of these characters must
        // be put in quotes. Stopping at "~" is what lets Value join a~b into two operands.
        if (c.isSpace()) return true;
        switch (c.unicode()) {
        case u'<':
        case u'>':
        case u'~':
        case u'"':
        case u'\'': return true;
        default: break;
        }
        switch (stop) {
        case Stop::Attribute: return false;
        // The name ends at the first "=" and the value may hold more of them: <set a=b=c> gives
        // the name "a" and the value "b=c".
        case Stop::SetName: return c == u'=';
        case Stop::Bracket: return c == u']';
        // A "#" ends the word even when no ">" follows, so <#a=b#c#> is an error and the value has
        // to be written as 'b#c'.
        case Stop::Hash: return c == u'#';
        case Stop::Argument: return c == u',' || c == u')';
        }
        return false;
    }

    static std::unique_ptr<Node> TextNode(const QString& text, qsizetype at)
    {
        auto node = std::make_unique<Node>(Node::Text, at);
        node->text = text;
        return node;
    }

    static QChar Unescape(QChar c)
    {
        switch (c.unicode()) {
        case u'n': return u'\n';
        case u'r': return u'\r';
        case u't': return u'\t';
        default: return c;  // \" \' \\ and a backslash before a line break
        }
    }

    // A template up to the end of the text (Block::None) or up to the closing
    // tag of the block opened at openedAt.
    NodeList Body(Block block, qsizetype openedAt)
    {
        NodeList out;
        QString text;
        qsizetype textAt = m_p;
        // Ends the current run of literal text as one node. It has to be called before an element
        // is added or the body returns, or text would be lost or come out in the wrong order.
        auto flush = [&] {
            if (!text.isEmpty()) out.push_back(TextNode(text, textAt));
            text.clear();
        };
        while (true) {
            if (AtEnd()) {
                // The end of the text is only a regular end at the outermost level; inside a block
                // the error names the opening tag, where the missing close has to be sought.
                if (block == Block::Foreach)
                    Fail(openedAt, QStringLiteral("<foreach> is never closed with </foreach>"));
                if (block == Block::If) Fail(openedAt, QStringLiteral("<if> is never closed with </if>"));
                flush();
                return out;
            }
            if (m_src[m_p] == u'<') {
                const qsizetype at = m_p;
                // Closing tags are tried before elements because Element sees no name after "</"
                // and would report the tag as literal text.
                const Block closing = CloseTag();
                if (closing != Block::None) {
                    // Blocks must close in reverse order of opening. CloseTag has already moved
                    // past the tag, hence the position saved in at.
                    if (closing != block) {
                        const QString tag =
                            closing == Block::Foreach ? QStringLiteral("</foreach>") : QStringLiteral("</if>");
                        if (block == Block::None) Fail(at, QStringLiteral("%1 without an open element").arg(tag));
                        Fail(at,
                             QStringLiteral("%1 closes nothing: the %2 opened at %3 is still open")
                                 .arg(tag,
                                      block == Block::Foreach ? QStringLiteral("<foreach>") : QStringLiteral("<if>"),
                                      Where(m_src, openedAt)));
                    }
                    // The closing tag is consumed by now, so the caller goes on right behind it.
                    flush();
                    return out;
                }
                if (std::unique_ptr<Node> element = Element(false)) {
                    flush();
                    out.push_back(std::move(element));
                    continue;
                }
            }
            // Remembers where the run began, since literal text may be gathered in several steps
            // before it becomes a node.
            if (text.isEmpty()) textAt = m_p;
            // Searching from the next character makes the loop advance even when m_p stands on a
            // literal "<". For "a<b>c" the first step takes "a", the second "<b>c", and both end
            // up in one text node.
            const qsizetype next = m_src.indexOf(u'<', m_p + 1);
            const qsizetype end = next < 0 ? m_n : next;
            text += QStringView(m_src).sliced(m_p, end - m_p);
            m_p = end;
        }
    }

    // At "<": "</foreach>" or "</if>" (consumed), else Block::None (nothing consumed).
    Block CloseTag()
    {
        // The name must match in full, so "</iframe>" and "</set>" stay text. After "</foreach" or
        // "</if" only blanks and ">" may follow; anything else is an error rather than text.
        if (At(m_p + 1) != u'/') return Block::None;
        qsizetype end;
        const QString name = NameAt(m_p + 2, &end);
        Block kind;
        if (name == kForeach)
            kind = Block::Foreach;
        else if (name == kIf)
            kind = Block::If;
        else if (IsUnsupported(name))
            Fail(m_p, QStringLiteral("unsupported element </%1>").arg(name));
        else
            return Block::None;
        const qsizetype at = m_p;
        m_p = end;
        SkipBlanks();
        Expect(u'>', at, QStringLiteral("to end </%1").arg(name));
        return kind;
    }

    // At "<": the element that starts here, or null when the "<" is literal
    // text. Inside a value (inValue) only elements that give a value may stand.
    std::unique_ptr<Node> Element(bool inValue)
    {
        const qsizetype at = m_p;
        // A null result must leave m_p untouched, because the callers then take the "<" as an
        // ordinary character. For that reason m_p moves only on the branches that go on to parse
        // an element.
        const QChar second = At(m_p + 1);
        if (second == u'#') return Hash();
        if (second == u'[') {
            DepthGuard guard(*this, at);
            // Leaves m_p on the "[", where BracketRef expects it.
            m_p += 1;
            return BracketRef(Node::FromObject, at);
        }
        qsizetype end;
        const QString name = NameAt(m_p + 1, &end);
        // Covers "<" before a blank, "<!--", "</" and the like.
        if (name.isEmpty()) return nullptr;
        const QChar next = At(end);
        // Reports a script cut off right after the name. "var" and "base" are not in the list,
        // since without "[" they are ordinary markup.
        if (end >= m_n && (name == kForeach || name == kIf || name == kSet || IsUnsupported(name)))
            Fail(at, QStringLiteral("the script ends inside <%1").arg(name));
        // Called on the branches for elements that yield no text of their own; references and
        // assignments remain allowed in a value.
        auto notInValue = [&] {
            if (inValue) Fail(at, QStringLiteral("<%1> cannot stand inside a value").arg(name));
        };
        if (name == kForeach) {
            if (next == u'[') {
                DepthGuard guard(*this, at);
                // Steps over the "[" as well, because LoopRef starts at the name, unlike
                // BracketRef and Base, which start on the bracket.
                m_p = end + 1;
                return LoopRef(at);
            }
            if (next.isSpace()) {
                notInValue();
                m_p = end;
                return Foreach(at);
            }
            if (next == u'>') Fail(at, QStringLiteral("<foreach> needs a name and a path or data"));
            // Any other character after the name, as in "<foreach:x>" or "<foreach/>", makes it
            // literal text.
            return nullptr;
        }
        if (name == kIf || name == kSet) {
            if (next.isSpace()) {
                notInValue();
                m_p = end;
                return name == kIf ? If(at) : Set(at);
            }
            if (next == u'>') Fail(at, QStringLiteral("<%1> without arguments").arg(name));
            return nullptr;
        }
        if (name == kVar && next == u'[') {
            DepthGuard guard(*this, at);
            m_p = end;
            return BracketRef(Node::FromVariable, at);
        }
        if (name == kBase && next == u'[') {
            notInValue();
            m_p = end;
            return Base(at);
        }
        // The check of the next character keeps markup such as "<loop:x>" out of the error and
        // leaves it as text.
        if (IsUnsupported(name) && (next.isSpace() || next == u'>' || next == u'[' || next == u'/'))
            Fail(at, QStringLiteral("unsupported element <%1>").arg(name));
        return nullptr;
    }

    // A value: operands joined by "~". An operand is a quoted text (which may
    // hold elements), an element, or an unquoted word.
    NodeList Value(Stop stop, qsizetype ownerAt)
    {
        NodeList out;
        while (true) {
            Operand(stop, ownerAt, out);
            // No blanks are skipped around "~": in "a ~ b" the value ends after "a", and "a~ b"
            // fails because no operand starts at the blank.
            if (At(m_p) != u'~') break;
            ++m_p;
        }
        return out;
    }

    void Operand(Stop stop, qsizetype ownerAt, NodeList& out)
    {
        const QChar c = At(m_p);
        if (c == u'"' || c == u'\'') {
            Quoted(out);
            return;
        }
        if (c == u'<') {
            // A "<" that Element declines is an error here, whereas quoted text keeps it as a
            // character.
            std::unique_ptr<Node> element = Element(true);
            if (!element) Fail(m_p, QStringLiteral("'<' that begins no template element inside a value"));
            out.push_back(std::move(element));
            return;
        }
        const qsizetype start = m_p;
        while (m_p < m_n && !StopsAt(m_src[m_p], stop)) ++m_p;
        // An empty word is refused; an empty value has to be written as '' or "", which adds no
        // node at all.
        if (m_p == start) Fail(AtEnd() ? ownerAt : m_p, QStringLiteral("expected a value, found %1").arg(Shown(m_p)));
        out.push_back(TextNode(m_src.mid(start, m_p - start), start));
    }

    // "..." or '...': backslash escapes (\n \r \t, any other character stands
    // for itself) and template elements inside.
    void Quoted(NodeList& out)
    {
        const qsizetype at = m_p;
        // Quotes may hold elements whose values hold quotes again, so they count as a nesting
        // level of their own.
        DepthGuard guard(*this, at);
        const QChar quote = m_src[m_p++];
        QString text;
        qsizetype textAt = m_p;
        auto flush = [&] {
            if (!text.isEmpty()) out.push_back(TextNode(text, textAt));
            text.clear();
        };
        while (true) {
            if (AtEnd()) Fail(at, QStringLiteral("text in quotes is never closed"));
            const QChar c = m_src[m_p];
            if (c == quote) {
                ++m_p;
                break;
            }
            if (c == u'\\') {
                // A backslash as the last character leaves no room for the closing quote, and
                // reading the character after it would run past the text.
                if (m_p + 1 >= m_n) Fail(at, QStringLiteral("text in quotes is never closed"));
                // The run starts at the backslash, so the node's position refers to the source and
                // not to the unescaped text.
                if (text.isEmpty()) textAt = m_p;
                text += Unescape(m_src[m_p + 1]);
                m_p += 2;
                continue;
            }
            if (c == u'<') {
                // Only elements that give a value are looked for, so a "</if>" inside quotes is
                // plain text and closes nothing.
                if (std::unique_ptr<Node> element = Element(true)) {
                    flush();
                    out.push_back(std::move(element));
                    continue;
                }
            }
            if (text.isEmpty()) textAt = m_p;
            text += c;
            ++m_p;
        }
        flush();
    }

    // A quoted name: escapes, no elements.
    QString PlainQuoted()
    {
        const qsizetype at = m_p;
        const QChar quote = m_src[m_p++];
        QString text;
        while (true) {
            if (AtEnd()) Fail(at, QStringLiteral("text in quotes is never closed"));
            const QChar c = m_src[m_p];
            if (c == quote) {
                ++m_p;
                return text;
            }
            if (c == u'\\') {
                if (m_p + 1 >= m_n) Fail(at, QStringLiteral("text in quotes is never closed"));
                text += Unescape(m_src[m_p + 1]);
                m_p += 2;
                continue;
            }
            text += c;
            ++m_p;
        }
    }

    // <foreach name=x path='...' where='...' type=... sort='...'> or data=...
    std::unique_ptr<Node> Foreach(qsizetype at)
    {
        // Held until the method returns, so the elements in the body are counted as lying inside
        // this loop.
        DepthGuard guard(*this, at);
        auto node = std::make_unique<Node>(Node::Foreach, at);
        static const QStringList known = {QStringLiteral("name"),  QStringLiteral("path"), QStringLiteral("data"),
                                          QStringLiteral("where"), QStringLiteral("type"), QStringLiteral("sort")};
        while (true) {
            SkipBlanks();
            // Must come before the look at m_src[m_p], which may not be read at the end of the
            // text.
            if (AtEnd()) Fail(at, QStringLiteral("the <foreach> tag is never closed with '>'"));
            if (m_src[m_p] == u'>') {
                ++m_p;
                break;
            }
            const qsizetype attrAt = m_p;
            const QString name = Name();
            if (name.isEmpty()) Fail(m_p, QStringLiteral("unexpected %1 in <foreach>").arg(Shown(m_p)));
            if (!known.contains(name)) Fail(attrAt, QStringLiteral("unknown attribute '%1' of <foreach>").arg(name));
            // Without this check the assignment below would silently replace the earlier value.
            if (node->attributes.count(name)) Fail(attrAt, QStringLiteral("attribute '%1' given twice").arg(name));
            SkipBlanks();
            Expect(u'=', at, QStringLiteral("after attribute '%1'").arg(name));
            SkipBlanks();
            node->attributes[name] = Value(Stop::Attribute, at);
        }
        const auto& attrs = node->attributes;
        if (!attrs.count(QStringLiteral("name"))) Fail(at, QStringLiteral("<foreach> without a name"));
        const bool path = attrs.count(QStringLiteral("path")), data = attrs.count(QStringLiteral("data"));
        // True when both are given as well as when neither is.
        if (path == data) Fail(at, QStringLiteral("<foreach> needs either a path or data"));
        if (data && attrs.count(QStringLiteral("type"))) Fail(at, QStringLiteral("a <foreach> over data has no type"));
        // Starts right behind the ">" and consumes the matching </foreach>, so line breaks after
        // the tag belong to the body.
        node->body = Body(Block::Foreach, at);
        return node;
    }

    // <if condition> ... </if>: the body runs when the condition's text is not empty.
    std::unique_ptr<Node> If(qsizetype at)
    {
        DepthGuard guard(*this, at);
        auto node = std::make_unique<Node>(Node::If, at);
        SkipBlanks();
        // Takes a single value, so a condition with blanks has to be in quotes. The text is stored
        // as nodes and not analysed here.
        node->key = Value(Stop::Attribute, at);
        SkipBlanks();
        Expect(u'>', at, QStringLiteral("to end the <if> tag"));
        node->body = Body(Block::If, at);
        return node;
    }

    // <set name=value>, blanks allowed around "="; name and value may be
    // quoted texts, elements or words.
    std::unique_ptr<Node> Set(qsizetype at)
    {
        DepthGuard guard(*this, at);
        auto node = std::make_unique<Node>(Node::Set, at);
        SkipBlanks();
        // The name is a full value too, kept as nodes in key; it may thus be put together from
        // elements, as in <set 'x'~<#id#>=1>.
        node->key = Value(Stop::SetName, at);
        SkipBlanks();
        Expect(u'=', at, QStringLiteral("in <set>"));
        SkipBlanks();
        node->value = Value(Stop::Attribute, at);
        SkipBlanks();
        Expect(u'>', at, QStringLiteral("to end <set>"));
        return node;
    }

    // <base[object]>: the current object from here on; <base[]> clears it.
    std::unique_ptr<Node> Base(qsizetype at)
    {
        DepthGuard guard(*this, at);
        auto node = std::make_unique<Node>(Node::Base, at);
        ++m_p;  // "["
        SkipBlanks();
        // An empty key is what marks the clearing form; <base['']> leaves it empty in the same
        // way.
        if (At(m_p) != u']') node->key = Value(Stop::Bracket, at);
        SkipBlanks();
        Expect(u']', at, QStringLiteral("to end <base["));
        Expect(u'>', at, QStringLiteral("after <base[...]"));
        return node;
    }

    // At "[" of <var[...]...> or <[...]...>.
    std::unique_ptr<Node> BracketRef(Node::Source source, qsizetype at)
    {
        auto node = std::make_unique<Node>(Node::Ref, at);
        node->source = source;
        ++m_p;  // "["
        SkipBlanks();
        // Something must stand in the brackets: <[]> fails in Operand, unlike <base[]>.
        node->key = Value(Stop::Bracket, at);
        SkipBlanks();
        Expect(u']', at, QStringLiteral("after the name in brackets"));
        // The result can be ignored, because without the hash form Accessors either consumes the
        // ">" and returns true or throws.
        Accessors(*node, false, at);
        return node;
    }

    // After "<foreach[": the loop's name, "]", the accessors and ">".
    std::unique_ptr<Node> LoopRef(qsizetype at)
    {
        auto node = std::make_unique<Node>(Node::Ref, at);
        node->source = Node::FromLoop;
        SkipBlanks();
        // A loop name is a plain word stored in text, not a value in key, so it cannot be quoted
        // or computed.
        node->text = Name();
        if (node->text.isEmpty())
            Fail(m_p, QStringLiteral("expected a loop name after <foreach[, found %1").arg(Shown(m_p)));
        SkipBlanks();
        Expect(u']', at, QStringLiteral("after the loop name"));
        Accessors(*node, false, at);
        return node;
    }

    // <#field#>, <#field.filter#>, <#[object].field#>, <#field=value#>.
    std::unique_ptr<Node> Hash()
    {
        const qsizetype at = m_p;
        DepthGuard guard(*this, at);
        m_p += 2;
        SkipBlanks();
        auto node = std::make_unique<Node>(Node::Ref, at);
        if (At(m_p) == u'[') {
            node->source = Node::FromObject;
            ++m_p;
            SkipBlanks();
            node->key = Value(Stop::Bracket, at);
            SkipBlanks();
            Expect(u']', at, QStringLiteral("after the object in brackets"));
        } else {
            node->source = Node::FromBase;
            Accessor first;
            // The first name is a field whatever it is called and bypasses CheckFilter:
            // <#replace#> reads a field named "replace", and only names after a dot can be
            // filters.
            first.kind = Accessor::Field;
            first.pos = m_p;
            if (At(m_p) == u'"' || At(m_p) == u'\'')
                first.name = PlainQuoted();
            else
                first.name = Name();
            if (first.name.isEmpty())
                Fail(AtEnd() ? at : m_p,
                     QStringLiteral("expected a field name or [object] after <#, found %1").arg(Shown(m_p)));
            node->accessors.push_back(std::move(first));
        }
        // False means that Accessors stopped on "=", so this is an assignment. In <#a=1#> the one
        // accessor "a" moves to text; <#a.b=1#> and <#[x]=1#> are refused.
        if (!Accessors(*node, true, at)) {
            if (node->source != Node::FromBase || node->accessors.size() != 1)
                Fail(m_p, QStringLiteral("only a field of the current object can be assigned"));
            // Turns the reference built so far into an assignment, which is why the accessors are
            // emptied once the name is taken out.
            node->kind = Node::Assign;
            node->text = node->accessors.front().name;
            node->accessors.clear();
            ++m_p;
            SkipBlanks();
            node->value = Value(Stop::Hash, at);
            SkipBlanks();
            if (At(m_p) != u'#' || At(m_p + 1) != u'>')
                Fail(AtEnd() ? at : m_p,
                     QStringLiteral("expected '#>' after the assigned value, found %1").arg(Shown(m_p)));
            m_p += 2;
        }
        return node;
    }

    // ".name", ".'name'", ".filter(args)", "->name", up to ">" (or "#>" in a
    // hash element, which also stops before "="). True when the end was consumed.
    bool Accessors(Node& node, bool hash, qsizetype at)
    {
        while (true) {
            // Tested before blanks are skipped, so a chain must be written without gaps: <#a .b#>
            // fails at the dot, while blanks before the closing "#>" are fine.
            const QChar c = At(m_p);
            if (c == u'.') {
                Accessor a;
                a.pos = m_p++;
                if (At(m_p) == u'"' || At(m_p) == u'\'') {
                    // Quoting settles that a field is meant, so .'replace' reads a field where
                    // .replace would be checked as a filter.
                    a.kind = Accessor::Field;
                    a.name = PlainQuoted();
                } else {
                    // A bare name may be a field or a filter; the separate kind leaves that choice
                    // open after parsing.
                    a.kind = Accessor::Dot;
                    a.name = Name();
                    if (a.name.isEmpty())
                        Fail(AtEnd() ? at : m_p,
                             QStringLiteral("expected a field or filter name after '.', found %1").arg(Shown(m_p)));
                    if (At(m_p) == u'(') Arguments(a, at);
                    CheckFilter(a);
                }
                node.accessors.push_back(std::move(a));
                continue;
            }
            // Both characters are needed here; otherwise the ">" of an arrow would look like the
            // end of the element.
            if (c == u'-' && At(m_p + 1) == u'>') {
                Accessor a;
                a.kind = Accessor::Arrow;
                a.pos = m_p;
                m_p += 2;
                if (At(m_p) == u'"' || At(m_p) == u'\'')
                    a.name = PlainQuoted();
                else
                    a.name = Name();
                if (a.name.isEmpty())
                    Fail(AtEnd() ? at : m_p,
                         QStringLiteral("expected a field name after '->', found %1").arg(Shown(m_p)));
                node.accessors.push_back(std::move(a));
                continue;
            }
            SkipBlanks();
            if (!hash && At(m_p) == u'>') {
                ++m_p;
                return true;
            }
            if (hash && At(m_p) == u'#' && At(m_p + 1) == u'>') {
                m_p += 2;
                return true;
            }
            if (hash && At(m_p) == u'=') return false;
            if (AtEnd())
                Fail(at, hash ? QStringLiteral("<# is never closed with #>")
                              : QStringLiteral("element is never closed with '>'"));
            Fail(m_p, QStringLiteral("unexpected %1 in element").arg(Shown(m_p)));
        }
    }

    void Arguments(Accessor& a, qsizetype at)
    {
        // Records that parentheses were written, so "f()" can be told from "f" even though both
        // have no arguments.
        a.call = true;
        ++m_p;  // "("
        SkipBlanks();
        if (At(m_p) == u')') {
            ++m_p;
            return;
        }
        while (true) {
            SkipBlanks();
            // A value is required after each comma, so "(a,)" fails at the parenthesis.
            a.args.push_back(Value(Stop::Argument, at));
            SkipBlanks();
            if (At(m_p) == u',') {
                ++m_p;
                continue;
            }
            Expect(u')', at, QStringLiteral("to end the arguments of '%1'").arg(a.name));
            return;
        }
    }

    // Filters written with parentheses must exist and get their arguments.
    void CheckFilter(const Accessor& a)
    {
        if (a.name == QLatin1String("replace")) {
            if (!a.call || a.args.size() != 2)
                Fail(a.pos, QStringLiteral("replace needs two arguments: replace(\"from\", \"to\")"));
            return;
        }
        if (a.name == QLatin1String("eval")) return;  // the arguments name variables; any number
        if (a.call) {
            if (a.name == QLatin1String("xmlescape") || a.name == QLatin1String("html"))
                Fail(a.pos, QStringLiteral("%1 takes no arguments").arg(a.name));
            Fail(a.pos, QStringLiteral("unknown filter '%1'").arg(a.name));
        }
    }

    const QString& m_src;
    const qsizetype m_n;
    const int m_maxDepth;
    qsizetype m_p = 0;
    int m_depth = 0;
};

}  // namespace

// Throws ParseError on the first mistake and returns no partial tree. With a limit of 0 plain text
// still parses, but any element fails.
NodeList ParseTemplate(const QString& text, int maxDepth)
{
    Parser parser(text, maxDepth);
    return parser.All();
}

QString Where(const QString& text, qsizetype pos)
{
    // Makes any offset acceptable, including the one just past the last character, where errors at
    // the end of the text may point.
    pos = std::clamp<qsizetype>(pos, 0, text.size());
    qsizetype line = 1, column = 1;
    for (qsizetype i = 0; i < pos; ++i) {
        if (text[i] == u'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

}  // namespace TestServer::Script
