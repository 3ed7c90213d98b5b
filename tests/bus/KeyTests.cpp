#include "bus/DocumentKey.h"
#include <gtest/gtest.h>
#include <cstring>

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
