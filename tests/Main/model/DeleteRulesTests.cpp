// The fields of a delete request and the plug-in a key belongs to.
#include "Main/model/DeleteRules.h"
#include "Main/model/tree/FolderNode.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DeleteRules, APluginIsFoundByIndexOrByNumberWithinTheLoadedOnes)
{
    using Main::PluginSourceForm;
    struct Case {
        const char* name;
        int source;
        PluginSourceForm form;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {"index 0",                  0, PluginSourceForm::Index,  0},
        {"last index",               1, PluginSourceForm::Index,  1},
        {"index past the end",       2, PluginSourceForm::Index, -1},
        {"a server object's -1",    -1, PluginSourceForm::Index, -1},
        {"number 1 is index 0",      1, PluginSourceForm::Number, 0},
        {"number 2 is index 1",      2, PluginSourceForm::Number, 1},
        {"number past the end",      3, PluginSourceForm::Number, -1},
        {"number 0 names none",      0, PluginSourceForm::Number, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Main::PluginIndexOf(ServerKey(5, c.source), c.form, 2), c.expected);
    }
    EXPECT_EQ(Main::PluginIndexOf(ServerKey(5, 0), PluginSourceForm::Index, 0), -1) << "no plug-in loaded";
}

TEST(DeleteRules, TheModesBecomeTheRequestsFieldsAndTheIdsOneText)
{
    struct Case {
        const char* mode;
        int forGood, htmlOnly;
    };
    const Case cases[] = {{"trashcan", 0, 0}, {"permanent", 1, 0}, {"htmlfile", 0, 1}, {"", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Main::DeleteRequestMode m = Main::DeleteModeFields(QString::fromLatin1(c.mode));
        EXPECT_EQ(m.forGood, c.forGood);
        EXPECT_EQ(m.htmlOnly, c.htmlOnly);
    }
    EXPECT_EQ(Main::IdListText({ServerKey(17), ServerKey(18), ServerKey(20)}), u"17,18,20"_s);
    EXPECT_EQ(Main::IdListText({ServerKey(17)}), u"17"_s);
    EXPECT_EQ(Main::IdListText({}), QString());
}
}  // namespace
