// Closing, publishing and keys: the negotiation with the owner when the
// editor closes with or without unsaved changes, the publish commands and
// keys, and the key record the owner sees.
#include "Vellamor/view/ContentFrame.h"
#include "bus/KeyRecords.h"
#include "tests/Vellamor/ValuesFixture.h"
#include "xcontrols/XWin.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

namespace {
using Closing = ValuesTest;

void Pump()
{
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
}

// An editor frame in an MDI area, loaded with one text field "a" of an
// existing document.
struct OpenFrame {
    OpenFrame(EditorOwner& owner, const std::function<int(CContentView&)>& load)
    {
        frame = new CContentFrame;
        sub = area.addSubWindow(frame);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.resize(900, 700);
        area.show();
        sub->show();
        alive = sub;
        frame->view->documentKey = DocumentKey{5, -1, 0, 0, -1, 0};
        EXPECT_EQ(load(*frame->view), 1);
        owner.Clear();
    }
    CContentView& view() { return *frame->view; }
    QMdiArea area;
    CContentFrame* frame = nullptr;
    QMdiSubWindow* sub = nullptr;
    QPointer<QMdiSubWindow> alive;
};

TEST_F(Closing, ARefusedSaveKeepsTheEditorOpenAndTheChanges)
{
    OpenFrame f(owner, [this](CContentView& v) { return LoadInto(v); });
    owner.answers["VellamorSaveDocument"] = 0;
    f.view().controls[0]->SetModified(1);
    for (int command : {CContentView::kSaveAndClose, CContentView::kSavePublishAndClose}) {
        SCOPED_TRACE(command);
        owner.Clear();
        XWin::Notify(f.view().Button(command), BN_CLICKED);
        Pump();
        EXPECT_EQ(f.view().saveResult, 1);
        EXPECT_FALSE(f.alive.isNull());
        EXPECT_EQ(f.view().controls[0]->IsModified(), 1);
        EXPECT_EQ(owner.commands, (std::vector<QString>{"GetServerVersion", "VellamorSaveDocument"}));
    }
}

TEST_F(Closing, ExitAsksAboutUnsavedChanges)
{
    struct Case {
        const char* what;
        bool savedBefore;  // a refused save while the editor was open
        int answer;
        bool viaFrame;  // the window's own close rather than the button
        std::vector<QString> reports;
        int exitValue;
        bool closes;
        bool saveRefused = false;
    };
    // clang-format off
    const Case cases[] = {
        {"yes",               false, IDYES,    false, {"GetServerVersion", "VellamorSaveDocument", "VellamorExit"}, 0, true},
        {"no",                false, IDNO,     false, {"VellamorExit"},                                          0, true},
        {"no after a save",   true,  IDNO,     false, {"VellamorExit"},                                          1, true},
        {"cancel",            false, IDCANCEL, false, {},                                                        -1, false},
        {"yes, the frame",    false, IDYES,    true,  {"GetServerVersion", "VellamorSaveDocument", "VellamorExit"}, 0, true},
        {"no, the frame",     false, IDNO,     true,  {"VellamorExit"},                                          0, true},
        {"yes, the frame, the save refused", false, IDYES, true, {"GetServerVersion", "VellamorSaveDocument"}, -1, false, true},
        {"cancel, the frame", false, IDCANCEL, true,  {},                                                        -1, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.answers.clear();
        OpenFrame f(owner, [this](CContentView& v) { return LoadInto(v); });
        f.view().controls[0]->SetModified(1);
        if (c.savedBefore) {
            owner.answers["VellamorSaveDocument"] = 0;
            f.view().Save();
            owner.answers.clear();
        }
        if (c.saveRefused) owner.answers["VellamorSaveDocument"] = 0;
        owner.Clear();
        Shown();
        boxAnswer = c.answer;
        if (c.viaFrame) {
            // Whoever closes the window (the program's exit, the connection
            // window) learns within the close whether it went: it goes on or
            // stops there, and never asks again.
            EXPECT_EQ(f.sub->close(), c.closes);
            EXPECT_EQ(owner.commands, c.reports) << "all done within the close";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            XWin::Notify(f.view().Button(CContentView::kClose), BN_CLICKED);
        }
        Pump();
        Pump();
        EXPECT_EQ(Shown(), QStringList{"exit|save_confirm"});
        EXPECT_EQ(owner.commands, c.reports);
        if (c.exitValue >= 0 && !owner.values.empty()) {
            EXPECT_EQ(owner.values.back(), c.exitValue);
        }
        EXPECT_EQ(f.alive.isNull(), c.closes);
        if (!c.closes) {
            EXPECT_EQ(f.frame->mayClose, 0);
        }
        boxAnswer = IDOK;
    }
}

TEST_F(Closing, WithoutChangesExitAsksNothing)
{
    OpenFrame f(owner, [this](CContentView& v) { return LoadInto(v); });
    XWin::Notify(f.view().Button(CContentView::kClose), BN_CLICKED);
    Pump();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(owner.commands, std::vector<QString>{"VellamorExit"});
    EXPECT_EQ(owner.values.back(), 0);
    EXPECT_TRUE(f.alive.isNull());
}

TEST_F(Closing, PublishingSavesFirstThenPublishesNowOrOnClosing)
{
    struct Case {
        const char* how;
        int publishAnswer;
        std::vector<QString> reports;
        int publishValue;
        bool closes;
    };
    const std::vector<QString> saved = {"GetServerVersion", "VellamorSaveDocument", "VellamorPublishDocument"};
    std::vector<QString> savedAndExit = saved;
    savedAndExit.push_back("VellamorExit");
    // clang-format off
    const Case cases[] = {
        {"ctrl+p",  1, saved,        1, false},
        {"button",  1, savedAndExit, 0, true},
        {"button",  0, saved,        0, false},  // refused: the editor stays
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " answer " << c.publishAnswer);
        owner.answers.clear();
        owner.answers["VellamorPublishDocument"] = c.publishAnswer;
        OpenFrame f(owner, [this](CContentView& v) { return LoadInto(v); });
        f.view().controls[0]->SetModified(1);
        if (std::string(c.how) == "ctrl+p")
            Key(f.view().controls[0], Qt::Key_P, Qt::ControlModifier);
        else
            XWin::Notify(f.view().Button(CContentView::kSavePublishAndClose), BN_CLICKED);
        Pump();
        std::vector<QString> reports;
        for (const QString& r : owner.commands)
            if (r != "TranslateAccelerators") reports.push_back(r);
        EXPECT_EQ(reports, c.reports);
        const auto at = std::find(owner.commands.begin(), owner.commands.end(), "VellamorPublishDocument");
        ASSERT_NE(at, owner.commands.end());
        EXPECT_EQ(owner.values[size_t(at - owner.commands.begin())], c.publishValue);
        EXPECT_EQ(f.alive.isNull(), c.closes);
    }
}

TEST_F(Closing, KeysGoToTheOwnerAsAKeyRecordAndSwitchTheLanguage)
{
    OpenFrame f(owner, [this](CContentView& v) { return LoadInto(v); });
    QWidget* target = f.view().controls[0];
    Key(target, Qt::Key_F5, Qt::ShiftModifier);
    ASSERT_EQ(owner.commands, std::vector<QString>{"TranslateAccelerators"});
    EXPECT_EQ(owner.senders.back(), 0u);
    EXPECT_EQ(owner.payloads.back(),
              QStringLiteral("100 %1 %2").arg(int(Qt::Key_F5), 0, 16).arg(KeyMessage::kShift, 0, 16));
    struct Case {
        int key;
        const char* language;
    };
    for (const Case& c : {Case{Qt::Key_2, "en"}, Case{Qt::Key_1, "ru"}}) {
        SCOPED_TRACE(c.language);
        owner.Clear();
        Key(target, c.key, Qt::ControlModifier);
        EXPECT_EQ(f.view().language, c.language);
        EXPECT_EQ(owner.commands, std::vector<QString>{"TranslateAccelerators"});  // the owner sees it first
    }
}

TEST_F(Closing, ATemplateIsSavedAsATemplateInDesignMode)
{
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        owner.answers["VellamorSaveTemplate"] = answer;
        OpenFrame f(owner, [this](CContentView& v) { return LoadInto(v); });
        f.view().designMode = 1;
        f.view().templateModified = 1;
        f.view().Save();
        EXPECT_EQ(owner.commands, std::vector<QString>{"VellamorSaveTemplate"});
        EXPECT_TRUE(LastPayload("VellamorSaveTemplate").contains("<code>a</code>"))
            << LastPayload("VellamorSaveTemplate").toStdString();
        EXPECT_EQ(f.view().saveResult, answer == 1 ? 0 : 1);
        EXPECT_EQ(f.view().templateModified, answer == 1 ? 0 : 1);
        EXPECT_EQ(f.view().saveAttempted, 0);
    }
}

TEST_F(Closing, AViewWithoutAnOwnerIgnoresSaveAndExit)
{
    auto view = MakeView();
    view->saveResult = 7;
    view->Save();
    view->Exit(0);
    EXPECT_EQ(view->saveResult, 7);
    EXPECT_TRUE(owner.commands.empty());
}
}  // namespace
