// The window's list cache and the module-wide document caches of sessions.
#include "Main/server/FrameCaches.h"
#include <gtest/gtest.h>

namespace {

DocumentKey Key(int id, int source, int id2 = 0, int source2 = -1, int extra = 0)
{
    return DocumentKey{id, source, extra, id2, source2, 0};
}

XmlElement Record(const QString& text)
{
    XmlElement e;
    e.Add(QStringLiteral("_name"), text);
    return e;
}

TEST(TimedListCache, NeverStoredIsExpiredAndEmptyInvalidatedToo)
{
    std::int64_t now = 5000;
    TimedListCache cache([&] { return now; });
    EXPECT_EQ(cache.Expiry(7), 0);
    EXPECT_TRUE(cache.Get(7).empty());

    cache.Store({{0, QStringLiteral("none")}, {3, QStringLiteral("Draft")}}, 7);
    EXPECT_EQ(cache.Expiry(7), 5600);
    EXPECT_EQ(cache.Get(7).size(), 2u);
    EXPECT_EQ(cache.Expiry(8), 0);

    cache.Invalidate(7);
    EXPECT_EQ(cache.Expiry(7), 0);
    EXPECT_TRUE(cache.Get(7).empty());
}

class TimedCacheTest : public ::testing::Test {
protected:
    std::int64_t now = 10'000;
    TimedCache cache{[this] { return now; }};
};

TEST_F(TimedCacheTest, ForgettingADocumentDropsItUnderEverySecondTriple)
{
    const DocumentKey gone[] = {Key(5, -1), Key(5, -1, 7, 2)};
    const DocumentKey kept[] = {Key(5, 3), Key(5, 3, 7, 2), Key(4, -1, 9, 9), Key(6, -1, -5, -5), Key(-5, -1)};
    for (const DocumentKey& k : gone) cache.Store(k, Record(QStringLiteral("gone")));
    for (const DocumentKey& k : kept) cache.Store(k, Record(QStringLiteral("kept")));

    Main::ForgetCachedDocument(cache, Key(5, -1, 0, -1, 44));
    EXPECT_EQ(cache.Size(), std::size(kept));
    for (const DocumentKey& k : gone) EXPECT_FALSE(cache.Contains(k)) << k.id << "," << k.source << "," << k.id2;
    for (const DocumentKey& k : kept) EXPECT_TRUE(cache.Contains(k)) << k.id << "," << k.source << "," << k.id2;

    Main::ForgetCachedDocument(cache, Key(77, -1));  // nothing of that document
    EXPECT_EQ(cache.Size(), std::size(kept));
}

TEST_F(TimedCacheTest, EntriesLiveTenMinutesFromTheirLastRead)
{
    cache.Store(Key(1, -1), Record(QStringLiteral("one")));
    // The third words take no part in the key.
    EXPECT_EQ(cache.Get(Key(1, -1, 0, -1, 9)).Value(QStringLiteral("_name")), QStringLiteral("one"));
    now += 600;
    EXPECT_TRUE(cache.Contains(Key(1, -1)));
    EXPECT_EQ(cache.Get(Key(1, -1)).Value(QStringLiteral("_name")), QStringLiteral("one"));  // renewed
    now += 601;
    EXPECT_FALSE(cache.Contains(Key(1, -1)));
    EXPECT_EQ(cache.Size(), 0u);

    const XmlElement missing = cache.Get(Key(2, -1));
    EXPECT_EQ(missing.name, QStringLiteral("root"));
    EXPECT_EQ(missing.ChildCount(), 0);
    EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(TimedCacheTest, StoringDropsTheStaleAndKeepsAtMostFifty)
{
    cache.Store(Key(1000, -1), Record(QStringLiteral("stale")));
    now += 600;  // expires now: still there, and a store in this second keeps it; the next second's drops it
    EXPECT_TRUE(cache.Contains(Key(1000, -1)));
    for (int i = 0; i < 50; ++i) {
        cache.Store(Key(i, -1), Record(QString::number(i)));
        if (i == 0) EXPECT_TRUE(cache.Contains(Key(1000, -1)));
        ++now;
    }
    EXPECT_FALSE(cache.Contains(Key(1000, -1)));
    EXPECT_EQ(cache.Size(), 50u);

    // The fifty-first goes in for the one that expires soonest.
    cache.Store(Key(50, -1), Record(QStringLiteral("50")));
    EXPECT_EQ(cache.Size(), 50u);
    EXPECT_FALSE(cache.Contains(Key(0, -1)));
    EXPECT_TRUE(cache.Contains(Key(1, -1)));
    EXPECT_TRUE(cache.Contains(Key(50, -1)));
}

TEST(SessionCaches, ClosingASessionDropsOnlyItsOwnCaches)
{
    constexpr BusHandle closing = 0x0000000700000001ull, other = 0x0000000700000002ull;
    Main::DocumentCache(closing).Store(Key(1, -1), Record(QStringLiteral("a")));
    Main::FolderDataCache(closing).Store(Key(2, -1), Record(QStringLiteral("b")));
    Main::DocumentCache(other).Store(Key(1, -1), Record(QStringLiteral("c")));
    Main::FolderDataCache(other).Store(Key(2, -1), Record(QStringLiteral("d")));

    Main::DropSessionCaches(closing);
    EXPECT_EQ(Main::DocumentCache(closing).Size(), 0u);
    EXPECT_EQ(Main::FolderDataCache(closing).Size(), 0u);
    EXPECT_EQ(Main::DocumentCache(other).Get(Key(1, -1)).Value(QStringLiteral("_name")), QStringLiteral("c"));
    EXPECT_EQ(Main::FolderDataCache(other).Get(Key(2, -1)).Value(QStringLiteral("_name")), QStringLiteral("d"));
    Main::DropSessionCaches(other);
}

}  // namespace
