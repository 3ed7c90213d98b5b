// Folder kinds from a folder's dotted path: every rule, and the places where
// whole names, prefixes and the order of the rules decide.
#include "Main/model/tree/FolderKinds.h"
#include <gtest/gtest.h>

namespace {

struct KindCase {
    const char* path;
    int kind;
};

TEST(FolderTypeFromPath, EachRuleGivesItsKind)
{
    // clang-format off
    const KindCase cases[] = {
        {"trashcan", -1},
        {"", 0},
        {"site.news", 0},
        {"Settings", 0},  // case matters: not "s"
        {"settings", 5},
        {"settings.links", 9},
        {"settings.types", 12},
        {"settings.types.article", 12},
        {"settings.users", 10},
        {"settings.users.editors", 10},
        {"settings.mails", 14},
        {"settings.mails.out", 14},
        {"settings.groups", 11},
        {"settings.statuses", 7},
        {"settings.rolemaps", 8},
        {"settings.contenttemplates", 2},
        {"settings.contenttemplates.form", 2},
        {"settings.designtemplates", 1},
        {"settings.rules", 3},
        {"settings.publishtemplates", 6},
        {"settings.images", 23},
        {"settings.trashcan", -1},
        {"settings.publishpoints", 4},
        {"settings.mediablocks", 24},
        {"settings.database", 25},
        {"settings.scripts", 5},
        {"sites", 0},
    };
    // clang-format on
    for (const KindCase& c : cases) EXPECT_EQ(Main::FolderTypeFromPath(QString::fromLatin1(c.path)), c.kind) << c.path;
}

TEST(FolderTypeFromPath, PrefixRulesTakeLongerNamesButTheTypesRuleNeedsADot)
{
    // clang-format off
    const KindCase cases[] = {
        {"settings.typesX", 5},
        {"settings.types.", 12},
        {"settings.usersX", 10},
        {"settings.groupsandmore", 11},
        {"settings.rulesets", 3},
        // Whole-name rules stay whole: a longer name falls to "settings.".
        {"settings.linksX", 5},
        {"settings.images.big", 5},
        {"settings.trashcan.old", 5},
        {"settings.mediablocks.quote", 5},
        {"trashcan.old", 0},
        {"settingsX", 0},
    };
    // clang-format on
    for (const KindCase& c : cases) EXPECT_EQ(Main::FolderTypeFromPath(QString::fromLatin1(c.path)), c.kind) << c.path;
}

}  // namespace
