// The key that closes a drop-down list is the list's alone: in a dialog,
// Return that picks an item does not also press the dialog's default button,
// nor does Escape that closes the list end the dialog — whether the desktop
// sends the key to the list's own window (X11) or to the dialog's window,
// which hands it on to the list (Wayland).
#include "xcontrols/PopupKeys.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog with a drop-down list of three items and a default OK button.
struct ListDialog {
    ListDialog()
    {
        auto* layout = new QVBoxLayout(&dialog);
        list = new QComboBox(&dialog);
        list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        layout->addWidget(list);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(ok);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        list->setFocus();
    }
    QDialog dialog;
    QComboBox* list = nullptr;
};

TEST(XcPopupKeys, AKeyThatClosesADropDownListGoesNoFurther)
{
    PopupKeys::Install();
    struct Case {
        const char* what;
        Qt::Key key;
        bool toPopup;  // to the list's window, else to the dialog's
        int picked;    // the list's item after the key
    };
    // clang-format off
    const Case cases[] = {
        {"Return to the list's window",   Qt::Key_Return, true,  1},
        {"Return to the dialog's window", Qt::Key_Return, false, 1},
        {"Escape to the list's window",   Qt::Key_Escape, true,  0},
        {"Escape to the dialog's window", Qt::Key_Escape, false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListDialog d;
        d.list->showPopup();
        QWidget* popup = d.list->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        ASSERT_EQ(QApplication::activePopupWidget(), popup);
        d.list->view()->setCurrentIndex(d.list->model()->index(1, 0));
        QTest::keyClick(c.toPopup ? popup->windowHandle() : d.dialog.windowHandle(), c.key);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(d.list->currentIndex(), c.picked);
        EXPECT_TRUE(d.dialog.isVisible()) << "the dialog goes on";
        EXPECT_EQ(d.dialog.result(), 0);
    }

    // Without a list open the dialog has the keys as ever.
    for (const auto& [key, result] :
         {std::pair{Qt::Key_Return, int(QDialog::Accepted)}, std::pair{Qt::Key_Escape, int(QDialog::Rejected)}}) {
        SCOPED_TRACE(key);
        ListDialog d;
        d.dialog.setResult(-1);
        QTest::keyClick(d.dialog.windowHandle(), key);
        EXPECT_FALSE(d.dialog.isVisible());
        EXPECT_EQ(d.dialog.result(), result);
    }
}

}  // namespace
