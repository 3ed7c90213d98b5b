// The server's catalogues as a connection window loads them: document types,
// type pictures, media blocks by server version, the choice lists with their
// ten-minute cache, the users, and the list commands other modules send.
#include "Main/images/ImageCache.h"
#include "Main/server/ServerCatalogues.h"
#include "tests/Main/server/ServerTestSupport.h"
#include "Main/server/TypePictures.h"
#include "tests/support/WindowScripts.h"
#include <QBuffer>

namespace {

const QString kLarge = QStringLiteral("image48x48");
const QString kSmall = QStringLiteral("image16x16");

const QString kTypesScript = QString::fromUtf8(kDocumentTypesScript);
const QString kImagesScript = QString::fromUtf8(kTypeImagesScript);
const QString kBlocksScript = QString::fromUtf8(kMediaBlocksScript);

std::vector<int> Keys(const auto& map)
{
    std::vector<int> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

QStringList Names(const IdNameList& list)
{
    QStringList names;
    for (const IdNamePair& p : list) names << QString::number(p.id) + u':' + p.name;
    return names;
}

// The middle pixel of a picture of the store, drawn over white.
QColor MiddleOf(TypeImageSet& set, const QString& size)
{
    const QImage* image = set.images.GetImage(size, RGB(255, 255, 255), 0);
    return image ? image->pixelColor(image->width() / 2, image->height() / 2) : QColor();
}

class CatalogueTest : public ServerSessionTest {
protected:
    // A window's catalogues on a server of that version, with a clock the test sets.
    ServerCatalogues& Open(int version)
    {
        catalogues.SetSession(Connect(version));
        return catalogues;
    }

    std::int64_t now = 1'000'000;
    ServerCatalogues catalogues{[this] { return now; }};
};

TEST_F(CatalogueTest, WindowOpeningSendsTheThreeScriptsByteForByteAndReadsTheStore)
{
    ServerCatalogues& c = Open(106);
    c.LoadDocumentTypes();
    c.LoadTypeImages();
    c.LoadMediaBlocks();
    EXPECT_EQ(ScriptsSent(), (QStringList{kTypesScript, kImagesScript, kBlocksScript}));
    EXPECT_TRUE(boxes.empty());

    ASSERT_EQ(Keys(c.DocumentTypes), (std::vector<int>{1001, 1002, 1003, 1004}));
    const DocumentTypeInfo& section = c.DocumentTypes[1002];
    EXPECT_EQ(section.name, QStringLiteral("Section"));
    EXPECT_EQ(section.image, 1020);
    EXPECT_EQ(section.defaultSubtype, 1001);
    EXPECT_EQ(section.subtypes, (std::vector<int>{1001, 1002}));
    EXPECT_TRUE(c.DocumentTypes[1001].subtypes.empty());

    // The store's two image records (blue, green), then the built-in ones.
    ASSERT_EQ(Keys(c.TypeImages), (std::vector<int>{0, 1, 1020, 1021}));
    EXPECT_EQ(c.TypeImages[1020].name, QStringLiteral("Section picture"));
    EXPECT_EQ(MiddleOf(c.TypeImages[1020], kLarge), QColor(40, 110, 200));
    EXPECT_EQ(MiddleOf(c.TypeImages[1021], kSmall), QColor(60, 160, 80));
    EXPECT_EQ(c.TypeImages[0].name, QStringLiteral("Folder"));
    EXPECT_EQ(c.TypeImages[1].name, QStringLiteral("Document"));
    for (int id : {0, 1}) {
        const QImage* large = c.TypeImages[id].images.GetImage(kLarge, RGB(255, 255, 255), 0);
        const QImage* small = c.TypeImages[id].images.GetImage(kSmall, RGB(255, 255, 255), 0);
        ASSERT_TRUE(large && small) << id;
        EXPECT_EQ(large->size(), QSize(48, 48));
        EXPECT_EQ(*small, ImageEntry::Render(Main::DrawBuiltInTypePicture(id, 16), RGB(255, 255, 255), 0));
    }

    ASSERT_EQ(Keys(c.MediaBlocks), (std::vector<int>{860, 861, 1030}));
    const MediaBlockInfo& quote = c.MediaBlocks[1030];
    EXPECT_EQ(quote.name, QStringLiteral("Quote"));
    EXPECT_EQ(quote.image, 1021);
    XmlElement row(quote.row);
    EXPECT_EQ(row.Value(QStringLiteral("inline")), QStringLiteral("on"));
    // The block's picture is the 48 x 48 one of its image record.
    QString recordPicture;
    XmlElement records(Main::ExecuteServerScript(c.Session(), kImagesScript));
    for (XmlElement& r : records.children)
        if (r.Value(QStringLiteral("id")) == QLatin1String("1021")) recordPicture = r.Value(kLarge);
    EXPECT_FALSE(recordPicture.isEmpty());
    EXPECT_EQ(row.Value(QStringLiteral("image_base64")), recordPicture);
}

TEST_F(CatalogueTest, ServerVersionDecidesWhereTypesAndMediaBlocksComeFrom)
{
    struct Case {
        int version;
        std::vector<int> types;
        std::vector<int> mediaBlocks;
        QStringList scripts;
    };
    // clang-format off
    const Case cases[] = {
        {104, {0, 1}, {}, {kImagesScript}},
        {105, {1001, 1002, 1003, 1004}, {}, {kTypesScript, kImagesScript}},
        {106, {1001, 1002, 1003, 1004}, {860, 861, 1030}, {kTypesScript, kImagesScript, kBlocksScript}},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        ServerCatalogues& c = Open(k.version);
        ASSERT_EQ(c.Session().serverVersion, k.version);
        c.LoadDocumentTypes();
        c.LoadTypeImages();
        c.LoadMediaBlocks();
        EXPECT_EQ(Keys(c.DocumentTypes), k.types);
        EXPECT_EQ(Keys(c.MediaBlocks), k.mediaBlocks);
        EXPECT_EQ(ScriptsSent(), k.scripts);
    }
    // The built-in types of an old server.
    Open(104).LoadDocumentTypes();
    const DocumentTypeInfo& folder = catalogues.DocumentTypes[0];
    EXPECT_EQ(folder.name, QStringLiteral("Folder"));
    EXPECT_EQ(folder.image, 0);
    EXPECT_EQ(folder.defaultSubtype, 1);
    EXPECT_EQ(folder.subtypes, (std::vector<int>{0, 1}));
    const DocumentTypeInfo& document = catalogues.DocumentTypes[1];
    EXPECT_EQ(document.name, QStringLiteral("Document"));
    EXPECT_EQ(document.image, 1);
    EXPECT_EQ(document.defaultSubtype, 1);
    EXPECT_TRUE(document.subtypes.empty());
}

TEST_F(CatalogueTest, TypeRowsAreReadByPositionWithLenientNumbers)
{
    ServerCatalogues& c = Open(106);
    AnswerNextScript(QStringLiteral(
        "<root><element><_id>12abc</_id><_name>News &amp; &lt;Notes&gt;</_name><_image>7</_image>"
        "<_subtypes>3,,5,</_subtypes><_default_subtype> -2x</_default_subtype><_links>a,b</_links>"
        "<_plugin>Mirevo</_plugin></element>"
        "<row><_name>without id</_name></row><row><_id>abc</_id></row><item><_id>+4</_id></item></root>"));
    c.LoadDocumentTypes();
    ASSERT_EQ(Keys(c.DocumentTypes), (std::vector<int>{4, 12}));
    const DocumentTypeInfo& news = c.DocumentTypes[12];
    EXPECT_EQ(news.name, QStringLiteral("News & <Notes>"));
    EXPECT_EQ(news.image, 7);
    EXPECT_EQ(news.subtypes, (std::vector<int>{3, 5}));
    EXPECT_EQ(news.defaultSubtype, -2);
    EXPECT_EQ(news.links, QStringLiteral("a,b"));
    EXPECT_EQ(news.plugin, QStringLiteral("Mirevo"));
    EXPECT_TRUE(c.DocumentTypes[4].subtypes.empty());
    EXPECT_TRUE(c.DocumentTypes[4].name.isEmpty());
}

TEST_F(CatalogueTest, MediaBlockRowsWithoutIdAreSkippedAndRowsKeptAsReceived)
{
    ServerCatalogues& c = Open(106);
    const QString kept = QStringLiteral("<element><_id>9</_id><_name>Box</_name><css>b{}</css></element>");
    AnswerNextScript(QStringLiteral("<root>") + kept +
                     QStringLiteral("<row><_name>without id</_name></row><row><_id>0</_id></row></root>"));
    c.LoadMediaBlocks();
    ASSERT_EQ(Keys(c.MediaBlocks), std::vector<int>{9});
    EXPECT_EQ(c.MediaBlocks[9].name, QStringLiteral("Box"));
    EXPECT_EQ(c.MediaBlocks[9].image, 0);
    EXPECT_EQ(c.MediaBlocks[9].row, kept);
}

TEST_F(CatalogueTest, BuiltInPicturesReplaceServerRecordsAndBadPicturesAreLeftOut)
{
    ServerCatalogues& c = Open(106);
    const QString red = [] {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QString::fromLatin1(bytes.toBase64());
    }();
    QString wrapped = red;
    for (qsizetype at = 20; at < wrapped.size(); at += 22) wrapped.insert(at, QStringLiteral("\r\n"));
    AnswerNextScript(QStringLiteral("<root>"
                                    "<row><id>1</id><name>Server document</name><image16x16>%1</image16x16></row>"
                                    "<row><id>5</id><name>Broken</name><image48x48>@@no base64@@</image48x48>"
                                    "<image16x16>AAAA</image16x16></row>"
                                    "<row><id>0x9</id><name>Zero</name><image16x16>%1</image16x16></row>"
                                    "<row><id>7</id><name>Wrapped</name><image16x16>%2</image16x16></row>"
                                    "</root>")
                         .arg(red, wrapped));
    c.LoadTypeImages();
    ASSERT_EQ(Keys(c.TypeImages), (std::vector<int>{0, 1, 5, 7}));
    // Base64 wrapped in lines, as mail-style encoders write it, is the same picture.
    EXPECT_EQ(MiddleOf(c.TypeImages[7], kSmall), QColor(Qt::red));
    EXPECT_EQ(c.TypeImages[1].name, QStringLiteral("Document"));
    EXPECT_NE(MiddleOf(c.TypeImages[1], kSmall), QColor(Qt::red));
    // Row "0x9" is type 0, read like any other, then replaced by the folder.
    EXPECT_EQ(c.TypeImages[0].name, QStringLiteral("Folder"));
    EXPECT_NE(MiddleOf(c.TypeImages[0], kSmall), QColor(Qt::red));

    TypeImageSet& broken = c.TypeImages[5];
    EXPECT_EQ(broken.name, QStringLiteral("Broken"));
    EXPECT_FALSE(broken.images.Contains(kLarge));                               // not base64: nothing loaded
    EXPECT_EQ(broken.images.GetImage(kSmall, RGB(255, 255, 255), 0), nullptr);  // base64, but no picture
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CatalogueTest, RefusedScriptLeavesTheCatalogueEmptyWithOneBox)
{
    ServerCatalogues& c = Open(106);
    RefuseNextScript(QStringLiteral("types are being edited"));
    c.LoadDocumentTypes();
    EXPECT_TRUE(c.DocumentTypes.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, QStringLiteral("The script failed"));
    EXPECT_EQ(boxes[0].details, QStringLiteral("types are being edited"));
}

TEST_F(CatalogueTest, StatusesAreFetchedOncePerTenMinutesAndStartWithNoStatus)
{
    ServerCatalogues& c = Open(106);
    const QStringList statuses{"0:(no status)", "1060:Draft", "1061:Published"};
    EXPECT_EQ(Names(c.GetList(ListKind::Statuses)), statuses);
    now += 600;
    EXPECT_EQ(Names(c.GetList(ListKind::Statuses)), statuses);
    EXPECT_EQ(ScriptsSent().size(), 1);
    now += 1;
    EXPECT_EQ(Names(c.GetList(ListKind::Statuses)), statuses);
    EXPECT_EQ(ScriptsSent().size(), 2);

    // A change in the statuses folder drops the list: the next use asks again.
    c.listCache.Invalidate(ListKind::Statuses);
    EXPECT_EQ(Names(c.GetList(ListKind::Statuses)), statuses);
    EXPECT_EQ(ScriptsSent().size(), 3);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CatalogueTest, FailedListFetchShowsABoxAndIsAskedAgainNextTime)
{
    ServerCatalogues& c = Open(106);
    RefuseNextScript(QStringLiteral("statuses are locked"));
    EXPECT_EQ(Names(c.GetList(ListKind::Statuses)), QStringList{"0:(no status)"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, QStringLiteral("The script failed"));
    EXPECT_EQ(boxes[0].details, QStringLiteral("statuses are locked"));

    EXPECT_EQ(Names(c.GetList(ListKind::Statuses)), (QStringList{"0:(no status)", "1060:Draft", "1061:Published"}));
    c.GetList(ListKind::Statuses);
    EXPECT_EQ(ScriptsSent().size(), 2);
    EXPECT_EQ(boxes.size(), 1u);
}

// A list is only read: one whose read met an expired key is asked for once
// more, the session logging in again before it goes out; a second -3 fails
// like any refusal, with the box and nothing kept.
TEST_F(CatalogueTest, AListWhoseReadMetAnExpiredKeyIsAskedForOnceMore)
{
    ServerCatalogues& c = Open(106);
    const QStringList statuses{"0:(no status)", "1060:Draft", "1061:Published"};
    const auto refuse = [this] {
        server.EnqueueFor(QStringLiteral("quorscript"), TestServer::ReplyPlan::Status(-3, QStringLiteral("expired")));
    };
    struct Case {
        const char* name;
        std::function<void()> end;
        QStringList names;
        int boxes;
    };
    const Case cases[] = {
        {"the key expired", [this] { server.ExpireAllSessions(); }, statuses, 0},
        {"-3 once, the key alive", refuse, statuses, 0},
        {"-3 again after the new login",
         [&] {
             refuse();
             refuse();
         },
         {"0:(no status)"},
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.listCache.Invalidate(ListKind::Statuses);
        server.ClearLog();
        boxes.clear();
        k.end();
        EXPECT_EQ(Names(c.GetList(ListKind::Statuses)), k.names);
        EXPECT_EQ(Actions(), (QStringList{"quorscript", "challenge", "login", "quorscript"}));
        ASSERT_EQ(int(boxes.size()), k.boxes);
        if (k.boxes) {
            EXPECT_EQ(boxes[0].details, QStringLiteral("expired"));
        }
    }
}

TEST_F(CatalogueTest, ListRowsKeepIdZeroAndReadLenientIds)
{
    ServerCatalogues& c = Open(106);
    AnswerNextScript(
        QStringLiteral("<root><element><id>12abc</id><name>A &amp; B</name></element>"
                       "<row><name>no id</name></row></root>"));
    EXPECT_EQ(Names(c.GetList(ListKind::DesignTemplates)), (QStringList{"12:A & B", "0:no id"}));
    // Kinds without a session command are never asked for.
    EXPECT_TRUE(c.GetList(3).empty());
    EXPECT_EQ(Actions(), QStringList{"quorscript"});
}

TEST_F(CatalogueTest, ListCommandsOfOtherModulesAreAnsweredFromTheLists)
{
    ServerCatalogues& c = Open(106);
    struct Case {
        const char16_t* command;
        QStringList names;
    };
    // clang-format off
    const Case cases[] = {
        {u"GetDesignTemplates", {"1040:Page"}},
        {u"GetContentTemplates", {"1050:Article form"}},
        {u"GetPublishPoints", {"1080:Local"}},
        {u"GetStatuses", {"0:(no status)", "1060:Draft", "1061:Published"}},
        {u"GetRolemaps", {"1070:Editors & writers"}},
        {u"GetCodepages", {"1251:windows-1251", "65001:utf-8"}},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(QString::fromUtf16(k.command).toStdString());
        IdNameList list{{99, QStringLiteral("stale")}};
        DataStruct in = MakeCommand(k.command);
        in.value = 5;
        in.payload = &list;
        DataStruct out = MakeCommand(u"untouched");
        EXPECT_EQ(Main::AnswerCatalogueCommand(c, &in, &out), 1);
        EXPECT_EQ(Names(list), k.names);
        EXPECT_TRUE(out.Is(k.command));
        EXPECT_EQ(out.payload, &list);
        EXPECT_EQ(out.value, 5);
    }
    EXPECT_EQ(Actions(),
              (QStringList{"quorscript", "quorscript", "quorscript", "quorscript", "quorscript", "getCodepages"}));

    DataStruct other = MakeCommand(u"GetStatusesList");
    DataStruct out = MakeCommand(u"untouched");
    EXPECT_EQ(Main::AnswerCatalogueCommand(c, &other, &out), 0);
    EXPECT_TRUE(out.Is(u"untouched"));
}

TEST_F(CatalogueTest, UsersAndGroupsComeWithNamesAsMissingLogins)
{
    ServerCatalogues& c = Open(106);
    const UserListMap users = c.LoadUserList();
    EXPECT_EQ(Actions(), QStringList{"readUserList"});
    EXPECT_TRUE(server.LastRequest().request.Values(QStringLiteral("type")).isEmpty());  // both kinds
    ASSERT_EQ(Keys(users), (std::vector<int>{1, 2, 10, 11}));
    EXPECT_EQ(users.at(1).login, QStringLiteral("admin"));
    EXPECT_EQ(users.at(1).name, QStringLiteral("Administrator"));
    EXPECT_EQ(users.at(1).type, QStringLiteral("user"));
    EXPECT_EQ(users.at(10).login, QStringLiteral("Editors"));
    EXPECT_EQ(users.at(10).type, QStringLiteral("group"));
    EXPECT_EQ(Keys(c.UserList), Keys(users));

    // Other modules get the reply text as it came.
    QString text;
    DataStruct in = MakeCommand(u"GetUsers");
    in.payload = &text;
    EXPECT_EQ(Main::AnswerCatalogueCommand(c, &in, nullptr), 1);
    EXPECT_EQ(text, c.userListText);
    EXPECT_EQ(XmlElement(text).ChildCount(), 4);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CatalogueTest, RefusedUserListShowsItsBoxAndKeepsTheMessageAsText)
{
    ServerCatalogues& c = Open(106);
    server.EnqueueFor(QStringLiteral("readUserList"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no rights")));
    EXPECT_TRUE(c.LoadUserList().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, QStringLiteral("No users"));
    EXPECT_EQ(boxes[0].details, QStringLiteral("no rights"));
    EXPECT_EQ(c.GetUsers(), QStringLiteral("no rights"));
}

}  // namespace
