// The plug-ins' dialog templates, in Russian and in English: each text fits
// its control as the dialog is built (tests/support/TemplateTextFit.h).
// Generic's texts come from its language file; Mirevo's are its own words.
#include "Plugins/Generic/GenericConfigure.h"
#include "Plugins/Mirevo/MirevoProperties.h"
#include "tests/support/ReturnKeyCheck.h"
#include "tests/support/TemplateTextFit.h"
#include "tests/support/TestSupport.h"
#include <gtest/gtest.h>

TEST(TemplateTextFit, EveryTextOfThePlugInsDialogsFitsItsControlInBothLanguages)
{
    const QString lang = TestSupport::SourceDir() + QStringLiteral("/Plugins/Generic/Generic.lang");
    const QStringList generic = TemplateTextFit::ProblemsInBothLanguages(
        {{"CGenericConfigure", CGenericConfigure::Description}},
        [&](const QString& language) { return TemplateTextFit::LangTexts(lang, language, QStringLiteral("Generic")); });
    EXPECT_TRUE(generic.isEmpty()) << generic.join(u'\n').toStdString();
    const QStringList mirevo =
        TemplateTextFit::Problems(CMirevoProperties::Description(), [](const QString& text) { return text; });
    EXPECT_TRUE(mirevo.isEmpty()) << mirevo.join(u'\n').toStdString();
}

// Return presses only the default or OK after the focus passed over the
// other buttons (tests/support/ReturnKeyCheck.h).
TEST(ReturnKey, InEachOfThePlugInsDialogsPressesOnlyTheDefaultOrOkAfterTheFocusPassedOverTheButtons)
{
    int checked = 0;
    const QStringList problems = ReturnKeyCheck::Problems(
        {{"CGenericConfigure", CGenericConfigure::Description}, {"CMirevoProperties", CMirevoProperties::Description}},
        &checked);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_GT(checked, 0);
}
