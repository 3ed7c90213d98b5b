// Copying and pasting documents: the clipboard's element, the conflict
// script and the record rules on their own; then two logged-in windows on
// fake servers A and B — a copy in A pasted into B (reads on A, creates and
// replaces on B, the conflict dialog), the own copy list, dropped files,
// paste special, the stored list's pass phrase and the login.
#include "Main/model/connections/ConnectionVault.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/frame/Feedback.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/parts/FrameCopyPaste.h"
#include "Main/lists/PreviewPane.h"
#include "Main/server/ServerScripts.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/HostileReplies.h"
#include "xcontrols/ClipboardData.h"
#include "xcontrols/XWin.h"
#include <QAction>
#include <QClipboard>
#include <QKeySequence>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include "testserver/TestCertificate.h"

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- rules

TEST(CopyPasteRules, TheReportNamesEachKindOfOutcome)
{
    Main::PasteReport report;
    EXPECT_FALSE(report.Failed());
    report.created << u"A"_s << u"B"_s;
    report.skipped << u"C"_s;
    EXPECT_FALSE(report.Failed()) << "the user's own no is no failure";
    report.unreadable << u"#702"_s;
    report.refused << u"D: quota"_s;
    EXPECT_TRUE(report.Failed());
    const QString text = report.Text();
    for (const char* part : {"A, B", "C", "#702", "D: quota"}) EXPECT_TRUE(text.contains(QString::fromLatin1(part)));

    // An answer that never came is no refusal; what Cancel left is named too.
    for (QStringList Main::PasteReport::*list : {&Main::PasteReport::unknown, &Main::PasteReport::cancelled}) {
        Main::PasteReport alone;
        (alone.*list) << u"E (#9)"_s;
        EXPECT_TRUE(alone.Failed());
        EXPECT_TRUE(alone.Text().contains(u"E (#9)"_s));
        EXPECT_FALSE(alone.Text().contains(u"documents_paste_refused"_s));
    }
    EXPECT_EQ(Main::PastedName(u"News 02"_s, 17), u"News 02 (#17)"_s);
    EXPECT_EQ(Main::PastedName(QString(), 17), u"#17"_s);
}

// ---------------------------------------------------------------- two windows

const QString kIdB = u"b7a1c2d3-0000-4000-8000-00000000000b"_s;

// A list whose selection and folder the test sets; its "grid" puts the
// rows' text on the clipboard as a grid does.
class ChosenList : public CDocumentContainer {
public:
    ChosenList() : CDocumentContainer(Kind::DocumentGrid) { setFocusPolicy(Qt::StrongFocus); }
    void GetSelectedDocuments(std::vector<DocumentKey>& keys) const override { keys = chosen; }
    int CopySelectedDocumentsData() override
    {
        QString text;
        for (const DocumentKey& k : chosen) text += u"row %1\tx\r\n"_s.arg(k.id);
        ClipboardData::PutText(text);
        return 1;
    }
    int Reload(int) override
    {
        ++reloads;
        return 1;
    }
    std::vector<DocumentKey> chosen;
    int reloads = 0;
};

// Folder 14 "Copies" under Site on both servers; on A the documents to
// copy, on B the ones already there (codes A12, 12345, C3, D4, y and the
// tricky one).
const char* kFolder =
    "<folder><id>14</id><parent>1</parent><code>copies</code><name>Copies</name><type>1002</type>"
    "<grid>30</grid><access>8208</access></folder>";
const char* kOnA[] = {
    "<document><id>700</id><parent>14</parent><type>article</type><status>1</status><sort>1</sort><name>Alpha</name>"
    "<code>A12</code><_ctpl_id>5</_ctpl_id><_dtpl_id>0</_dtpl_id><_url>alpha.html</_url><_file>alpha.html</_file>"
    "<fields><body>alpha text</body><_create_time>1</_create_time><_publish_time>2</_publish_time>"
    "<_last_publish_time>3</_last_publish_time><_grid_path>g</_grid_path><_subtypes>1,2</_subtypes></fields>"
    "</document>",
    "<document><id>701</id><parent>14</parent><type>article</type><status>1</status><sort>2</sort><name>Beta</name>"
    "<code>12345</code><fields><body>beta text</body></fields></document>",
    "<document><id>702</id><parent>14</parent><type>article</type><status>1</status><sort>3</sort><name>Gamma</name>"
    "<code>C3</code><fields><body>gamma text</body></fields></document>",
    "<document><id>703</id><parent>14</parent><type>article</type><status>1</status><sort>4</sort><name>Delta</name>"
    "<code>D4</code></document>",
    "<document><id>704</id><parent>14</parent><type>article</type><status>1</status><sort>5</sort><name>Tricky</name>"
    "<code>x')||(_code=='y</code></document>",
    "<document><id>705</id><parent>14</parent><type>article</type><status>1</status><sort>6</sort><name>Epsilon</name>"
    "<code>E5</code></document>",
};
const char* kOnB[] = {
    "<document><id>710</id><parent>14</parent><type>article</type><status>1</status><sort>1</sort>"
    "<name>Old alpha</name><code>A12</code></document>",
    "<document><id>711</id><parent>14</parent><type>article</type><status>1</status><sort>2</sort>"
    "<name>Numbered</name><code>12345</code></document>",
    "<document><id>712</id><parent>14</parent><type>article</type><status>1</status><sort>3</sort>"
    "<name>Old gamma</name><code>C3</code></document>",
    "<document><id>713</id><parent>14</parent><type>article</type><status>1</status><sort>4</sort>"
    "<name>Old delta</name><code>D4</code></document>",
    "<document><id>714</id><parent>14</parent><type>article</type><status>1</status><sort>5</sort>"
    "<name>Why</name><code>y</code></document>",
    "<document><id>715</id><parent>14</parent><type>article</type><status>1</status><sort>6</sort>"
    "<name>Old tricky</name><code>x')||(_code=='y</code></document>",
};

void AddRecords(TestServer::FakeServer& s, std::initializer_list<const char*> folders,
                const std::vector<const char*>& documents)
{
    s.WithStore([&](TestServer::ServerStore& store) {
        for (const char* f : folders) store.Root().Child(u"folders"_s).AddChild(XmlElement(QString::fromUtf8(f)));
        for (const char* d : documents) store.Root().Child(u"documents"_s).AddChild(XmlElement(QString::fromUtf8(d)));
    });
}

QStringList ActionsOf(const TestServer::FakeServer& s, bool withLogin = true)
{
    QStringList actions;
    for (const TestServer::LoggedRequest& r : s.Log()) {
        const QString a = r.Action();
        if (a.isEmpty() || a == u"keepAlive" || a == u"getMessages") continue;
        if (!withLogin && (a == u"challenge" || a == u"login")) continue;
        actions << (a == u"readDocument" ? a + u' ' + r.Value(u"id"_s) : a);
    }
    return actions;
}

// The writes a server received: "create" or "write <id>", with the record.
struct Written {
    QString what;
    XmlElement record;
};
std::vector<Written> WritesOf(const TestServer::FakeServer& s)
{
    std::vector<Written> writes;
    for (const TestServer::LoggedRequest& r : s.Log()) {
        if (r.Action() == u"createDocument")
            writes.push_back({u"create"_s, XmlElement(QString::fromUtf8(r.request.payload))});
        else if (r.Action() == u"writeDocument")
            writes.push_back({u"write "_s + r.Value(u"id"_s), XmlElement(QString::fromUtf8(r.request.payload))});
    }
    return writes;
}

class CopyPasteTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        system->translations[u"document_copy_dup_code"_s] = u"%1 exists as %2"_s;
        ASSERT_TRUE(serverB.LoadSeedFile(TestSupport::SourceDir() + u"/testserver/seed.xml"_s));
        ASSERT_TRUE(serverB.Start()) << serverB.Error().toStdString();
        AddRecords(server, {kFolder}, std::vector<const char*>(std::begin(kOnA), std::end(kOnA)));
        AddRecords(serverB, {kFolder}, std::vector<const char*>(std::begin(kOnB), std::end(kOnB)));
        StoreBoth(QString(), QString());
        serverB.WithStore([this](TestServer::ServerStore& store) { seedB = store.Root().Child(u"documents"_s); });
    }
    // B's documents as seeded again, for the next row of a table.
    void RestoreB()
    {
        serverB.WithStore([this](TestServer::ServerStore& store) { store.Root().Child(u"documents"_s) = seedB; });
    }
    void TearDown() override
    {
        Main::SetHeldModifiers({});
        frameA.reset();
        frameB.reset();
        FrameOnBus::TearDown();
        serverB.Stop();
    }
    // The stored list: A (this test's id) and B; passwords as given (stored
    // as they are), a pass check when given.
    void StoreBoth(const QString& passwordA, const QString& passCheck, const QString& certA = QString(),
                   const QString& hostA = QString())
    {
        XmlElement list;
        list.SetName(ConnectionKeys::kSessions);
        if (!passCheck.isEmpty()) list.Add(ConnectionVault::kPassCheck, passCheck);
        for (int i = 0; i < 2; ++i) {
            ConnectionRecord r;
            const TestServer::FakeServer& s = i == 0 ? server : serverB;
            r.host = u"127.0.0.1:%1"_s.arg(s.Port());
            r.path = s.ScriptPath();
            r.login = u"admin"_s;
            r.id = i == 0 ? kConnectionId : kIdB;
            XmlElement e = r.ToElement();
            if (i == 0 && !passwordA.isEmpty()) e.Set(u"password"_s, passwordA);
            if (i == 0 && !certA.isEmpty()) e.Set(u"certfile"_s, certA);
            if (i == 0 && !hostA.isEmpty()) e.Set(u"host"_s, hostA);
            list.AddChild(e);
        }
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections, list.ToString());
    }
    std::unique_ptr<CChildFrame> OpenOn(int index)
    {
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnectionCurrent, QString::number(index));
        AnswerDialogs();
        std::unique_ptr<CChildFrame> f = Open();
        EXPECT_TRUE(f) << Kinds().join(u',').toStdString() << " / " << errorBoxes.join(u',').toStdString();
        if (!f) return f;
        f->resize(900, 600);
        f->show();
        return f;
    }
    void OpenBoth()
    {
        frameA = OpenOn(0);
        frameB = OpenOn(1);
        ASSERT_TRUE(frameA && frameB);
        ASSERT_EQ(frameA->Session().ConnectionId(), kConnectionId);
        ASSERT_EQ(frameB->Session().ConnectionId(), kIdB);
        Clear();
    }
    void Clear()
    {
        server.ClearLog();
        serverB.ClearLog();
        ModalSeam::ClearShown();
        errorBoxes.clear();
        conflicts.clear();
    }
    // A list of the test's keys showing folder in frame f, focused.
    ChosenList* Choose(CChildFrame* f, const DocumentKey& folder, std::vector<DocumentKey> keys)
    {
        auto* list = new ChosenList;
        list->chosen = std::move(keys);
        list->SetFolder(folder, XmlElement(), 0);
        f->Panes().ViewTitle()->SetContainer(list);
        Focus(f, list);
        return list;
    }
    // "SelectItem" as the tree reports it; the folder's list has loaded.
    void Select(CChildFrame* f, const DocumentKey& folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = f->Tree().Handle();
        d.key = folder;
        HostBus::BusSend(f->OwnHandle(), &d, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !f->Tree().ListTimerPending() && !f->Panes().ListLoading(); }));
    }
    void Focus(CChildFrame* f, QWidget* w)
    {
        f->activateWindow();
        QApplication::setActiveWindow(f);
        w->setFocus();
        EXPECT_TRUE(WaitFor([&] { return Main::HoldsFocus(w); }));
    }
    // Copies keys in A (its folder 14).
    void CopyInA(std::vector<DocumentKey> keys)
    {
        Choose(frameA.get(), ServerKey(14), std::move(keys));
        frameA->OnCommand(CChildFrame::CmdCopy);
    }
    // Every conflict dialog answered with answer, its box ticked when
    // forAll; error boxes recorded; the pass phrase and login prompts as set.
    void Answer(int answer, bool forAll = false)
    {
        ModalSeam::SetResponder([=, this](ModalRequest& r) {
            if (auto* d = dynamic_cast<CDocumentCopyConflict*>(r.dialog)) {
                conflicts << XWin::Text(ModalSeam::Control(d, 1126));
                // A shown dialog has the focus; the window gets it back later.
                if (QWidget* focus = QApplication::focusWidget(); focus && conflictKeepsFocus) focus->clearFocus();
                ModalSeam::SetControlCheck(d, 1005, forAll);
                return ModalSeam::PressButton(d, answer == 1 ? IDOK : answer == 3 ? 1125 : IDCANCEL);
            }
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            if (r.kind == u"236") {
                if (passPhrase.isEmpty()) return ModalSeam::PressButton(r.dialog, IDCANCEL);
                ModalSeam::SetControlText(r.dialog, 1066, passPhrase);
                return ModalSeam::PressButton(r.dialog, IDOK);
            }
            if (r.kind == kLoginDialog) {
                if (loginPassword.isEmpty()) return ModalSeam::PressButton(r.dialog, IDCANCEL);
                ModalSeam::SetControlText(r.dialog, kLoginPassword, loginPassword);
                return ModalSeam::PressButton(r.dialog, IDOK);
            }
            return int(IDOK);
        });
    }
    // B as seeded, Alpha, Beta and Epsilon copied in A, the records cleared
    // and every conflict answered with answer: the start of a paste into B.
    void CopyThreeInA(int answer)
    {
        RestoreB();
        CopyInA({ServerKey(700), ServerKey(701), ServerKey(705)});
        Clear();
        Answer(answer);
    }
    ChosenList* PasteInB(std::vector<DocumentKey> keys = {})
    {
        ChosenList* list = Choose(frameB.get(), ServerKey(14), std::move(keys));
        frameB->OnCommand(CChildFrame::CmdPaste);
        return list;
    }
    static QString Message(const char* pasted, const char* existing)
    {
        return Main::DocumentCopyConflictText(QString::fromUtf8(pasted), QString::fromUtf8(existing));
    }

    TestServer::FakeServer serverB;
    XmlElement seedB;
    std::unique_ptr<CChildFrame> frameA, frameB;
    QStringList conflicts;
    QString passPhrase;
    QString loginPassword = u"admin"_s;
    bool conflictKeepsFocus = false;
};

// ---------------------------------------------------------------- copying

TEST_F(CopyPasteTest, ACopyPutsTheTextRowsAndTheKeysOnTheClipboardInOneSet)
{
    OpenBoth();
    Choose(frameA.get(), ServerKey(14), {ServerKey(17), ServerKey(9)});
    EXPECT_TRUE(frameA->OnCommand(CChildFrame::CmdCopy));
    ClipboardData::Content clip = ClipboardData::Read();
    EXPECT_EQ(clip.text, u"row 17\tx\r\nrow 9\tx\r\n"_s);
    EXPECT_EQ(QString::fromUtf8(clip.documents),
              u"<root><server>%1</server><data><row><id>17</id><folder>0</folder></row>"
              u"<row><id>9</id><folder>1</folder></row></data></root>"_s.arg(kConnectionId));
    EXPECT_EQ(frameA->Clipboard().CopyList(), (std::vector<DocumentKey>{ServerKey(17), ServerKey(9)}));

    // Only plug-in objects: the server and no rows; the keys are kept.
    Choose(frameA.get(), ServerKey(14), {ServerKey(3, 0)});
    frameA->OnCommand(CChildFrame::CmdCopy);
    clip = ClipboardData::Read();
    EXPECT_EQ(QString::fromUtf8(clip.documents), u"<root><server>%1</server></root>"_s.arg(kConnectionId));
    EXPECT_EQ(frameA->Clipboard().CopyList(), std::vector<DocumentKey>{ServerKey(3, 0)});

    // The tree holds no document list: nothing happens.
    ClipboardData::PutText(u"before"_s);
    Focus(frameA.get(), frameA->Tree().View());
    frameA->OnCommand(CChildFrame::CmdCopy);
    EXPECT_EQ(ClipboardData::Read().text, u"before"_s);
    EXPECT_TRUE(ClipboardData::Read().documents.isEmpty());
    EXPECT_EQ(frameA->Clipboard().CopyList(), std::vector<DocumentKey>{ServerKey(3, 0)});
    EXPECT_TRUE(server.Log().empty()) << "copying asks no server";
}

TEST_F(CopyPasteTest, TheGridsOwnRowsSurviveTheCopy)
{
    OpenBoth();
    Select(frameA.get(), ServerKey(14));
    CDocumentContainer* list = frameA->Panes().CurrentList();
    ASSERT_TRUE(list);
    std::vector<DocumentKey> keys;
    ASSERT_TRUE(WaitFor([&] {
        list->SelectAll();
        list->GetSelectedDocuments(keys);
        return keys.size() == std::size(kOnA);
    }));
    Focus(frameA.get(), list);
    frameA->OnCommand(CChildFrame::CmdCopy);
    const ClipboardData::Content clip = ClipboardData::Read();
    EXPECT_TRUE(clip.text.contains(u"Alpha"_s) && clip.text.contains(u"Tricky"_s)) << clip.text.toStdString();
    EXPECT_EQ(clip.text.count(u"\r\n"_s), qsizetype(std::size(kOnA)));
    const XmlElement copied = Main::ReadCopiedDocuments(clip.documents);
    ASSERT_EQ(copied.Find(u"data"_s)->ChildCount(), int(std::size(kOnA)));
}

// ---------------------------------------------------------------- from A to B

TEST_F(CopyPasteTest, ThreeDocumentsGoFromAToBWithTheirFieldsStrippedAndTheConflictAnswered)
{
    struct Case {
        const char* name;
        int answer;
        QString alphaWrite;  // the write of Alpha (A12): "write 710", "create" or none
    };
    const Case cases[] = {{"replace", 1, u"write 710"_s}, {"copy as new", 3, u"create"_s}, {"no", 2, QString()}};
    OpenBoth();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyThreeInA(c.answer);
        ChosenList* list = PasteInB();
        EXPECT_EQ(ActionsOf(server), (QStringList{u"challenge"_s, u"login"_s, u"readDocument 700"_s,
                                                  u"readDocument 701"_s, u"readDocument 705"_s, u"logout"_s}));
        EXPECT_EQ(conflicts, QStringList{Message("Alpha", "Old alpha")}) << "12345 is no conflict";
        const std::vector<Written> writes = WritesOf(serverB);
        QStringList what;
        for (const Written& w : writes) what << w.what + u':' + w.record.ChildText("_name");
        QStringList expected;
        if (!c.alphaWrite.isEmpty()) expected << c.alphaWrite + u":Alpha"_s;
        expected << u"create:Beta"_s << u"create:Epsilon"_s;
        EXPECT_EQ(what, expected);
        const int type = frameB->OpenInsert().GetInsertType(ServerKey(14), false);
        for (const Written& w : writes) {
            SCOPED_TRACE(w.record.ChildText("_name").toStdString());
            for (const char* gone : {"_id", "_path", "_deleted", "_create_time", "_publish_time", "_last_publish_time",
                                     "_grid_path", "_subtypes", "__is_folder"})
                EXPECT_FALSE(w.record.Find(QString::fromLatin1(gone))) << gone;
            EXPECT_EQ(w.record.ChildText("_parent_id"), u"14"_s);
            EXPECT_EQ(w.record.ChildText("_type"), QString::number(type));
        }
        for (const Written& w : writes) {
            const QString name = w.record.ChildText("_name");
            if (name == u"Alpha") {
                EXPECT_EQ(w.record.ChildText("body"), u"alpha text"_s);
                EXPECT_EQ(w.record.ChildText("_dtpl_id"), u"0"_s) << "the type's template stays";
                EXPECT_FALSE(w.record.Find(u"_ctpl_id"_s)) << "another server's template";
                const bool replace = c.answer == 1;
                EXPECT_EQ(w.record.Find(u"_code"_s) != nullptr, replace);
                if (replace) {
                    EXPECT_EQ(w.record.ChildText("_code"), u"A12"_s);
                }
                EXPECT_EQ(w.record.Find(u"_file"_s) == nullptr, replace) << "a replace keeps the target's file";
                EXPECT_EQ(w.record.Find(u"_url"_s) == nullptr, replace);
            }
            if (name == u"Beta") {
                EXPECT_EQ(w.record.ChildText("_code"), QString()) << "a number is no code";
            }
            if (name == u"Epsilon") {
                EXPECT_EQ(w.record.ChildText("_code"), u"E5"_s);
            }
        }
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(list->reloads, 1);
        EXPECT_TRUE(frameB->Clipboard().CopyList().empty());
    }
}

// The dialogs of a paste from another connection hold the focus, and the
// window gets it back only after the paste: the list it began in shows the
// pasted documents all the same.
TEST_F(CopyPasteTest, TheListThePasteBeganInIsShownAgainWhileADialogStillHoldsTheFocus)
{
    OpenBoth();
    CopyInA({ServerKey(700), ServerKey(701), ServerKey(705)});
    Clear();
    Answer(3);
    conflictKeepsFocus = true;
    ChosenList* list = PasteInB();
    EXPECT_EQ(WritesOf(serverB).size(), 3u);
    EXPECT_EQ(list->reloads, 1);
}

TEST_F(CopyPasteTest, AnAnswerForAllOrWithShiftHeldAnswersTheRestWithoutADialog)
{
    struct Case {
        const char* name;
        bool forAll;
        bool shift;
        int dialogs;
    };
    const Case cases[] = {{"ticked", true, false, 1}, {"shift held", false, true, 1}, {"neither", false, false, 3}};
    OpenBoth();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreB();
        CopyInA({ServerKey(700), ServerKey(702), ServerKey(703)});
        Clear();
        Main::SetHeldModifiers([s = c.shift] { return s ? Qt::ShiftModifier : Qt::NoModifier; });
        Answer(1, c.forAll);
        PasteInB();
        Main::SetHeldModifiers({});
        EXPECT_EQ(conflicts.size(), c.dialogs);
        QStringList what;
        for (const Written& w : WritesOf(serverB)) what << w.what;
        EXPECT_EQ(what, (QStringList{u"write 710"_s, u"write 712"_s, u"write 713"_s}));
    }
}

TEST_F(CopyPasteTest, ACodeThatLooksLikeScriptMatchesOnlyItself)
{
    OpenBoth();
    CopyInA({ServerKey(704)});
    Clear();
    Answer(2);
    PasteInB();
    EXPECT_EQ(conflicts, QStringList{Message("Tricky", "Old tricky")}) << "not the document coded y";
    QString script;
    for (const TestServer::LoggedRequest& r : serverB.Log())
        if (r.Action() == u"quorscript") script = QString::fromUtf8(r.request.payload);
    EXPECT_TRUE(script.contains(u"where=\"((_code == 'x\\\\\\')||(_code==\\\\\\'y'))\""_s)) << script.toStdString();
    EXPECT_TRUE(WritesOf(serverB).empty());
}

TEST_F(CopyPasteTest, AnUnreadableAndARefusedDocumentAreNamedInOneReportAtTheEnd)
{
    OpenBoth();
    CopyInA({ServerKey(701), ServerKey(702), ServerKey(705)});
    // 702 goes from A after the copy; B refuses the first create.
    server.WithStore([](TestServer::ServerStore& s) {
        XmlElement& docs = s.Root().Child(u"documents"_s);
        for (int i = docs.ChildCount() - 1; i >= 0; --i)
            if (docs.children[i].ChildText(u"id"_s) == u"702") docs.RemoveChildAt(i);
    });
    serverB.EnqueueFor(u"createDocument"_s, TestServer::ReplyPlan::Status(-2, u"quota exceeded"_s));
    Clear();
    Answer(1);
    PasteInB();
    QStringList what;
    for (const Written& w : WritesOf(serverB)) what << w.what + u':' + w.record.ChildText("_name");
    EXPECT_EQ(what, (QStringList{u"create:Beta"_s, u"create:Epsilon"_s})) << "nothing is written for 702";
    ASSERT_EQ(errorBoxes.size(), 1) << errorBoxes.join(u',').toStdString();
    const QString report = QString(errorBoxes.front()).replace(u"\r\n"_s, u"\n"_s);  // the box's line breaks
    EXPECT_TRUE(report.contains(u"#702"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"documents_paste_refused\nBeta (#701): quota exceeded"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Epsilon (#705) \u2192 #"_s)) << "what was created is named too, with both ids";
}

// The look-up of the codes the target folder holds decides which pasted
// documents ask the user: a paste never goes on without it. One that met
// an expired key runs once more after the session's new login; one that
// fails otherwise, or again, stops the paste before anything is created,
// and the report names every document left out and the server's words.
TEST_F(CopyPasteTest, APasteWhoseCodeCheckFailsCreatesNothingAndSaysWhy)
{
    using TestServer::ReplyPlan;
    // What B answers for the copy's codes: Alpha's A12 is taken by 710.
    const ReplyPlan found =
        ReplyPlan::Data("<root><row><id>710</id><code>A12</code><name>Old alpha</name></row></root>");
    struct Case {
        std::string name;
        std::vector<ReplyPlan> answers;  // B's answers to the look-up, in turn; none: the real one
        bool expire;                     // B let the window's key go before the paste
        bool pasted;
        bool relogs;  // pasted after the session logged in again
        QString why;  // the server's words in the report
    };
    std::vector<Case> cases = {
        {"the server said -3 once; the key lives on", {ReplyPlan::Status(-3, u"expired"_s)}, false, true, true, {}},
        {"the key expired", {}, true, true, true, {}},
        {"-3 again after the new login",
         {ReplyPlan::Status(-3, u"expired"_s), ReplyPlan::Status(-3, u"expired again"_s)},
         false,
         false,
         true,
         u"expired again"_s},
        {"the script refused", {ReplyPlan::Status(-1, u"no such folder"_s)}, false, false, false, u"no such folder"_s},
    };
    for (const HostileReply& h : HostileReplies())
        cases.push_back({std::string("the answer ") + h.name, {h.plan(found)}, false, !h.fails, false, {}});

    OpenBoth();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyThreeInA(1);
        for (const ReplyPlan& answer : c.answers) serverB.EnqueueFor(u"quorscript"_s, answer);
        if (c.expire) serverB.ExpireAllSessions();
        ChosenList* list = PasteInB();

        const QStringList onB = ActionsOf(serverB);
        QStringList what;
        for (const Written& w : WritesOf(serverB)) what << w.what + u':' + w.record.ChildText("_name");
        if (c.pasted) {
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(conflicts, QStringList{Message("Alpha", "Old alpha")});
            EXPECT_EQ(what, (QStringList{u"write 710:Alpha"_s, u"create:Beta"_s, u"create:Epsilon"_s}));
            if (c.relogs) {
                EXPECT_EQ(onB.mid(0, 4), (QStringList{u"quorscript"_s, u"challenge"_s, u"login"_s, u"quorscript"_s}))
                    << onB.join(u' ').toStdString();
            }
            EXPECT_EQ(list->reloads, 1);
            continue;
        }
        EXPECT_TRUE(what.isEmpty()) << what.join(u',').toStdString();
        EXPECT_TRUE(conflicts.isEmpty()) << "nobody is asked about codes nobody looked up";
        EXPECT_EQ(onB.filter(u"quorscript"_s).size(), c.answers.size()) << onB.join(u' ').toStdString();
        ASSERT_EQ(errorBoxes.size(), 1) << errorBoxes.join(u',').toStdString();
        const QString report = QString(errorBoxes.front()).replace(u"\r\n"_s, u"\n"_s);
        EXPECT_TRUE(report.startsWith(u"error_documents_paste_partly|"_s)) << report.toStdString();
        EXPECT_TRUE(report.contains(u"documents_paste_unchecked Alpha (#700), Beta (#701), Epsilon (#705)"_s))
            << report.toStdString();
        if (!c.why.isEmpty()) {
            EXPECT_TRUE(report.contains(u'\n' + c.why)) << report.toStdString();
        }
        EXPECT_FALSE(report.contains(u"documents_paste_created"_s));
        EXPECT_TRUE(frameB->Clipboard().CopyList().empty());
    }
}

// ---------------------------------------------------------------- the own copy list

TEST_F(CopyPasteTest, TheSameConnectionPastesItsOwnCopyListAgainAndAgain)
{
    OpenBoth();
    CopyInA({ServerKey(700), ServerKey(701)});
    Clear();
    Answer(1);
    ChosenList* list = Choose(frameA.get(), ServerKey(14), {});
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        frameA->OnCommand(CChildFrame::CmdPaste);
        QAction ui;
        frameA->OnUpdateCommand(CChildFrame::CmdPaste, &ui);
        EXPECT_TRUE(ui.isEnabled()) << "the copy list stays";
    }
    QStringList what;
    for (const Written& w : WritesOf(server)) {
        what << w.what + u':' + w.record.ChildText("_name");
        for (const char* gone : {"_id", "_code", "_url", "_file", "_create_time", "_publish_time"})
            EXPECT_FALSE(w.record.Find(QString::fromLatin1(gone))) << gone;
        EXPECT_EQ(w.record.ChildText("_parent_id"), u"14"_s);
    }
    EXPECT_EQ(what, (QStringList{u"create:Alpha"_s, u"create:Beta"_s, u"create:Alpha"_s, u"create:Beta"_s}));
    EXPECT_EQ(list->reloads, 2);
    EXPECT_TRUE(conflicts.isEmpty());
    EXPECT_TRUE(serverB.Log().empty());

    // An unreadable document of the own list is skipped and reported.
    frameA->Clipboard().SetCopyList({ServerKey(700), ServerKey(799)});
    server.ClearLog();
    frameA->OnCommand(CChildFrame::CmdPaste);
    EXPECT_EQ(WritesOf(server).size(), 1u);
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes.front().contains(u"#799"_s));

    // The bus command pastes the copy list into the folder it names.
    server.ClearLog();
    DataStruct paste = MakeCommand(u"PasteDocument");
    paste.key = ServerKey(14);
    DataStruct reply = paste;
    reply.value = 7;
    HostBus::BusSend(frameA->OwnHandle(), &paste, &reply);
    EXPECT_EQ(reply.value, 1);
    frameA->Clipboard().SetCopyList({});
    reply.value = 7;
    HostBus::BusSend(frameA->OwnHandle(), &paste, &reply);
    EXPECT_EQ(reply.value, 0) << "nothing to paste";
    QAction ui;
    frameA->OnUpdateCommand(CChildFrame::CmdPaste, &ui);
    EXPECT_FALSE(ui.isEnabled());
}

TEST_F(CopyPasteTest, APluginFolderNeverReadsTheClipboard)
{
    OpenBoth();
    CopyInA({ServerKey(700)});
    frameB->Clipboard().SetCopyList({ServerKey(710), ServerKey(4, 0)});
    Clear();
    Answer(1);
    Choose(frameB.get(), ServerKey(5, 1), {});
    frameB->OnCommand(CChildFrame::CmdPaste);
    EXPECT_TRUE(ActionsOf(server).isEmpty()) << "A is not asked";
    QStringList what;
    for (const Written& w : WritesOf(serverB)) what << w.what + u':' + w.record.ChildText("_name");
    EXPECT_EQ(what, QStringList{u"create:Old alpha"_s}) << "the own server objects only";
    EXPECT_EQ(frameB->Clipboard().CopyList().size(), 2u);
}

// The tree shows folders, not a list the documents would land in: the paste
// keys there paste nothing from any source, whatever list the window shows.
TEST_F(CopyPasteTest, WithTheTreeFocusedThePasteKeysPasteNothing)
{
    OpenBoth();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(u"one.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    QStringList made;
    EditorCalls editors;
    editors.openNew = [&](BusHandle, const XmlElement*, const DocumentKey& parent) {
        made << QString::number(parent.id);
        return ServerKey(999);
    };
    UseEditors(frameB->OpenInsert(), editors);

    struct Source {
        const char* label;
        std::function<void()> fill;
    };
    const Source sources[] = {
        {"own copy list",
         [&] {
             QGuiApplication::clipboard()->clear();
             frameB->Clipboard().SetCopyList({ServerKey(710)});
         }},
        {"documents of another connection",
         [&] {
             CopyInA({ServerKey(700)});
             frameB->Clipboard().SetCopyList({});
         }},
        {"local files",
         [&] {
             auto* data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(file.fileName())});
             QGuiApplication::clipboard()->setMimeData(data);
             frameB->Clipboard().SetCopyList({});
         }},
    };
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ShiftModifier},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const Source& source : sources) {
        for (const auto& [key, modifiers] : keys) {
            SCOPED_TRACE(source.label);
            SCOPED_TRACE(QKeySequence(QKeyCombination(modifiers, key)).toString().toStdString());
            source.fill();
            const std::vector<DocumentKey> copyList = frameB->Clipboard().CopyList();
            // Folder 14's list stands in the window; the tree has its node selected.
            Select(frameB.get(), ServerKey(14));
            ASSERT_TRUE(frameB->Panes().CurrentList());
            Focus(frameB.get(), frameB->Tree().View());
            ASSERT_TRUE(frameB->Selection().TreeFocused());
            frameB->StatusBar()->clearMessage();
            Clear();
            Answer(1);
            made.clear();

            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            QCoreApplication::processEvents();
            EXPECT_TRUE(serverB.Log().empty()) << ActionsOf(serverB).join(u',').toStdString();
            EXPECT_TRUE(server.Log().empty()) << ActionsOf(server).join(u',').toStdString();
            EXPECT_TRUE(made.isEmpty());
            EXPECT_TRUE(ModalSeam::Shown().isEmpty());
            EXPECT_EQ(frameB->Clipboard().CopyList(), copyList) << "the copy is kept for a list";
            EXPECT_TRUE(frameB->Selection().TreeFocused());
            // A key is never greyed: the status bar says why nothing happened.
            EXPECT_FALSE(Main::StatusText(frameB.get()).isEmpty());
        }
    }
}

// ---------------------------------------------------------------- dropped files

TEST_F(CopyPasteTest, DroppedLocalFilesBecomeNewDocumentsWithTheirFile)
{
    OpenBoth();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (const char* name : {"one.txt", "two.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        files << f.fileName();
    }
    QStringList made;
    EditorCalls editors;
    editors.openNew = [&](BusHandle, const XmlElement* values, const DocumentKey& parent) {
        const XmlElement* ext = values ? values->Find(u"__ext__"_s) : nullptr;
        const XmlElement* file = ext ? ext->Find(u"file"_s) : nullptr;
        made << (file ? file->ChildText(u"path"_s) : u"no file"_s) + u'@' + QString::number(parent.id);
        return ServerKey(999);
    };
    UseEditors(frameB->OpenInsert(), editors);
    frameB->Clipboard().SetCopyList({ServerKey(710)});
    auto dropFiles = [&] {
        auto* data = new QMimeData;
        QList<QUrl> urls{QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(dir.filePath(u"missing.txt"_s)),
                         QUrl(u"https://example.org/remote.txt"_s), QUrl::fromLocalFile(files[1])};
        data->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    dropFiles();
    Clear();
    Answer(1);
    Select(frameB.get(), ServerKey(14));
    CDocumentContainer* list = frameB->Panes().CurrentList();
    ASSERT_TRUE(list);
    Focus(frameB.get(), list);
    frameB->OnCommand(CChildFrame::CmdPaste);
    EXPECT_EQ(made, (QStringList{files[0] + u"@14"_s, files[1] + u"@14"_s}));
    EXPECT_TRUE(frameB->Clipboard().CopyList().empty()) << "the copy list is not pasted after the files";
    EXPECT_TRUE(WritesOf(serverB).empty());

    // The preview holds the focus, but no link tab with a folder: nothing.
    made.clear();
    frameB->Clipboard().SetCopyList({ServerKey(710)});
    dropFiles();
    frameB->Panes().SetPreviewPane(true);
    CPreviewPane* preview = frameB->Panes().GetPreviewPane();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(frameB->Panes().LowerHoldsPreview());
    preview->ApplyTabs({});
    auto* inPreview = new ChosenList;
    inPreview->setParent(preview);
    inPreview->SetFolder(ServerKey(14), XmlElement(), 0);
    inPreview->show();
    Focus(frameB.get(), inPreview);
    ASSERT_TRUE(frameB->Selection().PreviewFocused());
    frameB->OnCommand(CChildFrame::CmdPaste);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(frameB->Clipboard().CopyList().empty());
    EXPECT_TRUE(WritesOf(serverB).empty());
}

// ---------------------------------------------------------------- paste special

TEST_F(CopyPasteTest, PasteSpecialHandsTheCopyToTheServerWithTheChosenOptions)
{
    OpenBoth();
    CopyInA({ServerKey(700), ServerKey(701), ServerKey(3, 0)});
    frameA->Clipboard().SetCopyList({ServerKey(700), ServerKey(701), ServerKey(3, 0)});
    const auto answerExt = [this](int button) {
        ModalSeam::SetResponder([=, this](ModalRequest& r) {
            if (dynamic_cast<CDocumentCopyExt*>(r.dialog)) {
                ModalSeam::SelectControlItem(r.dialog, 1029, 1);  // content template: no change
                ModalSeam::SelectControlItem(r.dialog, 1032, 2);  // URL: change to
                ModalSeam::SetControlText(r.dialog, 1027, u"new.html"_s);
                return ModalSeam::PressButton(r.dialog, button);
            }
            if (r.kind == kErrorBox)
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
            return int(IDOK);
        });
    };
    ChosenList* list = Choose(frameA.get(), ServerKey(2), {});
    Clear();
    answerExt(IDOK);
    frameA->OnCommand(CChildFrame::CmdPasteSpecial);
    std::vector<TestServer::LoggedRequest> copies;
    for (const TestServer::LoggedRequest& r : server.Log())
        if (r.Action() == u"copyDocuments") copies.push_back(r);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Value(u"parent"_s), u"2"_s);
    EXPECT_EQ(QString::fromUtf8(copies[0].request.payload),
              u"<root><_file>new.html</_file><_url>new.html</_url><_no_modify>_ctpl_id</_no_modify>"
              u"<_id>700,701,3</_id></root>"_s);
    EXPECT_EQ(list->reloads, 1);
    EXPECT_TRUE(errorBoxes.isEmpty());
    // The server applied them: the copies are in News, with the new file
    // and Alpha's own content template.
    int copiesInNews = 0;
    server.WithStore([&](TestServer::ServerStore& s) {
        for (const XmlElement& d : s.Root().Child(u"documents"_s).children) {
            const QString name = d.ChildText(u"name"_s);
            if (d.ChildText(u"parent"_s) != u"2" || (name != u"Alpha" && name != u"Beta")) continue;
            ++copiesInNews;
            EXPECT_EQ(d.ChildText(u"_file"_s), u"new.html"_s);
            EXPECT_EQ(d.ChildText(u"_ctpl_id"_s), name == u"Alpha" ? u"5"_s : QString());
            EXPECT_FALSE(d.Find(u"_dtpl_id"_s)) << "back to the default";
        }
    });
    EXPECT_EQ(copiesInNews, 2);
    EXPECT_EQ(frameA->Clipboard().CopyList().size(), 3u);

    // A refusal: the box with the server's text; Cancel sends nothing.
    server.EnqueueFor(u"copyDocuments"_s, TestServer::ReplyPlan::Status(-2, u"no room"_s));
    Clear();
    answerExt(IDOK);
    frameA->OnCommand(CChildFrame::CmdPasteSpecial);
    EXPECT_EQ(errorBoxes, QStringList{u"error_documents_paste|no room"_s});
    Clear();
    answerExt(IDCANCEL);
    frameA->OnCommand(CChildFrame::CmdPasteSpecial);
    EXPECT_TRUE(ActionsOf(server).isEmpty());
}

// ---------------------------------------------------------------- the stored list

TEST_F(CopyPasteTest, ASealedPasswordIsOpenedWithThePassPhraseAskedOnce)
{
    OpenBoth();
    CopyInA({ServerKey(701), ServerKey(705)});
    ConnectionVault vault;
    vault.SetPassPhrase(u"phrase"_s);
    const QString sealed = vault.Seal(ConnectionVault::SessionKey(kConnectionId), u"admin"_s);
    StoreBoth(sealed, vault.PassCheck());

    struct Case {
        const char* name;
        QString passPhrase;
        QString loginPassword;
        QStringList shown;
        bool pasted;
    };
    // clang-format off
    const Case cases[] = {
        {"the right pass phrase: no login dialog", u"phrase"_s, QString(), {u"236"_s}, true},
        {"a wrong one: the login asks", u"wrong"_s, u"admin"_s, {u"236"_s, kLoginDialog}, true},
        {"the login cancelled", u"wrong"_s, QString(), {u"236"_s, kLoginDialog}, false},
        {"the pass phrase cancelled", QString(), QString(), {u"236"_s}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreB();
        CopyInA({ServerKey(701), ServerKey(705)});
        Clear();
        passPhrase = c.passPhrase;
        loginPassword = c.loginPassword;
        Answer(1);
        PasteInB();
        QStringList shown;
        for (const QString& k : Kinds())
            if (k != u"IDD_COMMUNICATOR_CONNECTION_PROGRESS") shown << k;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(WritesOf(serverB).size(), c.pasted ? 2u : 0u);
        EXPECT_EQ(ActionsOf(server, false).contains(u"readDocument 701"_s), c.pasted);
        EXPECT_TRUE(frameB->Clipboard().CopyList().empty());
        for (const TestServer::LoggedRequest& r : server.Log())
            EXPECT_FALSE(r.body.contains("enc2:") || r.body.contains("enc1:")) << "the sealed form never leaves";
    }
}

TEST_F(CopyPasteTest, TheStoredRecordsCertificateIsTheOneTrustedOnTheOtherServer)
{
    QTemporaryDir dir;
    const TestServer::TestCertificate cert = TestServer::MakeTestCertificate(dir.path());
    ASSERT_TRUE(cert.ok()) << cert.error.toStdString();
    TestServer::FakeServer::Options tls;
    tls.tls = true;
    tls.certFile = cert.certFile;
    tls.keyFile = cert.keyFile;
    TestServer::FakeServer secure(tls);
    ASSERT_TRUE(secure.LoadSeedFile(TestSupport::SourceDir() + u"/testserver/seed.xml"_s));
    AddRecords(secure, {kFolder}, std::vector<const char*>(std::begin(kOnA), std::end(kOnA)));
    ASSERT_TRUE(secure.Start()) << secure.Error().toStdString();
    OpenBoth();
    CopyInA({ServerKey(701), ServerKey(705)});
    struct Case {
        const char* name;
        bool trusted;
    };
    const Case cases[] = {{"its certificate named", true}, {"none named", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A's connection id now names the https server.
        StoreBoth(u"admin"_s, QString(), c.trusted ? cert.certFile : QString(), secure.Host());
        RestoreB();
        Clear();
        secure.ClearLog();
        Answer(1);
        PasteInB();
        bool read = false;
        for (const TestServer::LoggedRequest& r : secure.Log()) read = read || r.Action() == u"readDocument";
        EXPECT_EQ(read, c.trusted);
        EXPECT_EQ(WritesOf(serverB).size(), c.trusted ? 2u : 0u);
        EXPECT_EQ(errorBoxes.size(), c.trusted ? 0 : 1) << errorBoxes.join(u',').toStdString();
    }
    secure.Stop();
}

// ---------------------------------------------------------------- hostile reads

// A pasted document is read, then created: whatever its read brings short of
// the whole record (too big, cut, broken, or a record cut in half that the
// server calls a success) creates nothing and is named in the report; one
// that only trickles in is created whole.
TEST_F(CopyPasteTest, ADocumentWhoseReadComesBackBrokenIsReportedAndNeverCreated)
{
    OpenBoth();
    struct Road {
        const char* name;
        int id;
        std::function<void()> paste;
        TestServer::FakeServer* writtenTo;
    };
    const Road roads[] = {
        {"the own copy list", 700,
         [this] {
             frameA->Clipboard().SetCopyList({ServerKey(700)});
             Choose(frameA.get(), ServerKey(14), {});
             frameA->OnCommand(CChildFrame::CmdPaste);
         },
         &server},
        {"from another connection", 701,
         [this] {
             CopyInA({ServerKey(701)});
             frameB->Clipboard().SetCopyList({});
             Clear();
             Answer(1);
             PasteInB();
         },
         &serverB},
    };
    for (const Road& road : roads) {
        for (const HostileReply& h : HostileReplies()) {
            SCOPED_TRACE(std::string(road.name) + ": " + h.name);
            RestoreB();
            Clear();
            Answer(1);
            const QString id = QString::number(road.id);
            AnswerHostile(server, u"readDocument"_s, h.plan,
                          [id](const TestServer::LoggedRequest& r) { return r.Value(u"id"_s) == id; });
            road.paste();
            const std::vector<Written> writes = WritesOf(*road.writtenTo);
            ASSERT_TRUE(ActionsOf(server).contains(u"readDocument "_s + id))
                << ActionsOf(server).join(u',').toStdString();
            if (h.fails) {
                EXPECT_TRUE(writes.empty()) << writes.front().record.ChildText("_name").toStdString();
                ASSERT_EQ(errorBoxes.size(), 1) << errorBoxes.join(u',').toStdString();
                EXPECT_TRUE(errorBoxes.front().contains(u'#' + id)) << errorBoxes.front().toStdString();
            } else {
                ASSERT_EQ(writes.size(), 1u);
                EXPECT_FALSE(writes.front().record.ChildText("_name").isEmpty());
                EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            }
            server.SetAction(u"readDocument"_s, RealAction(u"readDocument"_s));
        }
    }
}

// A create whose answer is lost may have made the document: the report says
// its result is unknown (never "refused", which invites a second paste that
// makes a duplicate) and the paste goes on. Cancel pressed while a create
// stalls stops the paste there: the stalled document's result is unknown and
// the rest are named as not pasted. Every document is named with its id.
TEST_F(CopyPasteTest, ALostAnswerIsAnUnknownResultAndCancelStopsTheRest)
{
    OpenBoth();
    enum class Fault { Cut, Refused, StalledAndCancelled };
    struct Road {
        const char* name;
        std::function<void()> paste;
        TestServer::FakeServer* writtenTo;
        QStringList names;     // in paste order; the second create meets the fault
        const char* lastDone;  // what became of the last one when the paste went on
        QString notPasted;     // how the report names it after Cancel (unread: its id only)
    };
    const Road roads[] = {
        {"the own copy list",
         [this] {
             frameA->Clipboard().SetCopyList({ServerKey(700), ServerKey(701), ServerKey(705)});
             Choose(frameA.get(), ServerKey(14), {});
             frameA->OnCommand(CChildFrame::CmdPaste);
         },
         &server,
         {u"Alpha (#700)"_s, u"Beta (#701)"_s, u"Epsilon (#705)"_s},
         "created",
         u"#705"_s},
        {"from another connection",
         [this] {
             CopyInA({ServerKey(701), ServerKey(705), ServerKey(704)});
             frameB->Clipboard().SetCopyList({});
             PasteInB();
         },
         &serverB,
         {u"Beta (#701)"_s, u"Epsilon (#705)"_s, u"Tricky (#704)"_s},
         "replaced",  // its code is taken on B: the conflict is answered "replace"
         u"Tricky (#704)"_s},
    };
    struct Case {
        const char* name;
        Fault fault;
    };
    const Case cases[] = {{"cut after the server made it", Fault::Cut},
                          {"refused", Fault::Refused},
                          {"stalled, then Cancel", Fault::StalledAndCancelled}};
    for (const Road& road : roads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ": " + c.name);
            RestoreB();
            Clear();
            Answer(1);
            auto creates = std::make_shared<std::atomic<int>>(0);
            AnswerHostile(
                *road.writtenTo, u"createDocument"_s,
                [&c](TestServer::ReplyPlan p) {
                    if (c.fault == Fault::Cut) return TestServer::ReplyPlan::Cut(p, 12);
                    if (c.fault == Fault::Refused) return TestServer::ReplyPlan::Status(-2, u"quota exceeded"_s);
                    p.stall = true;
                    return p;
                },
                [creates](const TestServer::LoggedRequest&) { return ++*creates == 2; });
            // Cancel in the progress window the stalled transfer brings up.
            bool cancelled = false;
            QTimer presser;
            QObject::connect(&presser, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w);
                        d && !cancelled && d->isVisible() && d->inherits("CConnectionProgressDialog")) {
                        cancelled = true;
                        ModalSeam::PressButton(d, IDCANCEL);
                    }
            });
            if (c.fault == Fault::StalledAndCancelled) presser.start(50);
            road.paste();
            presser.stop();
            road.writtenTo->ReleaseStalled();
            road.writtenTo->SetAction(u"createDocument"_s, RealAction(u"createDocument"_s));

            const bool stopped = c.fault == Fault::StalledAndCancelled;
            EXPECT_EQ(cancelled, stopped);
            EXPECT_EQ(WritesOf(*road.writtenTo).size(), stopped ? 2u : 3u)
                << "Cancel stops the rest; other faults do not";
            ASSERT_EQ(errorBoxes.size(), 1) << errorBoxes.join(u',').toStdString();
            const QString report = QString(errorBoxes.front()).replace(u"\r\n"_s, u"\n"_s);
            SCOPED_TRACE(report.toStdString());
            const QString first = road.names[0], second = road.names[1], third = road.names[2];
            EXPECT_TRUE(report.contains(u"documents_paste_created "_s + first + u" \u2192 #"_s));
            if (c.fault == Fault::Refused) {
                EXPECT_TRUE(report.contains(u"documents_paste_refused\n"_s + second + u": quota exceeded"_s));
                EXPECT_FALSE(report.contains(u"documents_paste_unknown"_s));
            } else {
                EXPECT_TRUE(report.contains(u"documents_paste_unknown\n"_s + second + u": "_s));
                EXPECT_FALSE(report.contains(u"documents_paste_refused"_s));
            }
            if (stopped) {
                EXPECT_TRUE(report.contains(u"documents_paste_cancelled "_s + road.notPasted));
                EXPECT_FALSE(report.contains(third + u" \u2192"_s));
            } else {
                EXPECT_TRUE(report.contains(road.lastDone == std::string("created")
                                                ? third + u" \u2192 #"_s
                                                : u"documents_paste_replaced "_s + third));
                EXPECT_FALSE(report.contains(u"documents_paste_cancelled"_s));
            }
        }
    }
}

}  // namespace
