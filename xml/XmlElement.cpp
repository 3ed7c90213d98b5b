#include "xml/XmlElement.h"

#include <QStringView>
#include <QtAlgorithms>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Everything that walks a tree (copy, destruction, writing, merging) does it
// with an explicit work list instead of recursion, so a reply nested a few
// hundred thousand levels deep cannot exhaust the stack.

namespace {

inline bool isSpace(QChar c) { return c.isSpace(); }

// The first ch in p[from, n), or n. Tags are mostly a few characters apart:
// those are looked at one by one, longer runs 32 and then eight characters a
// step, all inline.
inline qsizetype findChar(const QChar* p, qsizetype from, qsizetype n, char16_t ch)
{
    for (const qsizetype near = std::min(n, from + 8); from < near; ++from)
        if (p[from] == ch) return from;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(short(ch));
    // A far one (the next '&', the end of a long text): 32 characters a step.
    for (; from + 32 <= n; from += 32) {
        const auto* q = reinterpret_cast<const __m128i*>(p + from);
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(q), needle);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(q + 1), needle);
        const __m128i c = _mm_cmpeq_epi16(_mm_loadu_si128(q + 2), needle);
        const __m128i d = _mm_cmpeq_epi16(_mm_loadu_si128(q + 3), needle);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) break;
    }
    for (; from + 8 <= n; from += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(chars, needle)))
            return from + qCountTrailingZeroBits(uint(hits)) / 2;
    }
#endif
    while (from < n && p[from] != ch) ++from;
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
// "&amp;lt;" gives "&lt;". Writes at most in.size() characters to out, which
// may not overlap in, and returns how many. nextAmp(i) gives the first '&' of
// in at or after i (in.size() when there is none).
template <class NextAmp>
qsizetype decodeInto(QStringView in, bool attribute, QChar* out, NextAmp nextAmp)
{
    qsizetype w = 0;
    qsizetype i = 0;
    const qsizetype n = in.size();
    while (i < n) {
        // the plain run up to the next '&' in one piece
        const qsizetype amp = nextAmp(i);
        std::memcpy(out + w, in.data() + i, size_t(amp - i) * sizeof(QChar));
        w += amp - i;
        i = amp;
        if (i == n) break;
        QChar d;
        if (qsizetype len = matchEntity(in, i, attribute, d)) {
            out[w++] = d;
            i += len;
        } else {
            out[w++] = in[i++];
        }
    }
    return w;
}

QString decoded(QStringView in, bool attribute)
{
    const qsizetype amp = in.indexOf(u'&');
    if (amp < 0) return in.toString();
    QString out(in.size(), Qt::Uninitialized);
    out.truncate(decodeInto(in, attribute, out.data(), [in, amp](qsizetype from) {
        if (from <= amp) return amp;
        const qsizetype next = in.indexOf(u'&', from);
        return next < 0 ? in.size() : next;
    }));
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

using StringData = QTypedArrayData<char16_t>;

// Memory of the large parses before, kept for the next: full-size element
// blocks, item blocks and character chunks that a parse let go, up to kKeep
// bytes for the whole process. A large reply read again (a list refreshed or
// paged) then takes memory already mapped instead of fresh pages the system
// must clear and map each time; the first parse and small ones allocate as
// before.
class Spare {
public:
    enum Kind { ElementBlock, ItemBlock, Chunk, kKinds };
    static constexpr size_t kKeep = size_t(32) << 20;

    // Never destroyed: trees held in static objects may go after it would.
    static Spare& instance()
    {
        static Spare* spare = new Spare;
        return *spare;
    }
    void* take(Kind kind, size_t bytes)
    {
        const std::lock_guard lock(m_lock);
        if (m_free[kind].empty()) return nullptr;
        void* p = m_free[kind].back();
        m_free[kind].pop_back();
        m_bytes -= bytes;
        return p;
    }
    // Whether p was kept; if not, the caller frees it.
    bool give(Kind kind, void* p, size_t bytes)
    {
        const std::lock_guard lock(m_lock);
        if (m_bytes + bytes > kKeep) return false;
        m_free[kind].push_back(p);
        m_bytes += bytes;
        return true;
    }

private:
    std::mutex m_lock;
    std::vector<void*> m_free[kKinds];
    size_t m_bytes = 0;
};

constexpr qsizetype kMaxChunk = 32768;  // characters in a full-size chunk
constexpr size_t kChunkBytes = size_t(kMaxChunk) * sizeof(char16_t);

// Gives back n references to a string's shared characters at once; when
// they were the last, a full-size chunk is kept for the next parse.
void derefChars(QArrayData* chars, int n)
{
    if (chars->ref_.fetchAndSubOrdered(n) != n) return;
    if (chars->alloc == kMaxChunk && Spare::instance().give(Spare::Chunk, chars, kChunkBytes)) return;
    StringData::deallocate(chars);
}

// A chunk of kMaxChunk characters, kept or new; its one reference is the
// caller's.
std::pair<StringData*, char16_t*> fullChunk()
{
    if (void* p = Spare::instance().take(Spare::Chunk, kChunkBytes)) {
        auto* header = static_cast<StringData*>(p);
        header->ref_.storeRelaxed(1);
        header->flags = {};
        return {header, StringData::dataStart(header, alignof(StringData::AlignmentDummy))};
    }
    auto [header, data] = StringData::allocate(kMaxChunk);
    return {header, data};
}

}  // namespace

// ---------------------------------------------------------------- XmlArena

// The elements of one parse, stored together in blocks, with the item arrays
// of their child lists. It lives while a list outside it points into it (each
// such list holds one reference; the parse holds one while it runs), then
// destroys every element it stored, in one pass without recursion. Texts and
// names of a parse are slices of shared character chunks (see TextPool); the
// arena knows those chunks and gives back its elements' references to each
// in one step.
class XmlArena {
public:
    static XmlArena* create() { return new XmlArena; }
    void ref() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void deref() noexcept
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    bool soleRef() const noexcept { return m_refs.load(std::memory_order_acquire) == 1; }
    // A new element stored here, with that name and nothing else; its child
    // list knows it is resident.
    XmlElement* newElement(QString&& name)
    {
        if (!m_last || m_last->used == m_last->cap) addElementBlock();
        XmlElement* e = elements(m_last) + m_last->used;
        new (e) XmlElement(XmlElement::Blank{}, std::move(name));
        ++m_last->used;
        return e;
    }
    std::uintptr_t* newItems(size_t n);
    // Whether p lies inside one of the elements stored here.
    bool holds(const void* p) const
    {
        for (const Block* b = m_first; b; b = b->next) {
            const XmlElement* first = elements(b);
            if (p >= static_cast<const void*>(first) && p < static_cast<const void*>(first + b->cap)) return true;
        }
        return false;
    }
    void addChunk(QArrayData* chunk) { m_chunks.push_back(chunk); }

private:
    struct Block {
        Block* next;
        size_t used;
        size_t cap;
    };
    static constexpr size_t kHeader =
        (sizeof(Block) + alignof(XmlElement) - 1) / alignof(XmlElement) * alignof(XmlElement);
    static constexpr size_t kFirstElements = 16;
    static constexpr size_t kMaxElements = 4096;
    static constexpr size_t kFirstItems = 64;
    static constexpr size_t kMaxItems = 65536;

    XmlArena() = default;
    ~XmlArena();
    // Full-size blocks come from and go to the spare memory.
    static Spare::Kind kindOf(size_t cap, size_t itemSize)
    {
        if (itemSize == sizeof(XmlElement) && cap == kMaxElements) return Spare::ElementBlock;
        if (itemSize == sizeof(std::uintptr_t) && cap == kMaxItems) return Spare::ItemBlock;
        return Spare::kKinds;
    }
    static Block* newBlock(size_t cap, size_t itemSize)
    {
        const Spare::Kind kind = kindOf(cap, itemSize);
        void* p = kind == Spare::kKinds ? nullptr : Spare::instance().take(kind, kHeader + cap * itemSize);
        if (!p) p = std::malloc(kHeader + cap * itemSize);
        if (!p) throw std::bad_alloc();
        return new (p) Block{nullptr, 0, cap};
    }
    static void freeBlock(Block* b, size_t itemSize)
    {
        const Spare::Kind kind = kindOf(b->cap, itemSize);
        if (kind == Spare::kKinds || !Spare::instance().give(kind, b, kHeader + b->cap * itemSize)) std::free(b);
    }
    static XmlElement* elements(const Block* b)
    {
        return reinterpret_cast<XmlElement*>(reinterpret_cast<char*>(const_cast<Block*>(b)) + kHeader);
    }
    void addElementBlock()
    {
        Block* b = newBlock(m_last ? std::min(m_last->cap * 2, kMaxElements) : kFirstElements, sizeof(XmlElement));
        (m_last ? m_last->next : m_first) = b;
        m_last = b;
    }

    std::atomic<int> m_refs{1};
    Block* m_first = nullptr;  // element blocks, in the order they were filled
    Block* m_last = nullptr;
    Block* m_items = nullptr;  // item array blocks, newest first
    std::vector<QArrayData*> m_chunks;
};

std::uintptr_t* XmlArena::newItems(size_t n)
{
    if (!m_items || m_items->cap - m_items->used < n) {
        const size_t cap = std::max(n, m_items ? std::min(m_items->cap * 2, kMaxItems) : kFirstItems);
        Block* b = newBlock(cap, sizeof(std::uintptr_t));
        b->next = m_items;
        m_items = b;
    }
    auto* items = reinterpret_cast<std::uintptr_t*>(reinterpret_cast<char*>(m_items) + kHeader) + m_items->used;
    m_items->used += n;
    return items;
}

XmlArena::~XmlArena()
{
    // An element's name and text that still point into one of the parse's
    // chunks are counted instead of released one by one; any other string
    // (set later) is released as usual.
    std::sort(m_chunks.begin(), m_chunks.end());
    std::vector<int> released(m_chunks.size(), 0);
    // Names and texts each tend to come from one chunk after another: each
    // kind remembers the last it found.
    auto release = [&](QString& s, size_t& last) {
        QArrayData* chars = s.data_ptr().d_ptr();
        if (chars && !m_chunks.empty()) {
            if (m_chunks[last] != chars) {
                auto it = std::lower_bound(m_chunks.begin(), m_chunks.end(), chars);
                if (it == m_chunks.end() || *it != chars) {
                    std::destroy_at(&s);
                    return;
                }
                last = size_t(it - m_chunks.begin());
            }
            ++released[last];
            return;
        }
        std::destroy_at(&s);
    };
    size_t lastText = 0;
    size_t lastName = 0;
    for (Block* b = m_first; b;) {
        XmlElement* e = elements(b);
        for (size_t i = 0; i < b->used; ++i) {
            // The members one by one: what ~XmlElement would do, with the
            // strings counted above.
            std::destroy_at(&e[i].children);
            std::destroy_at(&e[i].attributes);
            release(e[i].text, lastText);
            release(e[i].name, lastName);
        }
        Block* next = b->next;
        freeBlock(b, sizeof(XmlElement));
        b = next;
    }
    for (Block* b = m_items; b;) {
        Block* next = b->next;
        freeBlock(b, sizeof(std::uintptr_t));
        b = next;
    }
    for (size_t i = 0; i < m_chunks.size(); ++i)
        if (released[i]) derefChars(m_chunks[i], released[i]);
}

// ---------------------------------------------------------------- XmlChildren

static_assert(sizeof(XmlChildren) == 24, "a child list is three words");
constexpr size_t kMaxListCapacity = size_t(1) << 29;  // what m_cap can hold

void XmlChildren::drop(std::uintptr_t item) noexcept
{
    if (!(item & 1)) return;  // stored in an arena: it goes with its arena
    XmlElement* top = at(item);
    if (!top->children.m_anyOwned) {
        delete top;
        return;
    }
    // A heap subtree: each element's owned children are taken over before it
    // goes, so no destructor below walks further.
    std::vector<XmlElement*> work{top};
    while (!work.empty()) {
        XmlElement* e = work.back();
        work.pop_back();
        XmlChildren& c = e->children;
        if (c.m_anyOwned) {
            for (std::uint32_t i = 0; i < c.m_size; ++i)
                if (c.m_items[i] & 1) work.push_back(at(c.m_items[i]));
            c.m_size = 0;
            c.m_anyOwned = false;
        }
        delete e;
    }
}

void XmlChildren::release() noexcept
{
    if (m_anyOwned)
        for (std::uint32_t i = 0; i < m_size; ++i) drop(m_items[i]);
    if (m_cap) std::free(m_items);
    XmlArena* held = m_holdsRef ? m_arena : nullptr;
    forget();
    if (held) held->deref();
}

void XmlChildren::forget() noexcept
{
    m_items = nullptr;
    m_size = m_cap = 0;
    m_arena = nullptr;
    m_holdsRef = m_anyOwned = false;
}

// Moves what `from` holds, as it is, to the empty `to`; m_resident stays with
// each list, as it tells where the list itself lies.
void XmlChildren::moveItems(XmlChildren& to, XmlChildren& from) noexcept
{
    to.m_items = from.m_items;
    to.m_size = from.m_size;
    to.m_cap = from.m_cap;
    to.m_arena = from.m_arena;
    to.m_holdsRef = from.m_holdsRef;
    to.m_anyOwned = from.m_anyOwned;
    from.forget();
}

void XmlChildren::clear() { release(); }

// Takes o's items into this empty list. A list keeps the arena its items
// live in alive unless it lies inside that arena itself.
void XmlChildren::take(XmlChildren& o) noexcept
{
    moveItems(*this, o);
    const bool had = m_holdsRef;
    m_holdsRef = m_arena && !(m_resident && m_arena->holds(this));
    if (m_holdsRef && !had) m_arena->ref();
    if (!m_holdsRef && had) {
        // This list lies in that arena, so something else normally keeps it
        // alive. If nothing does, the tree was moved into one of its own
        // elements: the list keeps the reference, and the tree stays in
        // memory, as such a loop always did, instead of freeing this list.
        if (m_arena->soleRef())
            m_holdsRef = true;
        else
            m_arena->deref();
    }
}

XmlChildren::XmlChildren(XmlChildren&& o) noexcept { take(o); }

XmlChildren& XmlChildren::operator=(XmlChildren&& o) noexcept
{
    if (this != &o) {
        // The old items go only after the new ones are in: o may lie inside
        // one of them.
        XmlChildren old;
        moveItems(old, *this);
        take(o);
    }
    return *this;
}

// A copy is made of heap elements; its strings share their characters with
// the source's until either side changes them.
XmlChildren::XmlChildren(const XmlChildren& o)
{
    struct Job {
        XmlChildren* dst;
        const XmlChildren* src;
    };
    std::vector<Job> work{{this, &o}};
    while (!work.empty()) {
        Job job = work.back();
        work.pop_back();
        job.dst->reserve(size_t(job.src->size()));
        for (const XmlElement& c : *job.src) {
            XmlElement* e = new XmlElement();
            e->name = c.name;
            e->text = c.text;
            e->attributes = c.attributes;
            job.dst->m_items[job.dst->m_size++] = reinterpret_cast<std::uintptr_t>(e) | 1;
            job.dst->m_anyOwned = true;
            if (!c.children.empty()) work.push_back({&e->children, &c.children});
        }
    }
}

XmlChildren& XmlChildren::operator=(const XmlChildren& o)
{
    if (this != &o) {
        // Copy first: o may live inside the list being replaced.
        XmlChildren copy(o);
        *this = std::move(copy);
    }
    return *this;
}

void XmlChildren::reserve(size_t n)
{
    if (n <= m_size || (m_cap && n <= m_cap)) return;
    if (n >= kMaxListCapacity) throw std::bad_alloc();
    auto* items = static_cast<std::uintptr_t*>(std::malloc(n * sizeof(std::uintptr_t)));
    if (!items) throw std::bad_alloc();
    if (m_size) std::memcpy(items, m_items, m_size * sizeof(std::uintptr_t));
    if (m_cap) std::free(m_items);
    m_items = items;
    m_cap = std::uint32_t(n);
}

XmlElement& XmlChildren::append(XmlElement e)
{
    if (m_size >= m_cap) reserve(std::max<size_t>(4, size_t(m_size) * 2));
    XmlElement* p = new XmlElement(std::move(e));
    m_items[m_size++] = reinterpret_cast<std::uintptr_t>(p) | 1;
    m_anyOwned = true;
    return *p;
}

void XmlChildren::removeAt(int i)
{
    if (i < 0 || i >= size()) return;
    const std::uintptr_t item = m_items[i];
    std::memmove(m_items + i, m_items + i + 1, (m_size - std::uint32_t(i) - 1) * sizeof(std::uintptr_t));
    --m_size;
    drop(item);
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
    children.removeIf([&match](const XmlElement& c) { return c.name == match; });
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

// The reader's own text: UTF-16, positions are its units.
class Utf16Chars {
public:
    explicit Utf16Chars(QStringView all) : m_p(all.data()), m_n(all.size()) {}
    qsizetype size() const { return m_n; }
    char16_t at(qsizetype i) const { return m_p[i].unicode(); }
    // The length of the white space character at i, 0 when there is none.
    qsizetype spaceAt(qsizetype i) const { return isSpace(m_p[i]) ? 1 : 0; }
    qsizetype find(qsizetype from, char16_t ch) const { return findChar(m_p, from, m_n, ch); }
    QStringView view(qsizetype from, qsizetype count) const { return QStringView(m_p + from, count); }
    // UTF-16 units before i; the walk asks in increasing order.
    qsizetype units(qsizetype i) { return i; }
    qsizetype totalUnits() const { return m_n; }

private:
    const QChar* m_p;
    qsizetype m_n;
};

// A text as the UTF-8 bytes that came, read only to be checked: the walk
// decides on the same characters as in its decoded text (markup is ASCII, and
// no byte of a character of several bytes is), white space of several bytes
// included, and counts the copies in UTF-16 units, so that the answer is the
// decoded text's. Its views are empty.
class Utf8Chars {
public:
    explicit Utf8Chars(QByteArrayView all) : m_p(reinterpret_cast<const uchar*>(all.data())), m_n(all.size())
    {
        m_total = unitsIn(0, m_n);
    }
    qsizetype size() const { return m_n; }
    char16_t at(qsizetype i) const { return m_p[i]; }
    qsizetype spaceAt(qsizetype i) const
    {
        const uchar b = m_p[i];
        if (b < 0x80) return QChar::isSpace(char32_t(b)) ? 1 : 0;
        // U+0085 and U+00A0; the others above are three bytes long.
        if (b == 0xC2) return i + 1 < m_n && (m_p[i + 1] == 0x85 || m_p[i + 1] == 0xA0) ? 2 : 0;
        if (b < 0xE1 || b > 0xE3 || i + 2 >= m_n) return 0;
        const uchar c1 = m_p[i + 1], c2 = m_p[i + 2];
        if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) return 0;
        return QChar::isSpace(char32_t((b & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F))) ? 3 : 0;
    }
    qsizetype find(qsizetype from, char16_t ch) const
    {
        if (from >= m_n) return m_n;
        const void* hit = std::memchr(m_p + from, int(ch), size_t(m_n - from));
        return hit ? static_cast<const uchar*>(hit) - m_p : m_n;
    }
    QStringView view(qsizetype, qsizetype) const { return {}; }
    qsizetype units(qsizetype i)
    {
        if (i < m_at) m_at = m_unitsAt = 0;
        m_unitsAt += unitsIn(m_at, i);
        m_at = i;
        return m_unitsAt;
    }
    qsizetype totalUnits() const { return m_total; }

private:
    // Every byte that starts a character is a unit, one of four bytes two.
    qsizetype unitsIn(qsizetype from, qsizetype to) const
    {
        qsizetype units = 0;
        for (qsizetype i = from; i < to; ++i) units += ((m_p[i] & 0xC0) != 0x80) + (m_p[i] >= 0xF0);
        return units;
    }

    const uchar* m_p;
    qsizetype m_n;
    qsizetype m_total = 0;
    qsizetype m_at = 0, m_unitsAt = 0;
};

template <class Chars, class Sink>
Walk walk(Chars t, Sink& sink)
{
    const qsizetype n = t.size();
    const qsizetype copyBudget = qsizetype(XmlElement::kTextCopies) * t.totalUnits() + (qsizetype(1) << 16);
    qsizetype copied = 0;
    // The content start of each open element, in UTF-16 units (the text's
    // own positions for a UTF-16 text).
    std::vector<qsizetype> stack;
    stack.reserve(16);
    const auto full = [&stack] { return stack.size() >= size_t(XmlElement::kMaxDepth); };
    auto skipPastGt = [&](qsizetype from) {
        const qsizetype gt = t.find(from, u'>');
        return gt < n ? gt + 1 : n;
    };
    // '!' to '~' and DEL are no white space: most characters are told so at
    // once.
    auto printable = [&](qsizetype at) { return char16_t(t.at(at) - u'!') < 0x5F; };
    auto skipSpaces = [&](qsizetype from) {
        while (from < n && !printable(from))
            if (const qsizetype len = t.spaceAt(from))
                from += len;
            else
                break;
        return from;
    };
    // Where a tag or attribute name that goes on at `from` ends: at the first
    // '>', `other` or white space, or at the end of the text.
    auto nameEnd = [&](qsizetype from, char16_t other) {
        for (; from < n; ++from) {
            const char16_t c = t.at(from);
            if (c == u'>' || c == other) break;
            if (!printable(from) && t.spaceAt(from)) break;
        }
        return from;
    };

    qsizetype i = 0;
    // Opens the element whose start tag ended just before `from`, where its
    // content starts. Most elements hold only text: when the next tag closes
    // it, the element is handed over whole and the walk goes on past that
    // tag, without keeping it open. False: the text is refused. Inline, so
    // that the walk's state stays in registers (as a call it costs more than
    // it saves).
    auto open = [&](QStringView tagName, qsizetype from) __attribute__((always_inline))
    {
        const bool outermost = stack.empty();
        const qsizetype start = t.units(from);
        i = from;
        if (!outermost) {
            const qsizetype lt = t.find(from, u'<');
            const qsizetype slash = lt < n ? skipSpaces(lt + 1) : n;
            if (slash < n && t.at(slash) == u'/') {
                const qsizetype end = t.units(lt);
                copied += end - start;
                if (copied > copyBudget) return false;
                sink.leaf(tagName, from, t.view(start, end - start));
                i = skipPastGt(slash + 1);
                return true;
            }
        }
        stack.push_back(start);
        sink.open(tagName, outermost, from);
        return true;
    };
    while (i < n) {
        // Seek the next tag.
        const qsizetype lt = t.find(i, u'<');
        if (lt == n) break;
        sink.clearPending();
        i = lt + 1;

        // tag start
        i = skipSpaces(i);
        if (i >= n) break;
        if (t.at(i) == u'>') {  // "<>": nobody writes it; skipped
            ++i;
            continue;
        }
        if (t.at(i) == u'/') {
            if (stack.empty()) {
                sink.closeNothing();
                break;
            }
            const qsizetype start = stack.back();
            stack.pop_back();
            const qsizetype end = t.units(lt);
            copied += end - start;
            if (copied > copyBudget) return Walk::TooLarge;
            sink.close(t.view(start, end - start));
            i = skipPastGt(i + 1);
            continue;
        }

        // name
        const qsizetype nameStart = i;
        i = nameEnd(i + 1, u'/');
        if (i >= n) break;
        const QStringView tagName = t.view(nameStart, i - nameStart);
        if (t.at(i) == u'>' || t.at(i) == u'/') {
            if (full()) return Walk::TooDeep;
            if (t.at(i) == u'>') {
                if (!open(tagName, i + 1)) return Walk::TooLarge;
            } else {
                sink.openAndClose(tagName, stack.empty());
                i = skipPastGt(i + 1);
            }
            continue;
        }
        i += t.spaceAt(i);  // white space ends the name

        // attributes: after the name or after a value
        bool ended = false;   // the text ran out inside the tag
        bool opened = false;  // the tag ended with '>'
        bool closed = false;  // the tag ended with "/"
        // Whether the tag stops where the scan is: the text ran out, or '>'.
        auto stops = [&] {
            ended = i >= n;
            opened = !ended && t.at(i) == u'>';
            return ended || opened;
        };
        while (!opened && !closed) {
            i = skipSpaces(i);
            if (stops()) break;
            if (t.at(i) == u'/') {
                closed = true;
                break;
            }

            // attribute name: its first character belongs to it, whatever it is
            const qsizetype attrStart = i;
            i = nameEnd(i + 1, u'=');
            if (stops()) break;  // a name without a value is dropped
            const QStringView attrName = t.view(attrStart, i - attrStart);
            if (t.at(i) != u'=') {
                // after the attribute name: everything but '=' and '>' is skipped
                while (i < n && t.at(i) != u'=' && t.at(i) != u'>') ++i;
                if (stops()) break;
            }
            ++i;  // '='
            // before the value: an unquoted value is skipped up to a quote
            while (i < n && t.at(i) != u'"' && t.at(i) != u'\'' && t.at(i) != u'>') ++i;
            if (stops()) break;
            const char16_t quote = t.at(i++);
            const qsizetype valueStart = i;
            while (i < n && t.at(i) != quote) ++i;
            sink.attribute(attrName, t.view(valueStart, i - valueStart));
            if (i < n) ++i;  // the closing quote
        }
        if (ended) break;
        if (full()) return Walk::TooDeep;
        if (opened) {
            if (!open(tagName, i + 1)) return Walk::TooLarge;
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
    void open(QStringView, bool, qsizetype) {}
    void leaf(QStringView, qsizetype, QStringView) {}
    void openAndClose(QStringView, bool) {}
    void attribute(QStringView, QStringView) {}
};

}  // namespace

namespace XmlDetail {

// The characters of a parse's texts and names: chunks of Qt's own string
// storage, each text copied once into the current chunk and ended with '\0'
// like every QString, handed out as a QString slice that references its
// chunk. A slice keeps only its chunk alive (at most kMaxChunk characters, or
// the one text it holds), and changing it detaches it like any shared QString.
// The references are counted per chunk here and taken in batches; what the
// parse did not hand out is given back when it ends.
class TextPool {
public:
    explicit TextPool(XmlArena* arena) : m_arena(arena) {}
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // A chunk's characters and what the parse counts of its references.
    struct Chunk {
        StringData* header;
        char16_t* data;
        qsizetype cap;
        qsizetype used;
        int reserved;
        int handed;
    };
    struct Slice {
        Chunk* chunk;  // stays where it is while the parse runs
        const char16_t* chars;
        qsizetype size;
    };

    // n characters copied as they are; a text of none is a null string.
    QString text(const char16_t* chars, qsizetype n) { return n ? slice(put(QStringView(chars, n))) : QString(); }
    // raw decoded as an attribute value; an empty value is an empty string
    // (as the reader always gave).
    QString attribute(QStringView raw)
    {
        const qsizetype n = raw.size();
        if (!n) return raw.toString();
        Chunk& k = room(n + 1);
        char16_t* out = k.data + k.used;
        const qsizetype w = decodeInto(raw, true, reinterpret_cast<QChar*>(out), [raw](qsizetype from) {
            const qsizetype amp = raw.indexOf(u'&', from);
            return amp < 0 ? raw.size() : amp;
        });
        out[w] = u'\0';
        k.used += w + 1;
        return slice({&k, out, w});
    }
    // raw copied as it is.
    Slice put(QStringView raw)
    {
        const qsizetype n = raw.size();
        Chunk& k = room(n + 1);
        char16_t* out = k.data + k.used;
        std::memcpy(out, raw.data(), size_t(n) * sizeof(QChar));
        out[n] = u'\0';
        k.used += n + 1;
        return {&k, out, n};
    }
    QString slice(const Slice& s)
    {
        Chunk& k = *s.chunk;
        if (k.handed == k.reserved) {
            k.header->ref_.fetchAndAddRelaxed(kBatch);
            k.reserved += kBatch;
        }
        ++k.handed;
        return QString(QStringPrivate(k.header, const_cast<char16_t*>(s.chars), s.size));
    }
    // A chunk of cap characters that the caller fills itself, handed out
    // through slice() like the others; never used for put().
    std::pair<Chunk*, char16_t*> own(qsizetype cap)
    {
        auto [header, data] = StringData::allocate(cap);
        if (!header) throw std::bad_alloc();
        Chunk& k = m_chunks.emplace_back(Chunk{header, data, cap, cap, 0, 0});
        m_arena->addChunk(header);
        return {&k, data};
    }
    // Gives back what was not handed out, and the pool's own reference.
    void settle()
    {
        for (const Chunk& k : m_chunks) derefChars(k.header, k.reserved - k.handed + 1);
        m_chunks.clear();
    }

private:
    static constexpr int kBatch = 1 << 20;
    static constexpr qsizetype kFirstChunk = 256;
    static constexpr qsizetype kOwnChunk = 4096;  // a text this long gets a chunk of its own

    // The chunk to write n more characters to.
    Chunk& room(qsizetype n)
    {
        if (m_current && m_current->cap - m_current->used >= n) return *m_current;
        return newChunk(n);
    }
    // A new chunk for n more characters: the next current one, or one of its
    // own for a long text.
    Q_NEVER_INLINE Chunk& newChunk(qsizetype n)
    {
        const bool own = n >= kOwnChunk;
        const qsizetype cap = own ? n : std::max(m_nextCap, n);
        if (!own) m_nextCap = std::min(m_nextCap * 2, kMaxChunk);
        auto [header, data] = cap == kMaxChunk ? fullChunk() : StringData::allocate(cap);
        if (!header) throw std::bad_alloc();
        Chunk& k = m_chunks.emplace_back(Chunk{header, data, cap, 0, 0, 0});
        m_arena->addChunk(header);
        if (!own) m_current = &k;
        return k;
    }

    XmlArena* m_arena;
    std::deque<Chunk> m_chunks;  // a slice points to its chunk's entry
    Chunk* m_current = nullptr;
    qsizetype m_nextCap = kFirstChunk;
};

// Names repeat (every row has the same fields): the builder hands out slices
// of one stored copy of each short name it has just seen.
class NameCache {
public:
    explicit NameCache(TextPool& pool) : m_pool(pool) {}
    Q_ALWAYS_INLINE QString get(QStringView v)
    {
        if (v.size() > kMaxLength) return stored(v);
        const Key key = keyOf(v);
        // Names come in the same order row after row: the slot that followed
        // the last name's the time before is tried first, without a hash.
        Slot* slot = m_last->next;
        if (!slot || !holds(*slot, key, v)) {
            slot = &m_slots[key.slot()];
            if (!holds(*slot, key, v)) store(*slot, key, v);
            m_last->next = slot;
        }
        m_last = slot;
        return m_pool.slice(slot->name);
    }

private:
    static constexpr qsizetype kMaxLength = 32;
    static constexpr size_t kSlots = 256;

    // A name's length with its first and last four characters (two, of a
    // name of two or three; its one, of a name of one), read a word at a time:
    // a name of up to eight characters is known by it entirely.
    struct Key {
        std::uint64_t head = 0, tail = 0;
        qsizetype size = 0;
        bool operator==(const Key&) const = default;
        size_t slot() const
        {
            const std::uint64_t h =
                (head ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ std::uint64_t(size)) * 0x9E3779B97F4A7C15ull;
            return size_t(h >> 56) & (kSlots - 1);
        }
    };
    static Key keyOf(QStringView v)
    {
        const char16_t* p = v.utf16();
        const qsizetype n = v.size();
        Key k;
        k.size = n;
        if (n >= 4) {
            std::memcpy(&k.head, p, 8);
            std::memcpy(&k.tail, p + n - 4, 8);
        } else if (n >= 2) {
            std::uint32_t head, tail;
            std::memcpy(&head, p, 4);
            std::memcpy(&tail, p + n - 2, 4);
            k.head = head;
            k.tail = tail;
        } else if (n == 1) {
            k.head = p[0];
        }
        return k;
    }
    struct Slot {
        Key key;
        TextPool::Slice name{nullptr, nullptr, 0};
        Slot* next = nullptr;  // the slot of the name that came after this one last
    };
    static bool holds(const Slot& slot, const Key& key, QStringView v)
    {
        return slot.name.chunk && slot.key == key && (v.size() <= 8 || std::equal(v.begin(), v.end(), slot.name.chars));
    }
    Q_NEVER_INLINE QString stored(QStringView v) { return m_pool.slice(m_pool.put(v)); }
    Q_NEVER_INLINE void store(Slot& slot, const Key& key, QStringView v)
    {
        slot.key = key;
        slot.name = m_pool.put(v);
    }

    TextPool& m_pool;
    Slot m_slots[kSlots];
    Slot m_first;  // before the first name
    Slot* m_last = &m_first;
};

}  // namespace XmlDetail

// Builds the tree into `root`, which takes the outermost element; the others
// are stored in one new arena, their child lists made when they close.
class XmlDetail::Builder {
public:
    Builder(XmlElement& root, const QString& src)
        : m_root(root), m_src(src), m_arena(XmlArena::create()), m_pool(m_arena), m_names(m_pool)
    {
        m_open.reserve(16);
        m_scratch.reserve(64);
    }
    ~Builder()
    {
        m_pool.settle();
        m_arena->deref();
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    void clearPending() { m_pending.clear(); }
    // A closing tag with nothing open: the whole input is the root's text.
    void closeNothing() { m_root.text = m_src; }
    // An element's text is its decoded content. The content of the outermost
    // element is decoded once, when it closes or when an entity in it is
    // reached, and is its text itself, ended with '\0' in place. Any other
    // text is copied, from the input where its content holds no '&' (as it
    // reads the same), from the decoded document where it does.
    void close(QStringView content)
    {
        const Open& o = m_open.back();
        XmlElement* e = o.e;
        const qsizetype decodedStart = o.decodedStart;
        adoptChildren(o);
        m_open.pop_back();
        const qsizetype start = content.data() - m_src.constData();
        const qsizetype end = start + content.size();
        if (e != &m_root) {
            if (m_raw <= start && nextAmp() >= end) {
                e->text = m_pool.text(reinterpret_cast<const char16_t*>(m_src.constData()) + start, end - start);
            } else {
                const qsizetype decodedEnd = decodeTo(end);
                e->text = m_pool.text(m_decoded + decodedStart, decodedEnd - decodedStart);
            }
            // The outermost element's text follows the walk closely, while
            // what it copies was just read and is still in the cache. Past a
            // large element it waits as before (what lies that far back is
            // no longer in the cache), so a text refused for the copies of
            // its levels is never decoded.
            if (const qsizetype behind = end - m_raw; behind >= kDecodeBehind && behind <= kDecodeAtMost) decodeTo(end);
            return;
        }
        const qsizetype decodedEnd = decodeTo(end);
        const qsizetype n = decodedEnd - decodedStart;
        m_decoded[decodedEnd] = u'\0';
        m_decodedSize = decodedEnd + 1;
        e->text = n ? m_pool.slice({m_decodedChunk, m_decoded + decodedStart, n}) : QString();
    }
    // An element holding only text, opened and closed in one step: what
    // open() and close() would do. Where its content holds no '&' and is not
    // decoded yet, its text is copied from the input at once, with nothing
    // kept open.
    void leaf(QStringView tagName, qsizetype contentStart, QStringView content)
    {
        XmlElement* e = start(tagName, false);
        const qsizetype end = contentStart + content.size();
        if (m_raw > contentStart || nextAmp() < end) {
            keepOpen(e, false, contentStart);
            close(content);
            return;
        }
        e->text = m_pool.text(reinterpret_cast<const char16_t*>(content.utf16()), content.size());
        if (const qsizetype behind = end - m_raw; behind >= kDecodeBehind && behind <= kDecodeAtMost) decodeTo(end);
    }
    // contentStart: where the element's content begins in the input.
    void open(QStringView tagName, bool outermost, qsizetype contentStart)
    {
        keepOpen(start(tagName, outermost), outermost, contentStart);
    }
    void openAndClose(QStringView tagName, bool outermost) { start(tagName, outermost)->text.clear(); }
    void attribute(QStringView attrName, QStringView rawValue)
    {
        m_pending.emplace_back(m_names.get(attrName), m_pool.attribute(rawValue));
    }
    // Elements still open at the end keep the text they had.
    void finish()
    {
        while (!m_open.empty()) {
            adoptChildren(m_open.back());
            m_open.pop_back();
        }
    }

private:
    static constexpr qsizetype kDecodeBehind = 4096;  // characters
    static constexpr qsizetype kDecodeAtMost = 65536;
    struct Open {
        XmlElement* e;
        size_t firstChild;       // in m_scratch
        qsizetype decodedStart;  // where its text begins in m_decoded
    };

    // e stays open with its content from contentStart: where its text will
    // begin in the decoded document is noted now.
    void keepOpen(XmlElement* e, bool outermost, qsizetype contentStart)
    {
        qsizetype decodedStart;
        if (outermost) {
            // What lies outside the outermost elements is nobody's text.
            if (m_decodedCap < 0) m_decodedCap = m_src.size() - contentStart + 1;
            m_raw = contentStart;
            decodedStart = m_decodedSize;
        } else if (nextAmp() >= contentStart) {
            // Nothing shrinks up to here: the decoded place follows.
            decodedStart = m_decodedSize + (contentStart - m_raw);
        } else {
            decodedStart = decodeTo(contentStart);
        }
        m_open.push_back({e, m_scratch.size(), decodedStart});
    }

    // Decodes the input up to raw (a position just after a '>' or at a '<',
    // which no entity spans, so the pieces decode as the whole would) onto
    // the decoded document; returns its length.
    qsizetype decodeTo(qsizetype raw)
    {
        // Made on first use: a parse refused on the way may never need it.
        if (!m_decoded) std::tie(m_decodedChunk, m_decoded) = m_pool.own(m_decodedCap);
        const QChar* src = m_src.constData();
        while (m_raw < raw) {
            const qsizetype run = std::min(raw, nextAmp()) - m_raw;
            std::memcpy(m_decoded + m_decodedSize, src + m_raw, size_t(run) * sizeof(QChar));
            m_decodedSize += run;
            m_raw += run;
            if (m_raw == raw) break;
            QChar c;
            const qsizetype len = matchEntity(m_src, m_raw, false, c);
            m_decoded[m_decodedSize++] = len ? c.unicode() : u'&';
            m_raw += len ? len : 1;
        }
        return m_decodedSize;
    }
    // The first '&' of the input at or after m_raw (its size when none).
    qsizetype nextAmp()
    {
        if (m_nextAmp < m_raw) {
            m_nextAmp = findChar(m_src.constData(), m_raw, m_src.size(), u'&');
        }
        return m_nextAmp;
    }

    // With nothing open the root itself takes the tag, otherwise a new child
    // of the innermost open element does. A second top-level element re-opens
    // the root and replaces what the first left.
    XmlElement* start(QStringView tagName, bool outermost)
    {
        XmlElement* e;
        if (outermost) {
            e = &m_root;
            m_root.name = m_names.get(tagName);
            m_root.children.clear();
            m_root.attributes = std::move(m_pending);
        } else {
            e = m_arena->newElement(m_names.get(tagName));
            m_scratch.push_back(reinterpret_cast<std::uintptr_t>(e));
            if (!m_pending.empty()) e->attributes = std::move(m_pending);
        }
        m_pending.clear();
        return e;
    }
    // The children an element collected while open become its list, an
    // array in the arena.
    void adoptChildren(const Open& o)
    {
        const size_t n = m_scratch.size() - o.firstChild;
        if (!n) return;
        XmlChildren& c = o.e->children;
        c.m_items = m_arena->newItems(n);
        std::memcpy(c.m_items, m_scratch.data() + o.firstChild, n * sizeof(std::uintptr_t));
        m_scratch.resize(o.firstChild);
        c.m_size = std::uint32_t(n);
        c.m_arena = m_arena;
        c.m_holdsRef = o.e == &m_root && !(c.m_resident && m_arena->holds(&c));
        if (c.m_holdsRef) m_arena->ref();
    }

    XmlElement& m_root;
    const QString& m_src;
    XmlArena* m_arena;
    TextPool m_pool;
    // The decoded content of the outermost elements, made once as the walk
    // goes: every text is a piece of it.
    char16_t* m_decoded = nullptr;
    qsizetype m_decodedCap = -1;  // enough for all the outermost elements' content
    TextPool::Chunk* m_decodedChunk = nullptr;
    qsizetype m_decodedSize = 0;
    qsizetype m_raw = 0;       // the input is decoded up to here
    qsizetype m_nextAmp = -1;  // see nextAmp()
    NameCache m_names;
    std::vector<Open> m_open;
    std::vector<std::uintptr_t> m_scratch;  // children of the open elements, in order
    std::vector<XmlElement::Attribute> m_pending;
};

namespace {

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
    return !refused(walk(Utf16Chars(text), sink), error);
}

bool XmlElement::CheckUtf8(QByteArrayView bytes, QString* error)
{
    CheckSink sink;
    return !refused(walk(Utf8Chars(bytes), sink), error);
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
    XmlDetail::Builder sink(*this, src);
    const Walk result = walk(Utf16Chars(src), sink);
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
