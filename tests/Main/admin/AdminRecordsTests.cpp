// The encodings of rights, access lists, group lists and user and group
// records, read and written the way the administration dialogs use them.
#include "Main/model/admin/AdminRecords.h"
#include <gtest/gtest.h>

namespace {

struct ListCase {
    const char* text;
    const char* written;  // the map read from text, written again
    std::vector<std::pair<int, int>> entries;
};

std::vector<std::pair<int, int>> Entries(const Main::AccessList& list)
{
    std::vector<std::pair<int, int>> e;
    for (const auto& [key, rights] : list) e.emplace_back(key.id, rights);
    return e;
}

}  // namespace

TEST(AccessList, ReadsAndWritesBackByTheListRules)
{
    // clang-format off
    const ListCase cases[] = {
        {"", "", {}},
        {"12:5,", "12:5", {{12, 5}}},
        {"12:5,7:0", "12:5", {{7, 0}, {12, 5}}},          // read, but 0 is not written
        {"3:1,3:4", "3:4", {{3, 4}}},                     // a later entry replaces
        {" 12: 5", "12:5", {{12, 5}}},                    // blanks before the numbers
        {",,4:2", "4:2", {{4, 2}}},                       // empty tokens have no colon
        {"9:3,2:1", "2:1,9:3", {{2, 1}, {9, 3}}},         // written by ascending folder id
        {"5", "", {}},                                    // no colon
        {"-7:8", "-7:8", {{-7, 8}}},                      // a sign is taken
        {"12abc:5x", "12:5", {{12, 5}}},                  // digits up to the first other character
        {"4:536870927", "4:536870927", {{4, 0x2000000F}}},  // explicit, this folder only
        // No digit or beyond 32 bits: the token names no folder and is dropped,
        // never read as folder 0 (and written back as a right nobody chose).
        {"abc:1", "", {}},
        {"99999999999:1", "", {}},
        {"4:abc", "", {}},
        {"4:4294967297", "", {}},
        {"abc:1,6:2", "6:2", {{6, 2}}},
        {"-2147483648:1", "-2147483648:1", {{-2147483647 - 1, 1}}},
        {"2147483648:1", "", {}},
    };
    // clang-format on
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Main::AccessList list = Main::ReadAccessList(QString::fromLatin1(c.text));
        EXPECT_EQ(Entries(list), c.entries);
        for (const auto& [key, rights] : list) {
            EXPECT_EQ(key.source, -1);
            EXPECT_EQ(key.source2, -1);
        }
        EXPECT_EQ(Main::WriteAccessList(list), QString::fromLatin1(c.written));
        const Main::AccessListById byId = Main::ReadAccessListById(QString::fromLatin1(c.text));
        const std::vector<std::pair<int, int>> byIdEntries(byId.begin(), byId.end());
        EXPECT_EQ(byIdEntries, c.entries);
        EXPECT_EQ(Main::WriteAccessList(byId), QString::fromLatin1(c.written));
    }
}

TEST(AccessList, ReadingReplacesTheWholeMap)
{
    Main::AccessList list = Main::ReadAccessList(QStringLiteral("1:1,2:2"));
    list = Main::ReadAccessList(QStringLiteral("3:3"));
    EXPECT_EQ(Entries(list), (std::vector<std::pair<int, int>>{{3, 3}}));
}

TEST(GroupList, ReadsEveryTokenAndWritesInListOrder)
{
    struct Case {
        const char* text;
        std::vector<int> ids;
        const char* written;
        // clang-format off
    } const cases[] = {
        {"", {}, ""},
        {",5", {0, 5}, "0,5"},         // a leading comma gives group 0, which selects nothing
        {"7,3,9", {7, 3, 9}, "7,3,9"}, // list order, not sorted
        {"4,", {4}, "4"},
        {" 12 ,x", {12, 0}, "12,0"},
        {"1,99999999999,2", {1, 2}, "1,2"},  // beyond 32 bits: skipped
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Main::GroupList groups = Main::ReadGroupList(QString::fromLatin1(c.text));
        EXPECT_EQ(groups, c.ids);
        EXPECT_EQ(Main::WriteGroupList(groups), QString::fromLatin1(c.written));
    }
}

TEST(UserRights, BoxesOfTheUserAndTheGroupPage)
{
    struct Case {
        const char* text;
        bool group;
        std::vector<bool> checks;
        const char* written;
        // clang-format off
    } const cases[] = {
        {"63", false, {true, true, true, true, true, true}, "63"},
        {"63", true, {true, true, true, true, true}, "31"},
        {"0", false, {false, false, false, false, false, false}, "0"},
        {"", true, {false, false, false, false, false}, "0"},
        {"18", false, {false, true, false, false, true, false}, "18"},
        {"-1", false, {true, true, true, true, true, true}, "63"},  // other bits are written as 0
        {"96", true, {false, false, false, false, false}, "0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.group ? " group" : " user"));
        const Main::UserRights rights = Main::ReadUserRights(QString::fromLatin1(c.text));
        const std::vector<bool> checks = Main::UserRightChecks(rights, c.group);
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(Main::WriteUserRights(Main::UserRightsFromChecks(checks, c.group), c.group),
                  QString::fromLatin1(c.written));
    }
    EXPECT_EQ(Main::UserRightBoxes()[0].boxId, 1005);
    EXPECT_EQ(Main::UserRightBoxes()[5].boxId, 1015);
    EXPECT_EQ(QString::fromUtf16(Main::UserRightBoxes()[5].textKey), QStringLiteral("user_main_can_unblock"));
}

TEST(FolderRights, ModeFlagsAndTheBoxTable)
{
    const Main::FolderRightsValue explicitOne = 0x20000000 | 1 | 2 | 4 | 8;
    EXPECT_EQ(Main::ModeOf(explicitOne), Main::FolderRightsMode::Self);
    std::vector<int> boxes;
    for (const Main::FolderRightBox& b : Main::FolderRightBoxes())
        if (explicitOne & b.bit) boxes.push_back(b.boxId);
    EXPECT_EQ(boxes, (std::vector<int>{1017, 1011, 1005, 1015}));  // read all, write all, write own, publish all
    EXPECT_EQ(Main::ModeOf(0x40000000 | 0x400), Main::FolderRightsMode::Sub);
    EXPECT_EQ(Main::ModeOf(0x400), Main::FolderRightsMode::Inherited);

    int all = 0;
    for (const Main::FolderRightBox& b : Main::FolderRightBoxes()) {
        EXPECT_EQ(all & b.bit, 0) << "each bit has one box";
        all |= b.bit;
    }
    EXPECT_EQ(all, 0xFFFF);
}

TEST(Records, UserAndGroupRecordsReadAndWriteTheirChildren)
{
    const Main::UserRecord user = Main::UserRecord::FromText(
        QStringLiteral("<root><_id>14</_id><_login>ann</_login><_name>Ann</_name><_password>abc</_password>"
                       "<_groups>3,8</_groups><_rights>33</_rights><_acl>5:1,</_acl></root>"));
    EXPECT_EQ(user.id, 14);
    EXPECT_EQ(user.login, QStringLiteral("ann"));
    EXPECT_EQ(user.groups, (Main::GroupList{3, 8}));
    EXPECT_EQ(user.rights, 33);
    EXPECT_EQ(user.ToText(), QStringLiteral("<root><_login>ann</_login><_name>Ann</_name><_password>abc</_password>"
                                            "<_groups>3,8</_groups><_rights>33</_rights><_acl>5:1,</_acl></root>"));
    EXPECT_EQ(user.ToText(/*withRights=*/false),
              QStringLiteral("<root><_login>ann</_login><_name>Ann</_name><_password>abc</_password>"
                             "<_groups>3,8</_groups><_acl>5:1,</_acl></root>"));

    // Missing children read empty, an empty number as 0.
    const Main::UserRecord bare = Main::UserRecord::FromText(QStringLiteral("<root><_login>x</_login></root>"));
    EXPECT_EQ(bare.id, 0);
    EXPECT_EQ(bare.rights, 0);
    EXPECT_TRUE(bare.groups.empty());
    EXPECT_TRUE(bare.acl.isEmpty());

    Main::GroupRecord group = Main::GroupRecord::FromText(
        QStringLiteral("<root><_id>3</_id><_login>Editors</_login><_name>Editors</_name><_rights>63</_rights></root>"));
    EXPECT_EQ(group.id, 3);
    EXPECT_EQ(group.name, QStringLiteral("Editors"));
    group.acl = Main::WriteAccessList(Main::ReadAccessList(QStringLiteral("9:1,2:0")));
    EXPECT_EQ(group.ToText(), QStringLiteral("<root><_login>Editors</_login><_name>Editors</_name>"
                                             "<_rights>31</_rights><_acl>9:1</_acl></root>"));
}

TEST(UserEntry, TheFirstFaultOfTheTypedEntriesKeepsThemFromBeingSaved)
{
    using Main::UserEntryFault;
    struct Case {
        const char* name;
        QString login, password, repeat;
        bool newRecord;
        UserEntryFault fault;
    };
    // clang-format off
    const Case cases[] = {
        {"a new user with a pair",              "kim", "pw", "pw", true,  UserEntryFault::None},
        {"a stored user, both left empty",      "kim", "",   "",   false, UserEntryFault::None},
        {"a stored user, a new pair",           "kim", "pw", "pw", false, UserEntryFault::None},
        {"no login comes first",                "",    "pw", "px", true,  UserEntryFault::NoLogin},
        {"a mismatch",                          "kim", "pw", "px", false, UserEntryFault::PasswordsDiffer},
        {"only the repetition typed",           "kim", "",   "pw", true,  UserEntryFault::PasswordsDiffer},
        {"only the password typed",             "kim", "pw", "",   false, UserEntryFault::PasswordsDiffer},
        {"a new user, both left empty",         "kim", "",   "",   true,  UserEntryFault::NoPassword},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Main::CheckUserEntry(c.login, c.password, c.repeat, c.newRecord), c.fault);
    }
}
