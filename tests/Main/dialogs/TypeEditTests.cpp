// The document type editor over a window logged in to the fake server at
// version 105, with copies of the test plug-in loaded. The editor's handle
// to the window is a recorder that passes everything on to the window but
// answers "GetMiniGrid" (the folder chooser) with the keys a test queues.
#include "Main/dialogs/DialogRequest.h"
#include "tests/support/ShotReport.h"
#include "Main/dialogs/DocumentTypeEdit.h"
#include "Main/dialogs/StripePluginsPage.h"
#include "Main/plugins/PluginHost.h"
#include "bus/BusGlue.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "xcontrols/XButton.h"
#include <QAbstractButton>
#include <QGroupBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <deque>

using namespace FrameTest;
using Page = DocumentTypeEditProperties;

namespace {

const QString kEditor = QStringLiteral("221");
const QString kChooser = QStringLiteral("228");

class RecordingFrame : public QObject, public CCatcher {
public:
    explicit RecordingFrame(BusHandle owner) : window(owner) { handle = Bus::RegisterWindow(this, this); }
    ~RecordingFrame() override { Bus::UnregisterWindowOf(this); }
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        commands << in->Command();
        if (!in->Is(u"GetMiniGrid")) return Bus::Send(window, in, out);
        asked.push_back(in->key);
        auto* reply = static_cast<DataStruct*>(out);
        if (!reply) return 1;
        DocumentKey chosen;
        QString name;
        if (!answers.empty()) {
            std::tie(chosen, name) = answers.front();
            answers.pop_front();
        }
        reply->key = chosen;
        if (in->value && reply->payload) *static_cast<QString*>(reply->payload) = name;
        return 1;
    }
    void Queue(int id, const QString& name = QString(), int source = -1)
    {
        DocumentKey key;
        key.id = id;
        key.source = source;
        answers.push_back({key, name});
    }

    BusHandle window = 0;
    BusHandle handle = 0;
    QStringList commands;
    DocumentKeyList asked;
    std::deque<std::pair<DocumentKey, QString>> answers;
};

QString Child(const XmlElement& e, const QString& path)
{
    const XmlElement* at = &e;
    for (const QString& name : path.split(u'/')) {
        at = at->Find(name);
        if (!at) return QStringLiteral("<missing>");
    }
    return at->text;
}

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; combo && i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(1);
    return rows;
}

// As the user picks an entry: selected, then the notification.
void Choose(XDialog& page, int id, int index)
{
    auto* combo = page.Item<QComboBox>(id);
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void Click(XDialog& page, int id) { ModalSeam::PressButton(&page, id); }

class TypeEditorTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        server.SetServerInfo({105, 1000, QString()});
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << " / " << errorBoxes.join(u',').toStdString();
        recorder = std::make_unique<RecordingFrame>(frame->OwnHandle());
        ModalSeam::ClearShown();
        server.ClearLog();
    }
    void TearDown() override
    {
        recorder.reset();
        frame.reset();
        FrameOnBus::TearDown();
    }
    // Copies of the test plug-in, loaded in name order, each told its roles
    // ("<root><GridData>yes</GridData><Configure>set</Configure></root>").
    void LoadPlugins(const std::vector<std::pair<QString, QString>>& plugins)
    {
        const QString program = TestSupport::ScratchDir();
        QDir().mkpath(program + QStringLiteral("/Plugins"));
        for (const auto& [name, roles] : plugins)
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUOR_TEST_PLUGIN_DIR "/TestPlugin_full.so"),
                                    program + QStringLiteral("/Plugins/") + name + QStringLiteral(".so")));
        frame->Plugins().LoadAll(program);
        for (const auto& [name, roles] : plugins) Tell(name, QStringLiteral("SetRoles"), roles);
    }
    QString Tell(const QString& plugin, const QString& command, const QString& text = QString())
    {
        PluginDataStruct in;
        PluginDataStruct out;
        in.Prepare(command);
        out.Prepare(QString());
        if (!text.isEmpty()) in.SetText(text);
        frame->Plugins().Call(frame->Plugins().FindIndex(plugin), &in, &out);
        const QString answer = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return answer;
    }
    // The "Configure" requests a plug-in received.
    QStringList Configured(const QString& plugin)
    {
        QStringList requests;
        for (const QString& entry : Child(XmlElement(Tell(plugin, QStringLiteral("GetLog"))), QStringLiteral("log"))
                                        .split(u'|', Qt::SkipEmptyParts))
            if (entry.startsWith(u"Configure:")) requests << entry.mid(10);
        return requests;
    }
    void SetUpEditor(DocumentTypeEdit& d, const XmlElement& record, int existing)
    {
        d.sessionHandle = frame->Session().Handle();
        d.frameHandle = recorder->handle;
        d.existing = existing;
        d.record = record;
        d.images = &frame->Catalogues().TypeImages;
        d.types = &frame->Catalogues().DocumentTypes;
        d.designTemplates = Main::FrameList(frame->OwnHandle(), u"GetDesignTemplates");
        d.contentTemplates = Main::FrameList(frame->OwnHandle(), u"GetContentTemplates");
        d.roleMaps = Main::FrameList(frame->OwnHandle(), u"GetRolemaps");
        d.codePages = Main::FrameList(frame->OwnHandle(), u"GetCodepages");
    }
    // Runs the editor; act answers its turn, chooser the type chooser's.
    int Run(DocumentTypeEdit& d, const std::function<int(DocumentTypeEdit&, Page&)>& act)
    {
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (r.kind == kEditor) return act(d, *d.Page());
            if (r.kind == kChooser && chooser) return chooser(*static_cast<CDocumentTypeSelect*>(r.dialog));
            if (r.kind == kErrorBox) errorBoxes << r.kind;
            return int(IDOK);
        });
        return d.DoModal();
    }
    // The record of a stored object, as the window hands it over.
    XmlElement Stored(int id)
    {
        const std::optional<QString> text = frame->Documents().ReadDocumentText(1, [id] {
            DocumentKey k;
            k.id = id;
            return k;
        }());
        XmlElement record(text.value_or(QString()));
        record.SetName(QStringLiteral("root"));
        return record;
    }
    static XmlElement Record(std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        XmlElement record;
        for (const auto& [name, text] : fields) record.Add(QString::fromLatin1(name), QString::fromUtf8(text));
        return record;
    }
    int Pressing(DocumentTypeEdit& d, int button) { return ModalSeam::PressButton(&d, button); }

    std::unique_ptr<CChildFrame> frame;
    std::unique_ptr<RecordingFrame> recorder;
    std::function<int(CDocumentTypeSelect&)> chooser;
};

}  // namespace

// ---------------------------------------------------------------- the record

TEST_F(TypeEditorTest, ANewTypeOpensWithItsOwnTemplatesAndWritesThemBack)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({{"_dtpl_id", "1"}, {"_ctpl_id", "1"}}), 0);
    d.designTemplates.insert(d.designTemplates.begin(), {1, QStringLiteral("own_type_template")});
    d.contentTemplates.insert(d.contentTemplates.begin(), {1, QStringLiteral("own_type_template")});
    const int result = Run(d, [&](DocumentTypeEdit& e, Page& p) {
        for (int id : {Page::kDesignTemplate, Page::kContentTemplate}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(p.Item<QComboBox>(id)->currentText(), QStringLiteral("own_type_template"));
            EXPECT_EQ(Items(p.Item<QComboBox>(id)).mid(0, 2),
                      (QStringList{QStringLiteral("own_template"), QStringLiteral("own_type_template")}));
        }
        // A type has no "type_template" entries.
        EXPECT_FALSE(Items(p.Item<QComboBox>(Page::kRoleMap)).contains(QStringLiteral("type_template")));
        EXPECT_EQ(e.windowTitle(), QStringLiteral("edit_document_type"));
        ModalSeam::SetControlText(&e, DocumentTypeEdit::kName, QStringLiteral("Catalogue"));
        ModalSeam::SetControlText(&p, Page::kUrl, QStringLiteral("/c/<#_code#>.html"));
        return Pressing(e, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    const XmlElement r = d.GetRecord();
    EXPECT_EQ(Child(r, "_dtpl_id"), QStringLiteral("1"));
    EXPECT_EQ(Child(r, "_ctpl_id"), QStringLiteral("1"));
    EXPECT_EQ(Child(r, "_name"), QStringLiteral("Catalogue"));
    EXPECT_EQ(Child(r, "_url"), QStringLiteral("/c/<#_code#>.html"));
    EXPECT_EQ(Child(r, "_file"), Child(r, "_url"));
    // No links: "_links" without children.
    EXPECT_EQ(r.Find(QStringLiteral("_links"))->ToString(), QStringLiteral("<_links></_links>"));
}

TEST_F(TypeEditorTest, InExistingModeTheTypesSettingIsOneAndStaysOne)
{
    // clang-format off
    struct Case { const char* field; const char* stored; int combo; int choose; const char* shown; const char* written; } const cases[] = {
        {"_ctpl_id", "1", Page::kContentTemplate, -1, "type_template", "1"},
        {"_dtpl_id", "1", Page::kDesignTemplate, -1, "type_template", "1"},
        {"_rolemap", "1", Page::kRoleMap, -1, "type_template", "1"},
        {"_codepage", "1", Page::kCodePage, -1, "type_template", "1"},
        {"_ctpl_id", "0", Page::kContentTemplate, -1, "own_template", "0"},
        {"_rolemap", "1070", Page::kRoleMap, 0, "Editors & writers", "1"},
        {"_rolemap", "0", Page::kRoleMap, -1, "no_roles", "0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.stored);
        DocumentTypeEdit d(frame.get());
        SetUpEditor(d, Record({{"_id", "5"}, {"_type", "1002"}, {c.field, c.stored}}), 1);
        Run(d, [&](DocumentTypeEdit& e, Page& p) {
            EXPECT_EQ(p.Item<QComboBox>(c.combo)->currentText(), QString::fromUtf8(c.shown));
            EXPECT_EQ(p.Item<QComboBox>(c.combo)->itemText(0), QStringLiteral("type_template"));
            if (c.choose >= 0) Choose(p, c.combo, c.choose);
            return Pressing(e, IDOK);
        });
        EXPECT_EQ(Child(d.GetRecord(), QString::fromLatin1(c.field)), QString::fromLatin1(c.written));
    }
}

TEST_F(TypeEditorTest, ExistingModeNamesTheObjectAndItsTypeAndAnotherCodePageIsWrittenByName)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({{"_id", "5"}, {"_type", "1002"}, {"_codepage", "1"}, {"_name", "Archive"}}), 1);
    ASSERT_FALSE(d.codePages.empty()) << "the fake server offers code pages";
    const QString other = d.codePages.front().name;
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("document_properties (5)"));
        EXPECT_EQ(e.GetDlgItemText(DocumentTypeEdit::kNameLabel), QStringLiteral("document_name"));
        EXPECT_EQ(e.GetDlgItemText(DocumentTypeEdit::kTypeLabel), QStringLiteral("document_type: Section"));
        EXPECT_EQ(e.GetDlgItemText(DocumentTypeEdit::kName), QStringLiteral("Archive"));
        Choose(p, Page::kCodePage, 1);
        return Pressing(e, IDOK);
    });
    EXPECT_EQ(Child(d.GetRecord(), "_codepage"), other);
    // The caller's list stays as it was; the editor's copy has the extra entry.
    EXPECT_EQ(d.codePages.front().name, QStringLiteral("type_template"));
}

// An object without a grid of its own shows none chosen (or the list's entry
// numbered 0), so that a grid nobody picked never becomes its list.
TEST_F(TypeEditorTest, WithoutAGridNoneIsChosenAndAFailedListKeepsTheStoredOne)
{
    const QByteArray grids =
        "<root><grid><id>0</id><name>none</name></grid><grid><id>7</id><name>Seven</name></grid>"
        "<grid><id>9</id><name>Nine</name></grid></root>";
    const QByteArray numbered =
        "<root><grid><id>7</id><name>Seven</name></grid><grid><id>9</id><name>Nine</name></grid></root>";
    // clang-format off
    struct Case { const char* name; std::optional<TestServer::ReplyPlan> plan; const char* stored; QString shown; const char* written; } const cases[] = {
        {"grid 0, the list's none", TestServer::ReplyPlan::Data(grids), "0", QStringLiteral("none"), "0"},
        {"grid 0, numbered grids only", TestServer::ReplyPlan::Data(numbered), "0", QString(), "0"},
        {"grid 9", TestServer::ReplyPlan::Data(grids), "9", QStringLiteral("Nine"), "9"},
        {"list refused", TestServer::ReplyPlan::Status(-2, QStringLiteral("no grids")), "31", QString(), "31"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.EnqueueFor(QStringLiteral("readGridList"), *c.plan);
        ModalSeam::ClearShown();
        DocumentTypeEdit d(frame.get());
        SetUpEditor(d, Record({{"_grid_id", c.stored}}), 0);
        Run(d, [&](DocumentTypeEdit& e, Page& p) {
            EXPECT_EQ(p.Item<QComboBox>(Page::kGrid)->currentText(), c.shown);
            return Pressing(e, IDOK);
        });
        EXPECT_EQ(Child(d.GetRecord(), "_grid_id"), QString::fromLatin1(c.written));
        // A list that cannot be read is simply missing.
        EXPECT_FALSE(Kinds().contains(kErrorBox));
    }
}

TEST_F(TypeEditorTest, TheGridModeFollowsPathAndConditionAndTheDefaultWritesBothEmpty)
{
    // clang-format off
    struct Case { const char* path; const char* where; bool custom; const char* writtenPath; const char* writtenWhere; } const cases[] = {
        {"<#_id#>.$", "", false, "", ""},
        {"", "", false, "", ""},
        {"12.$", "", true, "12.$", ""},
        {"<#_id#>.$", "_status=2", true, "<#_id#>.$", "_status=2"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " / " + c.where);
        DocumentTypeEdit d(frame.get());
        SetUpEditor(d, Record({{"_grid_path", c.path}, {"_grid_where", c.where}}), 0);
        Run(d, [&](DocumentTypeEdit& e, Page& p) {
            EXPECT_EQ(p.IsDlgButtonChecked(Page::kGridCustom) == BST_CHECKED, c.custom);
            EXPECT_EQ(p.IsDlgButtonChecked(Page::kGridDefault) == BST_CHECKED, !c.custom);
            EXPECT_EQ(p.GetDlgItem(Page::kGridPath)->isEnabled(), c.custom);
            EXPECT_EQ(p.GetDlgItem(Page::kGridWhere)->isEnabled(), c.custom);
            return Pressing(e, IDOK);
        });
        EXPECT_EQ(Child(d.GetRecord(), "_grid_path"), QString::fromUtf8(c.writtenPath));
        EXPECT_EQ(Child(d.GetRecord(), "_grid_where"), QString::fromUtf8(c.writtenWhere));
    }
    // Switching to the default drops what was typed.
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({{"_grid_path", "12.$"}}), 0);
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        Click(p, Page::kGridDefault);
        EXPECT_FALSE(p.GetDlgItem(Page::kGridPath)->isEnabled());
        return Pressing(e, IDOK);
    });
    EXPECT_EQ(Child(d.GetRecord(), "_grid_path"), QString());
}

TEST_F(TypeEditorTest, CancelLeavesTheRecordAsGiven)
{
    const XmlElement given = Stored(1004);
    ASSERT_EQ(Child(given, "_name"), QStringLiteral("Catalogue"));
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, given, 0);
    LoadPlugins({{QStringLiteral("GridMaker"), QStringLiteral("<root><GridData>yes</GridData></root>")}});
    const int result = Run(d, [&](DocumentTypeEdit& e, Page& p) {
        ModalSeam::SetControlText(&e, DocumentTypeEdit::kName, QStringLiteral("changed"));
        Choose(p, Page::kGridPlugin, 0);
        p.links.Remove(0);
        return Pressing(e, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(d.GetRecord().ToString(), given.ToString());
}

TEST_F(TypeEditorTest, ASecondRunBuildsThePageAnew)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Stored(1004), 0);
    EXPECT_EQ(Run(d, [&](DocumentTypeEdit& e, Page&) { return Pressing(e, IDCANCEL); }), IDCANCEL);
    const int result = Run(d, [&](DocumentTypeEdit& e, Page& p) {
        EXPECT_EQ(Rows(p.Item<QTreeWidget>(Page::kLinkList)).size(), 3);
        ModalSeam::SetControlText(&e, DocumentTypeEdit::kName, QStringLiteral("Catalogue 2"));
        return Pressing(e, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Child(d.GetRecord(), "_name"), QStringLiteral("Catalogue 2"));
}

TEST_F(TypeEditorTest, UnknownSubtypesStayBehindTheShownOnes)
{
    DocumentTypeMap types;
    types[3] = {3, 1020, QStringLiteral("Three"), 0, {}, {}, {}};
    types[5] = {5, 4242, QStringLiteral("Five, no picture"), 0, {}, {}, {}};
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({{"_subtypes", "3,,5,99"}, {"_default_subtype", "5"}}), 0);
    d.types = &types;
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        EXPECT_EQ(p.subtypes, (std::vector<int>{3, 5}));
        // A type without a picture still has its place in the list.
        auto* list = p.Item<QListWidget>(Page::kSubtypeList);
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Five, no picture"));
        EXPECT_EQ(p.defaultSubtype, 5);
        return Pressing(e, IDOK);
    });
    EXPECT_EQ(Child(d.GetRecord(), "_subtypes"), QStringLiteral("3,5,99"));
    EXPECT_EQ(Child(d.GetRecord(), "_default_subtype"), QStringLiteral("5"));
}

TEST_F(TypeEditorTest, DeletingTheDefaultSubtypeMakesTheFirstLeftTheDefault)
{
    // clang-format off
    struct Case { const char* name; std::vector<int> rows; std::vector<int> left; int defaultAfter; } const cases[] = {
        {"the default", {1}, {1001, 1003}, 1001},
        {"another one", {0}, {1002, 1003}, 1002},
        {"all", {0, 1, 2}, {}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentTypeEdit d(frame.get());
        SetUpEditor(d, Record({{"_subtypes", "1001,1002,1003"}, {"_default_subtype", "1002"}}), 0);
        Run(d, [&](DocumentTypeEdit& e, Page& p) {
            auto* list = p.Item<QListWidget>(Page::kSubtypeList);
            for (int row : c.rows) list->item(row)->setSelected(true);
            Click(p, Page::kSubtypeDelete);
            EXPECT_EQ(p.subtypes, c.left);
            EXPECT_EQ(list->count(), int(c.left.size()));
            return Pressing(e, IDOK);
        });
        EXPECT_EQ(Child(d.GetRecord(), "_default_subtype"), QString::number(c.defaultAfter));
    }
}

TEST_F(TypeEditorTest, SubtypesAreAddedFromTheChooserAndOneBecomesTheDefault)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({{"_subtypes", "1002"}}), 0);
    chooser = [](CDocumentTypeSelect& c) {
        EXPECT_FALSE(c.items.empty()) << "type mode";
        for (int row = 0; row < 3; ++row)
            c.Item<QListWidget>(CDocumentTypeSelect::kListId)->item(row)->setSelected(true);
        return ModalSeam::PressButton(&c, IDOK);
    };
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        EXPECT_EQ(p.defaultSubtype, 1002);
        Click(p, Page::kSubtypeAdd);
        // From the last chosen to the first, each once.
        EXPECT_EQ(p.subtypes, (std::vector<int>{1002, 1003, 1001}));
        p.Item<QListWidget>(Page::kSubtypeList)->item(2)->setSelected(true);
        Click(p, Page::kSubtypeDefault);
        return Pressing(e, IDOK);
    });
    EXPECT_EQ(Child(d.GetRecord(), "_subtypes"), QStringLiteral("1002,1003,1001"));
    EXPECT_EQ(Child(d.GetRecord(), "_default_subtype"), QStringLiteral("1001"));
}

TEST_F(TypeEditorTest, AClickOnThePictureOpensTheChooserInPictureMode)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({{"_id", "5"}, {"_type", "1002"}, {"_image", "1"}}), 1);
    bool pictureMode = false;
    int offeredDefault = 0;
    chooser = [&](CDocumentTypeSelect& c) {
        pictureMode = c.items.empty();
        offeredDefault = c.existing;
        EXPECT_EQ(c.windowTitle(), QStringLiteral("image_select"));
        QListWidget* list = c.Item<QListWidget>(CDocumentTypeSelect::kListId);
        EXPECT_TRUE(list->item(0)->isSelected()) << "the current picture";
        list->clearSelection();
        list->item(2)->setSelected(true);  // after "image_default" and Section's
        return ModalSeam::PressButton(&c, IDOK);
    };
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        // Picture 1 is the type's: Section's blue one.
        const QImage shown = e.Picture().Bitmap().toImage();
        EXPECT_EQ(shown.pixelColor(24, 24), QColor(40, 110, 200));
        QTest::mouseClick(e.GetDlgItem(DocumentTypeEdit::kPicture), Qt::LeftButton);
        EXPECT_EQ(p.imageId, 1021);
        EXPECT_EQ(e.Picture().Bitmap().toImage().pixelColor(24, 24), QColor(60, 160, 80));
        return Pressing(e, IDOK);
    });
    EXPECT_TRUE(pictureMode);
    EXPECT_EQ(offeredDefault, 1);
    EXPECT_EQ(Child(d.GetRecord(), "_image"), QStringLiteral("1021"));
}

// An object with no picture of its own shows its type's, as the lists and
// the tree do: an article's properties never show the default folder.
TEST_F(TypeEditorTest, WithoutAPictureOfItsOwnTheObjectShowsItsTypes)
{
    struct Case {
        const char* image;  // "_image" as read; null: none in the record
        QColor shown;
    };
    const QColor articleGreen(60, 160, 80);
    for (const Case& c : {Case{"0", articleGreen}, Case{nullptr, articleGreen}, Case{"1", articleGreen},
                          Case{"1020", QColor(40, 110, 200)}}) {
        SCOPED_TRACE(c.image ? c.image : "none");
        DocumentTypeEdit d(frame.get());
        XmlElement record = Record({{"_id", "100"}, {"_type", "1001"}, {"_name", "Welcome"}});
        if (c.image) record.Add(QStringLiteral("_image"), QString::fromLatin1(c.image));
        SetUpEditor(d, record, 1);
        Run(d, [&](DocumentTypeEdit& e, Page&) {
            EXPECT_EQ(e.Picture().Bitmap().toImage().pixelColor(24, 24), c.shown);
            return Pressing(e, IDCANCEL);
        });
    }
}

TEST_F(TypeEditorTest, TypingACodeMakesThePath)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({{"_path", "a.b.old"}, {"_code", "old"}}), 1);
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        EXPECT_EQ(p.GetDlgItemText(Page::kPath), QStringLiteral("a.b.old"));
        p.Item<QLineEdit>(Page::kCode)->setText(QStringLiteral("x"));
        EXPECT_EQ(p.GetDlgItemText(Page::kPath), QStringLiteral("a.b.x"));
        return Pressing(e, IDOK);
    });
    EXPECT_EQ(Child(d.GetRecord(), "_code"), QStringLiteral("x"));
    // The path is the server's: not written.
    EXPECT_EQ(Child(d.GetRecord(), "_path"), QStringLiteral("a.b.old"));
}

// ---------------------------------------------------------------- tabs

TEST_F(TypeEditorTest, EachTabShowsItsOwnControlsAndTheLinksTabOneRowOfLinkFields)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Stored(1004), 0);
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        auto shown = [&](int id) { return !p.GetDlgItem(id)->isHidden(); };
        EXPECT_TRUE(shown(Page::kCode));
        EXPECT_FALSE(shown(Page::kGrid));
        XTabWindow* tabs = e.Item<XTabWindow>(DocumentTypeEdit::kTabs);
        EXPECT_EQ(tabs->GetItemCount(), 4);
        // clang-format off
        struct Case { int tab; std::vector<int> on; std::vector<int> off; } const cases[] = {
            {1, {Page::kGrid, Page::kGridPath, Page::kGridPathSelect}, {Page::kCode, Page::kLinkList}},
            {2, {Page::kLinkList, Page::kLibrary, Page::kMountPoint}, {Page::kFolderId, Page::kSelectFolder, Page::kGrid}},
            {3, {Page::kGridPlugin, Page::kEditSettings}, {Page::kLinkList}},
            {0, {Page::kCode, Page::kSubtypeList}, {Page::kGridPlugin}},
        };
        // clang-format on
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tab);
            tabs->SetCurSel(c.tab);
            XWin::Notify(tabs, TCN_SELCHANGE);
            for (int id : c.on) EXPECT_TRUE(shown(id)) << id;
            for (int id : c.off) EXPECT_FALSE(shown(id)) << id;
        }
        // The direct row replaces the library row.
        tabs->SetCurSel(2);
        XWin::Notify(tabs, TCN_SELCHANGE);
        Click(p, Page::kLinkDirect);
        EXPECT_TRUE(shown(Page::kFolderId));
        EXPECT_FALSE(shown(Page::kLibrary));
        EXPECT_EQ(p.GetDlgItem(Page::kFolderId)->y(), p.GetDlgItem(Page::kMountPoint)->y());
        EXPECT_EQ(p.GetDlgItemText(Page::kLabel1), QStringLiteral("folder_id"));
        return Pressing(e, IDCANCEL);
    });
}

// ---------------------------------------------------------------- plug-ins

TEST_F(TypeEditorTest, APluginThatSuppliesListsIsOfferedForTheGridAndChosenByName)
{
    LoadPlugins({{QStringLiteral("Aside"), QStringLiteral("<root><GridData>no</GridData><Tree>no</Tree></root>")},
                 {QStringLiteral("GridMaker"), QStringLiteral("<root><GridData>yes</GridData></root>")},
                 {QStringLiteral("Quiet"), QStringLiteral("<root/>")},
                 {QStringLiteral("Viewer"), QStringLiteral("<root><GridView>yes</GridView><Tree>yes</Tree></root>")}});
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({}), 0);
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        const QString none = QStringLiteral("plugin_not_defined");
        EXPECT_EQ(Items(p.Item<QComboBox>(Page::kGridPlugin)), (QStringList{none, QStringLiteral("GridMaker")}));
        EXPECT_EQ(Items(p.Item<QComboBox>(Page::kViewPlugin)), (QStringList{none, QStringLiteral("Viewer")}));
        EXPECT_EQ(Items(p.Item<QComboBox>(Page::kTreePlugin)), (QStringList{none, QStringLiteral("Viewer")}));
        EXPECT_EQ(Items(p.Item<QComboBox>(Page::kEditPlugin)), QStringList{none});
        for (int id : {Page::kGridPlugin, Page::kViewPlugin, Page::kTreePlugin, Page::kEditPlugin})
            EXPECT_EQ(p.Item<QComboBox>(id)->currentIndex(), 0);
        Choose(p, Page::kGridPlugin, 1);
        return Pressing(e, IDOK);
    });
    EXPECT_EQ(Child(d.GetRecord(), "_plugin/grid/_name"), QStringLiteral("GridMaker"));
    EXPECT_EQ(Child(d.GetRecord(), "_plugin/view/_name"), QString());
}

TEST_F(TypeEditorTest, BackToNoPluginEmptiesTheNameAndKeepsTheSettings)
{
    LoadPlugins({{QStringLiteral("CatalogueGrid"), QStringLiteral("<root><GridData>yes</GridData></root>")}});
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Stored(1004), 0);
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        EXPECT_EQ(p.Item<QComboBox>(Page::kGridPlugin)->currentText(), QStringLiteral("CatalogueGrid"));
        Choose(p, Page::kGridPlugin, 0);
        return Pressing(e, IDOK);
    });
    EXPECT_EQ(Child(d.GetRecord(), "_plugin/grid/_name"), QString());
    EXPECT_EQ(Child(d.GetRecord(), "_plugin/grid/columns"), QStringLiteral("4"));
}

TEST_F(TypeEditorTest, ConfigureHandsTheRoleToThePluginAndTakesItsAnswerWithoutType)
{
    // clang-format off
    struct Case { const char* mode; int position; int requests; const char* configured; } const cases[] = {
        {"set", 1, 1, "GridMaker"},
        {"decline", 1, 1, "<missing>"},
        {"garbage", 1, 1, "<missing>"},
        {"set", 0, 0, "<missing>"},  // "plugin_not_defined": nothing to configure
    };
    // clang-format on
    LoadPlugins({{QStringLiteral("GridMaker"), QStringLiteral("<root><GridData>yes</GridData></root>")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " at " + std::to_string(c.position));
        Tell(QStringLiteral("GridMaker"), QStringLiteral("SetRoles"),
             QStringLiteral("<root><GridData>yes</GridData><Configure>%1</Configure></root>")
                 .arg(QLatin1String(c.mode)));
        const int before = int(Configured(QStringLiteral("GridMaker")).size());
        DocumentTypeEdit d(frame.get());
        XmlElement record = Record({});
        record.Child(QStringLiteral("_plugin")) =
            XmlElement(QStringLiteral("<_plugin><grid><_name>Old</_name><columns>4</columns></grid></_plugin>"));
        SetUpEditor(d, record, 0);
        Run(d, [&](DocumentTypeEdit& e, Page& p) {
            Choose(p, Page::kGridPlugin, c.position);
            Click(p, Page::kGridSettings);
            return Pressing(e, IDOK);
        });
        const QStringList requests = Configured(QStringLiteral("GridMaker")).mid(before);
        ASSERT_EQ(requests.size(), c.requests);
        if (c.requests) {
            const XmlElement sent(requests[0]);
            EXPECT_EQ(sent.name, QStringLiteral("grid"));
            EXPECT_EQ(Child(sent, "_type"), QStringLiteral("grid"));
            EXPECT_EQ(Child(sent, "_name"), QStringLiteral("GridMaker"));
            EXPECT_EQ(Child(sent, "columns"), QStringLiteral("4"));
        }
        const XmlElement r = d.GetRecord();
        EXPECT_EQ(Child(r, "_plugin/grid/configured"), QString::fromLatin1(c.configured));
        EXPECT_FALSE(
            r.Find(QStringLiteral("_plugin"))->Find(QStringLiteral("grid"))->HasChild(QStringLiteral("_type")));
        EXPECT_EQ(Child(r, "_plugin/grid/columns"), QStringLiteral("4"));
        EXPECT_EQ(Child(r, "_plugin/grid/_name"), c.position ? QStringLiteral("GridMaker") : QString());
    }
}

TEST_F(TypeEditorTest, AFolderWithoutPluginSettingsGetsFourEmptyRolesAndConfiguresTheView)
{
    LoadPlugins({{QStringLiteral("Viewer"),
                  QStringLiteral("<root><GridView>yes</GridView><Configure>set</Configure></root>")}});
    CMainStripePropertiesPlugins page(frame.get());
    page.frame = recorder->handle;
    page.SetRecord(XmlElement(QStringLiteral("<_plugin></_plugin>")));
    page.Create(frame.get());
    for (int id : {CMainStripePropertiesPlugins::kTreePlugin, CMainStripePropertiesPlugins::kGridPlugin,
                   CMainStripePropertiesPlugins::kViewPlugin, CMainStripePropertiesPlugins::kEditPlugin}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(page.Item<QComboBox>(id)->currentText(), QStringLiteral("plugin_not_defined"));
    }
    EXPECT_EQ(page.GetRecord().ToString(),
              QStringLiteral("<_plugin><tree><_name></_name></tree><grid><_name></_name></grid>"
                             "<view><_name></_name></view><edit><_name></_name></edit></_plugin>"));
    Choose(page, CMainStripePropertiesPlugins::kViewPlugin, 1);
    Click(page, CMainStripePropertiesPlugins::kViewSettings);
    const QStringList requests = Configured(QStringLiteral("Viewer"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(Child(XmlElement(requests[0]), "_type"), QStringLiteral("view"));
    EXPECT_EQ(Child(page.GetRecord(), "view/configured"), QStringLiteral("Viewer"));
    EXPECT_EQ(Child(page.GetRecord(), "view/_name"), QStringLiteral("Viewer"));
    // "GetPlugins" once to find, once more to configure.
    EXPECT_EQ(recorder->commands.count(QStringLiteral("GetPlugins")), 2);
}

// ---------------------------------------------------------------- links

TEST_F(TypeEditorTest, StoredLinksShowTheirLibraryMountPointOrFolderAndSaveIdCodeAndSort)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Stored(1004), 0);
    server.ClearLog();
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        EXPECT_EQ(
            Rows(p.Item<QTreeWidget>(Page::kLinkList)),
            (QStringList{QStringLiteral("Related (1090)|See also (see_also)"),
                         QStringLiteral("Partners (1091)|Suppliers (suppliers)"), QStringLiteral("News (2)|feed")}));
        EXPECT_EQ(Items(p.Item<QComboBox>(Page::kLibrary)),
                  (QStringList{QStringLiteral("Related"), QStringLiteral("Partners")}));
        EXPECT_EQ(p.Item<QTreeWidget>(Page::kLinkList)->headerItem()->text(0), QStringLiteral("link_name"));
        return Pressing(e, IDOK);
    });
    // One script for the names, one for the libraries with their mount points.
    EXPECT_EQ(Actions(), (QStringList{"readGridList", "quorscript", "quorscript"}));
    EXPECT_EQ(d.GetRecord().Find(QStringLiteral("_links"))->ToString(),
              QStringLiteral("<_links><link><id>1090</id><code>see_also</code><sort>1</sort></link>"
                             "<link><id>1091</id><code>suppliers</code><sort>2</sort></link>"
                             "<link><id>2</id><code>feed</code><sort></sort></link></_links>"));
}

// However many link libraries the server holds, the editor asks for them
// once, with their names and mount points, before it opens.
TEST_F(TypeEditorTest, TwoThousandLinkLibrariesAreReadInOneRequest)
{
    constexpr int kMore = 2000;
    server.WithStore([](TestServer::ServerStore& s) {
        XmlElement* links = nullptr;
        std::function<void(XmlElement&)> find = [&](XmlElement& e) {
            if (e.name == u"folder" && e.ChildText("_code") == u"links") links = &e;
            for (XmlElement& c : e.children)
                if (!links) find(c);
        };
        find(s.Root());
        ASSERT_TRUE(links);
        for (int i = 0; i < kMore; ++i)
            links->AddChild(XmlElement(QStringLiteral("<folder><_id>%1</_id><_name>Library %2</_name><links><link>"
                                                      "<code>m%2</code><name>Mount %2</name><sort>1</sort></link>"
                                                      "</links></folder>")
                                           .arg(50000 + i)
                                           .arg(i)));
    });
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Stored(1004), 0);
    server.ClearLog();
    QStringList mounts;
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        EXPECT_EQ(p.Item<QComboBox>(Page::kLibrary)->count(), kMore + 2);
        Choose(p, Page::kLibrary, kMore + 1);  // the last one
        mounts = Items(p.Item<QComboBox>(Page::kMountPoint));
        return Pressing(e, IDCANCEL);
    });
    EXPECT_EQ(Actions(), (QStringList{"readGridList", "quorscript", "quorscript"}));
    EXPECT_EQ(mounts, QStringList{QStringLiteral("Mount %1").arg(kMore - 1)});
    EXPECT_EQ(d.Page()->links.libraries.back().name, QStringLiteral("Library %1").arg(kMore - 1));
}

TEST_F(TypeEditorTest, ALibraryIsLinkedOnceWhateverItsMountPointAndADirectLinkTakesTheChosenFolder)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({}), 0);
    recorder->Queue(3, QStringLiteral("About"));
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        Choose(p, Page::kLibrary, 1);
        EXPECT_EQ(Items(p.Item<QComboBox>(Page::kMountPoint)),
                  (QStringList{QStringLiteral("Suppliers"), QStringLiteral("Dealers")}));
        Choose(p, Page::kMountPoint, 1);
        EXPECT_EQ(p.GetDlgItemText(Page::kMountCode), QStringLiteral("dealers"));
        Click(p, Page::kLinkAdd);
        Choose(p, Page::kMountPoint, 0);
        Click(p, Page::kLinkAdd);
        Click(p, Page::kLinkDirect);
        p.SetDlgItemText(Page::kFolderId, QStringLiteral("12"));
        Click(p, Page::kSelectFolder);
        EXPECT_EQ(p.GetDlgItemText(Page::kFolderId), QStringLiteral("3"));
        EXPECT_EQ(p.GetDlgItemText(Page::kFolderName), QStringLiteral("About"));
        p.SetDlgItemText(Page::kLinkCode, QStringLiteral("about_us"));
        Click(p, Page::kLinkAdd);
        EXPECT_EQ(
            Rows(p.Item<QTreeWidget>(Page::kLinkList)),
            (QStringList{QStringLiteral("Partners (1091)|Dealers (dealers)"), QStringLiteral("About (3)|about_us")}));
        return Pressing(e, IDOK);
    });
    ASSERT_EQ(recorder->asked.size(), 1u);
    EXPECT_EQ(recorder->asked[0].id, 12);
    EXPECT_EQ(Child(d.GetRecord(), "_links"), QString());
    EXPECT_EQ(d.GetRecord().Find(QStringLiteral("_links"))->ToString(),
              QStringLiteral("<_links><link><id>1091</id><code>dealers</code><sort>3</sort></link>"
                             "<link><id>3</id><code>about_us</code><sort></sort></link></_links>"));
}

TEST_F(TypeEditorTest, BrokenOrRefusedLinkRepliesLeaveNamesAndLibrariesMissingWithoutAMessage)
{
    using TestServer::ReplyPlan;
    // clang-format off
    struct Case {
        const char* name; std::vector<std::pair<QString, ReplyPlan>> plans; QStringList rows; QStringList libraries;
    } const cases[] = {
        {"names cut short", {{"quorscript", ReplyPlan::Data("<root><link><id>2</id><name>Ne")}},
         {"Related (1090)|See also (see_also)", "Partners (1091)|Suppliers (suppliers)", " (2)|feed"},
         {"Related", "Partners"}},
        {"names refused", {{"quorscript", ReplyPlan::Status(-1, "line 1, column 1: no")}},
         {"Related (1090)|See also (see_also)", "Partners (1091)|Suppliers (suppliers)", "2 (2)|feed"},
         {"Related", "Partners"}},
        {"libraries not XML", {{"quorscript", ReplyPlan::Data("<root></root>")}, {"quorscript", ReplyPlan::Data("no libraries")}},
         {"1090 (1090)|see_also", "1091 (1091)|suppliers", "2 (2)|feed"}, {}},
        // The names script names the libraries too; one that comes without
        // its name keeps that one, and without mount points has none.
        {"a library without name or mount points", {{"quorscript", ReplyPlan::Data(
             "<root><link><id>1090</id><name>Related</name></link><link><id>1091</id><name>Partners</name></link>"
             "<link><id>2</id><name>News</name></link></root>")}, {"quorscript", ReplyPlan::Data(
             "<root><link><name>1090</name><links>x</links></link><link><name>1091</name><_name>Partners</_name>"
             "<links><link><code>suppliers</code><name>Suppliers</name><sort>2</sort></link></links></link></root>")}},
         {"Related (1090)|see_also", "Partners (1091)|Suppliers (suppliers)", "News (2)|feed"}, {"", "Partners"}},
    };
    // clang-format on
    const XmlElement record = Stored(1004);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentTypeEdit d(frame.get());
        SetUpEditor(d, record, 0);
        ModalSeam::ClearShown();
        for (const auto& [action, plan] : c.plans) server.EnqueueFor(action, plan);
        Run(d, [&](DocumentTypeEdit& e, Page& p) {
            EXPECT_EQ(Rows(p.Item<QTreeWidget>(Page::kLinkList)), c.rows);
            EXPECT_EQ(Items(p.Item<QComboBox>(Page::kLibrary)), c.libraries);
            return Pressing(e, IDOK);
        });
        EXPECT_FALSE(Kinds().contains(kErrorBox));
        // What is stored stays, whatever could be shown.
        EXPECT_EQ(d.GetRecord().Find(QStringLiteral("_links"))->ToString(),
                  record.Find(QStringLiteral("_links"))->ToString());
    }
}

TEST_F(TypeEditorTest, StoredLinkIdsReachTheNameScriptOnlyAsIntegers)
{
    // clang-format off
    struct Case { const char* stored; const char* inScript; } const cases[] = {
        {"5\\\" or 1", "_id in \"5\""},
        {" 12abc", "_id in \"12\""},
        {"x", "_id in \"0\""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        server.ClearLog();
        XmlElement record = Record({});
        XmlElement link;
        link.SetName(QStringLiteral("link"));
        link.Add(QStringLiteral("id"),
                 QString::fromUtf8(c.stored).replace(QStringLiteral("\\\""), QStringLiteral("\"")));
        link.Add(QStringLiteral("code"), QStringLiteral("c"));
        record.Child(QStringLiteral("_links")).AddChild(link);
        DocumentTypeEdit d(frame.get());
        SetUpEditor(d, record, 0);
        Run(d, [&](DocumentTypeEdit& e, Page&) { return Pressing(e, IDCANCEL); });
        QStringList scripts;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"quorscript" && r.request.payload.contains("where='_id in"))
                scripts << QString::fromUtf8(r.request.payload);
        ASSERT_EQ(scripts.size(), 1);
        EXPECT_TRUE(scripts[0].contains(QString::fromUtf8(c.inScript))) << scripts[0].toStdString();
        EXPECT_FALSE(scripts[0].contains(u"or 1"));
    }
}

TEST_F(TypeEditorTest, ChosenFoldersAreAddedToTheGridPath)
{
    DocumentTypeEdit d(frame.get());
    SetUpEditor(d, Record({{"_grid_path", "7.$"}}), 0);
    recorder->Queue(12);
    recorder->Queue(0);          // cancelled
    recorder->Queue(44, {}, 3);  // a plug-in's folder
    recorder->Queue(15);
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        p.SetDlgItemText(Page::kGridPath, QString());
        for (int i = 0; i < 4; ++i) Click(p, Page::kGridPathSelect);
        EXPECT_EQ(p.GetDlgItemText(Page::kGridPath), QStringLiteral("12.$,15.$"));
        return Pressing(e, IDOK);
    });
    EXPECT_EQ(Child(d.GetRecord(), "_grid_path"), QStringLiteral("12.$,15.$"));
    for (const DocumentKey& key : recorder->asked) EXPECT_TRUE(key.IsEmpty());
}

// The display tab's folder button shows its caption whole in either
// language, beside the path box and within the group.
TEST_F(TypeEditorTest, TheFolderButtonHoldsItsCaptionInEitherLanguage)
{
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        system->translations = MainLangTexts(language);
        DocumentTypeEdit d(frame.get());
        SetUpEditor(d, Stored(1004), 0);
        Run(d, [&](DocumentTypeEdit& e, Page& p) {
            auto* button = qobject_cast<QAbstractButton*>(p.GetDlgItem(Page::kGridPathSelect));
            QWidget* path = p.GetDlgItem(Page::kGridPath);
            QWidget* where = p.GetDlgItem(Page::kGridWhere);
            EXPECT_TRUE(button && path && where);
            if (!button || !path || !where) return Pressing(e, IDCANCEL);
            EXPECT_EQ(button->text(),
                      system->translations.value(QStringLiteral("properties_stripe_main_meta_path_select")));
            EXPECT_GE(button->width(), QFontMetrics(button->font()).horizontalAdvance(button->text()) + 8);
            // As wide as the drawn caption needs with the look's margins.
            const auto* look = qobject_cast<const XButton*>(XWnd::FromHandlePermanent(button));
            EXPECT_TRUE(look);
            if (look) {
                EXPECT_GE(button->width(), look->FittingWidth());
            }
            EXPECT_LT(path->geometry().right(), button->x());
            EXPECT_LE(button->geometry().right(), where->geometry().right());
            return Pressing(e, IDCANCEL);
        });
    }
}

// Not a check: with QUOR_SHOT_FILE set (tests/support/screenshot.sh, under
// Xvfb) the seed's type "Catalogue" is shown on each of the four tabs and
// saved as <QUOR_SHOT_FILE>-<tab>.png.
TEST_F(TypeEditorTest, Screenshot)
{
    const QString file = qEnvironmentVariable("QUOR_SHOT_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "QUOR_SHOT_FILE not set";
    // The English texts, as the host gives them; group boxes too.
    system->translations = MainLangTexts("en");
    LoadPlugins({{QStringLiteral("CatalogueGrid"), QStringLiteral("<root><GridData>yes</GridData></root>")},
                 {QStringLiteral("Panel"), QStringLiteral("<root><GridView>yes</GridView></root>")}});
    DocumentTypeEdit d(frame.get());
    XmlElement record = Stored(1004);
    record.Set(QStringLiteral("_image"), QStringLiteral("1021"));
    SetUpEditor(d, record, 0);
    Run(d, [&](DocumentTypeEdit& e, Page& p) {
        for (QGroupBox* box : p.findChildren<QGroupBox*>())
            box->setTitle(system->translations.value(box->title(), box->title()));
        e.show();
        XTabWindow* tabs = e.Item<XTabWindow>(DocumentTypeEdit::kTabs);
        for (int tab = 0; tab < 4; ++tab) {
            tabs->SetCurSel(tab);
            XWin::Notify(tabs, TCN_SELCHANGE);
            QTest::qWait(300);
            const QString picture = file + QStringLiteral("-%1.png").arg(tab);
            EXPECT_TRUE(e.grab().save(picture));
            EXPECT_TRUE(ShotReport::WriteBeside(picture, &e));
        }
        return int(IDCANCEL);
    });
}
