// Every dialog template of Main, in Russian and in English: each text fits its
// control as the dialog is built (tests/support/TemplateTextFit.h).
#include "tests/Main/dialogs/LangTexts.h"
#include "tests/Main/dialogs/MainTemplates.h"
#include "tests/support/TemplateTextFit.h"
#include <gtest/gtest.h>

TEST(TemplateTextFit, EveryTextOfMainsDialogsFitsItsControlInBothLanguages)
{
    const std::vector<TemplateTextFit::NamedTemplate> dialogs = MainTemplates();
    const QStringList problems = TemplateTextFit::ProblemsInBothLanguages(
        dialogs, [](const QString& language) { return MainLangTexts(qPrintable(language)); });
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
