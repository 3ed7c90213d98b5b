// What the window holds open for editing across requests, when its session
// logs in again in the meantime: the built content editor (a document) and
// the built text editor (a design template) against the fake server, whose
// locks belong to the key that took them. A save after the key ended takes
// the object anew under the new key and writes; a save never writes over a
// copy another changed meanwhile: the conflict box names what differs, and
// the user's text stays in the editor.
#include "tests/Main/frame/HeldEditorsSupport.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/DocumentTypeEdit.h"
#include "Main/dialogs/MoveDocuments.h"
#include "Main/server/ServerScripts.h"
#include "xcontrols/ClipboardData.h"
#include <thread>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// How the key the lock was taken under ends before the save.
enum class KeyEnd {
    Expired,        // the server expired it: the save meets -3
    RefusedOnce,    // the server answered the save once with -3; the key lives on
    LoggedInFirst,  // another request of the window met -3 and logged in before the save
};
struct EndCase {
    const char* what;
    KeyEnd end;
};
// clang-format off
const EndCase kEnds[] = {
    {"the key expired",                     KeyEnd::Expired},
    {"the server said -3 once",             KeyEnd::RefusedOnce},
    {"another request logged in before",    KeyEnd::LoggedInFirst},
};
// clang-format on

class ReloginTest : public HeldEditorsTest {
protected:
    // Ends the key the window holds its locks under, as end says; write is
    // the action the save sends.
    void EndKey(KeyEnd end, const QString& write)
    {
        switch (end) {
        case KeyEnd::Expired: server.ExpireAllSessions(); break;
        case KeyEnd::RefusedOnce:
            server.EnqueueFor(write, TestServer::ReplyPlan::Status(-3, u"The session has expired; log in again."_s));
            break;
        case KeyEnd::LoggedInFirst:
            server.ExpireAllSessions();
            QString text;
            ASSERT_EQ(Main::SessionRequest(frame->Session().Handle(), u"ReadDocument", 200, 0, text).value, 1);
            break;
        }
    }
    // What the key's end and the save send. Every save reads the server's
    // copy first (read). As the session logs in again the window's editors
    // take their objects over — the old lock given back, the object taken
    // anew under the new key —, before the request that met the ended key
    // goes out again: another request's read goes out once more after it and
    // the save is a plain check and write; a save whose check or write met
    // the ended key itself (bound to the old login, not repeated by the
    // session) takes the object anew and writes. A document's take reads its
    // record as well (take holds both).
    static QStringList SaveAfter(KeyEnd end, const QString& read, const QString& write, const QStringList& take)
    {
        const QStringList loggedIn = QStringList{u"challenge"_s, u"login"_s, u"unblock"_s} + take;
        switch (end) {
        case KeyEnd::Expired: return QStringList{read} + loggedIn + QStringList{write};
        case KeyEnd::RefusedOnce: return QStringList{read, write} + loggedIn + QStringList{write};
        case KeyEnd::LoggedInFirst: break;
        }
        return QStringList{u"readDocument"_s} + loggedIn + QStringList{u"readDocument"_s, read, write};
    }
};

// ---------------------------------------------------------------- the content editor

TEST_F(ReloginTest, ADocumentEditedAcrossANewLoginIsTakenAnewAndSaved)
{
    for (const EndCase& c : kEnds) {
        SCOPED_TRACE(c.what);
        auto [editor, title, firstLock] = OpenAndType(u"Typed before the key ended"_s);
        ASSERT_TRUE(title);

        EndKey(c.end, u"writeDocument"_s);
        EXPECT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(Actions(), SaveAfter(c.end, u"readDocument"_s, u"writeDocument"_s,
                                       {u"readContentTemplateExt"_s, u"readDocument"_s}))
            << Actions().join(u' ').toStdString();
        EXPECT_EQ(Logged(u"unblock"_s).Value(u"blockId"_s), QString::number(firstLock))
            << "the old lock is given back by its id";
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(StoredTitle(100), u"Typed before the key ended"_s);

        // The lock is the new key's now: the next save is a plain check and
        // write, and another user is still kept out in the admin's name.
        const XmlElement locked = Stored("documents", 100);
        EXPECT_EQ(locked.ChildText("blockKey"), NewestKey());
        EXPECT_EQ(locked.ChildText("blockLogin"), u"admin"_s);
        EXPECT_EQ(locked.ChildText("blockId"), QString::number(frame->Editors().Find(editor)->blockId));
        Type(title, u"Saved again"_s);
        server.ClearLog();
        EXPECT_EQ(Save(editor), 0);
        EXPECT_EQ(Actions(), (QStringList{u"readDocument"_s, u"writeDocument"_s}));
        EXPECT_EQ(StoredTitle(100), u"Saved again"_s);

        // Closed: the new lock goes back (the saved document's statuses are
        // offered after it); the document is free.
        server.ClearLog();
        const int lock = frame->Editors().Find(editor)->blockId;
        EndEditor(editor, false);
        ASSERT_EQ(Actions().filter(u"unblock"_s), QStringList{u"unblock"_s}) << Actions().join(u' ').toStdString();
        EXPECT_EQ(Actions().value(0), u"unblock"_s);
        EXPECT_EQ(Logged(u"unblock"_s).Value(u"blockId"_s), QString::number(lock));
        EXPECT_TRUE(Stored("documents", 100).ChildText("blockId").isEmpty());
        frame.reset();
    }
}

// While the key was gone the document went to another user: changed and
// given back, or still locked in that user's name. Nothing is written over
// it; the user is told (the box names the changed title, or the server says
// who holds it), and what they typed stays in the editor. Each later save
// checks again.
TEST_F(ReloginTest, ADocumentAnotherChangedOrHoldsMeanwhileIsNotWrittenOver)
{
    struct Case {
        const char* what;
        const char* holder;  // who locks it now; "" nobody
        const char* title;   // what the other left in it; "" the title as it was
        QStringList boxes;   // the conflict box
        QStringList errors;  // the error box
    };
    // clang-format off
    const Case cases[] = {
        {"changed by another",      "",       "Their title", {u"document_changed_meanwhile|title=Their title>Mine"_s}, {}},
        {"locked by another",       "editor", "",            {}, {u"error_document_save|The document is being edited by Editor (editor)."_s}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWindow();
        conflictBoxes.clear();
        const QString theirs = *c.title ? QString::fromLatin1(c.title) : StoredTitle(100);
        QPointer<QLineEdit> title;
        const BusHandle editor = OpenDocument(100, title, StoredTitle(100));
        ASSERT_TRUE(title);
        Type(title, u"Mine"_s);
        server.ExpireAllSessions();
        OtherHand("documents", 100, QString::fromLatin1(c.holder),
                  [&](XmlElement& d) { d.Child(u"fields"_s).Set(u"title"_s, theirs); });

        EXPECT_NE(Save(editor), 0) << "not saved";
        EXPECT_EQ(errorBoxes, c.errors);
        EXPECT_EQ(conflictBoxes, c.boxes);
        EXPECT_EQ(StoredTitle(100), theirs) << "nothing written over it";
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->isVisible()) << "the editor stays open";
        EXPECT_EQ(title->text(), u"Mine"_s) << "the user's text is kept";

        errorBoxes.clear();
        conflictBoxes.clear();
        server.ClearLog();
        if (*c.holder) {
            // The other user gives it back unchanged: the next save takes it and writes.
            OtherHand("documents", 100, QString(), {});
            EXPECT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(Actions(), (QStringList{u"readContentTemplateExt"_s, u"readDocument"_s, u"writeDocument"_s}));
            EXPECT_EQ(StoredTitle(100), u"Mine"_s);
            EXPECT_EQ(Stored("documents", 100).ChildText("blockKey"), NewestKey());
        } else {
            // Another version: never written from this editor, nor kept
            // locked by it; the next save takes it to check again, finds the
            // same and gives it back.
            EXPECT_TRUE(Stored("documents", 100).ChildText("blockId").isEmpty()) << "its new lock given back";
            EXPECT_NE(Save(editor), 0);
            EXPECT_EQ(conflictBoxes, c.boxes);
            EXPECT_EQ(Actions(), (QStringList{u"readContentTemplateExt"_s, u"readDocument"_s, u"unblock"_s}));
            EXPECT_EQ(StoredTitle(100), theirs);
            server.ClearLog();
            EndEditor(editor, false);
            EXPECT_EQ(Requests(), 0) << "no lock left to give back";
            frame.reset();
            continue;
        }
        EndEditor(editor, false);
        frame.reset();
    }
}

// Another session at work on the document while the window's key was gone:
// the holder saved its title before, then types more. A change to any
// field, the written title included, is never written over, whichever way
// the other got in; where nothing changed (or the lock kept the other out)
// the save after the new login goes through.
TEST_F(ReloginTest, ASaveAfterANewLoginNeverWritesOverAnotherSessionsChangeToAnyField)
{
    for (const MeanwhileCase& c : kMeanwhile) {
        SCOPED_TRACE(c.what);
        auto [editor, title, firstLock] = OpenAndType(u"Mine before"_s);
        ASSERT_TRUE(title);
        ASSERT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
        const XmlElement before = Stored("documents", 100).Child(u"fields"_s);
        server.ExpireAllSessions();

        const QString payload = c.change == Change::Written        ? u"<root><title>Theirs</title></root>"_s
                                : c.change == Change::NeverWritten ? u"<root><author>Theirs</author></root>"_s
                                                                   : QString();
        EXPECT_EQ(OtherSession(server, c.way, u"readContentTemplateExt"_s, {}, 100, u"writeDocument"_s, payload),
                  c.way != Way::AnotherUser);
        Type(title, u"Mine after"_s);
        errorBoxes.clear();
        conflictBoxes.clear();
        const int saved = Save(editor);
        const XmlElement after = Stored("documents", 100).Child(u"fields"_s);
        if (c.written) {
            EXPECT_EQ(saved, 0);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            EXPECT_EQ(after.ChildText("title"), u"Mine after"_s);
            EXPECT_EQ(after.ChildText("author"), before.ChildText("author"));
        } else {
            EXPECT_NE(saved, 0);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(conflictBoxes,
                      QStringList{c.change == Change::Written ? u"document_changed_meanwhile|title=Theirs>Mine after"_s
                                                              : u"document_changed_meanwhile|author=Theirs>-"_s});
            EXPECT_EQ(after.ChildText("title"), c.change == Change::Written ? u"Theirs"_s : u"Mine before"_s)
                << "nothing written over it";
            EXPECT_EQ(after.ChildText("author"), c.change == Change::NeverWritten ? u"Theirs"_s : u"Ann"_s);
            EXPECT_TRUE(LockKey().isEmpty()) << "no lock kept on the other's version";
            ASSERT_TRUE(title);
            EXPECT_TRUE(title->isVisible()) << "the editor stays open";
            EXPECT_EQ(title->text(), u"Mine after"_s) << "the user's text is kept";
        }
        EndEditor(editor, false);
        frame.reset();
        // The next case starts from the seed's author.
        OtherHand("documents", 100, QString(), [](XmlElement& d) { d.Child(u"fields"_s).Set(u"author"_s, u"Ann"_s); });
    }
}

// While the key was gone the document went into the recycle bin, to another
// folder, or away for good. The save neither makes it anew nor writes into
// it; the user is told (the box says it was moved, an error box that it was
// deleted, in the user's words, not the server's) and the text stays.
TEST_F(ReloginTest, ADocumentDeletedOrMovedMeanwhileIsNeitherMadeAnewNorWrittenInto)
{
    struct Case {
        const char* what;
        const char* action;
        QList<QPair<QString, QString>> lines;
        QString payload;
        QStringList boxes;   // the conflict box
        QStringList errors;  // the error box
    };
    const Case cases[] = {
        {"into the recycle bin",
         "deleteDocument",
         {{u"id"_s, u"100"_s}, {u"target"_s, u"recyclebin"_s}},
         QString(),
         {u"document_moved_meanwhile"_s},
         {}},
        {"to another folder",
         "moveDocumentExt",
         {},
         u"<root><to>3</to><from>100</from></root>"_s,
         {u"document_moved_meanwhile"_s},
         {}},
        {"away for good",
         "deleteDocument",
         {{u"id"_s, u"100"_s}},
         QString(),
         {},
         {u"error_document_save|document_deleted_meanwhile"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [editor, title, firstLock] = OpenAndType(u"Mine"_s);
        ASSERT_TRUE(title);
        server.ExpireAllSessions();
        // The admin elsewhere takes the document over, gives it back, and moves it.
        EXPECT_TRUE(
            OtherSession(server, Way::SameUserElsewhere, u"readContentTemplateExt"_s, {}, 100, QString(), QString()));
        const QString key = server.SessionKeys().last();
        EXPECT_EQ(server.Act(key, QString::fromLatin1(c.action), c.lines, c.payload.toUtf8()).status, 1);
        int documents = 0;
        server.WithStore([&](TestServer::ServerStore& s) { documents = s.Root().Child(u"documents"_s).ChildCount(); });
        XmlElement stored = Stored("documents", 100);

        server.ClearLog();
        conflictBoxes.clear();
        EXPECT_NE(Save(editor), 0);
        EXPECT_EQ(errorBoxes, c.errors);
        EXPECT_EQ(conflictBoxes, c.boxes);
        EXPECT_FALSE(Actions().contains(u"writeDocument"_s)) << Actions().join(u' ').toStdString();
        EXPECT_FALSE(Actions().contains(u"createDocument"_s));
        EXPECT_EQ(Stored("documents", 100).Child(u"fields"_s).ChildText("title"),
                  stored.Child(u"fields"_s).ChildText("title"))
            << "nothing written into it";
        int now = 0;
        server.WithStore([&](TestServer::ServerStore& s) { now = s.Root().Child(u"documents"_s).ChildCount(); });
        EXPECT_EQ(now, documents) << "nothing made anew";
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(title->text(), u"Mine"_s);
        EXPECT_TRUE(LockKey().isEmpty()) << "no lock kept on it";

        // A second try says the same and writes nothing either.
        errorBoxes.clear();
        conflictBoxes.clear();
        EXPECT_NE(Save(editor), 0);
        EXPECT_EQ(errorBoxes, c.errors);
        EXPECT_EQ(conflictBoxes, c.boxes);
        EXPECT_EQ(Stored("documents", 100).Child(u"fields"_s).ChildText("title"),
                  stored.Child(u"fields"_s).ChildText("title"));
        EndEditor(editor, false);
        frame.reset();
        // Back where it was for the next case.
        OtherHand("documents", 100, QString(), [](XmlElement& d) {
            d.RemoveChildren(u"deleted"_s);
            d.Set(u"parent"_s, u"2"_s);
        });
    }
}

// The content template a document's form comes from, designed in the
// content editor: held under the same lock rules as a document.
TEST_F(ReloginTest, AContentTemplateDesignedAcrossANewLoginIsTakenAnewOrNotWrittenOver)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed by another" : "the key expired");
        OpenWindow();
        ASSERT_TRUE(frame->Editors().EditContentTemplate(false, ServerKey(100)));
        ASSERT_EQ(frame->Editors().Count(), 1);
        const BusHandle editor = frame->Editors().Handles().front();
        ASSERT_EQ(frame->Editors().Find(editor)->templateMode, 1);
        const QString before = Stored("templates", 21).ChildText("text");
        XmlElement designed(before);
        designed.Set(u"note"_s, u"designed before the key ended"_s);
        server.ExpireAllSessions();
        if (changed)
            OtherHand("templates", 21, QString(), [](XmlElement& t) { t.Set(u"text"_s, u"<root><0/></root>"_s); });
        server.ClearLog();

        DataStruct save = MakeCommand(u"VellamorSaveTemplate");
        save.handle = editor;
        save.payload = &designed;
        DataStruct reply = Bus::FreshReply();
        HostBus::BusSend(frame->OwnHandle(), &save, &reply);
        if (changed) {
            EXPECT_NE(reply.value, 1);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(conflictBoxes,
                      QStringList{u"template_changed_meanwhile|=<root><0/></root>>"_s + designed.ToString()})
                << "the box names the template's text, the server's and the designed";
            EXPECT_EQ(Stored("templates", 21).ChildText("text"), u"<root><0/></root>"_s);
            EXPECT_TRUE(Stored("templates", 21).ChildText("blockId").isEmpty()) << "its new lock given back";
            // Put back for the form of the documents of its type.
            OtherHand("templates", 21, QString(), [&](XmlElement& t) { t.Set(u"text"_s, before); });
        } else {
            EXPECT_EQ(reply.value, 1) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(Actions(), SaveAfter(KeyEnd::Expired, u"readContentTemplate"_s, u"writeContentTemplate"_s,
                                           {u"readContentTemplate"_s}))
                << Actions().join(u' ').toStdString();
            EXPECT_EQ(Stored("templates", 21).ChildText("text"), designed.ToString());
            EXPECT_EQ(Stored("templates", 21).ChildText("blockKey"), NewestKey());
        }
        server.ClearLog();
        errorBoxes.clear();
        EndEditor(editor, false);
        EXPECT_EQ(Actions(), changed ? QStringList() : QStringList{u"unblock"_s}) << Actions().join(u' ').toStdString();
        EXPECT_TRUE(errorBoxes.isEmpty()) << "no box for a lock there is none of";
        EXPECT_TRUE(Stored("templates", 21).ChildText("blockId").isEmpty());
        frame.reset();
    }
}

// ---------------------------------------------------------------- the window's other writes

// Another connection to the same server: a paste from its window is a paste
// from another connection.
const QString kOtherConnection = u"0d1e2f3a-4b5c-4d6e-8f70-8192a3b4c5d6"_s;

// The window's writes that are not the editor's, over the document its
// editor holds: each goes through after the key ended, because the editor
// took its document over as the session logged in again — its old lock
// given back by its id, the document taken anew under the new key — before
// the request that met the ended key went out again. The editor keeps the
// document. Its next save checks the server's copy: after a status change it
// writes at once; after a write that changed what the editor shows (the name,
// the fields, the folder) it names that in the box first, and the user's
// Overwrite writes the typed title.
TEST_F(ReloginTest, TheWindowsOwnWritesOfADocumentItsEditorHoldsAreNotKeptOutByTheOldLock)
{
    // Document 100 carries a code, which 799 of Contacts shares; both
    // statuses are open to it.
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& d : s.Root().Child(u"documents"_s).children)
            if (d.ChildText("id") == u"100") {
                d.Set(u"code"_s, u"welcome"_s);
                d.Set(u"validStatuses"_s, u"1060,1061"_s);
            }
        s.Root()
            .Child(u"documents"_s)
            .AddChild(XmlElement(
                u"<document><id>799</id><parent>3</parent><type>article</type><status>1060</status>"
                u"<name>Pasted welcome</name><code>welcome</code><fields><title>Pasted</title></fields></document>"_s));
    });
    {
        XmlElement list;
        list.SetName(ConnectionKeys::kSessions);
        for (const QString& id : {kConnectionId, kOtherConnection}) {
            ConnectionRecord r;
            r.host = Host();
            r.path = server.ScriptPath();
            r.login = u"admin"_s;
            r.id = id;
            list.AddChild(r.ToElement());
        }
        Main::LocalDataSetValue(LocalDataStore::kLocalData, ConnectionKeys::kConnections, list.ToString());
    }
    const auto front = [this] {
        frame->activateWindow();
        QApplication::setActiveWindow(frame.get());
    };
    struct Write {
        const char* what;
        QString action;  // its request; the one answered -3 once
        std::function<void()> run;
        std::function<bool()> done;  // the store shows it
        bool shown = true;           // it changed what the editor shows
    };
    const Write writes[] = {
        {"the properties of the document", u"writeDocument"_s,
         [this] {
             AnswerWith([](QDialog* d) {
                 if (!dynamic_cast<DocumentTypeEdit*>(d)) return int(IDCANCEL);
                 ModalSeam::SetControlText(d, DocumentTypeEdit::kName, u"Renamed"_s);
                 return ModalSeam::PressButton(d, IDOK);
             });
             EXPECT_TRUE(frame->Properties().EditFolderProperties(ServerKey(100), ServerKey(2)));
         },
         [this] { return Stored("documents", 100).ChildText("name") == u"Renamed"; }},
        {"its status changed", u"setDocumentStatus"_s,
         [this] {
             AnswerWith([](QDialog* d) {
                 if (!dynamic_cast<CDocumentStatusChange*>(d)) return int(IDCANCEL);
                 ModalSeam::SelectControlItem(d, 1029, 2);
                 return ModalSeam::PressButton(d, IDOK);
             });
             EXPECT_TRUE(frame->MoveStatus().ChangeStatus(100));
         },
         [this] { return Stored("documents", 100).ChildText("status") == u"1061"; }, false},
        {"moved", u"moveDocumentExt"_s,
         [this, front] {
             front();
             Choose({ServerKey(100)});
             AnswerWith([](QDialog* d) {
                 auto* move = dynamic_cast<CMoveDocuments*>(d);
                 if (!move) return int(IDCANCEL);
                 move->target = ServerKey(3);
                 return int(IDOK);
             });
             EXPECT_TRUE(frame->MoveStatus().OnDocumentMove());
         },
         [this] { return Stored("documents", 100).ChildText("parent") == u"3"; }},
        {"replaced by a paste from another connection", u"writeDocument"_s,
         [this, front] {
             front();
             ClipboardData::Put({QString(),
                                 u"<root><server>%1</server><data><row><id>799</id><folder>0</folder>"
                                 u"</row></data></root>"_s.arg(kOtherConnection)
                                     .toUtf8()});
             ChosenDocuments* list = Choose({});
             list->SetFolder(ServerKey(2), XmlElement(), 0);
             AnswerWith([](QDialog* d) {
                 if (!dynamic_cast<CDocumentCopyConflict*>(d)) return int(IDOK);
                 return ModalSeam::PressButton(d, IDOK);  // replace
             });
             frame->OnCommand(CChildFrame::CmdPaste);
         },
         [this] { return Stored("documents", 100).ChildText("name") == u"Pasted welcome"; }},
    };
    const XmlElement seeded = Stored("documents", 100);
    for (const Write& w : writes) {
        for (const EndCase& c : kEnds) {
            SCOPED_TRACE(std::string(w.what) + ", " + c.what);
            server.WithStore([&](TestServer::ServerStore& s) {
                for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                    if (d.ChildText("id") == u"100") d = seeded;
            });
            auto [editor, title, firstLock] = OpenAndType(u"Typed before the key ended"_s);
            ASSERT_TRUE(title);

            EndKey(c.end, w.action);
            w.run();
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_TRUE(w.done()) << Actions().join(u' ').toStdString();
            EXPECT_EQ(Logged(u"unblock"_s).Value(u"blockId"_s), QString::number(firstLock))
                << "the old lock given back by its id";
            EXPECT_EQ(LockKey(), WindowKey()) << "the editor holds the document under the new key";
            EXPECT_EQ(Stored("documents", 100).ChildText("blockId"),
                      QString::number(frame->Editors().Find(editor)->blockId));

            Type(title, u"Saved after"_s);
            server.ClearLog();
            AnswerDialogs();
            conflictBoxes.clear();
            conflictAnswer = CConflictBox::kOverwrite;
            EXPECT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(conflictBoxes.size(), w.shown ? 1 : 0) << conflictBoxes.join(u',').toStdString();
            const QStringList checked =
                w.shown ? QStringList{u"readDocument"_s, u"unblock"_s, u"readContentTemplateExt"_s, u"writeDocument"_s}
                        : QStringList{u"readDocument"_s, u"writeDocument"_s};
            EXPECT_EQ(Actions(), checked);
            EXPECT_EQ(StoredTitle(100), u"Saved after"_s);
            EndEditor(editor, false);
            frame.reset();
        }
    }
}

// The editor finds, as it takes the document over, that another changed it
// meanwhile: the window's write goes through (the editor gave its lock back),
// and the editor, as at its own save, writes nothing over the other's version
// and keeps the user's text.
TEST_F(ReloginTest, AnEditorWhoseDocumentChangedMeanwhileLetsTheWindowsWriteThroughAndSaysSoAtItsSave)
{
    OpenWindow();
    QPointer<QLineEdit> title;
    const BusHandle editor = OpenDocument(100, title, StoredTitle(100));
    ASSERT_TRUE(title);
    Type(title, u"Mine"_s);
    server.ExpireAllSessions();
    OtherHand("documents", 100, QString(), [](XmlElement& d) { d.Child(u"fields"_s).Set(u"title"_s, u"Theirs"_s); });

    AnswerWith([](QDialog* d) {
        if (!dynamic_cast<DocumentTypeEdit*>(d)) return int(IDCANCEL);
        ModalSeam::SetControlText(d, DocumentTypeEdit::kName, u"Renamed"_s);
        return ModalSeam::PressButton(d, IDOK);
    });
    EXPECT_TRUE(frame->Properties().EditFolderProperties(ServerKey(100), ServerKey(2)));
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(Stored("documents", 100).ChildText("name"), u"Renamed"_s);
    EXPECT_TRUE(LockKey().isEmpty()) << "the editor keeps no lock on another's version";

    server.ClearLog();
    EXPECT_NE(Save(editor), 0);
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(conflictBoxes, QStringList{u"document_changed_meanwhile|_name=Renamed>-|title=Theirs>Mine"_s});
    EXPECT_EQ(Actions(), (QStringList{u"readContentTemplateExt"_s, u"readDocument"_s, u"unblock"_s}))
        << "checked, nothing written, no lock kept";
    EXPECT_EQ(StoredTitle(100), u"Theirs"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), u"Mine"_s);
    EndEditor(editor, false);
}

// A login that a request on another thread ran (a list's, the keep-alive's):
// the editors take their documents over on the window's thread, soon after.
TEST_F(ReloginTest, ALoginOnAnotherThreadTakesTheOldLocksOverOnTheWindowsThread)
{
    OpenWindow();
    QPointer<QLineEdit> title;
    const BusHandle editor = OpenDocument(100, title, StoredTitle(100));
    ASSERT_TRUE(title);
    const int firstLock = frame->Editors().Find(editor)->blockId;
    server.ExpireAllSessions();
    server.ClearLog();
    std::thread reader([session = frame->Session().Handle()] {
        QString text;
        Main::SessionRequest(session, u"ReadDocument", 200, 0, text);
    });
    reader.join();
    EXPECT_TRUE(WaitFor([&] { return LockKey() == WindowKey(); })) << Actions().join(u' ').toStdString();
    EXPECT_EQ(Logged(u"unblock"_s).Value(u"blockId"_s), QString::number(firstLock));

    Type(title, u"Saved after"_s);
    server.ClearLog();
    EXPECT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(Actions(), (QStringList{u"readDocument"_s, u"writeDocument"_s}));
    EndEditor(editor, false);
}

// ---------------------------------------------------------------- the text editor

TEST_F(ReloginTest, ADesignTemplateEditedAcrossANewLoginIsTakenAnewAndSaved)
{
    for (const EndCase& c : kEnds) {
        SCOPED_TRACE(c.what);
        OpenWindow();
        ASSERT_TRUE(frame->TextEditors().Open(600, 0));
        ASSERT_EQ(frame->TextEditors().Count(), 1);
        server.ClearLog();
        const BusHandle editor = frame->TextEditors().Handles().front();
        const TextEditSessions::Session* s = frame->TextEditors().Find(editor);
        QPlainTextEdit* text = s->window->findChild<QPlainTextEdit*>();
        ASSERT_TRUE(text);
        const int firstLock = s->blockId;
        text->setPlainText(u"<html>typed before the key ended</html>"_s);
        text->document()->setModified(true);

        EndKey(c.end, u"writeDesignTemplate"_s);
        QAction* save = SaveAction(s);
        ASSERT_TRUE(save);
        save->trigger();
        EXPECT_EQ(Actions(),
                  SaveAfter(c.end, u"readDesignTemplate"_s, u"writeDesignTemplate"_s, {u"readDesignTemplate"_s}))
            << Actions().join(u' ').toStdString();
        EXPECT_EQ(Logged(u"unblock"_s).Value(u"blockId"_s), QString::number(firstLock));
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        EXPECT_FALSE(text->document()->isModified()) << "saved";
        EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"<html>typed before the key ended</html>"_s);
        EXPECT_EQ(Stored("templates", 110).ChildText("blockKey"), NewestKey());

        text->setPlainText(u"<html>saved again</html>"_s);
        server.ClearLog();
        save->trigger();
        EXPECT_EQ(Actions(), (QStringList{u"readDesignTemplate"_s, u"writeDesignTemplate"_s}));
        EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"<html>saved again</html>"_s);
        server.ClearLog();
        EndEditor(editor, true);
        EXPECT_EQ(Actions(), QStringList{u"unblock"_s});
        EXPECT_TRUE(Stored("templates", 110).ChildText("blockId").isEmpty());
        frame.reset();
    }
}

// A design template is one text: "a field the holder wrote" is a text it
// saved before the key ended, "one it never wrote" the text as it opened.
TEST_F(ReloginTest, ADesignTemplateSavedAfterANewLoginNeverWritesOverAnotherSessionsChange)
{
    for (const MeanwhileCase& c : kMeanwhile) {
        SCOPED_TRACE(c.what);
        OpenWindow();
        ASSERT_TRUE(frame->TextEditors().Open(600, 0));
        ASSERT_EQ(frame->TextEditors().Count(), 1);
        const BusHandle editor = frame->TextEditors().Handles().front();
        const TextEditSessions::Session* s = frame->TextEditors().Find(editor);
        QPlainTextEdit* text = s->window->findChild<QPlainTextEdit*>();
        ASSERT_TRUE(text);
        QAction* save = SaveAction(s);
        ASSERT_TRUE(save);
        if (c.change != Change::NeverWritten) {
            text->setPlainText(u"<html>mine before</html>"_s);
            save->trigger();
            ASSERT_EQ(Stored("templates", 110).ChildText("text"), u"<html>mine before</html>"_s);
        }
        const QString before = Stored("templates", 110).ChildText("text");
        server.ExpireAllSessions();
        const QString theirs = c.change == Change::Nothing ? QString() : u"<html>theirs</html>"_s;
        EXPECT_EQ(OtherSession(server, c.way, u"readDesignTemplate"_s, {{u"block"_s, u"yes"_s}}, 110,
                               u"writeDesignTemplate"_s, theirs),
                  c.way != Way::AnotherUser);

        text->setPlainText(u"<html>mine after</html>"_s);
        text->document()->setModified(true);
        errorBoxes.clear();
        conflictBoxes.clear();
        save->trigger();
        if (c.written) {
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_TRUE(conflictBoxes.isEmpty()) << conflictBoxes.join(u',').toStdString();
            EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"<html>mine after</html>"_s);
            EXPECT_FALSE(text->document()->isModified()) << "saved";
        } else {
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(conflictBoxes,
                      QStringList{u"template_changed_meanwhile|=<html>theirs</html>><html>mine after</html>"_s});
            EXPECT_EQ(Stored("templates", 110).ChildText("text"), theirs) << "nothing written over it";
            EXPECT_TRUE(Stored("templates", 110).ChildText("blockId").isEmpty()) << "no lock kept on it";
            EXPECT_EQ(text->toPlainText(), u"<html>mine after</html>"_s) << "the user's text is kept";
            EXPECT_TRUE(text->document()->isModified());
        }
        EndEditor(editor, true);
        frame.reset();
        OtherHand("templates", 110, QString(), [&](XmlElement& t) { t.Set(u"text"_s, before); });
    }
}

TEST_F(ReloginTest, ADesignTemplateAnotherChangedMeanwhileIsNotWrittenOver)
{
    OpenWindow();
    ASSERT_TRUE(frame->TextEditors().Open(600, 0));
    ASSERT_EQ(frame->TextEditors().Count(), 1);
    const BusHandle editor = frame->TextEditors().Handles().front();
    const TextEditSessions::Session* s = frame->TextEditors().Find(editor);
    QPlainTextEdit* text = s->window->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(text);
    text->setPlainText(u"<html>mine</html>"_s);
    text->document()->setModified(true);
    server.ExpireAllSessions();
    OtherHand("templates", 110, QString(), [](XmlElement& t) { t.Set(u"text"_s, u"<html>theirs</html>"_s); });

    QAction* save = SaveAction(s);
    ASSERT_TRUE(save);
    save->trigger();
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    EXPECT_EQ(conflictBoxes, QStringList{u"template_changed_meanwhile|=<html>theirs</html>><html>mine</html>"_s});
    EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"<html>theirs</html>"_s);
    EXPECT_TRUE(Stored("templates", 110).ChildText("blockId").isEmpty()) << "its new lock given back";
    EXPECT_EQ(text->toPlainText(), u"<html>mine</html>"_s) << "the user's text is kept";
    EXPECT_TRUE(text->document()->isModified());
    server.ClearLog();
    EndEditor(editor, true);
    EXPECT_EQ(Requests(), 0) << "no lock left to give back";
}

}  // namespace
