// The connection window's reading and writing of documents on a logged-in
// window against the fake server: records of the server and of plug-ins,
// what a write sends and what it drops, the links a folder's lower pane is
// built from, the command targets and publishing one document.
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/frame/HeldKeys.h"
#include "Main/model/server/FrameCaches.h"
#include <QDir>
#include <QFile>

using namespace FrameTest;

namespace {

DocumentKey PluginKey(int id, int source, int folder)
{
    DocumentKey k;
    k.id = id;
    k.source = source;
    k.id2 = folder;
    k.source2 = source + 1;
    return k;
}

const QString kMissing = QStringLiteral("<missing>");

class DocumentTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
    }
    void TearDown() override
    {
        Main::SetHeldModifiers({});
        frame.reset();
        FrameOnBus::TearDown();
    }
    void OpenWindow()
    {
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << " / " << errorBoxes.join(u',').toStdString();
        ModalSeam::ClearShown();
        server.ClearLog();
        errorBoxes.clear();
    }
    FrameDocuments& Docs() { return frame->Documents(); }
    // Copies of the test plug-in under these names, loaded in name order.
    void LoadPlugins(const QStringList& names) { frame->Plugins().LoadAll(TestPluginProgram(names)); }
    // The record the server last received, parsed.
    XmlElement SentRecord() const { return XmlElement(QString::fromUtf8(server.Log().back().request.payload)); }

    std::unique_ptr<CChildFrame> frame;
};

// ---------------------------------------------------------------- reading

TEST_F(DocumentTest, AServerKeyIsReadFromTheSessionAndTheRecordParsed)
{
    OpenWindow();
    const std::optional<QString> text = Docs().ReadDocumentText(1, ServerKey(100));
    ASSERT_TRUE(text);
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("readDocument")});
    EXPECT_EQ(server.Log().back().Value(QStringLiteral("id")), QStringLiteral("100"));
    const XmlElement record(*text);
    EXPECT_EQ(record.ChildText("_name", kMissing), QStringLiteral("Welcome"));
    EXPECT_EQ(record.ChildText("_parent_id", kMissing), QStringLiteral("2"));

    // Through the bus: the element receives the parsed record.
    XmlElement element;
    DataStruct in = MakeCommand(u"GetDocument");
    in.key = ServerKey(100);
    in.value = 1;
    in.payload = &element;
    DataStruct out = MakeCommand(u"x");
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &out), 1);
    EXPECT_EQ(out.value, 1);
    EXPECT_EQ(element.ChildText("title", kMissing), QStringLiteral("Welcome"));
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(DocumentTest, AFailedReadIsNoRecordAndShowsTheServersTextOnlyWhenAsked)
{
    OpenWindow();
    struct Case {
        const char* name;
        int showErrors;
        QStringList boxes;
    };
    // clang-format off
    const Case cases[] = {
        {"shown", 1, {QStringLiteral("error_document_get|no such document: 999")}},
        {"silent", 0, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errorBoxes.clear();
        EXPECT_FALSE(Docs().ReadDocumentText(c.showErrors, ServerKey(999))) << "no value, not an empty record";
        EXPECT_EQ(errorBoxes, c.boxes);

        // The bus leaves the caller's element as it was and answers 0.
        errorBoxes.clear();
        XmlElement element(QStringLiteral("<kept>1</kept>"));
        DataStruct in = MakeCommand(u"GetDocument");
        in.key = ServerKey(999);
        in.value = c.showErrors;
        in.payload = &element;
        DataStruct out = MakeCommand(u"x");
        out.value = 1;
        HostBus::BusSend(frame->OwnHandle(), &in, &out);
        EXPECT_EQ(out.value, 0);
        EXPECT_EQ(element.ToString(), QStringLiteral("<kept>1</kept>"));
        EXPECT_EQ(errorBoxes, c.boxes);
    }
}

TEST_F(DocumentTest, SuccessWithDataCountsAsARead)
{
    OpenWindow();
    server.EnqueueFor(QStringLiteral("readDocument"),
                      TestServer::ReplyPlan::Data("<root><_name>Kept</_name></root>", -4));
    const std::optional<QString> text = Docs().ReadDocumentText(1, ServerKey(100));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("<root><_name>Kept</_name></root>"));
    EXPECT_TRUE(errorBoxes.isEmpty());
}

// A plug-in's document goes to the plug-in of index source, with the
// settings of the server folder that shows it.
TEST_F(DocumentTest, APluginKeyIsReadByItsPluginWithTheFoldersSettings)
{
    server.WithStore([](TestServer::ServerStore& s) {
        s.Root()
            .Child(QStringLiteral("folders"))
            .AddChild(XmlElement(
                QStringLiteral("<folder><id>7</id><parent>1</parent><name>Mail</name>"
                               "<plugin><grid><_name>EchoDocs</_name><box>in</box></grid></plugin></folder>")));
    });
    OpenWindow();
    LoadPlugins({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("EchoDocs")});
    ASSERT_EQ(frame->Plugins().FindIndex(QStringLiteral("EchoDocs")), 2);

    const std::optional<QString> text = Docs().ReadDocumentText(1, PluginKey(55, 2, 7));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("<root><id>55</id><_plugin><grid><_name>EchoDocs</_name><box>in</box></grid>"
                                    "</_plugin></root>"));
    // Another plug-in answers its own way; a number outside the loaded ones reads nothing.
    EXPECT_EQ(Docs().ReadDocumentText(1, PluginKey(55, 0, 7)), std::optional<QString>(QStringLiteral("text of 55")));
    for (int source : {3, 9}) EXPECT_FALSE(Docs().ReadDocumentText(1, PluginKey(55, source, 7))) << source;
    EXPECT_EQ(Requests(), 0) << "plug-in reads never reach the server";
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(DocumentTest, APluginsReadDocumentGoesThroughTheReader)
{
    OpenWindow();
    LoadPlugins({QStringLiteral("Alpha")});
    auto ask = [&](const QString& text, int* result) {
        PluginDataStruct in{}, out{};
        in.Prepare(QStringLiteral("ReadDocument"));
        in.SetText(text);
        out.Prepare(QStringLiteral("ReadDocument"));
        *result = ExecuteMasterCommand(frame->Plugins().HostId(), 1, &in, &out);
        const QString answer = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return answer;
    };
    int result = 0;
    EXPECT_EQ(XmlElement(ask(QStringLiteral("<root><id>100</id></root>"), &result)).ChildText("_name", kMissing),
              QStringLiteral("Welcome"));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ask(QStringLiteral("<root><id>999</id></root>"), &result), QString());
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_document_get|no such document: 999")});
}

// A plug-in that hears 0 takes its window for gone: whatever the window made
// of the command, the call back answers 1 while the window lives.
TEST_F(DocumentTest, APluginsCallBackAnswersOneWhateverTheWindowMadeOfIt)
{
    OpenWindow();
    LoadPlugins({QStringLiteral("Alpha")});
    struct Row {
        const char* command;
        const char* text;
        int pluginNumber;  // 9 names no loaded plug-in
        int windowAnswer;  // what the window's own handler says
        const char* answerChild;
        const char* answer;
    };
    // clang-format off
    const Row rows[] = {
        {"ReadDocument",  "<root><id>100</id></root>", 1, 1, "_name", "Welcome"},
        {"ExecuteScript", "<root>7</root>",            1, 1, nullptr, "<root>7</root>"},
        {"ReadProfile",   "",                          9, 0, nullptr, ""},
        {"Translate",     "some_key",                  9, 0, nullptr, ""},
        {"NoSuchCommand", "<root/>",                   1, 0, nullptr, ""},
    };
    // clang-format on
    const int host = frame->Plugins().HostId();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        const auto call = [&](const std::function<int(PluginDataStruct*, PluginDataStruct*)>& send, QString* text) {
            PluginDataStruct in{}, out{};
            in.Prepare(QString::fromLatin1(r.command));
            in.SetText(QString::fromLatin1(r.text));
            out.Prepare(QString::fromLatin1(r.command));
            const int result = send(&in, &out);
            *text = out.GetText();
            in.FreeBuffers();
            out.FreeBuffers();
            return result;
        };
        QString windowText;
        EXPECT_EQ(call([&](PluginDataStruct* in,
                           PluginDataStruct* out) { return frame->Plugins().Answer(r.pluginNumber, in, out); },
                       &windowText),
                  r.windowAnswer);
        QString pluginText;
        EXPECT_EQ(call([&](PluginDataStruct* in,
                           PluginDataStruct* out) { return ExecuteMasterCommand(host, r.pluginNumber, in, out); },
                       &pluginText),
                  1);
        EXPECT_EQ(pluginText, windowText) << "the answer's text is the window's";
        const QString answer =
            r.answerChild ? XmlElement(pluginText).ChildText(QString::fromLatin1(r.answerChild), kMissing) : pluginText;
        EXPECT_EQ(answer, QString::fromLatin1(r.answer));
    }
    EXPECT_TRUE(errorBoxes.isEmpty());
}

// ---------------------------------------------------------------- writing

TEST_F(DocumentTest, AWriteSendsTheParentsIdAndNoExtensionData)
{
    OpenWindow();
    const QString values = QStringLiteral(
        "<record><_name>Hello</_name><__ext__><a>1</a></__ext__><_parent_id>77</_parent_id>"
        "<title>T</title><__ext__/></record>");
    EXPECT_EQ(Docs().WriteDocumentText(values, 1, ServerKey(100), ServerKey(2)), ServerKey(100));
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("writeDocument")});
    const TestServer::LoggedRequest sent = server.Log().back();
    EXPECT_EQ(sent.Value(QStringLiteral("nocheck")), QStringLiteral("yes"));
    EXPECT_EQ(sent.Value(QStringLiteral("unblock")), QStringLiteral("no"));
    const XmlElement record = SentRecord();
    EXPECT_EQ(record.Find(QStringLiteral("__ext__")), nullptr);
    EXPECT_EQ(record.HasChild(QStringLiteral("_parent_id")), 1);
    EXPECT_EQ(record.ChildText("_parent_id", kMissing), QStringLiteral("2"));
    EXPECT_EQ(record.ChildText("_name", kMissing), QStringLiteral("Hello"));
    EXPECT_TRUE(errorBoxes.isEmpty());

    // The element form writes the same.
    XmlElement element(values);
    EXPECT_EQ(Docs().WriteDocumentXml(element, 0, ServerKey(100), ServerKey(2)), ServerKey(100));
    EXPECT_EQ(SentRecord().Find(QStringLiteral("__ext__")), nullptr);
    EXPECT_EQ(server.Log().back().Value(QStringLiteral("nocheck")), QStringLiteral("no"));
    EXPECT_EQ(XmlElement(*Docs().ReadDocumentText(1, ServerKey(100))).ChildText("title", kMissing),
              QStringLiteral("T"));
}

TEST_F(DocumentTest, AnEmptyKeyCreatesTheDocumentAndGivesItsNewKey)
{
    OpenWindow();
    const DocumentKey created = Docs().WriteDocumentText(
        QStringLiteral("<root><_name>Fresh</_name><_type>1001</_type></root>"), 0, DocumentKey(), ServerKey(3));
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("createDocument")});
    const QString id = server.Log().back().Value(QStringLiteral("id"));
    EXPECT_TRUE(id.isEmpty()) << "a new document sends no id";
    ASSERT_FALSE(created.IsEmpty());
    EXPECT_EQ(created.source, -1);
    EXPECT_EQ(created.id2, 0);
    const XmlElement record(*Docs().ReadDocumentText(1, created));
    EXPECT_EQ(record.ChildText("_name", kMissing), QStringLiteral("Fresh"));
    EXPECT_EQ(record.ChildText("_parent_id", kMissing), QStringLiteral("3"));
}

TEST_F(DocumentTest, ARefusedWriteShowsTheServersTextAndGivesTheEmptyKey)
{
    OpenWindow();
    struct Case {
        const char* name;
        DocumentKey document;
        DocumentKey parent;
        QString box;
    };
    // clang-format off
    const Case cases[] = {
        {"update", ServerKey(999), ServerKey(2), QStringLiteral("error_document_update|no such document: 999")},
        {"add", DocumentKey(), ServerKey(998), QStringLiteral("error_document_add|no such folder: 998")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errorBoxes.clear();
        EXPECT_TRUE(Docs().WriteDocumentText(QStringLiteral("<root/>"), 0, c.document, c.parent).IsEmpty());
        EXPECT_EQ(errorBoxes, QStringList{c.box});
    }
}

TEST_F(DocumentTest, AWriteDropsTheCachedFolderDataOfDocumentAndParent)
{
    OpenWindow();
    GridResponseCache& cache = Main::FolderDataCache(frame->Session().Handle());
    const auto entry = [](const DocumentKey& k) { return KeyedElement(k, XmlElement()); };
    const DocumentKey kept = ServerKey(3);
    DocumentKey documentInTab = ServerKey(100);
    documentInTab.id2 = 5;  // the same document under another folder
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "written");
        for (const DocumentKey& k : {ServerKey(100), documentInTab, ServerKey(2), kept})
            cache.Store(entry(k), XmlElement());
        Docs().WriteDocumentText(QStringLiteral("<root/>"), 0, ServerKey(100), ServerKey(2));
        EXPECT_FALSE(cache.Contains(entry(ServerKey(100))));
        EXPECT_FALSE(cache.Contains(entry(documentInTab)));
        EXPECT_FALSE(cache.Contains(entry(ServerKey(2))));
        EXPECT_TRUE(cache.Contains(entry(kept)));
        if (!refused)
            server.EnqueueFor(QStringLiteral("writeDocument"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no")));
    }
}

TEST_F(DocumentTest, AWriteInTheMediaBlocksFolderReloadsTheMediaBlocks)
{
    OpenWindow();
    const DocumentKey blocks = ServerKey(1012);
    ASSERT_EQ(frame->Tree().FolderKind(blocks), FrameCatalogues::kMediaBlocksFolder);
    ASSERT_EQ(frame->Catalogues().MediaBlocks.size(), 3u);
    const DocumentKey created =
        Docs().WriteDocumentText(QStringLiteral("<root><_name>Note</_name></root>"), 0, DocumentKey(), blocks);
    ASSERT_FALSE(created.IsEmpty());
    EXPECT_EQ(Actions(), (QStringList{QStringLiteral("createDocument"), QStringLiteral("quorscript")}));
    EXPECT_EQ(frame->Catalogues().MediaBlocks.size(), 4u);

    // A refused write, or one elsewhere, reloads nothing.
    server.ClearLog();
    Docs().WriteDocumentText(QStringLiteral("<root/>"), 0, ServerKey(999), blocks);
    Docs().WriteDocumentText(QStringLiteral("<root/>"), 0, ServerKey(100), ServerKey(2));
    EXPECT_EQ(Actions(), (QStringList{QStringLiteral("writeDocument"), QStringLiteral("writeDocument")}));
}

// ---------------------------------------------------------------- links

TEST_F(DocumentTest, TheLinksOfAFolderComeFromItsNodeOrItsTypeByServerVersion)
{
    const QString aboutLinks =
        QStringLiteral("<_links><link><id>2</id><code>see_also</code><sort>1</sort></link></_links>");
    const QString typeLinks = QStringLiteral(
        "<_links><link><id>3</id><code>see_also</code><sort>1</sort></link>"
        "<link><id>70</id><code>article</code><sort>2</sort></link></_links>");
    struct Case {
        const char* name;
        int version;
        DocumentKey key;
        std::optional<QString> links;
    };
    // clang-format off
    const Case cases[] = {
        // Below 105 the node's text is the inside of the "_links" element.
        {"104", 104, ServerKey(3), QStringLiteral("<root>") + aboutLinks + QStringLiteral("</root>")},
        {"104 without links", 104, ServerKey(2), QStringLiteral("<root><_links></_links></root>")},
        {"105 node links", 105, ServerKey(3), QStringLiteral("<root>") + aboutLinks + QStringLiteral("</root>")},
        {"105 type links", 105, ServerKey(2), QStringLiteral("<root>") + typeLinks + QStringLiteral("</root>")},
        {"105 none", 105, ServerKey(1), QStringLiteral("<root></root>")},
        {"no tree folder", 106, ServerKey(100), std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetServerInfo({c.version, 1000, QString()});
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& f : s.Root().Child(QStringLiteral("folders")).children) {
                if (f.Find(QStringLiteral("id"))->text != u"3") continue;
                // An older server keeps the links as the text of their rows.
                f.RemoveChildren(QStringLiteral("_links"));
                if (c.version < 105)
                    f.Add(QStringLiteral("_links"),
                          QStringLiteral("<link><id>2</id><code>see_also</code><sort>1</sort></link>"));
                else
                    f.AddChild(XmlElement(aboutLinks));
            }
        });
        OpenWindow();
        EXPECT_EQ(Docs().GetDocumentLinks(c.key), c.links);
        // Through the bus, as the preview asks.
        XmlElement element(QStringLiteral("<untouched/>"));
        DataStruct in = MakeCommand(u"GetDocumentLinks");
        in.key = c.key;
        in.payload = &element;
        DataStruct out = MakeCommand(u"x");
        HostBus::BusSend(frame->OwnHandle(), &in, &out);
        EXPECT_EQ(out.value, c.links ? 1 : 0);
        EXPECT_EQ(element.ToString(),
                  c.links ? XmlElement(*c.links).ToString() : QStringLiteral("<untouched></untouched>"));
        EXPECT_EQ(Requests(), 0) << "links come from what the window holds";
        frame.reset();
    }
}

TEST_F(DocumentTest, ThePluginObjectsLinksAreItsRead)
{
    OpenWindow();
    LoadPlugins({QStringLiteral("Alpha")});
    EXPECT_EQ(Docs().GetDocumentLinks(PluginKey(12, 0, 1)), std::optional<QString>(QStringLiteral("text of 12")));
    EXPECT_FALSE(Docs().GetDocumentLinks(PluginKey(12, 4, 1)));
}

// ---------------------------------------------------------------- targets

// A list whose selection the test sets.
class ChosenList : public CDocumentContainer {
public:
    ChosenList() : CDocumentContainer(Kind::DocumentGrid) { setFocusPolicy(Qt::StrongFocus); }
    void GetSelectedDocuments(std::vector<DocumentKey>& keys) const override { keys = chosen; }
    std::vector<DocumentKey> chosen;
};

TEST_F(DocumentTest, TheCommandTargetsFollowTheFocus)
{
    OpenWindow();
    frame->show();
    QApplication::setActiveWindow(frame.get());
    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = frame->Tree().Handle();
    select.key = ServerKey(2);
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    ASSERT_EQ(frame->Tree().SelectedFolder(), ServerKey(2));
    // The folder's own list comes after a pause; the test's list replaces it,
    // not the other way round.
    ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));

    auto* list = new ChosenList;
    list->chosen = {ServerKey(101), ServerKey(100)};
    frame->Panes().ViewTitle()->SetContainer(list);
    ASSERT_EQ(frame->Panes().CurrentList(), list);

    struct Case {
        const char* name;
        QWidget* focus;
        std::vector<DocumentKey> keys;
    };
    // clang-format off
    const Case cases[] = {
        {"tree", frame->Tree().View(), {ServerKey(2)}},
        {"list", list, {ServerKey(101), ServerKey(100)}},
        {"neither", nullptr, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.focus) {
            c.focus->setFocus();
            ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(c.focus); }));
        } else if (QWidget* w = QApplication::focusWidget()) {
            w->clearFocus();
            ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() == nullptr; }));
        }
        EXPECT_EQ(frame->Selection().TargetKeys(), c.keys);
    }
}

// ---------------------------------------------------------------- publishing

TEST_F(DocumentTest, PublishingOneDocumentSendsTheModeWhileShiftIsHeld)
{
    OpenWindow();
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "shift" : "no shift");
        server.ClearLog();
        Main::SetHeldModifiers([shift] { return shift ? Qt::ShiftModifier : Qt::NoModifier; });
        EXPECT_TRUE(Docs().PublishByKey(100));
        ASSERT_EQ(Actions(), QStringList{QStringLiteral("publishDocument")});
        EXPECT_EQ(server.Log().back().Value(QStringLiteral("mode")), shift ? QStringLiteral("1") : QString());
    }
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(DocumentTest, ARefusedPublishShowsTheServersTextAndGivesFalse)
{
    OpenWindow();
    Main::SetHeldModifiers([] { return Qt::KeyboardModifiers(); });
    EXPECT_FALSE(Docs().PublishByKey(999));
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_document_publish|no such document: 999")});
}

// ---------------------------------------------------------------- the profile

// A profile that could not be read is never built on and written back.
TEST_F(DocumentTest, APluginsProfileIsNotWrittenAfterAFailedRead)
{
    OpenWindow();
    LoadPlugins({QStringLiteral("Alpha")});
    server.WithStore(
        [](TestServer::ServerStore& s) { s.SetProfile(QStringLiteral("<root><gridSort>x</gridSort></root>")); });
    server.SetAction(QStringLiteral("readProfile"), [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
        return TestServer::ReplyPlan::Status(-2, QStringLiteral("profile unavailable"));
    });
    auto call = [&](const QString& command, const QString& text, int* result) {
        PluginDataStruct in{}, out{};
        in.Prepare(command);
        in.SetText(text);
        out.Prepare(command);
        *result = ExecuteMasterCommand(frame->Plugins().HostId(), 1, &in, &out);
        const QString answer = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return answer;
    };
    // The window is there: the plug-in hears 1, and the empty text says the
    // profile was not read.
    int result = -1;
    EXPECT_EQ(call(QStringLiteral("WriteProfile"), QStringLiteral("<x><box>7</box></x>"), &result), QString());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(call(QStringLiteral("ReadProfile"), QString(), &result), QString()) << "no part made from nothing";
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(Actions().contains(QStringLiteral("writeProfile")));

    frame.reset();  // logout: nothing to send either
    EXPECT_FALSE(Actions().contains(QStringLiteral("writeProfile")));
    QString stored;
    server.WithStore([&](TestServer::ServerStore& s) { stored = s.Profile(); });
    EXPECT_EQ(stored, QStringLiteral("<root><gridSort>x</gridSort></root>"));
}

}  // namespace
