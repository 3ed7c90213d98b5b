// The rules dialog of a logged-in window against the fake server: the
// filters by server version and by event and object, what OK writes for new,
// changed, switched and deleted rules, the rule editor's texts and its
// cancel question, and a refused write that keeps the dialog and its edits.
#include "Main/admin/RulesView.h"
#include "Main/dialogs/ConflictBox.h"
#include "Main/dialogs/SheetSave.h"
#include "Main/frame/parts/FrameMoveStatus.h"
#include "tests/support/ShotReport.h"
#include "testserver/ServerRulesLogs.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/HostileReplies.h"
#include <QComboBox>
#include <QImage>
#include <QListWidget>

using namespace FrameTest;

namespace {

constexpr int kFolder = 12;

class RulesViewTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        // Two stored rules of the folder, one of another object.
        server.WithStore([](TestServer::ServerStore& s) {
            XmlElement& rules = s.Root().Child(QStringLiteral("rules"));
            rules.AddChild(Rule(501, kFolder, "Mail on create", "createDocument", "self", 1, "send &apos;new&apos;"));
            rules.AddChild(Rule(502, kFolder, "Odd event", "strangeEvent", "childDocument", 0, "odd"));
            rules.AddChild(Rule(503, 99, "Elsewhere", "writeDocument", "self", 1, "x"));
        });
        server.ClearLog();
        ModalSeam::ClearShown();
        ModalSeam::SetResponder([this](ModalRequest& r) -> int {
            if (r.kind == u"IDD_MAIN_RULES" && onRules) return onRules(static_cast<CRulesView*>(r.dialog));
            if (r.kind == u"IDD_MAIN_RULE_EDIT" && onEdit) return onEdit(static_cast<CRuleEdit*>(r.dialog));
            if (auto* box = dynamic_cast<CConflictBox*>(r.dialog); box && onConflict) return onConflict(box);
            if (r.kind == u"message") {
                messages << r.text;
                // Yes, drop what was typed: the server's rules again.
                return r.text == u"conflict_reload_confirm" ? int(IDYES) : messageAnswer;
            }
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            return int(IDCANCEL);
        });
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }

    static XmlElement Rule(int id, int document, const char* name, const char* event, const char* scope, int active,
                           const char* script)
    {
        XmlElement r;
        r.SetName(QStringLiteral("rule"));
        r.AddInt(QStringLiteral("_id"), id);
        r.AddInt(QStringLiteral("_document_id"), document);
        r.AddInt(QStringLiteral("_active"), active);
        r.AddInt(QStringLiteral("_order"), 10);
        r.Add(QStringLiteral("_name"), QString::fromUtf8(name));
        r.Add(QStringLiteral("_scope"), QString::fromUtf8(scope));
        r.Add(QStringLiteral("_event_name"), QString::fromUtf8(event));
        r.Add(QStringLiteral("_metadata"), QStringLiteral("m"));
        r.Add(QStringLiteral("_script"), QString::fromUtf8(script));
        return r;
    }

    int Run(int version = 106)
    {
        CRulesView view(version, frame.get());
        view.sessionHandle = frame->Session().Handle();
        view.documentId = kFolder;
        return view.DoModal();
    }

    static QStringList Listed(CRulesView* v)
    {
        QStringList names;
        auto* list = v->Item<QListWidget>(CRulesView::kListId);
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        return names;
    }
    // As the user picks: the choice, then the combo box's activation.
    static void Select(CRulesView* v, int event, int object)
    {
        for (auto [id, index] : {std::pair{CRulesView::kEventId, event}, std::pair{CRulesView::kObjectId, object}}) {
            ModalSeam::SelectControlItem(v, id, index);
            auto* combo = v->Item<QComboBox>(id);
            Q_EMIT combo->activated(index);
        }
    }
    static void SelectRule(CRulesView* v, const QString& name)
    {
        auto* list = v->Item<QListWidget>(CRulesView::kListId);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == name) ModalSeam::SelectControlItem(v, CRulesView::kListId, i);
    }

    // The rows of every "writeRules" the server received.
    std::vector<XmlElement> Writes() const
    {
        std::vector<XmlElement> writes;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"writeRules") writes.emplace_back(QString::fromUtf8(r.request.payload));
        return writes;
    }
    // The server's rules of the folder, by name.
    std::map<QString, XmlElement> Stored()
    {
        std::map<QString, XmlElement> stored;
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const XmlElement& r : s.Root().Child(QStringLiteral("rules")).children)
                if (r.Find(QStringLiteral("_document_id"))->text == QString::number(kFolder))
                    stored.emplace(r.Find(QStringLiteral("_name"))->text, r);
        });
        return stored;
    }

    std::unique_ptr<CChildFrame> frame;
    std::function<int(CRulesView*)> onRules;
    std::function<int(CRuleEdit*)> onEdit;
    std::function<int(CConflictBox*)> onConflict;
    QStringList messages;
    int messageAnswer = IDOK;
};

const QString kNone = QStringLiteral("<none>");

}  // namespace

TEST_F(RulesViewTest, TheServerVersionDecidesTheObjectChoices)
{
    struct Case {
        int version;
        int objects;
    } const cases[] = {{104, 6}, {105, 4}, {106, 4}, {99, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        int shown = -1;
        onRules = [&](CRulesView* v) {
            shown = v->Item<QComboBox>(CRulesView::kObjectId)->count();
            return ModalSeam::PressButton(v, IDCANCEL);
        };
        EXPECT_EQ(Run(c.version), IDCANCEL);
        EXPECT_EQ(shown, c.objects);
        EXPECT_EQ(CRulesView(c.version, nullptr).Objects().size(), size_t(c.objects));
    }
}

TEST_F(RulesViewTest, FiltersListRulesOfTheirEventAndObjectAndAnUnknownEventOnlyUnderAll)
{
    struct Case {
        int event, object;
        QStringList listed;
    } const cases[] = {
        {0, 0, {"Mail on create", "Odd event"}},
        {1, 0, {"Mail on create"}},  // createDocument
        {2, 0, {}},
        {3, 0, {}},
        {4, 0, {}},
        {0, 1, {"Mail on create"}},  // self
        {0, 2, {"Odd event"}},       // childDocument
        {1, 2, {}},
    };
    onRules = [&](CRulesView* v) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.event << "/" << c.object);
            Select(v, c.event, c.object);
            EXPECT_EQ(Listed(v), c.listed);
            EXPECT_EQ(v->Item<QListWidget>(CRulesView::kListId)->isEnabled(), !c.listed.isEmpty());
        }
        return ModalSeam::PressButton(v, IDCANCEL);
    };
    Run();
    EXPECT_EQ(Actions(), QStringList{"readRules"});
    EXPECT_EQ(server.Log().front().Value(QStringLiteral("document_id")), QStringLiteral("12"));
}

TEST_F(RulesViewTest, ANewRuleTakesTheFiltersAndOkStoresWhatTheDialogHolds)
{
    onEdit = [](CRuleEdit* e) {
        // The editor opens on the filters' choices.
        EXPECT_EQ(e->Item<QComboBox>(CRuleEdit::kEventId)->currentIndex(), 2);
        EXPECT_EQ(e->Item<QComboBox>(CRuleEdit::kObjectId)->currentIndex(), 2);
        ModalSeam::SetControlText(e, CRuleEdit::kNameId, QStringLiteral("Publish note"));
        ModalSeam::SetControlText(e, CRuleEdit::kScriptId, QStringLiteral("line one\nline two\r\nthree"));
        return ModalSeam::PressButton(e, IDOK);
    };
    onRules = [&](CRulesView* v) {
        Select(v, 2, 2);  // publishDocument, childDocument
        ModalSeam::PressButton(v, CRulesView::kAddId);
        EXPECT_EQ(Listed(v), QStringList{"Publish note"});
        EXPECT_EQ(v->IsDlgButtonChecked(CRulesView::kActiveId), BST_CHECKED);
        return ModalSeam::PressButton(v, IDOK);
    };
    EXPECT_EQ(Run(), IDOK);
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].children.size(), 1);
    const XmlElement& row = writes[0].children[0];
    EXPECT_FALSE(row.Find(QStringLiteral("_id")));
    EXPECT_FALSE(row.Find(QStringLiteral("_deleted")));
    EXPECT_FALSE(row.Find(QStringLiteral("_user_id")));
    EXPECT_EQ(row.ChildText("_document_id", kNone), QStringLiteral("12"));
    EXPECT_EQ(row.ChildText("_order", kNone), QStringLiteral("55"));
    EXPECT_EQ(row.ChildText("_active", kNone), QStringLiteral("1"));
    EXPECT_EQ(row.ChildText("_event_name", kNone), QStringLiteral("publishDocument"));
    EXPECT_EQ(row.ChildText("_scope", kNone), QStringLiteral("childDocument"));
    EXPECT_EQ(row.ChildText("_script", kNone), QStringLiteral("line one\r\nline two\r\nthree"));

    // The server's rules of the folder are the dialog's: the new one stored with an id.
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_NE(stored.at(QStringLiteral("Publish note")).ChildText("_id", kNone).toInt(), 0);
    EXPECT_EQ(stored.at(QStringLiteral("Publish note")).ChildText("_script", kNone),
              QStringLiteral("line one\r\nline two\r\nthree"));
}

TEST_F(RulesViewTest, DeletingAStoredRuleSendsDeletedAndANewOneNothing)
{
    messageAnswer = IDOK;
    onEdit = [](CRuleEdit* e) {
        ModalSeam::SetControlText(e, CRuleEdit::kNameId, QStringLiteral("Short-lived"));
        return ModalSeam::PressButton(e, IDOK);
    };
    onRules = [&](CRulesView* v) {
        ModalSeam::PressButton(v, CRulesView::kAddId);
        SelectRule(v, QStringLiteral("Short-lived"));
        ModalSeam::PressButton(v, CRulesView::kDeleteId);
        SelectRule(v, QStringLiteral("Odd event"));
        ModalSeam::PressButton(v, CRulesView::kDeleteId);
        EXPECT_EQ(Listed(v), QStringList{"Mail on create"});
        return ModalSeam::PressButton(v, IDOK);
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(messages, (QStringList{"rules_delete_confirm", "rules_delete_confirm"}));
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].children.size(), 1);
    EXPECT_EQ(writes[0].children[0].ChildText("_id", kNone), QStringLiteral("502"));
    EXPECT_EQ(writes[0].children[0].ChildText("_deleted", kNone), QStringLiteral("1"));
    const auto stored = Stored();
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored.count(QStringLiteral("Mail on create")));
}

TEST_F(RulesViewTest, NothingModifiedSendsNothingAndTheActiveBoxClickedTwiceIsSent)
{
    struct Case {
        const char* name;
        int clicks;
        bool deleteCancelled;
        int writes;
    } const cases[] = {{"untouched", 0, false, 0}, {"delete cancelled", 0, true, 0}, {"clicked twice", 2, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearLog();
        messageAnswer = IDCANCEL;
        onRules = [&](CRulesView* v) {
            SelectRule(v, QStringLiteral("Mail on create"));
            for (int i = 0; i < c.clicks; ++i) ModalSeam::PressButton(v, CRulesView::kActiveId);
            if (c.deleteCancelled) ModalSeam::PressButton(v, CRulesView::kDeleteId);
            return ModalSeam::PressButton(v, IDOK);
        };
        EXPECT_EQ(Run(), IDOK);
        const auto writes = Writes();
        ASSERT_EQ(int(writes.size()), c.writes);
        if (c.writes) {
            ASSERT_EQ(writes[0].children.size(), 1);
            EXPECT_EQ(writes[0].children[0].ChildText("_id", kNone), QStringLiteral("501"));
            EXPECT_EQ(writes[0].children[0].ChildText("_active", kNone), QStringLiteral("1"));
            EXPECT_EQ(writes[0].children[0].ChildText("_metadata", kNone), QStringLiteral("m"));
        }
    }
}

TEST_F(RulesViewTest, TheEditorShowsApostrophesAndAsksOnCancelOnlyAfterAScriptEdit)
{
    QString shownScript, display;
    struct Case {
        const char* name;
        int edited;  // 0 nothing, 1 the name, 2 the script
        int answer;  // to the question
        bool asked;
        bool closed;
    } const cases[] = {
        {"untouched", 0, IDOK, false, true},
        {"name edited", 1, IDOK, false, true},
        {"script edited, OK", 2, IDOK, true, true},
        {"script edited, Cancel", 2, IDCANCEL, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        messageAnswer = c.answer;
        bool closed = false;
        onEdit = [&](CRuleEdit* e) {
            shownScript = e->GetDlgItemText(CRuleEdit::kScriptId);
            if (c.edited == 1) ModalSeam::SetControlText(e, CRuleEdit::kNameId, QStringLiteral("renamed"));
            if (c.edited == 2) ModalSeam::SetControlText(e, CRuleEdit::kScriptId, QStringLiteral("changed"));
            const int code = ModalSeam::PressButton(e, IDCANCEL);
            closed = code == IDCANCEL;
            return closed ? code : (messageAnswer = IDOK, ModalSeam::PressButton(e, IDCANCEL));
        };
        onRules = [&](CRulesView* v) {
            SelectRule(v, QStringLiteral("Mail on create"));
            display = v->GetDlgItemText(CRulesView::kShownId);
            ModalSeam::PressButton(v, CRulesView::kChangeId);
            return ModalSeam::PressButton(v, IDCANCEL);
        };
        Run();
        EXPECT_EQ(shownScript, QStringLiteral("send 'new'"));
        EXPECT_TRUE(display.endsWith(QStringLiteral("send &apos;new&apos;")));
        EXPECT_EQ(messages.contains(QStringLiteral("rule_edit_cancel")), c.asked);
        EXPECT_EQ(closed, c.closed);
    }
    EXPECT_TRUE(Writes().empty());
}

TEST_F(RulesViewTest, ARefusedWriteShowsTheServersTextAndKeepsTheDialogWithItsEdits)
{
    onEdit = [](CRuleEdit* e) {
        ModalSeam::SetControlText(e, CRuleEdit::kNameId, QStringLiteral("Kept"));
        return ModalSeam::PressButton(e, IDOK);
    };
    int firstPress = 0;
    bool keptAfterRefusal = false;
    onRules = [&](CRulesView* v) {
        ModalSeam::PressButton(v, CRulesView::kAddId);
        server.EnqueueFor(QStringLiteral("writeRules"),
                          TestServer::ReplyPlan::Status(-2, QStringLiteral("rules locked")));
        firstPress = ModalSeam::PressButton(v, IDOK);
        keptAfterRefusal = Listed(v).contains(QStringLiteral("Kept")) && Main::AnyModified(v->Rules());
        return ModalSeam::PressButton(v, IDOK);
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(firstPress, -1);
    EXPECT_TRUE(keptAfterRefusal);
    EXPECT_EQ(errorBoxes, QStringList{"error_rules_save|rules locked"});
    EXPECT_EQ(Writes().size(), 2u);
    EXPECT_TRUE(Stored().count(QStringLiteral("Kept")));
}

TEST_F(RulesViewTest, AUserWithoutTheRulesRightGetsTheServersRefusal)
{
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& u : s.Root().Child(QStringLiteral("users")).children)
            if (u.name == u"user") u.Set(QStringLiteral("rights"), QStringLiteral("59"));  // all but 4
    });
    onRules = [&](CRulesView* v) {
        EXPECT_TRUE(Listed(v).isEmpty());
        return ModalSeam::PressButton(v, IDCANCEL);
    };
    Run();
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("error_rules_get|")));
}

// Two people on one folder's rules, as at two machines: while this view
// stands open another session writes the rules; then this view's user changes
// one and presses OK. What the other changed stays unless this user changed
// the same field of the same rule (or one deleted what the other changed):
// then the conflict box names it, and nothing is written over it unseen.
TEST_F(RulesViewTest, TwoPeopleOnOneFoldersRulesLoseNothingUnseen)
{
    const QString other = server.OpenSessionFor(QStringLiteral("admin"));
    const QString mail = QStringLiteral("Mail on create"), odd = QStringLiteral("Odd event");
    enum Mine { Rename, Delete };
    enum Answer { NoBox, Cancel, Overwrite, Reload };
    struct Case {
        const char* name;
        const char* theirs;  // the other's "writeRules" rows
        Mine mine;           // on "Mail on create" (501)
        Answer answer;
        QStringList conflicts;          // label|on the server|typed
        QMap<QString, QString> stored;  // name → script, every rule of the folder after
    };
    const QString renamed = QStringLiteral("Mail on create, mine");
    // clang-format off
    const Case cases[] = {
        {"another rule changed",
         "<row><_id>502</_id><_document_id>12</_document_id><_active>0</_active><_order>10</_order><_name>Odd event</_name>"
         "<_scope>childDocument</_scope><_event_name>strangeEvent</_event_name><_metadata>m</_metadata><_script>theirs</_script></row>",
         Rename, NoBox, {}, {{renamed, "send &apos;new&apos;"}, {odd, "theirs"}}},
        {"another field of the same rule",
         "<row><_id>501</_id><_document_id>12</_document_id><_active>1</_active><_order>10</_order><_name>Mail on create</_name>"
         "<_scope>self</_scope><_event_name>createDocument</_event_name><_metadata>m</_metadata><_script>theirs</_script></row>",
         Rename, NoBox, {}, {{renamed, "theirs"}, {odd, "odd"}}},
        {"the same field, Cancel",
         "<row><_id>501</_id><_document_id>12</_document_id><_active>1</_active><_order>10</_order><_name>Mail, theirs</_name>"
         "<_scope>self</_scope><_event_name>createDocument</_event_name><_metadata>m</_metadata>"
         "<_script>send &amp;apos;new&amp;apos;</_script></row>",
         Rename, Cancel, {"Mail on create: _name|Mail, theirs|" + renamed}, {{"Mail, theirs", "send &apos;new&apos;"}, {odd, "odd"}}},
        {"the same field, Overwrite",
         "<row><_id>501</_id><_document_id>12</_document_id><_active>1</_active><_order>10</_order><_name>Mail, theirs</_name>"
         "<_scope>self</_scope><_event_name>createDocument</_event_name><_metadata>m</_metadata><_script>theirs</_script></row>",
         Rename, Overwrite, {"Mail on create: _name|Mail, theirs|" + renamed}, {{renamed, "theirs"}, {odd, "odd"}}},
        {"the same field, Reload",
         "<row><_id>501</_id><_document_id>12</_document_id><_active>1</_active><_order>10</_order><_name>Mail, theirs</_name>"
         "<_scope>self</_scope><_event_name>createDocument</_event_name><_metadata>m</_metadata>"
         "<_script>send &amp;apos;new&amp;apos;</_script></row>",
         Rename, Reload, {"Mail on create: _name|Mail, theirs|" + renamed}, {{"Mail, theirs", "send &apos;new&apos;"}, {odd, "odd"}}},
        {"deleted there, renamed here, Overwrite: made anew",
         "<row><_id>501</_id><_deleted>1</_deleted></row>",
         Rename, Overwrite, {"Mail on create: _name||" + renamed}, {{renamed, "send &apos;new&apos;"}, {odd, "odd"}}},
        {"changed there, deleted here, Cancel",
         "<row><_id>501</_id><_document_id>12</_document_id><_active>1</_active><_order>10</_order><_name>Mail on create</_name>"
         "<_scope>self</_scope><_event_name>createDocument</_event_name><_metadata>m</_metadata><_script>theirs</_script></row>",
         Delete, Cancel, {"Mail on create: _script|theirs|"}, {{mail, "theirs"}, {odd, "odd"}}},
        {"deleted on both sides",
         "<row><_id>501</_id><_deleted>1</_deleted></row>",
         Delete, NoBox, {}, {{odd, "odd"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.WithStore([](TestServer::ServerStore& s) {
            XmlElement& rules = s.Root().Child(QStringLiteral("rules"));
            rules.children.clear();
            rules.AddChild(Rule(501, kFolder, "Mail on create", "createDocument", "self", 1, "send &apos;new&apos;"));
            rules.AddChild(Rule(502, kFolder, "Odd event", "strangeEvent", "childDocument", 0, "odd"));
        });
        server.ClearLog();
        messages.clear();
        QStringList conflicts;
        int opened = 0, firstOk = 0;
        QStringList listedAgain;
        onEdit = [&](CRuleEdit* e) {
            ModalSeam::SetControlText(e, CRuleEdit::kNameId, renamed);
            return ModalSeam::PressButton(e, IDOK);
        };
        onConflict = [&](CConflictBox* box) {
            for (const Main::FieldDifference& f : box->fields)
                conflicts << f.label + u'|' + f.server + u'|' + f.typed.value_or(QStringLiteral("-"));
            return c.answer == Overwrite ? int(CConflictBox::kOverwrite)
                   : c.answer == Reload  ? int(CConflictBox::kReload)
                                         : int(IDCANCEL);
        };
        onRules = [&](CRulesView* v) {
            if (++opened > 1) {
                listedAgain = Listed(v);
                return ModalSeam::PressButton(v, IDCANCEL);
            }
            SelectRule(v, mail);
            ModalSeam::PressButton(v, c.mine == Rename ? CRulesView::kChangeId : CRulesView::kDeleteId);
            // Meanwhile, at another machine.
            EXPECT_EQ(
                server
                    .Act(other, QStringLiteral("writeRules"), {},
                         (QStringLiteral("<root>") + QString::fromUtf8(c.theirs) + QStringLiteral("</root>")).toUtf8())
                    .status,
                1);
            firstOk = ModalSeam::PressButton(v, IDOK);
            if (firstOk != -1) return firstOk;
            return ModalSeam::PressButton(v, IDCANCEL);
        };
        frame->MoveStatus().ShowRules(kFolder);
        EXPECT_EQ(conflicts, c.conflicts);
        EXPECT_EQ(firstOk, c.answer == Cancel ? -1 : c.answer == Reload ? Main::kReloadSheet : int(IDOK));
        if (c.answer == Reload) {
            EXPECT_EQ(opened, 2) << "the view opened again";
            EXPECT_TRUE(listedAgain.contains(QStringLiteral("Mail, theirs"))) << "over the server's rules";
        }
        if (c.answer == Cancel || c.answer == Reload) {
            EXPECT_TRUE(Writes().empty());
        }
        QMap<QString, QString> stored;
        for (const auto& [name, rule] : Stored()) stored.insert(name, rule.Find(QStringLiteral("_script"))->text);
        EXPECT_EQ(stored, c.stored);
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

// The rules read again at OK are a reply like any other: one that does not
// come whole writes nothing, says so and keeps the dialog with its edits; one
// that is only slow is read.
TEST_F(RulesViewTest, AHostileReadAtOkWritesNothingAndKeepsTheDialog)
{
    for (const HostileReply& hostile : HostileReplies()) {
        SCOPED_TRACE(hostile.name);
        server.ClearLog();
        errorBoxes.clear();
        XmlElement stored;
        server.WithStore([&](TestServer::ServerStore& s) {
            XmlElement& rules = s.Root().Child(QStringLiteral("rules"));
            rules.children.clear();
            rules.AddChild(Rule(501, kFolder, "Mail on create", "createDocument", "self", 1, "send &apos;new&apos;"));
            rules.AddChild(Rule(502, kFolder, "Odd event", "strangeEvent", "childDocument", 0, "odd"));
            for (const XmlElement& r : rules.children) {
                XmlElement row = r;
                row.SetName(QStringLiteral("row"));
                if (r.ChildText("_document_id") == QString::number(kFolder)) stored.AddChild(row);
            }
        });
        const QString typed = QStringLiteral("Renamed, %1").arg(QLatin1String(hostile.name));
        onEdit = [&](CRuleEdit* e) {
            ModalSeam::SetControlText(e, CRuleEdit::kNameId, typed);
            return ModalSeam::PressButton(e, IDOK);
        };
        int firstOk = 0;
        bool kept = false;
        onRules = [&](CRulesView* v) {
            SelectRule(v, QStringLiteral("Odd event"));
            ModalSeam::PressButton(v, CRulesView::kChangeId);
            server.EnqueueFor(QStringLiteral("readRules"),
                              hostile.plan(TestServer::ReplyPlan::Data(stored.ToString().toUtf8())));
            firstOk = ModalSeam::PressButton(v, IDOK);
            kept = Listed(v).contains(typed);
            return firstOk != -1 ? firstOk : ModalSeam::PressButton(v, IDOK);
        };
        EXPECT_EQ(Run(), IDOK);
        EXPECT_TRUE(Stored().count(typed));
        if (hostile.fails) {
            EXPECT_EQ(firstOk, -1) << "the dialog stayed";
            EXPECT_TRUE(kept) << "with the edit";
            ASSERT_EQ(errorBoxes.size(), 1);
            EXPECT_TRUE(errorBoxes.front().startsWith(QStringLiteral("error_rules_get|")))
                << errorBoxes.front().toStdString();
            EXPECT_EQ(Writes().size(), 1u) << "only the second OK wrote";
        } else {
            EXPECT_EQ(firstOk, int(IDOK));
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        }
    }
}

// What OK writes of the rules, apart from the dialog.
TEST(RuleRecords, TheUsersChangesGoOverTheRulesAsTheServerHasThemNow)
{
    const auto rule = [](int id, const char* name, const char* script) {
        Main::RuleRecord r;
        r.id = id;
        r.documentId = 12;
        r.active = 1;
        r.name = QString::fromLatin1(name);
        r.script = QString::fromLatin1(script);
        return r;
    };
    const Main::RuleList read = {rule(1, "A", "a"), rule(2, "B", "b")};
    Main::RuleList renamed = read;
    renamed[0].name = QStringLiteral("A2");
    renamed[0].modified = 1;
    Main::RuleList deleted = read;
    deleted[0].deleted = 1;
    deleted[0].modified = 1;
    Main::RuleList added = read;
    added.push_back(rule(0, "C", "c"));
    added.back().modified = 1;
    struct Case {
        const char* name;
        Main::RuleList mine, stored;
        QStringList written;    // id:name:script:deleted
        QStringList conflicts;  // label
    };
    // clang-format off
    const Case cases[] = {
        {"nobody else wrote",              renamed, read,                                   {"1:A2:a:0"}, {}},
        {"the other changed the script",   renamed, {rule(1, "A", "theirs"), rule(2, "B", "b")}, {"1:A2:theirs:0"}, {}},
        {"the other changed another rule", renamed, {rule(1, "A", "a"), rule(2, "B2", "b")},     {"1:A2:a:0"}, {}},
        {"both renamed it",                renamed, {rule(1, "A3", "a"), rule(2, "B", "b")},     {"1:A2:a:0"}, {"A: _name"}},
        {"the other deleted it",           renamed, {rule(2, "B", "b")},                         {"0:A2:a:0"}, {"A: _name"}},
        {"deleted here, changed there",    deleted, {rule(1, "A", "theirs"), rule(2, "B", "b")}, {"1:A:a:1"}, {"A: _script"}},
        {"deleted on both sides",          deleted, {rule(2, "B", "b")},                         {}, {}},
        {"a new rule",                     added,   {rule(2, "B", "b")},                         {"0:C:c:0"}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Main::RuleChangesOverCopy out = Main::PutRuleChangesOverCopy(read, c.mine, c.stored);
        QStringList written, conflicts;
        for (const Main::RuleRecord& r : out.rules) {
            written << QStringLiteral("%1:%2:%3:%4").arg(r.id).arg(r.name, r.script).arg(r.deleted);
            EXPECT_EQ(r.modified, 1) << "sent";
        }
        for (const Main::FieldDifference& d : out.conflicts) conflicts << d.label;
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(conflicts, c.conflicts);
    }
}

// The records apart from the dialog: what is read and what is written.
TEST(RuleRecords, ReadAndWrittenAsTheServerHasThem)
{
    const Main::RuleList read = Main::ReadRuleList(QStringLiteral(
        "<root><anything><_id>7</_id><_document_id>3</_document_id><_user_id>2</_user_id><_active>1</_active>"
        "<_order>x</_order><_name>n</_name><_scope>self</_scope><_event_name>e</_event_name>"
        "<_metadata>md</_metadata><_script>s</_script><_deleted>1</_deleted></anything></root>"));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, 7);
    EXPECT_EQ(read[0].userId, 2);
    EXPECT_EQ(read[0].order, 0);    // no digits
    EXPECT_EQ(read[0].deleted, 0);  // never read
    EXPECT_EQ(read[0].modified, 0);
    EXPECT_EQ(Main::WriteRuleList(read), QStringLiteral("<root></root>"));

    Main::RuleList rules = read;
    rules[0].modified = 1;
    rules[0].deleted = 1;
    EXPECT_EQ(Main::WriteRuleList(rules),
              QStringLiteral("<root><row><_id>7</_id><_document_id>3</_document_id><_user_id>2</_user_id>"
                             "<_active>1</_active><_order>0</_order><_deleted>1</_deleted><_name>n</_name>"
                             "<_scope>self</_scope><_event_name>e</_event_name><_metadata>md</_metadata>"
                             "<_script>s</_script></row></root>"));
    EXPECT_TRUE(Main::ReadRuleList(QStringLiteral("not xml <")).empty());
    EXPECT_EQ(Main::ScriptWithCrLf(QStringLiteral("a\r\nb\nc\r")), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(Main::ScriptWithLf(QStringLiteral("a\r\nb\nc\r")), QStringLiteral("a\nb\nc\r"));
}

// The dialog as a person sees it; saved as rules-dialog.png when QUOR_SHOT_DIR
// names a folder (tests/support/screenshot.sh runs it under Xvfb).
TEST_F(RulesViewTest, APictureOfTheDialog)
{
    QImage picture;
    QString report;
    onRules = [&](CRulesView* v) {
        SelectRule(v, QStringLiteral("Mail on create"));
        picture = v->grab().toImage();
        report = ShotReport::DescribeWindow(v);
        return ModalSeam::PressButton(v, IDCANCEL);
    };
    Run();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 300);
    const QString dir = qEnvironmentVariable("QUOR_SHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(picture.save(dir + QStringLiteral("/rules-dialog.png")));
        EXPECT_TRUE(ShotReport::WriteBeside(dir + QStringLiteral("/rules-dialog.png"), report));
    }
}
