// Where a window navigates: a tray message's action, a handed-over link and
// the ring of documents whose editors closed.
#include "Main/model/NavigationRules.h"
#include "Main/model/tree/FolderNode.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TrayAction, OnlyACallWithAPositiveIdNamesADocument)
{
    struct Case {
        QString action;
        int id;
    };
    // clang-format off
    const Case cases[] = {
        {u"x OpenDocument( 42 ,7) y"_s,          42},
        {u"OpenDocument(42)"_s,                  42},
        {u"OpenDocument(\t5\t)"_s,               5},
        {u"a OpenDocument(9) b OpenDocument(8)"_s, 9},
        {u"OpenDocument(0)"_s,                   0},
        {u"OpenDocument(42"_s,                   0},
        {u"OpenDocument(-3)"_s,                  0},
        {u"OpenDocument(+3)"_s,                  0},
        {u"OpenDocument(4 2)"_s,                 0},
        {u"OpenDocument(42abc)"_s,               0},
        {u"OpenDocument(,42)"_s,                 0},
        {u"OpenDocument()"_s,                    0},
        {u"OpenDocument(99999999999)"_s,         0},
        {u"opendocument(42)"_s,                  0},
        {u"OpenDocument (42)"_s,                 0},
        {u"http://elsewhere/OpenFolder(42)"_s,   0},
        {QString(),                              0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        EXPECT_EQ(Main::TrayActionDocument(c.action), c.id);
    }
}

QString Link(const QString& quor) { return u"<root><quor>"_s + quor + u"</quor></root>"_s; }

TEST(HandedOverLink, IsForTheWindowOfItsHostAndLoginExactly)
{
    struct Case {
        const char* name;
        QString text;
        int id;  // for a window of host "H" logged in as "L"
    };
    // clang-format off
    const Case cases[] = {
        {"host and login",           Link(u"<id>42</id><host>H</host><login>L</login>"_s), 42},
        {"no login: any login",      Link(u"<id>42</id><host>H</host>"_s),                 42},
        {"an empty login",           Link(u"<id>42</id><host>H</host><login></login>"_s),  42},
        {"another login",            Link(u"<id>42</id><host>H</host><login>M</login>"_s), 0},
        {"login in capitals",        Link(u"<id>42</id><host>H</host><login>l</login>"_s), 0},
        {"host in small letters",    Link(u"<id>42</id><host>h</host><login>L</login>"_s), 0},
        {"host with a blank",        Link(u"<id>42</id><host>H </host>"_s),                0},
        {"no host",                  Link(u"<id>42</id><login>L</login>"_s),               0},
        {"id 0",                     Link(u"<id>0</id><host>H</host>"_s),                  0},
        {"no id",                    Link(u"<host>H</host>"_s),                            0},
        {"a negative id",            Link(u"<id>-4</id><host>H</host>"_s),                 0},
        {"an id with more after it", Link(u"<id>42x</id><host>H</host>"_s),                0},
        {"no quor element",          u"<root><id>42</id><host>H</host></root>"_s,          0},
        {"not XML",                  u"<root><quor><id>42"_s,                              0},
        // Cut before its login: it would open in a window of any login.
        {"cut after the host",       u"<root><quor><id>42</id><host>H</host>"_s,           0},
        {"nothing",                  QString(),                                            0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Main::LinkDocumentFor(c.text, u"H"_s, u"L"_s), c.id);
    }
    // A window connected nowhere takes no link, not even one without a host.
    EXPECT_EQ(Main::LinkDocumentFor(Link(u"<id>42</id><host></host>"_s), QString(), QString()), 0);
}

TEST(NavigationHistoryRing, KeepsTheNewest99AndGivesThemBackNewestFirst)
{
    NavigationHistory history;
    EXPECT_FALSE(history.Back());
    for (int id = 1; id <= 120; ++id) history.Push(ServerKey(id));
    EXPECT_EQ(history.Count(), NavigationHistory::kSize - 1);
    for (int id = 120; id > 21; --id) {
        const std::optional<DocumentKey> key = history.Back();
        ASSERT_TRUE(key) << id;
        EXPECT_EQ(key->id, id);
    }
    EXPECT_TRUE(history.Empty());
    EXPECT_FALSE(history.Back());

    // Stepping back does not forget: a push goes above what was taken.
    history.Push(ServerKey(5));
    history.Push(ServerKey(6));
    EXPECT_EQ(history.Back()->id, 6);
    history.Push(ServerKey(7));
    EXPECT_EQ(history.Back()->id, 7);
    EXPECT_EQ(history.Back()->id, 5);
    EXPECT_FALSE(history.Back());

    // A new document closed before its first save leaves nothing to reopen;
    // a plug-in's object keeps all of its key.
    history.Push(DocumentKey());
    EXPECT_TRUE(history.Empty());
    DocumentKey plugin = ServerKey(3, 2);
    plugin.id2 = 11;
    history.Push(plugin);
    const std::optional<DocumentKey> back = history.Back();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->source, 2);
    EXPECT_EQ(back->id2, 11);
}
}  // namespace
