// The user and group dialogs of servers below version 100 on a logged-in
// window (server version 99) with the built Grid module: the folder rows
// from the tree reply, what a change of a rights cell does to the row, the
// double click that hands a folder's rights to the folders below it, and
// the failures: no tree, no record, a refused save; and two sessions on one
// record, where OK writes only what its user changed.
#include "Main/admin/PropertiesDlg.h"
#include "Main/admin/PropertiesUserAdd.h"
#include "Main/dialogs/ConflictBox.h"
#include "Main/dialogs/SheetSave.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QCryptographicHash>
#include <QScreen>
#include <QTest>

using namespace FrameTest;

namespace {

const QString kOldUser = QStringLiteral("IDD_MAIN_PROPERTIES_USER");
const QString kOldGroup = QStringLiteral("IDD_MAIN_PROPERTIES_GROUP");
const QString kSheet = QStringLiteral("IDD_MAIN_PROPERTIES");

// What the dialogs sent their grid.
struct GridSent {
    QString command;
    GridCell cell;              // "SetGridElement"
    std::vector<GridRow> rows;  // "SetGridData"
};
std::vector<GridSent> g_sent;

int SpySend(BusHandle handle, const DataStruct* in, void* out)
{
    if (in && in->Is(u"SetGridElement"))
        g_sent.push_back({QStringLiteral("SetGridElement"), *static_cast<const GridCell*>(in->payload), {}});
    else if (in && in->Is(u"SetGridData"))
        g_sent.push_back({QStringLiteral("SetGridData"), {}, *static_cast<const std::vector<GridRow>*>(in->payload)});
    else if (in && in->Is(u"Resort"))
        g_sent.push_back({QStringLiteral("Resort"), {}, {}});
    return Bus::Send(handle, in, out);
}

EmbeddedViewBus SpyBus()
{
    EmbeddedViewBus b = EmbeddedThisModule();
    b.send = &SpySend;
    return b;
}

const QString kNone = QStringLiteral("<none>");

QStringList ChildNames(const XmlElement& e)
{
    QStringList names;
    for (const XmlElement& c : e.children) names << c.name;
    return names;
}

class OldUserDialogTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        server.SetServerInfo({99, 1000, QString()});
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->Session().ServerVersion(), 99);
        server.ClearLog();
        ModalSeam::ClearShown();
        ModalSeam::SetResponder([this](ModalRequest& r) -> int {
            if (auto* box = qobject_cast<CConflictBox*>(r.dialog)) {
                // The box's own rule shows no value of a field marked hidden.
                QStringList fields;
                for (const Main::FieldDifference& f : box->fields)
                    fields << f.field + (f.hidden ? QStringLiteral(" hidden") : QString());
                boxFields << fields.join(u',');
            }
            if (int answer = 0; AnsweredConflict(r, answer)) return answer;
            if (r.kind == kSheet && onSheet) return onSheet(r.dialog);
            if (r.kind == u"message") {
                messages << r.text;
                return int(IDOK);
            }
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            if (r.kind == kOldUser || r.kind == kOldGroup) return onDialog(static_cast<CPropertiesAddBase*>(r.dialog));
            return int(IDCANCEL);
        });
        g_sent.clear();
    }
    void TearDown() override
    {
        frame.reset();
        g_sent.clear();
        FrameOnBus::TearDown();
    }

    int Run(bool group, int id)
    {
        std::unique_ptr<CPropertiesAddBase> dialog;
        if (group)
            dialog = std::make_unique<CPropertiesGroupAdd>(frame.get(), SpyBus());
        else {
            auto user = std::make_unique<CPropertiesUserAdd>(frame.get(), SpyBus());
            user->groups = {{10, QStringLiteral("Editors")}};
            dialog = std::move(user);
        }
        dialog->sessionHandle = frame->Session().Handle();
        dialog->recordId = id;
        const int result = dialog->DoModal();
        recordId = dialog->recordId;
        return result;
    }

    static int RowOf(const CPropertiesAddBase* d, int folder)
    {
        for (size_t i = 0; i < d->Rows().size(); ++i)
            if (d->Rows()[i].id == folder) return int(i);
        ADD_FAILURE() << "no row for folder " << folder;
        return -1;
    }
    // As the grid reports a click on a check cell of a folder's row.
    static int Change(CPropertiesAddBase* d, int folder, int column, bool checked)
    {
        GridCell cell;
        cell.row = RowOf(d, folder);
        cell.column = column;
        cell.sortValue = checked ? 1 : 0;
        DataStruct in = MakeCommand(u"UpdateItem");
        in.handle = d->GridHandle();
        in.payload = &cell;
        DataStruct out = in;
        out.value = -7;
        d->OnBusCommand(0, &in, &out);
        return out.value;
    }
    static void DoubleClick(CPropertiesAddBase* d, int folder, int column)
    {
        DataStruct in = MakeCommand(u"NotifyDblClick");
        in.handle = d->GridHandle();
        in.key.id = folder;
        in.value2 = column;
        in.context = RowOf(d, folder);
        EXPECT_EQ(d->OnBusCommand(0, &in, nullptr), 1);
    }
    static int RightsOf(const CPropertiesAddBase* d, int folder)
    {
        const auto it = d->Rights().find(folder);
        return it == d->Rights().end() ? 0 : it->second;
    }
    // The cells sent one by one since the last clear: "row:column=state".
    static QStringList CellsSent()
    {
        QStringList cells;
        for (const GridSent& s : g_sent)
            if (s.command == u"SetGridElement")
                cells << QStringLiteral("%1:%2=%3").arg(s.cell.row).arg(s.cell.column).arg(s.cell.sortValue);
        return cells;
    }
    std::vector<XmlElement> Sent(const char* action) const
    {
        std::vector<XmlElement> sent;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == QLatin1String(action)) sent.emplace_back(QString::fromUtf8(r.request.payload));
        return sent;
    }

    std::unique_ptr<CChildFrame> frame;
    // The administration sheet opens the record dialog as a person does:
    // the record picked in its list, then Properties.
    int RunFromSheet(bool group, int id)
    {
        onSheet = [group, id](QDialog* d) {
            CPropertiesUsers* page = static_cast<CPropertiesDlg*>(d)->UsersPage();
            page->SetActiveList(group ? CPropertiesUsers::kGroupsId : CPropertiesUsers::kUsersId);
            group ? page->ReadGroups(id) : page->ReadUsers(id);
            page->OnProperties();
            return int(IDCANCEL);
        };
        CPropertiesDlg sheet(frame.get());
        sheet.sessionHandle = frame->Session().Handle();
        sheet.frameHandle = frame->OwnHandle();
        return sheet.DoModal();
    }
    XmlElement Stored(int id) { return StoredUser(server, id); }
    void Restore(const XmlElement& entry)
    {
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& u : s.Root().Child(QStringLiteral("users")).children)
                if (u.ChildText("id") == entry.ChildText("id")) u = entry;
        });
    }

    std::function<int(CPropertiesAddBase*)> onDialog;
    std::function<int(QDialog*)> onSheet;
    QStringList messages;
    QStringList boxFields;  // each conflict box's fields, those never shown marked "hidden"
    int recordId = 0;
};

// The fake server's tree: Site (1) with News (2), About (3), Archive (5),
// Filtered (6), Gallery (9), Forms (11), Mirevo (12) and Comments (70); Recycle bin (4); Settings (1000)
// > Links (1018) > Related (1090).
TEST_F(OldUserDialogTest, EachFolderIsARowIndentedThreeBlanksPerLevelWithTheRecordsRights)
{
    onDialog = [](CPropertiesAddBase* d) {
        // Shown, the dialog holds the grid at its place with the buttons below it.
        d->show();
        if (!d->GridFrame()) {
            ADD_FAILURE() << "no grid";
            return int(IDCANCEL);
        }
        EXPECT_EQ(d->GridFrame()->geometry(), QRect(10, 180, 450, 175));
        EXPECT_LT(d->GridFrame()->geometry().bottom(), d->GetDlgItem(IDOK)->geometry().top());
        EXPECT_LE(d->GetDlgItem(IDCANCEL)->geometry().bottom(), d->height());
        const std::vector<GridRow>& rows = d->GridRows();
        EXPECT_EQ(rows[size_t(RowOf(d, 1))][0].text, QStringLiteral("Site"));
        EXPECT_EQ(rows[size_t(RowOf(d, 2))][0].text, QStringLiteral("   News"));
        EXPECT_EQ(rows[size_t(RowOf(d, 1090))][0].text.left(7), QStringLiteral("      R"));
        // Admin's access list names Site with every right (its four lowest
        // bits: read, write own, write all, publish) and no folder below it.
        for (int column = 1; column <= 4; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(rows[size_t(RowOf(d, 1))][size_t(column)].sortValue, 1);
            EXPECT_EQ(rows[size_t(RowOf(d, 5))][size_t(column)].sortValue, 0);
        }
        // The tree's nested numbers: Site's folders lie inside its range.
        const FolderRow site = d->Rows()[size_t(RowOf(d, 1))];
        for (int inside : {2, 3, 5, 6, 9, 70}) {
            const FolderRow f = d->Rows()[size_t(RowOf(d, inside))];
            EXPECT_TRUE(f.sort > site.sort && f.sort < site.right) << inside;
        }
        for (int outside : {4, 1000}) {
            const FolderRow f = d->Rows()[size_t(RowOf(d, outside))];
            EXPECT_FALSE(f.sort > site.sort && f.sort < site.right) << outside;
        }
        return int(IDCANCEL);
    };
    EXPECT_EQ(Run(false, 1), IDCANCEL);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(OldUserDialogTest, ACheckCellSetsTheRowsOtherCellsAsItsRightNeeds)
{
    struct Step {
        const char* name;
        int folder, column;
        bool checked;
        int rights;
        QStringList cells;  // of that row: "column=state"
    };
    // clang-format off
    const std::vector<Step> steps = {
        {"publish on an empty row: read too",     5, 4, true,  9, {"1=1"}},
        {"write all: read and write own too",     6, 3, true,  7, {"1=1", "2=1"}},
        {"write own off: write all off too",      6, 2, false, 1, {"3=0"}},
        {"read off: every right of the row off",  5, 1, false, 0, {"2=0", "3=0", "4=0"}},
        {"write own: read too",                   3, 2, true,  3, {"1=1"}},
        {"write all off: nothing else",           3, 3, false, 3, {}},
    };
    // clang-format on
    onDialog = [&](CPropertiesAddBase* d) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            g_sent.clear();
            EXPECT_EQ(Change(d, s.folder, s.column, s.checked), 1);
            EXPECT_EQ(RightsOf(d, s.folder), s.rights);
            QStringList expected;
            for (const QString& c : s.cells) expected << QStringLiteral("%1:%2").arg(RowOf(d, s.folder)).arg(c);
            EXPECT_EQ(CellsSent(), expected);
            EXPECT_EQ(d->GridRows()[size_t(RowOf(d, s.folder))][size_t(s.column)].sortValue, s.checked ? 1 : 0);
        }
        // The folder column and rows the dialog does not know are refused.
        EXPECT_EQ(Change(d, 3, 0, true), 0);
        GridCell stray;
        stray.row = 9999;
        stray.column = 1;
        DataStruct in = MakeCommand(u"UpdateItem");
        in.handle = d->GridHandle();
        in.payload = &stray;
        DataStruct out = in;
        d->OnBusCommand(0, &in, &out);
        EXPECT_EQ(out.value, 0);
        // Another view's report is not the dialog's.
        in.handle = 12345;
        EXPECT_EQ(d->OnBusCommand(0, &in, &out), 0);
        return ModalSeam::PressButton(d, IDCANCEL);
    };
    EXPECT_EQ(Run(true, -1), IDCANCEL);
    EXPECT_TRUE(Sent("createUser").empty());
}

TEST_F(OldUserDialogTest, ADoubleClickGivesTheFoldersInsideTheRangeTheClickedRights)
{
    onDialog = [&](CPropertiesAddBase* d) {
        EXPECT_EQ(Change(d, 1, 2, true), 1);  // Site: read and write own, 3
        g_sent.clear();
        DoubleClick(d, 1, 0);  // the name column: nothing
        EXPECT_TRUE(g_sent.empty());
        DoubleClick(d, 1, 3);
        for (int inside : {2, 3, 5, 6, 9, 11, 12, 70, 80, 90}) EXPECT_EQ(RightsOf(d, inside), 3) << inside;
        for (int outside : {4, 1000, 1018}) EXPECT_EQ(RightsOf(d, outside), 0) << outside;
        EXPECT_EQ(RightsOf(d, 1), 3);
        QStringList expected;
        for (int inside : {2, 3, 5, 6, 9, 11, 12, 70, 80, 90})
            for (int column = 1; column <= 4; ++column)
                expected << QStringLiteral("%1:%2=%3").arg(RowOf(d, inside)).arg(column).arg(column <= 2 ? 1 : 0);
        QStringList sent = CellsSent();
        sent.sort();
        expected.sort();
        EXPECT_EQ(sent, expected);
        return ModalSeam::PressButton(d, IDOK);
    };
    EXPECT_EQ(Run(true, 10), IDOK);
    const std::vector<XmlElement> writes = Sent("writeUser");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(ChildNames(writes[0]), (QStringList{"_acl", "_name", "_login"}));
    EXPECT_EQ(writes[0].ChildText("_acl", kNone), QStringLiteral("1:3,2:3,3:3,5:3,6:3,9:3,11:3,12:3,70:3,80:3,90:3"));
}

TEST_F(OldUserDialogTest, AfterTheUserSortedTheGridAChangeReachesItsOwnFolder)
{
    onDialog = [&](CPropertiesAddBase* d) {
        DataStruct sort = MakeCommand(u"UpdateColumnSort");
        sort.handle = d->GridHandle();
        EXPECT_EQ(d->OnBusCommand(0, &sort, nullptr), 1);
        g_sent.clear();
        // Answered 0: the rows go again, in the order the dialog knows, and
        // the grid sorts them once more.
        EXPECT_EQ(Change(d, 6, 4, true), 0);
        EXPECT_EQ(RightsOf(d, 6), 9);
        EXPECT_TRUE(CellsSent().isEmpty());
        EXPECT_EQ(g_sent.size(), 2u);
        if (g_sent.size() == 2u) {
            EXPECT_EQ(g_sent[0].command, QStringLiteral("SetGridData"));
            const GridRow& row = g_sent[0].rows[size_t(RowOf(d, 6))];
            EXPECT_EQ(row[1].sortValue, 1);
            EXPECT_EQ(row[4].sortValue, 1);
            EXPECT_EQ(g_sent[1].command, QStringLiteral("Resort"));
        }
        return ModalSeam::PressButton(d, IDCANCEL);
    };
    EXPECT_EQ(Run(true, -1), IDCANCEL);
}

TEST_F(OldUserDialogTest, WithoutATreeTheAccessListIsSavedAsRead)
{
    server.EnqueueFor(QStringLiteral("readTreeXml"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no tree")));
    onDialog = [](CPropertiesAddBase* d) {
        EXPECT_TRUE(d->Rows().empty());
        EXPECT_TRUE(d->GridRows().empty());
        d->SetDlgItemText(CPropertiesUserAdd::kNameId, QStringLiteral("The administrator"));
        return ModalSeam::PressButton(d, IDOK);
    };
    EXPECT_EQ(Run(false, 1), IDOK);
    EXPECT_EQ(errorBoxes, QStringList{"error_folders_get|no tree"});
    const std::vector<XmlElement> writes = Sent("writeUser");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(ChildNames(writes[0]), (QStringList{"_acl", "_login", "_name", "_groups"}));
    EXPECT_EQ(writes[0].ChildText("_acl", kNone), QStringLiteral("1:1073807359,4:1073807359,1000:1073807359"));
    EXPECT_EQ(writes[0].ChildText("_login", kNone), QStringLiteral("admin"));
    EXPECT_EQ(writes[0].ChildText("_name", kNone), QStringLiteral("The administrator"));
}

// OK on a user or group nobody changed sends nothing.
TEST_F(OldUserDialogTest, AnUnchangedOkSendsNothing)
{
    for (bool group : {false, true}) {
        SCOPED_TRACE(group);
        server.ClearLog();
        onDialog = [](CPropertiesAddBase* d) { return ModalSeam::PressButton(d, IDOK); };
        EXPECT_EQ(Run(group, group ? 10 : 1), IDOK);
        EXPECT_TRUE(Sent("writeUser").empty());
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

TEST_F(OldUserDialogTest, ARecordThatCouldNotBeReadLeavesOnlyCancel)
{
    struct Case {
        bool group;
        int id;
        QStringList messages, errorBoxes;
    };
    const std::vector<Case> cases = {
        {false, 2, {"Error executing script: ReadUser"}, {}},
        {true, 10, {}, {"error_group_get|gone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group ? "group" : "user");
        messages.clear();
        errorBoxes.clear();
        server.ClearLog();
        server.EnqueueFor(QStringLiteral("readUser"), TestServer::ReplyPlan::Status(-2, QStringLiteral("gone")));
        onDialog = [](CPropertiesAddBase* d) {
            EXPECT_TRUE(d->ReadFailed());
            EXPECT_FALSE(d->GetDlgItem(IDOK)->isEnabled());
            d->show();
            QMetaObject::invokeMethod(d, "accept");
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->result(), 0);
            EXPECT_EQ(Change(d, 2, 1, true), 0);
            return ModalSeam::PressButton(d, IDCANCEL);
        };
        EXPECT_EQ(Run(c.group, c.id), IDCANCEL);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(errorBoxes, c.errorBoxes);
        EXPECT_TRUE(Sent("writeUser").empty());
    }
}

TEST_F(OldUserDialogTest, ANewUserNeedsMatchingPasswordsAndARefusedSaveKeepsTheDialog)
{
    server.EnqueueFor(QStringLiteral("createUser"), TestServer::ReplyPlan::Status(-2, QStringLiteral("full")));
    int refusedResult = 0;
    onDialog = [&](CPropertiesAddBase* d) {
        const auto fill = [d](const char* login, const char* password, const char* repeat) {
            d->SetDlgItemText(CPropertiesUserAdd::kLoginId, QString::fromLatin1(login));
            d->SetDlgItemText(CPropertiesUserAdd::kPasswordId, QString::fromLatin1(password));
            d->SetDlgItemText(CPropertiesUserAdd::kRepeatId, QString::fromLatin1(repeat));
            return ModalSeam::PressButton(d, IDOK);
        };
        EXPECT_EQ(fill("", "a", "a"), -1);
        EXPECT_EQ(fill("lee", "a", "b"), -1);
        EXPECT_EQ(fill("lee", "", ""), -1);
        refusedResult = fill("lee", "l33", "l33");  // the server refuses it once
        EXPECT_EQ(d->GetDlgItemText(CPropertiesUserAdd::kLoginId), QStringLiteral("lee"));
        return fill("lee", "l33", "l33");
    };
    EXPECT_EQ(Run(false, -1), IDOK);
    EXPECT_EQ(refusedResult, -1);
    EXPECT_EQ(messages, (QStringList{"error_user_not_defined_login", "error_user_passwords_not_match",
                                     "error_user_not_defined_password"}));
    EXPECT_EQ(errorBoxes, QStringList{"error_user_create|"});
    const std::vector<XmlElement> created = Sent("createUser");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(ChildNames(created[1]), (QStringList{"_acl", "_login", "_name", "_password", "_groups"}));
    EXPECT_EQ(created[1].ChildText("_password", kNone),
              QString::fromLatin1(QCryptographicHash::hash("l33", QCryptographicHash::Md5).toHex()));
    EXPECT_GE(recordId, 1);
}

// Two people on one user or group, the second at another machine (A, a
// second session): A writes while this dialog waits for its user (B), who
// typed a new name and presses OK. OK reads the record again and writes only
// what B changed over it, in the dialog's own shape: A's change to another
// field stays. Where A changed the name too, to another value, B is told in
// the box, which names both values, and nothing goes over A's name unless B
// chooses Overwrite; Cancel keeps the dialog open with the entries; Reload
// (once B agreed to drop them) opens the dialog anew over A's record. Both
// with B's key still alive and after it ended (a new login at OK).
TEST_F(OldUserDialogTest, TwoDialogsOnOneRecordKeepBothChangesAndTheSecondIsAskedWhereBothChangedAField)
{
    struct Kind {
        const char* what;
        bool group;
        int id, nameId;
        QString other;  // what A writes into another field
        const char *otherStored, *otherValue;
        QStringList shape;  // what B's write carries
    };
    const Kind kinds[] = {
        {"user",
         false,
         2,
         CPropertiesUserAdd::kNameId,
         QStringLiteral("<root><_groups>11</_groups></root>"),
         "groups",
         "11",
         {"_acl", "_login", "_name", "_groups"}},
        {"group",
         true,
         11,
         CPropertiesGroupAdd::kNameId,
         QStringLiteral("<root><_acl>5:1</_acl></root>"),
         "acl",
         "5:1",
         {"_acl", "_name", "_login"}},
    };
    struct Case {
        const char* what;
        bool other;         // A changes another field
        const char* their;  // the name A writes; none: A leaves it
        int answer;         // B's answer to the box
        int reload;         // B's answer to the question before a reload
        bool box;
        const char* name;  // the stored name once B is done
        bool written;
    };
    using B = CConflictBox;
    // clang-format off
    const Case cases[] = {
        {"A another field, B the name: both stay",   true,  nullptr,  IDCANCEL,     IDYES, false, "Typed",  true},
        {"both the name: B cancels",                 false, "Theirs", IDCANCEL,     IDYES, true,  "Theirs", false},
        {"both the name: B overwrites",              false, "Theirs", B::kOverwrite, IDYES, true,  "Typed",  true},
        {"both the name: B reloads",                 false, "Theirs", B::kReload,   IDYES, true,  "Theirs", false},
        {"both the name: B keeps the entries after all", false, "Theirs", B::kReload, IDNO, true,  "Theirs", false},
        {"both the name, to the same value",         false, "Typed",  IDCANCEL,     IDYES, false, "Typed",  true},
        {"nothing changed meanwhile",                false, nullptr,  IDCANCEL,     IDYES, false, "Typed",  true},
    };
    // clang-format on
    for (const Kind& k : kinds)
        for (const bool relogin : {false, true})
            for (const Case& c : cases) {
                SCOPED_TRACE(QStringLiteral("%1, %2: %3")
                                 .arg(QLatin1String(k.what), relogin ? u"after a new login" : u"key alive",
                                      QLatin1String(c.what))
                                 .toStdString());
                const XmlElement before = Stored(k.id);
                const QString otherBefore = before.ChildText(k.otherStored, QString());
                errorBoxes.clear();
                conflictBoxes.clear();
                conflictAnswer = c.answer;
                reloadAnswer = c.reload;
                int opened = 0;
                std::vector<XmlElement> writes;
                onDialog = [&](CPropertiesAddBase* d) {
                    if (++opened > 1) {
                        // Opened anew after Reload: A's record, and an OK
                        // that changes nothing sends nothing.
                        EXPECT_EQ(d->GetDlgItemText(k.nameId), QStringLiteral("Theirs"));
                        server.ClearLog();
                        const int again = ModalSeam::PressButton(d, IDOK);
                        EXPECT_TRUE(Sent("writeUser").empty()) << "an unchanged OK sends nothing";
                        return again;
                    }
                    d->SetDlgItemText(k.nameId, QStringLiteral("Typed"));
                    if (relogin) server.ExpireAllSessions();
                    const QString key = server.OpenSessionFor(QStringLiteral("admin"));
                    const QString id = QString::number(k.id);
                    if (c.other) server.Act(key, QStringLiteral("writeUser"), {{"id", id}}, k.other.toUtf8());
                    if (c.their)
                        server.Act(key, QStringLiteral("writeUser"), {{"id", id}},
                                   QStringLiteral("<root><_name>%1</_name></root>").arg(c.their).toUtf8());
                    server.ClearLog();
                    const int pressed = ModalSeam::PressButton(d, IDOK);
                    writes = Sent("writeUser");
                    if (c.written || pressed == Main::kReloadSheet) return pressed;
                    EXPECT_EQ(pressed, -1) << "the dialog stays open";
                    EXPECT_EQ(d->GetDlgItemText(k.nameId), QStringLiteral("Typed")) << "with the entries";
                    return ModalSeam::PressButton(d, IDCANCEL);
                };
                RunFromSheet(k.group, k.id);
                const bool reloaded = c.answer == B::kReload && c.reload == IDYES;
                EXPECT_EQ(opened, reloaded ? 2 : 1);
                EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
                EXPECT_EQ(conflictBoxes, c.box
                                             ? QStringList{QStringLiteral("sheet_changed_meanwhile|_name=Theirs>Typed")}
                                             : QStringList())
                    << "the box names the name once, A's value and B's";
                EXPECT_EQ(Stored(k.id).ChildText("name", kNone), QString::fromLatin1(c.name));
                EXPECT_EQ(Stored(k.id).ChildText(k.otherStored, QString()),
                          c.other ? QString::fromLatin1(k.otherValue) : otherBefore)
                    << "A's other field stays";
                ASSERT_EQ(writes.size(), c.written ? 1u : 0u);
                if (c.written) {
                    EXPECT_EQ(ChildNames(writes[0]), k.shape);
                }
                Restore(before);
            }
}

// A password both sessions changed (a server that hands out its digest) is
// named in the box as a field never shown, neither the digest nor what was typed;
// the digest read never goes back as a password.
TEST_F(OldUserDialogTest, APasswordBothChangedIsNamedAndNeverShown)
{
    const auto record = [](const char* digest) {
        return TestServer::ReplyPlan::Data(
            QStringLiteral("<root><_id>2</_id><_login>editor</_login><_name>Editor</_name>"
                           "<_password>%1</_password><_groups></_groups>"
                           "<_acl>1:1</_acl></root>")
                .arg(QLatin1String(digest))
                .toUtf8());
    };
    const char* kRead = "0123456789abcdef0123456789abcdef";
    const char* kTheirs = "fedcba9876543210fedcba9876543210";
    struct Case {
        const char* what;
        bool typed;  // B typed a new password
        int answer;
        bool box, written;
    };
    // clang-format off
    const Case cases[] = {
        {"both: B cancels",                true,  IDCANCEL,                 true,  false},
        {"both: B overwrites",             true,  CConflictBox::kOverwrite, true,  true},
        {"A alone: B's name goes, no password", false, IDCANCEL,           false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxFields.clear();
        conflictBoxes.clear();
        conflictAnswer = c.answer;
        server.EnqueueFor(QStringLiteral("readUser"), record(kRead));
        server.EnqueueFor(QStringLiteral("readUser"), record(kTheirs));
        std::vector<XmlElement> writes;
        onDialog = [&](CPropertiesAddBase* d) {
            d->SetDlgItemText(CPropertiesUserAdd::kNameId, QStringLiteral("Typed"));
            if (c.typed) {
                d->SetDlgItemText(CPropertiesUserAdd::kPasswordId, QStringLiteral("s3cret"));
                d->SetDlgItemText(CPropertiesUserAdd::kRepeatId, QStringLiteral("s3cret"));
            }
            server.ClearLog();
            const int pressed = ModalSeam::PressButton(d, IDOK);
            writes = Sent("writeUser");
            return c.written ? pressed : ModalSeam::PressButton(d, IDCANCEL);
        };
        EXPECT_EQ(Run(false, 2), c.written ? IDOK : IDCANCEL);
        EXPECT_EQ(boxFields, c.box ? QStringList{QStringLiteral("_password hidden")} : QStringList());
        EXPECT_EQ(conflictBoxes.size(), c.box ? 1 : 0);
        ASSERT_EQ(writes.size(), c.written ? 1u : 0u);
        if (!c.written) continue;
        EXPECT_EQ(writes[0].Find(QStringLiteral("_password")) != nullptr, c.typed);
        for (const char* digest : {kRead, kTheirs})
            EXPECT_FALSE(writes[0].ToString().contains(QLatin1String(digest))) << digest;
    }
}

}  // namespace

namespace {
// Under a virtual X screen, by hand: QUOR_OLD_USER_SCREENSHOT=<file> with
// QT_QPA_PLATFORM=xcb saves the old servers' user dialog as the screen shows it.
TEST_F(OldUserDialogTest, ScreenshotOfTheUserDialog)
{
    const QString out = qEnvironmentVariable("QUOR_OLD_USER_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "QUOR_OLD_USER_SCREENSHOT names no file";
    bool saved = false;
    onDialog = [&](CPropertiesAddBase* d) {
        d->show();
        d->move(20, 20);
        QTest::qWait(400);
        saved = d->screen()->grabWindow(0).save(out);
        return int(IDCANCEL);
    };
    Run(false, 1);
    EXPECT_TRUE(saved);
}
}  // namespace
