// The error box (through the modal seam) and the anchor layout of resizable dialogs.
#include "xcontrols/AnchorLayout.h"
#include "Main/ErrorBox.h"
#include "tests/Main/MainTestSupport.h"
#include "xcontrols/ModalSeam.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ErrorBoxTest : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        system->translations = {
            {"error", "Failure"}, {"ok", "Close"}, {"error_document_restore", "The document could not be restored"}};
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        MainOnBus::TearDown();
    }
};

struct DetailsCase {
    const char* name;
    QString details;
    QString stored;  // CR LF line ends
    QString shown;   // what the edit shows
};

TEST_F(ErrorBoxTest, DetailsShowAsCleanLinesWhateverTheirLineEnds)
{
    const QList<DetailsCase> cases{
        {"crlf", "first\r\nsecond\r\nthird", "first\r\nsecond\r\nthird", "first\nsecond\nthird"},
        {"lf", "first\nsecond", "first\r\nsecond", "first\nsecond"},
        {"trailing cr", "first\nsecond\r", "first\r\nsecond", "first\nsecond"},
        {"bare cr inside", "fir\rst\n\nthird", "first\r\n\r\nthird", "first\n\nthird"},
    };
    for (const DetailsCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        ModalSeam::SetResponder([&](ModalRequest& r) {
            shown = static_cast<QPlainTextEdit*>(ModalSeam::Control(r.dialog, CErrorBox::kDetailsId))->toPlainText();
            return IDOK;
        });
        CErrorBox box;
        box.SetText(QStringLiteral("message"), c.details);
        EXPECT_EQ(box.Details(), c.stored);
        EXPECT_EQ(box.DoModal(), IDOK);
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(shown.contains(u'\r'));
    }
}

TEST_F(ErrorBoxTest, TextsAreTranslationKeysAndTheMessageIsTranslatedByTheCaller)
{
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK));
    Main::ShowErrorBox(nullptr, QStringLiteral("error_document_restore"), QStringLiteral("status -3: locked"));
    // The box itself carries keys and has "System" translate them in Main's context.
    EXPECT_TRUE(system->dialogTextsAsked.contains(QStringLiteral("error")));
    EXPECT_TRUE(system->dialogTextsAsked.contains(QStringLiteral("ok")));
    EXPECT_TRUE(system->contexts.contains(QStringLiteral("Main")));
    const QList<ModalRequest> shown = ModalSeam::Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, QStringLiteral("IDD_MAIN_ERROR_EXTENDED"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("Failure"));
    EXPECT_EQ(shown[0].buttons, QStringList({"Close"}));
    EXPECT_EQ(shown[0].texts, QStringList({"The document could not be restored"}));
}

// The box only reports: Enter and Escape end it wherever the focus stands,
// also in the details, which a person scrolls with the keys.
TEST_F(ErrorBoxTest, EnterAndEscapeEndTheBox)
{
    struct Case {
        int key;
        int focus;  // the control holding the focus
        int result;
    };
    const Case cases[] = {
        {Qt::Key_Return, IDOK, IDOK},
        {Qt::Key_Enter, IDOK, IDOK},
        {Qt::Key_Escape, IDOK, IDCANCEL},
        {Qt::Key_Return, CErrorBox::kDetailsId, IDOK},
        {Qt::Key_Escape, CErrorBox::kDetailsId, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("key %1 in %2").arg(c.key).arg(c.focus).toStdString());
        int ended = -1;
        ModalSeam::SetResponder([&](ModalRequest& r) {
            r.dialog->show();
            QApplication::setActiveWindow(r.dialog);
            QWidget* focus = ModalSeam::Control(r.dialog, c.focus);
            focus->setFocus();
            QObject::connect(r.dialog, &QDialog::finished, r.dialog, [&ended](int code) { ended = code; });
            QTest::keyClick(focus, Qt::Key(c.key));
            return ended;
        });
        CErrorBox box;
        box.SetText(QStringLiteral("The document could not be saved"), QStringLiteral("Access denied"));
        EXPECT_EQ(box.DoModal(), c.result);
        EXPECT_FALSE(box.isVisible());
    }
}

TEST_F(ErrorBoxTest, WithoutDetailsOnlyTheMessageAndTheButtonShow)
{
    int fullHeight = 0;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        fullHeight = r.dialog->frameGeometry().height();
        return IDOK;
    });
    {
        CErrorBox box;
        box.SetText(QStringLiteral("m"), QStringLiteral("d"));
        box.DoModal();
    }
    int smallHeight = 0;
    bool detailsHidden = false;
    QRect button, message;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        smallHeight = r.dialog->frameGeometry().height();
        detailsHidden = ModalSeam::Control(r.dialog, CErrorBox::kDetailsId)->isHidden();
        button = ModalSeam::Control(r.dialog, IDOK)->geometry();
        message = ModalSeam::Control(r.dialog, CErrorBox::kMessageId)->geometry();
        return IDOK;
    });
    CErrorBox box;
    box.SetText(QStringLiteral("m"), QString());
    box.DoModal();
    EXPECT_EQ(smallHeight, CErrorBox::kSmallHeight);
    EXPECT_GT(fullHeight, smallHeight);
    EXPECT_TRUE(detailsHidden);
    EXPECT_LE(button.bottom(), smallHeight);
    EXPECT_LE(message.bottom(), smallHeight);
}

// ---- anchor layout

class Anchors : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.resize(300, 200);
        stretch = new QWidget(&dialog);
        stretch->setGeometry(10, 10, 200, 100);
        corner = new QPushButton(&dialog);
        corner->setGeometry(220, 160, 70, 25);
        fixed = new QWidget(&dialog);
        fixed->setGeometry(10, 150, 50, 20);
        layout.Add(&dialog, stretch, AnchorLayout::kStretch);
        layout.Add(&dialog, corner, AnchorLayout::kBottomRight);
        layout.Add(&dialog, fixed, AnchorItem::KeepLeft | AnchorItem::KeepTop);
    }
    QWidget dialog;
    QWidget* stretch;
    QPushButton* corner;
    QWidget* fixed;
    AnchorLayout layout;
};

TEST_F(Anchors, ControlsKeepTheirDistancesToTheEdgesTheyFollow)
{
    dialog.resize(400, 260);
    layout.Resize(&dialog);
    EXPECT_EQ(stretch->geometry(), QRect(10, 10, 300, 160)) << "all four distances kept";
    EXPECT_EQ(corner->geometry(), QRect(320, 220, 70, 25)) << "size and distance to the corner kept";
    EXPECT_EQ(fixed->geometry(), QRect(10, 150, 50, 20));

    dialog.resize(300, 200);
    layout.Resize(&dialog);
    EXPECT_EQ(stretch->geometry(), QRect(10, 10, 200, 100)) << "back at the recorded size";
    EXPECT_EQ(corner->geometry(), QRect(220, 160, 70, 25));

    dialog.resize(250, 180);  // below the recorded size: controls move up and left
    layout.Resize(&dialog);
    EXPECT_EQ(corner->geometry(), QRect(170, 140, 70, 25));
}

TEST_F(Anchors, ShowingTheWindowWithItsFrameMovesNothing)
{
    // Recorded before the window has a frame, as a dialog records in its
    // initialisation; showing it adds the frame, not a change of size.
    dialog.show();
    QCoreApplication::processEvents();
    ASSERT_NE(dialog.frameGeometry().size(), dialog.size()) << "the platform gives the window no frame";
    layout.Resize(&dialog);
    EXPECT_EQ(stretch->geometry(), QRect(10, 10, 200, 100));
    EXPECT_EQ(corner->geometry(), QRect(220, 160, 70, 25));
}

TEST_F(Anchors, NoFlagsKeepsPlaceAndSize)
{
    auto* loose = new QWidget(&dialog);
    loose->setGeometry(100, 100, 30, 30);
    layout.Add(&dialog, loose, 0);
    dialog.resize(500, 500);
    layout.Resize(&dialog);
    EXPECT_EQ(loose->geometry(), QRect(100, 100, 30, 30));
    delete corner;  // a control gone before the dialog is skipped
    layout.Resize(&dialog);
}

}  // namespace
