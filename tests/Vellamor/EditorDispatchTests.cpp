// The module's routing on the host's bus tables: module commands, view
// commands through the frame's and the view's handles, what answers 0; and
// the frame's keys and closing, negotiated with the owner.
#include "QUOR/HostBus.h"
#include "Vellamor/VellamorApp.h"
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/Title.h"
#include "Vellamor/widgets/JEdit.h"
#include "bus/BusGlue.h"
#include "bus/ChildFrameInfo.h"
#include "tests/Vellamor/EditorFixture.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <cstring>
#include <functional>

namespace {
using EditorDispatch = EditorTest;

// Three rounds, since handling one event can post another: what the first round posts is handled
// by the second, and so on.
void Pump()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Sent through the application, so a key press the target does not accept travels on to its
// parents, as a real one would. The tests of the frame's keys rely on this.
void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
}

// Asks the module over the bus which handle belongs to a window. The send is expected to be
// answered with 1 even for a window the module does not know; the handle in the reply is then 0.
BusHandle HandleOf(QWidget* window)
{
    DataStruct d = MakeCommand(u"GetHObjectByCWnd");
    d.payload = window;
    DataStruct reply;
    EXPECT_EQ(HostBus::BusSend(Bus::OwnHandle(), &d, &reply), 1);
    return reply.handle;
}

TEST_F(EditorDispatch, ViewCommandsReachTheViewThroughFrameAndViewHandles)
{
    CContentFrame frame;
    frame.resize(800, 600);
    CContentView* view = frame.view;
    const BusHandle frameHandle = HandleOf(&frame);
    const BusHandle viewHandle = HandleOf(view);
    EXPECT_EQ(frameHandle, frame.ownHandle);
    // The view has a handle of its own in the tables, but it sends under the frame's. Commands to
    // either handle reach the same view, and the owner sees the frame as the sender.
    EXPECT_EQ(view->ownHandle, frameHandle);  // the view reports under the frame's handle
    EXPECT_NE(viewHandle, 0u);
    EXPECT_NE(viewHandle, frameHandle);
    EXPECT_EQ(BusModuleOf(frameHandle), Bus::OwnHandle());

    QString host = QStringLiteral("https://example.test/");
    QString title = QStringLiteral("Press release");
    QPixmap picture(48, 48);
    picture.fill(Qt::red);
    struct Case {
        const char16_t* command;
        std::function<void(DataStruct&)> fill;
        std::function<bool()> took;
    };
    // The order of the rows matters, as each one builds on the state left by those before it. The
    // second "SetTitle" carries no payload and must leave the title set just above it. The pairs
    // for edit mode and language switch to one value and then to the other, so that both changes
    // are seen.
    const Case cases[] = {
        {u"SetHost", [&](DataStruct& d) { d.payload = &host; }, [&] { return view->GetHost() == host; }},
        {u"SetTitle", [&](DataStruct& d) { d.payload = &title; }, [&] { return view->caption->title == title; }},
        {u"SetTitle", [&](DataStruct&) {}, [&] { return view->caption->title == title; }},
        {u"SetBitmap", [&](DataStruct& d) { d.payload = &picture; },
         [&] { return view->caption->picture.size() == QSize(48, 48); }},
        {u"SetDocumentId",
         [&](DataStruct& d) {
             d.key.id = 42;
             d.key.extra = 5;
         },
         [&] { return view->documentKey.id == 42 && view->documentKey.extra == 5; }},
        {u"SetEditMode", [&](DataStruct& d) { d.value = 1; }, [&] { return view->designMode == 1; }},
        {u"SetEditMode", [&](DataStruct& d) { d.value = 0; }, [&] { return view->designMode == 0; }},
        {u"SetLanguage", [&](DataStruct& d) { d.value = 2; }, [&] { return view->language == "en"; }},
        {u"SetLanguage", [&](DataStruct& d) { d.value = 1; }, [&] { return view->language == "ru"; }},
    };
    for (BusHandle target : {frameHandle, viewHandle}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << QString::fromUtf16(c.command).toStdString() << " to " << target);
            DataStruct d = MakeCommand(c.command);
            c.fill(d);
            DataStruct out = MakeCommand(u"untouched");
            EXPECT_EQ(HostBus::BusSend(target, &d, &out), 1);
            EXPECT_TRUE(c.took());
            EXPECT_TRUE(out.Is(u"untouched"));  // nothing copied back
            // Emptied so that "SetHost" has to do its work again when the table is run for the
            // view's handle.
            view->host.clear();
        }
    }

    // "LoadContentTemplate" takes its owner from the record, and the height
    // comes back in a copy of the record.
    owner.capabilities = QStringLiteral("<root><time_zone>GMT</time_zone></root>");
    // One control at y = 20 with height 40, so the content ends at 60, which is the total height
    // expected below.
    XmlElement tmpl = Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}, {"y", "20"}, {"height", "40"}})}});
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    load.handle = owner.handle;
    load.payload = &tmpl;
    EXPECT_EQ(HostBus::BusSend(frameHandle, &load, nullptr), 1);
    EXPECT_EQ(view->ownerHandle, owner.handle);
    ASSERT_EQ(owner.commands, std::vector<QString>{"GetCapabilities"});
    // The owner is asked for its capabilities during the load, and the question comes from the
    // frame's handle, not from the view's.
    EXPECT_EQ(owner.senders[0], frameHandle);
    EXPECT_EQ(view->capabilities.Find("time_zone")->text, "GMT");
    DataStruct height = MakeCommand(u"GetTotalHeight");
    // A value the command has no use for. It comes back unchanged beside the height, which shows
    // that the reply is a copy of the request with the result filled in.
    height.value2 = 77;
    DataStruct reply;
    EXPECT_EQ(HostBus::BusSend(viewHandle, &height, &reply), 1);
    EXPECT_TRUE(reply.Is(u"GetTotalHeight"));
    EXPECT_EQ(reply.value, 60);
    EXPECT_EQ(reply.value2, 77);
    EXPECT_EQ(HostBus::BusSend(viewHandle, &height, nullptr), 1);  // no out record: nothing written

    // Module commands answer under an editor's handle too.
    ChildFrameInfo info;
    DataStruct ask = MakeCommand(u"GetRuntimeClassView");
    EXPECT_EQ(HostBus::BusSend(frameHandle, &ask, &info), 1);
    EXPECT_EQ(info.create, &CVellamorApp::CreateView);
}

TEST_F(EditorDispatch, WhatAnswersZeroLeavesTheOutRecordAlone)
{
    CContentFrame frame;
    const BusHandle module = Bus::OwnHandle();
    struct Case {
        BusHandle handle;
        const char16_t* command;
    };
    // All rows but the last expect 0. The same command can be refused by the module and answered
    // elsewhere, so a row is a pair of handle and command.
    const Case cases[] = {
        {module, u"GetTotalHeight"},  // a view command to the module
        {module, u"Exit"},            // shut-down changes nothing
        {module, u"NoSuchCommand"},
        {frame.ownHandle, u"NoSuchCommand"},
        {module, u"Save"},  // view commands reach only views
        {module, u"GetValues"},
        {module | 0xFFFF, u"GetTotalHeight"},  // a handle never given out
        {owner.handle, u"GetTotalHeight"},     // another module's handle: its own answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.command).toStdString());
        DataStruct d = MakeCommand(c.command);
        DataStruct out = MakeCommand(u"untouched");
        // Name and value are both preset, so a handler that wrote to the record before answering 0
        // would be noticed.
        out.value = 12345;
        const int result = HostBus::BusSend(c.handle, &d, &out);
        // The handle belongs to the test's owner, which answers for itself. This row shows that
        // the send reached that module, and its record is not examined.
        if (c.handle == owner.handle) {
            EXPECT_EQ(result, 1);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(out.Is(u"untouched"));
        EXPECT_EQ(out.value, 12345);
    }
    // A window the module never registered: handle 0, answered.
    QWidget stranger;
    EXPECT_EQ(HandleOf(&stranger), 0u);
}

TEST_F(EditorDispatch, TheFactoriesMakeAFrameWithItsMenuAndAViewWithout)
{
    struct Case {
        const char16_t* command;
        bool frame;
    };
    const Case cases[] = {{u"GetRuntimeClass", true}, {u"GetRuntimeClassView", false}};
    QString anything = QStringLiteral("ChildFrame");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        DataStruct d = MakeCommand(c.command);
        d.payload = &anything;
        ChildFrameInfo info;
        // Preset so that the test can tell a field set to null from one that was not touched.
        info.acceleratorName = u"stale";
        ASSERT_EQ(HostBus::BusSend(Bus::OwnHandle(), &d, &info), 1);
        EXPECT_NE(info.instance, nullptr);
        EXPECT_EQ(info.acceleratorName, nullptr);
        EXPECT_EQ(info.menuName ? QString::fromUtf16(info.menuName) : QString(),
                  c.frame ? QStringLiteral("IDR_VELLAMOR_MAINWINDOW") : QString());
        QWidget parent;
        std::unique_ptr<QWidget> made(info.create(&parent));
        // The factory was given a parent, so the widget is detached to leave the unique_ptr as its
        // sole owner.
        made->setParent(nullptr);
        EXPECT_EQ(qobject_cast<CContentFrame*>(made.get()) != nullptr, c.frame);
        CContentView* view =
            c.frame ? static_cast<CContentFrame*>(made.get())->view : qobject_cast<CContentView*>(made.get());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->initialised, 1);  // ready for a template
        // A view made on its own has no frame to turn to, while one made by a frame points back to
        // it.
        EXPECT_EQ(view->frame != nullptr, c.frame);
        EXPECT_NE(HandleOf(made.get()), 0u);
    }
    // A send with no out record is answered all the same.
    DataStruct d = MakeCommand(u"GetRuntimeClass");
    EXPECT_EQ(HostBus::BusSend(Bus::OwnHandle(), &d, nullptr), 1);
}

TEST_F(EditorDispatch, TheFrameClosesOnlyWhenTheOwnerAcceptsTheExit)
{
    struct Case {
        const char* how;
        bool withOwner;
        int answer;
        bool closes;
    };
    // clang-format off
    const Case cases[] = {
        {"esc",     true,  1, true},
        {"esc",     true,  0, false},
        {"esc",     false, 1, false},  // no owner, nobody to ask: it stays
        {"command", true,  1, true},
        {"command", true,  0, false},
        {"button",  true,  1, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " owner " << c.withOwner << " answer " << c.answer);
        owner.commands.clear();
        owner.values.clear();
        owner.exitAnswer = c.answer;
        QMdiArea area;
        auto* frame = new CContentFrame;
        QMdiSubWindow* sub = area.addSubWindow(frame);
        // Closing deletes the window, so the QPointer below turns null exactly when the close went
        // through. A refused close leaves the window to the MDI area, which deletes it at the end
        // of the pass.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        sub->show();
        QPointer<QMdiSubWindow> alive(sub);
        // Loading a template is what gives the view its owner. Without it there is nobody to ask
        // about the exit, and no control either.
        if (c.withOwner) {
            ASSERT_EQ(Load(*frame->view, Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})}})), 1);
        }
        // Esc is sent where the focus would be: to the inner edit of the first control, or to the
        // view itself when no template was loaded.
        if (std::strcmp(c.how, "esc") == 0)
            Key(frame->view->controls.empty() ? static_cast<QWidget*>(frame->view)
                                              : static_cast<CTEdit*>(frame->view->controls[0])->Edit()->Editor(),
                Qt::Key_Escape);
        else if (std::strcmp(c.how, "command") == 0) {
            // As the host hands its menu commands to the active window.
            bool handled = false;
            // Called by name through Qt's meta-object system. The call itself returns whether the
            // method was found, and the method's own answer arrives in "handled"; both must be
            // true.
            EXPECT_TRUE(QMetaObject::invokeMethod(frame, "OnCommand", Q_RETURN_ARG(bool, handled),
                                                  Q_ARG(int, CContentFrame::kCloseCommand)));
            EXPECT_TRUE(handled);
        } else
            XWin::Notify(frame->view->Button(CContentView::kClose), BN_CLICKED);
        // A window with WA_DeleteOnClose is deleted through a posted event, so events have to run
        // before the QPointer is checked.
        Pump();
        Pump();
        EXPECT_EQ(alive.isNull(), c.closes);
        // Counted rather than searched for: asking the owner twice about one exit would fail as
        // well.
        const bool asked = std::count(owner.commands.begin(), owner.commands.end(), "VellamorExit") == 1;
        EXPECT_EQ(asked, c.withOwner);
        if (asked) {
            EXPECT_EQ(owner.values.back(), 0);
        }  // nothing was saved
    }
}

TEST_F(EditorDispatch, CtrlEnterSavesFirstAndOtherKeysGoToTheOwnerOnce)
{
    CContentFrame frame;
    frame.resize(800, 600);
    frame.show();
    ASSERT_EQ(Load(*frame.view, Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}})}})), 1);
    QWidget* edit = static_cast<CTEdit*>(frame.view->controls[0])->Edit()->Editor();
    owner.commands.clear();

    // The owner refuses the save, so nothing closes.
    owner.answers["VellamorSaveDocument"] = 0;
    // Marks the control as changed, so that there is something to save and the owner's refusal
    // comes into play.
    frame.view->controls[0]->SetModified(1);
    Key(edit, Qt::Key_Return, Qt::ControlModifier);
    Pump();
    // The save comes first and its refusal ends the matter: the owner is not even asked about the
    // exit, and the frame may not close.
    EXPECT_TRUE(std::find(owner.commands.begin(), owner.commands.end(), "VellamorExit") == owner.commands.end());
    EXPECT_EQ(frame.view->saveResult, 1);
    EXPECT_EQ(frame.mayClose, 0);

    // A plain key: the owner sees it once, though it travels up the parents.
    owner.commands.clear();
    Key(edit, Qt::Key_F5);
    // The inner edit does not use F5, so the event passes through several parents on its way up to
    // the frame. The exact list makes sure that they do not each put the same key to the owner.
    EXPECT_EQ(owner.commands, std::vector<QString>{"TranslateAccelerators"});
    // The owner's answer decides for keys of its own; the language keys are the view's.
    owner.acceleratorAnswer = 1;
    Key(edit, Qt::Key_F5);
    // The owner now claims the keys it is asked about, yet Ctrl+2 and Ctrl+1 still switch the view
    // to "en" and back to "ru".
    Key(edit, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(frame.view->language, "en");
    Key(edit, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(frame.view->language, "ru");
    // Keys of windows outside the frame are not its business.
    QWidget outside;
    owner.commands.clear();
    Key(&outside, Qt::Key_F5);
    EXPECT_TRUE(owner.commands.empty());
}
}  // namespace
