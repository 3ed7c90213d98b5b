// The object tree read from the store's XML, and the base store's own path
// look-up.
#include "tests/testserver/script/ScriptTestStore.h"
#include "tests/support/TestSupport.h"
#include <gtest/gtest.h>

namespace {
using namespace TestServer::Script;
using ScriptTest::Seeded;

TEST(XmlScriptStore, DerivedFields)
{
    Seeded s;
    EXPECT_EQ(s.FieldOf(104, "_id"), QStringLiteral("104"));
    EXPECT_EQ(s.FieldOf(104, "_parent_id"), QStringLiteral("103"));
    EXPECT_EQ(s.FieldOf(104, "_path"), QStringLiteral("site.news.first"));
    EXPECT_EQ(s.FieldOf(100, "_parent_id"), QStringLiteral("0"));
    EXPECT_EQ(s.FieldOf(41, "_path"), QStringLiteral("settings.images.41"));  // no code: the id
    EXPECT_EQ(s.FieldOf(104, "author"), QStringLiteral("7,12"));
    EXPECT_EQ(s.FieldOf(104, "missing"), QStringLiteral("<none>"));
    EXPECT_EQ(s.FieldOf(103, "document"), QStringLiteral("<none>"));  // a child object is no field
    EXPECT_FALSE(s.store->Field(999, QStringLiteral("_id")).has_value());
}

TEST(XmlScriptStore, TreeShape)
{
    Seeded s;
    EXPECT_EQ(s.store->Children(0), (std::vector<ObjectId>{1, 100}));
    EXPECT_EQ(s.store->Children(100), (std::vector<ObjectId>{101, 102, 103}));
    EXPECT_TRUE(s.store->Children(104).empty());
    EXPECT_TRUE(s.store->Children(999).empty());
    EXPECT_TRUE(s.store->IsFolder(103));
    EXPECT_FALSE(s.store->IsFolder(104));
    EXPECT_FALSE(s.store->IsFolder(999));
    EXPECT_EQ(s.store->FindByPath(QStringLiteral("settings.scripts.request_print")), std::optional<ObjectId>(80));
    EXPECT_FALSE(s.store->FindByPath(QStringLiteral("settings.scripts")) == std::optional<ObjectId>(80));
    EXPECT_FALSE(s.store->FindByPath(QStringLiteral("nowhere")).has_value());
}

TEST(XmlScriptStore, ObjectsWithoutAUsableIdAreLeftOut)
{
    XmlElement root(
        QStringLiteral("<objects>"
                       "<folder><_name>no id</_name><document><_id>5</_id></document></folder>"
                       "<folder><_id>abc</_id></folder>"
                       "<folder><_id>0</_id></folder>"
                       "<folder><_id>-3</_id></folder>"
                       "<folder><_id> 7 </_id><_code>a</_code><document><_id>8</_id></document></folder>"
                       "<document><_id>7</_id><_code>dup</_code><document><_id>9</_id></document></document>"
                       "<document><_id>10</_id><_path>custom.place</_path><document><_id>11</_id></document></document>"
                       "<other><_id>12</_id></other>"
                       "</objects>"));
    XmlScriptStore store(root);  // the "objects" element itself
    EXPECT_EQ(store.Count(), 4);
    EXPECT_EQ(store.Children(0), (std::vector<ObjectId>{7, 10}));
    EXPECT_EQ(store.Field(8, QStringLiteral("_path")), std::optional<QString>(QStringLiteral("a.8")));
    EXPECT_FALSE(store.Exists(9));
    EXPECT_EQ(store.Field(11, QStringLiteral("_path")), std::optional<QString>(QStringLiteral("custom.place.11")));
    EXPECT_EQ(store.FindByPath(QStringLiteral("custom.place")), std::optional<ObjectId>(10));
}

TEST(XmlScriptStore, StoreWithoutObjectsIsEmpty)
{
    XmlElement seed(
        QStringLiteral("<store><users><user><id>1</id><login>admin</login></user></users><folders></folders></store>"));
    XmlScriptStore store(seed);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(seed.Find(QStringLiteral("objects")), nullptr);  // nothing added while looking
    const ScriptResult r = RunScript(QStringLiteral("<root><foreach name=x path='*'><row/></foreach></root>"), store);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.text, QStringLiteral("<root></root>"));
}

// The store's own lists: folders and documents linked by "parent", sharing
// the id space with the nested objects.
const char* kFlatSeed = R"(<store>
<users><user><id>5</id><login>admin</login></user></users>
<folders>
 <folder><id>1</id><parent>0</parent><name>Site</name><code>site</code></folder>
 <folder><id>2</id><parent>1</parent><name>News</name></folder>
 <folder><id>3</id><parent>1</parent><name>About</name><_name>About us</_name></folder>
 <folder><id>4</id><parent>77</parent><name>Orphan</name></folder>
 <folder><id>6</id><parent>8</parent><name>Loop A</name></folder>
 <folder><id>8</id><parent>6</parent><name>Loop B</name></folder>
 <folder><id>1</id><parent>0</parent><name>Second with id 1</name></folder>
</folders>
<documents>
 <document><id>100</id><parent>2</parent><type>article</type><status>1</status><sort>1</sort><name>Welcome</name><fields><title>Welcome</title></fields></document>
 <document><id>101</id><parent>1000</parent><name>Under a nested folder</name></document>
 <document><id>1</id><parent>0</parent><name>Taken id</name></document>
</documents>
<objects>
 <folder><_id>1000</_id><_code>settings</_code><_name>Settings</_name></folder>
</objects>
</store>)";

TEST(XmlScriptStore, FlatListsOfTheServerStore)
{
    XmlElement seed(QString::fromUtf8(kFlatSeed));
    XmlScriptStore store(seed);
    EXPECT_EQ(store.Count(), 9);
    auto field = [&](ObjectId id, const char* name) {
        return store.Field(id, QString::fromLatin1(name)).value_or(QStringLiteral("<none>"));
    };
    EXPECT_EQ(store.Children(0), (std::vector<ObjectId>{1000, 1, 4, 6}));
    EXPECT_EQ(store.Children(1), (std::vector<ObjectId>{2, 3}));
    EXPECT_EQ(store.Children(6), (std::vector<ObjectId>{8}));  // the loop is cut at the first of it
    EXPECT_EQ(store.Children(1000), (std::vector<ObjectId>{101}));
    EXPECT_EQ(field(100, "_path"), QStringLiteral("site.2.100"));
    EXPECT_EQ(field(101, "_path"), QStringLiteral("settings.101"));
    EXPECT_EQ(field(4, "_parent_id"), QStringLiteral("0"));
    EXPECT_EQ(field(100, "_name"), QStringLiteral("Welcome"));  // the plain "name"
    EXPECT_EQ(field(3, "_name"), QStringLiteral("About us"));   // its own "_name" first
    EXPECT_EQ(field(100, "_type"), QStringLiteral("article"));
    EXPECT_EQ(field(100, "fields"), QStringLiteral("<title>Welcome</title>"));
    EXPECT_EQ(field(1, "_name"), QStringLiteral("Site"));  // the first with id 1
    EXPECT_TRUE(store.IsFolder(2));
    EXPECT_FALSE(store.IsFolder(100));
    EXPECT_FALSE(store.Exists(5));  // users are no objects

    const ScriptResult r = RunScript(
        QStringLiteral(
            "<root><foreach name=x path=\"1.*\" "
            "sort=\"_name\"><row><id><foreach[x]._id></id><name><foreach[x]._name></name></row></foreach></root>"),
        store);
    ASSERT_EQ(r.status, 1) << r.text.toStdString();
    EXPECT_EQ(r.text,
              QStringLiteral("<root><row><id>3</id><name>About us</name></row><row><id>2</id><name>News</name></row>"
                             "<row><id>100</id><name>Welcome</name></row></root>"));

    // Writes go into the record; a flat record keeps its id and parent.
    EXPECT_FALSE(store.CanSetField(100, QStringLiteral("id")));
    EXPECT_FALSE(store.CanSetField(100, QStringLiteral("parent")));
    ASSERT_TRUE(RunScript(QStringLiteral("<base[100]><#_url=\"/w.html\"#><#_name=\"Hello\"#>"), store).Ok());
    EXPECT_EQ(field(100, "_name"), QStringLiteral("Hello"));
    EXPECT_EQ(seed.Find(QStringLiteral("documents"))->children[0].Find(QStringLiteral("_url"))->text,
              QStringLiteral("/w.html"));
    // A new code moves the folder's subtree.
    store.SetField(2, QStringLiteral("code"), QStringLiteral("news"));
    EXPECT_EQ(field(100, "_path"), QStringLiteral("site.news.100"));
}

TEST(XmlScriptStore, WritesLandInTheTree)
{
    Seeded s;
    ASSERT_TRUE(s.store->CanSetField(102, QStringLiteral("_url")));
    s.store->SetField(102, QStringLiteral("_url"), QStringLiteral("/p & q"));
    s.store->SetField(102, QStringLiteral("_name"), QStringLiteral("Plan"));
    s.store->SetField(70, QStringLiteral("links"), QStringLiteral("none"));  // a field with children becomes text
    EXPECT_EQ(s.FieldOf(102, "_url"), QStringLiteral("/p & q"));
    EXPECT_EQ(s.FieldOf(102, "_name"), QStringLiteral("Plan"));
    EXPECT_EQ(s.FieldOf(70, "links"), QStringLiteral("none"));
    EXPECT_TRUE(
        s.root.ToString().contains(QStringLiteral("<document><_id>102</_id><_code>plan</_code><_name>Plan</"
                                                  "_name><_sort>10</_sort><_url>/p &amp; q</_url></document>")))
        << s.root.ToString().toStdString();
}

TEST(XmlScriptStore, NewCodeMovesTheSubtree)
{
    Seeded s;
    s.store->SetField(103, QStringLiteral("_code"), QStringLiteral("press"));
    EXPECT_EQ(s.FieldOf(104, "_path"), QStringLiteral("site.press.first"));
    EXPECT_EQ(s.store->FindByPath(QStringLiteral("site.press")), std::optional<ObjectId>(103));
    EXPECT_FALSE(s.store->FindByPath(QStringLiteral("site.news")).has_value());
}

TEST(XmlScriptStore, WhichFieldsCanBeSet)
{
    Seeded s;
    for (const char* name : {"_url", "_ctpl_id", "css", "a-b", "a.b", "_x1"})
        EXPECT_TRUE(s.store->CanSetField(101, QString::fromUtf8(name))) << name;
    for (const char* name : {"_id", "_parent_id", "_path", "folder", "document", "", "1a", "a b", "a<b", "-a"})
        EXPECT_FALSE(s.store->CanSetField(101, QString::fromUtf8(name))) << name;
    EXPECT_FALSE(s.store->CanSetField(999, QStringLiteral("_url")));
}

// A store that answers only the required questions, so the base class finds
// paths by walking.
class Forwarding : public ScriptStore {
public:
    explicit Forwarding(const ScriptStore& inner) : m_inner(inner) {}
    bool Exists(ObjectId id) const override { return m_inner.Exists(id); }
    std::vector<ObjectId> Children(ObjectId parent) const override { return m_inner.Children(parent); }
    bool IsFolder(ObjectId id) const override { return m_inner.IsFolder(id); }
    std::optional<QString> Field(ObjectId id, const QString& name) const override { return m_inner.Field(id, name); }
    bool CanSetField(ObjectId, const QString&) const override { return false; }
    void SetField(ObjectId, const QString&, const QString&) override {}

private:
    const ScriptStore& m_inner;
};

TEST(ScriptStoreBase, FindsPathsByWalking)
{
    Seeded s;
    Forwarding walking(*s.store);
    for (const char* path : {"settings", "settings.images.41", "site.news.first", "site.nothing", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(walking.FindByPath(QString::fromUtf8(path)), s.store->FindByPath(QString::fromUtf8(path)));
    }
    const ScriptResult r =
        RunScript(QStringLiteral("<foreach name=x path='site.news.$'><foreach[x]._name></foreach>"), walking);
    EXPECT_EQ(r.text, QStringLiteral("First news"));
    // A store that refuses assignments makes them errors.
    const ScriptResult refused = RunScript(QStringLiteral("<base[101]><#_url=1#>"), walking);
    EXPECT_EQ(refused.status, -1);
}

}  // namespace

namespace {
using namespace TestServer::Script;

// The sample objects answer every script a connection window sends when it
// opens, and the print script.
TEST(ScriptSampleSeed, AnswersTheScriptsOfAnOpeningWindow)
{
    XmlElement seed(TestSupport::ReadSourceFile(QStringLiteral("testserver/script/seed-objects.xml")));
    XmlScriptStore store(seed);
    ASSERT_GT(store.Count(), 15);
    const QString list = QStringLiteral(
        "<root><foreach name=x path=\"%1\" type=documents sort=\"_name\"><element><id><foreach[x]._id></id>"
        "<name><foreach[x]._name></name></element></foreach></root>");
    const QStringList scripts = {
        QStringLiteral("<root><foreach name=x path='settings.types.*'><row><_id><foreach[x].'_id'.xmlescape></_id>"
                       "<_subtypes><foreach[x].'_subtypes'.xmlescape></_subtypes></row></foreach></root>"),
        QStringLiteral("<root><foreach name=x path='settings.*' where='_path like "
                       "\"settings.images.%\"'><row><id><foreach[x]._id></id>"
                       "<image16x16><foreach[x].image16x16.xmlescape></image16x16></row></foreach></root>"),
        QStringLiteral("<root><foreach name=x "
                       "path='settings.mediablocks.*'><row><image_base64><foreach[x]._image->image48x48.xmlescape>"
                       "</image_base64></row></foreach></root>"),
        list.arg(QStringLiteral("settings.designtemplates.*")),
        list.arg(QStringLiteral("settings.contenttemplates.*")),
        list.arg(QStringLiteral("settings.statuses.*")),
        list.arg(QStringLiteral("settings.rolemaps.*")),
        list.arg(QStringLiteral("settings.publishpoints.*")),
        QStringLiteral(
            "<root><foreach name=x path=\"settings.links.$\" type=folders><link><name><foreach[x]._id></name>"
            "<links><foreach[x].links></links></link></foreach></root>"),
    };
    for (const QString& script : scripts) {
        SCOPED_TRACE(script.toStdString());
        const ScriptResult r = RunScript(script, store);
        ASSERT_EQ(r.status, 1) << r.text.toStdString();
        EXPECT_GT(XmlElement(r.text).ChildCount(), 0) << r.text.toStdString();
    }
    const ScriptResult print =
        RunScript(QStringLiteral(
                      "<set plugin:_id=1070><set script=<['settings.scripts.request_print']._dtpl>><var[script].eval>"),
                  store);
    EXPECT_EQ(print.text, QStringLiteral("<html><body><h1>Editors &amp; writers</h1></body></html>"));
}

// A failure's message is one line, so it can travel as a head line.
TEST(ScriptMessages, StayOnOneLine)
{
    XmlElement seed(TestSupport::ReadSourceFile(QStringLiteral("testserver/script/seed-objects.xml")));
    XmlScriptStore store(seed);
    const ScriptResult r =
        RunScript(QStringLiteral("<foreach name=x path='*' where=\"_id ==\r\nstatus=1\"></foreach>"), store);
    ASSERT_EQ(r.status, -1);
    EXPECT_FALSE(r.text.contains(u'\n'));
    EXPECT_FALSE(r.text.contains(u'\r'));
    EXPECT_TRUE(r.text.contains(QStringLiteral("_id ==  status=1"))) << r.text.toStdString();
}

}  // namespace
