#include "Main/model/admin/LogRecords.h"
#include "Main/model/DateTimeFormat.h"
#include "xml/XmlElement.h"
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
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

// A cell's text in storage of its own: a text of a parse is a slice of the
// parse's shared storage, and one kept slice would keep all of it alive.
QString Own(const QString& text) { return text.isEmpty() ? QString() : QString(text.constData(), text.size()); }

// The reply's rows: the outer element's children, each a span of the text
// (of the UTF-8 bytes, for a reply read so).
struct RowSpans {
    qsizetype contentBegin = 0;   // past the outer element's start tag
    std::vector<qsizetype> ends;  // past each child's end tag, in order
};

// What the split reads of a text or of UTF-8 bytes; markup is ASCII, and no
// byte of a character of several bytes is.
qsizetype Find(const QString& text, char ch, qsizetype from) { return text.indexOf(QLatin1Char(ch), from); }
qsizetype Find(const QByteArray& bytes, char ch, qsizetype from) { return bytes.indexOf(ch, from); }
QString Decoded(const QByteArray& bytes, qsizetype from, qsizetype count)
{
    return QString::fromUtf8(bytes.constData() + from, count);
}
// Writes text[from, from + count) decoded at out; answers the end.
QChar* DecodeInto(const QString& text, qsizetype from, qsizetype count, QChar* out)
{
    return std::copy_n(text.constData() + from, count, out);
}
QChar* DecodeInto(const QByteArray& bytes, qsizetype from, qsizetype count, QChar* out)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.appendToBuffer(out, QByteArrayView(bytes.constData() + from, count));
}
// The length of the character starting at i of UTF-8 bytes (1 for a byte
// that starts none).
qsizetype CharLength(const QByteArray& bytes, qsizetype i)
{
    const uchar b = uchar(bytes[i]);
    return std::min(bytes.size() - i, qsizetype(b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1));
}
bool Blank(const QString& text, qsizetype from, qsizetype to)
{
    return QStringView(text).sliced(from, to - from).trimmed().isEmpty();
}
bool Blank(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    // Character by character: a long run is never decoded at once.
    for (qsizetype i = from; i < to;) {
        const qsizetype length = std::min(CharLength(bytes, i), to - i);
        for (const QChar c : Decoded(bytes, i, length))
            if (!c.isSpace()) return false;
        i += length;
    }
    return true;
}
bool StartsName(const QString& text, qsizetype i) { return text[i].isLetter() || text[i] == u'_'; }
bool StartsName(const QByteArray& bytes, qsizetype i)
{
    const QString c = Decoded(bytes, i, CharLength(bytes, i));
    return !c.isEmpty() && (c.front().isLetter() || c.front() == u'_');
}
bool Checked(const QString& text) { return XmlElement::Check(text); }
bool Checked(const QByteArray& bytes) { return XmlElement::CheckUtf8(bytes); }
// The reply's text, let go of by the caller's variable.
QString TakeText(QString& text) { return std::exchange(text, QString()); }
QString TakeText(QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    bytes = QByteArray();
    return text;
}

// The spans of the outer element's children when the text is plainly shaped:
// white space around one outer element, tags without quotes, comments,
// declarations or slashes but the closing and self-closing ones. Such a text
// parses the same one row at a time as in one piece. Anything else (a text
// cut short, a second outer element, markup the reader takes its own way)
// answers false, and the reply is parsed whole.
template <class Text>
bool SplitRows(const Text& text, RowSpans& spans)
{
    const qsizetype n = text.size();
    int depth = 0;
    bool closed = false;
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype lt = Find(text, '<', pos);
        if (depth == 0 && !Blank(text, pos, lt < 0 ? n : lt)) return false;
        if (lt < 0) break;
        if (closed) return false;
        const qsizetype gt = Find(text, '>', lt + 1);
        if (gt < 0) return false;
        const bool ending = text[lt + 1] == u'/';
        const bool empty = !ending && gt - lt > 1 && text[gt - 1] == u'/';
        // The name and attributes: the tag without "<", ">" and its slash.
        const qsizetype innerBegin = lt + 1 + (ending ? 1 : 0);
        const qsizetype innerEnd = gt - (empty ? 1 : 0);
        if (innerEnd <= innerBegin || !StartsName(text, innerBegin)) return false;
        for (qsizetype i = innerBegin; i < innerEnd; ++i)
            if (text[i] == u'/' || text[i] == u'"' || text[i] == u'\'' || text[i] == u'<') return false;
        if (ending) {
            if (depth == 0) return false;
            if (--depth == 1) spans.ends.push_back(gt + 1);
            closed = depth == 0;
        } else if (empty) {
            if (depth == 0) return false;
            if (depth == 1) spans.ends.push_back(gt + 1);
        } else if (++depth == 1) {
            spans.contentBegin = gt + 1;
        }
        pos = gt + 1;
    }
    return closed;
}

// Rows [first, last) of the spans, in an outer element of their own.
template <class Text>
QString RowsText(const Text& text, const RowSpans& spans, size_t first, size_t last)
{
    const qsizetype begin = first == 0 ? spans.contentBegin : spans.ends[first - 1];
    const qsizetype count = spans.ends[last - 1] - begin;
    // One piece of storage: UTF-8 never makes more UTF-16 units than bytes.
    static constexpr QStringView open = u"<r>", close = u"</r>";
    QString piece(open.size() + count + close.size(), Qt::Uninitialized);
    QChar* out = std::copy(open.begin(), open.end(), piece.data());
    out = DecodeInto(text, begin, count, out);
    out = std::copy(close.begin(), close.end(), out);
    piece.truncate(out - piece.constData());
    return piece;
}

// Makes the rows of the reply's entries: cells of their own storage, the
// user names and event labels shared by the rows that repeat them.
class RowMaker {
public:
    RowMaker(std::vector<GridRow>& rows, std::vector<std::int64_t>& times, std::map<QString, QString>& labels)
        : m_rows(rows), m_times(times), m_labels(labels)
    {
        m_format.SetFormat(QStringLiteral("%dd/%mm/%yy %hh:%ii:%ss"));
    }

    void Make(size_t index, const XmlElement& e)
    {
        GridRow row(5);
        const std::int64_t time = Main::ReadSeconds(e.ChildText(u"time"));
        m_times[index] = time;
        m_format.SetTime(time);
        row[0].text = m_format.Format();
        const QString user = e.ChildText(u"userName");
        auto known = m_users.constFind(user);
        if (known == m_users.cend()) known = m_users.insert(Own(user));
        row[1].text = *known;
        const QString event = e.ChildText(u"event");
        auto label = m_labels.find(event);
        if (label == m_labels.end()) label = m_labels.emplace(Own(event), QString()).first;
        row[2].text = label->second;
        const QString document = e.ChildText(u"documentName");
        row[3].text = document.isEmpty() ? row[1].text : Own(document);
        row[4].text = Own(e.ChildText(u"fields"));
        m_rows[index] = std::move(row);
    }

private:
    std::vector<GridRow>& m_rows;
    std::vector<std::int64_t>& m_times;
    std::map<QString, QString>& m_labels;
    DateTimeFormat m_format;
    QSet<QString> m_users;
};

}  // namespace

namespace {

template <class Text>
std::vector<GridRow> Rows(Text replyText, std::map<QString, QString>& labels, qsizetype chunkChars)
{
    std::vector<GridRow> rows;
    std::vector<std::int64_t> times;
    RowSpans spans;
    // A reply the reader refuses has no rows, in pieces or whole.
    if (!Checked(replyText)) return rows;
    if (chunkChars > 0 && SplitRows(replyText, spans)) {
        // Pieces of about chunkChars, from the last row back, so that the
        // text read so far can be let go of while the rows are made.
        std::vector<std::pair<size_t, size_t>> pieces;
        for (size_t last = spans.ends.size(); last > 0;) {
            size_t first = last - 1;
            while (first > 0 && spans.ends[last - 1] - spans.ends[first - 1] < chunkChars) --first;
            pieces.emplace_back(first, last);
            last = first;
        }
        // Each piece must read as it does inside the whole reply; the first
        // that would not (too large on its own) has the reply read whole.
        bool whole = false;
        for (const auto& [first, last] : pieces)
            if (!XmlElement::Check(RowsText(replyText, spans, first, last))) {
                whole = true;
                break;
            }
        if (!whole) {
            rows.resize(spans.ends.size());
            times.resize(spans.ends.size());
            RowMaker maker(rows, times, labels);
            // Only a text no one else holds is cut; a shared one would be copied.
            const bool cut = replyText.isDetached();
            for (const auto& [first, last] : pieces) {
                const XmlElement part(RowsText(replyText, spans, first, last));
                for (size_t i = first; i < last && int(i - first) < part.children.size(); ++i)
                    maker.Make(i, part.children[int(i - first)]);
                if (cut) {
                    replyText.truncate(first == 0 ? spans.contentBegin : spans.ends[first - 1]);
                    replyText.squeeze();
                }
            }
        }
    }
    if (rows.empty()) {
        const XmlElement root(TakeText(replyText));
        const size_t count = size_t(root.children.size());
        rows.resize(count);
        times.resize(count);
        RowMaker maker(rows, times, labels);
        for (size_t i = 0; i < count; ++i) maker.Make(i, root.children[int(i)]);
    }
    replyText = Text();

    // The time's sort value: its rank among the reply's times.
    std::vector<std::int64_t> order = times;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i][0].sortValue = std::int32_t(std::lower_bound(order.begin(), order.end(), times[i]) - order.begin()) + 1;
    return rows;
}

}  // namespace

std::vector<GridRow> Main::LogRows(QString replyText, std::map<QString, QString>& labels, qsizetype chunkChars)
{
    return Rows(std::move(replyText), labels, chunkChars);
}

std::vector<GridRow> Main::LogRowsUtf8(QByteArray utf8Reply, std::map<QString, QString>& labels, qsizetype chunkBytes)
{
    return Rows(std::move(utf8Reply), labels, chunkBytes);
}
