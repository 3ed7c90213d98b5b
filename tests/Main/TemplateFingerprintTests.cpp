// The dialogs of the connection list, the administration and the lists as
// their templates build them: the controls' ids in tab order and a checksum
// over the whole description (names, texts, classes, styles, places, nested
// controls). The templates are made with shared makers (the dialog statement,
// the OK/Cancel pair, the user fields): a maker that moves, drops or reorders
// a control shows here as the dialog it touches.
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
#include "Main/lists/GridAssignDialog.h"
#include "Main/lists/GridColumns.h"
#include "Main/lists/GridHeaderDialog.h"
#include "Main/update/UpdateRequest.h"
#include "tests/support/TemplateFingerprint.h"
#include <gtest/gtest.h>

TEST(TemplateFingerprint, EachDialogKeepsItsControlsInTheirPlaces)
{
    struct Case {
        const char* dialog;
        XDialogTemplate description;
        const char* fingerprint;
    };
    const Case cases[] = {
        {"CErrorBox", CErrorBox::Description(), "1 1038 1027 58b6083e781f"},
        {"CLogView", CLogView::Description(), "1141 -1 1036 -1 1037 -1 1029 -1 1030 1006 1 904e54235da8"},
        {"CPasswordChange", CPasswordChange::Description(), "-1 -1 1066 -1 1067 1 2 1166c5afd574"},
        {"CPropertiesUsers", CPropertiesUsers::Description(), "1019 1000 1020 1001 1006 1017 1018 2 b05ea5885baf"},
        {"CPropertiesDlg", CPropertiesDlg::Description(), "1016 d570c930dd7c"},
        {"CPropertiesUserAdd", CPropertiesUserAdd::Description(),
         "-1 1021 -1 1022 -1 1023 -1 1024 -1 1000 1100 1 2 fddd362f5945"},
        {"CPropertiesGroupAdd", CPropertiesGroupAdd::Description(), "-1 1012 1100 1 2 39b476a71338"},
        {"CRoleMapConditionEdit", CRoleMapConditionEdit::Description(), "-1 -1 1027 -1 1028 1 2 5428d191e516"},
        {"CRoleMapEditor", CRoleMapEditor::Description(), "-1 1027 -1 1059 1006 1007 1 2 3aa1cdb654ed"},
        {"CRuleEdit", CRuleEdit::Description(), "1139 1027 1140 1141 1029 1142 1030 1143 1028 1 2 3bf76115639f"},
        {"CRulesView", CRulesView::Description(),
         "1139 1029 1140 1030 1141 1000 1017 1018 1019 1142 1027 1005 1 2 28c25eb1a05c"},
        {"CUserPropertiesMain", CUserPropertiesMain::Description(),
         "-1 1021 -1 1022 -1 1023 -1 1024 -1 -1 -1 1000 1005 1008 1010 1013 1014 1015 dcc69bdb35ca"},
        {"CGroupPropertiesMain", CGroupPropertiesMain::Description(),
         "-1 1022 -1 1005 1008 1010 1013 1014 a708bcd15fd8"},
        {"CUserProperties", CUserProperties::Description(), "1016 1 2 8753880bb3c8"},
        {"CUserPropertiesAcl", CUserPropertiesAcl::Description(),
         "-1 -1 -1 -1 -1 1017 1008 -1 1018 -1 1011 1005 -1 1016 1006 -1 1013 1012 -1 1015 1014 -1 -1 1029 -1 1020 -1 "
         "1026 -1 1028 -1 1031 1061 1062 1063 04a2f5306986"},
        {"CConnectionProperties", CConnectionProperties::Description(),
         "-1 1007 -1 1008 -1 1009 -1 1010 -1 1012 1 2 ae8e6c4d73f7"},
        {"CConnections", CConnections::Description(), "1004 1056 1058 1059 1006 1 2 b739c76a32be"},
        {"EnterPassword", EnterPassword::Description(false), "-1 1066 1 2 d7b4c2e71c0f"},
        {"EnterPassword again", EnterPassword::Description(true), "-1 1066 1 2 5aa9b378af26"},
        {"CProxySetup", CProxySetup::Description(), "-1 1005 -1 1027 -1 1028 -1 1029 -1 1054 1055 1 2 abd2556b80fe"},
        {"CGridAssign", CGridAssign::Description(), "1139 1000 1006 1007 1017 1 2 ed06a599a457"},
        {"GridColumns", GridColumns::Description(), "-1 1000 1006 4 -1 1001 2002 2003 1 2 f5dec36e1f90"},
        {"CGridHeaderDlg", CGridHeaderDlg::Description(),
         "1016 -1 1031 2002 2003 1006 1017 -1 -1 1030 -1 1027 -1 1029 -1 1028 1034 1033 -1 1035 -1 1037 -1 1038 1041 "
         "1040 1005 1023 -1 1110 1021 -1 1000 1114 1115 1022 1018 -1 -1 1045 -1 1113 3dc8471bfefb"},
        {"CGridHeaderDialog", CGridHeaderDialog::Description(), "-1 1045 1016 1 2 1425bf0943cc"},
        {"UpdateRequest", UpdateRequest::Description(), "-1 1005 1 2 1edba799d967"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        EXPECT_EQ(FingerprintOf(c.description).Joined().toStdString(), c.fingerprint);
    }
}
