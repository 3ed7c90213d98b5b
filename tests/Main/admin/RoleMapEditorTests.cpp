// The role map editor of a logged-in window on the fake server, with the
// built Grid module: the seeded map as it opens, edits made through the
// grid's own cell editors (drop-down choices, the script cells), rows added
// and deleted, the rows refused at OK, saving and reopening, and the
// server's refusals.
#include "Main/MainBus.h"
#include "xcontrols/XWin.h"
#include "tests/support/ShotReport.h"
#include "Main/admin/RoleMapEditor.h"
#include "Main/dialogs/DialogRequest.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QtEndian>

using namespace FrameTest;

namespace {
const QString kEditor = QStringLiteral("IDD_MAIN_ROLEMAP_EDITOR");
const QString kScripts = QStringLiteral("IDD_MAIN_ROLEMAP_CONDITION_EDITOR");
constexpr int kSeedMap = 1070;
constexpr int kDraft = 1060, kPublished = 1061, kEditors = 10, kReviewers = 11;

// Records what a grid view reports to its owner.
struct GridRecorder : CCatcher {
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in && in->Is(u"UpdateItem") && in->payload) updates.push_back(*static_cast<const GridCell*>(in->payload));
        return 1;
    }
    std::vector<GridCell> updates;
};

// The texts of Main.lang's section "Main" in one language.
QMap<QString, QString> MainTexts(const char* language)
{
    QFile file(TestSupport::SourceDir() + QStringLiteral("/Main/Main.lang"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(qFromLittleEndian<quint16>(bytes.constData() + i));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const XmlElement languages(text);
    QMap<QString, QString> texts;
    if (const XmlElement* lang = languages.Find(QString::fromLatin1(language)))
        if (const XmlElement* main = lang->Find(QStringLiteral("Main")))
            for (const XmlElement& e : main->children) texts[e.name] = e.text;
    return texts;
}

std::string Describe(const Main::RoleMapRows& rows)
{
    std::string s;
    for (const Main::RoleMapRow& r : rows)
        s += std::to_string(r.fromStatus) + ">" + std::to_string(r.toStatus) + "/" + std::to_string(r.role) + " ";
    return s;
}

class RoleMapEditorTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        system->translations[QStringLiteral("role_not_defined")] = QStringLiteral("(no group)");
        system->translations[QStringLiteral("status_absent")] = QStringLiteral("(no status)");
        system->translations[QStringLiteral("rolemap_row_incomplete")] = QStringLiteral("Row %1 (%2) is incomplete.");
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        Main::FrameList(frame->OwnHandle(), u"GetStatuses");  // read once, so the log holds the editor's requests
        server.ClearLog();
        ModalSeam::ClearShown();
        ModalSeam::SetResponder([this](ModalRequest& r) -> int {
            if (r.kind == kEditor) {
                auto* editor = static_cast<CRoleMapEditor*>(r.dialog);
                editor->show();
                QCoreApplication::processEvents();
                const int result = onEditor ? onEditor(editor) : ModalSeam::PressButton(editor, IDCANCEL);
                return result == -1 ? ModalSeam::PressButton(editor, IDCANCEL) : result;
            }
            if (r.kind == kScripts) return onScripts ? onScripts(r.dialog) : int(IDCANCEL);
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            if (r.kind == u"message") messages << r.text;
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }

    int Run(int id = kSeedMap)
    {
        CRoleMapEditor editor(frame.get());
        editor.documentId = id;
        editor.sessionHandle = frame->Session().Handle();
        editor.frameHandle = frame->OwnHandle();
        return editor.DoModal();
    }
    QList<TestServer::LoggedRequest> Logged(const QString& action) const
    {
        QList<TestServer::LoggedRequest> out;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == action) out << r;
        return out;
    }
    static QString Label(const char* key) { return Main::GetTranslation(QString::fromLatin1(key)); }

    // The grid's rows as it holds them, cells joined by "|".
    static QStringList GridTexts(CRoleMapEditor* e)
    {
        QGuiApplication::clipboard()->clear();
        for (const char16_t* command : {u"SelectAll", u"CopySelectedDocumentsData"}) {
            DataStruct d = MakeCommand(command);
            Bus::Send(e->GridHandle(), &d, nullptr);
        }
        QString text = QGuiApplication::clipboard()->text();
        text.replace(u'\t', u'|');
        QStringList rows = text.split(QStringLiteral("\r\n"));
        if (!rows.isEmpty() && rows.back().isEmpty()) rows.pop_back();
        return rows;
    }
    // Where the grid has a cell now (row -1: the header; column -1: the
    // row-marker column), asked of the grid itself, so the columns may be
    // as wide as the language's captions make them.
    static QRect CellPlace(CRoleMapEditor* e, int column, int row)
    {
        QRect place;
        DataStruct d = MakeCommand(u"GetCellRect");
        d.value = column;
        d.value2 = row;
        d.payload = &place;
        Bus::Send(e->GridHandle(), &d, nullptr);
        return place;
    }
    // A click in the middle of a data cell, as the user makes it.
    static void ClickCell(CRoleMapEditor* e, int column, int row)
    {
        auto* view = qobject_cast<QAbstractScrollArea*>(e->GridView());
        ASSERT_TRUE(view);
        // The widest column takes the room the columns leave; stretched
        // anew, it does so for the view's present width.
        DataStruct stretch = MakeCommand(u"Stretch");
        Bus::Send(e->GridHandle(), &stretch, nullptr);
        const QRect cell = CellPlace(e, column, row);
        ASSERT_FALSE(cell.isEmpty());
        const QPointF at(cell.center());
        QWidget* vp = view->viewport();
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent m(type, at, vp->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(vp, &m);
        }
        QCoreApplication::processEvents();
    }
    // A click at the row-marker column's right edge, where the row's first
    // cell begins.
    static void ClickRowHeader(CRoleMapEditor* e, int row)
    {
        auto* view = qobject_cast<QAbstractScrollArea*>(e->GridView());
        ASSERT_TRUE(view);
        const QRect marker = CellPlace(e, -1, row);
        ASSERT_FALSE(marker.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(marker.right() + 1, marker.center().y()));
        QCoreApplication::processEvents();
    }
    // The drop-down the grid shows in the current cell.
    static QComboBox* CellList(CRoleMapEditor* e)
    {
        for (QComboBox* c : e->GridView()->findChildren<QComboBox*>())
            if (c->isVisible()) return c;
        return nullptr;
    }
    // Chooses entry index in the drop-down of that cell; the grid commits it at once.
    static void Choose(CRoleMapEditor* e, int column, int row, int index)
    {
        ClickCell(e, column, row);
        QComboBox* list = CellList(e);
        ASSERT_TRUE(list);
        list->setCurrentIndex(index);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Whether the grid holds a script cell as checked: a click toggles it,
    // and what the grid reports then (to a recorder standing in as owner)
    // is the opposite of what it held.
    static bool GridChecked(CRoleMapEditor* e, int column, int row)
    {
        ClickCell(e, 0, row == 0 ? 1 : 0);  // elsewhere first, so the cell is loaded afresh
        GridRecorder recorder;
        const BusHandle stand = Bus::RegisterWindow(e->GridView(), &recorder);
        auto point = [&](BusHandle owner) {
            DataStruct d = MakeCommand(u"SetParentHObject");
            d.handle = owner;
            Bus::Send(e->GridHandle(), &d, nullptr);
        };
        point(stand);
        ClickCell(e, column, row);
        point(e->OwnHandle());
        Bus::UnregisterWindow(stand);
        EXPECT_EQ(recorder.updates.size(), 1u);
        return !recorder.updates.empty() && recorder.updates[0].sortValue == 0;
    }
    // An "UpdateItem" as a grid view sends it.
    static int Update(CRoleMapEditor* e, BusHandle from, int keyId, int column, int value, int* replyValue)
    {
        GridCell cell;
        cell.key.id = keyId;
        cell.column = column;
        cell.sortValue = value;
        DataStruct d = MakeCommand(u"UpdateItem");
        d.handle = from;
        d.payload = &cell;
        DataStruct reply = d;
        reply.value = -7;
        const int handled = Bus::Send(e->OwnHandle(), &d, &reply);
        if (replyValue) *replyValue = reply.value;
        return handled;
    }
    // The seed's map as the store keeps it now, read back as a record.
    Main::RoleMapRows StoredRows()
    {
        Main::RoleMapRows rows;
        const auto keep = onEditor;
        onEditor = [&](CRoleMapEditor* e) {
            rows = e->Rows();
            return ModalSeam::PressButton(e, IDCANCEL);
        };
        Run();
        onEditor = keep;
        return rows;
    }

    std::unique_ptr<CChildFrame> frame;
    std::function<int(CRoleMapEditor*)> onEditor;
    std::function<int(QDialog*)> onScripts;
    QStringList messages;
};

}  // namespace

TEST_F(RoleMapEditorTest, TheSeededMapOpensWithEveryRowTheChoiceListsAndTheNameSelected)
{
    QStringList texts;
    Main::RoleMapRows rows;
    IdNameList statuses, groups;
    QString name, selected;
    bool deleteEnabled = false, okEnabled = false;
    onEditor = [&](CRoleMapEditor* e) {
        texts = GridTexts(e);
        rows = e->Rows();
        statuses = e->Statuses();
        groups = e->Groups();
        name = e->GetDlgItemText(CRoleMapEditor::kNameId);
        selected = e->Item<QLineEdit>(CRoleMapEditor::kNameId)->selectedText();
        deleteEnabled = e->GetDlgItem(CRoleMapEditor::kDeleteId)->isEnabled();
        okEnabled = e->GetDlgItem(IDOK)->isEnabled();
        return ModalSeam::PressButton(e, IDCANCEL);
    };
    EXPECT_EQ(Run(), int(IDCANCEL));
    EXPECT_EQ(name, QStringLiteral("Editors & writers"));
    EXPECT_EQ(selected, name);
    EXPECT_EQ(Describe(rows), "1060>1061/10 1060>1061/11 1061>1060/11 ");
    EXPECT_EQ(rows[0].condition, QStringLiteral("<#_name#>"));
    EXPECT_EQ(rows[2].action, QStringLiteral("<set _sort=1>"));
    // The stored row without a group is no part of the server's map: not shown.
    const QStringList expected{"Draft|Editors|Published||", "Draft|Reviewers|Published||",
                               "Published|Reviewers|Draft||"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(statuses, (IdNameList{{0, QStringLiteral("(no status)")}, {kDraft, "Draft"}, {kPublished, "Published"}}));
    EXPECT_EQ(groups,
              (IdNameList{{0, QStringLiteral("(no group)")}, {kEditors, "Editors"}, {kReviewers, "Reviewers"}}));
    EXPECT_TRUE(deleteEnabled);
    EXPECT_TRUE(okEnabled);
    // Cancel writes nothing and asks nothing.
    EXPECT_EQ(Logged(QStringLiteral("writeDocument")).size(), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(errorBoxes.isEmpty());
    const QStringList reads{"readAllGroups", "readDocument"};
    EXPECT_EQ(Actions(), reads);
}

TEST_F(RoleMapEditorTest, ARowWithoutAGroupIsRefusedAtOkUntilAGroupIsChosen)
{
    int firstOk = 0;
    QStringList firstWrites;
    onEditor = [&](CRoleMapEditor* e) {
        ModalSeam::PressButton(e, CRoleMapEditor::kAddId);
        Choose(e, 0, 3, 2);  // the new fourth row: Published -> Draft
        Choose(e, 2, 3, 1);
        firstOk = ModalSeam::PressButton(e, IDOK);
        firstWrites = QStringList{QString::number(Logged(QStringLiteral("writeDocument")).size())};
        Choose(e, 1, 3, 1);  // Editors
        return ModalSeam::PressButton(e, IDOK);
    };
    EXPECT_EQ(Run(), int(IDOK));
    EXPECT_EQ(firstOk, -1);  // the editor stayed open
    EXPECT_EQ(firstWrites, QStringList{"0"});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("4"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Published → Draft, (no group)"))) << messages[0].toStdString();
    const auto writes = Logged(QStringLiteral("writeDocument"));
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].Value(QStringLiteral("id")), QStringLiteral("1070"));
    EXPECT_EQ(writes[0].Value(QStringLiteral("unblock")), QStringLiteral("no"));
    EXPECT_EQ(writes[0].Value(QStringLiteral("nocheck")), QStringLiteral("yes"));
    EXPECT_EQ(Describe(StoredRows()), "1060>1061/10 1060>1061/11 1061>1060/11 1061>1060/10 ");
}

// A row is chosen by its header (or a click into one of its drop-downs) and
// deleted with Delete; text being typed keeps its own Delete.
TEST_F(RoleMapEditorTest, DeleteDeletesTheRowChosenByItsHeaderOrADropDown)
{
    std::string afterHeader, afterDropDown, afterName;
    onEditor = [&](CRoleMapEditor* e) {
        ClickRowHeader(e, 1);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : e->GridView(), Qt::Key_Delete);
        afterHeader = Describe(e->Rows());
        ClickCell(e, 1, 0);
        QComboBox* list = CellList(e);
        EXPECT_TRUE(list);
        if (list) QTest::keyClick(list, Qt::Key_Delete);
        afterDropDown = Describe(e->Rows());
        QLineEdit* name = e->Item<QLineEdit>(CRoleMapEditor::kNameId);
        name->setFocus();
        name->setCursorPosition(0);
        QTest::keyClick(name, Qt::Key_Delete);
        afterName = Describe(e->Rows());
        return ModalSeam::PressButton(e, IDOK);
    };
    EXPECT_EQ(Run(), int(IDOK));
    EXPECT_EQ(afterHeader, "1060>1061/10 1061>1060/11 ");
    EXPECT_EQ(afterDropDown, "1061>1060/11 ");
    EXPECT_EQ(afterName, "1061>1060/11 ");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u',').toStdString();
    EXPECT_EQ(Describe(StoredRows()), "1061>1060/11 ");
}

TEST_F(RoleMapEditorTest, ADropDownChoiceChangesOnlyThatRowsFieldAndTheGridKeepsItsText)
{
    struct Case {
        int column, row, index;
        std::string rows;
        QString gridRow;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, 2, "1060>1061/10 1061>1061/11 1061>1060/11 ", "Published|Reviewers|Published||"},
        {1, 0, 2, "1060>1061/11 1060>1061/11 1061>1060/11 ", "Draft|Reviewers|Published||"},
        {2, 2, 0, "1060>1061/10 1060>1061/11 1061>0/11 ",    "Published|Reviewers|(no status)||"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        std::string rows;
        QStringList texts;
        onEditor = [&](CRoleMapEditor* e) {
            Choose(e, c.column, c.row, c.index);
            rows = Describe(e->Rows());
            texts = GridTexts(e);
            return ModalSeam::PressButton(e, IDCANCEL);
        };
        Run();
        EXPECT_EQ(rows, c.rows);
        ASSERT_EQ(texts.size(), 3);
        EXPECT_EQ(texts[c.row], c.gridRow);
    }
}

TEST_F(RoleMapEditorTest, OnlyTheOwnGridsUpdatesForRowsItHoldsAreTaken)
{
    struct Case {
        const char* what;
        bool fromGrid;
        int keyId, column, value;
        int handled, reply;
        std::string rows;
    };
    const std::string seeded = "1060>1061/10 1060>1061/11 1061>1060/11 ";
    // clang-format off
    const Case cases[] = {
        {"a status",            true,  2, 0, 77, 1, 1, "1060>1061/10 77>1061/11 1061>1060/11 "},
        {"a group",             true,  3, 1, 9,  1, 1, "1060>1061/10 1060>1061/11 1061>1060/9 "},
        {"another column",      true,  1, 7, 5,  1, 1, seeded},
        {"past the last row",   true,  4, 0, 5,  1, 0, seeded},
        {"no row: the empty key", true, 0, 0, 5, 1, 0, seeded},
        {"a negative row",      true, -3, 0, 5,  1, 0, seeded},
        {"another sender",      false, 1, 0, 5,  0, -7, seeded},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int handled = -1, reply = -1;
        std::string rows;
        onEditor = [&](CRoleMapEditor* e) {
            handled = Update(e, c.fromGrid ? e->GridHandle() : e->GridHandle() + 1, c.keyId, c.column, c.value, &reply);
            rows = Describe(e->Rows());
            return ModalSeam::PressButton(e, IDCANCEL);
        };
        Run();
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(RoleMapEditorTest, AScriptCellOpensTheScriptEditorAndBlankScriptsAreStoredEmpty)
{
    struct Case {
        const char* what;
        int column;
        QString condition, action;  // typed
        bool pressOk;
        QString storedCondition, storedAction;
        bool conditionChecked, actionChecked;
    };
    const QString blanks = QStringLiteral(" \t\n \n");
    // clang-format off
    const Case cases[] = {
        {"blank condition",       3, blanks, "run", true,  "",                "run",            false, true},
        {"blank action",          4, "ok\nthen", blanks, true, "ok\r\nthen",  "",               true,  false},
        {"cancel changes nothing", 3, "x",    "y",   false, "<#_name#>",       "",               true,  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shownCondition, shownAction, storedCondition, storedAction;
        bool conditionChecked = false, actionChecked = false;
        int opened = 0;
        onScripts = [&](QDialog* d) {
            ++opened;
            shownCondition =
                ModalSeam::Control(d, CRoleMapConditionEdit::kConditionId)->property("plainText").toString();
            ModalSeam::SetControlText(d, CRoleMapConditionEdit::kConditionId, c.condition);
            ModalSeam::SetControlText(d, CRoleMapConditionEdit::kActionId, c.action);
            return ModalSeam::PressButton(d, c.pressOk ? IDOK : IDCANCEL);
        };
        onEditor = [&](CRoleMapEditor* e) {
            ClickCell(e, c.column, 0);
            storedCondition = e->Rows()[0].condition;
            storedAction = e->Rows()[0].action;
            onScripts = nullptr;  // the probing clicks below open it again: cancelled
            conditionChecked = GridChecked(e, 3, 0);
            actionChecked = GridChecked(e, 4, 0);
            return ModalSeam::PressButton(e, IDCANCEL);
        };
        Run();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(shownCondition, QStringLiteral("<#_name#>"));
        EXPECT_EQ(storedCondition, c.storedCondition);
        EXPECT_EQ(storedAction, c.storedAction);
        EXPECT_EQ(conditionChecked, c.conditionChecked);
        EXPECT_EQ(actionChecked, c.actionChecked);
    }
}

TEST_F(RoleMapEditorTest, ANewRowShowsTheEntriesForNothingChosenAndDeleteFollowsTheCurrentRow)
{
    std::vector<bool> deleteEnabled;
    QStringList afterAdd;
    std::string afterNoCurrent, afterDelete;
    onEditor = [&](CRoleMapEditor* e) {
        auto canDelete = [&] { deleteEnabled.push_back(e->GetDlgItem(CRoleMapEditor::kDeleteId)->isEnabled()); };
        // Down to no rows: the first row made current, then deleted, three times.
        for (int i = 0; i < 3; ++i) {
            ClickCell(e, 0, 0);
            ModalSeam::PressButton(e, CRoleMapEditor::kDeleteId);
        }
        canDelete();
        ModalSeam::PressButton(e, CRoleMapEditor::kAddId);
        canDelete();
        afterAdd = GridTexts(e);
        ModalSeam::PressButton(e, CRoleMapEditor::kAddId);
        // After the rows were sent again no row is current: delete deletes nothing.
        ModalSeam::PressButton(e, CRoleMapEditor::kDeleteId);
        afterNoCurrent = Describe(e->Rows());
        // The second row made current and deleted.
        Choose(e, 0, 1, 1);
        ClickCell(e, 1, 1);
        ModalSeam::PressButton(e, CRoleMapEditor::kDeleteId);
        afterDelete = Describe(e->Rows());
        return ModalSeam::PressButton(e, IDCANCEL);
    };
    Run();
    EXPECT_EQ(deleteEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(afterAdd, QStringList{"(no status)|(no group)|(no status)||"});
    EXPECT_EQ(afterNoCurrent, "0>0/0 0>0/0 ");
    EXPECT_EQ(afterDelete, "0>0/0 ");
}

TEST_F(RoleMapEditorTest, UnknownIdsShowEmptyAndAreWrittenBackAsTheyWere)
{
    server.WithStore([](TestServer::ServerStore& s) {
        s.Root()
            .Child(QStringLiteral("documents"))
            .AddChild(XmlElement(QStringLiteral(
                "<document><id>900</id><parent>2</parent><name>Map</name><fields><states>"
                "<from status=\"4242\"><to status=\"1060\" role=\"77\"><condition></condition><action>a</action></to>"
                "</from><from status=\"1061\"><to status=\"1060\" role=\"10\"/></from></states></fields></document>")));
    });
    QStringList texts;
    onEditor = [&](CRoleMapEditor* e) {
        texts = GridTexts(e);
        ModalSeam::SetControlText(e, CRoleMapEditor::kNameId, QStringLiteral("Map 2"));
        return ModalSeam::PressButton(e, IDOK);
    };
    EXPECT_EQ(Run(900), int(IDOK));
    EXPECT_EQ(texts, (QStringList{"||Draft||", "Published|Editors|Draft||"}));
    const auto writes = Logged(QStringLiteral("writeDocument"));
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(
        QString::fromUtf8(writes[0].request.payload).toStdString(),
        "<root><_name>Map 2</_name><states>"
        "<from status=\"1061\"><to status=\"1060\" role=\"10\"><condition></condition><action></action></to></from>"
        "<from status=\"4242\"><to status=\"1060\" role=\"77\"><condition></condition><action>a</action></to></from>"
        "</states></root>");
}

TEST_F(RoleMapEditorTest, SavedAndReopenedTheRowsComeGroupedBySourceInTableOrder)
{
    onEditor = [&](CRoleMapEditor* e) {
        // A row from Published added last, then the first row's source changed to Published.
        ModalSeam::PressButton(e, CRoleMapEditor::kAddId);
        Choose(e, 0, 3, 2);
        Choose(e, 1, 3, 1);
        Choose(e, 2, 3, 1);
        Choose(e, 0, 0, 2);
        ModalSeam::SetControlText(e, CRoleMapEditor::kNameId, QStringLiteral("Renamed"));
        return ModalSeam::PressButton(e, IDOK);
    };
    EXPECT_EQ(Run(), int(IDOK));
    QString name;
    Main::RoleMapRows rows;
    onEditor = [&](CRoleMapEditor* e) {
        name = e->Name();
        rows = e->Rows();
        return ModalSeam::PressButton(e, IDCANCEL);
    };
    Run();
    EXPECT_EQ(name, QStringLiteral("Renamed"));
    EXPECT_EQ(Describe(rows), "1060>1061/11 1061>1061/10 1061>1060/11 1061>1060/10 ");
    EXPECT_EQ(rows[1].condition, QStringLiteral("<#_name#>"));  // the scripts went along
}

// The seed's fourth row names no group: the editor does not show it, and a
// save puts it back exactly as the server gave it.
TEST_F(RoleMapEditorTest, ARowTheEditorDoesNotShowIsWrittenBackAsItCame)
{
    const QString hidden =
        QStringLiteral("<to status=\"1060\" role=\"0\"><condition></condition><action></action></to>");
    const auto stored = [this] {
        Main::DialogRequest read(frame->Session().Handle(), QStringLiteral("ReadDocument"));
        read.value = kSeedMap;
        return read.Run(nullptr).text;
    };
    ASSERT_EQ(stored().count(hidden), 1) << stored().toStdString();
    onEditor = [&](CRoleMapEditor* e) {
        Choose(e, 1, 2, 1);  // the third row's group becomes Editors
        return ModalSeam::PressButton(e, IDOK);
    };
    EXPECT_EQ(Run(), int(IDOK));
    const auto writes = Logged(QStringLiteral("writeDocument"));
    ASSERT_EQ(writes.size(), 1);
    const QString sent = QString::fromUtf8(writes[0].request.payload);
    EXPECT_TRUE(sent.contains(QStringLiteral("<from status=\"1061\"><to status=\"1060\" role=\"10\">"
                                             "<condition></condition><action>&lt;set _sort=1&gt;</action></to>") +
                              hidden + QStringLiteral("</from>")))
        << sent.toStdString();
    EXPECT_EQ(stored().count(hidden), 1) << stored().toStdString();
    EXPECT_EQ(Describe(StoredRows()), "1060>1061/10 1060>1061/11 1061>1060/10 ");
}

// OK on a map nobody changed sends nothing, also after an edit taken back.
TEST_F(RoleMapEditorTest, AnUnchangedOkWritesNothing)
{
    for (bool editedBack : {false, true}) {
        SCOPED_TRACE(editedBack);
        server.ClearLog();
        onEditor = [&](CRoleMapEditor* e) {
            if (editedBack) {
                Choose(e, 1, 0, 2);  // Reviewers, then Editors again
                Choose(e, 1, 0, 1);
                ModalSeam::SetControlText(e, CRoleMapEditor::kNameId, QStringLiteral("Other"));
                ModalSeam::SetControlText(e, CRoleMapEditor::kNameId, QStringLiteral("Editors & writers"));
            }
            return ModalSeam::PressButton(e, IDOK);
        };
        EXPECT_EQ(Run(), int(IDOK));
        EXPECT_EQ(Logged(QStringLiteral("writeDocument")).size(), 0);
        EXPECT_TRUE(errorBoxes.isEmpty());
    }
}

// Nothing read, nothing may be written over the stored map: the box, then
// only Cancel.
TEST_F(RoleMapEditorTest, AReadThatFailsLeavesOnlyCancel)
{
    using TestServer::ReplyPlan;
    struct Case {
        const char* what;
        ReplyPlan plan;
        QString details;  // empty: any
    };
    const QByteArray record = "<root><_name>Cut</_name><states></states></root>";
    const Case cases[] = {
        {"refused", ReplyPlan::Status(-2, QStringLiteral("locked away")), QStringLiteral("locked away")},
        {"no record", ReplyPlan::Data("<root"), QString()},
        {"cut short", ReplyPlan::Cut(ReplyPlan::Data(record), 40), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errorBoxes.clear();
        server.ClearLog();
        server.EnqueueFor(QStringLiteral("readDocument"), c.plan);
        bool ok = true, add = true, name = true, loaded = true, saved = true;
        int pressed = 0;
        onEditor = [&](CRoleMapEditor* e) {
            ok = e->GetDlgItem(IDOK)->isEnabled();
            add = e->GetDlgItem(CRoleMapEditor::kAddId)->isEnabled();
            name = e->GetDlgItem(CRoleMapEditor::kNameId)->isEnabled();
            loaded = e->Loaded();
            pressed = ModalSeam::PressButton(e, IDOK);
            saved = e->Save();
            return ModalSeam::PressButton(e, IDCANCEL);
        };
        EXPECT_EQ(Run(), int(IDCANCEL));
        EXPECT_FALSE(ok || add || name || loaded || saved);
        EXPECT_EQ(pressed, -1);
        ASSERT_EQ(errorBoxes.size(), 1);
        EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("error_role_get|"))) << errorBoxes[0].toStdString();
        if (!c.details.isEmpty()) {
            EXPECT_EQ(errorBoxes[0], QStringLiteral("error_role_get|") + c.details);
        }
        EXPECT_EQ(Logged(QStringLiteral("writeDocument")).size(), 0);
    }
}

TEST_F(RoleMapEditorTest, ARefusedWriteShowsTheServersTextAndKeepsTheEditorOpenWithItsEdits)
{
    server.EnqueueFor(QStringLiteral("writeDocument"), TestServer::ReplyPlan::Status(-2, QStringLiteral("disk full")));
    int first = 0;
    std::string kept;
    onEditor = [&](CRoleMapEditor* e) {
        ModalSeam::PressButton(e, CRoleMapEditor::kAddId);
        Update(e, e->GridHandle(), 4, 0, kDraft, nullptr);
        Update(e, e->GridHandle(), 4, 1, kEditors, nullptr);
        Update(e, e->GridHandle(), 4, 2, kDraft, nullptr);
        first = ModalSeam::PressButton(e, IDOK);
        kept = Describe(e->Rows());
        return ModalSeam::PressButton(e, IDOK);
    };
    EXPECT_EQ(Run(), int(IDOK));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(kept, "1060>1061/10 1060>1061/11 1061>1060/11 1060>1060/10 ");
    EXPECT_EQ(errorBoxes, QStringList{"error_role_save|disk full"});
    EXPECT_EQ(Logged(QStringLiteral("writeDocument")).size(), 2);
    EXPECT_EQ(Describe(StoredRows()), "1060>1061/10 1060>1061/11 1060>1060/10 1061>1060/11 ");
}

TEST_F(RoleMapEditorTest, RefusedGroupsLeaveTheGroupColumnWithoutChoicesAndSayNothing)
{
    server.EnqueueFor(QStringLiteral("readAllGroups"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no groups")));
    IdNameList groups{{1, "x"}};
    int choices = -1, statusChoices = -1;
    QStringList texts;
    onEditor = [&](CRoleMapEditor* e) {
        groups = e->Groups();
        texts = GridTexts(e);
        ClickCell(e, 1, 0);
        if (QComboBox* list = CellList(e)) choices = list->count();
        ClickCell(e, 2, 0);
        if (QComboBox* list = CellList(e)) statusChoices = list->count();
        return ModalSeam::PressButton(e, IDCANCEL);
    };
    Run();
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(choices, 0);
    EXPECT_EQ(statusChoices, 3);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("Draft||Published||"));
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

// The columns are sized for the English captions; in Russian the script
// columns' captions are longer, and each header still shows its caption whole.
TEST_F(RoleMapEditorTest, EveryHeaderHoldsItsCaptionInEitherLanguage)
{
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        const QMap<QString, QString> texts = MainTexts(language);
        for (auto it = texts.begin(); it != texts.end(); ++it) system->translations[it.key()] = it.value();
        QStringList cut;
        onEditor = [&](CRoleMapEditor* e) {
            QFont bold = e->GridView()->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            const std::vector<ColumnDef> columns =
                Main::RoleMapColumns([](const QString& key) { return Main::GetTranslation(key); });
            for (int c = 0; c < int(columns.size()); ++c) {
                const QString& caption = columns[size_t(c)].caption;
                if (CellPlace(e, c, -1).width() < metrics.horizontalAdvance(caption)) cut << caption;
            }
            return ModalSeam::PressButton(e, IDCANCEL);
        };
        Run();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u',').toStdString();
    }
}

// The editor with the seeded rows as a person sees it, in English, saved
// where QUOR_ROLEMAP_SCREENSHOT names (tests/support/screenshot.sh runs it under a
// virtual X screen); skipped without it.
TEST_F(RoleMapEditorTest, ScreenshotWithTheSeededRows)
{
    const QString file = qEnvironmentVariable("QUOR_ROLEMAP_SCREENSHOT");
    if (file.isEmpty()) GTEST_SKIP() << "QUOR_ROLEMAP_SCREENSHOT names no file";
    const QMap<QString, QString> english = MainTexts("en");
    for (auto it = english.begin(); it != english.end(); ++it) system->translations[it.key()] = it.value();
    QImage picture;
    QString report;
    onEditor = [&](CRoleMapEditor* e) {
        // The host translates group boxes too; the stand-in only labels.
        for (QGroupBox* box : e->findChildren<QGroupBox*>()) box->setTitle(english.value(box->title(), box->title()));
        ClickCell(e, 1, 3);  // the row without a group, its drop-down open in the cell
        QCoreApplication::processEvents();
        picture = e->grab().toImage();
        report = ShotReport::DescribeWindow(e);
        return ModalSeam::PressButton(e, IDCANCEL);
    };
    Run();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(file));
    EXPECT_TRUE(ShotReport::WriteBeside(file, report));
}
namespace {
// The editor by keys alone, as a person without a mouse works it: Tab from
// the name into the grid (whose first cell shows the focus at once), across
// its columns and out to the buttons, Shift+Tab back in and out to the name;
// a row picked with Down and deleted. Nothing is written before OK, and OK
// writes the other rows as they were.
TEST_F(RoleMapEditorTest, ByKeysAloneTabEntersAndLeavesTheGridAndDeleteTakesThePickedRow)
{
    constexpr int kColumns = 5;
    std::string afterDelete;
    QStringList writtenBeforeOk;
    onEditor = [&](CRoleMapEditor* e) {
        EXPECT_TRUE(QTest::qWaitFor([e] { return e->isActiveWindow() && QApplication::focusWidget(); }));
        // Where the focus stands: a control of the dialog by its id, or the
        // grid's current cell "row,column" (1-based row: the key the grid
        // gives the row).
        const auto focused = [e]() -> std::string {
            QWidget* f = QApplication::focusWidget();
            if (!f) return "none";
            if (f == e->GridView() || e->GridView()->isAncestorOf(f)) {
                DataStruct current = MakeCommand(u"GetCurrentDocument");
                Bus::Send(e->GridHandle(), &current, &current);
                const int column = XWin::Id(f) >= 1900 ? XWin::Id(f) - 1900 : -1;
                return "grid " + std::to_string(current.key.id) + "," + std::to_string(column);
            }
            switch (XWin::Id(f)) {
            case CRoleMapEditor::kNameId: return "name";
            case CRoleMapEditor::kAddId: return "add";
            case CRoleMapEditor::kDeleteId: return "delete";
            case IDOK: return "ok";
            case IDCANCEL: return "cancel";
            default: return "id " + std::to_string(XWin::Id(f));
            }
        };
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int times;
            const char* focus;
        };
        constexpr auto Shift = Qt::ShiftModifier;
        const std::vector<Step> steps = {
            {Qt::Key_Tab, {}, 1, "grid 1,0"},             // in: the first cell shown current at once
            {Qt::Key_Down, {}, 1, "grid 2,0"},            // the second row picked
            {Qt::Key_Tab, {}, kColumns - 1, "grid 2,4"},  // across the columns, the row kept
            {Qt::Key_Tab, {}, 1, "add"},                  // out past the last column
            {Qt::Key_Backtab, Shift, 1, "grid 2,4"},      // back in at the last column
            {Qt::Key_Backtab, Shift, kColumns - 1, "grid 2,0"},
            {Qt::Key_Backtab, Shift, 1, "name"},  // out before the first column
            {Qt::Key_Tab, {}, 1, "grid 2,0"},     // in again on the picked row
        };
        EXPECT_EQ(focused(), "name");
        for (const Step& s : steps) {
            SCOPED_TRACE(s.focus);
            for (int i = 0; i < s.times; ++i) {
                QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(focused(), s.focus);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCoreApplication::processEvents();
        afterDelete = Describe(e->Rows());
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"writeDocument") writtenBeforeOk << r.Action();
        // On to OK by keys and press it.
        for (int i = 0; i < 12 && focused() != "ok"; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focused(), "ok");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        return e->result() == int(IDOK) ? int(IDOK) : int(IDCANCEL);
    };
    EXPECT_EQ(Run(), int(IDOK));
    EXPECT_EQ(afterDelete, "1060>1061/10 1061>1060/11 ");
    EXPECT_TRUE(writtenBeforeOk.isEmpty());
    EXPECT_EQ(Logged(QStringLiteral("writeDocument")).size(), 1);
    EXPECT_EQ(Describe(StoredRows()), "1060>1061/10 1061>1060/11 ");
}
}  // namespace
