// What the window holds open for editing across requests, when its session
// logs in again in the meantime: the built content editor (a document) and
// the built text editor (a design template) against the fake server, whose
// locks belong to the key that took them. A save after the key ended takes
// the object anew under the new key and writes; a save never writes over a
// copy another changed meanwhile, and the user's text stays in the editor.
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/frame/parts/TextEditSessions.h"
#include "Main/server/ServerScripts.h"
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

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

class ReloginTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
        textEdit = std::make_unique<LoadedModule>(QStringLiteral("TextEdit.so"));
        ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
        ASSERT_NE(HostBus::BusFind(u"TextEdit"), 0u);
    }
    void TearDown() override
    {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameOnBus::TearDown();
        textEdit.reset();
        vellamor.reset();
    }
    void OpenWindow()
    {
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << " / " << errorBoxes.join(u',').toStdString();
        ClearRecords();
    }
    void ClearRecords()
    {
        ModalSeam::ClearShown();
        server.ClearLog();
        errorBoxes.clear();
    }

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
            server.ClearLog();
            break;
        }
    }
    // What the save sends: the write meeting the ended key and the session's
    // login (unless a login ran before) — the write is not repeated under the
    // new key —, then the old lock given back, the object taken anew and written.
    static QStringList SaveAfter(KeyEnd end, const QString& write, const QString& take)
    {
        const QStringList retaken{u"unblock"_s, take, write};
        if (end == KeyEnd::LoggedInFirst) return retaken;
        return QStringList{write, u"challenge"_s, u"login"_s} + retaken;
    }

    // The store's own view of an object, read without a request.
    XmlElement Stored(const char* list, int id)
    {
        XmlElement found;
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const XmlElement& e : s.Root().Child(QString::fromLatin1(list)).children)
                if (e.ChildText("id").toInt() == id) found = e;
        });
        return found;
    }
    QString StoredTitle(int id) { return Stored("documents", id).Child(u"fields"_s).ChildText("title"); }
    // Someone else's hand on an object: its lock set to another user's (or
    // cleared), and change run over it.
    void OtherHand(const char* list, int id, const QString& login, const std::function<void(XmlElement&)>& change)
    {
        server.WithStore([&](TestServer::ServerStore& s) {
            for (XmlElement& e : s.Root().Child(QString::fromLatin1(list)).children) {
                if (e.ChildText("id").toInt() != id) continue;
                for (const char* name : {"blockId", "blockKey", "blockLogin"})
                    e.RemoveChildren(QString::fromLatin1(name));
                if (!login.isEmpty()) {
                    e.Set(u"blockId"_s, u"999"_s);
                    e.Set(u"blockKey"_s, u"another-session"_s);
                    e.Set(u"blockLogin"_s, login);
                }
                if (change) change(e);
            }
        });
    }
    // The admin's newest key: the one the window logged in with last.
    QString NewestKey() const { return server.SessionKeys().last(); }

    // The content editor of document id, opened; its title field.
    BusHandle OpenDocument(int id, QPointer<QLineEdit>& title, const QString& shown)
    {
        EXPECT_EQ(frame->Editors().OpenDocument(0, ServerKey(id), DocumentKey()), ContentEditorSessions::Handled);
        if (frame->Editors().Count() != 1) return 0;
        const BusHandle handle = frame->Editors().Handles().front();
        if (QWidget* window = frame->Editors().Find(handle)->window)
            for (QLineEdit* e : window->findChildren<QLineEdit*>())
                if (e->text() == shown) title = e;
        return handle;
    }
    static void Type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // The editor's "Save": 0 when saved.
    static int Save(BusHandle editor)
    {
        DataStruct save = MakeCommand(u"Save");
        DataStruct reply = save;
        reply.value = -1;
        HostBus::BusSend(editor, &save, &reply);
        return reply.value;
    }
    // The text editor's "Save".
    static QAction* SaveAction(const TextEditSessions::Session* s)
    {
        if (!s || !s->window) return nullptr;
        for (QAction* a : s->window->actions())
            if (a->shortcut() == QKeySequence::Save) return a;
        return nullptr;
    }
    // The first logged request of that action.
    TestServer::LoggedRequest Logged(const QString& action) const
    {
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == action) return r;
        return {};
    }
    // Ends an editor without asking (its owner goes).
    void EndEditor(BusHandle editor, bool text)
    {
        QPointer<QWidget> window =
            text ? frame->TextEditors().Find(editor)->window : frame->Editors().Find(editor)->window;
        if (text)
            frame->TextEditors().Exit(editor, true);
        else
            frame->Editors().Exit(editor, true, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window.data();
    }

    std::unique_ptr<LoadedModule> vellamor, textEdit;
    std::unique_ptr<CChildFrame> frame;
};

// ---------------------------------------------------------------- the content editor

TEST_F(ReloginTest, ADocumentEditedAcrossANewLoginIsTakenAnewAndSaved)
{
    for (const EndCase& c : kEnds) {
        SCOPED_TRACE(c.what);
        OpenWindow();
        QPointer<QLineEdit> title;
        const BusHandle editor = OpenDocument(100, title, StoredTitle(100));
        ASSERT_TRUE(title);
        const int firstLock = frame->Editors().Find(editor)->blockId;
        Type(title, u"Typed before the key ended"_s);
        server.ClearLog();

        EndKey(c.end, u"writeDocument"_s);
        EXPECT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(Actions(), SaveAfter(c.end, u"writeDocument"_s, u"readContentTemplateExt"_s))
            << Actions().join(u' ').toStdString();
        EXPECT_EQ(Logged(u"unblock"_s).Value(u"blockId"_s), QString::number(firstLock))
            << "the old lock is given back by its id";
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        EXPECT_EQ(StoredTitle(100), u"Typed before the key ended"_s);

        // The lock is the new key's now: the next save is a plain write, and
        // another user is still kept out in the admin's name.
        const XmlElement locked = Stored("documents", 100);
        EXPECT_EQ(locked.ChildText("blockKey"), NewestKey());
        EXPECT_EQ(locked.ChildText("blockLogin"), u"admin"_s);
        EXPECT_EQ(locked.ChildText("blockId"), QString::number(frame->Editors().Find(editor)->blockId));
        Type(title, u"Saved again"_s);
        server.ClearLog();
        EXPECT_EQ(Save(editor), 0);
        EXPECT_EQ(Actions(), QStringList{u"writeDocument"_s});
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
// it; the user is told, and what they typed stays in the editor.
TEST_F(ReloginTest, ADocumentAnotherChangedOrHoldsMeanwhileIsNotWrittenOver)
{
    struct Case {
        const char* what;
        const char* holder;  // who locks it now; "" nobody
        const char* title;   // what the other left in it; "" the title as it was
        QString says;
    };
    // clang-format off
    const Case cases[] = {
        {"changed by another",      "",       "Their title", u"error_document_save|document_changed_meanwhile"_s},
        {"locked by another",       "editor", "",            u"error_document_save|The document is being edited by Editor (editor)."_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWindow();
        const QString theirs = *c.title ? QString::fromLatin1(c.title) : StoredTitle(100);
        QPointer<QLineEdit> title;
        const BusHandle editor = OpenDocument(100, title, StoredTitle(100));
        ASSERT_TRUE(title);
        Type(title, u"Mine"_s);
        server.ExpireAllSessions();
        OtherHand("documents", 100, QString::fromLatin1(c.holder),
                  [&](XmlElement& d) { d.Child(u"fields"_s).Set(u"title"_s, theirs); });

        EXPECT_NE(Save(editor), 0) << "not saved";
        EXPECT_EQ(errorBoxes, QStringList{c.says});
        EXPECT_EQ(StoredTitle(100), theirs) << "nothing written over it";
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->isVisible()) << "the editor stays open";
        EXPECT_EQ(title->text(), u"Mine"_s) << "the user's text is kept";

        errorBoxes.clear();
        server.ClearLog();
        if (*c.holder) {
            // The other user gives it back unchanged: the next save takes it and writes.
            OtherHand("documents", 100, QString(), {});
            EXPECT_EQ(Save(editor), 0) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(Actions(), (QStringList{u"readContentTemplateExt"_s, u"writeDocument"_s}));
            EXPECT_EQ(StoredTitle(100), u"Mine"_s);
            EXPECT_EQ(Stored("documents", 100).ChildText("blockKey"), NewestKey());
        } else {
            // Another version: never written from this editor, nor locked by it.
            EXPECT_TRUE(Stored("documents", 100).ChildText("blockId").isEmpty()) << "its new lock given back";
            EXPECT_NE(Save(editor), 0);
            EXPECT_EQ(errorBoxes, QStringList{c.says});
            EXPECT_EQ(Requests(), 0) << "nothing sent for it again";
            EXPECT_EQ(StoredTitle(100), theirs);
            EndEditor(editor, false);
            EXPECT_EQ(Requests(), 0) << "no lock left to give back";
            frame.reset();
            continue;
        }
        EndEditor(editor, false);
        frame.reset();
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
            EXPECT_EQ(errorBoxes, QStringList{u"error_template_save|document_changed_meanwhile"_s});
            EXPECT_EQ(Stored("templates", 21).ChildText("text"), u"<root><0/></root>"_s);
            EXPECT_TRUE(Stored("templates", 21).ChildText("blockId").isEmpty()) << "its new lock given back";
            // Put back for the form of the documents of its type.
            OtherHand("templates", 21, QString(), [&](XmlElement& t) { t.Set(u"text"_s, before); });
        } else {
            EXPECT_EQ(reply.value, 1) << errorBoxes.join(u',').toStdString();
            EXPECT_EQ(Actions(), SaveAfter(KeyEnd::Expired, u"writeContentTemplate"_s, u"readContentTemplate"_s))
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
        EXPECT_EQ(Actions(), SaveAfter(c.end, u"writeDesignTemplate"_s, u"readDesignTemplate"_s))
            << Actions().join(u' ').toStdString();
        EXPECT_EQ(Logged(u"unblock"_s).Value(u"blockId"_s), QString::number(firstLock));
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        EXPECT_FALSE(text->document()->isModified()) << "saved";
        EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"<html>typed before the key ended</html>"_s);
        EXPECT_EQ(Stored("templates", 110).ChildText("blockKey"), NewestKey());

        text->setPlainText(u"<html>saved again</html>"_s);
        server.ClearLog();
        save->trigger();
        EXPECT_EQ(Actions(), QStringList{u"writeDesignTemplate"_s});
        EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"<html>saved again</html>"_s);
        server.ClearLog();
        EndEditor(editor, true);
        EXPECT_EQ(Actions(), QStringList{u"unblock"_s});
        EXPECT_TRUE(Stored("templates", 110).ChildText("blockId").isEmpty());
        frame.reset();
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
    EXPECT_EQ(errorBoxes, QStringList{u"error_design_template_save|document_changed_meanwhile"_s});
    EXPECT_EQ(Stored("templates", 110).ChildText("text"), u"<html>theirs</html>"_s);
    EXPECT_TRUE(Stored("templates", 110).ChildText("blockId").isEmpty()) << "its new lock given back";
    EXPECT_EQ(text->toPlainText(), u"<html>mine</html>"_s) << "the user's text is kept";
    EXPECT_TRUE(text->document()->isModified());
    server.ClearLog();
    EndEditor(editor, true);
    EXPECT_EQ(Requests(), 0) << "no lock left to give back";
}

}  // namespace
