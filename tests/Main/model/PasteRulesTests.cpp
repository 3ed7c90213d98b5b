// What a copy puts on the clipboard, what a paste reads back from it, and
// what a pasted record keeps.
#include "Main/model/PasteRules.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/model/tree/FolderNode.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CopyPasteRules, TheClipboardElementHasOneRowPerServerObject)
{
    const auto isFolder = [](int id) { return id == 9; };
    struct Case {
        const char* name;
        std::vector<DocumentKey> keys;
        QString element;
    };
    // clang-format off
    const Case cases[] = {
        {"a document and a folder", {ServerKey(17), ServerKey(9)},
         u"<root><server>S</server><data><row><id>17</id><folder>0</folder></row>"
         u"<row><id>9</id><folder>1</folder></row></data></root>"_s},
        {"plug-in objects only", {ServerKey(4, 0), ServerKey(5, 1)}, u"<root><server>S</server></root>"_s},
        {"plug-in objects are left out", {ServerKey(4, 0), ServerKey(18)},
         u"<root><server>S</server><data><row><id>18</id><folder>0</folder></row></data></root>"_s},
        {"nothing", {}, u"<root><server>S</server></root>"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Main::CopiedDocumentsElement(u"S"_s, c.keys, isFolder).ToString(), c.element);
    }
}

TEST(CopyPasteRules, OnlyAWholeRootElementOfSaneSizeIsReadFromTheClipboard)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString server;  // empty: nothing read
    };
    const QByteArray huge = "<root><server>S</server><x>" + QByteArray(5 * 1024 * 1024, 'a') + "</x></root>";
    // clang-format off
    const Case cases[] = {
        {"whole", "<root><server>S</server></root>", u"S"_s},
        {"empty", "", QString()},
        {"another element", "<sessions><server>S</server></sessions>", QString()},
        {"no XML", "17\t9\r\n", QString()},
        {"too large", huge, QString()},
        // Another program's copy that ends early: half a list is no list.
        {"cut inside a row", "<root><server>S</server><data><row><id>17</id></row><row><id>9", QString()},
        {"cut before the end", "<root><server>S</server><data><row><id>17</id></row></data>", QString()},
        {"a second element after it", "<root><server>S</server></root><root><server>T</server>", QString()},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement read = Main::ReadCopiedDocuments(c.bytes);
        EXPECT_EQ(read.name.isEmpty(), c.server.isEmpty());
        if (!c.server.isEmpty()) {
            EXPECT_EQ(read.ChildText(u"server"_s), c.server);
        }
    }
}

TEST(CopyPasteRules, OnlyCodesThatAreNamesAreLookedForAndEachIsEscapedTwice)
{
    struct Case {
        const char* code;
        bool kept;
    };
    const Case cases[] = {{"A12", true}, {"12345", false}, {"", false}, {"0", false}, {"12a", true}, {" 12", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Main::KeepsPastedCode(QString::fromLatin1(c.code)), c.kept);
    }
    EXPECT_EQ(Main::CopyConflictScript(14, {u"12345"_s, QString()}), QString()) << "nothing to look for";
    EXPECT_EQ(Main::CopyConflictScript(14, {u"A12"_s, u"12345"_s, u"x')||(_code=='y"_s}),
              u"<root><foreach name=x path=\"14.$\" where=\"((_code == 'A12')||"
              u"(_code == 'x\\\\\\')||(_code==\\\\\\'y'))\"><row><id><foreach[x]._id></id>"
              u"<code><foreach[x]._code.xmlescape></code><name><foreach[x]._name.xmlescape></name></row>"
              u"</foreach></root>"_s);
}

TEST(CopyPasteRules, ARecordFromAnotherServerLosesWhatIsThatServersOwn)
{
    struct Case {
        const char* name;
        const char* record;
        bool folder;
        int version;
        QString prepared;
    };
    // clang-format off
    const Case cases[] = {
        {"templates of the other server dropped", "<root><_id>7</_id><_name>N</_name><_type>5</_type><_ctpl_id>3</_ctpl_id>"
         "<_dtpl_id>0</_dtpl_id><_path>a.b</_path><_deleted>0</_deleted><_parent_id>2</_parent_id></root>", false, 106,
         u"<root><_name>N</_name><_type>5</_type><_dtpl_id>0</_dtpl_id><__is_folder>0</__is_folder></root>"_s},
        {"an empty template id stays", "<root><_ctpl_id></_ctpl_id><_dtpl_id>9</_dtpl_id></root>", true, 106,
         u"<root><_ctpl_id></_ctpl_id><__is_folder>1</__is_folder></root>"_s},
        {"an old server's type", "<root><_type>5</_type></root>", false, 104,
         u"<root><_type>1</_type><__is_folder>0</__is_folder></root>"_s},
        {"an old server's folder type", "<root><_type>0</_type></root>", true, 104,
         u"<root><_type>0</_type><__is_folder>1</__is_folder></root>"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlElement record(QString::fromLatin1(c.record));
        Main::PrepareForeignRecord(record, c.folder, c.version);
        EXPECT_EQ(record.ToString(), c.prepared);
    }
}
}  // namespace
