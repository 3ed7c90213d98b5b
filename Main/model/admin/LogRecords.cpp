#include "Main/model/admin/LogRecords.h"
#include "Main/model/DateTimeFormat.h"
#include "xml/XmlElement.h"
#include <QByteArrayView>
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

Main::LogEventTexts Main::LogEventKeys()
{
    return {{QStringLiteral("error"), QStringLiteral("logs_event_error")},
            {QStringLiteral("userLogin"), QStringLiteral("logs_event_login")},
            {QStringLiteral("documentCreate"), QStringLiteral("logs_event_document_create")},
            {QStringLiteral("documentRead"), QStringLiteral("logs_event_document_read")},
            {QStringLiteral("documentWrite"), QStringLiteral("logs_event_document_write")},
            {QStringLiteral("documentDelete"), QStringLiteral("logs_event_document_delete")},
            {QStringLiteral("documentPublishStart"), QStringLiteral("logs_event_document_publish_begin")},
            {QStringLiteral("documentPublishStop"), QStringLiteral("logs_event_document_publish_end")},
            {QStringLiteral("documentPublishDelete"), QStringLiteral("logs_event_document_publish_cancel")},
            {QStringLiteral("userCreate"), QStringLiteral("logs_event_user_create")},
            {QStringLiteral("userDelete"), QStringLiteral("logs_event_user_delete")},
            {QStringLiteral("userLogout"), QStringLiteral("logs_event_logout")}};
}

QString Main::LogQueryText(const LogQuery& query)
{
    XmlElement root;
    if (query.userId) root.Add(QStringLiteral("userId"), QString::number(*query.userId));
    if (!query.event.isEmpty()) root.Add(QStringLiteral("event"), query.event);
    if (query.documentId != 0) root.Add(QStringLiteral("documentId"), QString::number(query.documentId));
    root.Add(QStringLiteral("fromTime"), QString::number(query.fromTime));
    root.Add(QStringLiteral("toTime"), QString::number(query.toTime));
    return root.ToString();
}

std::int64_t Main::ReadSeconds(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::uint64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        digits = true;
        value = value * 10 + std::uint64_t(text[i].unicode() - u'0');
        if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return 0;
    }
    if (!digits) return 0;
    return negative ? -std::int64_t(value) : std::int64_t(value);
}

namespace {

// The markup of a reply is ASCII, and no byte of a character of several
// bytes is: the reader walks the bytes and decodes only what it keeps.
bool Continuation(uchar b) { return (b & 0xC0) == 0x80; }

// The length of the white space character at i, as the XML reader takes it
// (QChar::isSpace of the character; those of several bytes are U+0085,
// U+00A0 and some of U+1680..U+3000), or 0.
qsizetype SpaceAt(const uchar* p, qsizetype n, qsizetype i)
{
    const uchar b = p[i];
    if (b < 0x80) return QChar::isSpace(char32_t(b)) ? 1 : 0;
    if (b == 0xC2) return i + 1 < n && (p[i + 1] == 0x85 || p[i + 1] == 0xA0) ? 2 : 0;
    if (b < 0xE1 || b > 0xE3 || i + 2 >= n) return 0;
    const uchar c1 = p[i + 1], c2 = p[i + 2];
    if (!Continuation(c1) || !Continuation(c2)) return 0;
    return QChar::isSpace(char32_t((b & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F))) ? 3 : 0;
}

// Whether the character at i starts a name: a letter or "_".
bool StartsName(const uchar* p, qsizetype n, qsizetype i)
{
    const uchar b = p[i];
    if (b < 0x80) return QChar::isLetter(char32_t(b)) || b == '_';
    qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    length = std::min(length, n - i);
    const QString c = QString::fromUtf8(reinterpret_cast<const char*>(p + i), length);
    return !c.isEmpty() && c.front().isLetter();
}

// Seconds in UTF-8 bytes, as ReadSeconds reads their text.
std::int64_t ReadSecondsUtf8(const uchar* p, qsizetype n)
{
    qsizetype i = 0;
    for (qsizetype space; i < n && (space = SpaceAt(p, n, i)) > 0;) i += space;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    std::uint64_t value = 0;
    bool digits = false;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        digits = true;
        value = value * 10 + std::uint64_t(p[i] - '0');
        if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return 0;
    }
    if (!digits) return 0;
    return negative ? -std::int64_t(value) : std::int64_t(value);
}

// The XML reader's named entities, decoded in one pass from left to right
// ("&amp;lt;" gives "&lt;"), each to one byte.
struct Entity {
    const char* text;
    qsizetype size;
    char decoded;
};
constexpr Entity kEntities[] = {
    {"&gt;", 4, '>'}, {"&lt;", 4, '<'}, {"&amp;", 5, '&'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};

// Decodes bytes [from, to) to out, which may be the same bytes further left
// (never further right): each byte written lies at or before the one read.
// Answers how many bytes were written.
qsizetype DecodeEntities(const char* from, const char* to, char* out)
{
    char* w = out;
    for (const char* r = from; r < to;) {
        const char* amp = static_cast<const char*>(std::memchr(r, '&', size_t(to - r)));
        const char* plain = amp ? amp : to;
        if (w != r) std::memmove(w, r, size_t(plain - r));
        w += plain - r;
        r = plain;
        if (r == to) break;
        const Entity* match = nullptr;
        for (const Entity& e : kEntities)
            if (to - r >= e.size && std::memcmp(r, e.text, size_t(e.size)) == 0) {
                match = &e;
                break;
            }
        *w++ = match ? match->decoded : *r;
        r += match ? match->size : 1;
    }
    return w - out;
}

// Where to cut UTF-8 bytes near `at` without splitting a character: back to
// the start of the character `at` falls in (at most three bytes back; a run
// of stray continuation bytes is cut anywhere).
qsizetype CutBefore(const uchar* p, qsizetype n, qsizetype at)
{
    if (at >= n) return n;
    qsizetype cut = at;
    for (int back = 0; back < 3 && cut > 0 && Continuation(p[cut]); ++back) --cut;
    return Continuation(p[cut]) ? at : cut;
}

// The UTF-16 units of UTF-8 bytes one at a time, decoded a piece at a time
// as QString::fromUtf8 decodes them whole.
class Units {
public:
    Units(const char* p, qsizetype n) : m_p(reinterpret_cast<const uchar*>(p)), m_n(n) {}
    bool Next(char16_t& unit)
    {
        if (m_i == m_piece.size()) {
            if (m_at == m_n) return false;
            const qsizetype end = std::max(m_at + 1, CutBefore(m_p, m_n, m_at + kPiece));
            m_piece = QString::fromUtf8(reinterpret_cast<const char*>(m_p + m_at), end - m_at);
            m_at = end;
            m_i = 0;
            if (m_piece.isEmpty()) return false;
        }
        unit = m_piece.at(m_i++).unicode();
        return true;
    }

private:
    static constexpr qsizetype kPiece = 4096;
    const uchar* m_p;
    qsizetype m_n;
    qsizetype m_at = 0;
    QString m_piece;
    qsizetype m_i = 0;
};

int CompareFolded(Units a, Units b, char16_t (*fold)(char16_t))
{
    for (;;) {
        char16_t x = 0, y = 0;
        const bool hasX = a.Next(x), hasY = b.Next(y);
        if (!hasX || !hasY) return hasX == hasY ? 0 : hasX ? 1 : -1;
        x = fold(x);
        y = fold(y);
        if (x != y) return x < y ? -1 : 1;
    }
}

// The fields of an entry the view reads, by the names of the row's children.
enum class Field { None, Time, User, Event, Document, Fields };
Field FieldNamed(QByteArrayView name)
{
    if (name == "time") return Field::Time;
    if (name == "userName") return Field::User;
    if (name == "event") return Field::Event;
    if (name == "documentName") return Field::Document;
    if (name == "fields") return Field::Fields;
    return Field::None;
}

QString TimeText(std::int64_t time)
{
    DateTimeFormat format;
    format.SetFormat(QStringLiteral("%dd/%mm/%yy %hh:%ii:%ss"));
    format.SetTime(time);
    return format.Format();
}

}  // namespace

bool Main::LogEntries::Read(QByteArray utf8Reply, const std::map<QString, QString>& labels, QString* why,
                            Reading reading)
{
    m_text = QByteArray();
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_labels.assign(1, QString());
    // A reply the reader refuses has no entries, whichever way it is read.
    if (!XmlElement::CheckUtf8(utf8Reply, why)) return false;
    // Places in the kept texts are 32-bit (a reply is far smaller: its
    // unpacked length is capped below that).
    if (utf8Reply.size() > qsizetype(std::numeric_limits<std::uint32_t>::max())) {
        if (why) *why = QStringLiteral("The reply is too large.");
        return false;
    }
    std::vector<QByteArray> names;
    std::vector<QString> textNames;
    for (const auto& [name, label] : labels) {
        names.push_back(name.toUtf8());
        textNames.push_back(name);
        m_labels.push_back(label);
    }
    m_reading = reading == Reading::InPlace && ReadInPlace(utf8Reply, names) ? Reading::InPlace : Reading::Parsed;
    if (m_reading == Reading::Parsed) ReadParsed(std::move(utf8Reply), textNames);

    // The time's sort value: its rank among the reply's times.
    std::vector<std::int64_t> order(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) order[i] = m_entries[i].time;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (Entry& e : m_entries)
        e.rank = std::int32_t(std::lower_bound(order.begin(), order.end(), e.time) - order.begin()) + 1;
    return true;
}

// The reply's rows when it is plainly shaped: white space around one outer
// element, tags without quotes, comments, declarations or slashes but those of
// closing and self-closing tags. Such a reply reads here as the XML reader
// reads it: a child's text is its raw content (its own children's tags too)
// with the named entities decoded, the first child of a name counts, and end
// tags close whatever is open. The first pass only looks; the second keeps
// each text the cells show at the front of the bytes, over the markup
// already read, so the reply becomes the entries' texts without a second
// copy of it. Anything else answers false with the bytes untouched.
bool Main::LogEntries::ReadInPlace(QByteArray& bytes, const std::vector<QByteArray>& names)
{
    struct Tag {
        qsizetype lt = 0, gt = 0;
        bool ending = false, empty = false;
        QByteArrayView name;
    };
    // The texts are written over the bytes: they must be these bytes alone
    // (the caller's moved in; a copy would be made of shared ones here).
    char* const out = bytes.data();
    const auto* p = reinterpret_cast<const uchar*>(out);
    const qsizetype n = bytes.size();
    // Calls tag for each tag in order, with the depth before it; false when
    // the shape is not plain.
    const auto walk = [&](auto&& tag) {
        int depth = 0;
        bool closed = false;
        for (qsizetype pos = 0; pos < n;) {
            const auto* hit = static_cast<const uchar*>(std::memchr(p + pos, '<', size_t(n - pos)));
            const qsizetype lt = hit ? hit - p : n;
            if (depth == 0)
                for (qsizetype i = pos; i < lt;) {
                    const qsizetype space = SpaceAt(p, lt, i);
                    if (space == 0) return false;
                    i += space;
                }
            if (lt == n) break;
            if (closed) return false;
            const auto* end = static_cast<const uchar*>(std::memchr(p + lt + 1, '>', size_t(n - lt - 1)));
            if (!end) return false;
            Tag t;
            t.lt = lt;
            t.gt = end - p;
            t.ending = p[lt + 1] == '/';
            t.empty = !t.ending && t.gt - lt > 1 && p[t.gt - 1] == '/';
            const qsizetype innerBegin = lt + 1 + (t.ending ? 1 : 0);
            const qsizetype innerEnd = t.gt - (t.empty ? 1 : 0);
            if (innerEnd <= innerBegin || !StartsName(p, innerEnd, innerBegin)) return false;
            qsizetype nameEnd = innerEnd;
            for (qsizetype i = innerBegin; i < innerEnd; ++i) {
                const uchar c = p[i];
                if (c == '/' || c == '"' || c == '\'' || c == '<') return false;
                if (nameEnd == innerEnd && SpaceAt(p, innerEnd, i) > 0) nameEnd = i;
            }
            t.name = QByteArrayView(reinterpret_cast<const char*>(p + innerBegin), nameEnd - innerBegin);
            tag(t, depth);
            if (t.ending) {
                if (depth == 0) return false;
                closed = --depth == 0;
            } else if (!t.empty) {
                ++depth;
            } else if (depth == 0) {
                return false;
            }
            pos = t.gt + 1;
        }
        return closed;
    };

    size_t count = 0;
    if (!walk([&](const Tag& t, int depth) { count += depth == 1 && !t.ending ? 1 : 0; })) return false;
    m_entries.reserve(count);

    qsizetype longestName = 0;
    for (const QByteArray& name : names) longestName = std::max(longestName, name.size());
    qsizetype written = 0;
    Entry entry;
    unsigned seen = 0;  // the fields the row has had a child for
    Field field = Field::None;
    qsizetype contentBegin = 0;
    const auto keep = [&](qsizetype from, qsizetype to) {
        Span span;
        span.begin = std::uint32_t(written);
        span.size = std::uint32_t(DecodeEntities(out + from, out + to, out + written));
        written += span.size;
        return span;
    };
    const auto take = [&](qsizetype from, qsizetype to) {
        switch (field) {
        case Field::Time: entry.time = ReadSecondsUtf8(p + from, to - from); break;
        case Field::User: entry.user = keep(from, to); break;
        case Field::Document: entry.document = keep(from, to); break;
        case Field::Fields: entry.fields = keep(from, to); break;
        case Field::Event: {
            // An entity is six bytes at most: a longer text is no name known.
            if (to - from > 6 * longestName) break;
            QByteArray event(out + from, to - from);
            event.truncate(DecodeEntities(event.constData(), event.constData() + event.size(), event.data()));
            for (size_t i = 0; i < names.size() && entry.event == 0; ++i)
                if (event == names[i]) entry.event = std::int32_t(i) + 1;
            break;
        }
        case Field::None: break;
        }
    };
    walk([&](const Tag& t, int depth) {
        if (depth == 1 && !t.ending) {
            entry = Entry();
            seen = 0;
            if (t.empty) m_entries.push_back(entry);
        } else if (depth == 2 && !t.ending) {
            field = FieldNamed(t.name);
            const unsigned bit = 1u << unsigned(field);
            if (field != Field::None && (seen & bit)) field = Field::None;  // the first of a name counts
            seen |= bit;
            contentBegin = t.gt + 1;
            if (t.empty) field = Field::None;  // an empty text
        } else if (depth == 3 && t.ending) {
            take(contentBegin, t.lt);
            field = Field::None;
        } else if (depth == 2 && t.ending) {
            m_entries.push_back(entry);
        }
    });
    bytes.truncate(written);
    bytes.squeeze();
    m_text = std::move(bytes);
    return true;
}

// Any other reply: parsed whole, the texts the cells show kept as UTF-8.
void Main::LogEntries::ReadParsed(QByteArray bytes, const std::vector<QString>& names)
{
    const XmlElement root(QString::fromUtf8(std::exchange(bytes, QByteArray())));
    m_entries.reserve(size_t(root.children.size()));
    const auto keep = [this](const QString& text) {
        Span span;
        span.begin = std::uint32_t(m_text.size());
        m_text += text.toUtf8();
        span.size = std::uint32_t(m_text.size() - span.begin);
        return span;
    };
    for (const XmlElement& e : root.children) {
        Entry entry;
        entry.time = ReadSeconds(e.ChildText(u"time"));
        entry.user = keep(e.ChildText(u"userName"));
        const QString event = e.ChildText(u"event");
        for (size_t i = 0; i < names.size() && entry.event == 0; ++i)
            if (event == names[i]) entry.event = std::int32_t(i) + 1;
        entry.document = keep(e.ChildText(u"documentName"));
        entry.fields = keep(e.ChildText(u"fields"));
        m_entries.push_back(entry);
    }
    m_text.squeeze();
}

const Main::LogEntries::Span* Main::LogEntries::SpanOf(const Entry& e, int column) const
{
    switch (column) {
    case 1: return &e.user;
    case 3: return e.document.size > 0 ? &e.document : &e.user;
    case 4: return &e.fields;
    default: return nullptr;
    }
}

QString Main::LogEntries::CellText(int row, int column, qsizetype maxChars) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= kColumns || maxChars <= 0) return QString();
    const Entry& e = m_entries[size_t(row)];
    QString text;
    if (const Span* span = SpanOf(e, column)) {
        // No character takes more than four bytes, nor less than one unit.
        const auto* p = reinterpret_cast<const uchar*>(m_text.constData() + span->begin);
        const qsizetype n = span->size;
        const qsizetype enough = maxChars > (n - 4) / 4 ? n : CutBefore(p, n, 4 * maxChars + 4);
        text = QString::fromUtf8(reinterpret_cast<const char*>(p), enough);
    } else if (column == 0) {
        text = TimeText(e.time);
    } else {
        text = m_labels[size_t(e.event)];
    }
    if (text.size() > maxChars) text.truncate(maxChars);
    return text;
}

QString Main::LogEntries::Text(int row, int column) const
{
    return CellText(row, column, std::numeric_limits<qsizetype>::max());
}

std::int32_t Main::LogEntries::CellSortValue(int row, int column) const
{
    return column == 0 && row >= 0 && row < RowCount() ? m_entries[size_t(row)].rank : 0;
}

int Main::LogEntries::CompareCellTexts(int rowA, int rowB, int column, char16_t (*fold)(char16_t)) const
{
    if (rowA < 0 || rowB < 0 || rowA >= RowCount() || rowB >= RowCount()) return 0;
    const Span* a = SpanOf(m_entries[size_t(rowA)], column);
    const Span* b = SpanOf(m_entries[size_t(rowB)], column);
    if (a && b)
        return CompareFolded(Units(m_text.constData() + a->begin, a->size),
                             Units(m_text.constData() + b->begin, b->size), fold);
    // The time and the event's label are short.
    const QByteArray x = Text(rowA, column).toUtf8(), y = Text(rowB, column).toUtf8();
    return CompareFolded(Units(x.constData(), x.size()), Units(y.constData(), y.size()), fold);
}

std::int64_t Main::LogEntries::Time(int row) const
{
    return row >= 0 && row < RowCount() ? m_entries[size_t(row)].time : 0;
}

qsizetype Main::LogEntries::HeldBytes() const
{
    qsizetype labels = 0;
    for (const QString& label : m_labels) labels += label.size() * 2;
    return m_text.capacity() + qsizetype(m_entries.capacity() * sizeof(Entry)) + labels;
}
