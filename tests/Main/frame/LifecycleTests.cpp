// A connection window's life beyond its login, against the fake server: the
// link a second program instance hands over, a tray message's click, the
// history of closed documents, the close that waits for its editors and the
// end that gives every lock back before the logout. Content editors are a
// recording stand-in "Vellamor"; design templates open in the built TextEdit.so.
// The rules alone are tested in tests/Main/model.
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/frame/parts/FrameNavigation.h"
#include "Main/tree/TreeState.h"
#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// The parameter tree of a link handed over by a second program instance.
QString Link(const QString& quor) { return u"<root><quor>"_s + quor + u"</quor></root>"_s; }

// ---------------------------------------------------------------- windows over the bus

// What a window asked its editors to open, as "requester:id".
struct OpenedDocuments {
    EditorCalls Make(BusHandle ownHandle)
    {
        auto who = [ownHandle](BusHandle requester) {
            return requester == 0 ? u"none"_s : requester == ownHandle ? u"window"_s : QString::number(requester);
        };
        auto unexpected = [this](const QString& what) { asked << what; };
        return {[this, who](BusHandle requester, const DocumentKey& key, const DocumentKey&) {
                    asked << who(requester) + u':' + QString::number(key.id);
                    return int(ContentEditorSessions::Handled);
                },
                [unexpected](BusHandle, const XmlElement*, const DocumentKey&) {
                    unexpected(u"new"_s);
                    return DocumentKey();
                },
                [unexpected](const DocumentKey&) {
                    unexpected(u"template"_s);
                    return true;
                },
                [unexpected](BusHandle, const DocumentKey&, const DocumentKey&, const XmlElement&, const XmlElement&,
                             const XmlElement&) {
                    unexpected(u"plugin"_s);
                    return 1;
                },
                [unexpected](int, BusHandle) {
                    unexpected(u"design"_s);
                    return true;
                }};
    }
    QStringList asked;
};

class LinkAndHistoryTest : public FrameOnBus {
protected:
    void TearDown() override
    {
        second.reset();
        first.reset();
        FrameOnBus::TearDown();
    }
    // A logged-in window of the fake server as login, its editors recorded.
    std::unique_ptr<CChildFrame> OpenAs(const QString& login, OpenedDocuments& opened)
    {
        StoreConnection(login);
        AnswerDialogs(login);
        std::unique_ptr<CChildFrame> frame = Open();
        if (!frame) return frame;
        UseEditors(frame->OpenInsert(), opened.Make(frame->OwnHandle()));
        // A plain folder selected: the documents open in the content editor.
        DataStruct select = MakeCommand(u"SelectItem");
        select.handle = frame->Tree().Handle();
        select.key = ServerKey(2);
        HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
        return frame;
    }
    // As the host hands a link over: through the window's invokable. The
    // document opens once the host has answered.
    static bool HandOver(QWidget* window, const QString& text)
    {
        bool taken = false;
        EXPECT_TRUE(QMetaObject::invokeMethod(window, "TakeLink", Qt::DirectConnection, Q_RETURN_ARG(bool, taken),
                                              Q_ARG(QString, text)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return taken;
    }
    QString LinkTo(int id, const QString& login, const QString& host = QString()) const
    {
        return Link(u"<id>%1</id><host>%2</host>"_s.arg(id).arg(host.isNull() ? Host() : host) +
                    (login.isNull() ? QString() : u"<login>"_s + login + u"</login>"_s));
    }
    int ClickTray(CChildFrame& frame, const QString& action)
    {
        QString text = action;
        DataStruct click = MakeCommand(u"ClickTrayBalloon");
        click.handle = frame.OwnHandle();
        click.payload = &text;
        return HostBus::BusSend(frame.OwnHandle(), &click, nullptr);
    }
    static int CloseDocument(CChildFrame& frame, int id)
    {
        DataStruct closed = MakeCommand(u"DoCloseDocument");
        closed.key = ServerKey(id);
        return HostBus::BusSend(frame.OwnHandle(), &closed, nullptr);
    }

    OpenedDocuments openedFirst, openedSecond;
    std::unique_ptr<CChildFrame> first, second;
};

TEST_F(LinkAndHistoryTest, ALinkGoesToTheWindowOfItsHostAndLogin)
{
    first = OpenAs(u"admin"_s, openedFirst);
    ASSERT_TRUE(first) << Kinds().join(u',').toStdString();
    second = OpenAs(u"editor"_s, openedSecond);
    ASSERT_TRUE(second) << Kinds().join(u',').toStdString();
    // Both in one MDI area, the second one active, as the host has them.
    QMdiArea area;
    QMdiSubWindow* subFirst = area.addSubWindow(first.get());
    QMdiSubWindow* subSecond = area.addSubWindow(second.get());
    area.show();
    area.setActiveSubWindow(subSecond);
    QMainWindow mainWindow;
    mainWindow.setWindowState(Qt::WindowMinimized);

    struct Case {
        const char* name;
        int id;
        QString login;  // null: none in the link
        QString host;   // null: the windows' host
        bool firstTakes, secondTakes;
    };
    // clang-format off
    const Case cases[] = {
        {"the first window's login",  42, u"admin"_s,  QString(),               true,  false},
        {"the second window's login", 43, u"editor"_s, QString(),               false, true},
        {"no login",                  44, QString(),   QString(),               true,  true},
        {"an empty login",            45, u""_s,       QString(),               true,  true},
        {"a login of neither",        46, u"guest"_s,  QString(),               false, false},
        {"another host",              47, QString(),   u"127.0.0.2:1"_s,        false, false},
        {"the host with its scheme",  48, QString(),   u"http://"_s + Host(),   false, false},
        {"document 0",                 0, u"admin"_s,  QString(),               false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openedFirst.asked.clear();
        openedSecond.asked.clear();
        const QString link = LinkTo(c.id, c.login, c.host);
        const QStringList opened{u"none:"_s + QString::number(c.id)};
        EXPECT_EQ(HandOver(first.get(), link), c.firstTakes);
        EXPECT_EQ(openedFirst.asked, c.firstTakes ? opened : QStringList());
        EXPECT_EQ(HandOver(second.get(), link), c.secondTakes);
        EXPECT_EQ(openedSecond.asked, c.secondTakes ? opened : QStringList());
    }

    // Taken: the main window comes back and the window becomes the active one.
    area.setActiveSubWindow(subSecond);
    mainWindow.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(HandOver(first.get(), LinkTo(42, u"editor"_s)));
    EXPECT_TRUE(mainWindow.windowState() & Qt::WindowMinimized) << "a declined link changes nothing";
    EXPECT_EQ(area.activeSubWindow(), subSecond);
    EXPECT_TRUE(HandOver(first.get(), LinkTo(42, u"admin"_s)));
    EXPECT_FALSE(mainWindow.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(area.activeSubWindow(), subFirst);
    EXPECT_TRUE(errorBoxes.isEmpty());

    // The document opens after the answer: opening cannot keep the other
    // instance waiting for it.
    openedFirst.asked.clear();
    bool taken = false;
    QMetaObject::invokeMethod(first.get(), "TakeLink", Qt::DirectConnection, Q_RETURN_ARG(bool, taken),
                              Q_ARG(QString, LinkTo(42, u"admin"_s)));
    EXPECT_TRUE(taken);
    EXPECT_TRUE(openedFirst.asked.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(openedFirst.asked, QStringList{u"none:42"_s});

    // The windows go before the area that holds them.
    second.reset();
    first.reset();
}

TEST_F(LinkAndHistoryTest, ATrayClickOpensTheDocumentItsActionNames)
{
    first = OpenAs(u"admin"_s, openedFirst);
    ASSERT_TRUE(first);
    struct Case {
        QString action;
        QStringList opened;
    };
    // clang-format off
    const Case cases[] = {
        {u"x OpenDocument( 42 ,7) y"_s, {u"none:42"_s}},
        {u"OpenDocument(0)"_s,          {}},
        {u"OpenDocument(42"_s,          {}},
        {u"OpenDocument(-3)"_s,         {}},
        {u"OpenFolder(42)"_s,           {}},
        {QString(),                     {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        openedFirst.asked.clear();
        // Through Main's dispatcher, as the host sends it to the message's sender.
        EXPECT_EQ(ClickTray(*first, c.action), 1);
        EXPECT_EQ(openedFirst.asked, c.opened);
    }
    // No text at all: handled, nothing opens.
    DataStruct click = MakeCommand(u"ClickTrayBalloon");
    EXPECT_EQ(HostBus::BusSend(first->OwnHandle(), &click, nullptr), 1);
    EXPECT_TRUE(openedFirst.asked.isEmpty());
}

TEST_F(LinkAndHistoryTest, BackReopensTheClosedDocumentsNewestFirst)
{
    first = OpenAs(u"admin"_s, openedFirst);
    ASSERT_TRUE(first);
    for (int id = 1; id <= 120; ++id) ASSERT_EQ(CloseDocument(*first, id), 1);
    QStringList expected;
    for (int id = 120; id > 21; --id) expected << u"window:"_s + QString::number(id);
    for (int i = 0; i < 101; ++i) first->Navigation().Back();
    EXPECT_EQ(openedFirst.asked, expected);

    // Right after closing 7, 7 comes back; then the one closed before it.
    openedFirst.asked.clear();
    for (int id : {5, 7}) CloseDocument(*first, id);
    first->Navigation().Back();
    EXPECT_EQ(openedFirst.asked, QStringList{u"window:7"_s});
    first->Navigation().Back();
    EXPECT_EQ(openedFirst.asked, (QStringList{u"window:7"_s, u"window:5"_s}));
}

// ---------------------------------------------------------------- close and end with real editor sessions

class LifecycleTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        textEdit = std::make_unique<LoadedModule>(u"TextEdit.so"_s);
        vellamor = std::make_unique<StandInEditors>();
        vellamor->moduleHandle = HostBus::BusRegister(u"Vellamor", vellamor.get());
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        ModalSeam::ClearShown();
        server.ClearLog();
    }
    void TearDown() override
    {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameOnBus::TearDown();
        vellamor.reset();
        textEdit.reset();
    }
    // A content editor of document id and the design template of document
    // 600 (template 110), both asked for by the window itself.
    void OpenBothEditors(int id)
    {
        ASSERT_EQ(frame->Editors().OpenDocument(frame->OwnHandle(), ServerKey(id), DocumentKey()),
                  ContentEditorSessions::Handled);
        ASSERT_TRUE(frame->TextEditors().Open(600, frame->OwnHandle()));
        ASSERT_EQ(frame->Editors().Count(), 1);
        ASSERT_EQ(frame->TextEditors().Count(), 1);
    }
    QPlainTextEdit* TemplateText()
    {
        const std::vector<BusHandle> handles = frame->TextEditors().Handles();
        const TextEditSessions::Session* s = handles.empty() ? nullptr : frame->TextEditors().Find(handles[0]);
        return s && s->window ? s->window->findChild<QPlainTextEdit*>() : nullptr;
    }
    // The server's actions of that name, as "action:id".
    QStringList Logged(std::initializer_list<const char*> names) const
    {
        QStringList found;
        for (const TestServer::LoggedRequest& r : server.Log())
            for (const char* name : names)
                if (r.Action() == QLatin1String(name)) found << r.Action() + u':' + r.Value(u"id"_s);
        return found;
    }
    void Expand(std::initializer_list<int> ids)
    {
        DocumentKeyList keys;
        for (int id : ids) keys.push_back(ServerKey(id));
        DataStruct expand = MakeCommand(u"SetExpandedItems");
        expand.payload = &keys;
        HostBus::BusSend(frame->Tree().Handle(), &expand, nullptr);
    }

    std::unique_ptr<LoadedModule> textEdit;
    std::unique_ptr<StandInEditors> vellamor;
    std::unique_ptr<CChildFrame> frame;
};

TEST_F(LifecycleTest, TheWindowClosesOnceNoEditorOfEitherKindStays)
{
    OpenBothEditors(100);
    Expand({1, 3});
    QPointer<StandInEditorFrame> content = vellamor->made.back();
    content->cancel = true;
    QPlainTextEdit* text = TemplateText();
    ASSERT_NE(text, nullptr);
    // Both editors are asked; the text editor, unchanged, goes; the content
    // editor's user keeps it, and with it the window.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(content->closeRequests, 1);
    EXPECT_TRUE(frame->TextEditors().Empty());
    EXPECT_EQ(frame->Editors().Count(), 1);
    EXPECT_EQ(Logged({"unblock", "logout"}), QStringList{u"unblock:110"_s});

    // Asked again, the editor closes now: the window goes.
    content->cancel = false;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(content->closeRequests, 2);
    EXPECT_TRUE(frame->Editors().Empty());
    EXPECT_EQ(Logged({"unblock", "logout"}), (QStringList{u"unblock:110"_s, u"unblock:100"_s}));
    // Each editor's close put its document into the history.
    EXPECT_EQ(frame->Navigation().History().Count(), 2);

    frame.reset();
    QStringList expanded = Main::LoadTreeState(kConnectionId).split(u',');
    expanded.sort();
    EXPECT_EQ(expanded, (QStringList{u"1"_s, u"3"_s}));
    EXPECT_EQ(Logged({"unblock", "logout"}).last(), u"logout:"_s);
}

TEST_F(LifecycleTest, TheWindowsEndGivesEveryLockBackBeforeTheLogout)
{
    OpenBothEditors(100);
    QPointer<StandInEditorFrame> content = vellamor->made.back();
    content->cancel = true;  // an editor that would keep the window open
    TemplateText()->document()->setModified(true);
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList order = Logged({"unblock", "logout"});
    ASSERT_EQ(order.size(), 3) << order.join(u' ').toStdString();
    EXPECT_EQ(order.last(), u"logout:"_s);
    order.removeLast();
    order.sort();
    EXPECT_EQ(order, (QStringList{u"unblock:100"_s, u"unblock:110"_s}));
    EXPECT_TRUE(content.isNull()) << "the editor left goes with its window";
    EXPECT_TRUE(Kinds().isEmpty()) << "nobody is asked to save what cannot be saved any more";
}

TEST_F(LifecycleTest, AnEditorOpenedFromTheHistoryComesBackToItWhenItCloses)
{
    ASSERT_EQ(frame->Editors().OpenDocument(frame->OwnHandle(), ServerKey(100), DocumentKey()),
              ContentEditorSessions::Handled);
    ASSERT_TRUE(vellamor->made.back()->close());
    ASSERT_EQ(frame->Navigation().History().Count(), 1);

    // Reopened by the window itself: read again with its lock, and closing it
    // puts it back into the history.
    server.ClearLog();
    frame->Navigation().Back();
    EXPECT_EQ(Logged({"readContentTemplateExt"}), QStringList{u"readContentTemplateExt:100"_s});
    ASSERT_EQ(frame->Editors().Count(), 1);
    EXPECT_TRUE(frame->Navigation().History().Empty());
    ASSERT_TRUE(vellamor->made.back()->close());
    EXPECT_EQ(frame->Navigation().History().Count(), 1);
    frame->Navigation().Back();
    EXPECT_EQ(frame->Editors().Count(), 1);
}

// ---------------------------------------------------------------- the editors of every kind in one register

XmlElement PluginForm()
{
    return XmlElement(u"<root><0><type>1</type><name>_name</name></0><_type>1</_type></root>"_s);
}

DocumentKey PluginKey(int id)
{
    DocumentKey k;
    k.id = id;
    k.source = 1;
    return k;
}

// A content editor, a design template and a plug-in document's editor.
class EditorKindsTest : public LifecycleTest {
protected:
    // A content editor of document 100, the design template of document 600
    // (template 110) and a plug-in document's editor, in that order.
    void OpenEveryKind()
    {
        ASSERT_EQ(frame->Editors().OpenDocument(frame->OwnHandle(), ServerKey(100), DocumentKey()),
                  ContentEditorSessions::Handled);
        content = vellamor->made.back();
        ASSERT_TRUE(frame->TextEditors().Open(600, frame->OwnHandle()));
        ASSERT_EQ(frame->PluginEditors().Open(frame->OwnHandle(), PluginKey(5), PluginKey(90), XmlElement(),
                                              PluginForm(), XmlElement()),
                  1);
        plugin = vellamor->made.back();
        ASSERT_NE(content, plugin);
        ASSERT_EQ(frame->AllEditors().Registry().Count(EditorKind::Content), 1);
        ASSERT_EQ(frame->AllEditors().Registry().Count(EditorKind::Text), 1);
        ASSERT_EQ(frame->AllEditors().Registry().Count(EditorKind::Plugin), 1);
    }
    QPointer<StandInEditorFrame> content;
    QPointer<StandInEditorFrame> plugin;
};

TEST_F(EditorKindsTest, TheCloseAsksContentEditorsThenTextEditorsAndLeavesThePluginEditor)
{
    OpenEveryKind();
    EXPECT_TRUE(frame->close()) << "a plug-in document's editor does not keep the window open";
    EXPECT_EQ(Logged({"unblock"}), (QStringList{u"unblock:100"_s, u"unblock:110"_s}));
    EXPECT_EQ(content->closeRequests, 1);
    EXPECT_EQ(plugin->closeRequests, 0);
    EXPECT_TRUE(frame->Editors().Empty());
    EXPECT_TRUE(frame->TextEditors().Empty());
    EXPECT_EQ(frame->PluginEditors().Count(), 1);
}

TEST_F(EditorKindsTest, TheWindowsEndEndsContentEditorsThenTextEditorsThenLogsOut)
{
    OpenEveryKind();
    // Editors that would keep the window open, one with unsaved text.
    content->cancel = true;
    const std::vector<BusHandle> texts = frame->TextEditors().Handles();
    ASSERT_EQ(texts.size(), 1u);
    QPointer<QWidget> textWindow = frame->TextEditors().Find(texts[0])->window;
    ASSERT_TRUE(textWindow);
    auto* text = textWindow->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    text->document()->setModified(true);

    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Logged({"unblock", "logout"}), (QStringList{u"unblock:100"_s, u"unblock:110"_s, u"logout:"_s}));
    EXPECT_TRUE(content.isNull());
    EXPECT_TRUE(textWindow.isNull());
    EXPECT_FALSE(plugin.isNull()) << "a plug-in document's editor holds no lock and stays";
    EXPECT_TRUE(Kinds().isEmpty()) << "nobody is asked to save what cannot be saved any more";
}

// A new document never saved holds no lock: neither its user's close nor the
// window's end asks the server anything for it, and the history keeps nothing.
TEST_F(EditorKindsTest, AnEditorOfANewDocumentNeverSavedEndsWithoutALock)
{
    for (const bool byUser : {true, false}) {
        SCOPED_TRACE(byUser ? "closed by its user" : "ended with the window");
        if (!frame) {
            frame = Open();
            ASSERT_TRUE(frame);
        }
        server.ClearLog();
        ASSERT_EQ(frame->Editors().OpenDocument(frame->OwnHandle(), DocumentKey(), ServerKey(2)),
                  ContentEditorSessions::Handled);
        QPointer<StandInEditorFrame> editor = vellamor->made.back();
        ASSERT_TRUE(frame->Editors().Find(editor->handle));
        EXPECT_TRUE(frame->Editors().Find(editor->handle)->documentKey.IsEmpty());
        if (byUser) {
            ASSERT_TRUE(editor->close());
            EXPECT_TRUE(frame->Editors().Empty());
            EXPECT_TRUE(frame->Navigation().History().Empty()) << "a document that never was is not kept";
        } else {
            frame.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(editor.isNull());
        }
        EXPECT_EQ(Logged({"unblock", "createDocument", "writeDocument"}), QStringList());
    }
}

}  // namespace
