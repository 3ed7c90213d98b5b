#pragma once
// The audit log as the log view asks for it and shows it: the query of
// "ReadLogs", the events it knows, and the reply's entries as a grid shows them.
#include "bus/GridSource.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Main {

// Server event name → label's translation key, ordered by name.
using LogEventTexts = std::map<QString, QString>;
LogEventTexts LogEventKeys();

struct LogQuery {
    std::optional<int> userId;  // a user chosen in the filter
    QString event;              // a server event name; empty: all
    int documentId = 0;         // 0: the whole system
    std::int64_t fromTime = 0;  // seconds since 1970-01-01 00:00 UTC
    std::int64_t toTime = 0;
};
QString LogQueryText(const LogQuery& query);

// Seconds in a text: white space, an optional sign, digits; 0 when none or
// beyond 64 bits.
std::int64_t ReadSeconds(const QString& text);

// The entries of a "ReadLogs" reply as the log view's grid shows them, five
// cells an entry in reply order: the time in local time
// ("%dd/%mm/%yy %hh:%ii:%ss", its sort value the time's rank among the
// reply's times, so 64-bit times order too), the user name, the event's
// label (empty for a name missing from the labels), the document name or
// else the user name, and the fields; the other sort values are 0.
//
// A log may hold millions of entries, and one entry megabytes: the entries
// are kept as the reply's own UTF-8 bytes, cut down in place to the texts
// the cells show, beside one small record each, and a cell's text is made
// only when it is asked for (a bounded start of it for the grid). Bytes that
// are not UTF-8 are kept as they came and show as U+FFFD.
class LogEntries final : public GridRowSource {
public:
    static constexpr int kColumns = 5;
    // How a reply is read: in place where its shape allows (one outer
    // element of rows, tags without quotes, comments or declarations), else
    // parsed whole by the XML reader; or always parsed whole (for tests: both
    // give the same entries).
    enum class Reading { InPlace, Parsed };

    // Reads the reply's bytes, which it takes: false (why says so) when the
    // XML reader refuses them, and then the entries are none.
    bool Read(QByteArray utf8Reply, const std::map<QString, QString>& labels, QString* why = nullptr,
              Reading reading = Reading::InPlace);

    int RowCount() const override { return int(m_entries.size()); }
    int ColumnCount() const override { return kColumns; }
    QString CellText(int row, int column, qsizetype maxChars) const override;
    std::int32_t CellSortValue(int row, int column) const override;
    int CompareCellTexts(int rowA, int rowB, int column, char16_t (*fold)(char16_t)) const override;

    // How the last Read read the reply.
    Reading HowRead() const { return m_reading; }
    // A cell's whole text.
    QString Text(int row, int column) const;
    std::int64_t Time(int row) const;
    // The memory the entries hold, in bytes.
    qsizetype HeldBytes() const;

private:
    struct Span {
        std::uint32_t begin = 0, size = 0;
    };
    struct Entry {
        std::int64_t time = 0;
        Span user, document, fields;
        std::int32_t event = 0;  // into m_labels; 0 the empty label
        std::int32_t rank = 0;
    };
    bool ReadInPlace(QByteArray& bytes, const std::vector<QByteArray>& names);
    void ReadParsed(QByteArray bytes, const std::vector<QString>& names);
    const Span* SpanOf(const Entry& e, int column) const;

    QByteArray m_text;  // every entry's texts, one after another
    std::vector<Entry> m_entries;
    std::vector<QString> m_labels;
    Reading m_reading = Reading::InPlace;
};

}  // namespace Main
