#include "xml/XmlElement.h"

#include <QStringView>
#include <algorithm>
#include <cstring>

// Everything that walks a tree (copy, destruction, writing, merging) does it
// with an explicit work list instead of recursion, so a reply nested a few
// hundred thousand levels deep cannot exhaust the stack.

namespace {

using ItemList = std::vector<std::unique_ptr<XmlElement>>;

inline bool isSpace(QChar c) { return c.isSpace(); }

// Where a tag or attribute name that goes on at `from` ends: at the first '>',
// `other` or white space, or at the end of the text.
inline qsizetype nameEnd(const QChar* p, qsizetype from, qsizetype n, char16_t other)
{
    while (from < n && p[from] != u'>' && p[from] != other && !isSpace(p[from])) ++from;
    return from;
}

// The named entities; an attribute value knows only the last three.
struct NamedEntity {
    const char16_t* text;
    qsizetype length;
    char16_t decoded;
    bool inAttributes;
};
constexpr NamedEntity kEntities[] = {
    {u"&gt;", 4, u'>', false},  {u"&lt;", 4, u'<', false},   {u"&amp;", 5, u'&', true},
    {u"&quot;", 6, u'"', true}, {u"&apos;", 6, u'\'', true},
};

// Matches one of the named entities at in[pos] (which is '&'). Returns the
// decoded character and the entity's length, or a length of 0.
inline qsizetype matchEntity(QStringView in, qsizetype pos, bool attribute, QChar& out)
{
    const qsizetype rest = in.size() - pos;
    const QChar* p = in.data() + pos;
    for (const NamedEntity& e : kEntities) {
        if ((attribute && !e.inAttributes) || rest < e.length) continue;
        qsizetype k = 1;
        while (k < e.length && p[k].unicode() == e.text[k]) ++k;
        if (k == e.length) {
            out = e.decoded;
            return e.length;
        }
    }
    return 0;
}

// One left-to-right pass: a decoded character is never looked at again, so
// "&amp;lt;" gives "&lt;".
QString decoded(QStringView in, bool attribute)
{
    qsizetype amp = in.indexOf(u'&');
    if (amp < 0) return in.toString();
    QString out(in.size(), Qt::Uninitialized);
    QChar* o = out.data();
    std::memcpy(o, in.data(), size_t(amp) * sizeof(QChar));
    qsizetype w = amp;
    qsizetype i = amp;
    const qsizetype n = in.size();
    while (i < n) {
        QChar c = in[i];
        if (c == u'&') {
            QChar d;
            if (qsizetype len = matchEntity(in, i, attribute, d)) {
                o[w++] = d;
                i += len;
                continue;
            }
        }
        o[w++] = c;
        ++i;
    }
    out.truncate(w);
    return out;
}

// The writer's output buffer: appends are a copy and a pointer bump, the
// string grows by doubling and is cut to size once at the end.
class Output {
public:
    Output()
    {
        m_buf.resize(256);
        m_p = m_buf.data();
        m_end = m_p + m_buf.size();
    }
    void put(QChar c)
    {
        if (m_p == m_end) grow(1);
        *m_p++ = c;
    }
    void put(QStringView v)
    {
        const qsizetype n = v.size();
        if (m_end - m_p < n) grow(n);
        if (n) std::memcpy(m_p, v.data(), size_t(n) * sizeof(QChar));
        m_p += n;
    }
    // Writes v with the characters of the writer's escaping replaced; runs
    // of plain characters are copied in one piece.
    void putEscaped(QStringView v, bool attribute)
    {
        const QChar* p = v.data();
        const qsizetype n = v.size();
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            QStringView rep;
            switch (p[i].unicode()) {
            case u'&': rep = u"&amp;"; break;
            case u'"': rep = u"&quot;"; break;
            case u'\'': rep = u"&apos;"; break;
            case u'<':
                if (!attribute) rep = u"&lt;";
                break;
            case u'>':
                if (!attribute) rep = u"&gt;";
                break;
            default: break;
            }
            if (rep.isNull()) continue;
            put(QStringView(p + run, i - run));
            put(rep);
            run = i + 1;
        }
        put(QStringView(p + run, n - run));
    }
    QString finish()
    {
        m_buf.truncate(m_p - m_buf.constData());
        if (m_buf.capacity() - m_buf.size() > m_buf.size() / 4) m_buf.squeeze();
        return std::move(m_buf);
    }

private:
    void grow(qsizetype more)
    {
        const qsizetype used = m_p - m_buf.constData();
        const qsizetype size = std::max(used + more, m_buf.size() * 2);
        m_buf.resize(size);
        m_p = m_buf.data() + used;
        m_end = m_buf.data() + size;
    }

    QString m_buf;
    QChar* m_p;
    QChar* m_end;
};

// A copy of an element without its children (they are copied by the caller).
std::unique_ptr<XmlElement> shallowCopy(const XmlElement& src)
{
    auto e = std::make_unique<XmlElement>();
    e->name = src.name;
    e->text = src.text;
    e->attributes = src.attributes;
    return e;
}

void deepCopyChildren(ItemList& dst, const XmlChildren& src)
{
    struct Job {
        ItemList* dst;
        const XmlChildren* src;
    };
    std::vector<Job> work{{&dst, &src}};
    while (!work.empty()) {
        Job job = work.back();
        work.pop_back();
        job.dst->reserve(size_t(job.src->size()));
        for (const XmlElement& c : *job.src) {
            job.dst->push_back(shallowCopy(c));
            if (!c.children.empty()) work.push_back({&job.dst->back()->children.raw(), &c.children});
        }
    }
}

bool contains(const XmlElement& tree, const XmlElement* node)
{
    std::vector<const XmlElement*> work{&tree};
    while (!work.empty()) {
        const XmlElement* e = work.back();
        work.pop_back();
        if (e == node) return true;
        for (const XmlElement& c : e->children) work.push_back(&c);
    }
    return false;
}

int indexOfChild(const XmlChildren& children, const QString& name)
{
    for (int i = 0; i < children.size(); ++i)
        if (children[i].name == name) return i;
    return -1;
}

// Names repeat (every row has the same fields) and so do many short values
// (flags, states, dates), so the parser hands out shared copies of short
// strings it has just seen instead of allocating each one again.
class SharedStrings {
public:
    static constexpr qsizetype kMaxLength = 32;

    QString get(QStringView v)
    {
        if (v.isEmpty()) return QString();
        if (v.size() > kMaxLength) return v.toString();
        size_t h = size_t(v.size());
        for (QChar c : v) h = h * 31 + c.unicode();
        QString& slot = m_slots[(h ^ (h >> 9)) & (kSlots - 1)];
        if (QStringView(slot) != v) slot = v.toString();
        return slot;
    }

private:
    static constexpr size_t kSlots = 512;
    QString m_slots[kSlots];
};

}  // namespace

// ---------------------------------------------------------------- XmlChildren

XmlChildren::~XmlChildren()
{
    if (m_items.empty()) return;
    // Depth first with an explicit stack: a child's own list is taken over
    // before the child goes, so every destructor below sees an empty list.
    struct Frame {
        ItemList items;
        size_t next;
    };
    std::vector<Frame> stack;
    stack.push_back({std::move(m_items), 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.items.size()) {
            stack.pop_back();
            continue;
        }
        std::unique_ptr<XmlElement> e = std::move(f.items[f.next++]);
        ItemList& grand = e->children.raw();
        if (!grand.empty()) {
            ItemList taken = std::move(grand);
            e.reset();
            stack.push_back({std::move(taken), 0});  // f is not used past this point
        }
    }
}

XmlChildren::XmlChildren(const XmlChildren& o) { deepCopyChildren(m_items, o); }

XmlChildren& XmlChildren::operator=(const XmlChildren& o)
{
    if (this != &o) {
        // Copy first: o may live inside the list being replaced.
        XmlChildren copy(o);
        m_items.swap(copy.m_items);
    }
    return *this;
}

XmlElement& XmlChildren::append(XmlElement e)
{
    m_items.push_back(std::make_unique<XmlElement>(std::move(e)));
    return *m_items.back();
}

void XmlChildren::removeAt(int i)
{
    if (i < 0 || i >= size()) return;
    m_items.erase(m_items.begin() + i);
}

// ---------------------------------------------------------------- XmlElement

XmlElement::XmlElement() : name(QStringLiteral("root")) {}

XmlElement::XmlElement(const QString& source) { Parse(source); }

XmlElement& XmlElement::operator=(const XmlElement& o)
{
    if (this != &o) {
        XmlElement copy(o);
        *this = std::move(copy);
    }
    return *this;
}

XmlElement& XmlElement::Child(const QString& childName)
{
    int i = indexOfChild(children, childName);
    if (i >= 0) return children[i];
    XmlElement e;
    e.name = childName;
    return children.append(std::move(e));
}

XmlElement& XmlElement::ChildAt(int index)
{
    if (index >= 0 && index < children.size()) return children[index];
    XmlElement e;
    e.name = name;
    return children.append(std::move(e));
}

QString& XmlElement::Value(const QString& childName)
{
    int i = indexOfChild(children, childName);
    if (i < 0) {
        XmlElement e;
        e.name = childName;
        return children.append(std::move(e)).text;
    }
    XmlElement& c = children[i];
    if (c.text.isEmpty() && !c.children.empty()) c.text = c.ToString();
    return c.text;
}

QString XmlElement::GetChildAt(int index, QString& outName) const
{
    if (index < 0 || index >= children.size()) return QString();
    outName = children[index].name;
    return children[index].text;
}

QString XmlElement::ChildText(int index) const
{
    if (index < 0 || index >= children.size()) return QString();
    return children[index].text;
}

QString XmlElement::ChildText(QAnyStringView childName, const QString& missing) const
{
    for (const XmlElement& c : children)
        if (QAnyStringView::equal(c.name, childName)) return c.text;
    return missing;
}

int XmlElement::HasChild(const QString& childName) const { return indexOfChild(children, childName) >= 0 ? 1 : 0; }

QString XmlElement::GetAttribute(const QString& attrName) const
{
    for (const Attribute& a : attributes)
        if (a.first == attrName) return a.second;
    return QString();
}

const XmlElement* XmlElement::Find(const QString& childName) const
{
    int i = indexOfChild(children, childName);
    return i >= 0 ? &children[i] : nullptr;
}

void XmlElement::SetName(const QString& newName) { name = newName; }

void XmlElement::SetAttribute(const QString& attrName, const QString& value)
{
    for (Attribute& a : attributes) {
        if (a.first == attrName) {
            a.second = value;
            return;
        }
    }
    // Copies first: the arguments may be an attribute of this very list.
    Attribute a{attrName, value};
    attributes.push_back(std::move(a));
}

int XmlElement::Add(const QString& childName, const QString& childText)
{
    int index = children.size();
    XmlElement e;
    e.name = childName;
    e.text = childText;
    children.append(std::move(e));
    return index;
}

int XmlElement::AddInt(const QString& childName, int value) { return Add(childName, QString::number(value)); }

void XmlElement::Set(const QString& childName, const QString& childText)
{
    int i = indexOfChild(children, childName);
    if (i < 0) {
        Add(childName, childText);
        return;
    }
    XmlElement& c = children[i];
    c.text = childText;  // before the children go: the text may be one of theirs
    c.children.clear();
}

void XmlElement::SetInt(const QString& childName, int value) { Set(childName, QString::number(value)); }

int XmlElement::AddChild(const XmlElement& element)
{
    int index = children.size();
    children.append(element);  // copied before the list grows
    return index;
}

int XmlElement::AddNamedChild(const QString& childName, const XmlElement& element)
{
    XmlElement wrapper;
    wrapper.name = childName;
    wrapper.text = element.ToString();
    wrapper.children.append(element);
    int index = children.size();
    children.append(std::move(wrapper));
    return index;
}

void XmlElement::RemoveChildAt(int index) { children.removeAt(index); }

void XmlElement::RemoveChildren(const QString& childName)
{
    const QString match = childName;  // may be the name of a child about to go
    std::erase_if(children.raw(), [&match](const std::unique_ptr<XmlElement>& c) { return c->name == match; });
}

void XmlElement::Merge(const XmlElement& other)
{
    if (&other == this) return;
    // When one tree holds the other, merge from a snapshot so the walk never
    // reads what it is changing.
    XmlElement snapshot;
    const XmlElement* src = &other;
    if (contains(*this, &other) || contains(other, this)) {
        snapshot = other;
        src = &snapshot;
    }

    struct Frame {
        XmlElement* dst;
        const XmlElement* src;
        int next;
    };
    std::vector<Frame> stack{{this, src, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.src->children.size()) {
            stack.pop_back();
            continue;
        }
        const XmlElement& c = f.src->children[f.next++];
        XmlElement* dst = f.dst;
        int i = indexOfChild(dst->children, c.name);
        if (i < 0) {
            dst->children.append(c);
            continue;
        }
        XmlElement& mine = dst->children[i];
        if (mine.children.empty()) mine = c;
        stack.push_back({&mine, &c, 0});  // f is not used past this point
    }
}

// ---------------------------------------------------------------- text

void XmlElement::DecodeEntities(QString& s)
{
    if (!s.contains(u'&')) return;
    s = decoded(s, false);
}

void XmlElement::DecodeAttributeEntities(QString& s)
{
    if (!s.contains(u'&')) return;
    s = decoded(s, true);
}

QString XmlElement::ToString() const
{
    Output out;
    auto open = [&out](const XmlElement& e) {
        out.put(u'<');
        out.put(e.name);
        for (const Attribute& a : e.attributes) {
            out.put(u' ');
            out.put(a.first);
            out.put(u"=\"");
            out.putEscaped(a.second, true);
            out.put(u'"');
        }
        out.put(u'>');
    };
    auto close = [&out](const XmlElement& e) {
        out.put(u"</");
        out.put(e.name);
        out.put(u'>');
    };

    struct Frame {
        const XmlElement* e;
        int next;
    };
    std::vector<Frame> stack{{this, 0}};
    open(*this);
    if (children.empty()) out.putEscaped(text, false);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.e->children.size()) {
            close(*f.e);
            stack.pop_back();
            continue;
        }
        const XmlElement& c = f.e->children[f.next++];
        open(c);
        if (c.children.empty()) {
            out.putEscaped(c.text, false);
            close(c);
        } else {
            stack.push_back({&c, 0});  // f is not used past this point
        }
    }
    return out.finish();
}

QString XmlElement::TooDeepMessage()
{
    return QStringLiteral("Its XML elements are nested more than %1 levels deep.").arg(kMaxDepth);
}

QString XmlElement::TooLargeMessage()
{
    return QStringLiteral(
               "Its XML elements are nested so that their texts would take more than %1 times the text itself.")
        .arg(kTextCopies);
}

namespace {

// The reader's one pass over a text, shared by Parse, which builds the tree
// through a sink, and Check, whose sink only counts. The pass keeps the stack
// of open elements' content starts; the sink keeps what it builds.
//
// A closed element's text is its whole raw content, so every level of nesting
// copies what it holds once more. Nesting and the copied total are capped,
// which keeps a parse's memory and time a small multiple of its input
// whatever the input; a text past the caps is refused, never cut.
enum class Walk { Done, TooDeep, TooLarge };

template <class Sink>
Walk walk(QStringView all, Sink& sink)
{
    const QChar* p = all.data();
    const qsizetype n = all.size();
    const qsizetype copyBudget = qsizetype(XmlElement::kTextCopies) * n + (qsizetype(1) << 16);
    qsizetype copied = 0;
    std::vector<qsizetype> stack;  // content start of each open element
    stack.reserve(16);
    const auto full = [&stack] { return stack.size() >= size_t(XmlElement::kMaxDepth); };
    auto skipPastGt = [&](qsizetype from) {
        qsizetype gt = all.indexOf(u'>', from);
        return gt < 0 ? n : gt + 1;
    };

    qsizetype i = 0;
    while (i < n) {
        // Seek the next tag. Tags are usually a few characters apart: look at
        // those directly before handing a long run of text to the vectorised
        // search.
        qsizetype lt = i;
        const qsizetype near = std::min(n, i + 16);
        while (lt < near && p[lt] != u'<') ++lt;
        if (lt == near) lt = near < n ? all.indexOf(u'<', near) : -1;
        if (lt < 0) break;
        sink.clearPending();
        i = lt + 1;

        // tag start
        while (i < n && isSpace(p[i])) ++i;
        if (i >= n) break;
        if (p[i] == u'>') {  // "<>": nobody writes it; skipped
            ++i;
            continue;
        }
        if (p[i] == u'/') {
            if (stack.empty()) {
                sink.closeNothing();
                break;
            }
            const qsizetype start = stack.back();
            stack.pop_back();
            copied += lt - start;
            if (copied > copyBudget) return Walk::TooLarge;
            sink.close(all.sliced(start, lt - start));
            i = skipPastGt(i + 1);
            continue;
        }

        // name
        const qsizetype nameStart = i;
        i = nameEnd(p, i + 1, n, u'/');
        if (i >= n) break;
        const QStringView tagName(p + nameStart, i - nameStart);
        if (p[i] == u'>' || p[i] == u'/') {
            if (full()) return Walk::TooDeep;
            if (p[i] == u'>') {
                sink.open(tagName, stack.empty());
                stack.push_back(++i);
            } else {
                sink.openAndClose(tagName, stack.empty());
                i = skipPastGt(i + 1);
            }
            continue;
        }
        ++i;  // whitespace ends the name

        // attributes: after the name or after a value
        bool ended = false;   // the text ran out inside the tag
        bool opened = false;  // the tag ended with '>'
        bool closed = false;  // the tag ended with "/"
        // Whether the tag stops where the scan is: the text ran out, or '>'.
        auto stops = [&] {
            ended = i >= n;
            opened = !ended && p[i] == u'>';
            return ended || opened;
        };
        while (!opened && !closed) {
            while (i < n && isSpace(p[i])) ++i;
            if (stops()) break;
            if (p[i] == u'/') {
                closed = true;
                break;
            }

            // attribute name: its first character belongs to it, whatever it is
            const qsizetype attrStart = i;
            i = nameEnd(p, i + 1, n, u'=');
            if (stops()) break;  // a name without a value is dropped
            const QStringView attrName(p + attrStart, i - attrStart);
            if (p[i] != u'=') {
                // after the attribute name: everything but '=' and '>' is skipped
                while (i < n && p[i] != u'=' && p[i] != u'>') ++i;
                if (stops()) break;
            }
            ++i;  // '='
            // before the value: an unquoted value is skipped up to a quote
            while (i < n && p[i] != u'"' && p[i] != u'\'' && p[i] != u'>') ++i;
            if (stops()) break;
            const QChar quote = p[i++];
            const qsizetype valueStart = i;
            while (i < n && p[i] != quote) ++i;
            sink.attribute(attrName, all.sliced(valueStart, i - valueStart));
            if (i < n) ++i;  // the closing quote
        }
        if (ended) break;
        if (full()) return Walk::TooDeep;
        if (opened) {
            sink.open(tagName, stack.empty());
            stack.push_back(++i);
        } else {
            sink.openAndClose(tagName, stack.empty());
            i = skipPastGt(i + 1);
        }
    }
    return Walk::Done;
}

// Counts only: nothing is built and nothing is copied.
struct CheckSink {
    void clearPending() {}
    void closeNothing() {}
    void close(QStringView) {}
    void open(QStringView, bool) {}
    void openAndClose(QStringView, bool) {}
    void attribute(QStringView, QStringView) {}
};

// Builds the tree into `root`, which takes the outermost element.
class BuildSink {
public:
    BuildSink(XmlElement& root, const QString& src) : m_root(root), m_src(src) { m_open.reserve(16); }

    void clearPending() { m_pending.clear(); }
    // A closing tag with nothing open: the whole input is the root's text.
    void closeNothing() { m_root.text = m_src; }
    void close(QStringView content)
    {
        XmlElement* e = m_open.back();
        m_open.pop_back();
        if (e->children.empty() && content.size() <= SharedStrings::kMaxLength && !content.contains(u'&'))
            e->text = m_shared.get(content);
        else
            e->text = decoded(content, false);
        trim(e);
    }
    void open(QStringView tagName, bool outermost) { m_open.push_back(start(tagName, outermost)); }
    void openAndClose(QStringView tagName, bool outermost) { start(tagName, outermost)->text.clear(); }
    void attribute(QStringView attrName, QStringView rawValue)
    {
        m_pending.emplace_back(m_shared.get(attrName), decoded(rawValue, true));
    }
    // Elements still open at the end keep the text they had.
    void finish()
    {
        for (XmlElement* e : m_open) trim(e);
    }

private:
    static void trim(XmlElement* e)
    {
        ItemList& items = e->children.raw();
        if (items.capacity() > items.size()) items.shrink_to_fit();
    }
    // With nothing open the root itself takes the tag, otherwise a new child
    // of the innermost open element does. A second top-level element re-opens
    // the root and replaces what the first left.
    XmlElement* start(QStringView tagName, bool outermost)
    {
        XmlElement* e;
        if (outermost) {
            e = &m_root;
            m_root.name = tagName.toString();
            m_root.children.clear();
        } else {
            ItemList& items = m_open.back()->children.raw();
            if (items.size() == items.capacity()) items.reserve(items.capacity() * 2 + 16);
            items.push_back(std::make_unique<XmlElement>());
            e = items.back().get();
            e->name = m_shared.get(tagName);
        }
        e->attributes = std::move(m_pending);
        m_pending.clear();
        return e;
    }

    XmlElement& m_root;
    const QString& m_src;
    std::vector<XmlElement*> m_open;
    std::vector<XmlElement::Attribute> m_pending;
    SharedStrings m_shared;
};

bool refused(Walk result, QString* error)
{
    if (error) {
        if (result == Walk::TooDeep)
            *error = XmlElement::TooDeepMessage();
        else if (result == Walk::TooLarge)
            *error = XmlElement::TooLargeMessage();
        else
            error->clear();
    }
    return result != Walk::Done;
}

}  // namespace

bool XmlElement::Check(QStringView text, QString* error)
{
    CheckSink sink;
    return !refused(walk(text, sink), error);
}

bool XmlElement::Parse(const QString& input, QString* error)
{
    // Hold the text: it may be this element's own text or a child's, and both
    // change below.
    const QString src = input;
    const QString oldName = name;
    const QString oldText = text;
    children.clear();
    attributes.clear();
    BuildSink sink(*this, src);
    const Walk result = walk(src, sink);
    if (refused(result, error)) {
        children.clear();
        attributes.clear();
        name = oldName;
        text = oldText;
        return false;
    }
    sink.finish();
    return true;
}
