// Moving what the focus selects, the repository's marked documents, the
// status, log and rules windows and restoring from the recycle bin, on a
// logged-in window against the fake server with the dialogs answered
// through the seam: what the server receives, what it holds afterwards and
// what the window shows.
#include "Main/admin/LogView.h"
#include "Main/admin/RulesView.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/frame/parts/FrameMoveStatus.h"
#include "Main/frame/parts/FrameRepository.h"
#include "Main/lists/PreviewPane.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QApplication>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// The test's own place beside the seed: "Movable" (740) under Site holding
// 741, which holds 742; "Target" (743) under Site; documents 750-752 in
// 740; 753-755 lie in the recycle bin.
const char* kFolders[] = {
    "<folder><id>740</id><parent>1</parent><code>movable</code><name>Movable</name><type>1002</type>"
    "<access>8208</access></folder>",
    "<folder><id>741</id><parent>740</parent><code>inner</code><name>Inner</name><type>1002</type>"
    "<access>8208</access></folder>",
    "<folder><id>742</id><parent>741</parent><code>deepest</code><name>Deepest</name><type>1002</type>"
    "<access>8208</access></folder>",
    "<folder><id>743</id><parent>1</parent><code>target</code><name>Target</name><type>1002</type>"
    "<access>8208</access></folder>",
};
const char* kDocuments[] = {
    "<document><id>750</id><parent>740</parent><type>article</type><status>1</status><name>One</name></document>",
    "<document><id>751</id><parent>740</parent><type>article</type><status>1</status><name>Two</name></document>",
    "<document><id>752</id><parent>740</parent><type>article</type><status>1</status><name>Three</name></document>",
    "<document><id>753</id><parent>4</parent><type>article</type><status>1</status><name>Binned one</name>"
    "<deleted>1</deleted></document>",
    "<document><id>754</id><parent>4</parent><type>article</type><status>1</status><name>Binned two</name>"
    "<deleted>1</deleted></document>",
    "<document><id>755</id><parent>4</parent><type>article</type><status>1</status><name>Binned three</name>"
    "<deleted>1</deleted></document>",
};

class MoveRepositoryTest : public WindowOnBus {
protected:
    void SetUp() override
    {
        WindowOnBus::SetUp();
        server.WithStore([](TestServer::ServerStore& s) { AddPlace(s, kFolders, kDocuments); });
    }
    // Answers every dialog through answer (boxes: their text recorded, OK).
    void Answer(std::function<int(QDialog*)> answer)
    {
        ModalSeam::SetResponder([this, answer](ModalRequest& r) {
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            return r.dialog ? answer(r.dialog) : int(IDOK);
        });
    }
    // The move dialog picks target; what it was handed is kept.
    void MoveTo(int target, int button = IDOK)
    {
        Answer([this, target, button](QDialog* d) {
            auto* move = dynamic_cast<CMoveDocuments*>(d);
            if (!move) return int(IDCANCEL);
            folderMoveFlags << move->folderMove;
            handedFolders = move->treeData ? int(move->treeData->size()) : -1;
            move->target = ServerKey(target);
            return button;
        });
    }
    QStringList Moves() const
    {
        QStringList sent;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"moveDocumentExt") sent << QString::fromUtf8(r.request.payload);
        return sent;
    }
    int ParentOf(int id)
    {
        int parent = -1;
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const char* list : {"documents", "folders"})
                for (const XmlElement& e : s.Root().Child(QString::fromLatin1(list)).children)
                    if (e.ChildText(u"id"_s).toInt() == id) parent = e.ChildText(u"parent"_s).toInt();
        });
        return parent;
    }
    bool Binned(int id)
    {
        bool binned = false;
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const XmlElement& e : s.Root().Child(u"documents"_s).children)
                if (e.ChildText(u"id"_s).toInt() == id) binned = e.ChildText(u"deleted"_s) == u"1";
        });
        return binned;
    }
    // A bus command as a list sends it: its selection's ids in the payload.
    int SendWithIds(const char16_t* command, std::vector<std::int32_t> ids)
    {
        DataStruct d = MakeCommand(command);
        d.payload = &ids;
        DataStruct reply = d;
        reply.value = -1;
        HostBus::BusSend(frame->OwnHandle(), &d, &reply);
        return reply.value;
    }
    int SendWithKey(const char16_t* command, int id)
    {
        DataStruct d = MakeCommand(command);
        d.key = ServerKey(id);
        DataStruct reply = Bus::FreshReply();
        reply.value = -1;
        HostBus::BusSend(frame->OwnHandle(), &d, &reply);
        return reply.value;
    }

    QList<int> folderMoveFlags;
    int handedFolders = 0;
};

// ---------------------------------------------------------------- moving

TEST_F(MoveRepositoryTest, TheListsDocumentsGoInOneRequestAndTheListReloads)
{
    OpenWindow();
    Select(ServerKey(740));
    ChosenDocuments* list = Choose({ServerKey(750), ServerKey(751), ServerKey(752)});
    ClearRecords();
    MoveTo(743);
    EXPECT_TRUE(frame->MoveStatus().OnDocumentMove());
    EXPECT_EQ(Moves(), QStringList{u"<root><to>743</to><from>750,751,752</from></root>"_s});
    for (int id : {750, 751, 752}) EXPECT_EQ(ParentOf(id), 743) << id;
    EXPECT_EQ(folderMoveFlags, QList<int>{0});
    EXPECT_GT(handedFolders, 0) << "the dialog shows the window's folders";
    EXPECT_GE(list->reloads, 1) << "the focused list shows what is left";
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(frame->Tree().SelectedFolder(), ServerKey(740)) << "the tree stays where it was";

    // Cancelled, from the host's command: nothing goes.
    ClearRecords();
    folderMoveFlags.clear();
    MoveTo(740, IDCANCEL);
    // The window may have lost the focus on a loaded machine meanwhile (the
    // offscreen window deactivated); the command acts on what has it.
    Focus(list);
    EXPECT_TRUE(frame->OnCommand(CmdDocumentMove));
    EXPECT_EQ(folderMoveFlags, QList<int>{0})
        << "the dialog was shown; focus: "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
        << " list focused: " << Main::HoldsFocus(list) << " dialogs: " << Kinds().join(u',').toStdString();
    EXPECT_TRUE(Moves().isEmpty());
    EXPECT_EQ(ParentOf(750), 743);
}

// A real dialog holds the focus when it closes; the window gets it back only
// after the command went on. The list the move began in still reloads and
// the tree stays where it was.
TEST_F(MoveRepositoryTest, TheListTheMoveBeganInReloadsBeforeTheFocusComesBack)
{
    OpenWindow();
    Select(ServerKey(740));
    ChosenDocuments* list = Choose({ServerKey(750)});
    ClearRecords();
    Answer([](QDialog* d) {
        auto* move = dynamic_cast<CMoveDocuments*>(d);
        if (!move) return int(IDCANCEL);
        move->target = ServerKey(743);
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        return int(IDOK);
    });
    EXPECT_TRUE(frame->MoveStatus().OnDocumentMove());
    EXPECT_EQ(ParentOf(750), 743);
    EXPECT_GE(list->reloads, 1) << "the list shows what is left";
    EXPECT_EQ(frame->Tree().SelectedFolder(), ServerKey(740)) << "the tree stays where it was";
}

TEST_F(MoveRepositoryTest, NothingSelectedIsSaidAndNoDialogOpens)
{
    OpenWindow();
    Select(ServerKey(740));
    Choose({});
    ClearRecords();
    MoveTo(743);
    EXPECT_FALSE(frame->MoveStatus().OnDocumentMove());
    EXPECT_EQ(Kinds(), QStringList{u"message:error_document_not_selected"_s});
    EXPECT_TRUE(folderMoveFlags.isEmpty());
    EXPECT_EQ(Requests(), 0);
}

TEST_F(MoveRepositoryTest, AFolderFromTheTreeIsMovedAsAFolderAndTheTreeSelectsTheTarget)
{
    OpenWindow();
    Select(ServerKey(741));
    Focus(frame->Tree().View());
    ClearRecords();
    MoveTo(743);
    EXPECT_TRUE(frame->MoveStatus().OnDocumentMove());
    EXPECT_EQ(Moves(), QStringList{u"<root><to>743</to><from>741</from></root>"_s});
    EXPECT_EQ(folderMoveFlags, QList<int>{1});
    EXPECT_EQ(ParentOf(741), 743);
    EXPECT_TRUE(Actions().contains(u"readTreeXml"_s)) << "the tree is built again";
    EXPECT_TRUE(WaitFor([&] { return frame->Tree().SelectedFolder() == ServerKey(743); }))
        << frame->Tree().SelectedFolder().id;
    EXPECT_EQ(frame->Tree().SelectTreeNode(ServerKey(741)), 1) << "the moved folder is in the rebuilt tree";
    EXPECT_EQ(frame->Tree().SelectTreeNode(ServerKey(99999)), 0) << "the view's answer for a key it lacks";
}

TEST_F(MoveRepositoryTest, ARefusedMoveChangesNothingShowsTheServersTextAndStillRefreshes)
{
    struct Case {
        const char* name;
        int folder;  // the tree's folder moved; 0: the list's documents
        std::vector<int> moved;
        int target;
        QString box;
    };
    // clang-format off
    const Case cases[] = {
        {"a folder below itself", 740, {740}, 742,
         u"error_document_move|folder 740 cannot be moved into itself or below it"_s},
        {"a folder into itself", 741, {741}, 741,
         u"error_document_move|folder 741 cannot be moved into itself or below it"_s},
        {"an unknown document among known ones", 0, {750, 999}, 743, u"error_document_move|no such document: 999"_s},
        {"an unknown target", 0, {750}, 998, u"error_document_move|no such target: 998"_s},
    };
    // clang-format on
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChosenDocuments* list = nullptr;
        if (c.folder) {
            Select(ServerKey(c.folder));
            Focus(frame->Tree().View());
        } else {
            Select(ServerKey(740));
            std::vector<DocumentKey> keys;
            for (int id : c.moved) keys.push_back(ServerKey(id));
            list = Choose(keys);
        }
        ClearRecords();
        MoveTo(c.target);
        EXPECT_TRUE(frame->MoveStatus().OnDocumentMove());
        EXPECT_EQ(errorBoxes, QStringList{c.box});
        EXPECT_EQ(ParentOf(740), 1);
        EXPECT_EQ(ParentOf(741), 740);
        EXPECT_EQ(ParentOf(750), 740);
        if (list) {
            EXPECT_GE(list->reloads, 1) << "the list shows the server's state";
        } else {
            EXPECT_TRUE(Actions().contains(u"readTreeXml"_s)) << "the tree shows the server's state";
            EXPECT_TRUE(WaitFor([&] { return frame->Tree().SelectedFolder() == ServerKey(c.target); }));
        }
    }
}

TEST_F(MoveRepositoryTest, TheBusMovesOnlyTheSelectionItNames)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> ids;
        int value;
        QStringList sent;
    };
    // clang-format off
    const Case cases[] = {
        {"other ids",          {750, 999},      0, {}},
        {"another order",      {751, 750},      0, {}},
        {"part of them",       {750},           0, {}},
        {"none",               {},              0, {}},
        {"the selection",      {750, 751},      1, {u"<root><to>743</to><from>750,751</from></root>"_s}},
    };
    // clang-format on
    OpenWindow();
    Select(ServerKey(740));
    Choose({ServerKey(750), ServerKey(751)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        folderMoveFlags.clear();
        MoveTo(743);
        EXPECT_EQ(SendWithIds(u"MoveDocument", c.ids), c.value);
        EXPECT_EQ(Moves(), c.sent);
        EXPECT_EQ(folderMoveFlags.size(), c.value) << "a dialog only for the selection";
    }
    // A record without ids moves nothing.
    ClearRecords();
    DataStruct bare = MakeCommand(u"MoveDocument");
    DataStruct reply = bare;
    reply.value = -1;
    HostBus::BusSend(frame->OwnHandle(), &bare, &reply);
    EXPECT_EQ(reply.value, 0);
    EXPECT_TRUE(Moves().isEmpty());
}

// ---------------------------------------------------------------- the repository

TEST_F(MoveRepositoryTest, MarkedDocumentsGoToTheStoreDialogInMarkingOrderUntilAStoreIsConfirmed)
{
    OpenWindow();
    Select(ServerKey(740));
    FrameRepository& repository = frame->Repository();
    Choose({ServerKey(752), ServerKey(750)});
    repository.MarkForRepository();
    repository.MarkForRepository();
    Choose({ServerKey(750), ServerKey(751)});
    repository.MarkForRepository();
    auto ids = [&] {
        std::vector<int> marked;
        for (const DocumentKey& k : repository.Marked()) marked.push_back(k.id);
        return marked;
    };
    EXPECT_EQ(ids(), (std::vector<int>{752, 750, 751})) << "each once, in marking order";

    QList<std::vector<int>> handed;
    auto store = [&](int button) {
        Answer([&handed, button](QDialog* d) {
            auto* put = dynamic_cast<CCVSPutDocuments*>(d);
            if (!put) return int(IDCANCEL);
            handed << put->documentIds;
            return button;
        });
    };
    // The current selection is marked first.
    Choose({ServerKey(741)});
    store(IDCANCEL);
    EXPECT_FALSE(repository.PutToRepository());
    store(IDCANCEL);
    EXPECT_FALSE(repository.PutToRepository());
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[0], (std::vector<int>{752, 750, 751, 741}));
    EXPECT_EQ(handed[1], handed[0]) << "a cancelled store keeps the list";

    const QPointer<CDocumentContainer> chosen = frame->Panes().CurrentList();
    server.ClearLog();
    store(IDOK);
    EXPECT_TRUE(repository.PutToRepository());
    EXPECT_TRUE(repository.Marked().empty());
    EXPECT_TRUE(WaitFor([&] { return !frame->Panes().ListLoading() && frame->Panes().CurrentList(); }));
    EXPECT_NE(frame->Panes().CurrentList(), chosen) << "the folder's list is shown again";
    EXPECT_GT(Requests(), 0) << "and read from the server";

    // With the focus in the preview nothing is marked: the dialog gets no ids.
    frame->Panes().SetPreviewPane(true);
    if (CPreviewPane* preview = frame->Panes().GetPreviewPane()) {
        Focus(preview);
        ASSERT_TRUE(frame->Selection().PreviewFocused());
        handed.clear();
        store(IDCANCEL);
        repository.PutToRepository();
        ASSERT_EQ(handed.size(), 1);
        EXPECT_TRUE(handed[0].empty());
    } else {
        ADD_FAILURE() << "no preview pane";
    }
}

TEST_F(MoveRepositoryTest, ARestoreFromARevisionTakesTheFirstTargetOrTheTreesFolder)
{
    OpenWindow();
    Select(ServerKey(740));
    QList<int> asked;
    Answer([&asked](QDialog* d) {
        auto* get = dynamic_cast<CCVSGetDocuments*>(d);
        if (!get) return int(IDCANCEL);
        asked << get->documentId;
        return int(IDCANCEL);
    });
    Choose({ServerKey(751), ServerKey(750), ServerKey(752)});
    EXPECT_TRUE(frame->Repository().GetFromRepository());
    Focus(frame->Tree().View());
    EXPECT_TRUE(frame->Repository().GetFromRepository());
    Choose({});
    EXPECT_FALSE(frame->Repository().GetFromRepository()) << "nothing selected: no dialog";
    EXPECT_EQ(asked, (QList<int>{751, 740}));
}

// A restore that went through shows the list again at once; one cancelled
// leaves it alone.
TEST_F(MoveRepositoryTest, ARestoreThatWentThroughShowsTheListAgain)
{
    OpenWindow();
    Select(ServerKey(740));
    for (const int answer : {int(IDCANCEL), int(IDOK)}) {
        SCOPED_TRACE(answer);
        Answer([answer](QDialog* d) { return dynamic_cast<CCVSGetDocuments*>(d) ? answer : int(IDCANCEL); });
        ChosenDocuments* list = Choose({ServerKey(751)});
        EXPECT_TRUE(frame->Repository().GetFromRepository());
        EXPECT_EQ(list->reloads, answer == IDOK ? 1 : 0);
    }
}

TEST_F(MoveRepositoryTest, TheRepositoryBusCommandsActOnlyOnTheSelectionTheyName)
{
    OpenWindow();
    Select(ServerKey(740));
    Choose({ServerKey(750), ServerKey(751)});
    int dialogs = 0;
    Answer([&dialogs](QDialog*) {
        ++dialogs;
        return int(IDCANCEL);
    });
    for (const char16_t* command : {u"CVSMarkDocument", u"CVSPutDocument", u"CVSGetDocument"}) {
        SCOPED_TRACE(QString::fromUtf16(command).toStdString());
        EXPECT_EQ(SendWithIds(command, {751, 750}), 0);
        EXPECT_TRUE(frame->Repository().Marked().empty());
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(SendWithIds(u"CVSMarkDocument", {750, 751}), 1);
    EXPECT_EQ(frame->Repository().Marked().size(), 2u);
    EXPECT_EQ(SendWithIds(u"CVSGetDocument", {750, 751}), 1);
    EXPECT_EQ(dialogs, 1);
}

// ---------------------------------------------------------------- status, log, rules

TEST_F(MoveRepositoryTest, TheStatusDialogAnswersOneOnlyOnOkAndTheLogAndRulesAnswerZero)
{
    OpenWindow();
    struct Seen {
        QString kind;
        int document = 0;
        bool handles = false;
        int users = 0;
    };
    QList<Seen> seen;
    int button = IDOK;
    const BusHandle session = frame->Session().Handle();
    const BusHandle own = frame->OwnHandle();
    Answer([&](QDialog* d) {
        if (auto* status = dynamic_cast<CDocumentStatusChange*>(d))
            seen << Seen{u"status"_s, status->documentId,
                         status->sessionHandle == session && status->frameHandle == own, 0};
        else if (auto* log = dynamic_cast<CLogView*>(d))
            seen << Seen{u"log"_s, log->documentId.value_or(0), log->sessionHandle == session,
                         int(log->Users().size())};
        else if (auto* rules = dynamic_cast<CRulesView*>(d))
            seen << Seen{u"rules"_s, rules->documentId, rules->sessionHandle == session, 0};
        return button;
    });
    struct Case {
        const char16_t* command;
        int button;
        int value;
        const char* kind;
    };
    // clang-format off
    const Case cases[] = {
        {u"ChangeStatus", IDOK,     1, "status"},
        {u"ChangeStatus", IDCANCEL, 0, "status"},
        {u"LogView",      IDOK,     0, "log"},
        {u"RulesView",    IDOK,     0, "rules"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.command).toStdString() + " " + std::to_string(c.button));
        seen.clear();
        button = c.button;
        EXPECT_EQ(SendWithKey(c.command, 750), c.value);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(seen[0].document, 750);
        EXPECT_TRUE(seen[0].handles);
        if (seen[0].kind == u"log") {
            EXPECT_GT(seen[0].users, 0) << "the log gets the window's users";
        }
    }

    // OK with a status chosen sets it on the server (the statuses' list
    // names them by their records' ids).
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& d : s.Root().Child(u"documents"_s).children)
            if (d.ChildText(u"id"_s) == u"750") d.Set(u"validStatuses"_s, u"1060,1061"_s);
    });
    Answer([](QDialog* d) {
        if (!dynamic_cast<CDocumentStatusChange*>(d)) return int(IDCANCEL);
        ModalSeam::SelectControlItem(d, 1029, 2);
        return ModalSeam::PressButton(d, IDOK);
    });
    server.ClearLog();
    EXPECT_TRUE(frame->MoveStatus().ChangeStatus(750));
    EXPECT_TRUE(Actions().contains(u"setDocumentStatus"_s)) << Actions().join(u',').toStdString();
    QString status;
    server.WithStore([&](TestServer::ServerStore& s) {
        for (const XmlElement& d : s.Root().Child(u"documents"_s).children)
            if (d.ChildText(u"id"_s) == u"750") status = d.ChildText(u"status"_s);
    });
    EXPECT_EQ(status, u"1061"_s);
}

// ---------------------------------------------------------------- restoring

TEST_F(MoveRepositoryTest, RestoringSendsOneRequestAndTheDocumentsComeBack)
{
    OpenWindow();
    struct Case {
        const char* name;
        std::vector<int> ids;
        QString action;
        QString sent;  // the id line, or the payload of the list form
    };
    // clang-format off
    const Case cases[] = {
        {"one: by its id",     {753},           u"undeleteDocument"_s,     u"753"_s},
        {"three: one list",    {754, 755, 753}, u"undeleteDocumentList"_s, u"754,755,753"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.WithStore([](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                if (d.ChildText(u"parent"_s) == u"4") d.Set(u"deleted"_s, u"1"_s);
        });
        std::vector<DocumentKey> keys;
        for (int id : c.ids) keys.push_back(ServerKey(id));
        ClearRecords();
        DataStruct d = MakeCommand(u"UndeleteDocument");
        d.payload = &keys;
        DataStruct reply = Bus::FreshReply();
        HostBus::BusSend(frame->OwnHandle(), &d, &reply);
        EXPECT_EQ(reply.value, 1);
        ASSERT_EQ(Actions(), QStringList{c.action});
        const TestServer::LoggedRequest r = server.Log().back();
        EXPECT_EQ(c.ids.size() == 1 ? r.Value(u"id"_s) : QString::fromUtf8(r.request.payload), c.sent);
        for (int id : c.ids) EXPECT_FALSE(Binned(id)) << id;
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
    ClearRecords();
    frame->MoveStatus().UndeleteDocuments({});
    EXPECT_EQ(Requests(), 0) << "no key: nothing";
}

TEST_F(MoveRepositoryTest, ARefusedRestoreShowsTheServersText)
{
    OpenWindow();
    struct Case {
        const char* name;
        std::vector<int> ids;
        const char* action;
        QString box;
    };
    // clang-format off
    const Case cases[] = {
        {"one",   {753},      "undeleteDocument",     u"error_document_restore|first\r\nsecond"_s},
        {"three", {753, 754}, "undeleteDocumentList", u"error_documents_restore|first\r\nsecond"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.EnqueueFor(QString::fromLatin1(c.action), TestServer::ReplyPlan::Status(-2, u"first\r\nsecond"_s));
        std::vector<DocumentKey> keys;
        for (int id : c.ids) keys.push_back(ServerKey(id));
        ClearRecords();
        frame->MoveStatus().UndeleteDocuments(keys);
        EXPECT_EQ(errorBoxes, QStringList{c.box});
    }
    // An unknown id: the server's own refusal.
    ClearRecords();
    frame->MoveStatus().UndeleteDocuments({ServerKey(999)});
    EXPECT_EQ(errorBoxes, QStringList{u"error_document_restore|no such document: 999"_s});
}

}  // namespace
