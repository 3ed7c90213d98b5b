// The tab strip over the connection windows: kept in step with the MDI area,
// selecting and toggling windows, sharing icons, the layout and the line, a
// row wider than the strip.
#include "bus/ChildFrameInfo.h"
#include "tests/QUOR/HostFixture.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include "QUOR/TabWorkspace.h"
#include "tests/QUOR/TestWindow.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>

namespace {
class TabStripTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        app = std::make_unique<CQUORApp>();
        frame = new CMainFrame(app.get());
        app->SetMainFrame(frame);
        frame->show();
    }
    void TearDown() override
    {
        app.reset();
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        HostTestBase::TearDown();
    }
    CTabWorkspace& Strip() { return frame->TabClient().Workspace(); }
    QMdiSubWindow* Open(const QString& title)
    {
        ChildFrameInfo info;
        info.create = [](QWidget* parent) -> QWidget* { return new TestWindow(parent); };
        QWidget* w = frame->CreateConnectionWindow(info);
        w->setWindowTitle(title);
        return qobject_cast<QMdiSubWindow*>(w->parentWidget());
    }
    // The windows' titles as the strip shows them, the selected one in brackets.
    QStringList Tabs()
    {
        QStringList out;
        for (int i = 0; i < Strip().Count(); ++i) {
            TCITEM item;
            Strip().Tabs()->GetItem(i, &item);
            const QString shown = item.text.trimmed();
            EXPECT_EQ(shown, Strip().TextAt(i));
            out << (i == Strip().GetCurSel() ? u'[' + shown + u']' : shown);
        }
        return out;
    }
    // Lets the strip's own timer run until the tabs read as expected.
    bool WaitForTabs(const QStringList& expected, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (Tabs() == expected) return true;
            QTest::qWait(10);
        }
        return Tabs() == expected;
    }

    std::unique_ptr<CQUORApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(TabStripTest, FollowsOpeningRenamingClosingAndHiding)
{
    EXPECT_EQ(Strip().UpdateInterval(), std::chrono::milliseconds(500));
    QMdiSubWindow* a = Open(QStringLiteral("A"));
    QMdiSubWindow* b = Open(QStringLiteral("B"));
    QMdiSubWindow* c = Open(QStringLiteral("C"));
    QCoreApplication::processEvents();
    // New windows append a tab and the newest is selected.
    EXPECT_EQ(Tabs(), (QStringList{"A", "B", "[C]"}));

    b->widget()->setWindowTitle(QStringLiteral("B renamed"));
    QElapsedTimer renamed;
    renamed.start();
    ASSERT_TRUE(WaitForTabs({"A", "B renamed", "[C]"}));
    EXPECT_LE(renamed.elapsed(), 500 + 1000);  // one update period, with room for a busy machine

    c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MdiClient()->subWindowList().size(), 2);
    EXPECT_EQ(Tabs().size(), 2);
    // The window active before the closed one is active again, and its tab selected.
    EXPECT_TRUE(WaitForTabs({"A", "[B renamed]"})) << Tabs().join(u',').toStdString();

    frame->MdiClient()->setActiveSubWindow(b);
    a->hide();
    ASSERT_TRUE(WaitForTabs({"[B renamed]"}));
    // Shown again, it comes back at the end.
    a->show();
    frame->MdiClient()->setActiveSubWindow(a);
    ASSERT_TRUE(WaitForTabs({"B renamed", "[A]"}));
}

// A window titled with a server's name shows its tab with bidirectional
// controls neutralised, when it opens and when it is renamed.
TEST_F(TabStripTest, TitlesAreShownWithBidiControlsNeutralised)
{
    QMdiSubWindow* w = Open(QStringLiteral("bidi\u202Eevil.exe"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Tabs(), QStringList{QStringLiteral("[bidi\uFFFDevil.exe]")});
    w->widget()->setWindowTitle(QStringLiteral("\u2067News\u2069 02"));
    EXPECT_TRUE(WaitForTabs({QStringLiteral("[\uFFFDNews\uFFFD 02]")})) << Tabs().join(u',').toStdString();
}

TEST_F(TabStripTest, ClickingATabActivatesItsWindow)
{
    QMdiSubWindow* a = Open(QStringLiteral("A"));
    Open(QStringLiteral("B"));
    QCoreApplication::processEvents();
    ASSERT_EQ(Tabs(), (QStringList{"A", "[B]"}));
    QTest::mouseClick(Strip().Tabs(), Qt::LeftButton, {}, Strip().GetItemRect(0).center());
    EXPECT_EQ(frame->MdiClient()->currentSubWindow(), a);
    EXPECT_EQ(Tabs(), (QStringList{"[A]", "B"}));
}

TEST_F(TabStripTest, DoubleClickTogglesTheActiveWindowBetweenMaximisedAndRestored)
{
    QMdiSubWindow* a = Open(QStringLiteral("A"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(a->isMaximized());                             // connection windows open maximised
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" QUOR"));  // no child title added
    QTest::mouseDClick(Strip().Tabs(), Qt::LeftButton, {}, Strip().GetItemRect(0).center());
    EXPECT_FALSE(a->isMaximized());
    QTest::mouseDClick(Strip().Tabs(), Qt::LeftButton, {}, QPoint(Strip().Tabs()->width() - 5, 5));
    EXPECT_TRUE(a->isMaximized());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" QUOR"));
}

TEST_F(TabStripTest, WindowsWithTheSameIconShareOneImage)
{
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    const QIcon shared(red);
    QMdiSubWindow* a = Open(QStringLiteral("A"));
    a->widget()->setWindowIcon(shared);
    QMdiSubWindow* b = Open(QStringLiteral("B"));
    b->widget()->setWindowIcon(shared);
    QMdiSubWindow* c = Open(QStringLiteral("C"));
    c->widget()->setWindowIcon(QIcon(blue));
    // Icons are taken when a tab is made: make them anew.
    for (QMdiSubWindow* w : {a, b, c}) w->hide();
    Strip().Update();
    for (QMdiSubWindow* w : {a, b, c}) {
        w->show();
        frame->MdiClient()->setActiveSubWindow(w);
        Strip().Update();
    }
    ASSERT_EQ(Strip().Count(), 3);
    EXPECT_EQ(Strip().ImageAt(0), Strip().ImageAt(1));
    EXPECT_NE(Strip().ImageAt(0), Strip().ImageAt(2));
    EXPECT_GE(Strip().ImageAt(2), 0);
}

TEST_F(TabStripTest, TheMdiAreaLiesUnderTheStripAndTakesItsPlaceWhenTheStripHides)
{
    Open(QStringLiteral("A"));
    QCoreApplication::processEvents();
    QWidget* client = frame->ClientArea();
    XTabWindow* tabs = Strip().Tabs();
    const QRect line = frame->TabClient().Line()->geometry();
    EXPECT_EQ(line, QRect(0, 0, client->width(), 3));
    EXPECT_EQ(tabs->geometry(), QRect(0, 3, client->width(), client->height() - 3));
    const QRect mdi = frame->MdiClient()->geometry();
    EXPECT_GT(mdi.top(), tabs->y() + tabs->RowBottom());  // the tabs stay in sight
    EXPECT_LE(mdi.left(), 0);
    EXPECT_GE(mdi.right(), client->width() - 1);
    EXPECT_GE(mdi.bottom(), client->height() - 1);

    // Resizing the frame lays out again.
    frame->resize(frame->width() - 100, frame->height() - 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->width(), client->width());
    EXPECT_GE(frame->MdiClient()->geometry().right(), client->width() - 1);

    frame->MdiClient()->hide();
    EXPECT_TRUE(tabs->isHidden());
    frame->MdiClient()->show();
    EXPECT_FALSE(tabs->isHidden());
    EXPECT_EQ(frame->MdiClient()->geometry(), mdi.adjusted(0, 0, -100, -50));
}

TEST_F(TabStripTest, DetachingGivesTheWholeAreaBackToTheMdiArea)
{
    frame->TabClient().Detach();
    EXPECT_EQ(Strip().Tabs(), nullptr);
    EXPECT_EQ(frame->MdiClient()->geometry(), frame->ClientArea()->rect());
    EXPECT_TRUE(frame->TabClient().Attach(frame));
    EXPECT_FALSE(frame->TabClient().Attach(frame));  // once only
}

// A connection window and seven editors at the default width: the row is
// wider than the strip, and every tab stays reachable by the arrows, the
// wheel, Ctrl+PgUp/PgDn and Ctrl+Tab.
class CrowdedStripTest : public TabStripTest {
protected:
    void SetUp() override
    {
        TabStripTest::SetUp();
        frame->resize(1024, 768);
        connection = Open(QStringLiteral("127.0.0.1:8580 - admin"));
        for (int i = 1; i <= 7; ++i) {
            auto* editor = new QWidget;
            editor->setWindowTitle(QStringLiteral("Editing: a document with a long name %1").arg(i));
            ASSERT_TRUE(frame->AddChildWindow(editor));
            editors << qobject_cast<QMdiSubWindow*>(editor->parentWidget());
        }
        Strip().Update();
        QCoreApplication::processEvents();
    }
    XTabWindow* Row() { return Strip().Tabs(); }
    bool TabInView(int i)
    {
        const QRect r = Row()->GetItemRect(i);
        return r.left() >= 0 && r.right() < Row()->ScrollButton(false)->x();
    }
    QMdiSubWindow* Current() { return frame->MdiClient()->currentSubWindow(); }
    void Key(Qt::Key key) { QTest::keyClick(Current()->widget(), key, Qt::ControlModifier); }
    void Wheel(int delta)
    {
        const QPointF at = Row()->GetItemRect(Row()->GetCurSel()).center();
        QWheelEvent wheel(at, Row()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Row(), &wheel);
    }

    QMdiSubWindow* connection = nullptr;
    QList<QMdiSubWindow*> editors;
};

TEST_F(CrowdedStripTest, TheArrowsBringTheFirstTabBackIntoViewWithoutChangingTheSelection)
{
    ASSERT_EQ(Strip().Count(), 8);
    ASSERT_TRUE(Row()->RowOverflows());
    QToolButton* left = Row()->ScrollButton(false);
    QToolButton* right = Row()->ScrollButton(true);
    EXPECT_TRUE(left->isVisible());
    EXPECT_TRUE(right->isVisible());
    // The newest editor is selected and in view; the connection's tab is not.
    EXPECT_EQ(Row()->GetCurSel(), 7);
    EXPECT_TRUE(TabInView(7));
    EXPECT_FALSE(TabInView(0));
    EXPECT_FALSE(right->isEnabled());

    for (int i = 0; i < 20 && left->isEnabled(); ++i) QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_FALSE(left->isEnabled());
    EXPECT_TRUE(TabInView(0));
    EXPECT_EQ(Row()->GetCurSel(), 7);
    EXPECT_EQ(Current(), editors.last());
    // The arrows lie over the row: a click on them selects no tab under them.
    EXPECT_EQ(Row()->HitTest(right->geometry().center()), -1);

    QTest::mouseClick(Row(), Qt::LeftButton, {}, Row()->GetItemRect(0).center());
    EXPECT_EQ(Current(), connection);
    EXPECT_TRUE(TabInView(0));
    for (int i = 0; i < 20 && right->isEnabled(); ++i) QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_TRUE(TabInView(7));

    // Wide enough again, the arrows go.
    frame->resize(3000, 768);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Row()->RowOverflows());
    EXPECT_FALSE(left->isVisible());
    for (int i = 0; i < 8; ++i) EXPECT_GE(Row()->GetItemRect(i).left(), 0) << i;
}

TEST_F(CrowdedStripTest, TheWheelAndCtrlPageKeysWalkTheTabsInTheirOrder)
{
    // A notch away from the user: the tab before; towards: the one after.
    Wheel(120);
    EXPECT_EQ(Current(), editors[5]);
    Wheel(-120);
    EXPECT_EQ(Current(), editors[6]);
    for (int i = 0; i < 10; ++i) Wheel(120);  // stops at the first
    EXPECT_EQ(Current(), connection);
    EXPECT_TRUE(TabInView(0));

    Key(Qt::Key_PageDown);
    EXPECT_EQ(Current(), editors[0]);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);  // round from the first to the last
    EXPECT_EQ(Current(), editors[6]);
    Strip().Update();
    EXPECT_EQ(Row()->GetCurSel(), 7);
    EXPECT_TRUE(TabInView(7));
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Current(), connection);
}

TEST_F(CrowdedStripTest, CtrlTabReachesTheConnectionWindowFromAnEditor)
{
    QTest::keyPress(Current()->widget(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyRelease(Current()->widget(), Qt::Key_Control);
    EXPECT_EQ(Current(), editors[5]);
    // Held Ctrl walks on past every editor to the connection window.
    QStringList seen;
    for (int i = 0; i < 7; ++i) {
        QTest::keyPress(Current()->widget(), Qt::Key_Tab, Qt::ControlModifier);
        seen << Current()->widget()->windowTitle();
    }
    QTest::keyRelease(Current()->widget(), Qt::Key_Control);
    EXPECT_TRUE(seen.contains(connection->widget()->windowTitle())) << seen.join(u',').toStdString();
}

TEST(LineStatic, PaintsAGreyLineWithALighterBottomRow)
{
    QWidget parent;
    CLineStatic line(&parent);
    line.resize(20, 3);
    QImage image(20, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    line.render(&image);
    for (int x : {0, 10, 19}) {
        EXPECT_EQ(QColor(image.pixel(x, 0)), QColor(128, 128, 128)) << x;
        EXPECT_EQ(QColor(image.pixel(x, 1)), QColor(128, 128, 128)) << x;
        EXPECT_EQ(QColor(image.pixel(x, 2)), QColor(184, 184, 184)) << x;
    }
}
}  // namespace
