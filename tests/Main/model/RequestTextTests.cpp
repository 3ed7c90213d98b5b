// The texts of the move and print requests.
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/MoveRules.h"
#include "Main/model/PrintRules.h"
#include "Main/model/tree/FolderNode.h"
#include "xml/XmlElement.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MoveRules, TheRequestNamesTheTargetAndTheMovedIdsInOrder)
{
    EXPECT_EQ(XmlElement(Main::MoveRequestText(743, {ServerKey(752), ServerKey(750), ServerKey(751)})).ToString(),
              u"<root><to>743</to><from>752,750,751</from></root>"_s);
    const XmlElement one(Main::MoveRequestText(7, {ServerKey(12)}));
    EXPECT_EQ(one.ChildText(u"to"_s), u"7"_s);
    EXPECT_EQ(one.ChildText(u"from"_s), u"12"_s);
}

TEST(PrintRules, TheScriptNamesTheDocumentAndTheCommandNeedsTheListOnANewServer)
{
    EXPECT_EQ(Main::PrintScript(1234),
              u"<set plugin:_id=1234><set script=<['settings.scripts.request_print']._dtpl>><var[script].eval>"_s);
    EXPECT_EQ(Main::PrintScript(0),
              u"<set plugin:_id=0><set script=<['settings.scripts.request_print']._dtpl>><var[script].eval>"_s);
    struct Case {
        bool listFocused;
        int version;
        bool allowed;
    };
    const Case cases[] = {{true, 665, false}, {true, 666, true}, {false, 666, false}, {true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(Main::PrintAllowed(c.listFocused, c.version), c.allowed);
    }
}
}  // namespace
