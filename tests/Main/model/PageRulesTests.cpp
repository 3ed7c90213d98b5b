// What a page hands over: its file filters.
#include "Main/model/PageRules.h"
#include <gtest/gtest.h>

namespace {

TEST(FileDialogFilters, PagePairsBecomeDialogFilters)
{
    struct Case {
        QString page;
        QStringList dialog;
    };
    // clang-format off
    const Case cases[] = {
        {"Pictures|*.png;*.jpg|All files|*.*||", {"Pictures (*.png *.jpg)", "All files (*.*)"}},
        {"Text|*.txt", {"Text (*.txt)"}},
        {"|*.log|", {"*.log"}},
        {"Broken|", {}},
        {"*.pdf", {"*.pdf"}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Main::FileDialogFilters(c.page), c.dialog) << c.page.toStdString();
}
}  // namespace
