#pragma once
// A logged-in window with the built Vellamor.so and TextEdit.so, for tests of
// what the window holds open for editing: the content editor of a document,
// the text editor of a design template, the store as the fake server keeps
// them, and the editors' saves and ends.
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/frame/parts/TextEditSessions.h"
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace FrameTest {
using namespace Qt::StringLiterals;

class HeldEditorsTest : public WindowOnBus {
protected:
    void SetUp() override
    {
        WindowOnBus::SetUp();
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
        WindowOnBus::TearDown();
        textEdit.reset();
        vellamor.reset();
    }
    // Every dialog answered by handler, the logins with the password, the
    // error boxes recorded, the conflict boxes answered as AnswerDialogs does.
    void AnswerWith(std::function<int(QDialog*)> handler)
    {
        ModalSeam::SetResponder([this, handler](ModalRequest& r) {
            if (KeptErrorBox(r)) return int(IDOK);
            if (int answer = 0; AnsweredConflict(r, answer)) return answer;
            if (r.kind == kLoginDialog) {
                ModalSeam::SetControlText(r.dialog, kLoginPassword, QStringLiteral("admin"));
                return ModalSeam::PressButton(r.dialog, IDOK);
            }
            return r.dialog ? handler(r.dialog) : int(IDOK);
        });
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
    // The key the window's session holds now.
    QString WindowKey() const
    {
        QString key;
        DataStruct ask = MakeCommand(u"GetUserKey");
        ask.payload = &key;
        HostBus::BusSend(frame->Session().Handle(), &ask, nullptr);
        return key;
    }
    // Document 100's lock as the store holds it.
    QString LockKey(int id = 100) { return Stored("documents", id).ChildText("blockKey"); }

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
    // The window opened afresh with document 100 in its editor, typed into
    // its title, the log cleared: the editor, the title, the open's lock.
    struct Edited {
        BusHandle editor = 0;
        QPointer<QLineEdit> title;
        int firstLock = 0;
    };
    Edited OpenAndType(const QString& typed)
    {
        OpenWindow();
        Edited e;
        e.editor = OpenDocument(100, e.title, StoredTitle(100));
        if (!e.title) return e;
        e.firstLock = frame->Editors().Find(e.editor)->blockId;
        Type(e.title, typed);
        server.ClearLog();
        return e;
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
};

}  // namespace FrameTest
