// Values, uploads and saving: what the editor reports to its owner when a
// document is collected and saved, which local files it reads, and how a
// refused step keeps the document from being half saved.
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "tests/Vellamor/ValuesFixture.h"
#include <QDir>
#include <QFile>

namespace {
using Values = ValuesTest;

// A values record as "name=text" lines, in order.
QStringList Fields(const QString& xml)
{
    QStringList fields;
    const XmlElement e(xml);
    for (const XmlElement& c : e.children) fields << c.name + u'=' + c.text;
    return fields;
}

XmlElement WithDefaults(XmlElement tmpl, std::initializer_list<std::pair<const char*, QString>> defaults)
{
    XmlElement d;
    d.SetName(QStringLiteral("defaultValues"));
    for (const auto& [name, text] : defaults) d.Add(QString::fromLatin1(name), text);
    tmpl.AddChild(d);
    return tmpl;
}

const DocumentKey kExisting{5, -1, 0, 0, -1, 0};

TEST_F(Values, AnUnchangedDocumentSavesNothing)
{
    auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "title"}, {"value", "Hello"}})},
                               {"1", ControlRecord({{"type", "3"}, {"code", "kind"}})}}),
                     kExisting);
    view->saveResult = 1;
    view->Save();
    EXPECT_EQ(view->saveResult, 0);
    EXPECT_EQ(owner.commands, std::vector<QString>{"GetServerVersion"});
    EXPECT_EQ(owner.senders[0], 0u);  // asked without a handle
    EXPECT_EQ(view->saveAttempted, 1);
}

TEST_F(Values, ANewDocumentWithAFileBoxIsCreatedUploadedAndSavedWithWhatDiffersFromTheDefaults)
{
    XmlElement tmpl = WithDefaults(Template({{"0", ControlRecord({{"type", "1"}, {"code", "title"}})},
                                             {"1", ControlRecord({{"type", "5"}, {"code", "file"}})},
                                             {"2", ControlRecord({{"type", "3"}, {"code", "kind"}})},
                                             {"3", ControlRecord({{"type", "2"}, {"code", "tags"}})}}),
                                   {{"title", "Draft"}, {"kind", "a"}});
    auto view = Open(tmpl);
    StandIn(*view, "kind")->SetItems(QStringLiteral("a:Alpha\r\nb:Beta"));
    CTStandIn* tags = StandIn(*view, "tags");
    tags->SetItems(QStringLiteral("x:Ex\ny:Why\nz:Zed"));
    tags->SetValue(QStringLiteral("x,z"));
    tags->SetModified(1);
    ControlOf(*view, "title")->SetValue(QStringLiteral("Final"));
    ControlOf(*view, "title")->SetModified(1);
    const QString picture = MakeFile(QStringLiteral("picture.png"), QByteArray(300, 'p'));
    EXPECT_EQ(view->AttachFile(picture), 1);

    view->Save();
    EXPECT_EQ(view->saveResult, 0);
    const std::vector<QString> expected = {"GetServerVersion", "GetServerVersion", "VellamorCreateDocument",
                                           "VellamorUploadFile", "VellamorSaveDocument"};
    EXPECT_EQ(owner.commands, expected);
    // The document is created with the values known so far.
    EXPECT_EQ(
        Fields(LastPayload("VellamorCreateDocument")),
        (QStringList{"title=Final", "kind=a", "file=" + picture, "kind:text=Alpha", "tags=x,z", "tags:text=Ex,Zed"}));
    EXPECT_EQ(LastPayload("VellamorUploadFile"), picture + "|/files/<#_id#>/%file|300");
    const size_t upload = 3;
    EXPECT_EQ(owner.values2[upload], 0);  // a file box's file
    EXPECT_EQ(owner.senders[upload], view->ownHandle);
    // Only what differs from the defaults is saved; the box holds the stored name.
    EXPECT_EQ(
        Fields(LastPayload("VellamorSaveDocument")),
        (QStringList{"title=Final", "file=/files/77/stored.bin", "kind:text=Alpha", "tags=x,z", "tags:text=Ex,Zed"}));
    EXPECT_EQ(view->documentKey.id, 77);
    EXPECT_EQ(StandIn(*view, "file")->value, "/files/77/stored.bin");
    for (CTControl* c : view->controls) EXPECT_EQ(c->IsModified(), 0) << c->code.toStdString();
}

TEST_F(Values, OnlyFilesTheUserChoseHereAreReadAndUploaded)
{
    QDir(folder.path()).mkdir(QStringLiteral("sub dir"));
    const QString spaced = MakeFile(QStringLiteral("sub dir/a b.txt"), "spaced");
    const QString amp = MakeFile(QStringLiteral("x&y.txt"), "amp");
    const QString stranger = MakeFile(QStringLiteral("never-attached.txt"), "secret");
    const QString spacedEscaped = QString(spaced).replace(u' ', QStringLiteral("%20"));
    // Too big to upload: the size is checked before anything is read (a
    // sparse file costs no disk).
    const QString huge = MakeFile(QStringLiteral("huge.bin"));
    ASSERT_TRUE(QFile::resize(huge, LocalFiles::kMaxBytes + 1));
    const QString subFolder = folder.filePath(QStringLiteral("sub dir"));
    struct Case {
        const char* what;
        QString attached;
        QString name;        // as a value names it
        QString uploadedAs;  // empty: nothing uploaded
    };
    // clang-format off
    const Case cases[] = {
        {"a file from the server",        {},      "file:///etc/hostname",              {}},
        {"a plain path from the server",  {},      "/etc/hostname",                     {}},
        {"a test file never attached",    {},      stranger,                            {}},
        {"an attached file",              stranger, "file://" + stranger,                stranger},
        {"%20 through the escape rule",   spaced,  "file://" + spacedEscaped,           spacedEscaped},
        {"&amp; replaced in the name",    amp,     QString(amp).replace("&", "&amp;"), amp},
        {"an attached file too big",      huge,    huge,                                {}},
        {"an attached folder",            subFolder, subFolder,                         {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "title"}})}}), kExisting);
        if (!c.attached.isEmpty()) view->NoteUserFile(c.attached);
        QString name = c.name;
        EXPECT_EQ(view->UploadLocalFile(name, QStringLiteral("/m/%file"), 1), c.uploadedAs.isEmpty() ? 0 : 1);
        EXPECT_EQ(owner.Count("VellamorUploadFile"), c.uploadedAs.isEmpty() ? 0 : 1);
        if (!c.uploadedAs.isEmpty()) {
            EXPECT_EQ(LastPayload("VellamorUploadFile").section(u'|', 0, 0), c.uploadedAs);
            EXPECT_EQ(owner.values2.back(), 1);
            EXPECT_EQ(name, "/files/77/stored.bin");
        }
        EXPECT_TRUE(Shown().isEmpty());
    }
}

TEST_F(Values, AddressesThatCameWithTheValuesNeverOpenAFile)
{
    const QString mine = MakeFile(QStringLiteral("mine.txt"), "mine");
    auto view = Open(Template({{"0", ControlRecord({{"type", "5"}, {"code", "file"}})},
                               {"1", ControlRecord({{"type", "7"}, {"code", "body"}}, {{"filemask", "/pics/%file"}})}}),
                     kExisting);
    XmlElement values;
    values.Add(QStringLiteral("file"), QStringLiteral("file:///etc/hostname"));
    values.Add(QStringLiteral("body"),
               QStringLiteral("<img src=\"file:///etc/hostname\"><img src=\"file://") + mine + QStringLiteral("\">"));
    EXPECT_EQ(view->SetValues(&values), 1);
    for (CTControl* c : view->controls) c->SetModified(1);  // the user edited around them

    view->Save();
    EXPECT_EQ(view->saveResult, 0);
    EXPECT_EQ(owner.Count("VellamorUploadFile"), 0);
    EXPECT_TRUE(StandIn(*view, "file")->filesTaken.isEmpty());
    EXPECT_EQ(Fields(LastPayload("VellamorSaveDocument")),
              (QStringList{"file=file:///etc/hostname", "body=" + values.Find("body")->text}));

    // Once the user attached it, the linked file goes up and its address
    // becomes the stored name.
    owner.Clear();
    view->NoteUserFile(mine);
    for (CTControl* c : view->controls) c->SetModified(1);
    view->Save();
    EXPECT_EQ(owner.Count("VellamorUploadFile"), 1);
    EXPECT_EQ(LastPayload("VellamorUploadFile"), mine + "|/pics/%file|4");
    EXPECT_EQ(Fields(LastPayload("VellamorSaveDocument")).last(),
              "body=<img src=\"file:///etc/hostname\"><img src=\"/files/77/stored.bin\">");
}

TEST_F(Values, ARefusedStepFailsTheSaveAndKeepsTheChanges)
{
    struct Case {
        const char* what;
        bool fresh;  // a new document, with a file attached to upload
        std::function<void(EditorOwner&, CContentView&)> arrange;
        std::vector<QString> reports;
        QString box;
    };
    const QString file = MakeFile(QStringLiteral("doc.pdf"));
    const std::vector<QString> created = {"GetServerVersion", "GetServerVersion", "VellamorCreateDocument"};
    const Case cases[] = {
        {"the owner refuses the upload",
         true,
         [&](EditorOwner& t, CContentView& v) {
             t.answers["VellamorUploadFile"] = 0;
             v.AttachFile(file);
         },
         {"GetServerVersion", "GetServerVersion", "VellamorCreateDocument", "VellamorUploadFile"},
         "|error_upload_file\r\ndisk full"},
        {"the document is created without a key", true,
         [&](EditorOwner& t, CContentView& v) {
             t.createdKey = DocumentKey{};
             v.AttachFile(file);
         },
         created, "|error_upload_file"},
        {"the page's value is no XML",
         false,
         [&](EditorOwner&, CContentView& v) {
             StandIn(v, "page")->xmlValue = QStringLiteral("<a><b></a>");
             v.controls.back()->SetModified(1);
         },
         {"GetServerVersion"},
         "|Not a valid XML"},
        {"the owner refuses the save",
         false,
         [&](EditorOwner& t, CContentView& v) {
             t.answers["VellamorSaveDocument"] = 0;
             ControlOf(v, "title")->SetValue(QStringLiteral("changed"));
             ControlOf(v, "title")->SetModified(1);
         },
         {"GetServerVersion", "VellamorSaveDocument"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.answers.clear();
        owner.createdKey = DocumentKey{77, -1, 0, 0, -1, 0};
        auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "title"}})},
                                   {"1", ControlRecord({{"type", "5"}, {"code", "file"}})},
                                   {"2", ControlRecord({{"type", "11"}, {"code", "page"}})}}),
                         c.fresh ? DocumentKey{} : kExisting);
        ControlOf(*view, "title")->SetModified(1);
        c.arrange(owner, *view);
        Shown();
        view->Save();
        EXPECT_EQ(view->saveResult, 1);
        EXPECT_EQ(owner.commands, c.reports);
        EXPECT_EQ(Shown(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_EQ(ControlOf(*view, "title")->IsModified(), 1);
        if (c.fresh) {
            EXPECT_EQ(StandIn(*view, "file")->IsModified(), 1);
            EXPECT_EQ(StandIn(*view, "file")->value, file);  // no stored name
            EXPECT_EQ(view->documentKey.IsEmpty(), owner.createdKey.IsEmpty());
        }
    }
}

TEST_F(Values, AnOwnerThatReloadsTheEditorDuringAnUploadEndsTheSave)
{
    const XmlElement tmpl = Template({{"0", ControlRecord({{"type", "5"}, {"code", "file"}})},
                                      {"1", ControlRecord({{"type", "1"}, {"code", "after"}})}});
    auto view = Open(tmpl, kExisting);
    view->AttachFile(MakeFile(QStringLiteral("a.txt")));
    ControlOf(*view, "after")->SetModified(1);
    owner.during = [&](const QString& command) {
        if (command == "VellamorUploadFile")
            Load(*view, Template({{"0", ControlRecord({{"type", "1"}, {"code", "x"}})}}));
    };
    view->Save();
    owner.during = nullptr;
    EXPECT_EQ(view->saveResult, 1);
    EXPECT_EQ(owner.Count("VellamorSaveDocument"), 0);
    EXPECT_NE(ControlOf(*view, "x"), nullptr);
}

TEST_F(Values, ThePageOfAnHtmlViewIsMergedIntoTheValues)
{
    struct Case {
        int version;
        QString value;
        QString xml;
        QStringList fields;
    };
    // Servers before 105 have the page's value in its text.
    const QString oldPage = QStringLiteral("<root><town>Bergen</town></root>");
    // clang-format off
    const Case cases[] = {
        {110, "text", "<root><city>Oslo</city><zip>0150</zip></root>", {"city=Oslo", "zip=0150"}},
        {110, "text", "",                                              {"page=text"}},
        {104, oldPage, "<root><city>Oslo</city></root>",               {"town=Bergen"}},
        {104, "",      "<root><city>Oslo</city></root>",               {"page="}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        owner.serverVersion = c.version;
        auto view = Open(Template({{"0", ControlRecord({{"type", "11"}, {"code", "page"}})}}), kExisting);
        CTStandIn* page = StandIn(*view, "page");
        page->value = c.value;
        page->xmlValue = c.xml;
        page->SetModified(1);
        XmlElement values;
        EXPECT_EQ(view->GetValues(&values, 1), 1);
        QStringList fields;
        for (const XmlElement& f : values.children) fields << f.name + u'=' + f.text;
        EXPECT_EQ(fields, c.fields);
    }
}

TEST_F(Values, AControlThatRefusesToCloseStopsTheCollectionAndButtonsGiveNoValue)
{
    auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                               {"1", ControlRecord({{"type", "8"}, {"code", "go"}})},
                               {"2", ControlRecord({{"type", "2"}, {"code", "l"}, {"access", "1"}})},
                               {"3", ControlRecord({{"type", "3"}, {"code", "c"}})}}),
                     kExisting);
    for (CTControl* c : view->controls) c->SetModified(1);
    XmlElement values;
    EXPECT_EQ(view->GetValues(&values, 1), 1);
    QStringList fields;
    for (const XmlElement& f : values.children) fields << f.name;
    EXPECT_EQ(fields, (QStringList{"a", "c", "c:text"}));  // no button, nothing read-only

    StandIn(*view, "c")->canClose = 0;
    XmlElement partial;
    EXPECT_EQ(view->GetValues(&partial, 1), 0);
    EXPECT_EQ(partial.ChildCount(), 1);  // as far as it got
}

TEST_F(Values, SetValuesPrefersTheDefaultsItCarries)
{
    auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}, {"value", "old"}})},
                               {"1", ControlRecord({{"type", "2"}, {"code", "b"}})},
                               {"2", ControlRecord({{"type", "8"}, {"code", "go"}})},
                               {"3", ControlRecord({{"type", "7"}, {"code", "missing"}})}}),
                     kExisting);
    StandIn(*view, "missing")->value = QStringLiteral("stale");
    StandIn(*view, "go")->value = QStringLiteral("button");
    XmlElement values(
        QStringLiteral("<root><a>one</a><b>two</b><go>x</go>"
                       "<defaultValues><b>from defaults</b></defaultValues></root>"));
    EXPECT_EQ(view->SetValues(&values), 1);
    QString a;
    ControlOf(*view, "a")->GetValue(a);
    EXPECT_EQ(a, "one");
    EXPECT_EQ(StandIn(*view, "b")->value, "from defaults");
    EXPECT_EQ(StandIn(*view, "go")->value, "button");  // buttons keep theirs
    EXPECT_EQ(StandIn(*view, "missing")->value, "");   // absent: emptied
}

TEST_F(Values, AttachFileGoesToTheBoxesThatTakePastedFilesOrTheFirst)
{
    struct Case {
        const char* canPaste[3];
        std::vector<int> taking;
    };
    // clang-format off
    const Case cases[] = {
        {{"",  "",  ""},  {0}},
        {{"0", "1", "1"}, {1, 2}},
        {{"",  "",  "2"}, {2}},
    };
    // clang-format on
    const QString file = MakeFile(QStringLiteral("drop.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taking.size());
        XmlElement tmpl;
        for (int i = 0; i < 3; ++i) {
            XmlElement r = ControlRecord({{"type", "5"}, {"code", QStringLiteral("f%1").arg(i)}},
                                         {{"can_paste", QString::fromLatin1(c.canPaste[i])}});
            r.SetName(QString::number(i));
            tmpl.AddChild(r);
        }
        auto view = Open(tmpl, kExisting);
        EXPECT_EQ(view->AttachFile(file), 1);
        std::vector<int> taking;
        for (int i = 0; i < 3; ++i)
            if (!StandIn(*view, QStringLiteral("f%1").arg(i))->filesTaken.isEmpty()) taking.push_back(i);
        EXPECT_EQ(taking, c.taking);
    }
    auto none = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})}}), kExisting);
    EXPECT_EQ(none->AttachFile(file), 0);
}

TEST_F(Values, TheViewCommandsReachValuesAndSaving)
{
    auto view = Open(Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})},
                               {"1", ControlRecord({{"type", "5"}, {"code", "f"}})}}),
                     kExisting);
    const BusHandle h = view->ownHandle;
    XmlElement in(QStringLiteral("<root><a>typed</a></root>"));
    DataStruct set = MakeCommand(u"SetValues");
    set.payload = &in;
    EXPECT_EQ(HostBus::BusSend(h, &set, nullptr), 1);
    ControlOf(*view, "a")->SetModified(1);

    XmlElement out;
    DataStruct get = MakeCommand(u"GetValues");
    get.payload = &out;
    get.value2 = 9;
    DataStruct reply;
    EXPECT_EQ(HostBus::BusSend(h, &get, &reply), 1);
    EXPECT_EQ(reply.value, 1);
    EXPECT_EQ(reply.value2, 9);  // the record comes back
    EXPECT_EQ(out.Find("a")->text, "typed");

    QString file = MakeFile(QStringLiteral("f.txt"));
    DataStruct attach = MakeCommand(u"AttachFile");
    attach.payload = &file;
    EXPECT_EQ(HostBus::BusSend(h, &attach, &reply), 1);
    EXPECT_EQ(reply.value, 1);

    // "Close" with unsaved changes asks, and answers 1 whatever the user says.
    boxAnswer = IDCANCEL;
    DataStruct close = MakeCommand(u"Close");
    DataStruct untouched = MakeCommand(u"untouched");
    EXPECT_EQ(HostBus::BusSend(h, &close, &untouched), 1);
    EXPECT_TRUE(untouched.Is(u"untouched"));
    EXPECT_EQ(Shown(), QStringList{"exit|save_confirm"});
    EXPECT_EQ(owner.Count("VellamorExit"), 0);

    owner.answers["VellamorSaveDocument"] = 0;
    DataStruct save = MakeCommand(u"Save");
    EXPECT_EQ(HostBus::BusSend(h, &save, &reply), 1);
    EXPECT_EQ(reply.value, 1);
    owner.answers.clear();
    EXPECT_EQ(HostBus::BusSend(h, &save, &reply), 1);
    EXPECT_EQ(reply.value, 0);
    EXPECT_EQ(LastPayload("VellamorUploadFile"), file + "|/files/<#_id#>/%file|5");
}
}  // namespace
