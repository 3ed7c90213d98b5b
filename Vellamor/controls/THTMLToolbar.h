#pragma once
// The HTML field's formatting toolbar: its items in order, and the filling of
// a CMyToolbar with them (tips translated, pictures from the field's own
// resources).
#include <QStringList>
#include <vector>

class CMyToolbar;
class QComboBox;

namespace HtmlFieldToolbar {
struct Item {
    enum Kind { kButton, kToggle, kSeparator, kList };
    Kind kind = kButton;
    int id = 0;
    const char* key = nullptr;     // the tip's (a list's label's) translation key
    const char* bitmap = nullptr;  // the picture's resource name
};
// The media-block toggle, offered only to fields whose owner has media blocks.
inline constexpr int kMediaBlocks = 8288;
inline constexpr int kFormatList = 8449;
inline constexpr int kStyleList = 8450;

// Every item, left to right, the media-block toggle included.
const std::vector<Item>& Items();
// The format list's entries: an empty one, then the paragraph and the six
// headings, translated.
QStringList FormatEntries();
// Sets the toolbar up (21 x 20 buttons 4 apart, in rows) and adds the items;
// the two lists come back through format and style.
void Fill(CMyToolbar& toolbar, bool mediaBlocks, QComboBox** format, QComboBox** style);
}  // namespace HtmlFieldToolbar
