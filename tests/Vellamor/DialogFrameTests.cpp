// The frames of the editor's small modal dialogs: name, caption, size, style
// and the OK and Cancel pair closing the list of controls, as each dialog's
// description gives them.
#include "Vellamor/controls/SelectCharacter.h"
#include "Vellamor/controls/TableProperties.h"
#include "Vellamor/html/HtmlEditAnchor.h"
#include "Vellamor/html/HtmlEditImage.h"
#include "Vellamor/html/HtmlEditUrl.h"
#include "Vellamor/properties/ControlCode.h"
#include "Vellamor/properties/DialogTabName.h"
#include "Vellamor/properties/PropertiesAccess.h"
#include "Vellamor/properties/PropertiesDialogs.h"
#include "Vellamor/properties/PropertiesGridControl.h"
#include "Vellamor/properties/PropertiesScripts.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XDialogTemplate.h"
#include <gtest/gtest.h>

namespace {
constexpr std::uint32_t kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

struct FrameCase {
    XDialogTemplate d;
    const char* name;
    const char* caption;
    int width, height;
    std::uint32_t style;
    int okX, cancelX, buttonsY;
};

TEST(DialogFrame, EachDialogHasItsFrameAndEndsWithOkAndCancel)
{
    // clang-format off
    const FrameCase cases[] = {
        {CHTMLEditAnchor::Description(), "IDD_VELLAMOR_HTML_ANCHOR", "anchor_properties", 200, 62, kModal | DS_CENTER, 89, 143, 41},
        {CHTMLEditImage::Description(), "IDD_VELLAMOR_HTML_IMAGE", "image", 260, 170, kModal | DS_CENTER, 149, 203, 150},
        {CHTMLEditUrl::Description(), "IDD_VELLAMOR_HTML_URL", "link_properties", 230, 104, kModal | DS_CENTER, 119, 173, 83},
        {CTableProperties::Description(), "IDD_VELLAMOR_TABLE_PROPERTIES", "table_add", 260, 238, kModal | DS_CENTER, 149, 203, 218},
        {CCellProperties::Description(), "IDD_VELLAMOR_CELL_PROPERTIES", "table_cell_properties", 240, 208, kModal | DS_CENTER, 129, 183, 186},
        {CSelectCharacter::Description(), "IDD_VELLAMOR_SELECT_CHARACTER", "select_character", 316, 220, kModal | DS_CENTER, 205, 259, 199},
        {CDialogTabName::Description(), "IDD_VELLAMOR_TAB_NAME", "tabcontrol_properties", 200, 62, kModal, 89, 143, 41},
        {CPropertiesScripts::Description(), "IDD_VELLAMOR_P_SCRIPTS", "scripts_properties", 300, 190, kModal | WS_THICKFRAME, 189, 243, 169},
        {CPropertiesAccess::Description(), "IDD_VELLAMOR_ACCESS", "access_properties", 246, 126, kModal, 135, 189, 105},
        {PropertiesGridControlDialog::Description(), "5031", "grid_control_edit", 300, 220, kModal | DS_CENTER, 189, 243, 199},
        {CPropertiesCEditDialog::Description(), "IDD_VELLAMOR_P_CEDIT", "text_properties", 260, 200, kModal | DS_CENTER | WS_THICKFRAME, 149, 203, 179},
        {CPropertiesColorDialog::Description(), "IDD_VELLAMOR_P_CCOLOR", "color_properties", 260, 125, kModal | DS_CENTER, 149, 203, 104},
    };
    // clang-format on
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.d.name, QLatin1String(c.name));
        EXPECT_EQ(c.d.caption, QLatin1String(c.caption));
        EXPECT_EQ(c.d.rect, QRect(0, 0, c.width, c.height));
        EXPECT_EQ(c.d.style, c.style);
        ASSERT_GE(c.d.controls.size(), 2);
        const XControlTemplate& ok = c.d.controls[c.d.controls.size() - 2];
        const XControlTemplate& cancel = c.d.controls.back();
        EXPECT_EQ(ok.id, int(IDOK));
        EXPECT_EQ(ok.text, "ok");
        EXPECT_TRUE(ok.style & BS_DEFPUSHBUTTON);
        EXPECT_EQ(ok.rect, QRect(c.okX, c.buttonsY, 50, 14));
        EXPECT_EQ(cancel.id, int(IDCANCEL));
        EXPECT_EQ(cancel.text, "cancel");
        EXPECT_FALSE(cancel.style & BS_DEFPUSHBUTTON);
        EXPECT_EQ(cancel.rect, QRect(c.cancelX, c.buttonsY, 50, 14));
    }
}

// The rows the table and the cell dialog share, where each dialog had them:
// a control by id, or a label (id -1) by its key.
const XControlTemplate* Find(const XDialogTemplate& d, int id, const char* key)
{
    for (const XControlTemplate& c : d.controls)
        if (key ? c.text == QLatin1String(key) : c.id == id) return &c;
    return nullptr;
}

TEST(DialogFrame, TheTableAndCellDialogsKeepTheirSizeAndStyleRows)
{
    struct Place {
        int id;
        const char* key;
        QRect rect;
    };
    const struct {
        const char* name;
        XDialogTemplate d;
        std::vector<Place> places;
        int controlCount;
    } dialogs[] = {
        {"table",
         CTableProperties::Description(),
         {{-1, "table_properties_width", {14, 38, 44, 8}},
          {CTableProperties::kWidthId, nullptr, {60, 36, 34, 12}},
          {CTableProperties::kUnitId, nullptr, {100, 36, 70, 60}},
          {-1, "table_properties_height", {14, 54, 44, 8}},
          {CTableProperties::kHeightId, nullptr, {60, 52, 34, 12}},
          {-1, "table_properties_pixels", {100, 54, 60, 8}},
          {-1, "table_properties_colors_and_style", {7, 109, 246, 50}},
          {-1, "table_properties_bgcolor", {14, 123, 44, 8}},
          {CTableProperties::kBackColourId, nullptr, {60, 121, 56, 12}},
          {-1, "table_properties_class", {124, 123, 44, 8}},
          {CTableProperties::kClassId, nullptr, {170, 121, 76, 12}},
          {-1, "table_properties_style", {14, 141, 44, 8}},
          {CTableProperties::kStyleId, nullptr, {60, 139, 186, 12}}},
         31},
        {"cell",
         CCellProperties::Description(),
         {{-1, "table_cell_width", {14, 22, 50, 8}},
          {CCellProperties::kWidthId, nullptr, {70, 20, 34, 12}},
          {CCellProperties::kUnitId, nullptr, {110, 20, 70, 60}},
          {-1, "table_cell_height", {14, 38, 50, 8}},
          {CCellProperties::kHeightId, nullptr, {70, 36, 34, 12}},
          {-1, "table_cell_height_pixels", {110, 38, 60, 8}},
          {-1, "table_properties_colors_and_style", {7, 127, 226, 50}},
          {-1, "table_properties_bgcolor", {14, 141, 50, 8}},
          {CCellProperties::kBackColourId, nullptr, {70, 139, 50, 12}},
          {-1, "table_properties_class", {126, 141, 36, 8}},
          {CCellProperties::kClassId, nullptr, {166, 139, 60, 12}},
          {-1, "table_properties_style", {14, 159, 50, 8}},
          {CCellProperties::kStyleId, nullptr, {70, 157, 156, 12}}},
         25},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        EXPECT_EQ(dialog.d.controls.size(), dialog.controlCount);
        for (const Place& p : dialog.places) {
            SCOPED_TRACE(p.key ? p.key : "by id");
            const XControlTemplate* c = Find(dialog.d, p.id, p.key);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->rect, p.rect);
        }
    }
}

// What sets the property dialogs apart: which tests they run, their line
// list, and the controls that follow a resized frame with their flags.
TEST(PropertyDialogShapes, EachKindTestsAndAnchorsWhatItShows)
{
    using namespace Properties;
    using Anchors = std::vector<std::pair<int, unsigned>>;
    const Anchors head = {{kDescriptionLabel, 7}, {kDescriptionField, 7}, {kFirstUnnamedLabel, 7},
                          {kCodeField, 7},        {kLinesLabel, 6},       {kLinesList, 6}};
    const Anchors buttons = {{kAccessButton, 9}, {IDOK, 10}, {IDCANCEL, 10}};
    auto join = [](std::initializer_list<Anchors> parts) {
        Anchors all;
        for (const Anchors& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Anchors listOwn = {{kFieldLabel, 7}, {kDataField, 15}, {kSecondFieldLabel, 11}, {kDefaultDataField, 11}};
    CPropertiesCEditDialog edit;
    CPropertiesCListBoxDialog list;
    CPropertiesTreeDialog tree;
    CPropertiesButtonDialog button;
    CPropertiesGroupBoxDialog group;
    CPropertiesStaticDialog text;
    CPropertiesVellamorDialog nested;
    const struct {
        const char* name;
        const CPropertiesFamily& dialog;
        bool codeTest, descriptionTest, focusDescription;
        int lineItems;
        Anchors anchors;
    } cases[] = {
        {"text", edit, true, true, true, 20,
         join({head, {{kFieldLabel, 7}, {kDefaultTextField, 15}, {kOptionBox, 11}}, buttons})},
        {"list", list, true, true, true, 10, join({head, listOwn, {{kOptionBox, 11}}, buttons})},
        {"tree", tree, true, true, true, 10, join({head, listOwn, {{kMultiSelectBox, 11}}, buttons})},
        {"button", button, false, true, true, 0,
         join(
             {{{kDescriptionLabel, 7}, {kDescriptionField, 7}, {kFirstUnnamedLabel, 7}, {kScriptField, 15}}, buttons})},
        {"group frame", group, false, false, true, 0, {}},
        {"static text", text, false, false, true, 0,
         join({{{kDescriptionLabel, 7}, {kDescriptionField, 15}}, buttons})},
        {"nested template", nested, false, false, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FamilyShape& s = c.dialog.Shape();
        EXPECT_EQ(s.codeTest, c.codeTest);
        EXPECT_EQ(s.descriptionTest, c.descriptionTest);
        EXPECT_EQ(s.focusDescription, c.focusDescription);
        EXPECT_EQ(s.lineItems, c.lineItems);
        Anchors got;
        for (const Anchor& a : s.anchors) got.emplace_back(a.id, a.flags);
        EXPECT_EQ(got, c.anchors);
    }
}
}  // namespace
