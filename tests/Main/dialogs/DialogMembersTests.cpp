// What the window hands the dialogs and reads back where a member does more
// than hold a value.
#include "Main/admin/AdminDialogs.h"
#include "Main/dialogs/DocumentDialogs.h"
#include <gtest/gtest.h>

TEST(DialogMembers, TheLogViewKeepsUsersOnlyAndTheCopyOptionsAreARootElement)
{
    UserListMap all;
    all[1] = {1, QStringLiteral("user"), QStringLiteral("ann"), QStringLiteral("Ann")};
    all[2] = {2, QStringLiteral("group"), QStringLiteral("Editors"), QStringLiteral("Editors")};
    all[3] = {3, QString(), QStringLiteral("bob"), QStringLiteral("Bob")};
    CLogView log(nullptr);
    log.SetUsers(all, nullptr);
    std::vector<int> ids;
    for (const auto& [id, entry] : log.Users()) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
    EXPECT_FALSE(log.documentId.has_value());

    CDocumentCopyExt copy;
    EXPECT_EQ(copy.GetOptions().name, QStringLiteral("root"));
    CDeleteDocument del;
    EXPECT_EQ(del.trashAllowed, 1);
}
