// The linked-documents field: its items and value, the titles fetched for a
// bare value, documents added through the owner's chooser, removal after a
// confirmation and reordering by dragging. The owner on the bus answers the
// chooser as scripted and runs the field's scripts with the fake server's
// interpreter over the server's seed (documents 841–844 of the Forms folder).
#include "Vellamor/controls/TDocuments.h"
#include "Vellamor/widgets/JListBox.h"
#include "tests/Vellamor/ControlFixture.h"
#include "tests/Vellamor/EditorFixture.h"
#include "tests/support/TestSupport.h"
#include "QUOR/HostBus.h"
#include "bus/BusReply.h"
#include "bus/DocumentKey.h"
#include "testserver/ServerActions.h"
#include "testserver/ServerStore.h"
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include "xcontrols/ModalSeam.h"
#include <QCoreApplication>
#include <QListWidget>
#include <optional>
#include <QTest>

namespace {

// The window that embeds the editor, as far as the field asks it: the
// chooser answers the keys a test gives it, and scripts run on the seed.
struct DocumentsOwner : ListenCom {
    DocumentsOwner() : ListenCom(QStringLiteral("DocumentsOwner")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (in->Is(u"GetMiniGridList")) {
            ++choosers;
            pathSeen = Bus::PayloadText(*in);
            auto* reply = static_cast<DataStruct*>(out);
            if (reply && reply->payload) *static_cast<DocumentKeyList*>(reply->payload) = chosen;
            return 1;
        }
        if (in->Is(u"VellamorExecuteScript")) {
            QString* script = Bus::PayloadString(*in);
            if (!script) return 0;
            scripts << *script;
            if (answer) {
                *script = *answer;
                return Bus::ReplyValue(*in, out, 1);
            }
            if (!store) return Bus::ReplyValue(*in, out, 0);
            TestServer::Script::XmlScriptStore objects(store->Root());
            const TestServer::Script::ScriptResult r = TestServer::Script::RunScript(*script, objects);
            *script = r.text;
            return Bus::ReplyValue(*in, out, r.Ok() ? 1 : 0);
        }
        if (in->Is(u"GetCapabilities") || in->Is(u"GetServerVersion")) return Bus::ReplyValue(*in, out, 110);
        return 1;
    }

    TestServer::ServerStore* store = nullptr;
    std::optional<QString> answer;  // the server's text for every script, said to be whole
    DocumentKeyList chosen;
    QString pathSeen;
    int choosers = 0;
    QStringList scripts;
};

// A view that records the change scripts its controls ask for.
class RecordingView : public FakeView {
public:
    void RunChangeScript(int index, const QString& mode) override { runs.emplace_back(index, mode); }
    std::vector<std::pair<int, QString>> runs;
};

QStringList Titles(const QListWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r) out << list->item(r)->text();
    return out;
}

QString ValueOf(CTControl* c)
{
    QString v;
    c->GetValue(v);
    return v;
}

DocumentKey Key(int id, int source) { return DocumentKey{id, source, 0, 0, -1, 0}; }

class DocumentsField : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostBus::BusClearTables();
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        ownerHandle = HostBus::BusRegister(u"DocumentsOwner", &owner);
        ASSERT_TRUE(store.LoadFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
        owner.store = &store;
        m_previous = ModalSeam::SetResponder([this](ModalRequest&) { return answer; });
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        ModalSeam::SetResponder(m_previous);
        HostBus::BusClearTables();
    }

    // A field made from a record as the view makes it, 300 × 200 pixels.
    CTDocuments* Make(std::initializer_list<std::pair<const char*, QString>> fields)
    {
        auto* field = new CTDocuments;
        field->ownerHandle = ownerHandle;
        const XmlElement record = Record(fields);
        if (!view.Add(field, &record)) return nullptr;
        field->resize(300, 200);
        return field;
    }

    DocumentsOwner owner;
    BusHandle ownerHandle = 0;
    TestServer::ServerStore store;
    RecordingView view;
    int answer = IDOK;

private:
    ModalResponder m_previous;
};

// ---- the scripts ----

TEST(DocumentScriptTexts, TheThreeScriptsAreTheServersTemplates)
{
    EXPECT_EQ(DocumentScripts::DataScript("related"),
              "<foreach name=x path=\"*\" where=\"_id in '0<#related#>'\"><set <foreach[x]._id> = "
              "<foreach[x]._name>></foreach><foreach name=d data=<#related#>>\r\n<if <var[<foreach[d]._value>]>>"
              "<foreach[d]._value>:<var[<foreach[d]._value>]>\r\n</if></foreach>");
    EXPECT_EQ(DocumentScripts::TitlesScript("12,13"),
              "<foreach name=x path=\"*\" where=\"_id in '012,13'\"><set <foreach[x]._id> = "
              "<foreach[x]._name>></foreach><foreach name=d data=\"12,13\">\r\n<if <var[<foreach[d]._value>]>>"
              "<foreach[d]._value>:<var[<foreach[d]._value>]>\r\n\r\n</if></foreach>");
    EXPECT_EQ(DocumentScripts::PickScript("5,7"),
              "<root><foreach name=x path=\"*\" where=\"_id in '5,7'\"><doc><_id><foreach[x]._id></_id><_name>"
              "<foreach[x]._name.replace(\"&\", \"&amp;\").replace(\"<\", \"&lt;\")></_name></doc></foreach></root>");
}

TEST(DocumentScriptTexts, OnlyNamesAndDigitsReachAScript)
{
    struct Case {
        const char* code;
        bool script;
    };
    // clang-format off
    const Case codes[] = {
        {"related", true}, {"_x9", true}, {"A", true},
        {"", false}, {"9lives", false}, {"a b", false}, {"a#><if 1>", false}, {"x'", false}, {"é", false},
    };
    // clang-format on
    for (const Case& c : codes) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(!DocumentScripts::DataScript(QString::fromUtf8(c.code)).isEmpty(), c.script);
    }

    struct Ids {
        const char* value;
        const char* kept;
    };
    // clang-format off
    const Ids ids[] = {
        {"12,13",                       "12,13"},
        {" 12 ,\r\n13 ",                "12,13"},
        {"12,,13",                      "12,13"},
        {"12,x,13",                     "12,13"},
        {"1'\"><foreach name=y>,2",     "2"},
        {"-4,+5,6.0,0x7",               ""},
        {"",                            ""},
    };
    // clang-format on
    for (const Ids& c : ids) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DocumentScripts::DigitIds(QString::fromUtf8(c.value)), QString::fromUtf8(c.kept));
    }
    EXPECT_FALSE(DocumentScripts::TitlesScript("1'\"><x,2").contains("<x"));
}

// ---- items and value ----

TEST_F(DocumentsField, ItemLinesGiveIdsTitlesAndTheValue)
{
    struct Case {
        const char* lines;
        QStringList titles;
        const char* value;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"12:Annual report\r\n\r\n13:Plan: phase two\r\n", {"Annual report", "Plan: phase two"}, "12,13"},
        {" 14 ",                                           {"14"},                               "14"},
        {"12:A\r\n:Title\r\n13:B",                         {"A", "Title", "B"},                  "12,,13"},
        {"5:Fi\rve\n  \r\n\n",                             {"Five"},                             "5"},
        {"7:a\n7:b",                                       {"a", "b"},                           "7,7"},
        {"",                                               {},                                   ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        CTDocuments* field = Make({{"code", "related"}, {"data_parsed", QString::fromUtf8(c.lines)}});
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type, CT_DOCUMENTS);
        EXPECT_EQ(Titles(field->List()), c.titles);
        EXPECT_EQ(ValueOf(field), QString::fromUtf8(c.value));
        EXPECT_EQ(field->modified, 0);
        // Each id names its later position.
        const QStringList ids = ValueOf(field).isEmpty() ? QStringList() : ValueOf(field).split(u',');
        ASSERT_EQ(int(field->idByIndex.size()), int(ids.size()));
        for (int n = 0; n < int(ids.size()); ++n) {
            EXPECT_EQ(field->idByIndex.value(n), ids[n]);
            EXPECT_EQ(field->indexById.value(ids[n], -1), int(ids.lastIndexOf(ids[n])));
        }
    }
    EXPECT_TRUE(owner.scripts.isEmpty()) << "items given: no titles are fetched";
}

TEST_F(DocumentsField, SetValueCountsListedIdsAndLeavesTheListAlone)
{
    CTDocuments* field = Make({{"code", "related"}, {"data_parsed", "12:Annual report\r\n13:Plan: phase two\r\n"}});
    ASSERT_NE(field, nullptr);
    struct Case {
        const char* value;
        int found;
        int modified;
    };
    // clang-format off
    const Case cases[] = {
        {"12,13",       2, 0},
        {" 13 ,\r\n12", 2, 0},
        {"13,99",       1, 1},
        {"12,,13",      2, 1},  // the empty id is not listed
        {"13,",         1, 0},  // nothing after the last comma is no id
        {"",            0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        field->modified = 0;
        field->List()->item(0)->setSelected(true);
        EXPECT_EQ(field->SetValue(QString::fromUtf8(c.value)), c.found);
        EXPECT_EQ(field->modified, c.modified);
        EXPECT_EQ(Titles(field->List()), (QStringList{"Annual report", "Plan: phase two"}));
        EXPECT_EQ(ValueOf(field), "12,13");
        EXPECT_TRUE(field->List()->selectedItems().isEmpty());
    }
    EXPECT_TRUE(owner.scripts.isEmpty());
    EXPECT_TRUE(view.runs.empty());
}

TEST_F(DocumentsField, ABareValueFetchesItsTitlesFromTheServer)
{
    // Made from a record with a value but no items, as a form without
    // evaluated data comes: the titles are asked for once.
    CTDocuments* field = Make({{"code", "related"}, {"value", "842,841"}});
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(owner.scripts.size(), 1);
    EXPECT_EQ(owner.scripts[0], DocumentScripts::TitlesScript("842,841"));
    EXPECT_TRUE(owner.scripts[0].contains("where=\"_id in '0842,841'\"") &&
                owner.scripts[0].contains("data=\"842,841\""));
    EXPECT_EQ(Titles(field->List()), (QStringList{"Plan: phase two", "Annual report"}));
    EXPECT_EQ(ValueOf(field), "842,841");
    EXPECT_EQ(field->modified, 0) << "what a field is made with is no change";

    // SetValue on an empty list does the same; pieces that are no ids never
    // reach the script and count as unknown.
    CTDocuments* empty = Make({{"code", "other"}});
    ASSERT_NE(empty, nullptr);
    owner.scripts.clear();
    EXPECT_EQ(empty->SetValue("841,x'\"><if 1>,843,999"), 2);
    ASSERT_EQ(owner.scripts.size(), 1);
    EXPECT_EQ(owner.scripts[0], DocumentScripts::TitlesScript("841,843,999"));
    EXPECT_EQ(Titles(empty->List()), (QStringList{"Annual report", "Budget & <notes>"}));
    EXPECT_EQ(empty->modified, 1);

    // Once the list holds items, a value fetches nothing.
    owner.scripts.clear();
    EXPECT_EQ(empty->SetValue("844"), 0);
    EXPECT_TRUE(owner.scripts.isEmpty());
}

TEST_F(DocumentsField, AnAnswerThatIsNoTitlesGivesNoItems)
{
    struct Case {
        const char* name;
        bool withStore;  // false: the owner refuses every script
        bool withOwner;
    };
    const Case cases[] = {{"refused", false, true}, {"no owner", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.store = c.withStore ? &store : nullptr;
        auto* field = new CTDocuments;
        field->ownerHandle = c.withOwner ? ownerHandle : 0;
        const XmlElement record = Record({{"code", "related"}, {"value", "841,842"}});
        ASSERT_TRUE(view.Add(field, &record));
        EXPECT_EQ(field->ItemCount(), 0) << "the script text or an error must not become a document";
        EXPECT_EQ(ValueOf(field), "");
    }
}

// ---- adding, removing ----

TEST_F(DocumentsField, AddTakesTheServersDocumentsTheChooserGave)
{
    CTDocuments* field =
        Make({{"code", "related"}, {"data_parsed", "841:Annual report\n842:Plan: phase two\n"}, {"value", "841,842"}});
    ASSERT_NE(field, nullptr);
    field->extra.Set("path", "Forms");
    owner.chosen = {Key(843, -1), Key(6, 3), Key(841, -1)};
    QTest::mouseClick(field->AddButton(), Qt::LeftButton);
    EXPECT_EQ(owner.choosers, 1);
    EXPECT_EQ(owner.pathSeen, "Forms");
    ASSERT_EQ(owner.scripts.size(), 1);
    EXPECT_EQ(owner.scripts[0], DocumentScripts::PickScript("843,841")) << "a plug-in's document is left out";
    // The server answers in its own order; a listed document is listed again.
    EXPECT_EQ(Titles(field->List()),
              (QStringList{"Annual report", "Plan: phase two", "Annual report", "Budget & <notes>"}));
    EXPECT_EQ(ValueOf(field), "841,842,841,843");
    EXPECT_EQ(field->indexById.value("841"), 2);
    EXPECT_EQ(field->modified, 1);
    ASSERT_EQ(view.runs.size(), 1u);
    EXPECT_EQ(view.runs[0], std::make_pair(field->index, QString()));
}

// The chosen documents' rows as the owner's server gave them: an answer that
// is no whole list (cut inside or between rows, or no XML at all) adds none
// of them, so the field neither changes nor says it did.
TEST_F(DocumentsField, AnAddAnswerThatIsNoWholeListAddsNothing)
{
    // clang-format off
    const char* const answers[] = {
        "<root><doc><_id>843</_id><_name>Budget</_name></doc><doc><_id>841</_id><_na",
        "<root><doc><_id>843</_id><_name>Budget</_name></doc>",
        "Internal server error",
        "",
    };
    // clang-format on
    for (const char* text : answers) {
        SCOPED_TRACE(text);
        CTDocuments* field = Make({{"code", "related"}, {"data_parsed", "841:Annual report\n"}});
        ASSERT_NE(field, nullptr);
        owner.chosen = {Key(843, -1), Key(841, -1)};
        owner.answer = QString::fromUtf8(text);
        view.runs.clear();
        field->AddDocuments();
        EXPECT_EQ(owner.scripts.size(), 1);
        owner.scripts.clear();
        EXPECT_EQ(Titles(field->List()), QStringList{"Annual report"});
        EXPECT_EQ(ValueOf(field), "841");
        EXPECT_EQ(field->modified, 0);
        EXPECT_TRUE(view.runs.empty()) << "no change script for no change";
    }
}

TEST_F(DocumentsField, AChooserWithoutServerDocumentsChangesNothing)
{
    CTDocuments* field = Make({{"code", "related"}, {"data_parsed", "841:Annual report\n"}});
    ASSERT_NE(field, nullptr);
    for (const DocumentKeyList& chosen : {DocumentKeyList{}, DocumentKeyList{Key(5, 2), Key(6, 3)}}) {
        SCOPED_TRACE(chosen.size());
        owner.chosen = chosen;
        field->AddDocuments();
        EXPECT_TRUE(owner.scripts.isEmpty());
        EXPECT_EQ(ValueOf(field), "841");
        EXPECT_EQ(field->modified, 0);
        EXPECT_TRUE(view.runs.empty());
    }
    // An owner that answers without filling the list leaves it empty too.
    field->ownerHandle = 0;
    field->AddDocuments();
    EXPECT_TRUE(owner.scripts.isEmpty());
    EXPECT_EQ(ValueOf(field), "841");
}

TEST_F(DocumentsField, RemoveTakesTheSelectedAfterAConfirmation)
{
    struct Case {
        const char* name;
        int answer;
        std::vector<int> selected;
        const char* value;
        int runs;
    };
    // clang-format off
    const Case cases[] = {
        {"two of three", IDOK,     {0, 2}, "842",         1},
        {"nothing",      IDOK,     {},     "841,842,843", 1},
        {"cancelled",    IDCANCEL, {1},    "841,842,843", 0},
        {"all",          IDOK,     {0, 1, 2}, "",         1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.runs.clear();
        ModalSeam::ClearShown();
        answer = c.answer;
        CTDocuments* field =
            Make({{"code", "related"}, {"data_parsed", "841:Annual report\n842:Plan: phase two\n843:Budget\n"}});
        ASSERT_NE(field, nullptr);
        for (int r : c.selected) field->List()->item(r)->setSelected(true);
        QTest::mouseClick(field->RemoveButton(), Qt::LeftButton);
        ASSERT_EQ(ModalSeam::Shown().size(), 1);
        EXPECT_EQ(ModalSeam::Shown()[0].text, "remove_selected_documents");
        EXPECT_EQ(ModalSeam::Shown()[0].caption, "remove_selected_documents_confirm");
        EXPECT_EQ(ModalSeam::Shown()[0].style & MB_TYPEMASK, unsigned(MB_OKCANCEL));
        EXPECT_EQ(ValueOf(field), QString::fromLatin1(c.value));
        EXPECT_EQ(int(view.runs.size()), c.runs);
        EXPECT_EQ(field->modified, c.runs);
        // The maps follow the list.
        ASSERT_EQ(field->List()->count(), int(field->idByIndex.size()));
        for (int n = 0; n < field->List()->count(); ++n)
            EXPECT_EQ(field->indexById.value(field->idByIndex.value(n), -1), n);
    }
}

// ---- reordering ----

TEST_F(DocumentsField, MoveItemPutsTheItemInFrontOfTheTarget)
{
    struct Case {
        int source;
        int target;
        const char* value;
        int modified;  // a move that ran, even one that changed nothing
    };
    // clang-format off
    const Case cases[] = {
        {0, 2, "2,1,3", 1},
        {2, 0, "3,1,2", 1},
        {1, 0, "2,1,3", 1},
        {0, 1, "1,2,3", 1},   // in front of the next one: where it is
        {0, 3, "1,2,3", 0},   // below the last: nothing
        {-1, 0, "1,2,3", 0},
        {1, 1, "1,2,3", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target);
        CTDocuments* field = Make({{"data_parsed", "1:One\n2:Two\n3:Three"}});
        ASSERT_NE(field, nullptr);
        field->MoveItem(c.source, c.target);
        EXPECT_EQ(ValueOf(field), QString::fromLatin1(c.value));
        QStringList titles;
        for (const QString& id : ValueOf(field).split(u','))
            titles << (QStringList{"One", "Two", "Three"}).at(id.toInt() - 1);
        EXPECT_EQ(Titles(field->List()), titles);
        EXPECT_EQ(field->modified, c.modified);
        EXPECT_TRUE(field->List()->selectedItems().isEmpty());
    }
    EXPECT_TRUE(view.runs.empty()) << "a move runs no change script";
}

TEST_F(DocumentsField, DraggingAnItemOntoAnotherMovesIt)
{
    view.resize(400, 300);
    view.show();
    struct Case {
        const char* name;
        int from;
        int onto;  // row dropped on; -1: below the last item
        const char* value;
        bool chosenBefore = false;  // the dragged item was chosen already
    };
    // clang-format off
    const Case cases[] = {
        {"first onto third", 0, 2,  "2,1,3"},
        {"third onto first", 2, 0,  "3,1,2"},
        {"below the last",   0, -1, "1,2,3"},
        {"a chosen item",    1, 0,  "2,1,3", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTDocuments* field = Make({{"data_parsed", "1:One\n2:Two\n3:Three"}});
        ASSERT_NE(field, nullptr);
        field->show();
        QListWidget* list = field->List();
        QWidget* port = list->viewport();
        const QPoint from = list->visualItemRect(list->item(c.from)).center();
        const QRect last = list->visualItemRect(list->item(2));
        const QPoint onto = c.onto < 0 ? QPoint(last.center().x(), last.bottom() + 20)
                                       : list->visualItemRect(list->item(c.onto)).center();
        ASSERT_TRUE(port->rect().contains(onto));
        if (c.chosenBefore) list->item(c.from)->setSelected(true);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        EXPECT_TRUE(field->Dragging());
        QTest::mouseMove(port, (from + onto) / 2);
        QTest::mouseMove(port, onto);
        EXPECT_EQ(static_cast<CJListBox*>(list)->DropLine(), c.onto) << "the line shows where it goes";
        EXPECT_EQ(list->selectedItems().size(), 1) << "a drag selects no more items";
        QTest::mouseRelease(port, Qt::LeftButton, {}, onto);
        EXPECT_FALSE(field->Dragging());
        EXPECT_EQ(static_cast<CJListBox*>(list)->DropLine(), -1);
        EXPECT_EQ(ValueOf(field), QString::fromLatin1(c.value));
        if (c.onto >= 0) {
            EXPECT_TRUE(list->selectedItems().isEmpty()) << "nothing is chosen after a move";
        }
    }
    EXPECT_TRUE(view.runs.empty());
    EXPECT_TRUE(owner.scripts.isEmpty());
}

// ---- properties ----

class ScriptedDocumentsDialog : public CPropertiesCDocuments {
public:
    explicit ScriptedDocumentsDialog(CPropertiesCDocuments* reply, CPropertiesCDocuments* seen, int result)
        : m_reply(reply), m_seen(seen), m_result(result)
    {}
    int DoModal() override
    {
        *m_seen = *this;
        static_cast<CPropertiesCDocuments&>(*this) = *m_reply;
        return m_result;
    }

private:
    CPropertiesCDocuments* m_reply;
    CPropertiesCDocuments* m_seen;
    int m_result;
};

class FakeDocumentsDialog final : public CPropertiesCDocuments {
public:
    int DoModal() override { return IDOK; }
};

TEST_F(DocumentsField, ThePropertyDialogMakesTheDataScriptFromTheCode)
{
    FakeDocumentsDialog reply;
    reply.code = "related";
    reply.description = "Related";
    reply.path = "Forms";
    reply.lineChoice = 3;
    FakeDocumentsDialog seen;
    int result = IDOK;
    const auto previous = TPropertyDialogs::SetFactory<CPropertiesCDocuments>([&](QWidget*) {
        return std::unique_ptr<CPropertiesCDocuments>(new ScriptedDocumentsDialog(&reply, &seen, result));
    });
    auto* field = new CTDocuments;
    ASSERT_TRUE(view.Add(field, nullptr));
    EXPECT_EQ(field->data, DocumentScripts::DataScript("related"));
    EXPECT_EQ(field->extra.Find("path")->text, "Forms");
    EXPECT_EQ(field->LinesForHeight(field->height), 4);
    EXPECT_EQ(field->width, 100.0);

    // A code that is no name gives no data script.
    reply.code = "x#><if 1>";
    reply.lineCountChanged = 1;
    reply.lineChoice = 1;
    EXPECT_EQ(field->EditProperties(), 1);
    EXPECT_EQ(seen.path, "Forms");
    EXPECT_EQ(seen.lineChoice, 3);
    EXPECT_EQ(field->data, "");
    EXPECT_EQ(field->LinesForHeight(field->height), 2);

    result = IDCANCEL;
    reply.code = "other";
    EXPECT_EQ(field->EditProperties(), 0);
    EXPECT_EQ(field->code, "x#><if 1>");
    TPropertyDialogs::SetFactory<CPropertiesCDocuments>(previous);
}

// ---- in the editor view, over the seed's demo form ----

class DocumentsDemo : public DocumentsField {
protected:
    XmlElement DemoForm(int document)
    {
        std::map<QString, TestServer::FakeServer::ActionHandler> actions;
        TestServer::AddContentActions(actions);
        TestServer::LoggedRequest r;
        r.request =
            TestServer::ParseRequestBody(QStringLiteral("action=readContentTemplateExt\nid=%1").arg(document).toUtf8());
        const TestServer::ReplyPlan plan = actions[QStringLiteral("readContentTemplateExt")](r, store);
        EXPECT_EQ(plan.status.value_or(0), 1) << plan.statusVerbose.toStdString();
        return XmlElement(QString::fromUtf8(plan.payload));
    }
    std::unique_ptr<CContentView> LoadedView(const XmlElement& form)
    {
        auto v = std::make_unique<CContentView>();
        v->resize(800, 600);
        v->OnInitialUpdate();
        DataStruct d = MakeCommand(u"LoadContentTemplate");
        d.handle = ownerHandle;
        d.payload = const_cast<XmlElement*>(&form);
        EXPECT_EQ(v->OnLoadContentTemplate(d), 1);
        return v;
    }
};

TEST_F(DocumentsDemo, TheDemoFormShowsTheLinkedTitlesAndSavesOnlyAChange)
{
    const XmlElement form = DemoForm(840);
    std::unique_ptr<CContentView> v = LoadedView(form);
    auto* field = dynamic_cast<CTDocuments*>(ControlOf(*v, "related"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->ownerHandle, ownerHandle) << "the view hands the field its owner";
    EXPECT_EQ(Titles(field->List()), (QStringList{"Annual report", "Plan: phase two"}));
    EXPECT_EQ(ValueOf(field), "841,842");
    EXPECT_TRUE(owner.scripts.isEmpty()) << "the server evaluated the items already";

    XmlElement values;
    ASSERT_EQ(v->GetValues(&values, 0), 1);
    EXPECT_EQ(values.Find("related"), nullptr) << "an unchanged field is not written";

    owner.chosen = {Key(844, -1)};
    field->AddDocuments();
    EXPECT_EQ(ValueOf(field), "841,842,844");
    EXPECT_EQ(Titles(field->List()).last(), "Minutes of the board");
    values = XmlElement();
    ASSERT_EQ(v->GetValues(&values, 0), 1);
    ASSERT_NE(values.Find("related"), nullptr);
    EXPECT_EQ(values.Find("related")->text, "841,842,844");
}

TEST_F(DocumentsDemo, ADocumentWithoutLinksShowsAnEmptyList)
{
    const XmlElement form = DemoForm(845);
    std::unique_ptr<CContentView> v = LoadedView(form);
    auto* field = dynamic_cast<CTDocuments*>(ControlOf(*v, "related"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->ItemCount(), 0);
    EXPECT_TRUE(owner.scripts.isEmpty());
}

}  // namespace
