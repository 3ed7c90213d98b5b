#include "Grid/GridSort.h"
#include "bus/GridSource.h"
#include <QChar>
#include <algorithm>
#include <array>
#include <memory>

namespace GridSort {
namespace {
struct FoldRange {
    char16_t from, to;
    int step;
};

// The code points the folding table maps, as runs (first, last, step).
// clang-format off
constexpr FoldRange kFoldRanges[] = {
    {0x0041, 0x005A, 1}, {0x00C0, 0x00D6, 1}, {0x00D8, 0x00DE, 1}, {0x0100, 0x0136, 2}, {0x0139, 0x0147, 2},
    {0x014A, 0x0178, 2}, {0x0179, 0x017D, 2}, {0x0181, 0x0182, 1}, {0x0184, 0x0186, 2}, {0x0187, 0x0189, 2},
    {0x018A, 0x018B, 1}, {0x018E, 0x0191, 1}, {0x0193, 0x0194, 1}, {0x0196, 0x0198, 1}, {0x019C, 0x019D, 1},
    {0x019F, 0x01A0, 1}, {0x01A2, 0x01A6, 2}, {0x01A7, 0x01A9, 2}, {0x01AC, 0x01AE, 2}, {0x01AF, 0x01B1, 2},
    {0x01B2, 0x01B3, 1}, {0x01B5, 0x01B7, 2}, {0x01B8, 0x01B8, 1}, {0x01BC, 0x01BC, 1}, {0x01C4, 0x01C4, 1},
    {0x01C7, 0x01C7, 1}, {0x01CA, 0x01CA, 1}, {0x01CD, 0x01DB, 2}, {0x01DE, 0x01EE, 2}, {0x01F1, 0x01F1, 1},
    {0x01F4, 0x01F6, 2}, {0x01F7, 0x01F8, 1}, {0x01FA, 0x0232, 2}, {0x023B, 0x023D, 2}, {0x0241, 0x0241, 1},
    {0x0386, 0x0388, 2}, {0x0389, 0x038A, 1}, {0x038C, 0x038E, 2}, {0x038F, 0x0391, 2}, {0x0392, 0x03A1, 1},
    {0x03A3, 0x03AB, 1}, {0x03D8, 0x03EE, 2}, {0x03F4, 0x03F4, 1}, {0x03F7, 0x03F9, 2}, {0x03FA, 0x03FA, 1},
    {0x0400, 0x042F, 1}, {0x0460, 0x0480, 2}, {0x048A, 0x04BE, 2}, {0x04C1, 0x04CD, 2}, {0x04D0, 0x04F8, 2},
    {0x0500, 0x050E, 2}, {0x0531, 0x0556, 1}, {0x10A0, 0x10C5, 1}, {0x1E00, 0x1E94, 2}, {0x1EA0, 0x1EF8, 2},
    {0x1F08, 0x1F0F, 1}, {0x1F18, 0x1F1D, 1}, {0x1F28, 0x1F2F, 1}, {0x1F38, 0x1F3F, 1}, {0x1F48, 0x1F4D, 1},
    {0x1F59, 0x1F5F, 2}, {0x1F68, 0x1F6F, 1}, {0x1FB8, 0x1FBB, 1}, {0x1FC8, 0x1FCB, 1}, {0x1FD8, 0x1FDB, 1},
    {0x1FE8, 0x1FEC, 1}, {0x1FF8, 0x1FFB, 1}, {0x2126, 0x2126, 1}, {0x212A, 0x212B, 1}, {0x2C00, 0x2C2E, 1},
    {0x2C80, 0x2CE2, 2}, {0xFF21, 0xFF3A, 1},
};
// clang-format on

struct FoldTable {
    std::array<char16_t, 0x10000> map{};
    int mapped = 0;
    FoldTable()
    {
        for (int c = 0; c < 0x10000; ++c) map[size_t(c)] = char16_t(c);
        for (const FoldRange& r : kFoldRanges)
            for (int c = r.from; c <= r.to; c += r.step) {
                // The simple lower-case mapping. U+0130 is spelled out (the
                // toolkit leaves letters with special casing alone), and U+0241
                // keeps its older mapping.
                map[size_t(c)] = c == 0x0241   ? char16_t(0x0294)
                                 : c == 0x0130 ? char16_t(0x0069)
                                               : char16_t(QChar::toLower(char32_t(c)));
                ++mapped;
            }
    }
};

const FoldTable& Table()
{
    static const auto table = std::make_unique<FoldTable>();
    return *table;
}
}  // namespace

char16_t Fold(char16_t c) { return Table().map[c]; }
int FoldedCount() { return Table().mapped; }

QString FoldText(const QString& text)
{
    const auto& map = Table().map;
    QString out(text.size(), Qt::Uninitialized);
    const char16_t* src = reinterpret_cast<const char16_t*>(text.utf16());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) dst[i] = map[src[i]];
    return out;
}

int CompareOrdinal(const QString& a, const QString& b)
{
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.utf16());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.utf16());
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace GridSort

namespace {
// One cell as a sort key sees it: whether the row has it, its number and its
// folded text.
struct KeyCell {
    bool present = false;
    std::int32_t number = 0;
    QString folded;
};

// -1: a first, 1: b first, 0: tie on this key.
int CompareCells(const KeyCell& a, const KeyCell& b, bool descending)
{
    if (!a.present || !b.present) return 0;
    int order;
    if (a.number != 0 && b.number != 0 && a.number != b.number)
        order = a.number < b.number ? -1 : 1;
    else
        order = GridSort::CompareOrdinal(a.folded, b.folded);
    return descending ? -order : order;
}

KeyCell MakeKeyCell(const GridRow& row, int column)
{
    KeyCell k;
    if (column < 0 || size_t(column) >= row.size()) return k;
    k.present = true;
    k.number = row[size_t(column)].sortValue;
    k.folded = GridSort::FoldText(row[size_t(column)].text);
    return k;
}
}  // namespace

bool GridSort::CompareRows(const GridRow& a, const GridRow& b, const SortList& sortList)
{
    for (const SortKey& key : sortList) {
        const int order = CompareCells(MakeKeyCell(a, key.column), MakeKeyCell(b, key.column), key.descending != 0);
        if (order != 0) return order < 0;
    }
    return false;
}

namespace {
// Bottom-up merge sort of row numbers: short runs by (guarded) insertion,
// then merges that take from the right run only when it goes strictly first.
template <class Before>
void MergeSort(std::vector<int>& order, Before before)
{
    const size_t n = order.size();
    std::vector<int> buffer(n);
    constexpr size_t kRun = 16;
    for (size_t start = 0; start < n; start += kRun) {
        const size_t end = std::min(n, start + kRun);
        for (size_t i = start + 1; i < end; ++i) {
            const int v = order[i];
            size_t j = i;
            while (j > start && before(v, order[j - 1])) {
                order[j] = order[j - 1];
                --j;
            }
            order[j] = v;
        }
    }
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t left = 0; left < n; left += 2 * width) {
            const size_t mid = std::min(n, left + width), right = std::min(n, left + 2 * width);
            size_t i = left, j = mid, o = left;
            while (i < mid && j < right) buffer[o++] = before(order[j], order[i]) ? order[j++] : order[i++];
            while (i < mid) buffer[o++] = order[i++];
            while (j < right) buffer[o++] = order[j++];
        }
        order.swap(buffer);
    }
}

// A source's cell as a sort key sees it: its number, and the first units of
// its folded text (only where a comparison can come to the text).
struct SourceKeyCell {
    std::int32_t number = 0;
    bool cut = false;  // the text goes on past the key
    QString folded;
};
}  // namespace

void GridSort::SortRows(std::vector<GridRow>& rows, const SortList& sortList)
{
    const size_t n = rows.size();
    if (n < 2 || sortList.empty()) return;
    const size_t keys = sortList.size();
    // The keys of every row, folded once.
    std::vector<KeyCell> cells(n * keys);
    for (size_t r = 0; r < n; ++r)
        for (size_t k = 0; k < keys; ++k) cells[r * keys + k] = MakeKeyCell(rows[r], sortList[k].column);
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = int(i);
    MergeSort(order, [&](int a, int b) {
        for (size_t k = 0; k < keys; ++k) {
            const int o =
                CompareCells(cells[size_t(a) * keys + k], cells[size_t(b) * keys + k], sortList[k].descending != 0);
            if (o != 0) return o < 0;
        }
        return false;
    });

    std::vector<GridRow> sorted;
    sorted.reserve(n);
    for (int i : order) sorted.push_back(std::move(rows[size_t(i)]));
    rows.swap(sorted);
}

std::vector<std::int32_t> GridSort::SortSourceRows(const GridRowSource& source, const std::vector<std::int32_t>& order,
                                                   const SortList& sortList)
{
    const size_t n = order.size();
    // A key whose column the source does not have ties every two rows.
    SortList keys;
    for (const SortKey& key : sortList)
        if (key.column >= 0 && key.column < source.ColumnCount()) keys.push_back(key);
    if (n < 2 || keys.empty()) return order;

    // The keys by place in the order as it stands. A comparison comes to the
    // texts only where a number is 0 or two are alike: a column of distinct
    // numbers (the time of a log) makes no text at all.
    std::vector<SourceKeyCell> cells(n * keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        const int column = keys[k].column;
        std::vector<std::int32_t> numbers(n);
        for (size_t i = 0; i < n; ++i)
            numbers[i] = cells[i * keys.size() + k].number = source.CellSortValue(order[i], column);
        std::sort(numbers.begin(), numbers.end());
        const bool anyZero = std::binary_search(numbers.begin(), numbers.end(), 0);
        std::vector<std::int32_t> repeated;
        for (size_t i = 1; i < n; ++i)
            if (numbers[i] == numbers[i - 1] && (repeated.empty() || repeated.back() != numbers[i]))
                repeated.push_back(numbers[i]);
        numbers = {};
        for (size_t i = 0; i < n; ++i) {
            SourceKeyCell& cell = cells[i * keys.size() + k];
            if (!anyZero && !std::binary_search(repeated.begin(), repeated.end(), cell.number)) continue;
            QString text = source.CellText(order[i], column, kKeyChars + 1);
            cell.cut = text.size() > kKeyChars;
            if (cell.cut) text.truncate(kKeyChars);
            cell.folded = FoldText(text);
        }
    }

    std::vector<int> places(n);
    for (size_t i = 0; i < n; ++i) places[i] = int(i);
    MergeSort(places, [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const SourceKeyCell& x = cells[size_t(a) * keys.size() + k];
            const SourceKeyCell& y = cells[size_t(b) * keys.size() + k];
            int o;
            if (x.number != 0 && y.number != 0 && x.number != y.number) {
                o = x.number < y.number ? -1 : 1;
            } else {
                o = CompareOrdinal(x.folded, y.folded);
                // Alike as far as the keys go: a text that ends there comes
                // first, two that go on are compared whole.
                if (o == 0 && x.cut != y.cut) o = x.cut ? 1 : -1;
                if (o == 0 && x.cut)
                    o = source.CompareCellTexts(order[size_t(a)], order[size_t(b)], keys[k].column, &Fold);
            }
            if (keys[k].descending) o = -o;
            if (o != 0) return o < 0;
        }
        return false;
    });
    std::vector<std::int32_t> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = order[size_t(places[i])];
    return sorted;
}
