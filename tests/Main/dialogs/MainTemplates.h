/*
 * Gathers the dialog descriptions into one list that a test can walk, each paired with a name to
 * report it by. Most entries hold a description function that is stored here and called later by
 * whoever walks the list. Dialogs whose description depends on an argument appear once for each
 * variant, wrapped in a small lambda that fixes the argument. A few others go through
 * DescriptionBuilt, which is called while the list is being made. The names are labels for the
 * reader, and they are what tells two variants of one class apart.
 */
#pragma once
// Every dialog template of Main, by name: the same dialogs as the template
// fingerprints hold, with the pass phrase's kind of the password change.
#include "Main/ErrorBox.h"
#include "Main/admin/LogView.h"
#include "Main/admin/PasswordChange.h"
#include "Main/admin/PropertiesDlg.h"
#include "Main/admin/PropertiesUserAdd.h"
#include "Main/admin/RoleMapEditor.h"
#include "Main/admin/RulesView.h"
#include "Main/admin/UserProperties.h"
#include "Main/admin/UserPropertiesAcl.h"
#include "Main/connections/ConnectionProperties.h"
#include "Main/connections/Connections.h"
#include "Main/connections/EnterPassword.h"
#include "Main/connections/ProxySetup.h"
#include "Main/dialogs/ConflictBox.h"
#include "Main/dialogs/DatabaseListDialog.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/DocumentPropertiesMain.h"
#include "Main/dialogs/DocumentTypeEdit.h"
#include "Main/dialogs/LinkPropertiesDialog.h"
#include "Main/dialogs/MoveDocuments.h"
#include "Main/dialogs/PublishPointDialog.h"
#include "Main/dialogs/SelectDocument.h"
#include "Main/dialogs/StripeProperties.h"
#include "Main/dialogs/UserEdit.h"
#include "Main/lists/GridAssignDialog.h"
#include "Main/lists/GridColumns.h"
#include "Main/lists/GridHeaderDialog.h"
#include "Main/update/UpdateRequest.h"
#include "tests/Main/dialogs/BuiltDescription.h"
#include "tests/support/TemplateTextFit.h"
#include <vector>

// Being inline, the function can be defined in this header and included by several test sources
// without clashing at link time. Each call builds a new vector, so a caller may filter or reorder
// its copy without affecting others.
inline std::vector<TemplateTextFit::NamedTemplate> MainTemplates()
{
    // A function with a parameter cannot be stored directly where a call without arguments is
    // expected, and a default argument is lost once only the function's address is kept. That is
    // why the plain CPasswordChange entry needs a lambda too, just as the entries passing
    // PassPhrase, false and true do. A new dialog needs its header included above and an entry
    // here; one with several layouts needs an entry for each, under its own name.
    return {
        {"CErrorBox", CErrorBox::Description},
        {"CLogView", CLogView::Description},
        {"CPasswordChange", [] { return CPasswordChange::Description(); }},
        {"CPasswordChange pass phrase", [] { return CPasswordChange::Description(CPasswordChange::Kind::PassPhrase); }},
        {"CPropertiesUsers", CPropertiesUsers::Description},
        {"CPropertiesDlg", CPropertiesDlg::Description},
        {"CPropertiesUserAdd", CPropertiesUserAdd::Description},
        {"CPropertiesGroupAdd", CPropertiesGroupAdd::Description},
        {"CRoleMapConditionEdit", CRoleMapConditionEdit::Description},
        {"CRoleMapEditor", CRoleMapEditor::Description},
        {"CRuleEdit", CRuleEdit::Description},
        {"CRulesView", CRulesView::Description},
        {"CUserPropertiesMain", CUserPropertiesMain::Description},
        {"CGroupPropertiesMain", CGroupPropertiesMain::Description},
        {"CUserProperties", CUserProperties::Description},
        {"CUserPropertiesAcl", CUserPropertiesAcl::Description},
        {"CConnectionProperties", CConnectionProperties::Description},
        {"CConnections", CConnections::Description},
        {"EnterPassword", [] { return EnterPassword::Description(false); }},
        {"EnterPassword again", [] { return EnterPassword::Description(true); }},
        {"CProxySetup", CProxySetup::Description},
        {"CGridAssign", CGridAssign::Description},
        {"GridColumns", GridColumns::Description},
        {"CGridHeaderDlg", CGridHeaderDlg::Description},
        {"CGridHeaderDialog", CGridHeaderDialog::Description},
        {"UpdateRequest", UpdateRequest::Description},
        {"status change", CDocumentStatusChange::Description},
        {"delete", CDeleteDocument::Description},
        {"copy conflict", CDocumentCopyConflict::Description},
        {"paste with options", CDocumentCopyExt::Description},
        {"repository get", CCVSGetDocuments::Description},
        {"repository put", CCVSPutDocuments::Description},
        {"type chooser", CDocumentTypeSelect::Description},
        {"picture", CImageTypeDialog::Description},
        {"insert", CInsertDocument::Description},
        {"document properties page", DescriptionBuilt<CDocumentPropertiesMain>(nullptr)},
        {"mass properties", DescriptionBuilt<CDocumentPropertiesMass>(nullptr)},
        {"cached fields", DescriptionBuilt<CCachedFieldsDlg>(nullptr)},
        {"tag tables", DescriptionBuilt<CTagsTableDlg>(nullptr)},
        {"publish point", CPublishPointDialog::Description},
        {"link properties", CLinkPropertiesDialog::Description},
        {"move", CMoveDocuments::Description},
        {"select document", CSelectDocument::Description},
        {"record", CUserEdit::Description},
        {"save conflict", CConflictBox::Description},
        {"type editor", DocumentTypeEdit::Description},
        {"type editor page", DocumentTypeEditProperties::Description},
        {"folder main page", CStripePropertiesMain::Description},
        {"new folder defaults", CStripePropertiesNewStripe::Description},
        {"new document defaults", CStripePropertiesNewDocument::Description},
        {"folder plug-ins page", CMainStripePropertiesPlugins::Description},
    };
}
