// The window's list cache and the module-wide document caches of sessions.
#include "Main/model/server/FrameCaches.h"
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
    now += 600;  // expires now: still reported, but the next store drops it in its first pass
    EXPECT_TRUE(cache.Contains(Key(1000, -1)));
    cache.Store(Key(0, -1), Record(QStringLiteral("0")));
    EXPECT_FALSE(cache.Contains(Key(1000, -1)));
    EXPECT_EQ(cache.Size(), 1u);

    // Forty-nine live entries: the fiftieth goes in without a purge.
    for (int i = 1; i < 50; ++i) cache.Store(Key(i, -1), Record(QString::number(i)));
    EXPECT_EQ(cache.Size(), 50u);
}

// The purge of a full cache, in bands: expired, then those expiring within
// 60 s, 127 s, 202 s, 286 s, 380 s, 485 s, 602 s, until fewer than 50 remain.
TEST_F(TimedCacheTest, AFullCacheLosesItsSoonestInWideningBands)
{
    struct Row {
        const char* what;
        std::vector<int> ages;  // seconds since each of the fifty was stored (as many of each as listed)
        size_t left;            // entries after the store, the new one included
    };
    auto fifty = [](int age) { return std::vector<int>(50, age); };
    auto split = [](int a, int na, int b) {
        std::vector<int> v(size_t(na), a);
        v.resize(50, b);
        return v;
    };
    // clang-format off
    const Row rows[] = {
        {"all fresh: the last band (602 s) takes them all", fifty(0), 1},
        {"ten expire within 60 s: only they go", split(550, 10, 0), 41},
        {"one expires within 60 s: it goes", split(545, 1, 0), 50},
        {"ten within 127 s, none within 60 s: they go", split(480, 10, 0), 41},
        {"one stale, the rest fresh: only it goes", split(601, 1, 0), 50},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TimedCache c([this] { return now; });
        const std::int64_t start = now;
        for (size_t i = 0; i < r.ages.size(); ++i) {
            now = start - r.ages[i];
            c.Store(Key(int(i), -1), Record(QString::number(i)));
        }
        now = start;
        c.Store(Key(999, -1), Record(QStringLiteral("new")));
        EXPECT_EQ(c.Size(), r.left);
        EXPECT_TRUE(c.Contains(Key(999, -1)));
    }
}

KeyedElement Request(int folder, const QString& limit, int source = -1)
{
    XmlElement r;
    r.Add(QStringLiteral("limit"), limit);
    return KeyedElement(Key(folder, source), r);
}

TEST(GridResponseCache, RequestsDifferByFolderAndByEveryChild)
{
    std::int64_t now = 1000;
    GridResponseCache cache([&] { return now; });
    cache.Store(Request(2, QStringLiteral("0,500")), Record(QStringLiteral("page 1")));
    cache.Store(Request(2, QStringLiteral("500,500")), Record(QStringLiteral("page 2")));
    cache.Store(Request(2, QStringLiteral("0,500"), 3), Record(QStringLiteral("plug-in")));
    cache.Store(Request(5, QStringLiteral("0,500")), Record(QStringLiteral("other")));
    EXPECT_EQ(cache.Size(), 4u);
    EXPECT_EQ(cache.Get(Request(2, QStringLiteral("500,500"))).Value(QStringLiteral("_name")),
              QStringLiteral("page 2"));
    EXPECT_FALSE(cache.Contains(Request(2, QStringLiteral("0,20"))));

    // Served until 600 s after the last read; an expired one goes on Contains.
    now += 600;
    EXPECT_TRUE(cache.Contains(Request(2, QStringLiteral("0,500"))));
    EXPECT_EQ(cache.Get(Request(2, QStringLiteral("0,500"))).Value(QStringLiteral("_name")), QStringLiteral("page 1"));
    now += 1;
    EXPECT_TRUE(cache.Contains(Request(2, QStringLiteral("0,500"))));
    EXPECT_FALSE(cache.Contains(Request(5, QStringLiteral("0,500"))));
    EXPECT_EQ(cache.Size(), 3u);

    cache.Remove(Request(2, QStringLiteral("0,500"), 3));
    EXPECT_EQ(cache.Size(), 2u);
    cache.Store(Request(2, QStringLiteral("0,500"), 3), XmlElement());  // an empty reply is a reply
    Main::ForgetCachedDocument(cache, Key(2, -1, 7, 7));
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_TRUE(cache.Contains(Request(2, QStringLiteral("0,500"), 3)));
    EXPECT_EQ(cache.Get(Request(9, QStringLiteral("0"))).name, QStringLiteral("root"));
}

TEST(GridResponseCache, AFullCacheKeepsFortyNineAndTheNewOne)
{
    std::int64_t now = 1000;
    GridResponseCache cache([&] { return now; });
    for (int i = 0; i < 50; ++i) {
        now = 1000 + i * 10;  // the first ones expire soonest
        cache.Store(Request(1, QString::number(i)), Record(QString::number(i)));
    }
    now = 1000 + 49 * 10 + 100;  // the first ones now expire within 60 s
    cache.Store(Request(1, QStringLiteral("new")), Record(QStringLiteral("new")));
    EXPECT_LT(cache.Size(), 51u);
    EXPECT_FALSE(cache.Contains(Request(1, QStringLiteral("0"))));
    EXPECT_TRUE(cache.Contains(Request(1, QStringLiteral("49"))));
    EXPECT_TRUE(cache.Contains(Request(1, QStringLiteral("new"))));
}

TEST(SessionCaches, ClosingASessionDropsOnlyItsOwnCaches)
{
    constexpr BusHandle closing = 0x0000000700000001ull, other = 0x0000000700000002ull;
    Main::DocumentCache(closing).Store(Key(1, -1), Record(QStringLiteral("a")));
    Main::FolderDataCache(closing).Store(Request(2, QStringLiteral("0")), Record(QStringLiteral("b")));
    Main::GridTemplateState(closing, 30).Set(QStringLiteral("hasFilter"), QStringLiteral("no"));
    Main::DocumentCache(other).Store(Key(1, -1), Record(QStringLiteral("c")));
    Main::FolderDataCache(other).Store(Request(2, QStringLiteral("0")), Record(QStringLiteral("d")));
    Main::GridTemplateState(other, 30).Set(QStringLiteral("hasFilter"), QStringLiteral("yes"));

    Main::DropSessionCaches(closing);
    EXPECT_EQ(Main::DocumentCache(closing).Size(), 0u);
    EXPECT_EQ(Main::FolderDataCache(closing).Size(), 0u);
    EXPECT_EQ(Main::GridTemplateState(closing, 30).ChildCount(), 0);
    EXPECT_EQ(Main::DocumentCache(other).Get(Key(1, -1)).Value(QStringLiteral("_name")), QStringLiteral("c"));
    EXPECT_EQ(Main::FolderDataCache(other).Get(Request(2, QStringLiteral("0"))).Value(QStringLiteral("_name")),
              QStringLiteral("d"));
    EXPECT_EQ(Main::GridTemplateState(other, 30).Value(QStringLiteral("hasFilter")), QStringLiteral("yes"));
    Main::DropSessionCaches(other);
    Main::DropSessionCaches(closing);
}

}  // namespace
