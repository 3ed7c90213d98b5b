// The folder list from the server's tree rows without a bus: the keys and
// parents of server folders, the sub-tree a plug-in grafts below a folder
// mapped to it, the rights, and the filter of paths.
#include "Main/model/FolderRows.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

XmlElement Rows(const QString& inner) { return XmlElement(u"<root>"_s + inner + u"</root>"_s); }

const FolderNode* Find(const Main::FolderList& list, const DocumentKey& key)
{
    const auto it = list.index.find(key);
    return it == list.index.end() ? nullptr : &list.folders[size_t(it->second)];
}

TEST(FolderRows, ServerRowsBecomeNodesWithTheirParentsKnownAtTheEnd)
{
    FolderRights rights;
    Main::FolderRowSources sources;
    sources.folderRights = &rights;
    // The child comes before its parent; row 0 is the top of the tree.
    const Main::FolderList list = Main::BuildFolderNodes(
        Rows(u"<row><id>0</id></row>"
             u"<row><id>8</id><parent>7</parent><name>Child</name><access>16</access></row>"
             u"<row><id>7</id><parent>0</parent><name>Top</name><access>8208</access><path>site</path></row>"_s),
        1, 3, sources);
    ASSERT_EQ(list.folders.size(), 2u) << "row 0 is no folder";
    const FolderNode* top = Find(list, ServerKey(7));
    const FolderNode* child = Find(list, ServerKey(8));
    ASSERT_TRUE(top && child);
    EXPECT_EQ(top->parent.id, 1) << "a top folder hangs below root 1 from server 103";
    EXPECT_EQ(child->parent.id, 7);
    EXPECT_EQ(child->parent.source, -1);
    EXPECT_EQ(top->path, u"site"_s);
    EXPECT_EQ(rights[ServerKey(7)], 8208);
    EXPECT_EQ(rights[ServerKey(8)], 16);

    const Main::FolderList old = Main::BuildFolderNodes(Rows(u"<row><id>7</id></row>"_s), 0, 1, sources);
    ASSERT_EQ(old.folders.size(), 1u);
    EXPECT_EQ(old.folders[0].parent.id, 0) << "below server 103 the root is 0";
}

TEST(FolderRows, APluginGraftsItsSubTreeBelowTheFolderMappedToIt)
{
    FolderRights rights;
    QStringList asked;
    Main::FolderRowSources sources;
    sources.folderRights = &rights;
    sources.pluginIndex = [](const QString& name) { return name == u"Gallery" ? 2 : -1; };
    sources.pluginTree = [&asked](int index, const QString& request) -> std::optional<QString> {
        asked << QString::number(index) + u':' + request;
        return u"<root><row><id>1</id><name>Albums</name></row>"
               u"<row><id>2</id><parent>1</parent><name>Summer</name><$links>x</$links></row></root>"_s;
    };
    const Main::FolderList list =
        Main::BuildFolderNodes(Rows(u"<row><id>5</id><name>Pictures</name><access>16</access>"
                                    u"<plugin><tree><_name>Gallery</_name></tree></plugin></row>"
                                    u"<row><id>6</id><name>Unknown</name><access>16</access>"
                                    u"<plugin><tree><_name>Nobody</_name></tree></plugin></row>"_s),
                               1, 2, sources);
    ASSERT_EQ(asked.size(), 1) << "only a loaded plug-in is asked";
    EXPECT_TRUE(asked[0].startsWith(u"2:<root><_plugin>"_s)) << asked[0].toStdString();

    const FolderNode* mapped = Find(list, ServerKey(5, 2));
    ASSERT_TRUE(mapped) << "a mapped folder's key carries its plug-in's index";
    DocumentKey albums = ServerKey(1, 2);
    albums.id2 = 5;
    albums.source2 = 3;
    const FolderNode* first = Find(list, albums);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parent.id, 5);
    EXPECT_EQ(first->parent.source, 2);
    EXPECT_EQ(first->hasLinks, 0);
    DocumentKey summer = albums;
    summer.id = 2;
    const FolderNode* second = Find(list, summer);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->parent.id, 1);
    EXPECT_EQ(second->parent.id2, 5);
    EXPECT_EQ(second->hasLinks, 1);
    EXPECT_TRUE(Find(list, ServerKey(6))) << "a plug-in that is not loaded maps nothing";
    EXPECT_EQ(rights[ServerKey(5)], 16) << "only a view plug-in keeps the tree's rights away";
}

TEST(FolderRows, TheFilterTakesWholePathsAndPathsBelowAPrefix)
{
    std::vector<FolderNode> folders;
    for (const char* path : {"settings", "settings.types", "settings.types.article", "settingsX", "site"}) {
        FolderNode n;
        n.path = QLatin1String(path);
        folders.push_back(n);
    }
    struct Case {
        const char* filter;
        int shown;
    };
    const Case cases[] = {{"", 5}, {"settings.*", 3}, {"settings.types.$", 1}, {" site\r\n, site", 1}, {"*,$", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(int(Main::FilteredFolderItems(folders, QLatin1String(c.filter)).size()), c.shown);
    }
}
}  // namespace
