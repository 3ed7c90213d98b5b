/*
 * Describes the formatting bar as one fixed table and builds the widgets from it. Fill walks the
 * table from front to back, so an entry's place there is its place on the bar. The table holds
 * translation keys and picture names only; the texts are looked up while the bar is being filled.
 * Clicks are not handled here: the ids go to the toolbar with the items.
 */
#include "Vellamor/controls/THTMLToolbar.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "xcontrols/XTranslation.h"
#include <QComboBox>

namespace HtmlFieldToolbar {
namespace {
QString Tr(const char* key) { return XThisModule().Translate(QString::fromLatin1(key)); }
}  // namespace

// Built on the first call and shared by all later ones, so the reference stays good. Separators
// leave id, key and bitmap at their defaults and lists have no bitmap, so a reader must look at
// kind before using the pointers. The ids 8288, 8449 and 8450 are repeated as constants in the
// header and must change together with them.
const std::vector<Item>& Items()
{
    using K = Item::Kind;
    // clang-format off
    static const std::vector<Item> items = {
        {K::kButton, 8193, "htmlcontrol_bold",             "IDB_VELLAMOR_DHTML_BOLD"},
        {K::kButton, 8194, "htmlcontrol_italic",           "IDB_VELLAMOR_DHTML_ITALIC"},
        {K::kButton, 8195, "htmlcontrol_underline",        "IDB_VELLAMOR_DHTML_UNDERLINE"},
        {K::kButton, 8278, "htmlcontrol_superscript",      "IDB_VELLAMOR_DHTML_SUPERSCRIPT"},
        {K::kButton, 8277, "htmlcontrol_subscript",        "IDB_VELLAMOR_DHTML_SUBSCRIPT"},
        {K::kSeparator},
        {K::kButton, 8197, "htmlcontrol_justify_left",     "IDB_VELLAMOR_DHTML_JUSTIFY_LEFT"},
        {K::kButton, 8198, "htmlcontrol_justify_center",   "IDB_VELLAMOR_DHTML_JUSTIFY_CENTER"},
        {K::kButton, 8199, "htmlcontrol_justify_right",    "IDB_VELLAMOR_DHTML_JUSTIFY_RIGHT"},
        {K::kButton, 8200, "htmlcontrol_justify_full",     "IDB_VELLAMOR_DHTML_JUSTIFY_FULL"},
        {K::kSeparator},
        {K::kButton, 8208, "htmlcontrol_image",            "IDB_VELLAMOR_DHTML_IMAGE"},
        {K::kButton, 8256, "htmlcontrol_link",             "IDB_VELLAMOR_DHTML_LINK"},
        {K::kButton, 8257, "htmlcontrol_anchor",           "IDB_VELLAMOR_DHTML_ANCHOR"},
        {K::kButton, 8279, "htmlcontrol_horisontal_line",  "IDB_VELLAMOR_DHTML_HR"},
        {K::kSeparator},
        {K::kButton, 8448, "htmlcontrol_table",            "IDB_VELLAMOR_DHTML_TABLER"},
        {K::kSeparator},
        {K::kButton, 8272, "htmlcontrol_numbering_list",   "IDB_VELLAMOR_DHTML_OL"},
        {K::kButton, 8273, "htmlcontrol_bullets_list",     "IDB_VELLAMOR_DHTML_UL"},
        {K::kSeparator},
        {K::kSeparator},
        {K::kButton, 8705, "htmlcontrol_color",            "IDB_VELLAMOR_DHTML_FORE_COLOR"},
        {K::kButton, 8704, "htmlcontrol_bgcolor",          "IDB_VELLAMOR_DHTML_BACK_COLOR"},
        {K::kSeparator},
        {K::kButton, 8243, "htmlcontrol_edit_clear",       "IDB_VELLAMOR_DHTML_CLEAR"},
        {K::kButton, 8241, "htmlcontrol_edit_notepad",     "IDB_VELLAMOR_DHTML_NOTAGS"},
        {K::kSeparator},
        {K::kButton, 8242, "htmlcontrol_insert_symbol",    "IDB_VELLAMOR_DHTML_INSERT_SYMBOL"},
        {K::kToggle, 8288, "htmlcontrol_edit_mediablocks", "IDB_VELLAMOR_DHTML_MEDIABLOCK"},
        {K::kToggle, 8240, "htmlcontrol_edit_html_mode",   "IDB_VELLAMOR_DHTML_SOURCE"},
        {K::kList,   8449, "htmlcontrol_format"},
        {K::kSeparator},
        {K::kList,   8450, "htmlcontrol_style"},
    };
    // clang-format on
    return items;
}

QStringList FormatEntries()
{
    // The blank entry takes index 0, which puts the paragraph at 1 and the headings at 2 to 7.
    QStringList entries{QString()};
    for (const char* key :
         {"htmlcontrol_format_p", "htmlcontrol_format_h1", "htmlcontrol_format_h2", "htmlcontrol_format_h3",
          "htmlcontrol_format_h4", "htmlcontrol_format_h5", "htmlcontrol_format_h6"})
        entries << Tr(key);
    return entries;
}

// Either of format and style may be null when the caller has no use for that list.
void Fill(CMyToolbar& toolbar, bool mediaBlocks, QComboBox** format, QComboBox** style)
{
    toolbar.buttonWidth = 21;
    toolbar.buttonHeight = 20;
    toolbar.spacing = 4;
    toolbar.vertical = 0;
    for (const Item& item : Items()) {
        switch (item.kind) {
        case Item::kSeparator: toolbar.AddSeparator(); break;
        case Item::kButton:
        case Item::kToggle:
            // The break leaves the switch, not the loop: only this toggle is passed over and the
            // items after it still follow.
            if (item.id == kMediaBlocks && !mediaBlocks) break;
            toolbar.AddButton(item.id, QString::fromLatin1(item.bitmap), Tr(item.key), item.kind == Item::kToggle);
            break;
        case Item::kList: {
            // Any list that is not the format list is taken for the style list, so a third one in
            // the table would need a case of its own here.
            const bool isFormat = item.id == kFormatList;
            // The style list starts without entries; the box handed back lets the caller add them.
            QComboBox* box = toolbar.AddComboBox(Tr(item.key), item.id, isFormat ? FormatEntries() : QStringList());
            if (isFormat && format) *format = box;
            if (!isFormat && style) *style = box;
            break;
        }
        }
    }
}
}  // namespace HtmlFieldToolbar
