// Tray messages: the queue filled from any thread, the desktop's
// notifications (a stand-in service on a bus of the test's own), the popups
// where none answers (stacking, fading, clicks, dragging, painting), what goes
// back to the sender, the notification-area icon and minimising to it.
#include "QUOR/HostBus.h"
#include "bus/ChildFrameInfo.h"
#include "tests/QUOR/HostFixture.h"
#include "QUOR/DesktopNotifications.h"
#include "QUOR/MainFrame.h"
#include "QUOR/QUORApp.h"
#include "tests/support/NotificationStandIn.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestSupport.h"
#include <QAction>
#include <QDBusConnection>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;

// A connection window's stand-in on the bus: notes what comes back, and on
// which thread.
struct Recorder : ListenCom {
    // Writes each message as "command handle text", the same form that Delete and Click of the
    // fixture build, so a test compares plain strings. A null payload gives an empty text; any
    // other payload is read as a QString.
    int OnBusCommand(BusHandle h, const DataStruct* in, void*) override
    {
        const auto* text = static_cast<const QString*>(in->payload);
        // Messages may come in on another thread, so the list and the thread flag change under the
        // lock.
        std::lock_guard lock(mutex);
        seen << QStringLiteral("%1 %2 %3").arg(in->Command()).arg(h).arg(text ? *text : QString());
        // Stays false after a single message on another thread, whatever follows.
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        return 1;
    }
    QStringList Seen()
    {
        std::lock_guard lock(mutex);
        return seen;
    }
    std::mutex mutex;
    QStringList seen;
    bool onGuiThread = true;
};

// Long enough that nothing fades during a test that does not wait for it.
const TrayPopupTiming kSteady{60s, 0ms};
// Short: a popup is gone well within a second.
const TrayPopupTiming kQuick{40ms, 20ms};

// Runs a real app and main frame against the Recorder, which stands on the bus for two connection
// windows. Messages go in through Send, processEvents serves the queue, and the frame's reports
// come back into the Recorder. The profile is emptied before and after each test because the
// minimise setting is kept there.
class TrayTest : public HostTestBase {
protected:
    void SetUp() override
    {
        HostTestBase::SetUp();
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        app = std::make_unique<CQUORApp>();
        app->SetProgramFolder(HostTest::NewProgramFolder());
        app->LoadModules();  // "System" only
        frame = new CMainFrame(app.get());
        app->SetMainFrame(frame);
        // With kSteady a popup does not fade away during a test; a test of fading sets kQuick
        // before it shows anything.
        frame->SetTrayPopupTiming(kSteady);
        // No desktop notifications (a bus never connected): our own popups.
        frame->SetNotificationBus(QDBusConnection(QStringLiteral("no bus")));
        module = HostBus::BusRegister(u"Recorder", &recorder);
        // Both handles belong to the one module, so one Recorder hears for two windows and the
        // handle in each line tells them apart.
        window = HostBus::BusAllocateHandle(module);
        otherWindow = HostBus::BusAllocateHandle(module);
    }
    void TearDown() override
    {
        // The app must go while the recorder still exists: as members, the recorder is declared
        // later and would be destroyed first.
        app.reset();
        // Without a running event loop, objects given to deleteLater wait until their deferred
        // deletes are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->clear();
        HostTestBase::TearDown();
    }
    // Derives the texts from the id: 5 gives the action OpenDocument(5), the title "Title 5" and
    // the text "Text 5". An empty action means this default.
    static TrayMessageRecord Message(int id, BusHandle sender, const QString& action = QString())
    {
        return {id, sender, action.isEmpty() ? QStringLiteral("OpenDocument(%1)").arg(id) : action,
                QStringLiteral("Title %1").arg(id), QStringLiteral("Text %1").arg(id)};
    }
    // "TrayMessage" to "System", as a connection window sends it.
    static int Send(TrayMessageRecord record)
    {
        // The payload points at the parameter, which is gone when Send returns; a popup made later
        // in processEvents cannot lean on it.
        DataStruct d = MakeCommand(u"TrayMessage");
        d.payload = &record;
        return HostBus::BusSend(HostBus::BusFind(u"System"), &d, nullptr);
    }
    void Show(const QList<int>& ids, BusHandle sender = 0)
    {
        // A sender of 0 stands for window here, so a message without a sender has to go through
        // Send.
        for (int id : ids) Send(Message(id, sender ? sender : window));
        // Serves the queue on the GUI thread; until then the messages have no popup.
        QCoreApplication::processEvents();
    }
    CTrayPopup* PopupOf(int id) const
    {
        // Null means that the message has no popup, either because it has gone or because it waits
        // for room. A popup without a record is passed over.
        for (CTrayPopup* p : frame->TrayPopups())
            if (frame->TrayPopupRecord(p) && frame->TrayPopupRecord(p)->id == id) return p;
        return nullptr;
    }
    QString Delete(int idOrList, BusHandle to = 0) const { return Delete(QString::number(idOrList), to); }
    QString Delete(const QString& ids, BusHandle to = 0) const
    {
        return QStringLiteral("DeleteTrayMessage %1 %2").arg(to ? to : window).arg(ids);
    }
    QString Click(const QString& action, BusHandle to = 0) const
    {
        return QStringLiteral("ClickTrayBalloon %1 %2").arg(to ? to : window).arg(action);
    }
    static void Mouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // A move has no button of its own, while press and release name the left one; buttons is
        // the state after the event, so a release passes NoButton. The global position follows
        // from the widget's present place, so a drag needs an event built by hand.
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static void ClickAt(QWidget* w, const QPoint& at)
    {
        Mouse(w, QEvent::MouseButtonPress, at);
        Mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    // QRect::bottomRight is the last pixel inside, one short of the outer corner, so tests add (1,
    // 1) before comparing it with Position.
    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // How many popups fit one above the other from the bottom of the work area.
    static int PopupsThatFit() { return WorkArea().height() / CTrayPopup::kHeight; }
    // Hiding needs a notification area, the value "on" in the profile and a window that is shown
    // and then minimised. A failed ASSERT leaves this helper but not the test that called it.
    void MinimizeToTray()
    {
        frame->SetSystemTrayAvailable(true);
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())->setValue(QStringLiteral("local/minimize"), "on");
        frame->show();
        frame->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(frame->IsHiddenInTray());
    }

    // The item of the icon's menu with that name (null when there is none).
    QAction* MenuItem(const QString& name)
    {
        // Takes the first match; the connection entries share one name, so this finds the first of
        // them.
        for (QAction* a : frame->TrayMenu()->actions())
            if (a->objectName() == name) return a;
        return nullptr;
    }
    // Gives each entry as its object name, a space and its text, and a separator as "-", so that
    // one comparison covers names, texts and order.
    QStringList MenuItems()
    {
        QStringList names;
        for (QAction* a : frame->TrayMenu()->actions())
            names << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + u' ' + a->text());
        return names;
    }

    std::unique_ptr<CQUORApp> app;
    CMainFrame* frame = nullptr;
    Recorder recorder;
    BusHandle module = 0, window = 0, otherWindow = 0;
};

// ---------------------------------------------------------------- the queue and the popups

TEST_F(TrayTest, MessagesFromWorkerThreadsBecomePopupsOnTheGuiThreadStackedUpwards)
{
    // An area is available, so the missing icon below is due to the messages still waiting and not
    // to the desktop.
    frame->SetSystemTrayAvailable(true);
    // Four senders at once, five messages each.
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            // Ids run from 100 (t 0, i 0) to 119 (t 3, i 4) without gap or repeat. The sender is
            // 0, so no report is expected at the Recorder.
            for (int i = 0; i < 5; ++i) EXPECT_EQ(Send(Message(100 + t * 5 + i, 0)), 1);
        });
    // Joined before the checks: every message has been sent, and still none has a popup because
    // this thread has not served its events.
    for (std::thread& w : workers) w.join();
    EXPECT_TRUE(frame->TrayPopups().isEmpty());  // nothing is shown on the sender's thread
    EXPECT_FALSE(frame->TrayIconShown());

    QCoreApplication::processEvents();
    QList<int> all;
    for (int id = 100; id < 120; ++id) all << id;
    // The threads interleave freely, so the expected order is by id and not by arrival.
    EXPECT_EQ(frame->ShownTrayMessages(), all);

    // As many as the screen holds, each right above the one before.
    const QList<CTrayPopup*> popups = frame->TrayPopups();
    ASSERT_EQ(popups.size(), std::min(20, PopupsThatFit()));
    // Position is a popup's outer bottom-right corner. The first stands in the corner of the work
    // area, and each next one lies one kHeight higher.
    QPoint corner = WorkArea().bottomRight() + QPoint(1, 1);
    for (CTrayPopup* p : popups) {
        EXPECT_EQ(p->thread(), qApp->thread());
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->size(), QSize(329, 74));
        EXPECT_EQ(p->Position(), corner);
        corner.ry() -= CTrayPopup::kHeight;
        const TrayMessageRecord* r = frame->TrayPopupRecord(p);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(p->Title(), QStringLiteral("Title %1").arg(r->id));
        EXPECT_EQ(p->Text(), QStringLiteral("Text %1").arg(r->id));
    }
    ASSERT_TRUE(frame->TrayIconShown());
    EXPECT_EQ(frame->TrayIcon()->toolTip(), QStringLiteral("QUOR"));
    EXPECT_TRUE(recorder.Seen().isEmpty());
}

TEST_F(TrayTest, PopupFadesInStaysAndFadesOutThenOnlyDeleteGoesBack)
{
    frame->SetSystemTrayAvailable(true);
    frame->SetTrayPopupTiming(kQuick);
    Show({4, 9});
    QPointer<CTrayPopup> first = PopupOf(4);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->PopupState(), CTrayPopup::State::Opening);
    EXPECT_LT(first->Opacity(), 250 / 255.0);
    struct Step {
        CTrayPopup::State state;
        double opacity;
        bool visible;
    };
    QList<Step> steps;
    CTrayPopup* popup = first;
    // The popup is also the context object, so the connection ends with it and the lambda cannot
    // use a dead pointer. Opacity and visibility are noted at the moment of the signal, since
    // afterwards they have moved on.
    QObject::connect(popup, &CTrayPopup::stateChanged, popup, [&steps, popup](CTrayPopup::State s) {
        steps << Step{s, popup->Opacity(), popup->isVisible()};
    });

    QTRY_VERIFY_WITH_TIMEOUT(frame->TrayPopups().isEmpty(), 2000);
    // The closed popup is deleted later, not at once; its QPointer turns null when the deferred
    // delete is sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    // Fully in (250 of 255), then fading while still on screen, then gone.
    ASSERT_EQ(steps.size(), 3);
    // Opening is missing from the steps because it began before the connection was made.
    EXPECT_EQ(steps[0].state, CTrayPopup::State::Shown);
    EXPECT_DOUBLE_EQ(steps[0].opacity, 250 / 255.0);
    EXPECT_EQ(steps[1].state, CTrayPopup::State::Closing);
    EXPECT_TRUE(steps[1].visible);
    EXPECT_EQ(steps[2].state, CTrayPopup::State::Closed);
    EXPECT_DOUBLE_EQ(steps[2].opacity, 0);
    EXPECT_FALSE(steps[2].visible);
    // Fading out counts as read: each message is reported once to its sender, and no click
    // follows.
    EXPECT_EQ(recorder.Seen(), (QStringList{Delete(4), Delete(9)}));
    EXPECT_TRUE(recorder.onGuiThread);
    EXPECT_TRUE(frame->ShownTrayMessages().isEmpty());
    EXPECT_FALSE(frame->TrayIconShown());

    // Read: a mouse over the icon brings none of them back.
    frame->OnTrayIconEvent(CMainFrame::TrayIconEvent::MouseMove);
    EXPECT_TRUE(frame->TrayPopups().isEmpty());
}

TEST_F(TrayTest, PopupUnderTheMouseStaysUntilTheMouseLeaves)
{
    frame->SetTrayPopupTiming(kQuick);
    Show({1});
    QPointer<CTrayPopup> popup = PopupOf(1);
    ASSERT_TRUE(popup);
    // The enter event is made by hand, so the test does not depend on where the real cursor is.
    QEnterEvent enter(QPointF(100, 60), QPointF(100, 60), popup->mapToGlobal(QPointF(100, 60)));
    QCoreApplication::sendEvent(popup, &enter);
    QTest::qWait(250);  // far longer than shown and both fades
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->PopupState(), CTrayPopup::State::Shown);
    EXPECT_DOUBLE_EQ(popup->Opacity(), 250 / 255.0);

    // Leaving lets the popup run out, and then the message is reported read as usual.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(popup, &leave);
    QTRY_VERIFY_WITH_TIMEOUT(frame->TrayPopups().isEmpty(), 2000);
    EXPECT_EQ(recorder.Seen(), QStringList{Delete(1)});
}

// One row of the click test: the item to hit, whether the frame is hidden first, and whether the
// hit counts as opening the message or merely as closing the popup.
struct ItemCase {
    CTrayPopup::Item item;
    bool hiddenInTray;
    bool click;  // "ClickTrayBalloon" follows, and a hidden window comes back
};
// GoogleTest finds this by argument type and prints the row in words when a case fails, instead of
// its raw bytes.
void PrintTo(const ItemCase& c, std::ostream* os)
{
    *os << "item " << int(c.item) << (c.hiddenInTray ? " hidden" : " shown");
}
class TrayItemClick : public TrayTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(TrayItemClick, ClickReportsToTheSenderAndClosesThePopup)
{
    const ItemCase& c = GetParam();
    if (c.hiddenInTray) {
        MinimizeToTray();
    } else {
        frame->show();
        // Maximised, so that a click which restored a visible window to its normal size would show
        // up as a changed state.
        frame->showMaximized();
    }
    const auto stateBefore = frame->windowState();
    // Of two popups just the clicked one may go; message 3 must keep both its popup and its place
    // among the shown ones.
    Show({3, 5});
    QPointer<CTrayPopup> popup = PopupOf(5);
    ASSERT_TRUE(popup);

    // The centres are clear of the overlap of title and text: the title's is (157, 28), above the
    // text's first row 29, and the text's is (157, 60), below the title's last row 40.
    ClickAt(popup, CTrayPopup::ItemRect(c.item).center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup);
    EXPECT_EQ(frame->TrayPopups().size(), 1);
    EXPECT_EQ(frame->ShownTrayMessages(), QList<int>{3});
    if (c.click)
        EXPECT_EQ(recorder.Seen(), (QStringList{Delete(5), Click(QStringLiteral("OpenDocument(5)"))}));
    else
        EXPECT_EQ(recorder.Seen(), QStringList{Delete(5)});

    // The window comes back in one combination of the two flags. With a close button on a hidden
    // frame, restored is false and the frame stays in the notification area.
    const bool restored = c.hiddenInTray && c.click;
    EXPECT_EQ(frame->IsHiddenInTray(), c.hiddenInTray && !c.click);
    EXPECT_EQ(frame->isVisible(), !c.hiddenInTray || restored);
    if (restored) {
        EXPECT_FALSE(frame->isMinimized());
    } else if (!c.hiddenInTray) {
        EXPECT_EQ(frame->windowState(), stateBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Items, TrayItemClick,
    ::testing::Values(ItemCase{CTrayPopup::TextItem, false, true}, ItemCase{CTrayPopup::TextItem, true, true},
                      ItemCase{CTrayPopup::TitleItem, true, true}, ItemCase{CTrayPopup::IconItem, false, true},
                      ItemCase{CTrayPopup::CloseButton, false, false}, ItemCase{CTrayPopup::CloseButton, true, false},
                      ItemCase{CTrayPopup::SecondCloseButton, true, false}));

TEST_F(TrayTest, PressOnOneItemAndReleaseElsewhereIsNoClick)
{
    Show({2});
    CTrayPopup* popup = PopupOf(2);
    ASSERT_NE(popup, nullptr);
    // Press and release hit two different items, and neither may count as clicked: the text would
    // open the message and the cross would close it.
    Mouse(popup, QEvent::MouseButtonPress, CTrayPopup::ItemRect(CTrayPopup::TextItem).center());
    Mouse(popup, QEvent::MouseButtonRelease, CTrayPopup::ItemRect(CTrayPopup::CloseButton).center(), Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->TrayPopups(), QList<CTrayPopup*>{popup});
    EXPECT_TRUE(recorder.Seen().isEmpty());
}

TEST_F(TrayTest, TheSameIdTwiceShowsOnePopupAndTheRepeatIsNotReportedRead)
{
    // The server sends a message again until it hears it was read: a repeat
    // while the first is still on the screen is no sign the user saw it.
    Show({8, 8});
    EXPECT_EQ(frame->TrayPopups().size(), 1);
    EXPECT_EQ(frame->ShownTrayMessages(), QList<int>{8});
    EXPECT_TRUE(recorder.Seen().isEmpty());

    // Once read, the number may come again as a new message.
    ClickAt(PopupOf(8), CTrayPopup::ItemRect(CTrayPopup::CloseButton).center());
    // The repeat left no trace: closing the popup reports the id once, not twice.
    EXPECT_EQ(recorder.Seen(), QStringList{Delete(8)});
    // The id is free again after the report, so this message gets a popup of its own, and the
    // earlier report stays the only one.
    Show({8});
    EXPECT_EQ(frame->TrayPopups().size(), 1);
    EXPECT_EQ(recorder.Seen(), QStringList{Delete(8)});
}

TEST_F(TrayTest, ARepeatOfAMessageThatFoundNoRoomIsShownOnceThereIsRoomNeverReportedUnseen)
{
    const int fit = PopupsThatFit();
    QList<int> ids;
    for (int id = 1; id <= fit + 1; ++id) ids << id;
    Show(ids);
    ASSERT_EQ(PopupOf(fit + 1), nullptr);

    // Still no room: the repeat waits, unreported.
    Show({fit + 1});
    EXPECT_EQ(PopupOf(fit + 1), nullptr);
    EXPECT_TRUE(recorder.Seen().isEmpty());

    // Room again: the next repeat shows it; only its going reports it read.
    ClickAt(PopupOf(1), CTrayPopup::ItemRect(CTrayPopup::CloseButton).center());
    Show({fit + 1});
    ASSERT_NE(PopupOf(fit + 1), nullptr);
    // Popup 1 was closed by hand and reported; the late message is on screen but not yet read.
    EXPECT_EQ(recorder.Seen(), QStringList{Delete(1)});
    ClickAt(PopupOf(fit + 1), CTrayPopup::ItemRect(CTrayPopup::CloseButton).center());
    EXPECT_EQ(recorder.Seen(), (QStringList{Delete(1), Delete(fit + 1)}));
}

TEST_F(TrayTest, DraggedPopupGivesThePlaceOfTheNextOnes)
{
    Show({1});
    CTrayPopup* popup = PopupOf(1);
    ASSERT_NE(popup, nullptr);
    const QPoint grip(150, 3);  // the band along the top: no item
    // ItemCount is ItemAt's answer for a point on no item, which makes sure the press cannot count
    // as a click on one.
    ASSERT_EQ(CTrayPopup::ItemAt(grip), CTrayPopup::ItemCount);
    const QPoint startTopLeft = popup->pos();
    Mouse(popup, QEvent::MouseButtonPress, grip);
    // The cursor goes 200 left and 100 up; the popup follows it.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip), QPointF(popup->mapToGlobal(grip) - QPoint(200, 100)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // The local point stays at the grip while the global one moves, as for a window that keeps up
    // with the cursor. Mouse derives the global point from the local one and could not express
    // this.
    QCoreApplication::sendEvent(popup, &move);
    Mouse(popup, QEvent::MouseButtonRelease, grip, Qt::NoButton);
    EXPECT_EQ(popup->pos(), startTopLeft - QPoint(200, 100));
    EXPECT_EQ(frame->LastDraggedPopupPosition(), popup->Position());
    EXPECT_TRUE(recorder.Seen().isEmpty());  // a drag is no click

    Show({2, 3});
    // The dragged popup, not the corner of the work area, is now the base of the stack: 2 stands
    // one height above it and 3 two.
    EXPECT_EQ(PopupOf(2)->Position(), popup->Position() - QPoint(0, CTrayPopup::kHeight));
    EXPECT_EQ(PopupOf(3)->Position(), popup->Position() - QPoint(0, 2 * CTrayPopup::kHeight));
}

TEST_F(TrayTest, MessageWithoutRoomComesBackOnAMouseMoveOverTheIcon)
{
    frame->SetSystemTrayAvailable(true);
    const int fit = PopupsThatFit();
    QList<int> ids;
    for (int id = 1; id <= fit + 2; ++id) ids << id;
    Show(ids);
    ASSERT_EQ(frame->TrayPopups().size(), fit);
    EXPECT_EQ(frame->ShownTrayMessages(), ids);  // the last two still count as shown
    EXPECT_EQ(PopupOf(fit + 1), nullptr);

    // The bottom popup goes; a mouse move over the icon shows the first of
    // the waiting ones in its place, and nothing twice.
    ClickAt(PopupOf(1), CTrayPopup::ItemRect(CTrayPopup::CloseButton).center());
    frame->OnTrayIconEvent(CMainFrame::TrayIconEvent::MouseMove);
    ASSERT_EQ(frame->TrayPopups().size(), fit);
    ASSERT_NE(PopupOf(fit + 1), nullptr);
    // The freed place is the lowest one, and the waiting message takes it rather than going on top
    // of the stack.
    EXPECT_EQ(PopupOf(fit + 1)->Position(), WorkArea().bottomRight() + QPoint(1, 1));
    // One popup went, so there is room for just one of the two waiting messages.
    EXPECT_EQ(PopupOf(fit + 2), nullptr);
    EXPECT_EQ(recorder.Seen(), QStringList{Delete(1)});
}

TEST_F(TrayTest, PopupsSharingAnActionAreNotShownTwiceWhenOneGoes)
{
    // Two messages with one action: while one of them is on screen the other
    // is not brought back, and closing one leaves the other on screen alone.
    Send(Message(1, window, QStringLiteral("Refresh")));
    Send(Message(2, window, QStringLiteral("Refresh")));
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->TrayPopups().size(), 2);
    ClickAt(PopupOf(1), CTrayPopup::ItemRect(CTrayPopup::CloseButton).center());
    frame->OnTrayIconEvent(CMainFrame::TrayIconEvent::MouseMove);
    // Message 1 is read, and the mouse move must not show it again on account of the action it
    // shares with 2.
    EXPECT_EQ(frame->TrayPopups().size(), 1);
}

// ---------------------------------------------------------------- mark all read

TEST_F(TrayTest, MarkAllReadSendsTheIdsInAscendingOrderOnce)
{
    frame->SetSystemTrayAvailable(true);
    // The menu's texts are compared below, so a language file has to be loaded and a language
    // chosen.
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
    app->SetActiveLanguage(QStringLiteral("en"));

    // No shown message: nothing to mark read.
    frame->OnTrayIconEvent(CMainFrame::TrayIconEvent::RightButton);
    EXPECT_EQ(MenuItem(QStringLiteral("messages_mark_all_read")), nullptr);
    frame->TrayMenu()->hide();

    Show({7, 3, 12});
    const QList<CTrayPopup*> popups = frame->TrayPopups();
    frame->OnTrayIconEvent(CMainFrame::TrayIconEvent::RightButton);
    QMenu* menu = frame->TrayMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    QAction* read = MenuItem(QStringLiteral("messages_mark_all_read"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(), QStringLiteral("Mark all as read"));
    read->trigger();
    menu->hide();

    // One message carries all ids, sorted as numbers: sorted as text they would read 12,3,7.
    EXPECT_EQ(recorder.Seen(), QStringList{Delete(QStringLiteral("3,7,12"))});
    EXPECT_TRUE(frame->ShownTrayMessages().isEmpty());
    // No message is left and the frame is not hidden in the area, so nothing keeps the icon.
    EXPECT_FALSE(frame->TrayIconShown());
    // The popups stay until they go, and going or a click reports no
    // "DeleteTrayMessage" again.
    EXPECT_EQ(frame->TrayPopups(), popups);
    ClickAt(PopupOf(12), CTrayPopup::ItemRect(CTrayPopup::CloseButton).center());
    ClickAt(PopupOf(3), CTrayPopup::ItemRect(CTrayPopup::TextItem).center());
    EXPECT_EQ(recorder.Seen(),
              (QStringList{Delete(QStringLiteral("3,7,12")), Click(QStringLiteral("OpenDocument(3)"))}));

    frame->OnTrayIconEvent(CMainFrame::TrayIconEvent::RightButton);
    EXPECT_EQ(MenuItem(QStringLiteral("messages_mark_all_read")), nullptr);
    frame->TrayMenu()->hide();
}

TEST_F(TrayTest, MarkAllReadTellsEachSenderOnlyItsOwnIds)
{
    Send(Message(5, otherWindow));
    Show({2, 9});
    Send(Message(4, otherWindow));
    QCoreApplication::processEvents();
    frame->MarkAllTrayMessagesRead();
    // One message per sender, with its ids in ascending order. window comes before otherWindow
    // although otherWindow's 5 arrived first.
    EXPECT_EQ(recorder.Seen(),
              (QStringList{Delete(QStringLiteral("2,9")), Delete(QStringLiteral("4,5"), otherWindow)}));
}

TEST_F(TrayTest, MenuTextFollowsTheLanguage)
{
    frame->SetSystemTrayAvailable(true);
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
    // The texts change with the language but the object names do not, so MenuItem finds the
    // entries by the same names as in English.
    app->SetActiveLanguage(QStringLiteral("ru"));
    Show({1});
    frame->OnTrayIconEvent(CMainFrame::TrayIconEvent::RightButton);
    ASSERT_NE(MenuItem(QStringLiteral("messages_mark_all_read")), nullptr);
    EXPECT_EQ(MenuItem(QStringLiteral("messages_mark_all_read"))->text(),
              QStringLiteral("Отметить все как прочитанные"));
    EXPECT_EQ(MenuItem(QStringLiteral("tray_restore"))->text(), QStringLiteral("Восстановить"));
    EXPECT_EQ(MenuItem(QStringLiteral("quit"))->text(), QStringLiteral("&Выход"));
    frame->TrayMenu()->hide();
}

// ---------------------------------------------------------------- minimising

struct MinimizeCase {
    const char* value;  // "local/minimize", null: missing
    bool trayAvailable;
    bool toTray;
};
void PrintTo(const MinimizeCase& c, std::ostream* os)
{
    *os << (c.value ? c.value : "(missing)") << (c.trayAvailable ? " with tray" : " without tray");
}
class TrayMinimize : public TrayTest, public ::testing::WithParamInterface<MinimizeCase> {};

TEST_P(TrayMinimize, MinimisingHonoursTheProfile)
{
    const MinimizeCase& c = GetParam();
    frame->SetSystemTrayAvailable(c.trayAvailable);
    // A null value writes nothing; SetUp has emptied the profile, so the setting is then missing.
    if (c.value)
        std::unique_ptr<QSettings>(CQUORApp::NewProfile())
            ->setValue(QStringLiteral("local/minimize"), QString::fromLatin1(c.value));
    frame->show();
    frame->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(frame->IsHiddenInTray(), c.toTray);
    EXPECT_EQ(frame->isVisible(), !c.toTray);  // minimised to the task bar, the window stays
    // Holds in both outcomes: a frame hidden in the notification area still counts as minimised.
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_EQ(frame->TrayIconShown(), c.toTray);
}

// Hiding takes the exact value "on" and an available area: "ON" differs in case and does not
// count, and neither does a missing value.
INSTANTIATE_TEST_SUITE_P(Values, TrayMinimize,
                         ::testing::Values(MinimizeCase{"on", true, true}, MinimizeCase{"off", true, false},
                                           MinimizeCase{"ON", true, false}, MinimizeCase{nullptr, true, false},
                                           MinimizeCase{"on", false, false}));

TEST_F(TrayTest, DoubleClickOnTheIconRestoresAHiddenWindow)
{
    MinimizeToTray();
    frame->OnTrayIconEvent(CMainFrame::TrayIconEvent::DoubleClick);
    EXPECT_FALSE(frame->IsHiddenInTray());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_FALSE(frame->TrayIconShown());  // no message: the icon goes with the window's return

    // With a message shown the icon stays.
    Show({6});
    // The profile still holds "on" from MinimizeToTray, so minimising hides the frame again.
    frame->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(frame->IsHiddenInTray());
    frame->OnTrayIconEvent(CMainFrame::TrayIconEvent::DoubleClick);
    EXPECT_TRUE(frame->isVisible());
    // Two things keep the icon: a hidden frame and a shown message. The frame is back, but message
    // 6 is not read yet.
    EXPECT_TRUE(frame->TrayIconShown());
}

TEST_F(TrayTest, TheIconsClicksReachTheirHandlers)
{
    MinimizeToTray();
    const int fit = PopupsThatFit();
    QList<int> ids;
    for (int id = 1; id <= fit + 1; ++id) ids << id;
    Show(ids);
    QSystemTrayIcon* icon = frame->TrayIcon();
    ASSERT_NE(icon, nullptr);

    // A click stands for the mouse moving over the icon.
    ClickAt(PopupOf(1), CTrayPopup::ItemRect(CTrayPopup::CloseButton).center());
    // Emits the icon's own signal, so the test covers the connection to the handler too, unlike a
    // direct call of OnTrayIconEvent.
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_NE(PopupOf(fit + 1), nullptr);

    emit icon->activated(QSystemTrayIcon::Context);
    ASSERT_NE(frame->TrayMenu(), nullptr);
    EXPECT_TRUE(frame->TrayMenu()->isVisible());
    frame->TrayMenu()->hide();

    emit icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(frame->IsHiddenInTray());
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(TrayTest, ASingleClickOnTheIconRestoresAHiddenOrMinimisedWindow)
{
    MinimizeToTray();
    emit frame->TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(frame->IsHiddenInTray());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMinimized());

    // Minimised to the task bar (no hiding wanted), with a message's icon shown.
    std::unique_ptr<QSettings>(CQUORApp::NewProfile())->setValue(QStringLiteral("local/minimize"), "off");
    // The frame will not be hidden this time, so message 4 is what makes the icon appear.
    Show({4});
    frame->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(frame->isMinimized());
    ASSERT_TRUE(frame->TrayIconShown());
    emit frame->TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(TrayTest, TheIconsMenuRestoresSwitchesConnectionsAndQuits)
{
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
    app->SetActiveLanguage(QStringLiteral("en"));
    QList<QMdiSubWindow*> connections;
    for (const char* title : {"news.example - admin", "shop.example - editor"}) {
        ChildFrameInfo info;
        info.create = [](QWidget* parent) -> QWidget* { return new QWidget(parent); };
        QWidget* w = frame->CreateConnectionWindow(info);
        w->setWindowTitle(QString::fromLatin1(title));
        // The returned widget is the content; its parent is the MDI subwindow, which is what
        // currentSubWindow is compared with later.
        connections << qobject_cast<QMdiSubWindow*>(w->parentWidget());
    }
    // An ordinary child window, not a connection; the icon's menu must leave it out.
    auto* editor = new QWidget;
    editor->setWindowTitle(QStringLiteral("An editor"));
    frame->AddChildWindow(editor);
    MinimizeToTray();
    // The menu is the icon's own, so the desktop shows it on a right click.
    EXPECT_EQ(frame->TrayIcon()->contextMenu(), frame->TrayMenu());
    EXPECT_EQ(MenuItems(), (QStringList{"tray_restore Restore", "-", "connection news.example - admin",
                                        "connection shop.example - editor", "-", "quit E&xit"}));

    // Choosing a connection does two things: it brings the hidden frame back and makes that
    // connection the current subwindow.
    MenuItem(QStringLiteral("connection"))->trigger();  // the first
    EXPECT_FALSE(frame->IsHiddenInTray());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->MdiClient()->currentSubWindow(), connections[0]);

    frame->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(frame->IsHiddenInTray());
    MenuItem(QStringLiteral("tray_restore"))->trigger();
    EXPECT_FALSE(frame->IsHiddenInTray());
    EXPECT_TRUE(frame->isVisible());

    frame->setWindowState(Qt::WindowMinimized);
    MenuItem(QStringLiteral("quit"))->trigger();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(TrayTest, IconStaysWhileTheWindowIsHiddenEvenWhenEveryMessageIsRead)
{
    MinimizeToTray();
    frame->SetTrayPopupTiming(kQuick);
    Show({1});
    QTRY_VERIFY_WITH_TIMEOUT(frame->TrayPopups().isEmpty(), 2000);
    // The last message has been read, so the hidden frame alone keeps the icon.
    EXPECT_TRUE(frame->TrayIconShown());
    EXPECT_TRUE(frame->IsHiddenInTray());
}

TEST_F(TrayTest, WithoutANotificationAreaPopupsStillShowAndNoIconIsMade)
{
    frame->SetSystemTrayAvailable(false);
    Show({1, 2});
    EXPECT_EQ(frame->TrayPopups().size(), 2);
    // No icon object exists here, so code that uses TrayIcon must expect null.
    EXPECT_EQ(frame->TrayIcon(), nullptr);
    ClickAt(PopupOf(2), CTrayPopup::ItemRect(CTrayPopup::TextItem).center());
    EXPECT_EQ(recorder.Seen(), (QStringList{Delete(2), Click(QStringLiteral("OpenDocument(2)"))}));
}

TEST_F(TrayTest, DestroyingTheFrameTakesThePopupsAlong)
{
    Show({1, 2, 3});
    // QPointers turn null when their popup is deleted; plain pointers would dangle after the
    // reset.
    QList<QPointer<CTrayPopup>> popups;
    for (CTrayPopup* p : frame->TrayPopups()) popups << p;
    ASSERT_EQ(popups.size(), 3);
    app.reset();
    for (const QPointer<CTrayPopup>& p : popups) EXPECT_FALSE(p);
    // Popups that end with the program were not read, so their sender hears nothing.
    EXPECT_TRUE(recorder.Seen().isEmpty());
}

TEST_F(TrayTest, AWindowHiddenInTheNotificationAreaComesBackWhenTheAreaGoes)
{
    // A panel that ends takes the icon along: nothing would bring the window back.
    MinimizeToTray();
    // A short interval keeps the wait brief: the frame may come back a little after the area goes,
    // not within the call itself.
    frame->SetTimerInterval(10ms);
    frame->SetSystemTrayAvailable(false);
    QTRY_VERIFY_WITH_TIMEOUT(!frame->IsHiddenInTray(), 5000);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMinimized());
}

// ---------------------------------------------------------------- desktop notifications

// A desktop with the notification service: the stand-in on a bus of the
// test's own, the frame talking to it over its own connection.
class TrayNotifyTest : public TrayTest {
protected:
    void SetUp() override
    {
        TrayTest::SetUp();
        // Skipping in SetUp leaves out the test body, but TearDown still runs, so the two
        // connections may be null there.
        if (bus.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        // Qt keeps connections by name, so a new number for each test avoids getting an earlier
        // test's connection back.
        static int n = 0;
        const QString name = QStringLiteral("tray-test-%1").arg(++n);
        desktopBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.Address(), name + QStringLiteral("-desktop")));
        frameBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.Address(), name + QStringLiteral("-frame")));
        ASSERT_TRUE(desktopBus->isConnected());
        ASSERT_TRUE(frameBus->isConnected());
        ASSERT_TRUE(desktop.Register(*desktopBus));
        frame->SetNotificationBus(*frameBus);
    }
    void TearDown() override
    {
        // The connections are closed last, after the app and the frame that use them have been
        // torn down.
        desktop.Unregister();
        TrayTest::TearDown();
        if (desktopBus) QDBusConnection::disconnectFromBus(desktopBus->name());
        if (frameBus) QDBusConnection::disconnectFromBus(frameBus->name());
    }
    // Waits until the stand-in has taken that many notifications.
    bool Notified(int count)
    {
        // Waits for at least count calls, then demands exactly count, so a surplus notification
        // fails too.
        return TestSupport::WaitUntil([&] { return desktop.Calls().size() >= count; }, 10000) &&
               desktop.Calls().size() == count;
    }
    bool Heard(const QStringList& expected)
    {
        TestSupport::WaitUntil([&] { return recorder.Seen().size() >= expected.size(); }, 10000);
        return recorder.Seen() == expected;
    }

    PrivateBus bus{TestSupport::SourceDir() + QStringLiteral("/tests/support/session-bus.conf")};
    std::unique_ptr<QDBusConnection> desktopBus, frameBus;
    NotificationStandIn desktop;
};

TEST_F(TrayNotifyTest, AMessageBecomesADesktopNotificationWithTheServersWordsAsPlainText)
{
    app->LoadLanguageFile(QStringLiteral(QUOR_SOURCE_LANG));
    app->SetActiveLanguage(QStringLiteral("en"));
    TrayMessageRecord m = Message(31, window);
    m.title = QStringLiteral("Review <needed>");
    m.text = QStringLiteral("<a href=\"file:///etc/passwd\">open</a> & <img src=x>");
    Send(m);
    ASSERT_TRUE(Notified(1));
    const NotifyCall& c = desktop.Calls()[0];
    EXPECT_EQ(c.appName, QStringLiteral("QUOR"));
    EXPECT_EQ(c.icon, QStringLiteral("quor"));
    // The notification standard lets a body hold markup, so the body below is escaped; the summary
    // is plain text and goes out unchanged.
    EXPECT_EQ(c.summary, m.title);
    EXPECT_EQ(c.body,
              QStringLiteral("&lt;a href=&quot;file:///etc/passwd&quot;&gt;open&lt;/a&gt; &amp; &lt;img src=x&gt;"));
    // "default" is the standard's key for a click on the notification itself.
    EXPECT_EQ(c.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    // No popup of ours beside it, nothing read yet.
    EXPECT_TRUE(frame->TrayPopups().isEmpty());
    EXPECT_EQ(frame->ShownTrayMessages(), QList<int>{31});
    EXPECT_EQ(frame->NotifiedTrayMessages(), QList<int>{31});
    EXPECT_TRUE(recorder.Seen().isEmpty());
}

struct NotifyCase {
    const char* what;
    bool hiddenInTray;
    std::function<void(NotificationStandIn&, uint)> user;
    bool click;  // "ClickTrayBalloon" follows, and a hidden window comes back
};
class TrayNotifyUser : public TrayNotifyTest, public ::testing::WithParamInterface<NotifyCase> {};
void PrintTo(const NotifyCase& c, std::ostream* os) { *os << c.what << (c.hiddenInTray ? ", hidden" : ""); }

TEST_P(TrayNotifyUser, WhatTheUserDoesWithTheNotificationReachesTheSender)
{
    const NotifyCase& c = GetParam();
    if (c.hiddenInTray) {
        MinimizeToTray();
    } else {
        frame->show();
    }
    Show({3, 5});
    ASSERT_TRUE(Notified(2));
    // Message 5 was sent second, so its notification is call 1. The user acts on this id, and
    // message 3 must stay.
    const uint second = desktop.Calls()[1].id;
    c.user(desktop, second);
    const QStringList expected =
        c.click ? QStringList{Delete(5), Click(QStringLiteral("OpenDocument(5)"))} : QStringList{Delete(5)};
    EXPECT_TRUE(Heard(expected)) << recorder.Seen().join(u'|').toStdString();
    EXPECT_EQ(frame->ShownTrayMessages(), QList<int>{3});
    EXPECT_EQ(frame->NotifiedTrayMessages(), QList<int>{3});
    EXPECT_EQ(frame->IsHiddenInTray(), c.hiddenInTray && !c.click);
    // Whatever follows from the desktop for it reports nothing more.
    desktop.Dismiss(second);
    // Gives a late or doubled report time to arrive before the comparison.
    TestSupport::ServeEventsFor(100);
    EXPECT_EQ(recorder.Seen(), expected);
}

// By the standard, reason 1 means expired and 2 dismissed by the user. Both count as read without
// a click.
INSTANTIATE_TEST_SUITE_P(
    Users, TrayNotifyUser,
    ::testing::Values(NotifyCase{"clicked", false, [](NotificationStandIn& d, uint id) { d.Click(id); }, true},
                      NotifyCase{"clicked", true, [](NotificationStandIn& d, uint id) { d.Click(id); }, true},
                      NotifyCase{"dismissed", true, [](NotificationStandIn& d, uint id) { d.Dismiss(id, 2); }, false},
                      NotifyCase{"expired", false, [](NotificationStandIn& d, uint id) { d.Dismiss(id, 1); }, false},
                      NotifyCase{"closed by the desktop", false,
                                 [](NotificationStandIn& d, uint id) { d.CloseNotification(id); }, false}));

TEST_F(TrayNotifyTest, ARepeatWhileTheNotificationShowsAsksNothingAndReportsNothing)
{
    Show({8});
    ASSERT_TRUE(Notified(1));
    Show({8, 8});
    TestSupport::ServeEventsFor(200);
    EXPECT_EQ(desktop.Calls().size(), 1);
    EXPECT_TRUE(recorder.Seen().isEmpty());
    // Another action on the notification than its click is no click.
    desktop.Click(desktop.Calls()[0].id, QStringLiteral("other"));
    EXPECT_TRUE(Heard({Delete(8)}));
}

TEST_F(TrayNotifyTest, WithoutTheServiceOurOwnPopupShowsTheMessage)
{
    // The desktop's service goes (a bare compositor has none): the next
    // message is our popup, and the popup's click still reaches the sender.
    Show({1});
    ASSERT_TRUE(Notified(1));
    desktop.Unregister();
    Show({2});
    // The fallback may come some time after Show returns, once the frame has learned that the
    // service does not answer.
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return PopupOf(2) != nullptr; }, 10000));
    EXPECT_EQ(desktop.Calls().size(), 1);
    EXPECT_EQ(frame->NotifiedTrayMessages(), QList<int>{1});
    ClickAt(PopupOf(2), CTrayPopup::ItemRect(CTrayPopup::TextItem).center());
    EXPECT_EQ(recorder.Seen(), (QStringList{Delete(2), Click(QStringLiteral("OpenDocument(2)"))}));
}

TEST_F(TrayNotifyTest, MarkAllReadLeavesTheNotificationsAndTheirGoingReportsNothingMore)
{
    Show({4, 2});
    ASSERT_TRUE(Notified(2));
    frame->MarkAllTrayMessagesRead();
    EXPECT_EQ(recorder.Seen(), QStringList{Delete(QStringLiteral("2,4"))});
    // Call 0 is message 4, which was sent first; the ids in the report above are sorted, the calls
    // are not.
    desktop.Click(desktop.Calls()[0].id);
    desktop.Dismiss(desktop.Calls()[1].id);
    // The click still acts; nothing is reported read twice.
    EXPECT_TRUE(Heard({Delete(QStringLiteral("2,4")), Click(QStringLiteral("OpenDocument(4)"))}));
    TestSupport::ServeEventsFor(100);
    EXPECT_EQ(recorder.Seen().size(), 2);
}

TEST_F(TrayNotifyTest, TheNotificationsGoWithTheProgramUnread)
{
    Show({1, 2});
    ASSERT_TRUE(Notified(2));
    ASSERT_EQ(desktop.Open().size(), 2);
    CDesktopNotifications* notifications = frame->DesktopNotifications();
    // Notified tells that the service took the calls, not that the frame has the replies with the
    // ids it needs to close them, so the test waits for both.
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return notifications->Showing(1) && notifications->Showing(2); }, 10000));
    app.reset();
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return desktop.Open().isEmpty(); }, 10000));
    EXPECT_TRUE(recorder.Seen().isEmpty());
}

// ---------------------------------------------------------------- painting

bool Near(QRgb pixel, const QColor& c, int tolerance)
{
    // Compares channel by channel: with a tolerance of 12, a channel of 100 accepts 88 to 112.
    return std::abs(qRed(pixel) - c.red()) <= tolerance && std::abs(qGreen(pixel) - c.green()) <= tolerance &&
           std::abs(qBlue(pixel) - c.blue()) <= tolerance;
}

// Pixels of a colour (within a tolerance) inside a rectangle of the image.
int Count(const QImage& image, const QRect& rect, const QColor& c, int tolerance = 24)
{
    int n = 0;
    // The text item reaches row 91 of a 74-row popup, so the rectangle is cut to the image; an
    // empty rest counts 0.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += Near(image.pixel(x, y), c, tolerance);
    return n;
}

TEST(TrayPopupPainting, BorderBandGradientTitleTextAndButtons)
{
    const QString words = QStringLiteral("Document changed by another user ").repeated(8);
    CTrayPopup popup(QStringLiteral("Server message"), words, TrayPopupTiming{});
    QImage image(popup.size(), QImage::Format_RGB32);
    // Magenta marks any pixel that the popup leaves unpainted.
    image.fill(Qt::magenta);
    popup.render(&image);
    ASSERT_EQ(image.size(), QSize(329, 74));

    // A one-pixel border all round.
    for (int x = 0; x < 329; ++x) {
        EXPECT_EQ(QColor(image.pixel(x, 0)), CTrayPopup::kBorder) << x;
        EXPECT_EQ(QColor(image.pixel(x, 73)), CTrayPopup::kBorder) << x;
    }
    for (int y = 0; y < 74; ++y) {
        EXPECT_EQ(QColor(image.pixel(0, y)), CTrayPopup::kBorder) << y;
        EXPECT_EQ(QColor(image.pixel(328, y)), CTrayPopup::kBorder) << y;
    }
    // The band along the top darkens downwards; below it the body does too,
    // from the light top colour towards the bottom one.
    const QColor bandTop(image.pixel(290, 1)), bandBottom(image.pixel(290, 7));
    EXPECT_TRUE(Near(bandTop.rgb(), CTrayPopup::kBandTop, 12));
    EXPECT_TRUE(Near(bandBottom.rgb(), CTrayPopup::kBandBottom, 12));
    const QColor high(image.pixel(290, 9)), low(image.pixel(290, 72));
    EXPECT_TRUE(Near(high.rgb(), CTrayPopup::kBackgroundTop, 12)) << high.name().toStdString();
    EXPECT_TRUE(Near(low.rgb(), CTrayPopup::kBackgroundBottom, 6)) << low.name().toStdString();
    EXPECT_GT(high.lightness(), QColor(image.pixel(290, 40)).lightness());
    EXPECT_GT(QColor(image.pixel(290, 40)).lightness(), low.lightness());

    // The title in black above the text; the text in its blue, wrapped to
    // several lines and never beyond its right edge (x 270).
    const QRect title = CTrayPopup::ItemRect(CTrayPopup::TitleItem);
    // Rows 16 to 28, above the text item's first row 29, so that no text is counted as title.
    EXPECT_GT(Count(image, QRect(title.left(), title.top(), title.width(), 13), CTrayPopup::kTitleColor, 60), 20);
    const QRect text = CTrayPopup::ItemRect(CTrayPopup::TextItem);
    // Two separate bands of rows, 31 to 42 and 45 to 56, must both hold the text colour, which
    // shows that the words wrap.
    EXPECT_GT(Count(image, QRect(text.left(), 31, text.width(), 12), CTrayPopup::kTextColor), 10);
    EXPECT_GT(Count(image, QRect(text.left(), 45, text.width(), 12), CTrayPopup::kTextColor), 10);
    // Columns 271 to 306 lie right of the text and short of the close button.
    EXPECT_EQ(Count(image, QRect(271, 8, 36, 65), CTrayPopup::kTextColor), 0);
    EXPECT_EQ(Count(image, QRect(1, 8, 45, 65), CTrayPopup::kTextColor), 0);

    // The message icon (white letter) and both close crosses.
    EXPECT_GT(Count(image, CTrayPopup::ItemRect(CTrayPopup::IconItem), Qt::white, 10), 10);
    for (CTrayPopup::Item button : {CTrayPopup::CloseButton, CTrayPopup::SecondCloseButton})
        EXPECT_GT(Count(image, CTrayPopup::ItemRect(button), QColor(64, 64, 64), 40), 6) << int(button);
    // Outside the items nothing is drawn on the body.
    EXPECT_EQ(Count(image, QRect(275, 35, 30, 35), CTrayPopup::kTitleColor, 60), 0);
}

TEST(TrayPopupPainting, ItemsAndTheirIds)
{
    using P = CTrayPopup;
    EXPECT_EQ(P::ItemRect(P::IconItem), QRect(5, 12, 12, 12));
    EXPECT_EQ(P::ItemRect(P::TitleItem), QRect(46, 16, 224, 25));
    // Rows 29 to 91: the item overlaps the title's rows 16 to 40, where the title wins, and runs
    // past the popup's last row 73.
    EXPECT_EQ(P::ItemRect(P::TextItem), QRect(46, 29, 224, 63));
    EXPECT_EQ(P::ItemRect(P::CloseButton), QRect(308, 14, 16, 16));
    EXPECT_EQ(P::ItemRect(P::SecondCloseButton), QRect(23, 49, 16, 16));
    for (P::Item item : {P::IconItem, P::TitleItem, P::TextItem}) EXPECT_EQ(P::ItemId(item), P::kDefaultItem);
    for (P::Item item : {P::CloseButton, P::SecondCloseButton}) EXPECT_EQ(P::ItemId(item), P::kCloseItem);
    EXPECT_EQ(P::ItemAt(QPoint(100, 35)), P::TitleItem);  // where title and text overlap
    EXPECT_EQ(P::ItemAt(QPoint(100, 60)), P::TextItem);
    EXPECT_EQ(P::ItemAt(QPoint(300, 60)), P::ItemCount);
}
}  // namespace
