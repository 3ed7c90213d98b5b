// Where a new object goes: the types it may have, the type it gets from its
// folder's and its type's lists, and the folder rights that making it or
// deleting the folder needs.
#include "Main/model/InsertRules.h"
#include <gtest/gtest.h>

namespace {

DocumentTypeMap Types(std::initializer_list<std::pair<int, std::vector<int>>> types)
{
    DocumentTypeMap map;
    for (const auto& [id, subtypes] : types) {
        map[id].id = id;
        map[id].subtypes = subtypes;
    }
    return map;
}

FolderNode FolderOfType(int type, QList<int> subtypes = {}, int defaultSubtype = 0)
{
    FolderNode node;
    node.type = type;
    node.subtypes = std::move(subtypes);
    node.defaultSubtype = defaultSubtype;
    return node;
}

TEST(InsertType, ComesFromTheFoldersListThenItsTypesOfKnownTypesOnly)
{
    struct Case {
        const char* name;
        QList<int> nodeList;
        int nodeDefault;
        int nodeType;
        bool wantContainer;
        int expected;
    };
    // Types: 1, 3, 7, 9 plain; 8 and 20 hold documents; 20 lists [3, 8]
    // preferring 8; 21 lists [3, 9] preferring 5 (not listed); -5 exists.
    DocumentTypeMap types = Types({{1, {}}, {3, {}}, {7, {}}, {9, {}}, {8, {1}}, {20, {3, 8}}, {21, {3, 9}}, {-5, {}}});
    types[20].defaultSubtype = 8;
    types[21].defaultSubtype = 5;
    // clang-format off
    const Case cases[] = {
        {"listed default",                  {7, 9},  9, 1,  false, 9},
        {"default not listed: the first",   {7, 9},  5, 1,  false, 7},
        {"nothing listed anywhere",         {},      0, 1,  false, 1},
        {"unknown folder type",             {},      0, 99, false, 1},
        {"the type's list and default",     {},      0, 20, false, 8},
        {"the type's default not listed",   {},      0, 21, false, 3},
        {"a container wanted",              {3, 8},  3, 1,  true,  8},
        {"a container from the type's",     {},      0, 20, true,  8},
        {"no container: the default",       {7, 9},  9, 1,  true,  9},
        {"unknown ids dropped",             {42, 9}, 42, 1, false, 9},
        {"only unknown ids: the type's",    {42},    42, 20, false, 8},
        {"a negative id becomes 1",         {-5},    -5, 1, false, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderNode node;
        node.type = c.nodeType;
        node.subtypes = c.nodeList;
        node.defaultSubtype = c.nodeDefault;
        EXPECT_EQ(Main::InsertType(&node, types, c.wantContainer), c.expected);
    }
    EXPECT_EQ(Main::InsertType(nullptr, types, false), 1) << "a folder the window does not know";
}

TEST(FolderAllows, CreatingNeedsTheCreateFlagOnTheFolder)
{
    FolderRights rights;
    rights[ServerKey(2)] = 0x10;
    rights[ServerKey(3)] = 0x0F;
    struct Case {
        const char* name;
        int version;
        DocumentKey folder;
        int action;
        bool allowed;
    };
    // clang-format off
    const Case cases[] = {
        {"document with the flag",       105, ServerKey(2),     3, true},
        {"folder with the flag",         105, ServerKey(2),     7, true},
        {"document without the flag",    105, ServerKey(3),     3, false},
        {"folder without the flag",      100, ServerKey(3),     7, false},
        {"a folder with no rights",      105, ServerKey(4),     3, false},
        {"an old server allows",          99, ServerKey(3),     3, true},
        {"a plug-in folder allows",      105, ServerKey(3, 1),  3, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Main::FolderAllows(c.version, rights, c.folder, c.action), c.allowed);
    }
}

TEST(DeleteRules, DeletingAFolderNeedsTheDeleteFlagOnIt)
{
    FolderRights rights;
    rights[ServerKey(2)] = 0x2000;
    rights[ServerKey(3)] = 0x10;
    struct Case {
        const char* name;
        int version;
        DocumentKey folder;
        int action;
        bool allowed;
    };
    // clang-format off
    const Case cases[] = {
        {"with the delete flag",          105, ServerKey(2),    10, true},
        {"the create flag is not enough", 105, ServerKey(3),    10, false},
        {"no rights at all",              100, ServerKey(4),    10, false},
        {"an old server allows",           99, ServerKey(3),    10, true},
        {"a plug-in folder allows",       105, ServerKey(3, 0), 10, true},
        {"an action nobody grants",       105, ServerKey(2),     5, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Main::FolderAllows(c.version, rights, c.folder, c.action), c.allowed);
    }
}

TEST(InsertTypeList, TheNodesListElseItsTypesWithTheDefaultFirstAndTheRestInOrder)
{
    // Section (1002) lists Article and itself.
    const DocumentTypeMap types = Types({{1001, {}}, {1002, {1001, 1002}}, {1003, {}}});
    const FolderNode own = FolderOfType(1002, {5, 7, 9, 7});
    const FolderNode byType = FolderOfType(1002);
    const FolderNode untyped = FolderOfType(4711);
    struct Case {
        const char* name;
        const FolderNode* node;
        int defaultType;
        std::vector<int> list;
    };
    // clang-format off
    const Case cases[] = {
        {"own list, default moved up",   &own,     7,    {7, 7, 5, 9}},
        {"own list, default not in it",  &own,     1,    {5, 7, 9, 7}},
        {"the type's list",              &byType,  1002, {1002, 1001}},
        {"unknown type: none",           &untyped, 1001, {}},
        {"unknown folder: none",         nullptr,  1001, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Main::InsertTypeList(c.node, types, c.defaultType), c.list);
    }
}

TEST(TypeChoiceOfFolder, EveryTypeWithShiftElseTheNodesListElseItsTypesWithThatListsDefault)
{
    // Section (1002) lists Article and itself, preferring Article.
    DocumentTypeMap types = Types({{1001, {}}, {1002, {1001, 1002}}, {1003, {}}});
    types[1002].defaultSubtype = 1001;
    const FolderNode own = FolderOfType(1002, {1003, 42}, 1003);
    const FolderNode byType = FolderOfType(1002);
    const FolderNode untyped = FolderOfType(4711);
    struct Case {
        const char* name;
        const FolderNode* node;
        bool everyType;
        std::vector<int> offered;
        std::optional<int> preselected;
    };
    // clang-format off
    const Case cases[] = {
        {"own list, unknown ids dropped", &own,     false, {1003},             1003},
        {"the type's list and default",   &byType,  false, {1001, 1002},       1001},
        {"unknown type: none",            &untyped, false, {},                 std::nullopt},
        {"unknown folder: none",          nullptr,  false, {},                 std::nullopt},
        {"Shift: every type, no default", &own,     true,  {1001, 1002, 1003}, std::nullopt},
        {"Shift with no folder",          nullptr,  true,  {1001, 1002, 1003}, std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Main::FolderTypeChoice choice = Main::TypeChoiceOfFolder(c.node, types, c.everyType);
        std::vector<int> offered;
        for (const auto& [id, type] : choice.types) offered.push_back(id);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(choice.preselected, c.preselected);
    }
}
}  // namespace
