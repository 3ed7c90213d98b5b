#include "bus/DocumentKey.h"
#include "bus/DocumentKeyMap.h"
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <tuple>

namespace {
DocumentKey K(int id, int source, int extra = 0, int id2 = 0, int source2 = -1, int extra2 = 0)
{
    return DocumentKey{id, source, extra, id2, source2, extra2};
}

TEST(DocumentKeyTest, EqualityLooksAtIdAndSourceOnly)
{
    struct Case {
        DocumentKey a, b;
        bool equal;
    };
    // clang-format off
    const Case cases[] = {
        {K(5, -1), K(5, -1, 9, 3, 2, 1), true},  // extra and second triple travel along
        {K(5, -1), K(5, 0), false},             // server object vs plug-in 0
        {K(5, 1), K(6, 1), false},
        {DocumentKey(), K(0, -1), true},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    DocumentKey k = K(1, 2, 3, 4, 5, 6);
    k.Clear();
    const DocumentKey empty;
    EXPECT_EQ(0, std::memcmp(&k, &empty, sizeof k));
    EXPECT_TRUE(k.IsEmpty());
}

TEST(DocumentKeyTest, KeyListEquality)
{
    struct Case {
        DocumentKeyList a, b;
        bool equal;
    };
    // clang-format off
    const Case cases[] = {
        {{}, {}, true},
        {{K(1, -1), K(2, -1)}, {K(1, -1, 7), K(2, -1, 8)}, true},
        {{K(1, -1)}, {K(1, -1), K(2, -1)}, false},  // a prefix is not equal
        {{K(1, -1), K(2, -1)}, {K(2, -1), K(1, -1)}, false},  // order counts
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(KeyListsEqual(c.a, c.b), c.equal);
}

TEST(PluginDataStructTest, TextBuffers)
{
    PluginDataStruct p;
    p.Prepare("ExecuteCommand");
    EXPECT_EQ(p.Command(), "ExecuteCommand");
    EXPECT_EQ(p.text, nullptr);

    // Null or empty text leaves the pointer null; GetText is empty whatever the length says.
    p.SetText(nullptr, 5);
    EXPECT_EQ(p.text, nullptr);
    p.textLength = 12;
    EXPECT_TRUE(p.GetText().isEmpty());
    const char16_t abc[] = u"abc";
    p.SetText(abc, 0);
    EXPECT_EQ(p.text, nullptr);

    // Embedded zeros survive: the length bounds the text, not a terminator.
    const QString withZero = QString("a") + QChar(0) + QString("b\u0416");
    p.SetText(withZero);
    EXPECT_EQ(p.textLength, 4);
    EXPECT_EQ(p.GetText(), withZero);

    // Replacing frees the old text (ASan would see a leak otherwise).
    p.SetText(QString("second"));
    EXPECT_EQ(p.GetText(), "second");

    p.data = std::malloc(16);
    p.dataLength = 16;
    p.FreeBuffers();
    EXPECT_EQ(p.text, nullptr);
    EXPECT_EQ(p.data, nullptr);
    EXPECT_EQ(p.dataLength, 16);  // lengths stay
    p.FreeBuffers();              // twice is harmless
}

TEST(PluginDataStructTest, ClearDropsPointersWithoutFreeingAndKeepsCommand)
{
    PluginDataStruct p;
    p.Prepare("GetName");
    p.SetText(QString("handed on"));
    char16_t* handedOn = p.text;
    int marker = 0;
    p.hwnd = &marker;
    p.Clear();
    EXPECT_EQ(p.text, nullptr);
    EXPECT_EQ(p.textLength, 0);
    EXPECT_EQ(p.hwnd, nullptr);
    EXPECT_EQ(p.Command(), "GetName");
    std::free(handedOn);  // the new owner frees it
}

TEST(PluginDataStructTest, LongCommandNamesAreCutAt64Units)
{
    PluginDataStruct p;
    p.Prepare(QString(80, 'c'));
    EXPECT_EQ(p.Command(), QString(64, 'c'));
}
}  // namespace

// The index map against std::map over many keys: keys that differ in any one
// of the six words stay apart, a key given twice keeps the later value, the
// array grows past its first size and a cleared map is empty yet refills.
TEST(DocumentKeyMapTest, AgreesWithAnOrderedMapThroughGrowthClearAndRefill)
{
    const auto keyOf = [](int n) {
        DocumentKey k;
        k.id = n / 6;
        k.source = n % 6 == 1 ? 3 : -1;
        k.extra = n % 6 == 2 ? 1 : 0;
        k.id2 = n % 6 == 3 ? 7 : 0;
        k.source2 = n % 6 == 4 ? 0 : -1;
        k.extra2 = n % 6 == 5 ? 2 : 0;
        return k;
    };
    const auto less = [](const DocumentKey& a, const DocumentKey& b) {
        return std::tie(a.id, a.source, a.extra, a.id2, a.source2, a.extra2) <
               std::tie(b.id, b.source, b.extra, b.id2, b.source2, b.extra2);
    };
    DocumentKeyMap<int> map;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::map<DocumentKey, int, decltype(less)> expected(less);
        if (round == 1) map.reserve(100);  // smaller than what comes: it still grows
        for (int n = 0; n < 3000; ++n) {
            const int slot = (n * 7919) % 2000;  // some keys twice
            map.insert_or_assign(keyOf(slot), n);
            expected[keyOf(slot)] = n;
        }
        ASSERT_EQ(map.size(), expected.size());
        for (int slot = 0; slot < 2100; ++slot) {
            const auto it = map.find(keyOf(slot));
            const auto want = expected.find(keyOf(slot));
            if (want == expected.end()) {
                EXPECT_EQ(it, map.end()) << slot;
                EXPECT_EQ(map.count(keyOf(slot)), 0u) << slot;
            } else {
                ASSERT_NE(it, map.end()) << slot;
                EXPECT_EQ(it->second, want->second) << slot;
            }
        }
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.find(keyOf(1)), map.end());
    }
    map[keyOf(4)] = 9;
    DocumentKeyMap<int> moved = std::move(map);
    ASSERT_NE(moved.find(keyOf(4)), moved.end());
    EXPECT_EQ(moved.find(keyOf(4))->second, 9);
    map = moved;  // a moved-from map takes values again
    EXPECT_EQ(map.size(), 1u);
}
