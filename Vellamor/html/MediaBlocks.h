#pragma once
// Media blocks in an edited page: an element whose settings (an XML document)
// travel Base64-encoded in its "xml" attribute, whose kind is the number in
// its "mediablock" attribute, and which the page shows either as a box with
// the kind's picture or, for inline kinds, as the HTML the server renders from
// the settings. The kinds and their settings belong to the window that owns
// the editor; here is the block's form in the page and the script that
// renders it.
#include "xml/XmlElement.h"
#include <QString>
#include <optional>

class QWebEnginePage;

namespace MediaBlocks {
// The style a block gets when its kind names none.
inline constexpr char16_t kDefaultStyle[] = u"border: 1px dashed black; width: 48px; height: 48px; display: block;";

// Text as UTF-8 in standard Base64 ("=" filled), CR LF after every full line
// of 76 characters: 57 bytes give one line and CR LF, 58 one more line of 4.
// A text without a UTF-8 form (a lone surrogate) gives "".
QString Base64Utf8Encode(const QString& text);
// The reverse. Characters outside the alphabet (line breaks, blanks) are
// skipped; text that is no Base64 or whose bytes are no UTF-8 gives "".
QString Base64Utf8Decode(const QString& text);

// What the owner says of a kind ("GetMediaBlockInfo").
struct KindInfo {
    QString css;
    bool inlineElement = false;  // an INS rather than a DIV
    bool rendered = false;       // "inline": the server renders the content
    QString picture;             // Base64 PNG, for the box of a kind not rendered
    static KindInfo Parse(const QString& xml);
};
// The block's inline style: the kind's css or the default; a box kind with a
// picture adds it as the background ("; " between when there is a style).
QString BlockStyle(const KindInfo& info);

// Whether a settings child's name may go into a script as a variable name:
// [A-Za-z_][A-Za-z0-9_]*.
bool IsSettingName(const QString& name);
// The script that renders an inline block of kind from its settings: each
// setting as a variable (values escaped), then the kind's design template
// evaluated with the names. nullopt when a child's name is no setting name
// (badName receives it): such a name would be written into the script as is.
std::optional<QString> RenderScript(int kind, const XmlElement& settings, QString* badName = nullptr);

// Page work, on element handles (EditWorld).
// From element upwards, the first whose "xml" attribute is longer than one
// character; 0 when none.
int FindBlock(QWebEnginePage* page, int element);
// A new element of the document, not yet in the page; 0 when the page did not answer.
int CreateElement(QWebEnginePage* page, const QString& tag);
// The element in place of the selection, the caret after it. A DIV that
// lands in a paragraph splits it: the part before, the DIV, the part after
// (a part left empty goes). false when there is no selection.
bool InsertAtSelection(QWebEnginePage* page, int element);
bool SetInnerHtml(QWebEnginePage* page, int element, const QString& html);
// The element and its content leave the page; false when it is not in one.
bool Remove(QWebEnginePage* page, int element);
}  // namespace MediaBlocks
