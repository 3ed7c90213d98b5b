// The folder rights of a user record.
#include "Main/model/FolderAcl.h"
#include <gtest/gtest.h>

namespace {

DocumentKey Folder(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

TEST(FolderAcl, PairsOfFolderAndRights)
{
    struct Case {
        const char* acl;
        std::vector<std::pair<int, int>> rights;
    };
    // clang-format off
    const Case cases[] = {
        {"12:3,15:7", {{12, 3}, {15, 7}}},
        {"12:3,15:7,", {{12, 3}, {15, 7}}},   // a trailing comma changes nothing
        {"12,15:7", {{15, 7}}},               // a piece without a colon is skipped
        {" 12 :3", {{12, 3}}},                // blanks in the id are ignored
        {"5:1,5:6", {{5, 6}}},                // a later pair replaces an earlier one
        {"", {}},
        {",,,", {}},
        {"7:x", {{7, 0}}},                    // rights that are no number are 0
        {"9:12abc", {{9, 12}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const FolderRights rights = Main::ParseFolderAcl(QString::fromLatin1(c.acl));
        ASSERT_EQ(rights.size(), c.rights.size()) << c.acl;
        for (const auto& [id, value] : c.rights) {
            const auto it = rights.find(Folder(id));
            ASSERT_NE(it, rights.end()) << c.acl << " folder " << id;
            EXPECT_EQ(it->second, value) << c.acl;
            EXPECT_EQ(it->first.source, -1);
            EXPECT_EQ(it->first.source2, -1);
        }
    }
}
}  // namespace
