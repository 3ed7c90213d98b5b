#pragma once
// Who may read and write a template control's field: user or group id ->
// rights (1 read, 2 write), as the control's "acl" text carries it: the
// entries by ascending id, "id:rights" joined by ",", entries without rights
// left out. An empty list places no restriction on the field.
#include <QString>
#include <QStringView>
#include <map>
#include <optional>

class AccessMap {
public:
    enum Right { Read = 1, Write = 2 };

    // The rights of id; 0 without an entry.
    int Get(int id) const;
    void Set(int id, int rights) { m_entries[id] = rights; }
    void Clear() { m_entries.clear(); }
    const std::map<int, int>& Entries() const { return m_entries; }

    // Replaces the whole map from an "acl" text. A piece without ":" is
    // skipped, and so is one whose id or rights hold no digit or leave 32
    // bits: read as 0 it would name user 0, and writing it back would open
    // the field to someone nobody chose. Blanks inside a number are ignored;
    // a later piece for an id wins.
    void Parse(const QString& text);
    QString ToString() const;

    // The number a piece or a users list carries: white space, a sign,
    // decimal digits up to the first other character. Nothing without a
    // digit or beyond 32 bits.
    static std::optional<int> ReadNumber(QStringView text);

private:
    std::map<int, int> m_entries;
};
