/*
 * Turns the text form of an access list into a map from id to rights and back. Parse cuts the text
 * at commas, each piece at its first colon, and reads both halves with ReadNumber; ToString walks
 * the ordered map, so its output is sorted whatever order came in.
 */
#include "Vellamor/properties/AccessMap.h"
#include <QStringList>
#include <cstdint>
#include <limits>

int AccessMap::Get(int id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? 0 : it->second;
}

std::optional<int> AccessMap::ReadNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    std::int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        digits = true;
        value = value * 10 + (text[i].unicode() - u'0');
        // Tested after each digit, so value cannot overflow 64 bits however long the text is. The
        // bound lies one above the int maximum to let -2147483648 through; the range test after
        // the sign then refuses +2147483648.
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (!digits) return std::nullopt;
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

void AccessMap::Parse(const QString& text)
{
    m_entries.clear();
    // ReadNumber stops at a blank inside a number, so "1 2" would give 1; with the blanks taken
    // out it gives 12.
    const auto withoutBlanks = [](QStringView part) {
        QString s;
        s.reserve(part.size());
        for (QChar c : part)
            if (c != u' ' && c != u'\t') s += c;
        return s;
    };
    for (QStringView piece : QStringView(text).split(u',')) {
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0) continue;
        const std::optional<int> id = ReadNumber(withoutBlanks(piece.left(colon)));
        const std::optional<int> rights = ReadNumber(withoutBlanks(piece.mid(colon + 1)));
        if (!id || !rights) continue;
        // "5:1,7:2,5:3" ends as 5 with rights 3 and 7 with rights 2.
        m_entries[*id] = *rights;
    }
}

QString AccessMap::ToString() const
{
    QStringList pieces;
    for (const auto& [id, rights] : m_entries)
        if (rights != 0) pieces << QStringLiteral("%1:%2").arg(id).arg(rights);
    return pieces.join(u',');
}
