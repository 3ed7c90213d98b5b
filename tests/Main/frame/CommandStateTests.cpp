// Every command of the connection window, reached every way a user reaches
// it (its menus, the host's toolbar, its keys, the tree's and the list's
// context menus), in the states a new user meets: nothing selected, one
// document, several, the tree focused, an empty clipboard. Each is either
// off, or the user sees something: a dialog or box, a status-bar text, a
// request to the server, a list read again, a moved focus, a changed pane or
// option. A command that is on and does nothing unseen is the fault.
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/frame/ContextMenus.h"
#include "Main/frame/Feedback.h"
#include "Main/frame/WindowMenu.h"
#include "Main/admin/PasswordChange.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/MoveDocuments.h"
#include "Main/frame/parts/FrameClipboard.h"
#include "Main/frame/parts/FrameMoveStatus.h"
#include "Main/frame/parts/FramePasswords.h"
#include "Main/frame/parts/FrameRepository.h"
#include "Main/frame/parts/FrameContextMenus.h"
#include "Main/frame/parts/FrameKeys.h"
#include "Main/frame/parts/FramePanes.h"
#include "Main/frame/parts/FrameTree.h"
#include "xcontrols/MenuSeam.h"
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// The test's folder under Site: "States" (770) with documents 771-773.
const char* kStateFolders[] = {
    "<folder><id>770</id><parent>1</parent><code>states</code><name>States</name><type>1002</type>"
    "<access>8208</access></folder>",
};
const char* kStateDocuments[] = {
    "<document><id>771</id><parent>770</parent><type>article</type><status>1</status><name>One</name></document>",
    "<document><id>772</id><parent>770</parent><type>article</type><status>1</status><name>Two</name></document>",
    "<document><id>773</id><parent>770</parent><type>article</type><status>1</status><name>Three</name></document>",
    "<document><id>774</id><parent>4</parent><type>article</type><status>1</status><name>Binned</name>"
    "<deleted>1</deleted></document>",
};

enum class State { NothingSelected, OneDocument, Several, TreeFocused, EmptyClipboard };

const char* StateName(State s)
{
    switch (s) {
    case State::NothingSelected: return "nothing selected";
    case State::OneDocument: return "one document";
    case State::Several: return "several";
    case State::TreeFocused: return "tree focused";
    case State::EmptyClipboard: return "empty clipboard";
    }
    return "";
}

// The host's toolbar buttons (its own numbers for cut, copy, paste, undo
// and redo) and the program-wide items the host's menu carries as well.
constexpr int kToolbar[] = {32779, 32780, 32783, 57635, 57634, 57637, 57643, 57644, 32785, 32794, 32790, 178, 32778};
// The language items and "start automatically" change the whole program
// (the host's own menu shows their state): not the window's to judge.
constexpr int kProgramWide[] = {32830, 32829, 32889};

// The keys of the window's table as Qt sends them.
Qt::Key QtKeyOf(int vk)
{
    switch (vk) {
    case Main::VkInsert: return Qt::Key_Insert;
    case Main::VkDelete: return Qt::Key_Delete;
    case Main::VkSpace: return Qt::Key_Space;
    case Main::VkReturn: return Qt::Key_Return;
    case Main::VkF2: return Qt::Key_F2;
    case Main::VkF11: return Qt::Key_F11;
    default: return Qt::Key(vk);  // letters: the same codes
    }
}
Qt::KeyboardModifiers QtModifiersOf(int set)
{
    Qt::KeyboardModifiers m;
    if (set & Main::ModShift) m |= Qt::ShiftModifier;
    if (set & Main::ModCtrl) m |= Qt::ControlModifier;
    if (set & Main::ModAlt) m |= Qt::AltModifier;
    return m;
}

// What a user could see change.
struct Signs {
    int dialogs = 0;
    int menus = 0;
    QString status;
    int requests = 0;
    int reloads = 0;
    QWidget* focus = nullptr;
    bool preview = false;
    bool minimize = false;
    int windows = 0;
};

class CommandStateTest : public WindowOnBus {
protected:
    void SetUp() override
    {
        WindowOnBus::SetUp();
        server.WithStore([](TestServer::ServerStore& s) { AddPlace(s, kStateFolders, kStateDocuments); });
        OpenWindow();
        Select(ServerKey(770));
        // Every dialog is shown and cancelled, every box answered: the walk
        // changes as little as it can between its steps.
        ModalSeam::SetResponder([](ModalRequest& r) { return r.dialog ? int(IDCANCEL) : int(IDOK); });
        MenuSeam::SetResponder(MenuSeam::Choosing(0));
    }
    void TearDown() override
    {
        MenuSeam::SetResponder({});
        QGuiApplication::clipboard()->clear();
        WindowOnBus::TearDown();
    }

    // Puts the window into state: a list of the test's choosing shows the
    // folder, focused (or the tree is); the copy list holds a document
    // except in the empty-clipboard state.
    void Enter(State state)
    {
        QApplication::setActiveWindow(frame.get());
        // Each step starts without the preview: showing it is a command's sign.
        if (frame->Panes().LowerHoldsPreview()) frame->OnCommand(CmdPreview);
        list = nullptr;
        std::vector<DocumentKey> chosen;
        if (state == State::OneDocument || state == State::EmptyClipboard) chosen = {ServerKey(771)};
        if (state == State::Several) chosen = {ServerKey(771), ServerKey(772)};
        list = Choose(chosen);
        if (state == State::TreeFocused) Focus(frame->Tree().View());
        QGuiApplication::clipboard()->clear();
        frame->Clipboard().SetCopyList(state == State::EmptyClipboard ? std::vector<DocumentKey>()
                                                                      : std::vector<DocumentKey>{ServerKey(773)});
        QCoreApplication::processEvents();
        ModalSeam::ClearShown();
        MenuSeam::ClearShown();
        frame->StatusBar()->clearMessage();
        server.ClearLog();
        before = Now();
    }
    Signs Now() const
    {
        Signs s;
        s.dialogs = int(ModalSeam::Shown().size());
        s.menus = int(MenuSeam::Shown().size());
        s.status = Main::StatusText(frame.get());
        s.requests = Requests();
        s.reloads = list ? list->reloads : -1;
        s.focus = QApplication::focusWidget();
        s.preview = frame->Panes().LowerHoldsPreview();
        QAction probe;
        frame->OnUpdateCommand(CChildFrame::CmdMinimizeToTray, &probe);
        s.minimize = probe.isChecked();
        s.windows = int(QApplication::topLevelWidgets().size());
        return s;
    }
    // Whether the user saw anything since Enter.
    bool Seen()
    {
        QCoreApplication::processEvents();
        const Signs after = Now();
        return after.dialogs > before.dialogs || after.menus > before.menus || !after.status.isEmpty() ||
               after.requests > before.requests || after.reloads != before.reloads || after.focus != before.focus ||
               after.preview != before.preview || after.minimize != before.minimize || after.windows != before.windows;
    }
    // A command of the menus or the toolbar: off (the host greys it), or run
    // as the host runs it. False when it was on and nothing was seen.
    bool RunItem(int id, bool& off)
    {
        QAction probe;
        probe.setEnabled(false);
        // A command the window does not answer stays off in the host.
        off = !frame->OnUpdateCommand(id, &probe) || !probe.isEnabled();
        if (off) return true;
        frame->OnCommand(id);
        return Seen();
    }

    ChosenDocuments* list = nullptr;
    Signs before;
};

TEST_F(CommandStateTest, EveryCommandIsOffOrShowsSomethingInEveryState)
{
    const State states[] = {State::NothingSelected, State::OneDocument, State::Several, State::TreeFocused,
                            State::EmptyClipboard};
    QStringList silent;
    int offs = 0, runs = 0;
    const auto note = [&](State state, const QString& way, bool seen, bool off) {
        off ? ++offs : ++runs;
        if (!seen) silent << QStringLiteral("%1 / %2").arg(QString::fromLatin1(StateName(state)), way);
    };

    for (State state : states) {
        SCOPED_TRACE(StateName(state));
        // The window's menus.
        for (const WindowMenuRow& row : Main::WindowMenuRows()) {
            if (row.command == 0 || std::ranges::count(kProgramWide, row.command)) continue;
            Enter(state);
            bool off = false;
            const bool seen = RunItem(row.command, off);
            note(state, QStringLiteral("menu %1").arg(QString::fromLatin1(row.textKey)), seen, off);
            // A toggled option or pane goes back for the next step.
            if (!off && row.command == CChildFrame::CmdMinimizeToTray) frame->OnCommand(row.command);
        }
        // The host's toolbar.
        for (int id : kToolbar) {
            Enter(state);
            bool off = false;
            const bool seen = RunItem(id, off);
            note(state, QStringLiteral("toolbar %1").arg(id), seen, off);
        }
        // The keys: a key is never greyed, so it always shows something.
        for (const FrameKeys::KeyBinding& binding : frame->Keys().Bindings()) {
            Enter(state);
            QTest::keyClick(QApplication::focusWidget(), QtKeyOf(binding.key), QtModifiersOf(binding.modifiers));
            note(state, QStringLiteral("key %1+%2").arg(binding.modifiers).arg(binding.key, 0, 16), Seen(), false);
        }
        // The context menu of what has the focus: every item it offers.
        Enter(state);
        const bool treeMenu = state == State::TreeFocused;
        const DocumentKey clicked = state == State::NothingSelected ? DocumentKey() : ServerKey(771);
        const auto show = [&] {
            if (treeMenu)
                frame->ContextMenus().ShowTreeMenu(ServerKey(770), QPoint());
            else
                frame->ContextMenus().ShowGridMenu(clicked.IsEmpty(), clicked, QPoint());
        };
        show();
        ASSERT_EQ(MenuSeam::Shown().size(), 1);
        const QList<MenuItem> items = MenuSeam::Shown().front().items;
        for (const MenuItem& item : items) {
            if (item.separator || item.id == 0 || !item.submenu.isEmpty()) continue;
            if (!item.enabled) {
                note(state, u"context "_s + item.text, true, true);
                continue;
            }
            Enter(state);
            MenuSeam::SetResponder(MenuSeam::Choosing(item.id));
            show();
            MenuSeam::SetResponder(MenuSeam::Choosing(0));
            // The menu itself is not what the command shows.
            const int menusBefore = before.menus + 1;
            QCoreApplication::processEvents();
            const Signs after = Now();
            const bool seen = after.dialogs > before.dialogs || after.menus > menusBefore || !after.status.isEmpty() ||
                              after.requests > before.requests || after.reloads != before.reloads ||
                              after.focus != before.focus || after.preview != before.preview ||
                              after.windows != before.windows;
            note(state, u"context "_s + item.text, seen, false);
        }
    }
    EXPECT_GT(offs, 0);
    EXPECT_GT(runs, 0);
    EXPECT_TRUE(silent.isEmpty()) << "on and silent:\n" << silent.join(u'\n').toStdString();
}

// What a command did is said in the status bar, with the number of
// documents it did it to; a refusal or a cancel says nothing there.
TEST_F(CommandStateTest, WhatACommandDidIsSaidInTheStatusBar)
{
    for (const auto& [key, text] :
         {std::pair{"status_documents_published", "Published: %1"}, std::pair{"status_documents_copied", "Copied: %1"},
          std::pair{"status_documents_moved", "Moved: %1"}, std::pair{"status_documents_undeleted", "Restored: %1"},
          std::pair{"status_repository_restored", "Document #%1 restored"},
          std::pair{"status_password_changed", "Password changed"},
          std::pair{"tree_structure_restored", "Tree repaired"}})
        system->translations[QString::fromLatin1(key)] = QString::fromLatin1(text);
    // The dialogs say yes: the move goes to Site, the password is typed twice.
    ModalSeam::SetResponder([](ModalRequest& r) {
        if (auto* move = dynamic_cast<CMoveDocuments*>(r.dialog)) {
            move->target = ServerKey(1);
            return int(IDOK);
        }
        if (dynamic_cast<CPasswordChange*>(r.dialog)) {
            ModalSeam::SetControlText(r.dialog, CPasswordChange::kFirstId, u"n3w"_s);
            ModalSeam::SetControlText(r.dialog, CPasswordChange::kRepeatId, u"n3w"_s);
            return ModalSeam::PressButton(r.dialog, IDOK);
        }
        return int(IDOK);
    });
    struct Case {
        const char* name;
        std::vector<int> chosen;  // the list's selection; empty: the tree focused
        std::function<void()> run;
        QString status;
    };
    const Case cases[] = {
        {"publishing two", {771, 772}, [this] { frame->Commands().RunHost(CmdPublish); }, u"Published: 2"_s},
        {"publishing the tree's folder", {}, [this] { frame->Commands().RunHost(CmdPublish); }, u"Published: 1"_s},
        {"copying two", {771, 772}, [this] { frame->Commands().RunHost(CmdCopy); }, u"Copied: 2"_s},
        {"moving one", {773}, [this] { frame->Commands().RunHost(CmdDocumentMove); }, u"Moved: 1"_s},
        {"restoring from the bin",
         {771},
         [this] { frame->MoveStatus().UndeleteDocuments({ServerKey(774)}); },
         u"Restored: 1"_s},
        {"restoring from the repository",
         {772},
         [this] { frame->Repository().GetFromRepository(); },
         u"Document #772 restored"_s},
        {"a new password", {771}, [this] { frame->Passwords().ChangePassword(); }, u"Password changed"_s},
        {"repairing the tree", {771}, [this] { frame->OnCommand(CChildFrame::CmdRepairTree); }, u"Tree repaired"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DocumentKey> keys;
        for (int id : c.chosen) keys.push_back(ServerKey(id));
        Choose(keys);
        if (keys.empty()) Focus(frame->Tree().View());
        frame->StatusBar()->clearMessage();
        c.run();
        EXPECT_EQ(Main::StatusText(frame.get()), c.status);
    }

    // Refused by the server: the box says so, the status bar nothing.
    server.SetAction(u"publishDocument"_s, [](const TestServer::LoggedRequest&, TestServer::ServerStore&) {
        return TestServer::ReplyPlan::Status(-2, u"no"_s);
    });
    Choose({ServerKey(771)});
    frame->StatusBar()->clearMessage();
    frame->Commands().RunHost(CmdPublish);
    EXPECT_EQ(Main::StatusText(frame.get()), QString());
}

}  // namespace
