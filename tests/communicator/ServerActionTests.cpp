// The server actions of a session: the request text each command sends, the
// reply copied into the caller's record and strings, uploads and plain fetches.
#include "tests/communicator/CommFixture.h"
#include "communicator/CommLogin.h"
#include "communicator/ServerActions.h"
#include "bus/CommRecords.h"
#include "bus/PageRows.h"
#include <optional>
#include "tests/support/TestSupport.h"
#include <QFile>
#include <QRandomGenerator>
#include <set>

namespace {

// The request lines as the server logged them, without the transport's own
// (payload lengths, session key).
QString RequestLines(const LoggedRequest& r)
{
    QStringList lines;
    for (const auto& [k, v] : r.request.lines) {
        if (k == QLatin1String("packed-length") || k == QLatin1String("raw-length") || k == QLatin1String("userkey"))
            continue;
        lines << k + QLatin1Char('=') + v;
    }
    return lines.join(QLatin1Char('\n'));
}

class ServerActionTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        handle = Open();
        // Logged in already: no login runs before the actions.
        LogIn(handle);
    }

    // Written as {command, value, ...}: the fields a case leaves out are zero or empty.
    struct Call {
        Call(const char16_t* c, int v = 0, int v2 = 0, std::intptr_t ctx = 0, QString t = {})
            : command(c), value(v), value2(v2), context(ctx), text(std::move(t))
        {}
        const char16_t* command;
        int value = 0;
        int value2 = 0;
        std::intptr_t context = 0;
        QString text;  // the payload string
    };
    // Sends a command with a payload string; out starts as a marker record.
    DataStruct Send(const Call& c, QString& text, void* payload = nullptr, void* outPayload = nullptr)
    {
        DataStruct in = MakeCommand(c.command);
        in.value = c.value;
        in.value2 = c.value2;
        in.context = c.context;
        in.payload = payload ? payload : &text;
        DataStruct out = MakeCommand(u"untouched");
        out.value = 12345;
        out.payload = outPayload;
        HostBus::BusSend(handle, &in, &out);
        return out;
    }

    BusHandle handle = 0;
};

QString Md5(const QString& text) { return TestMd5(text.toUtf8()); }

TEST_F(ServerActionTest, EveryCommandSendsItsRequestText)
{
    struct Case {
        Call call;
        QString lines;    // the request text
        QString payload;  // the unpacked payload the server received
    };
    const QString script = [](const char* path) {
        return QStringLiteral(
                   "<root><foreach name=x path=\"%1\" type=documents sort=\"_name\"><element><id>"
                   "<foreach[x]._id></id><name><foreach[x]._name></name></element></foreach></root>")
            .arg(QLatin1String(path));
    }("settings.statuses.*");
    // clang-format off
    const std::vector<Case> cases = {
        // Read commands.
        {{u"ReadDocument", 0}, "action=readDocument", ""},
        {{u"ReadDocument", 7}, "action=readDocument\nid=7", ""},
        {{u"ReadUser", 3}, "action=readUser\nid=3", ""},
        {{u"ReadTree", 0}, "action=readTreeXml", ""},
        {{u"GetRevisionList", 5}, "action=getRevisionList\nid=5", ""},
        {{u"ReadCacheTableList", 9}, "action=readCacheTableList", ""},
        {{u"ReadTagsTableList", 9}, "action=readTagsTableList", ""},
        {{u"ReadAllGroups"}, "action=readAllGroups", ""},
        {{u"GetCodepagesList"}, "action=getCodepages", ""},
        {{u"ReadRules", 4, 8}, "action=readRules\ndocument_id=8\nid=4", ""},
        {{u"ReadRules", 4, 0}, "action=readRules\nid=4", ""},
        // Special commands.
        {{u"GetMessages", 3}, "action=getMessages", ""},
        {{u"DeleteMessages", 0, 0, 0, "11,12"}, "action=deleteMessage\nid=11,12", ""},
        {{u"ReadProfile"}, "action=readProfile", ""},
        {{u"UnblockTransaction", 5, 9}, "action=unblock\nblockId=9\nid=5\nid=5", ""},
        {{u"UnblockTransaction", 0, 9}, "action=unblock\nblockId=9\nid=0", ""},
        {{u"GetTemplateData", 3, 1}, "action=getTemplateData\nid=3\ntemplate=_dtpl\nid=3", ""},
        {{u"GetTemplateData", 0, 0}, "action=getTemplateData\nid=0\ntemplate=_ctpl", ""},
        {{u"ReadDesignTemplate", 2, 1}, "action=readDesignTemplate\nblock=yes\nid=2", ""},
        {{u"ReadContentTemplate", 2, 0}, "action=readContentTemplate\nblock=no\nid=2", ""},
        {{u"ReadContentTemplateExt", 4, 1}, "action=readContentTemplateExt\nid=4", ""},
        {{u"CreateDocument", 3, 0, 0, "<doc><name>New</name></doc>"}, "action=createDocument",
         "<doc><name>New</name></doc>"},
        {{u"PublishDocument", 3, 1, 2}, "action=publishDocument\nnotify=1\nmode=2\nid=3", ""},
        {{u"PublishDocument", 3}, "action=publishDocument\nid=3", ""},
        {{u"CreateCacheTable", 0, 0, 0, "<def><type>rows</type><name>cache1</name></def>"},
         "action=createCacheTable\ntype=rows\nrebuild_path=\nname=cache1", ""},
        {{u"CreateTagsTable", 0, 0, 0, "<def><name>tags</name></def>"},
         "action=createTagsTable\nid=s\nrebuild_path=\nname=tags", ""},
        {{u"CreateUser", 1, 0, 0, "<user><name>Ed</name></user>"}, "action=createUser\ntype=group",
         "<user><name>Ed</name></user>"},
        {{u"WriteUser", 6, 0, 0, "<user><name>Ed</name></user>"}, "action=writeUser\nid=6",
         "<user><name>Ed</name></user>"},
        {{u"ReadUserList", 0, 0, 0, "users"}, "action=readUserList\ntype=users", ""},
        {{u"ReadUserList", 0, 0, 0, "groups"}, "action=readUserList\ntype=groups", ""},
        {{u"ReadUserList", 0, 0, 0, "all"}, "action=readUserList", ""},
        {{u"SearchDocuments", 0, 0, 0, "<q><words>red car</words></q>"},
         "action=searchDocuments\nmode=all\nfields=\nwords=red car", ""},
        {{u"SearchDocuments", 0, 0, 0, "<q><mode>any</mode><fields>_name</fields><words>x</words></q>"},
         "action=searchDocuments\nmode=any\nfields=_name\nwords=x", ""},
        {{u"ReadGridList", 3}, "action=readGridList\nid=3", ""},
        {{u"CreateGrid", 3}, "action=createGrid\nid=3\nid=3", ""},
        {{u"CreateGrid", 0}, "action=createGrid", ""},
        {{u"ReadGrid", 5}, "action=readGridXml\nid=5", ""},
        {{u"ReadGrid", 5, 0, 0, "<r><from>1</from><count>20</count></r>"},
         "action=readGridXml\nfrom=1\ncount=20\nid=5", ""},
        {{u"ReadGridHeader", 2}, "action=readGridHeader\nid=2", ""},
        {{u"ReadGridHeaderData", 2}, "action=readGridHeaderData\nid=2", ""},
        {{u"MoveDocument", 3, 4}, "action=moveDocument\nfrom=3\nto=4\nsort=_sort", ""},
        {{u"MoveDocument", 3, 4, 0, "_name"}, "action=moveDocument\nfrom=3\nto=4\nsort=_name", ""},
        {{u"GetStatusesList"}, "action=quorscript", script},
        {{u"GetDesignTemplatesList"}, "action=quorscript",
         QString(script).replace("settings.statuses.*", "settings.designtemplates.*")},
        {{u"GetContentTemplatesList"}, "action=quorscript",
         QString(script).replace("settings.statuses.*", "settings.contenttemplates.*")},
        {{u"GetRolemapsList"}, "action=quorscript",
         QString(script).replace("settings.statuses.*", "settings.rolemaps.*")},
        {{u"GetPublishPointsList"}, "action=quorscript",
         QString(script).replace("settings.statuses.*", "settings.publishpoints.*")},
        // Write commands.
        {{u"WriteDesignTemplate", 2, 1, 0, "tpl"}, "action=writeDesignTemplate\nunblock=yes\nid=2", "tpl"},
        {{u"WriteContentTemplate", 2, 0, 0, "tpl"}, "action=writeContentTemplate\nunblock=no\nid=2", "tpl"},
        {{u"WriteDocument", 7, 1, 0, "doc"}, "action=writeDocument\nunblock=yes\nnocheck=no\nid=7", "doc"},
        {{u"WriteDocument", 7, 0, 1, "doc"}, "action=writeDocument\nunblock=no\nnocheck=yes\nid=7", "doc"},
        {{u"ForceUnblockDocument", 5}, "action=forceUnblockDocument\nid=5\nid=5", ""},
        {{u"ForceUnblockDocument", 0}, "action=forceUnblockDocument", ""},
        {{u"GetValidStatuses", 12}, "action=getValidStatuses\nid=12\nid=12", ""},
        {{u"GetValidStatuses", 0}, "action=getValidStatuses\nid=0", ""},
        {{u"DeleteDocument", 3, 0, 1}, "action=deleteDocument\ntarget=recyclebin\nhtmlonly=1\nid=3", ""},
        {{u"DeleteDocument", 3, 1, 0}, "action=deleteDocument\nid=3", ""},
        {{u"DeleteDocumentList", 3, 0, 0, "1,2"}, "action=deleteDocumentList\ntarget=recyclebin", "1,2"},
        {{u"UndeleteDocumentList", 0, 0, 0, "1,2"}, "action=undeleteDocumentList", "1,2"},
        {{u"CopyDocuments", 9, 0, 0, "<copy/>"}, "action=copyDocuments\nparent=9", "<copy/>"},
        {{u"CopyDocuments", 0, 0, 0, "<copy/>"}, "action=copyDocuments\nparent=0", "<copy/>"},
        {{u"WriteGridHeader", 4, 0, 0, "h"}, "action=writeGridHeader\nid=4", "h"},
        {{u"WriteGridHeaderData", 4, 0, 0, "h"}, "action=writeGridHeaderData\nid=4", "h"},
        {{u"WriteGridHeaderSize", 4, 0, 0, "h"}, "action=writeGridHeaderSize\nid=4", "h"},
        {{u"DeleteGrid", 4, 0, 0, "ignored"}, "action=deleteGrid\nid=4\nid=4", ""},
        {{u"DeleteUser", 4, 0, 0, "ignored"}, "action=deleteUser\ntarget=recyclebin\nid=4", ""},
        {{u"DeleteUser", 4, 1}, "action=deleteUser\nid=4", ""},
        {{u"WriteRules", 4, 0, 0, "rules"}, "action=writeRules", "rules"},
        {{u"MoveDocumentExt", 4, 0, 0, "m"}, "action=moveDocumentExt", "m"},
        {{u"CreateRevision", 4, 0, 0, "r"}, "action=createRevision", "r"},
        {{u"RestoreDocuments", 4, 0, 0, "r"}, "action=restoreDocuments", "r"},
        // Status commands.
        {{u"UnblockDocumentFields", 3, 0, 0, "a,b"}, "action=unblockDocumentFields\nfields=a,b\nid=3", ""},
        {{u"UnblockContentTemplate", 0}, "action=unblockContentTemplate\nid=0", ""},
        {{u"UndeleteDocument", 3}, "action=undeleteDocument\nid=3", ""},
        {{u"SetDocumentStatus", 3, 2}, "action=setDocumentStatus\nid=3\nstatus=2", ""},
        {{u"SwapDocuments", 1, 2}, "action=swapDocuments\nid1=1\nid2=2", ""},
        {{u"DeleteCacheTable", 0, 0, 0, "cache1"}, "action=deleteCacheTable\nname=cache1", ""},
        {{u"DeleteTagsTable", 0, 0, 0, "tags"}, "action=deleteTagsTable\nname=tags", ""},
        {{u"CheckTreeStructure"}, "action=checkTreeStructure", ""},
        {{u"RepairTreeStructure"}, "action=repairTreeStructure", ""},
        // Exchange commands.
        {{u"ReadContentTemplateParsed", 3, 0, 0, "in"}, "action=readContentTemplateParsed\nid=3", "in"},
        {{u"PublishDocumentList", 0, 1, 0, "1,2"}, "action=publishDocumentList\nnotify=1", "1,2"},
        {{u"PublishDocumentList", 0, 0, 2, "1,2"}, "action=publishDocumentList\nmode=2", "1,2"},
        {{u"ReadLogs", 0, 0, 0, "q"}, "action=readLogs", "q"},
    };
    // clang-format on
    server.SetDefaultPlan(ReplyPlan::Status(1));
    std::set<QString> covered;
    for (const Case& c : cases) {
        const QString command = QString::fromUtf16(c.call.command);
        SCOPED_TRACE(command.toStdString() + " " + c.lines.toStdString());
        covered.insert(command);
        app->FindSession(handle)->SetCachedProfile(QString());
        server.ClearLog();
        QString text = c.call.text;
        Send(c.call, text);
        ASSERT_EQ(server.RequestCount(), 1);
        const LoggedRequest got = server.LastRequest();
        EXPECT_EQ(RequestLines(got), c.lines);
        EXPECT_EQ(QString::fromUtf8(got.request.payload), c.payload);
        EXPECT_FALSE(got.request.payloadBroken);
        EXPECT_EQ(got.Value(QStringLiteral("userkey")), UserKey(handle));
    }
    // Every command of the table is here, except those tested on their own.
    const std::set<QString> elsewhere = {"Get", "GetFile", "WriteProfile", "UploadFile", "RequestServerPlugin"};
    for (const QString& command : ServerActions::Commands())
        if (!elsewhere.count(command)) {
            EXPECT_TRUE(covered.count(command)) << command.toStdString();
        }
}

TEST_F(ServerActionTest, RepliesReachTheCallersRecordAndString)
{
    using Head = std::vector<std::pair<QString, QString>>;
    auto plan = [](int status, Head head, QByteArray payload = {}, QString verbose = {}) {
        ReplyPlan p = ReplyPlan::Data(payload, status);
        p.head = std::move(head);
        p.statusVerbose = std::move(verbose);
        return p;
    };
    struct Case {
        const char* name;
        Call call;
        ReplyPlan reply;
        int value;
        int value2;
        QString text;  // the payload string afterwards
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"new document: id and valid statuses", {u"CreateDocument", 0, 0, 0, "<doc/>"},
         plan(1, {{"id", "42"}, {"validStatuses", "1,2,5"}}), 1, 42, "1,2,5"},
        {"new document refused: status twice and the message", {u"CreateDocument", 0, 0, 0, "<doc/>"},
         plan(-2, {}, {}, "no rights here"), -2, -2, "no rights here"},
        {"grid header: the default column", {u"ReadGridHeader", 2}, plan(1, {{"default", "3"}}, "<hdr/>"), 1, 3,
         "<hdr/>"},
        {"grid header without a default", {u"ReadGridHeaderData", 2}, plan(-4, {}, "<hdr/>"), -4, 0, "<hdr/>"},
        {"grid rows with -4 count as 1", {u"ReadGrid", 5}, plan(-4, {}, "<rows/>"), 1, 0, "<rows/>"},
        {"grid rows refused: -1 and the message", {u"ReadGrid", 5}, plan(-7, {}, {}, "no grid"), -1, 0, "no grid"},
        {"grid list: the id", {u"ReadGridList", 3}, plan(1, {{"id", "17"}}, "<list/>"), 17, 0, "<list/>"},
        {"grid list refused: the status", {u"ReadGridList", 3}, plan(-5, {}, {}, "gone"), -5, 0, "gone"},
        {"new grid: the id", {u"CreateGrid", 3}, plan(1, {{"id", "18"}}), 18, 0, ""},
        {"template blocked: the block id", {u"ReadDesignTemplate", 2, 1}, plan(1, {{"blockId", "8"}}, "tpl"), 1, 8,
         "tpl"},
        {"template with -4: no block id", {u"ReadContentTemplate", 2, 1}, plan(-4, {{"blockId", "8"}}, "tpl"), -4,
         0, "tpl"},
        {"unblock: the valid statuses", {u"UnblockTransaction", 5, 9}, plan(1, {{"validStatuses", "3,4"}}), 1, 0,
         "3,4"},
        {"search: the ids", {u"SearchDocuments", 0, 0, 0, "<q/>"}, plan(1, {{"ids", "1,2,3"}}), 1, 0, "1,2,3"},
        {"new user: the id", {u"CreateUser", 0, 0, 0, "<user/>"}, plan(1, {{"id", "77"}}), 77, 0, "<user></user>"},
        {"new user refused: the status", {u"CreateUser", 0, 0, 0, "<user/>"}, plan(-2, {}, {}, "taken"), -2, 0,
         "<user></user>"},
        {"user written: the record as sent", {u"WriteUser", 6, 0, 0, "<user/>"}, plan(1, {}), 1, 0, "<user></user>"},
        {"user write refused: the server's words", {u"WriteUser", 0, 0, 0, "<root><_id>0</_id></root>"},
         plan(-2, {}, {}, "too short"), -2, 0, "too short"},
        {"read refused: the server's text", {u"ReadDocument", 9}, plan(-2, {}, {}, "no such document"), -2, 0,
         "no such document"},
        {"write: the valid statuses", {u"WriteDocument", 9, 0, 0, "<doc/>"}, plan(1, {{"validStatuses", "2"}}), 1,
         0, "2"},
        {"write refused: the message", {u"WriteDocument", 9, 0, 0, "<doc/>"}, plan(-9, {}, {}, "locked by Ann"), -9,
         0, "locked by Ann"},
        {"status refused: the message", {u"SetDocumentStatus", 9, 2}, plan(-2, {}, {}, "not allowed"), -2, 0,
         "not allowed"},
        {"status done: the string emptied", {u"SetDocumentStatus", 9, 2, 0, "old"}, plan(1, {}, {}, "fine"), 1, 0,
         ""},
        {"status message discarded", {u"SwapDocuments", 9, 3, 0, "kept"}, plan(-2, {}, {}, "why"), -2, 0,
         "kept"},
        {"restore refused: the message", {u"UndeleteDocument", 9, 0, 0, ""}, plan(-2, {}, {}, "why"), -2, 0,
         "why"},
        {"exchange: the reply text", {u"ReadLogs", 0, 0, 0, "q"}, plan(1, {}, "<logs/>"), 1, 0, "<logs/>"},
        {"script list: the reply", {u"GetStatusesList"}, plan(1, {}, "<root/>"), 1, 0, "<root/>"},
        {"script list refused: the message", {u"GetRolemapsList"}, plan(-2, {}, {}, "bad script"), -2, 0,
         "bad script"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Enqueue(c.reply);
        QString text = c.call.text;
        const DataStruct out = Send(c.call, text);
        EXPECT_EQ(out.value, c.value);
        EXPECT_EQ(out.value2, c.value2);
        EXPECT_EQ(out.Command(), QString()) << "a fresh reply record";
        EXPECT_EQ(out.payload, &text);
        EXPECT_EQ(text, c.text);
    }
}

// The session keeps nothing of a reply once its command has returned: a large
// list page or log lives only as long as its reader holds it, and the reader
// can cut it in place without a copy being made first.
TEST_F(ServerActionTest, AReplysTextIsTheCallersAlone)
{
    const QByteArray rows = "<root><data><row>1</row><row>2</row></data></root>";
    struct Case {
        const char* name;
        Call call;
        ReplyPlan reply;
    };
    const std::vector<Case> cases = {
        {"a list page, packed", {u"ReadGrid", 5}, ReplyPlan::Data(rows)},
        {"a log, packed", {u"ReadLogs", 0, 0, 0, "q"}, ReplyPlan::Data(rows)},
        {"a list page as it came", {u"ReadGrid", 5}, ReplyPlan::Raw("status=1\n\n" + rows)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Enqueue(c.reply);
        QString text = c.call.text;
        Send(c.call, text);
        EXPECT_EQ(text, QString::fromUtf8(rows));
        EXPECT_TRUE(text.isDetached()) << "the session still holds the reply";
    }
}

// A list page read with a cap is cut from the reply's UTF-8 bytes before any
// text is made: the text is the one the whole reply's text gives cut to the
// page, whatever characters the rows hold and wherever they lie, and a reply
// the XML reader would refuse is refused though what it hides lies past the
// page.
TEST_F(ServerActionTest, APageIsCutFromTheReplysBytesAsFromItsText)
{
    QByteArray rows;
    for (int i = 0; i < 6; ++i)
        rows += "<row><_id>" + QByteArray::number(i) + "</_id><title>Отчёт \xF0\x9F\x98\x80 " + QByteArray::number(i) +
                "\xC2\xA0</title></row>";
    const QByteArray head = "<root><total>6</total><data\xC2\xA0>";
    const QByteArray tail = "</data><more>ещё</more></root>";
    const QByteArray deep = QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    struct Case {
        const char* name;
        QByteArray reply;
        bool packed;
        std::int64_t maxRows;
        bool refused;
    };
    const Case cases[] = {
        {"rows past the page, packed", head + rows + tail, true, 4, false},
        {"rows past the page, as it came", head + rows + tail, false, 4, false},
        {"no row kept (a header)", head + rows + tail, true, 0, false},
        {"fewer rows than the page", head + rows + tail, true, 500, false},
        {"malformed UTF-8 in a kept row and in a cut one",
         head + "<row>\xE2\x82</row><row>\xFF\xC0<x/></row>" + rows + tail, true, 1, false},
        {"cut short: left whole", head + rows, true, 2, false},
        {"nested too deep past the page", head + rows + "<row>" + deep + "</row>" + tail, true, 2, true},
        {"nested too deep past the page, as it came", head + rows + "<row>" + deep + "</row>" + tail, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Enqueue(c.packed ? ReplyPlan::Data(c.reply) : ReplyPlan::Raw("status=1\n\n" + c.reply));
        GridPageCap page;
        page.maxRows = c.maxRows;
        page.cutRows = -1;
        QString text;
        const DataStruct out = Send({u"ReadGrid", 5, 0, reinterpret_cast<std::intptr_t>(&page)}, text);
        if (c.refused) {
            EXPECT_EQ(out.value, -1);
            EXPECT_TRUE(text.contains(QStringLiteral("nested more than 256 levels deep"))) << text.toStdString();
            EXPECT_LT(text.size(), 200) << "the message, nothing that arrived";
            EXPECT_EQ(page.cutRows, 0);
            continue;
        }
        QString expected = QString::fromUtf8(c.reply);
        const qsizetype cut = Bus::CapReplyRows(expected, c.maxRows);
        EXPECT_EQ(out.value, 1);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(page.cutRows, cut);
        EXPECT_TRUE(text.isDetached()) << "the session still holds the reply";
    }
    // Without a cap the whole reply comes as text, as before.
    server.Enqueue(ReplyPlan::Data(head + rows + tail));
    QString text;
    EXPECT_EQ(Send({u"ReadGrid", 5}, text).value, 1);
    EXPECT_EQ(text, QString::fromUtf8(head + rows + tail));
}

TEST_F(ServerActionTest, CommandsThatLeaveOutAloneAndMoveDocumentsMessage)
{
    server.Enqueue(ReplyPlan::Data("template", -4));
    QString text;
    DataStruct out = Send({u"GetTemplateData", 3}, text);
    EXPECT_EQ(out.value, 12345) << "out not touched";
    EXPECT_EQ(text, QString()) << "only status 1 hands the text over";

    server.Enqueue(ReplyPlan::Data("<messages/>"));
    out = Send({u"GetMessages"}, text);
    EXPECT_EQ(out.value, 12345);
    EXPECT_EQ(text, QStringLiteral("<messages/>"));

    // "MoveDocument" writes its message through the out record's string.
    server.Enqueue(ReplyPlan::Status(-2, QStringLiteral("target is locked")));
    QString message = QStringLiteral("untouched");
    QString sort;
    out = Send({u"MoveDocument", 3, 4}, sort, nullptr, &message);
    EXPECT_EQ(out.value, -2);
    EXPECT_EQ(message, QStringLiteral("target is locked"));
    EXPECT_EQ(out.payload, &message);
}

TEST_F(ServerActionTest, ScriptListsDoNotLogInAgainAfterAnExpiredKey)
{
    server.Enqueue(ReplyPlan::Status(-3, QStringLiteral("expired")));
    QString text;
    const DataStruct out = Send({u"GetPublishPointsList"}, text);
    EXPECT_EQ(out.value, -3);
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("quorscript")});
}

TEST_F(ServerActionTest, ProfileIsReadOnceAndWrittenAtLogout)
{
    server.WithStore([](TestServer::ServerStore& s) { s.SetProfile(QStringLiteral("<profile>1</profile>")); });
    QString text;
    DataStruct out = Send({u"ReadProfile"}, text);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(text, QStringLiteral("<profile>1</profile>"));
    text.clear();
    out = Send({u"ReadProfile"}, text);
    EXPECT_EQ(text, QStringLiteral("<profile>1</profile>"));
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("readProfile")}) << "the second read comes from the cache";

    QString changed = QStringLiteral("<profile>2</profile>");
    out = Send({u"WriteProfile"}, changed);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(server.RequestCount(), 1) << "nothing is sent before logout";

    DataStruct close = MakeCommand(u"CloseSession");
    HostBus::BusSend(handle, &close, nullptr);
    EXPECT_EQ(Actions(), (QStringList{"readProfile", "writeProfile", "logout"}));
    QString stored;
    server.WithStore([&](TestServer::ServerStore& s) { stored = s.Profile(); });
    EXPECT_EQ(stored, QStringLiteral("<profile>2</profile>"));
}

// A write that follows a failed read holds only what the writer added; sent
// at logout it would replace the whole stored profile.
TEST_F(ServerActionTest, AProfileWrittenAfterAFailedReadIsNotSentAtLogout)
{
    const QString stored = QStringLiteral("<root><Plugins><Other>kept</Other></Plugins><gridSort/></root>");
    struct Case {
        const char* name;
        std::optional<ReplyPlan> firstRead;  // none: the read succeeds
        QStringList actions;
        QString storedAfter;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"the read did not reach the server", ReplyPlan::Raw("<html>proxy error</html>"),
         {"readProfile", "logout"}, stored},
        {"the server refused the read", ReplyPlan::Status(-2, QStringLiteral("busy")), {"readProfile", "logout"}, stored},
        {"the read succeeded", std::nullopt, {"readProfile", "writeProfile", "logout"},
         QStringLiteral("<root><Plugins><Mine/></Plugins></root>")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.WithStore([&](TestServer::ServerStore& s) { s.SetProfile(stored); });
        handle = Open();
        LogIn(handle);
        server.ClearLog();
        if (c.firstRead) server.Enqueue(*c.firstRead);
        QString text;
        Send({u"ReadProfile"}, text);
        QString written = QStringLiteral("<root><Plugins><Mine/></Plugins></root>");
        EXPECT_EQ(Send({u"WriteProfile"}, written).value, 1);
        DataStruct close = MakeCommand(u"CloseSession");
        HostBus::BusSend(handle, &close, nullptr);
        EXPECT_EQ(Actions(), c.actions);
        QString after;
        server.WithStore([&](TestServer::ServerStore& s) { after = s.Profile(); });
        EXPECT_EQ(after, c.storedAfter);
    }
}

TEST_F(ServerActionTest, ProfileMissingOnTheServerGivesMinusOne)
{
    server.Enqueue(ReplyPlan::Status(-2, QStringLiteral("no profile")));
    QString text = QStringLiteral("untouched");
    const DataStruct out = Send({u"ReadProfile"}, text);
    EXPECT_EQ(out.value, -1);
    EXPECT_EQ(text, QStringLiteral("untouched"));
}

TEST_F(ServerActionTest, UserPasswordsGoAsDigestsUnlessMarkedHashed)
{
    const QString digest = Md5(QStringLiteral("abcdefghijklmnopqrstuvwxyz012345"));  // 32 characters itself
    struct Case {
        const char* name;
        QString password;
        std::intptr_t alreadyHashed;
        QString sent;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a password is hashed", "s3cret", 0, Md5("s3cret")},
        {"a 32-character password is hashed too", "abcdefghijklmnopqrstuvwxyz012345", 0, digest},
        {"a digest marked as such goes unchanged", digest, 1, digest},
    };
    // clang-format on
    for (const char16_t* command : {u"CreateUser", u"WriteUser"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + QString::fromUtf16(command).toStdString());
            server.Enqueue(ReplyPlan::Status(1));
            QString record = QStringLiteral("<user><login>ann</login><_password>%1</_password></user>").arg(c.password);
            Send({command, 5, 0, c.alreadyHashed}, record);
            const XmlElement sent(QString::fromUtf8(server.LastRequest().request.payload));
            const XmlElement* pw = sent.Find(QStringLiteral("_password"));
            ASSERT_TRUE(pw);
            EXPECT_EQ(pw->text, c.sent);
            EXPECT_EQ(XmlElement(record).Find(QStringLiteral("_password"))->text, c.sent)
                << "the caller's string gets the record as sent";
        }
    }
}

TEST_F(ServerActionTest, UserPasswordsTheCodePageCannotHoldAreNeverSent)
{
    for (const char16_t* command : {u"CreateUser", u"WriteUser"}) {
        SCOPED_TRACE(QString::fromUtf16(command).toStdString());
        const QString original = QStringLiteral("<user><login>ann</login><_password>\u4E2D</_password></user>");
        QString record = original;
        const DataStruct out = Send({command, 5}, record);
        EXPECT_EQ(out.value, CommStatus::NoStatus);
        EXPECT_EQ(out.payload, &record) << "a fresh reply that hands the caller's string back";
        EXPECT_EQ(record, original);
    }
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(ServerActionTest, ServerPluginSendsItsTextAndGetsTheReply)
{
    server.Enqueue(ReplyPlan::Data("plugin says hi"));
    ServerPluginParams p;
    p.name = QStringLiteral("report");
    p.arguments = QStringLiteral("-x 1");
    p.text = QStringLiteral("data for it");
    p.callerData[0] = 7;
    QString unused;
    DataStruct out = Send({u"RequestServerPlugin"}, unused, &p);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(p.reply, QStringLiteral("plugin says hi"));
    EXPECT_EQ(p.callerData[0], 7);
    const LoggedRequest got = server.LastRequest();
    EXPECT_EQ(RequestLines(got), QStringLiteral("action=execPlugin\nname=report\nargv=-x 1"));
    EXPECT_EQ(got.request.payload, QByteArray("data for it"));

    server.Enqueue(ReplyPlan::Status(-2, QStringLiteral("no such program")));
    out = Send({u"RequestServerPlugin"}, unused, &p);
    EXPECT_EQ(out.value, -2);
    EXPECT_EQ(p.reply, QStringLiteral("no such program"));
}

TEST_F(ServerActionTest, RequestValuesWithLineBreaksAreNeverSent)
{
    QString request = QStringLiteral("<r><from>1\nstatus=1</from></r>");
    const DataStruct out = Send({u"ReadGrid", 3}, request);
    EXPECT_EQ(out.value, -1);
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_TRUE(request.contains(QStringLiteral("line break"))) << request.toStdString();
}

// ---- uploads ----

QByteArray ReadFile(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

TEST_F(ServerActionTest, UploadOfALargeFileArrivesIntact)
{
    // 5 MB that do not pack to nothing: random bytes with a readable stretch.
    QByteArray content(5 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(42);
    gen.fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
    content.replace(1000, 12, "hello world!");
    const QString path = TestSupport::ScratchDir() + QStringLiteral("/big.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    bool ok = false;
    const QByteArray bytes = ReadFile(path, &ok);
    ASSERT_TRUE(ok);

    ReplyPlan answer = ReplyPlan::Data("stored");
    answer.head = {{QStringLiteral("name"), QStringLiteral("/files/5/big.bin")}};
    server.Enqueue(answer);
    QString name = QStringLiteral("big.bin");
    const QString mask = QStringLiteral("/files/<#_id#>/%file");
    QString reply;
    UploadFileParams p{int(bytes.size()), bytes.constData(), &name, &mask, &reply};
    QString unused;
    const DataStruct out = Send({u"UploadFile", 5, 1}, unused, &p);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(name, QStringLiteral("/files/5/big.bin"));
    EXPECT_EQ(reply, QStringLiteral("stored"));
    const LoggedRequest got = server.LastRequest();
    EXPECT_EQ(RequestLines(got),
              QStringLiteral("action=uploadFile\nname=big.bin\nmask=/files/<#_id#>/%file\nhtml=1\nid=5"));
    EXPECT_FALSE(got.request.payloadBroken);
    EXPECT_TRUE(got.request.payload == content) << "the bytes arrive unchanged";
}

TEST_F(ServerActionTest, UploadWithoutNamesSendsTheIdLineOnly)
{
    server.Enqueue(ReplyPlan::Status(1));
    const QByteArray bytes("tiny");
    UploadFileParams p{int(bytes.size()), bytes.constData(), nullptr, nullptr, nullptr};
    QString unused;
    EXPECT_EQ(Send({u"UploadFile", 5}, unused, &p).value, 1);
    EXPECT_EQ(RequestLines(server.LastRequest()), QStringLiteral("action=uploadFile\nid=5"));
    EXPECT_EQ(server.LastRequest().request.payload, bytes);
}

TEST_F(ServerActionTest, UploadOfAFileThatCouldNotBeReadSendsNothing)
{
    bool ok = true;
    const QByteArray bytes = ReadFile(TestSupport::ScratchDir() + QStringLiteral("/missing.bin"), &ok);
    ASSERT_FALSE(ok);
    QString name = QStringLiteral("missing.bin");
    QString reply;
    // The reader knew a size but has no bytes to give.
    UploadFileParams p{100, nullptr, &name, nullptr, &reply};
    QString unused;
    const DataStruct out = Send({u"UploadFile", 5}, unused, &p);
    EXPECT_EQ(out.value, 0);
    EXPECT_FALSE(reply.isEmpty());
    EXPECT_EQ(name, QStringLiteral("missing.bin"));
    EXPECT_EQ(server.RequestCount(), 0);
    p = UploadFileParams{-1, bytes.constData(), &name, nullptr, &reply};
    EXPECT_EQ(Send({u"UploadFile", 5}, unused, &p).value, 0);
    EXPECT_EQ(server.RequestCount(), 0);
}

// ---- plain fetches ----

TEST_F(ServerActionTest, GetReturnsAPlainFileAndLeavesOutAlone)
{
    server.Enqueue(ReplyPlan::Raw("just a text file\nwith two lines"));
    QString text;
    const DataStruct out = Send({u"Get", 0}, text);
    EXPECT_EQ(out.value, 12345);
    EXPECT_EQ(text, QStringLiteral("just a text file\nwith two lines"));
    const LoggedRequest got = server.LastRequest();
    EXPECT_EQ(got.method, QByteArray("GET"));
    EXPECT_TRUE(got.body.isEmpty());
    EXPECT_EQ(got.Value(QStringLiteral("userkey")), QString()) << "no key on a plain fetch";
    EXPECT_EQ(app->FindSession(handle)->BusySlots(), 0);
}

TEST_F(ServerActionTest, GetFileSendsBodyAndHeaderAndKeepsOnlyAnOkBody)
{
    server.Enqueue(ReplyPlan::Raw("\x89PNG bytes"));
    FileRequest f;
    f.body = "q=1";
    f.header = QStringLiteral("X-Test: yes");
    QString unused;
    DataStruct out = Send({u"GetFile", 0}, unused, &f);
    EXPECT_EQ(out.value, 12345);
    EXPECT_EQ(f.reply, QByteArray("\x89PNG bytes"));
    LoggedRequest got = server.LastRequest();
    EXPECT_EQ(got.method, QByteArray("POST"));
    EXPECT_EQ(got.body, QByteArray("q=1"));
    EXPECT_EQ(got.Header("X-Test"), QByteArray("yes"));

    ReplyPlan missing = ReplyPlan::Raw("not here");
    missing.httpStatus = 404;
    server.Enqueue(missing);
    FileRequest g;
    g.reply = "stale";
    Send({u"GetFile", 0}, unused, &g);
    EXPECT_TRUE(g.reply.isEmpty());
    EXPECT_EQ(server.LastRequest().method, QByteArray("GET"));
}

}  // namespace

// ---- the fake server's content actions, reached through the session ----

namespace {

const char* kSeed = R"(<store>
  <users>
    <user><id>1</id><login>editor</login><password>s3cret</password><name>Editor</name><rights>63</rights><acl>2:1073807359</acl></user>
    <group><id>10</id><name>Editors</name></group>
  </users>
  <folders>
    <folder><id>2</id><parent>0</parent><name>Site</name></folder>
    <folder><id>3</id><parent>2</parent><name>News</name><grid>7</grid></folder>
  </folders>
  <documents>
    <document><id>100</id><parent>3</parent><type>article</type><status>1</status><name>Red car</name><sort>1</sort></document>
    <document><id>101</id><parent>3</parent><type>article</type><status>1</status><name>Blue boat</name><sort>2</sort></document>
  </documents>
  <types><type><id>article</id><name>Article</name><_dtpl>5</_dtpl><_ctpl>6</_ctpl></type></types>
  <settings><statuses><status><id>1</id><name>Draft</name></status><status><id>2</id><name>Ready</name></status></statuses></settings>
  <templates><template><id>5</id><kind>design</kind><name>Page</name><text>&lt;html/&gt;</text></template></templates>
  <grids><grid><id>7</id><parent>3</parent><default>2</default><header>cols</header>
    <columns><row><name>_name</name><fieldname>_name</fieldname><type>text</type></row>
      <row><name>_status</name><fieldname>_status</fieldname><type>number</type><hidden>1</hidden></row>
      <row><name>_sort</name><fieldname>_sort</fieldname><type>number</type></row></columns>
    <filter>&lt;p&gt;f&lt;/p&gt;</filter></grid></grids>
  <profile>&lt;p/&gt;</profile>
</store>)";

class ContentServerTest : public ServerActionTest {
protected:
    void SetUp() override
    {
        ServerActionTest::SetUp();
        server.WithStore([](TestServer::ServerStore& s) { ASSERT_TRUE(s.Load(QString::fromUtf8(kSeed))); });
    }
    XmlElement Document(int id)
    {
        QString text;
        EXPECT_EQ(Send({u"ReadDocument", id}, text).value, 1) << text.toStdString();
        return XmlElement(text);
    }
    BusHandle OpenAt(const QString& path)
    {
        OpenSessionParams p = Params();
        p.path = path;
        DataStruct in = MakeCommand(u"OpenSession");
        in.value = int(sizeof p);
        in.payload = &p;
        DataStruct out;
        HostBus::BusSend(app->moduleHandle, &in, &out);
        return out.handle;
    }
    QByteArray Fetch(const QString& path)
    {
        const BusHandle h = OpenAt(path);
        FileRequest f;
        DataStruct in = MakeCommand(u"GetFile");
        in.payload = &f;
        HostBus::BusSend(h, &in, nullptr);
        DataStruct close = MakeCommand(u"CloseSession");
        close.value = 1;
        HostBus::BusSend(h, &close, nullptr);
        return f.reply;
    }
};

TEST_F(ContentServerTest, DocumentsLiveThroughTheirActions)
{
    QString record = QStringLiteral("<root><_parent_id>3</_parent_id><_name>Green tram</_name><_type>1</_type></root>");
    DataStruct out = Send({u"CreateDocument"}, record);
    ASSERT_EQ(out.value, 1) << record.toStdString();
    const int id = out.value2;
    EXPECT_GT(id, 101);
    EXPECT_EQ(record, QStringLiteral("1,2")) << "the valid statuses";
    EXPECT_EQ(Document(id).Find(QStringLiteral("_name"))->text, QStringLiteral("Green tram"));

    QString change = QStringLiteral("<root><_name>Grey tram</_name></root>");
    EXPECT_EQ(Send({u"WriteDocument", id, 1}, change).value, 1);
    EXPECT_EQ(Document(id).Find(QStringLiteral("_name"))->text, QStringLiteral("Grey tram"));

    QString message;
    EXPECT_EQ(Send({u"SetDocumentStatus", id, 2}, message).value, 1);
    EXPECT_EQ(Send({u"SetDocumentStatus", id, 9}, message).value, -2);
    EXPECT_FALSE(message.isEmpty());

    QString sort;
    EXPECT_EQ(Send({u"MoveDocument", id, 2}, sort).value, 1);
    EXPECT_EQ(Document(id).Find(QStringLiteral("_parent_id"))->text, QStringLiteral("2"));

    QString query = QStringLiteral("<q><words>tram</words></q>");
    EXPECT_EQ(Send({u"SearchDocuments"}, query).value, 1);
    EXPECT_EQ(query, QString::number(id));

    QString none;
    EXPECT_EQ(Send({u"DeleteDocument", id}, none).value, 1);
    auto binned = [&] {
        bool marked = false;
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const XmlElement& d : s.Root().Child(QStringLiteral("documents")).children)
                if (d.Find(QStringLiteral("id"))->text.toInt() == id) marked = d.Find(QStringLiteral("deleted"));
        });
        return marked;
    };
    EXPECT_TRUE(binned()) << "in the recycle bin";
    EXPECT_EQ(Send({u"UndeleteDocument", id}, none).value, 1);
    EXPECT_FALSE(binned());
    EXPECT_EQ(Send({u"DeleteDocument", id, 1}, none).value, 1);
    QString gone;
    EXPECT_EQ(Send({u"ReadDocument", id}, gone).value, -2);
    EXPECT_FALSE(gone.isEmpty()) << "the server says why";
}

TEST_F(ContentServerTest, TemplatesUsersGridsAndTables)
{
    QString text;
    DataStruct out = Send({u"ReadDesignTemplate", 5, 1}, text);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(text, QStringLiteral("<html/>"));
    EXPECT_NE(out.value2, 0) << "blocked for editing";
    EXPECT_EQ(Send({u"ReadDesignTemplate", 5, 1}, text).value, -2) << "blocked once";
    QString tpl = QStringLiteral("<html>new</html>");
    EXPECT_EQ(Send({u"WriteDesignTemplate", 5, 1}, tpl).value, 1);
    EXPECT_EQ(Send({u"ReadDesignTemplate", 5, 0}, text).value, 1);
    EXPECT_EQ(text, QStringLiteral("<html>new</html>"));
    Send({u"GetTemplateData", 100, 1}, text);
    const XmlElement data(text);
    EXPECT_EQ(data.ChildText(QStringLiteral("template")), QStringLiteral("5")) << text.toStdString();

    QString user = QStringLiteral("<root><_login>ann</_login><_name>Ann</_name><_password>pw</_password></root>");
    out = Send({u"CreateUser"}, user);
    ASSERT_GT(out.value, 0) << user.toStdString();
    QString read;
    EXPECT_EQ(Send({u"ReadUser", out.value}, read).value, 1);
    EXPECT_EQ(XmlElement(read).Find(QStringLiteral("_name"))->text, QStringLiteral("Ann"));
    EXPECT_FALSE(read.contains(QStringLiteral("_password"))) << "no password goes back";
    QString groups;
    EXPECT_EQ(Send({u"ReadAllGroups"}, groups).value, 1);
    EXPECT_TRUE(groups.contains(QStringLiteral("Editors")));

    QString header;
    out = Send({u"ReadGridHeader", 7}, header);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(out.value2, 2);
    EXPECT_EQ(header, QStringLiteral("cols"));
    // A folder's list: the id names the folder, its template gives the columns.
    QString rows = QStringLiteral("<root><limit>1,1</limit><fields></fields></root>");
    EXPECT_EQ(Send({u"ReadGrid", 3}, rows).value, 1);
    EXPECT_EQ(rows,
              QStringLiteral("<root><grid><id>7</id></grid><header><row><name>_name</name><fieldname>_name</fieldname>"
                             "<type>text</type></row><row><name>_sort</name><fieldname>_sort</fieldname>"
                             "<type>number</type></row><filter>&lt;p&gt;f&lt;/p&gt;</filter></header><total>2</total>"
                             "<data><row><_id>101</_id><_type>article</_type><_image></_image><_name>Blue boat</_name>"
                             "<_sort>2</_sort></row></data></root>"));
    QString list;
    EXPECT_EQ(Send({u"ReadGridList", 3}, list).value, 7);
    EXPECT_GT(Send({u"CreateGrid", 3}, text).value, 7);

    QString def = QStringLiteral("<def><name>cache1</name></def>");
    EXPECT_EQ(Send({u"CreateCacheTable"}, def).value, 1);
    def = QStringLiteral("<def><name>cache1</name></def>");
    EXPECT_EQ(Send({u"CreateCacheTable"}, def).value, -2);
    EXPECT_TRUE(def.contains(QStringLiteral("cache1")));
    QString tables;
    EXPECT_EQ(Send({u"ReadCacheTableList"}, tables).value, 1);
    EXPECT_TRUE(tables.contains(QStringLiteral("cache1")));
    QString name = QStringLiteral("cache1");
    EXPECT_EQ(Send({u"DeleteCacheTable"}, name).value, 1);

    ServerPluginParams p;
    p.name = QStringLiteral("echo");
    p.arguments = QStringLiteral("a b");
    p.text = QStringLiteral("data");
    QString unused;
    EXPECT_EQ(Send({u"RequestServerPlugin"}, unused, &p).value, 1);
    EXPECT_EQ(p.reply, QStringLiteral("a b|data"));
}

TEST_F(ContentServerTest, ReadGridPagesSortsFiltersAndPicksColumns)
{
    struct Case {
        const char* what;
        int folder;
        const char* request;
        int status;
        const char* ids;      // the "_id" of each row, in order, joined by ","
        const char* columns;  // the header's column names, joined by ","
        const char* total;
    };
    // clang-format off
    const Case cases[] = {
        {"whole folder, stored order", 3, "<root><fields></fields></root>", 1, "100,101", "_name,_sort", "2"},
        {"limit 0: header only", 3, "<root><limit>0</limit><fields></fields></root>", 1, "", "_name,_sort", "2"},
        {"second page of one", 3, "<root><limit>1,1</limit></root>", 1, "101", "_name,_sort", "2"},
        {"offset past the end", 3, "<root><limit>5,500</limit></root>", 1, "", "_name,_sort", "2"},
        {"sort descending", 3, "<root><sort>-_sort</sort><limit>0,500</limit></root>", 1, "101,100",
         "_name,_sort", "2"},
        {"sort by name", 3, "<root><sort>_name</sort></root>", 1, "101,100", "_name,_sort", "2"},
        {"where", 3, "<root><where>_name like '%boat%'</where></root>", 1, "101", "_name,_sort", "1"},
        {"fields by index, hidden left out", 3, "<root><fields>2,1</fields></root>", 1, "100,101", "_sort",
         "2"},
        {"folder without template: no columns", 2, "<root></root>", 1, "", "", "0"},
        {"bad where refused", 3, "<root><where>(</where></root>", -1, "", "", ""},
        {"no such folder", 99, "<root></root>", -1, "", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = QString::fromUtf8(c.request);
        ASSERT_EQ(Send({u"ReadGrid", c.folder}, text).value, c.status) << text.toStdString();
        if (c.status != 1) continue;
        XmlElement reply(text);
        QStringList ids, columns;
        if (const XmlElement* data = reply.Find(QStringLiteral("data")))
            for (const XmlElement& row : data->children) ids << row.Find(QStringLiteral("_id"))->text;
        if (const XmlElement* header = reply.Find(QStringLiteral("header")))
            for (const XmlElement& row : header->children)
                if (row.name == u"row") columns << row.Find(QStringLiteral("name"))->text;
        EXPECT_EQ(ids.join(u','), QString::fromUtf8(c.ids));
        EXPECT_EQ(columns.join(u','), QString::fromUtf8(c.columns));
        EXPECT_EQ(reply.Value(QStringLiteral("total")), QString::fromUtf8(c.total));
        EXPECT_EQ(server.LastRequest().Value(QStringLiteral("id")), QString::number(c.folder));
    }
}

TEST_F(ContentServerTest, UploadedFilesAreServedUnderTheirName)
{
    const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, 'x');
    QString name = QStringLiteral("/home/ann/logo.png");
    const QString mask = QStringLiteral("/files/<#_id#>/%file");
    UploadFileParams p{int(bytes.size()), bytes.constData(), &name, &mask, nullptr};
    QString unused;
    EXPECT_EQ(Send({u"UploadFile", 100}, unused, &p).value, 1);
    EXPECT_EQ(name, QStringLiteral("/files/100/logo.png"));
    EXPECT_EQ(Fetch(name), bytes);
}

TEST_F(ContentServerTest, PlainFilesAnswerWithLatencyErrorsEmptyOrGarbage)
{
    using File = TestServer::ServerStore::PlainFile;
    server.WithStore([](TestServer::ServerStore& s) {
        s.SetFile("/img/a.png", File{"picture", 0, 200, false});
        s.SetFile("/img/slow.png", File{"slow picture", 150, 200, false});
        s.SetFile("/img/broken.png", File{"picture", 0, 500, false});
        s.SetFile("/img/empty.png", File{});
        s.SetFile("/img/junk.png", File{"picture", 0, 200, true});
    });
    EXPECT_EQ(Fetch("/img/a.png"), QByteArray("picture"));
    EXPECT_EQ(Fetch("/img/a.png?size=48"), QByteArray("picture")) << "a query names the same file";
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(Fetch("/img/slow.png"), QByteArray("slow picture"));
    EXPECT_GE(t.elapsed(), 150);
    EXPECT_TRUE(Fetch("/img/missing.png").isEmpty());
    EXPECT_TRUE(Fetch("/img/broken.png").isEmpty());
    EXPECT_TRUE(Fetch("/img/empty.png").isEmpty());
    const QByteArray junk = Fetch("/img/junk.png");
    EXPECT_FALSE(junk.isEmpty());
    EXPECT_NE(junk, QByteArray("picture"));
}

// The settings lists are scripts the fake server runs over its objects: the
// demo store's statuses and role maps come back as rows, sorted by name.
TEST_F(ServerActionTest, SettingsListsAreAnsweredFromTheStore)
{
    ASSERT_TRUE(server.LoadSeedFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
    struct Case {
        const char16_t* command;
        QStringList names;
    };
    // clang-format off
    const Case cases[] = {
        {u"GetStatusesList", {"Draft", "Published"}},
        {u"GetRolemapsList", {"Editors & writers"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        QString text;
        ASSERT_EQ(Send({c.command}, text).value, 1) << text.toStdString();
        const XmlElement rows(text);
        QStringList names;
        for (const XmlElement& row : rows.children) {
            EXPECT_EQ(row.name, "element");
            names << row.Find(QStringLiteral("name"))->text;
        }
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace
