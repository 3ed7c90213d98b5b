// Every dialog template of the editor, in Russian and in English: each text
// fits its control as the dialog is built (tests/support/TemplateTextFit.h);
// Return presses only the default or OK after the focus passed over the
// other buttons (tests/support/ReturnKeyCheck.h).
#include "Vellamor/controls/ResizeImageDlg.h"
#include "Vellamor/controls/SelectCharacter.h"
#include "Vellamor/controls/TableProperties.h"
#include "Vellamor/html/HtmlEditAnchor.h"
#include "Vellamor/html/HtmlEditImage.h"
#include "Vellamor/html/HtmlEditUrl.h"
#include "Vellamor/properties/DialogTabName.h"
#include "Vellamor/properties/PropertiesAccess.h"
#include "Vellamor/properties/PropertiesDialogs.h"
#include "Vellamor/properties/PropertiesGridControl.h"
#include "Vellamor/properties/PropertiesScripts.h"
#include "tests/support/ReturnKeyCheck.h"
#include "tests/support/TemplateTextFit.h"
#include <functional>
#include <gtest/gtest.h>

namespace {
std::vector<TemplateTextFit::NamedTemplate> EditorDialogs()
{
    return {
        {"ResizeImageDlg", ResizeImageDlg::Description},
        {"CSelectCharacter", CSelectCharacter::Description},
        {"CTableProperties", CTableProperties::Description},
        {"CCellProperties", CCellProperties::Description},
        {"CHTMLEditAnchor", CHTMLEditAnchor::Description},
        {"CHTMLEditImage", CHTMLEditImage::Description},
        {"CHTMLEditUrl", CHTMLEditUrl::Description},
        {"CDialogTabName", CDialogTabName::Description},
        {"CPropertiesAccess", CPropertiesAccess::Description},
        {"CPropertiesCEditDialog", CPropertiesCEditDialog::Description},
        {"CPropertiesColorDialog", CPropertiesColorDialog::Description},
        {"CPropertiesCDocumentsDialog", CPropertiesCDocumentsDialog::Description},
        {"CPropertiesCListBoxDialog", CPropertiesCListBoxDialog::Description},
        {"CPropertiesTreeDialog", CPropertiesTreeDialog::Description},
        {"CPropertiesCheckBoxDialog", CPropertiesCheckBoxDialog::Description},
        {"CPropertiesCTimeCtrlDialog", CPropertiesCTimeCtrlDialog::Description},
        {"CPropertiesFileBoxDialog", CPropertiesFileBoxDialog::Description},
        {"CPropertiesHTMLDialog", CPropertiesHTMLDialog::Description},
        {"CPropertiesHTMLCtrlDialog", CPropertiesHTMLCtrlDialog::Description},
        {"CPropertiesButtonDialog", CPropertiesButtonDialog::Description},
        {"CPropertiesGroupBoxDialog", CPropertiesGroupBoxDialog::Description},
        {"CPropertiesStaticDialog", CPropertiesStaticDialog::Description},
        {"CPropertiesVellamorDialog", CPropertiesVellamorDialog::Description},
        {"PropertiesGridControlDialog", PropertiesGridControlDialog::Description},
        {"CPropertiesScripts", CPropertiesScripts::Description},
    };
}
}  // namespace

TEST(TemplateTextFit, EveryTextOfTheEditorsDialogsFitsItsControlInBothLanguages)
{
    const std::vector<TemplateTextFit::NamedTemplate> dialogs = EditorDialogs();
    const QString lang = QStringLiteral(VELLAMOR_SOURCE_DIR) + QStringLiteral("/Vellamor/Vellamor.lang");
    const QStringList problems = TemplateTextFit::ProblemsInBothLanguages(dialogs, [&](const QString& language) {
        return TemplateTextFit::LangTexts(lang, language, QStringLiteral("Vellamor"));
    });
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST(ReturnKey, InEachOfTheEditorsDialogsPressesOnlyTheDefaultOrOkAfterTheFocusPassedOverTheButtons)
{
    int checked = 0;
    const QStringList problems = ReturnKeyCheck::Problems(EditorDialogs(), &checked);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_GT(checked, 0);
}
