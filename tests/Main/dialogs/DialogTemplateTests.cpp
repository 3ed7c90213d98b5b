// Every dialog of the kit as its template builds it: the controls' ids in tab
// order and a checksum over the whole description (names, texts, classes,
// styles, places, nested controls). The templates share makers (the usual
// OK/Cancel pair, the pages' groups): a change in a maker that moves, drops
// or reorders a control shows here as the dialog it touches.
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
#include "tests/Main/dialogs/BuiltDescription.h"
#include "tests/support/TemplateFingerprint.h"
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Case {
    const char* dialog;
    std::function<XDialogTemplate()> description;
    const char* ids;
    const char* sum;
};

}  // namespace

TEST(DialogTemplates, EveryDialogKeepsItsControlsTabOrderAndPlaces)
{
    const Case cases[] = {
        {"status change", CDocumentStatusChange::Description, "-1 1029 1 2", "36fc08a7feab"},
        {"delete", CDeleteDocument::Description, "-1 1063 1065 1 2", "7e3d7dd53048"},
        {"copy conflict", CDocumentCopyConflict::Description, "1126 1005 1 1125 2", "321cf2966f8b"},
        {"paste with options", CDocumentCopyExt::Description, "-1 -1 1029 -1 1030 -1 1031 -1 1032 1027 1 2",
         "6c468f924b84"},
        {"repository get", CCVSGetDocuments::Description, "-1 1029 1027 -1 1000 1 2", "da6fa03044f3"},
        {"repository put", CCVSPutDocuments::Description, "-1 1027 -1 1000 1 2", "c01687edb042"},
        {"type chooser", CDocumentTypeSelect::Description, "-1 1012 1000 1 2", "fd72d9c0f849"},
        {"picture", CImageTypeDialog::Description, "-1 1012 -1 1128 1129 1 2", "b3fb6daaa503"},
        {"insert", CInsertDocument::Description, "-1 1012 1015 -1 1013 -1 1014 -1 1019 1 2", "e51db8c4cc1d"},
        {"document properties page", DescriptionBuilt<CDocumentPropertiesMain>(nullptr),
         "-1 1012 1016 1070 1072 1040 1073 1013 1074 1014 1071 1075 1026 1076 1027 1077 1028 1081 1082 1001 1 2",
         "e7a42b84eb55"},
        {"mass properties", DescriptionBuilt<CDocumentPropertiesMass>(nullptr),
         "-1 -1 1029 -1 1030 -1 1031 -1 1032 1027 1005 1 2", "8eab809e2968"},
        {"cached fields", DescriptionBuilt<CCachedFieldsDlg>(nullptr), "1099 1100 1006 1017 2", "7db2b2dbcee6"},
        {"tag tables", DescriptionBuilt<CTagsTableDlg>(nullptr), "1099 1100 1006 1017 2", "8746754b71de"},
        {"publish point", CPublishPointDialog::Description,
         "-1 1012 -1 1028 -1 1029 -1 1057 1059 1058 -1 -1 1021 -1 1023 -1 1040 1005 1006 1 2", "4e107a20cba6"},
        {"link properties", CLinkPropertiesDialog::Description, "-1 1012 1000 1006 1005 -1 -1 1029 -1 1097 -1 1098 1 2",
         "2fb583369f91"},
        {"move", CMoveDocuments::Description, "1138 1140 1 2", "3cd131235dc3"},
        {"select document", CSelectDocument::Description, "1057 1056 1140 1 2 1105 1000 1006 4", "432e47496536"},
        {"record", CUserEdit::Description, "1 2 1103", "2c2a6d88da15"},
        {"save conflict", CConflictBox::Description, "1038 1027 1180 1181 2", "4c72cc978505"},
        {"type editor", DocumentTypeEdit::Description, "1122 1136 1012 1137 1016 1 2", "a409084623df"},
        {"type editor page", DocumentTypeEditProperties::Description,
         "1121 1134 32891 1135 32892 -1 1014 -1 1019 -1 1028 -1 1031 -1 1032 -1 1000 1006 1124 1009 1122 -1 1029 -1 "
         "1083 1084 -1 1048 1008 -1 1046 1123 -1 1096 1058 1131 1132 1133 1030 1033 1045 1050 1020 1053 1051 1017 1018 "
         "1002 1125 -1 1034 1007 -1 1038 1013 -1 1035 1010 -1 1037 1012",
         "fe837f654620"},
        {"folder main page", CStripePropertiesMain::Description,
         "-1 1012 1016 1070 1072 1040 1073 1013 1074 1014 1071 1075 1026 1076 1027 1077 1028 1078 1029 1081 1082 1001 "
         "1069 1083 1084 1079 1048 1080 1046 1087 1096 1058 1131 1132 1133 1030 1033 1045 1050 1020 1053 1051 1017 "
         "1018 1002 1 2",
         "88c17fdea09d"},
        {"new folder defaults", CStripePropertiesNewStripe::Description,
         "-1 1012 1016 1088 1093 1013 1094 1014 1085 1089 1026 1090 1027 1091 1028 1092 1029 1081 1082 1001 1069 1083 "
         "1084 1079 1048 1080 1046 1 2",
         "acf374522aa4"},
        {"new document defaults", CStripePropertiesNewDocument::Description,
         "-1 1012 1016 1070 1074 1014 1071 1075 1026 1076 1027 1077 1028 1095 1029 1081 1082 1001 1 2", "6c2142b3fcaf"},
        {"folder plug-ins page", CMainStripePropertiesPlugins::Description,
         "-1 -1 1029 1006 -1 1033 1010 -1 1030 1007 -1 1032 1009", "614eaf87d2be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        const TemplateFingerprint f = FingerprintOf(c.description());
        EXPECT_EQ(f.ids.toStdString(), c.ids);
        EXPECT_EQ(f.sum.toStdString(), c.sum);
    }
}
