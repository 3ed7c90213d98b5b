// The Communicator's dialog templates, in Russian and in English: each text
// fits its control as the dialog is built (tests/support/TemplateTextFit.h).
#include "communicator/CommLogin.h"
#include "communicator/CommProgress.h"
#include "tests/support/TemplateTextFit.h"
#include "tests/support/TestSupport.h"
#include <functional>
#include <gtest/gtest.h>

TEST(TemplateTextFit, EveryTextOfTheCommunicatorsDialogsFitsItsControlInBothLanguages)
{
    const std::vector<TemplateTextFit::NamedTemplate> dialogs = {
        {"CLoginDialog", CLoginDialog::Template},
        {"CConnectionProgressDialog", CConnectionProgressDialog::Template},
    };
    const QString lang = TestSupport::SourceDir() + QStringLiteral("/communicator/communicator.lang");
    const QStringList problems = TemplateTextFit::ProblemsInBothLanguages(dialogs, [&](const QString& language) {
        return TemplateTextFit::LangTexts(lang, language, QStringLiteral("Communicator"));
    });
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
