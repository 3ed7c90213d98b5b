// Dialogs and message boxes run through the modal seam, answered by scripts.
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include "tests/xcontrols/XcTestUtil.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace {
XDialogTemplate TwoButtonTemplate()
{
    XDialogTemplate t;
    t.name = QStringLiteral("IDD_TWO_BUTTONS");
    t.caption = QStringLiteral("two_caption");
    t.rect = QRect(0, 0, 180, 70);
    t.controls = {
        XT::LText("two_prompt", -1, 7, 7, 160, 9),
        XT::EditText(1000, 7, 20, 100, 12),
        XT::EditText(1001, 110, 20, 40, 12),
        XT::DefPushButton("ok", IDOK, 60, 48, 50, 14),
        XT::PushButton("cancel", IDCANCEL, 120, 48, 50, 14),
    };
    return t;
}

class TwoButtonDialog : public XDialog {
public:
    TwoButtonDialog() : XDialog(TwoButtonTemplate()) {}
    QString name = QStringLiteral("initial");
    int count = 3;
    int initialisations = 0;

protected:
    bool OnInitDialog() override
    {
        ++initialisations;
        return XDialog::OnInitDialog();
    }
    void DoDataExchange(XDataExchange& dx) override
    {
        DDX_Text(dx, 1000, name);
        DDX_Text(dx, 1001, count);
    }
};

class XcModalRun : public ::testing::Test {
protected:
    void SetUp() override { ModalSeam::ClearShown(); }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
    }
};

TEST_F(XcModalRun, TwoButtonDialogAnsweredWithOk)
{
    TwoButtonDialog d;
    QString seenText;
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* dialog) {
        // The dialog is initialised before it is shown: members are in the fields.
        seenText = XWin::Text(ModalSeam::Control(dialog, 1000));
        ModalSeam::SetControlText(dialog, 1000, QStringLiteral("Alice"));
        ModalSeam::SetControlText(dialog, 1001, QStringLiteral("12"));
    }));
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(seenText, QStringLiteral("initial"));
    EXPECT_EQ(d.name, QStringLiteral("Alice"));
    EXPECT_EQ(d.count, 12);

    const QList<ModalRequest> shown = ModalSeam::Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, QStringLiteral("IDD_TWO_BUTTONS"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("two_caption"));
    EXPECT_EQ(shown[0].buttons, (QStringList{"ok", "cancel"}));
    EXPECT_EQ(shown[0].texts, (QStringList{"two_prompt"}));
    EXPECT_EQ(shown[0].dialog, nullptr);
}

TEST_F(XcModalRun, CancelLeavesTheMembersAlone)
{
    TwoButtonDialog d;
    ModalSeam::SetResponder(ModalSeam::Pressing(
        IDCANCEL, [](QDialog* dialog) { ModalSeam::SetControlText(dialog, 1000, QStringLiteral("ignored")); }));
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(d.name, QStringLiteral("initial"));
}

TEST_F(XcModalRun, ValueThatDoesNotValidateKeepsTheDialogOpen)
{
    TwoButtonDialog d;
    int pressed = 0;
    ModalSeam::SetResponder([&](ModalRequest& r) -> int {
        if (!r.dialog) return IDOK;  // the message box about the number
        ModalSeam::SetControlText(r.dialog, 1001, QStringLiteral("twelve"));
        pressed = ModalSeam::PressButton(r.dialog, IDOK);
        ModalSeam::SetControlText(r.dialog, 1001, QStringLiteral("7"));
        return ModalSeam::PressButton(r.dialog, IDOK);
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(pressed, -1);
    EXPECT_EQ(d.count, 7);
    const QList<ModalRequest> shown = ModalSeam::Shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, QStringLiteral("message"));
    EXPECT_EQ(shown[0].style, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(shown[1].kind, QStringLiteral("IDD_TWO_BUTTONS"));
}

TEST_F(XcModalRun, SecondRunStartsFromAFreshWindow)
{
    TwoButtonDialog d;
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [](QDialog* dialog) {
        ModalSeam::SetControlText(dialog, 1000, XWin::Text(ModalSeam::Control(dialog, 1000)) + QStringLiteral("+"));
    }));
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.name, QStringLiteral("initial++"));
    EXPECT_EQ(d.initialisations, 2);
}

TEST_F(XcModalRun, ExecWrittenForQDialogAlsoGoesThroughTheSeam)
{
    TwoButtonDialog d;
    ModalSeam::SetResponder(ModalSeam::Pressing(IDCANCEL));
    EXPECT_EQ(d.exec(), int(QDialog::Rejected));
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK));
    EXPECT_EQ(d.exec(), int(QDialog::Accepted));
    EXPECT_EQ(ModalSeam::Shown().size(), 2);
}

TEST_F(XcModalRun, WithoutResponderTheDialogRunsItsOwnLoop)
{
    TwoButtonDialog d;
    QTimer::singleShot(0, &d, [&d] {
        ModalSeam::SetControlText(&d, 1000, QStringLiteral("typed"));
        ModalSeam::PressButton(&d, IDOK);
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.name, QStringLiteral("typed"));
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
}

TEST_F(XcModalRun, MessageBoxAnsweredByScript)
{
    ModalSeam::SetResponder(ModalSeam::Pressing(IDNO));
    EXPECT_EQ(ModalSeam::MessageBox(nullptr, QStringLiteral("delete_confirm"), QStringLiteral("caption"),
                                    MB_YESNO | MB_ICONQUESTION),
              IDNO);
    const QList<ModalRequest> shown = ModalSeam::Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("delete_confirm"));
    EXPECT_EQ(shown[0].buttons, (QStringList{"Yes", "No"}));
}

TEST_F(XcModalRun, PressingAMissingOrDisabledButtonDoesNotEndTheDialog)
{
    TwoButtonDialog d;
    ModalSeam::SetResponder([&](ModalRequest& r) -> int {
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, 4242), -1);
        ModalSeam::Control(r.dialog, IDOK)->setEnabled(false);
        EXPECT_EQ(ModalSeam::PressButton(r.dialog, IDOK), -1);
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    EXPECT_EQ(d.DoModal(), IDCANCEL);
}

// The user's own path: the pointer rests on an image button, a real click
// opens a dialog modally (no responder: its own loop runs), and a real click
// on that dialog's OK reaches it. Mouse events go in through the windows, as
// the system delivers them, so a mouse grab would redirect them (on X11 a
// grab held by the blocked window even swallows the moves that could end it).
TEST_F(XcModalRun, ADialogOpenedByAnImageButtonTakesTheMouse)
{
    constexpr int kOpen = 1100;
    XDialogTemplate t;
    t.name = QStringLiteral("IDD_OPENER");
    t.rect = QRect(0, 0, 160, 60);
    t.controls = {XT::PushButton("open [IDB_OK]", kOpen, 10, 10, 80, 16)};
    XDialog opener(t);
    ASSERT_TRUE(opener.Create());
    ShowActive(&opener);
    QWidget* open = opener.GetDlgItem(kOpen);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(qobject_cast<XButton*>(XWnd::FromHandlePermanent(open)), nullptr);
    const QPoint onOpen = open->mapTo(&opener, open->rect().center());
    const QPoint pointer = opener.mapToGlobal(onOpen);

    TwoButtonDialog inner;
    int innerResult = -1;
    bool okReached = false;
    int opened = 0;
    QObject::connect(&opener, &XDialog::command, &opener, [&](int id, int code) {
        if (id != kOpen || code != BN_CLICKED || ++opened > 1) return;  // a click that went to the button
        // Runs once the dialog's own loop is running.
        QTimer::singleShot(0, &inner, [&] {
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "a grab left over from the click";
            // The dialog came up with its OK under the pointer; the user clicks without moving.
            QWidget* ok = inner.GetDlgItem(IDOK);
            if (!inner.isVisible() || !ok) {
                ADD_FAILURE() << "the dialog runs without its OK button";
                inner.EndDialog(IDCANCEL);
                return;
            }
            inner.move(inner.pos() + pointer - ok->mapToGlobal(ok->rect().center()));
            QCoreApplication::processEvents();
            const QPoint onOk = ok->mapTo(&inner, ok->rect().center());
            EXPECT_EQ(inner.mapToGlobal(onOk), pointer);
            QTest::mouseClick(inner.windowHandle(), Qt::LeftButton, {}, onOk);
            okReached = !inner.isVisible();
            if (!okReached) inner.EndDialog(IDCANCEL);  // the click went elsewhere: end the run anyway
        });
        innerResult = inner.DoModal();
    });

    // The pointer comes from elsewhere (where an earlier run left it counts as no move).
    QTest::mouseMove(opener.windowHandle(), QPoint(1, 1));
    QTest::mouseMove(opener.windowHandle(), onOpen);
    ASSERT_TRUE(static_cast<XButton*>(XWnd::FromHandlePermanent(open))->IsHover());
    QTest::mouseClick(opener.windowHandle(), Qt::LeftButton, {}, onOpen);
    EXPECT_TRUE(okReached) << "the click on OK did not reach the dialog";
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
}

// Once a dialog or a message box run for real closes, the window that was
// active before it is active again with its focus where it was: the keys
// typed next (an editor's Ctrl+Enter after its script dialog) reach it even
// where no window manager hands the activation back.
TEST_F(XcModalRun, ARealRunGivesTheFocusBackToTheWindowActiveBeforeIt)
{
    struct Case {
        const char* what;
        std::function<int()> run;
    };
    TwoButtonDialog dialog;
    const auto pressWhenActive = [](const std::function<void()>& press) {
        QTimer::singleShot(0, [press] {
            if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }))
                (void)QTest::qWaitForWindowActive(QApplication::activeModalWidget());
            press();
        });
    };
    // clang-format off
    const Case cases[] = {
        {"dialog", [&] { pressWhenActive([&] { ModalSeam::PressButton(&dialog, IDOK); }); return dialog.DoModal(); }},
        {"message box", [&] {
             pressWhenActive([] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
             return ModalSeam::MessageBox(nullptr, QStringLiteral("text"), QStringLiteral("caption"), MB_OK);
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // The focus is on the second field: coming back to the window's first
        // field by default would not do.
        new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        second->move(0, 40);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        second->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), second);
        EXPECT_EQ(c.run(), IDOK);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }))
            << "focus on " << (QApplication::focusWidget() ? "another widget" : "no widget");
        EXPECT_EQ(QApplication::activeWindow(), &window);
    }
}

// A box run for real answers Escape with its Cancel (its No when it has
// none) and Enter with its first button, whatever kind of box it is.
TEST_F(XcModalRun, ARealMessageBoxEndsByEscapeAndByEnter)
{
    struct Case {
        unsigned style;
        int escape;
        int enter;
    };
    const Case cases[] = {
        {MB_OK, IDOK, IDOK},
        {MB_OKCANCEL, IDCANCEL, IDOK},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL, IDYES},
        {MB_YESNO, IDNO, IDYES},
        {MB_RETRYCANCEL, IDCANCEL, IDRETRY},
    };
    for (const Case& c : cases)
        for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
            SCOPED_TRACE(QStringLiteral("style %1, key %2").arg(c.style).arg(key).toStdString());
            QTimer::singleShot(0, [key] {
                if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) return;
                (void)QTest::qWaitForWindowActive(QApplication::activeModalWidget());
                QWidget* box = QApplication::activeModalWidget();
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(key));
            });
            const int answer = ModalSeam::MessageBox(nullptr, QStringLiteral("Save the changes?"),
                                                     QStringLiteral("Closing the document"), c.style);
            EXPECT_EQ(answer, key == Qt::Key_Escape ? c.escape : c.enter);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
}
}  // namespace
