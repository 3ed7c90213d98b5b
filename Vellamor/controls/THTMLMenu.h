#pragma once
// The HTML field's context menu as data: which menu the element under the
// pointer gets, its items with their command ids, the style classes it
// offers, and what a chosen style does to the element. Nothing here touches
// a page or a window, so the whole table of menus is tested without either;
// CTHTML::ShowContextMenu reads the element, builds the menu from these and
// carries out the chosen id.
#include "Vellamor/html/EditTarget.h"
#include "xcontrols/MenuSeam.h"
#include <QList>
#include <QString>
#include <functional>

class QMenu;

namespace HtmlFieldMenu {
// The menu's command ids (the table ids are HtmlFieldTables::Command).
enum Command : int {
    kImageProperties = 768,
    kCut = 848,
    kCopy = 849,
    kPaste = 850,
    kTableAdd = 1024,
    kLinkProperties = 1792,
    kAnchorProperties = 1793,
    kLinkBrowse = 1808,
    kBold = 2048,
    kItalic = 2049,
    kUnderline = 2050,
    kMediaEdit = 2083,
    kMediaDelete = 2084,
    kImageAdd = 2304,
    kStyleNone = 4096,
    kStyleFirst = 4097,  // + the position among the offered classes
};

// One class of the page's style sheet: its selector as written and the
// rule's description (empty without one).
struct StyleClass {
    QString selector;
    QString description;
    bool operator==(const StyleClass&) const = default;
};

// The element's menu: the first that applies, in this order.
enum class Kind {
    InlineMedia,  // inside an INS while the field offers media blocks
    BlockMedia,   // a DIV carrying a block's settings ("xml")
    Link,         // an A with an address
    Anchor,       // an A without one
    Image,
    Cell,  // a TD
    Table,
    Text,  // anything else
};
Kind KindOf(const EditTarget::Facts& facts, bool mediaBlocks);

// The classes offered for an element of tag (upper case): selectors that
// begin with "." or "#", or with the tag and a "." (case-sensitive); when
// any of those has a description, only those with one.
QList<StyleClass> OfferedStyles(const QList<StyleClass>& classes, const QString& tag);

// The menu's items; texts of the keys through translate (the style entries
// as they are: description + " (" + selector + ")", or the selector alone).
using Translate = std::function<QString(const QString& key)>;
QList<MenuItem> Build(Kind kind, const EditTarget::Facts& facts, const QList<StyleClass>& offered,
                      const Translate& translate);

// What a style item does to the element: its new class and id, empty ones
// removed. kStyleNone clears both; an offered "." selector sets the class,
// a "#" one the id, a "TAG.class" one the class after the dot.
struct ClassAndId {
    QString className;
    QString id;
    bool operator==(const ClassAndId&) const = default;
};
ClassAndId StyleChoice(const QString& selector);

// The items as a menu (submenus included); ids on the actions as the menu
// seam reads them.
void Fill(QMenu* menu, const QList<MenuItem>& items);
}  // namespace HtmlFieldMenu
