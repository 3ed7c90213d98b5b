// Windows open inside their screen's free area: larger ones shrink (never
// below their minimum), ones outside move in, ones that grow once shown come
// back; template dialogs too large for the screen take a smaller dialog font
// (their pages with them) so every control stays whole; a message box leaves
// room for its title. Menus and pop-ups are left to place themselves. A
// dialog without a parent shows with an owner: the window the user works in.
#include "xcontrols/ScreenFit.h"
#include "xcontrols/DialogOwner.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XDialogTemplate.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XWin.h"
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QRect FreeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

class ScreenFitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ScreenFit::Install(); }
    static void TearDownTestSuite() { ScreenFit::Uninstall(); }
};

TEST_F(ScreenFitTest, AWindowOpensInsideTheFreeArea)
{
    const QRect free = FreeArea();
    // The frame the platform gives a window: the rule places frames.
    QWidget probe;
    probe.setGeometry(100, 100, 50, 50);
    probe.show();
    const QMargins m(probe.geometry().left() - probe.frameGeometry().left(),
                     probe.geometry().top() - probe.frameGeometry().top(),
                     probe.frameGeometry().right() - probe.geometry().right(),
                     probe.frameGeometry().bottom() - probe.geometry().bottom());
    probe.hide();
    struct Case {
        const char* name;
        QRect asked;  // the frame's corner and the client's size
        QSize minimum;
        QRect frame;  // where the frame stands then
    };
    const QSize room = free.size().shrunkBy(m);
    const Case cases[] = {
        {"fits and stands inside: left alone", QRect(10, 20, 300, 200), QSize(),
         QRect(QPoint(10, 20), QSize(300, 200).grownBy(m))},
        {"larger than the screen: shrunk to it", QRect(0, 0, free.width() * 2, free.height() * 2), QSize(), free},
        {"hanging over the right and bottom: moved in", QRect(free.right() - 100, free.bottom() - 50, 300, 200),
         QSize(),
         QRect(QPoint(free.right() + 1 - 300 - m.left() - m.right(), free.bottom() + 1 - 200 - m.top() - m.bottom()),
               QSize(300, 200).grownBy(m))},
        {"above and left of the screen: moved in", QRect(-500, -400, 300, 200), QSize(),
         QRect(free.topLeft(), QSize(300, 200).grownBy(m))},
        {"a minimum wider than the screen: kept, its left edge on the screen", QRect(200, 10, room.width() + 400, 100),
         QSize(room.width() + 400, 50), QRect(QPoint(free.left(), 10), QSize(room.width() + 400, 100).grownBy(m))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        if (c.minimum.isValid()) window.setMinimumSize(c.minimum);
        window.move(c.asked.topLeft());
        window.resize(c.asked.size());
        window.show();
        EXPECT_EQ(window.frameGeometry(), c.frame);
    }
}

TEST_F(ScreenFitTest, DialogsAndWindowsThatGrowOnceShownStayWithinIt)
{
    const QRect free = FreeArea();
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(free.width() + 300, free.height() + 300);
    dialog.show();
    EXPECT_TRUE(free.contains(dialog.frameGeometry())) << "a dialog";

    QWidget grows;
    grows.resize(200, 100);
    grows.show();
    grows.resize(free.width() * 3, free.height() * 3);
    EXPECT_TRUE(free.contains(grows.frameGeometry())) << "grown after showing";
}

TEST_F(ScreenFitTest, PopupsPlaceThemselves)
{
    const QRect free = FreeArea();
    QLabel popup(QStringLiteral("wide"), nullptr, Qt::Popup);
    popup.setGeometry(free.right() - 10, 0, free.width(), 20);
    popup.show();
    EXPECT_EQ(popup.geometry(), QRect(free.right() - 10, 0, free.width(), 20));
    popup.hide();
}

// A template dialog of dialog units that would map past the screen takes a
// smaller font: it fits, every control keeps its place inside it, and a page
// built into it takes the same size. One that fits keeps the template's font.
TEST_F(ScreenFitTest, ATemplateDialogTooLargeForTheScreenTakesASmallerFont)
{
    const QRect free = FreeArea();
    XDialogTemplate small = XT::Dialog(QStringLiteral("IDD_SMALL"), QStringLiteral("small"), 120, 60);
    small.controls = {XT::LText(QStringLiteral("label"), 1001, 7, 7, 100, 8)};
    XDialog fits(small);
    fits.Create();
    const int usual = fits.font().pixelSize();
    EXPECT_EQ(usual, XFonts::DefaultDialogFont().pixelSize());
    fits.DestroyWindow();

    // Far more dialog units than the screen has room for at the usual font.
    const XWin::BaseUnits units = XWin::DialogBaseUnits(XFonts::DefaultDialogFont());
    const int wide = free.width() * 4 / units.cx + 40;
    const int tall = free.height() * 8 / units.cy + 40;
    XDialogTemplate large = XT::Dialog(QStringLiteral("IDD_LARGE"), QStringLiteral("large"), wide, tall);
    large.controls = {XT::LText(QStringLiteral("corner"), 1002, wide - 60, tall - 20, 50, 8)};
    XDialog big(large);
    big.Create();
    EXPECT_LT(big.font().pixelSize(), usual);
    EXPECT_LE(big.width(), free.width());
    EXPECT_LE(big.height(), free.height());
    QWidget* corner = big.GetDlgItem(1002);
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(big.rect().contains(corner->geometry())) << "the last control inside the dialog";

    XDialogTemplate pageTemplate = XT::Dialog(QStringLiteral("IDD_PAGE"), QString(), 100, 40, XT::kPage);
    pageTemplate.controls = {XT::LText(QStringLiteral("page label"), 1003, 7, 7, 80, 8)};
    XDialog page(pageTemplate, &big);
    page.Create(&big);
    EXPECT_EQ(page.font().pixelSize(), big.font().pixelSize());
    page.DestroyWindow();
    big.DestroyWindow();
}

TEST_F(ScreenFitTest, AMessageBoxLeavesRoomForItsTitle)
{
    const QString title = QStringLiteral("Cache of the fields of every document type");
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(QStringLiteral("Done."));
    box.setStandardButtons(QMessageBox::Ok);
    QMessageBox plain;
    plain.setWindowTitle(title);
    plain.setText(QStringLiteral("Done."));
    plain.setStandardButtons(QMessageBox::Ok);
    ScreenFit::RoomForTitle(box);
    box.show();
    plain.show();
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(title));
    EXPECT_GT(box.width(), plain.width());
    box.hide();
    plain.hide();
}

// Qt's own title bar (Wayland, where the program draws its decoration):
// the title in a 14-pixel font, centred over the whole frame, cut where the
// icon ends (35 pixels from the left) and where the three buttons begin (77
// from the right).
TEST_F(ScreenFitTest, AMessageBoxTitleShowsWholeInQtsOwnTitleBar)
{
    const char* titles[] = {"Cache of the fields of every document type", "Кэш полей всех типов документов сайта",
                            "Error", "Сохранить изменения в документе перед закрытием?"};
    QFont bar = QApplication::font();
    bar.setPixelSize(14);
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        QMessageBox box;
        box.setWindowTitle(QString::fromUtf8(title));
        box.setText(QStringLiteral("Done."));
        box.setStandardButtons(QMessageBox::Ok);
        ScreenFit::RoomForTitle(box);
        box.show();
        const int frame = box.width() + 6;
        const int text = QFontMetrics(bar).horizontalAdvance(box.windowTitle());
        EXPECT_GE((frame - text) / 2, 35);
        EXPECT_LE((frame + text) / 2, frame - 77);
        box.hide();
    }
}

// Each kind of window shown without a parent, and what it belongs to then.
TEST_F(ScreenFitTest, ADialogWithoutParentBelongsToTheWindowInFront)
{
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("main"));
    main.show();
    const auto ownerOf = [](const QWidget* w) -> QWindow* {
        return w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
    };

    // A modal run of a dialog and of a message box (the box answers itself).
    QPointer<QWindow> seen;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        seen = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr;
        modal->close();
    });
    QDialog dialog;
    ModalSeam::ExecDialog(&dialog);
    EXPECT_EQ(seen, main.windowHandle()) << "a dialog run modally";
    seen = nullptr;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        seen = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr;
        modal->close();
    });
    ModalSeam::MessageBox(nullptr, QStringLiteral("Done."), QStringLiteral("Box"));
    EXPECT_EQ(seen, main.windowHandle()) << "a message box";

    // Shown without a modal run: a dialog, a tool window; one opened from a
    // modal dialog belongs to that dialog.
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        bool owned;
    };
    QDialog front;
    const Case cases[] = {
        {"a dialog", [] { return new QDialog; }, true},
        {"a tool window", [] { return new QWidget(nullptr, Qt::Tool); }, true},
        {"a plain window: a window of its own", [] { return new QWidget; }, false},
        {"a pop-up: its own placing", [] { return new QWidget(nullptr, Qt::Popup); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w(c.make());
        w->show();
        EXPECT_EQ(ownerOf(w.get()), c.owned ? main.windowHandle() : nullptr);
    }
    {
        SCOPED_TRACE("a dialog opened from a modal dialog");
        front.setWindowModality(Qt::ApplicationModal);
        front.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &front);
        QDialog inner;
        inner.show();
        EXPECT_EQ(ownerOf(&inner), front.windowHandle());
        inner.hide();
        front.hide();
    }
    {
        SCOPED_TRACE("a dialog with a parent keeps it");
        QWidget other;
        other.show();
        QDialog child(&other);
        child.show();
        EXPECT_EQ(ownerOf(&child), other.windowHandle());
    }
    {
        SCOPED_TRACE("nothing shown: no owner");
        main.hide();
        QDialog alone;
        alone.show();
        EXPECT_EQ(ownerOf(&alone), nullptr);
        EXPECT_EQ(DialogOwner::For(&alone), nullptr);
    }
}

}  // namespace
