// The design template editors of a logged-in window against the fake server,
// with the built TextEdit.so: reading with the lock, the editor set up, its
// save, publish and exit reports, the window's close and destruction, and the
// lock given back whenever no editor holds it.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/support/ShotReport.h"
#include "tests/Main/frame/HostileReplies.h"
#include "Main/frame/parts/TextEditSessions.h"
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

using namespace FrameTest;

namespace {

class Requester : public ListenCom {
public:
    Requester() : ListenCom(QStringLiteral("Requester")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        heard << in->Command() + u':' + QString::number(in->key.id);
        return 1;
    }
    QStringList heard;
};

const QString kPageTemplateStart = QStringLiteral("<html>");

class TextEditSessionTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        if (withModule) textEdit = std::make_unique<LoadedModule>(QStringLiteral("TextEdit.so"));
        system->translations[QStringLiteral("document_template")] = QStringLiteral("Template");
        requester.moduleHandle = HostBus::BusRegister(u"Requester", &requester);
    }
    void TearDown() override
    {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameOnBus::TearDown();
        textEdit.reset();
    }
    void OpenWindow(int serverVersion = 106)
    {
        server.SetServerInfo({serverVersion, 1000, QString()});
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString() << " / " << errorBoxes.join(u',').toStdString();
        ModalSeam::ClearShown();
        server.ClearLog();
        errorBoxes.clear();
    }
    TextEditSessions& Editors() { return frame->TextEditors(); }
    BusHandle Req() const { return requester.moduleHandle; }

    const TextEditSessions::Session* Only()
    {
        const std::vector<BusHandle> handles = Editors().Handles();
        return handles.size() == 1 ? Editors().Find(handles[0]) : nullptr;
    }
    static QPlainTextEdit* TextOf(const TextEditSessions::Session* s)
    {
        return s && s->window ? s->window->findChild<QPlainTextEdit*>() : nullptr;
    }
    static QAction* Action(const TextEditSessions::Session* s, const QKeySequence& keys)
    {
        if (!s || !s->window) return nullptr;
        for (QAction* a : s->window->actions())
            if (a->shortcut() == keys) return a;
        return nullptr;
    }
    // Every logged request of the action, as "id/blockId".
    QStringList Logged(const char* action) const
    {
        QStringList found;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == QLatin1String(action))
                found << r.Value(QStringLiteral("id")) + u'/' + r.Value(QStringLiteral("blockId"));
        return found;
    }

    bool withModule = true;
    Requester requester;
    std::unique_ptr<LoadedModule> textEdit;
    std::unique_ptr<CChildFrame> frame;
};

class TextEditWithoutModule : public TextEditSessionTest {
protected:
    TextEditWithoutModule() { withModule = false; }
};

// ---------------------------------------------------------------- opening

TEST_F(TextEditSessionTest, OpensTheDesignTemplateOfADocumentWithTheLock)
{
    // clang-format off
    struct Case { int version; QStringList firstReads; };
    const Case cases[] = {
        {104, {QStringLiteral("readDocument")}},
        {105, {QStringLiteral("getTemplateData")}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        OpenWindow(c.version);
        EXPECT_TRUE(Editors().Open(600, Req()));
        EXPECT_EQ(Actions(), c.firstReads + QStringList{QStringLiteral("readDesignTemplate")});
        EXPECT_EQ(server.Log().back().Value(QStringLiteral("id")), QStringLiteral("110"));
        EXPECT_EQ(server.Log().back().Value(QStringLiteral("block")), QStringLiteral("yes"));
        const TextEditSessions::Session* s = Only();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->documentKey.id, 110);
        EXPECT_EQ(s->documentId, 600);
        EXPECT_NE(s->blockId, 0);
        EXPECT_EQ(s->refreshTarget, Req());
        ASSERT_NE(TextOf(s), nullptr);
        EXPECT_TRUE(TextOf(s)->toPlainText().startsWith(kPageTemplateStart));
        EXPECT_EQ(s->window->windowTitle(), QStringLiteral("Template \"Text page\" "));
        QAction* publish = Action(s, QKeySequence(Qt::CTRL | Qt::Key_P));
        ASSERT_NE(publish, nullptr);
        EXPECT_TRUE(publish->isEnabled());  // publishing allowed

        // A document of the same template: the window is fronted, only the first read goes.
        server.ClearLog();
        EXPECT_FALSE(Editors().Open(601, Req()));
        EXPECT_EQ(Actions(), c.firstReads);
        EXPECT_EQ(Editors().Count(), 1);
        EXPECT_TRUE(errorBoxes.isEmpty());
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TextEditSessionTest, AnObjectWithoutATemplateIdIsTheTemplateItself)
{
    OpenWindow(105);
    // A template by its own id: the template data names none.
    EXPECT_TRUE(Editors().Open(111, 0));
    EXPECT_EQ(Logged("readDesignTemplate"), QStringList{QStringLiteral("111/")});
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->documentKey.id, 111);
    EXPECT_EQ(TextOf(Only())->toPlainText(), QStringLiteral("<p class=\"footer\"><#_copyright#></p>"));

    // A document whose type names no design template: its own id is asked
    // for, which the server has no template of.
    server.ClearLog();
    EXPECT_FALSE(Editors().Open(602, Req()));
    EXPECT_EQ(Logged("readDesignTemplate"), QStringList{QStringLiteral("602/")});
    EXPECT_EQ(Editors().Count(), 1);
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(Logged("unblock"), QStringList());
}

TEST_F(TextEditSessionTest, AFailedReadShowsTheErrorAndOpensNothing)
{
    // clang-format off
    struct Case { int version; const char* action; };
    const Case cases[] = {{104, "readDocument"}, {106, "readDesignTemplate"}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        OpenWindow(c.version);
        server.EnqueueFor(QString::fromLatin1(c.action),
                          TestServer::ReplyPlan::Status(-2, QStringLiteral("refused here")));
        EXPECT_FALSE(Editors().Open(600, Req()));
        EXPECT_TRUE(Editors().Empty());
        ASSERT_EQ(errorBoxes.size(), 1);
        EXPECT_TRUE(errorBoxes[0].contains(QStringLiteral("refused here")));
        EXPECT_TRUE(Logged("unblock").isEmpty());
        frame.reset();
    }
}

// A template text that came back too big, cut on the wire or broken opens no
// editor, whose save would write the part that came over the whole; one that
// trickles in opens whole. The text is the template's own, not a record: a
// text the server itself cut short cannot be told from a whole one.
TEST_F(TextEditSessionTest, ATemplateThatComesBackBrokenOpensNoEditor)
{
    for (const HostileReply& h : HostileReplies()) {
        if (h.fails && !h.told) continue;
        SCOPED_TRACE(h.name);
        OpenWindow(106);
        AnswerHostile(server, QStringLiteral("readDesignTemplate"), h.plan);
        const bool opened = Editors().Open(600, Req());
        server.SetAction(QStringLiteral("readDesignTemplate"), RealAction(QStringLiteral("readDesignTemplate")));
        EXPECT_EQ(opened, !h.fails) << errorBoxes.join(u',').toStdString();
        if (h.fails) {
            EXPECT_TRUE(Editors().Empty());
            EXPECT_EQ(errorBoxes.size(), 1) << errorBoxes.join(u',').toStdString();
        } else {
            ASSERT_NE(TextOf(Only()), nullptr);
            EXPECT_TRUE(TextOf(Only())->toPlainText().startsWith(kPageTemplateStart));
            EXPECT_TRUE(TextOf(Only())->toPlainText().trimmed().endsWith(u"</html>")) << "the whole text";
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        }
        EXPECT_TRUE(Logged("writeDesignTemplate").isEmpty());
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The server locked the template for a reply that never arrived: the
        // window has no lock id to give back, and a refused read must not
        // free another user's lock. Freed here for the next row.
        server.WithStore([](TestServer::ServerStore& s) {
            for (XmlElement& t : s.Root().Child(QStringLiteral("templates")).children)
                if (t.ChildText(QStringLiteral("id")) == u"110") t.RemoveChildren(QStringLiteral("blockId"));
        });
    }
}

TEST_F(TextEditSessionTest, TheFrameCommandOpensTheDocumentsTemplate)
{
    OpenWindow();
    DataStruct in = MakeCommand(u"EditDesignTemplate");
    in.key = ServerKey(600);
    DataStruct reply = Bus::FreshReply();
    reply.value = 7;
    EXPECT_EQ(HostBus::BusSend(frame->OwnHandle(), &in, &reply), 1);
    EXPECT_EQ(reply.value, 0);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->documentKey.id, 110);
    EXPECT_EQ(Only()->refreshTarget, 0u);
}

// A document whose form has no fields opens as its design template's text,
// owned by whoever asked.
TEST_F(TextEditSessionTest, ADocumentWithoutAFormOpensInTheTextEditor)
{
    OpenWindow();
    EXPECT_EQ(frame->OpenInsert().OpenDocument(Req(), nullptr, 1, ServerKey(600), ServerKey(11)), 1);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->documentKey.id, 110);
    EXPECT_EQ(Only()->refreshTarget, Req());
    EXPECT_TRUE(frame->Editors().Empty());
    // The form's read took the document's lock, and gave it back.
    EXPECT_EQ(Logged("unblock").size(), 1);
}

// The demo's settings objects without a form (a media block, a status, a
// script) open from their folder's list as their own page in the text
// editor, titled by their name; a save keeps the text on the object and
// closing gives its lock back.
TEST_F(TextEditSessionTest, ASettingsObjectWithoutAFormOpensItsPageInTheTextEditor)
{
    OpenWindow();
    struct Case {
        int id, folder;
        const char* name;
        const char* starts;  // the page's text
    };
    const Case cases[] = {{860, 1012, "Note", "<div class=\"note\">"},
                          {1060, 1015, "Draft", ""},
                          {1100, 1019, "Print request", "<html>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        server.ClearLog();
        EXPECT_EQ(frame->OpenInsert().OpenDocument(Req(), nullptr, 1, ServerKey(c.id), ServerKey(c.folder)), 1);
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
        const TextEditSessions::Session* s = Only();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->documentKey.id, c.id);
        ASSERT_NE(TextOf(s), nullptr);
        if (*c.starts) {
            EXPECT_TRUE(TextOf(s)->toPlainText().startsWith(QString::fromUtf8(c.starts)))
                << TextOf(s)->toPlainText().toStdString();
        } else {
            EXPECT_TRUE(TextOf(s)->toPlainText().isEmpty()) << TextOf(s)->toPlainText().toStdString();
        }
        EXPECT_EQ(s->window->windowTitle(), QStringLiteral("Template \"%1\" ").arg(QString::fromUtf8(c.name)));
        const QString page = QStringLiteral("<p>page %1</p>").arg(c.id);
        TextOf(s)->setPlainText(page);
        Action(s, QKeySequence::Save)->trigger();
        EXPECT_TRUE(errorBoxes.isEmpty());
        const QString lock = QStringLiteral("%1/%2").arg(c.id).arg(s->blockId);
        QPointer<QWidget> window = s->window;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Editors().Empty());
        // The form's read is given back as for any document, then the page's lock.
        EXPECT_EQ(Logged("unblock").value(1), lock);
        const std::optional<QString> record = frame->Documents().ReadDocumentText(0, ServerKey(c.id));
        ASSERT_TRUE(record);
        const XmlElement read(*record);
        const XmlElement* stored = read.Find(QStringLiteral("_dtpl"));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->text, page);
    }
}

// ---------------------------------------------------------------- reports

TEST_F(TextEditSessionTest, SavingWritesTheTemplateAndKeepsTheLock)
{
    OpenWindow();
    ASSERT_TRUE(Editors().Open(600, Req()));
    const TextEditSessions::Session* s = Only();
    ASSERT_NE(s, nullptr);
    QAction* save = Action(s, QKeySequence::Save);
    ASSERT_NE(save, nullptr);
    TextOf(s)->setPlainText(QStringLiteral("<html>edited</html>"));
    server.ClearLog();
    save->trigger();
    // The server's copy read first (without its lock), then written.
    ASSERT_EQ(Actions(), (QStringList{QStringLiteral("readDesignTemplate"), QStringLiteral("writeDesignTemplate")}));
    EXPECT_EQ(server.Log().front().Value(QStringLiteral("block")), QStringLiteral("no"));
    const TestServer::LoggedRequest w = server.Log().back();
    EXPECT_EQ(w.Value(QStringLiteral("id")), QStringLiteral("110"));
    EXPECT_EQ(w.Value(QStringLiteral("unblock")), QStringLiteral("no"));
    EXPECT_EQ(QString::fromUtf8(w.request.payload), QStringLiteral("<html>edited</html>"));
    EXPECT_FALSE(TextOf(s)->document()->isModified());
    EXPECT_EQ(requester.heard, QStringList{QStringLiteral("Refresh:0")});
    EXPECT_TRUE(errorBoxes.isEmpty());

    // Refused: the error box with the server's text; the editor keeps its text.
    server.EnqueueFor(QStringLiteral("writeDesignTemplate"),
                      TestServer::ReplyPlan::Status(-2, QStringLiteral("disk full")));
    TextOf(s)->setPlainText(QStringLiteral("<html>again</html>"));
    TextOf(s)->document()->setModified(true);
    save->trigger();
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].contains(QStringLiteral("disk full")));
    EXPECT_TRUE(TextOf(s)->document()->isModified());
    EXPECT_EQ(TextOf(s)->toPlainText(), QStringLiteral("<html>again</html>"));
    EXPECT_TRUE(Logged("unblock").isEmpty());
}

TEST_F(TextEditSessionTest, PublishingPublishesTheDocumentNotTheTemplate)
{
    OpenWindow();
    ASSERT_TRUE(Editors().Open(600, Req()));
    QAction* publish = Action(Only(), QKeySequence(Qt::CTRL | Qt::Key_P));
    ASSERT_NE(publish, nullptr);
    server.ClearLog();
    publish->trigger();
    EXPECT_EQ(Logged("publishDocument"), QStringList{QStringLiteral("600/")});
    EXPECT_TRUE(errorBoxes.isEmpty());

    server.EnqueueFor(QStringLiteral("publishDocument"),
                      TestServer::ReplyPlan::Status(-2, QStringLiteral("no publish")));
    publish->trigger();
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].contains(QStringLiteral("no publish")));
    EXPECT_EQ(Editors().Count(), 1);
}

TEST_F(TextEditSessionTest, ClosingTheEditorGivesTheLockBackAndTellsTheOpener)
{
    OpenWindow();
    ASSERT_TRUE(Editors().Open(600, Req()));
    const int block = Only()->blockId;
    QPointer<QWidget> window = Only()->window;
    server.ClearLog();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Logged("unblock"), QStringList{QStringLiteral("110/") + QString::number(block)});
    EXPECT_EQ(requester.heard, QStringList{QStringLiteral("DoCloseDocument:110")});
    EXPECT_TRUE(Editors().Empty());
    // The server took the lock back: the template opens again.
    EXPECT_TRUE(Editors().Open(600, Req()));
    EXPECT_EQ(Editors().Count(), 1);
    EXPECT_TRUE(errorBoxes.isEmpty());

    // A report of an editor that is not registered changes nothing.
    DataStruct in = MakeCommand(u"TextEditExit");
    in.handle = 12345;
    DataStruct reply = Bus::FreshReply();
    reply.value = 9;
    HostBus::BusSend(frame->OwnHandle(), &in, &reply);
    EXPECT_EQ(reply.value, 0);
    EXPECT_EQ(Editors().Count(), 1);
}

// ---------------------------------------------------------------- the window's close and end

TEST_F(TextEditSessionTest, TheWindowsEndGivesEveryLockBackAndClosesTheEditors)
{
    OpenWindow();
    ASSERT_TRUE(Editors().Open(600, Req()));
    ASSERT_TRUE(Editors().Open(111, 0));
    ASSERT_EQ(Editors().Count(), 2);
    std::vector<QPointer<QWidget>> windows;
    for (const BusHandle h : Editors().Handles()) windows.push_back(Editors().Find(h)->window);
    server.ClearLog();
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList unblocked;
    for (const QString& u : Logged("unblock")) unblocked << u.section(u'/', 0, 0);
    unblocked.sort();
    EXPECT_EQ(unblocked, (QStringList{QStringLiteral("110"), QStringLiteral("111")}));
    for (const QPointer<QWidget>& w : windows) EXPECT_TRUE(w.isNull());
}

TEST_F(TextEditSessionTest, ClosingTheConnectionWindowAsksItsEditorsFirst)
{
    OpenWindow();
    ASSERT_TRUE(Editors().Open(600, Req()));
    QPlainTextEdit* text = TextOf(Only());
    text->document()->setModified(true);
    // The user cancels the question about the changed text: both windows stay.
    ModalSeam::SetResponder([](ModalRequest& r) { return r.kind == u"message" ? int(IDCANCEL) : int(IDOK); });
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(Editors().Count(), 1);
    // Without changes the editor closes and the window with it.
    text->document()->setModified(false);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(Editors().Empty());
    EXPECT_EQ(Logged("unblock").size(), 1);
}

// ---------------------------------------------------------------- no module

TEST_F(TextEditWithoutModule, TheMessageOnceAndTheLockGivenBack)
{
    OpenWindow();
    EXPECT_TRUE(Editors().Open(600, Req()));
    EXPECT_TRUE(Editors().Empty());
    EXPECT_EQ(Kinds(), QStringList{QStringLiteral("message:Unable to load module TextEdit")});
    EXPECT_EQ(Actions(), (QStringList{QStringLiteral("getTemplateData"), QStringLiteral("readDesignTemplate"),
                                      QStringLiteral("unblock")}));
    EXPECT_EQ(Logged("unblock").value(0).section(u'/', 0, 0), QStringLiteral("110"));
    // Released on the server: another read with the lock is granted.
    ModalSeam::ClearShown();
    server.ClearLog();
    EXPECT_TRUE(Editors().Open(600, Req()));
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_EQ(Logged("unblock").size(), 1);
}

}  // namespace

namespace {

// The design template of the Forms folder's text page open in the text
// editor, for a reviewer (run by tests/support/screenshot.sh under a virtual X screen).
TEST_F(TextEditSessionTest, ScreenshotOfADesignTemplateInTheTextEditor)
{
    const QString out = qEnvironmentVariable("QUOR_TEXTEDIT_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "QUOR_TEXTEDIT_SCREENSHOT names no file";
    // The editor's texts in English, as the host gives them from the module's language file.
    system->translate = [](const QString& context, QString& text) {
        if (context != u"TextEdit") return;
        if (text == u"save") text = QStringLiteral("Save");
        if (text == u"publish") text = QStringLiteral("Publish");
    };
    OpenWindow();
    ASSERT_TRUE(Editors().Open(600, Req()));
    const TextEditSessions::Session* s = Only();
    ASSERT_NE(s, nullptr);
    // In a main window's MDI area, as the program shows it, title and icon included.
    QMdiArea area;
    area.resize(760, 480);
    QMdiSubWindow* sub = area.addSubWindow(s->window);
    sub->setWindowTitle(s->window->windowTitle());
    sub->setWindowIcon(s->window->windowIcon());
    sub->setGeometry(10, 10, 730, 440);
    area.show();
    sub->show();
    area.setActiveSubWindow(sub);
    QPlainTextEdit* text = TextOf(s);
    text->setFocus();
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n<!-- edited here -->"));
    text->setTextCursor(cursor);
    QTest::qWait(400);
    ASSERT_TRUE(area.grab().save(out));
    EXPECT_TRUE(ShotReport::WriteBeside(out, &area));
    delete sub;
}

}  // namespace
