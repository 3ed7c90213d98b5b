// Dialogs and message boxes run through the modal seam, answered by scripts.
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XDialog.h"
#include "tests/xcontrols/XcTestUtil.h"
#include <QLineEdit>
#include <QTimer>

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
}  // namespace
