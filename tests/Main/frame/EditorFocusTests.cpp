// Where the keyboard goes when an editor's tab closes: a logged-in window in
// the window area of a host main window, as the program shows it, with the
// built content editor in a tab of its own beside it. Whichever way the
// editor closes, the focus goes back to where it was when the editor opened —
// also when the main window is given back the keyboard only a moment after
// the editor's question was answered, as a Wayland desktop does it.
#include "tests/Main/frame/FrameTestSupport.h"
#include "xcontrols/XWin.h"
#include <QAbstractButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// A folder of the test's own whose type has a form — opened from the tree,
// its own record is edited in the content editor — with one document.
constexpr int kFormFolder = 960;
constexpr int kInside = 961;
const char* const kFolders[] = {
    "<folder><id>960</id><parent>1</parent><code>withform</code><name>With a form</name><type>article</type>"
    "<grid>30</grid><access>16</access></folder>",
};
const char* const kDocuments[] = {
    "<document><id>961</id><parent>960</parent><type>article</type><status>1060</status><sort>1</sort>"
    "<name>Inside</name><fields><title>Inside</title></fields></document>",
};

// The host's menu command that closes the active window (Ctrl+W), and the
// content editor's own "Close" button.
constexpr int kHostClose = 57602;
constexpr int kEditorCloseButton = 4098;

enum class From { List, Tree };
enum class Closing {
    Escape,        // the editor's key
    HostCommand,   // the host's close command on the active window (Ctrl+W)
    SubWindow,     // the close button of the editor's tab
    EditorButton,  // the editor's own "Close"
};

class EditorFocusTest : public WindowOnBus {
protected:
    void SetUp() override
    {
        WindowOnBus::SetUp();
        vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
        ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
        server.WithStore([](TestServer::ServerStore& s) { AddPlace(s, kFolders, kDocuments); });
        mdi = new QMdiArea(&host);
        mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
        host.setCentralWidget(mdi);
        // An editor's window goes into the area as the host puts it there.
        system->addChildWindow = [this](QWidget* w) {
            QMdiSubWindow* sub = mdi->addSubWindow(w);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            sub->showMaximized();
            mdi->setActiveSubWindow(sub);
            return true;
        };
        OpenWindow();
        mdi->addSubWindow(frame.get())->showMaximized();
        host.resize(1100, 800);
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        ModalSeam::SetResponder([this](ModalRequest& r) {
            if (r.kind == u"message" && (r.style & MB_TYPEMASK) == MB_YESNOCANCEL) {
                // "Save the changes?": No, and the keyboard away from the
                // program until the test gives it back.
                questions++;
                if (keyboardAwayAtQuestion) QApplication::setActiveWindow(nullptr);
                return int(IDNO);
            }
            KeptErrorBox(r);
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        if (frame) {
            mdi->removeSubWindow(frame.get());
            frame->setParent(nullptr);
        }
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        system->addChildWindow = {};
        WindowOnBus::TearDown();
        vellamor.reset();
    }

    QWidget* Tree() const { return frame->Tree().View(); }
    QWidget* List() const { return frame->Panes().CurrentList(); }
    QWidget* Pane(From from) const { return from == From::List ? List() : Tree(); }

    // The row of document id is current in the list of folder; the list has
    // the keyboard.
    void ListRow(int folder, int id)
    {
        Select(ServerKey(folder));
        Focus(List());
        CDocumentContainer* list = frame->Panes().CurrentList();
        list->SetCurrentDocument(ServerKey(id));
        ASSERT_EQ(list->GetCurrentDocument().id, id);
    }
    // The test's folder is selected in the tree; the tree has the keyboard.
    void TreeNode()
    {
        Select(ServerKey(kFormFolder));
        Focus(Tree());
    }
    // Return on the focused pane opens what it names in an editor in a tab
    // of its own, which takes the keyboard; the title typed into (a question
    // at the close).
    QPointer<QMdiSubWindow> OpenByReturn()
    {
        const int before = frame->Editors().Count();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(frame->Editors().Count(), before + 1) << errorBoxes.join(u',').toStdString();
        QMdiSubWindow* sub = mdi->activeSubWindow();
        if (!sub || sub->widget() == frame.get()) return nullptr;
        QLineEdit* title = sub->widget()->findChild<QLineEdit*>();
        EXPECT_TRUE(title);
        if (!title) return sub;
        EXPECT_TRUE(WaitFor([&] {
            if (!Main::HoldsFocus(title)) title->setFocus();
            return Main::HoldsFocus(title);
        }));
        QTest::keyClicks(title, u"typed"_s);
        return sub;
    }
    // Closes the editor in sub the way given; it is gone once its question
    // has been answered.
    void Close(const QPointer<QMdiSubWindow>& sub, Closing how)
    {
        ASSERT_TRUE(sub);
        QWidget* editor = sub->widget();
        const int before = questions;
        switch (how) {
        case Closing::Escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
        case Closing::HostCommand: {
            bool handled = false;
            ASSERT_TRUE(
                QMetaObject::invokeMethod(editor, "OnCommand", Q_RETURN_ARG(bool, handled), Q_ARG(int, kHostClose)));
            EXPECT_TRUE(handled);
            break;
        }
        case Closing::SubWindow:
            // From the event loop, as a click on the button runs it.
            QMetaObject::invokeMethod(sub, &QWidget::close, Qt::QueuedConnection);
            break;
        case Closing::EditorButton: {
            QAbstractButton* close = nullptr;
            for (QAbstractButton* b : editor->findChildren<QAbstractButton*>())
                if (XWin::Id(b) == kEditorCloseButton) close = b;
            ASSERT_TRUE(close);
            QTest::mouseClick(close, Qt::LeftButton);
            break;
        }
        }
        ASSERT_TRUE(WaitFor([&] { return !sub; })) << "the editor's tab closed";
        EXPECT_EQ(questions, before + 1) << "the typed title asked about";
    }
    // The desktop gives the main window the keyboard again.
    void KeyboardBack()
    {
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    // The focus is in w, or goes there once the main window has the keyboard.
    bool FocusIn(QWidget* w)
    {
        return WaitFor([&] {
            QCoreApplication::processEvents();
            return Main::HoldsFocus(w);
        });
    }

    // Where the keyboard is, for a failure's message.
    static std::string FocusName()
    {
        const QWidget* w = QApplication::focusWidget();
        return w ? w->metaObject()->className() : "nothing";
    }

    std::unique_ptr<LoadedModule> vellamor;
    QMainWindow host;
    QMdiArea* mdi = nullptr;
    int questions = 0;
    bool keyboardAwayAtQuestion = false;
};

TEST_F(EditorFocusTest, TheKeyboardGoesBackWhereItWasWhenTheEditorOpened)
{
    struct Case {
        const char* what;
        From from;
        Closing how;
        bool keyboardBackLater;  // the main window inactive from the question on
    };
    // clang-format off
    const Case cases[] = {
        {"list, Escape",                                 From::List, Closing::Escape,       false},
        {"list, Escape, keyboard back later",            From::List, Closing::Escape,       true},
        {"list, the host's close command, back later",   From::List, Closing::HostCommand,  true},
        {"list, the tab's close button, back later",     From::List, Closing::SubWindow,    true},
        {"list, the editor's Close, back later",         From::List, Closing::EditorButton, true},
        {"tree, Escape",                                 From::Tree, Closing::Escape,       false},
        {"tree, Escape, keyboard back later",            From::Tree, Closing::Escape,       true},
        {"tree, the tab's close button, back later",     From::Tree, Closing::SubWindow,    true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.from == From::List)
            ListRow(2, 100);
        else
            TreeNode();
        QWidget* opener = Pane(c.from);
        const QPointer<QMdiSubWindow> editor = OpenByReturn();
        ASSERT_TRUE(editor);
        ASSERT_FALSE(Main::HoldsFocus(opener));
        keyboardAwayAtQuestion = c.keyboardBackLater;
        Close(editor, c.how);
        keyboardAwayAtQuestion = false;
        if (c.keyboardBackLater) {
            EXPECT_EQ(QApplication::activeWindow(), nullptr) << "nothing gave the window back yet";
            KeyboardBack();
        }
        EXPECT_TRUE(FocusIn(opener)) << "the focus in " << FocusName();
        EXPECT_TRUE(frame->Editors().Empty());
    }
}

TEST_F(EditorFocusTest, WithTwoEditorsEachClosesBackToWhereItOpenedFrom)
{
    // The first from the folder's list; back in the connection window's tab,
    // the second (the folder itself) from the tree.
    ListRow(kFormFolder, kInside);
    const QPointer<QMdiSubWindow> first = OpenByReturn();
    ASSERT_TRUE(first);
    mdi->setActiveSubWindow(static_cast<QMdiSubWindow*>(frame->parentWidget()));
    ASSERT_TRUE(FocusIn(List())) << "the window's tab gives its list the keyboard again";
    Focus(Tree());
    const QPointer<QMdiSubWindow> second = OpenByReturn();
    ASSERT_TRUE(second);

    keyboardAwayAtQuestion = true;
    Close(second, Closing::Escape);
    KeyboardBack();
    EXPECT_TRUE(FocusIn(Tree())) << "the second opened from the tree; the focus in " << FocusName();

    mdi->setActiveSubWindow(first);
    ASSERT_TRUE(WaitFor([&] { return first && first->isAncestorOf(QApplication::focusWidget()); }));
    Close(first, Closing::SubWindow);
    KeyboardBack();
    EXPECT_TRUE(FocusIn(List())) << "the first opened from the list; the focus in " << FocusName();
}

TEST_F(EditorFocusTest, AListGoneMeanwhileLeavesTheKeyboardToTheListShownNow)
{
    ListRow(2, 100);
    QPointer<QWidget> opened = List();
    const QPointer<QMdiSubWindow> editor = OpenByReturn();
    ASSERT_TRUE(editor);
    // Another folder chosen while the editor is open: its list takes the
    // place of the one the editor was opened from.
    mdi->setActiveSubWindow(static_cast<QMdiSubWindow*>(frame->parentWidget()));
    ASSERT_TRUE(FocusIn(opened));
    Select(ServerKey(kFormFolder));
    Focus(Tree());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(List(), opened.data());
    mdi->setActiveSubWindow(editor);
    ASSERT_TRUE(WaitFor([&] { return editor && editor->isAncestorOf(QApplication::focusWidget()); }));

    keyboardAwayAtQuestion = true;
    Close(editor, Closing::Escape);
    KeyboardBack();
    EXPECT_TRUE(FocusIn(List())) << "the focus in " << FocusName();
}

}  // namespace
