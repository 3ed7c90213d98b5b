// The HTML view field in the built editor of a logged-in connection window
// against the fake server: the demo form's page shows the document's value,
// what is typed into it is saved, a page that refuses keeps the save from
// the server, and the page's calls reach the window as the editor's.
#include "Main/model/tree/FolderNode.h"
#include "tests/Vellamor/DocumentLock.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/WebBrowser2.h"
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWebEngineView>
#include <csignal>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

constexpr int kDemoDocument = 630;

class HtmlViewSession : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
        ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
        server.SetServerInfo({106, 1000, QString()});
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        for (QPointer<QWidget>& w : editors) delete w.data();
        frame.reset();
        FrameOnBus::TearDown();
        vellamor.reset();
    }

    // Opens the demo document; the editor's page, loaded with the document's value.
    QWebEnginePage* OpenDemo()
    {
        ContentEditorSessions& sessions = frame->Editors();
        if (sessions.OpenDocument(0, ServerKey(kDemoDocument), DocumentKey()) != ContentEditorSessions::Handled)
            return nullptr;
        handle = sessions.Handles().front();
        editors.push_back(sessions.Find(handle)->window);
        const QList<QWebEngineView*> views = editors.back()->findChildren<QWebEngineView*>();
        if (views.size() != 1) return nullptr;
        QWebEnginePage* page = views[0]->page();
        // The input's id makes "note" a name of the page before its script
        // has run: the page is ready once its script has taken the value.
        if (!WaitFor([&] { return Eval(page, u"typeof given === 'object' && given.length > 0"_s).toBool(); }, 60000))
            return nullptr;
        return page;
    }
    static QVariant Eval(QWebEnginePage* page, const QString& code)
    {
        return BridgePage::Evaluate(page, code, 10000).value_or(QVariant());
    }
    int Save()
    {
        DataStruct save = MakeCommand(u"Save");
        DataStruct saved = save;
        saved.value = -1;
        HostBus::BusSend(handle, &save, &saved);
        return saved.value;
    }
    QString StoredNote()
    {
        const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(kDemoDocument));
        if (!text) return u"<unread>"_s;
        return XmlElement(*text).ChildText(u"note", u"<missing>"_s);
    }

    std::unique_ptr<LoadedModule> vellamor;
    std::unique_ptr<CChildFrame> frame;
    BusHandle handle = 0;
    std::vector<QPointer<QWidget>> editors;
};

TEST_F(HtmlViewSession, TheDemoPageShowsTheValueAndWhatIsTypedIsSaved)
{
    QWebEnginePage* page = OpenDemo();
    ASSERT_TRUE(page) << Kinds().join(u',').toStdString();
    EXPECT_EQ(Eval(page, u"note.value + '|' + given.join('|')"_s),
              QVariant(u"Hello from the server|Hello from the server"_s))
        << "the page's script came from the server; the record's value reached its SetValue: "
        << Eval(page, u"note.value + '|' + given.join('|')"_s).toString().toStdString();

    Eval(page, u"note.value = 'Typed in the page'"_s);
    server.ClearLog();
    EXPECT_EQ(Save(), 0);
    // The server's copy checked first, then written.
    EXPECT_EQ(Actions(), (QStringList{u"readDocument"_s, u"writeDocument"_s}));
    EXPECT_EQ(StoredNote(), u"Typed in the page"_s);

    // Saved: unchanged now, so a second save sends nothing.
    server.ClearLog();
    EXPECT_EQ(Save(), 0);
    EXPECT_EQ(Actions(), QStringList());
}

// The page's process killed ("kill -9") while the document is open: the
// program and the editor stay, a save stores the value the field read last
// (never an empty one), and closing the editor gives the lock back.
TEST_F(HtmlViewSession, AKilledPageKeepsTheEditorItsLastValueAndClosingReleasesTheLock)
{
    QWebEnginePage* page = OpenDemo();
    ASSERT_TRUE(page) << Kinds().join(u',').toStdString();
    ASSERT_TRUE(DocumentLocked(server, kDemoDocument));
    Eval(page, u"note.value = 'Typed in the page'"_s);
    EXPECT_EQ(Save(), 0);
    ASSERT_EQ(StoredNote(), u"Typed in the page"_s);
    Eval(page, u"note.value = 'Typed after the save'"_s);

    const qint64 pid = page->renderProcessPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    auto* browser = editors.back()->findChild<CWebBrowser2*>();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return browser->PageEnded(); }, 10000));
    EXPECT_TRUE(browser->EndedPanel()->isVisibleTo(browser));

    // The save keeps what was read last, not an empty value.
    Save();
    EXPECT_EQ(StoredNote(), u"Typed in the page"_s);
    // Closing the editor as the user would: the lock goes back to the server.
    server.ClearLog();
    frame->Editors().CloseAllEditors();
    ASSERT_TRUE(WaitFor([&] { return frame->Editors().Empty(); }, 10000));
    EXPECT_TRUE(Actions().contains(u"unblock"_s)) << Actions().join(u',').toStdString();
    EXPECT_FALSE(DocumentLocked(server, kDemoDocument));
}

TEST_F(HtmlViewSession, APageThatSaysNotYetKeepsTheSaveFromTheServer)
{
    QWebEnginePage* page = OpenDemo();
    ASSERT_TRUE(page);
    Eval(page, u"note.value = ''"_s);
    server.ClearLog();
    ModalSeam::ClearShown();
    EXPECT_NE(Save(), 0);
    EXPECT_EQ(Actions(), QStringList()) << "nothing reached the server";
    EXPECT_TRUE(Kinds().contains(u"message:Not yet"_s)) << Kinds().join(u',').toStdString();
    EXPECT_EQ(StoredNote(), u"Hello from the server"_s);
}

TEST_F(HtmlViewSession, ThePagesCallsReachTheWindowAsTheEditors)
{
    QWebEnginePage* page = OpenDemo();
    ASSERT_TRUE(page);
    // "Action" is answered by the window's editor session of this editor:
    // the title typed in the editor is saved.
    QLineEdit* title = nullptr;
    for (QLineEdit* e : editors.back()->findChildren<QLineEdit*>())
        if (e->text() == u"A page as a field") title = e;
    ASSERT_TRUE(title);
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, u"Saved by the page"_s);
    server.ClearLog();
    EXPECT_EQ(Eval(page, u"quor.Action('Save')"_s), QVariant(u"ok"_s));
    EXPECT_EQ(Actions(), (QStringList{u"readDocument"_s, u"writeDocument"_s}));
    const std::optional<QString> stored = frame->Documents().ReadDocumentText(0, ServerKey(kDemoDocument));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains(u"<title>Saved by the page</title>"_s)) << stored->toStdString();
    EXPECT_EQ(Eval(page, u"quor.Action('Other')"_s), QVariant(QString()));

    // Requests: the window's own server answers, any other host gets nothing.
    const QString own = u"127.0.0.1:%1"_s.arg(server.Port());
    const QString path = u"/files/readme.txt"_s;
    EXPECT_EQ(Eval(page, u"String(quor.HttpRequest('%1', '%2', '', ''))"_s.arg(own, path)),
              QVariant(u"A plain file served by the test server."_s));
    server.ClearLog();
    EXPECT_EQ(Eval(page, u"quor.HttpRequest('127.0.0.2:%1', '%2', '', '')"_s.arg(server.Port()).arg(path)),
              QVariant(QString()));
    EXPECT_EQ(Requests(), 0);
}

}  // namespace
