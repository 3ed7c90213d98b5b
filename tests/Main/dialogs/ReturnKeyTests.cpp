// Return in each of Main's dialog templates with two or more push buttons,
// after the focus has passed over every push button that is not the default:
// only the described default is pressed, or the dialog's OK
// (tests/support/ReturnKeyCheck.h).
#include "tests/Main/dialogs/MainTemplates.h"
#include "tests/support/ReturnKeyCheck.h"
#include <gtest/gtest.h>

TEST(ReturnKey, InEachOfMainsDialogsPressesOnlyTheDefaultOrOkAfterTheFocusPassedOverTheButtons)
{
    int checked = 0;
    const QStringList problems = ReturnKeyCheck::Problems(MainTemplates(), &checked);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_GE(checked, 20) << "the dialogs with buttons and a field";
}
