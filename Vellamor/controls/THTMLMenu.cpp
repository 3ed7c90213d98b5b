// The HTML field's context menu and its clipboard: the menus as data, the
// right click that shows one, the commands it carries out, and the paste of
// HTML from the clipboard.
#include "Vellamor/controls/THTMLMenu.h"
#include "Vellamor/controls/TableProperties.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/EditElements.h"
#include "Vellamor/html/EditSelection.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/html/PastedHtml.h"
#include "xcontrols/XTranslation.h"
#include "xcontrols/web/PageGuard.h"
#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

namespace HtmlFieldMenu {
namespace {
MenuItem Item(int id, const char* key, const Translate& translate)
{
    MenuItem item;
    item.id = id;
    item.text = translate(QString::fromLatin1(key));
    return item;
}

MenuItem Separator()
{
    MenuItem item;
    item.separator = true;
    return item;
}

// The list must not be empty, because Fill recognises a submenu by its entries and would add an
// empty one as a plain item. The style submenu is sure of its "not_defined" entry, the join
// submenu of its split entry.
MenuItem Submenu(const char* key, QList<MenuItem> items, const Translate& translate)
{
    MenuItem item;
    item.text = translate(QString::fromLatin1(key));
    item.submenu = std::move(items);
    return item;
}

MenuItem StyleSubmenu(const QList<StyleClass>& offered, const Translate& translate)
{
    QList<MenuItem> items{Item(kStyleNone, "not_defined", translate)};
    for (qsizetype n = 0; n < offered.size(); ++n) {
        const StyleClass& c = offered[n];
        MenuItem item;
        // The id carries the position in the offered list: the third class gets kStyleFirst + 2.
        // ShowContextMenu subtracts kStyleFirst again, so it must look the choice up in the very
        // list the menu was built from.
        item.id = kStyleFirst + int(n);
        // A described class reads like "Note (.note)", one without a description just ".note".
        item.text = c.description.isEmpty() ? c.selector : c.description + QStringLiteral(" (") + c.selector + u')';
        items << item;
    }
    return Submenu("htmlcontrol_style", items, translate);
}

void AddFormatting(QList<MenuItem>& items, const Translate& translate)
{
    items << Item(kBold, "htmlcontrol_bold", translate) << Item(kItalic, "htmlcontrol_italic", translate)
          << Item(kUnderline, "htmlcontrol_underline", translate) << Separator()
          << Item(kTableAdd, "table_add", translate) << Item(kImageAdd, "image_add", translate);
}
}  // namespace

// The order decides. Media is tested before the tag, so an image or link reported as part of a
// media block gets the block's menu and not its own. An A without an href is an anchor, and tags
// not named here fall back to the text menu.
Kind KindOf(const EditTarget::Facts& facts, bool mediaBlocks)
{
    if (facts.ins && mediaBlocks) return Kind::InlineMedia;
    if (facts.xmlBlock) return Kind::BlockMedia;
    if (facts.tag == u"A") return facts.hasHref ? Kind::Link : Kind::Anchor;
    if (facts.tag == u"IMG") return Kind::Image;
    if (facts.tag == u"TD") return Kind::Cell;
    if (facts.tag == u"TABLE") return Kind::Table;
    return Kind::Text;
}

// For the tag "P" this keeps ".note", "#top" and "P.lead" but drops "H1.big" and a bare "P". The
// dot added to the tag keeps "PRE.code" from matching "P". The comparison is case-sensitive, so
// the tag must be written as in the sheet.
QList<StyleClass> OfferedStyles(const QList<StyleClass>& classes, const QString& tag)
{
    const QString ownTag = tag + u'.';
    QList<StyleClass> offered;
    bool described = false;
    for (const StyleClass& c : classes) {
        if (!c.selector.startsWith(u'.') && !c.selector.startsWith(u'#') && !c.selector.startsWith(ownTag)) continue;
        offered << c;
        described = described || !c.description.isEmpty();
    }
    // One description among the offered classes is enough to hide those without. If none has one,
    // all of them stay. Only the classes left for this tag count, not the whole sheet.
    if (described) offered.removeIf([](const StyleClass& c) { return c.description.isEmpty(); });
    return offered;
}

// Only puts the menu together as data and neither shows nor changes anything. The facts matter for
// the cell menu alone; the other kinds depend just on the kind and the offered classes.
QList<MenuItem> Build(Kind kind, const EditTarget::Facts& facts, const QList<StyleClass>& offered,
                      const Translate& translate)
{
    QList<MenuItem> items;
    switch (kind) {
    case Kind::InlineMedia: items << Item(kMediaEdit, "mediablock_edit", translate); break;
    case Kind::BlockMedia:
        items << Item(kMediaEdit, "mediablock_edit", translate) << Item(kMediaDelete, "mediablock_delete", translate);
        break;
    case Kind::Link:
        items << StyleSubmenu(offered, translate) << Separator() << Item(kLinkBrowse, "link_browse_to", translate)
              << Item(kLinkProperties, "link_properties", translate);
        break;
    case Kind::Anchor: items << Item(kAnchorProperties, "anchor_properties", translate); break;
    case Kind::Image:
        items << StyleSubmenu(offered, translate) << Separator()
              << Item(kImageProperties, "image_properties", translate);
        break;
    case Kind::Cell:
        AddFormatting(items, translate);
        // Without a cell handle the menu ends after the formatting commands, as the table commands
        // would have no cell to work on.
        if (facts.cell) {
            // Adding a row above, joining with the cell above and splitting
            // into rows are left out: no operation keeps row spans.
            QList<MenuItem> join;
            // The first cell of a row has no neighbour on its left to join with.
            if (!facts.firstInRow) join << Item(HtmlFieldTables::kJoinLeft, "table_join_left", translate);
            join << Item(HtmlFieldTables::kSplitHorizontally, "table_split_horizontally", translate);
            items << Separator()
                  << Submenu("table_cell_add",
                             {Item(HtmlFieldTables::kCellAddLeft, "table_cell_add_left", translate),
                              Item(HtmlFieldTables::kCellAddRight, "table_cell_add_right", translate),
                              Item(HtmlFieldTables::kCellAddDown, "table_cell_add_down", translate)},
                             translate)
                  << Submenu("table_cell_delete",
                             {Item(HtmlFieldTables::kCellDeleteColumn, "table_cell_delete_column", translate),
                              Item(HtmlFieldTables::kCellDeleteRow, "table_cell_delete_row", translate)},
                             translate)
                  << Submenu("table_join_split", join, translate) << Separator() << StyleSubmenu(offered, translate)
                  << Separator() << Item(HtmlFieldTables::kTableProperties, "table_properties", translate)
                  << Item(HtmlFieldTables::kCellProperties, "table_cell_properties", translate);
        }
        break;
    case Kind::Table:
        items << StyleSubmenu(offered, translate) << Separator()
              << Item(HtmlFieldTables::kTableProperties, "table_properties", translate);
        break;
    case Kind::Text:
        items << Item(kCut, "cut", translate) << Item(kCopy, "copy", translate) << Item(kPaste, "paste", translate)
              << Separator();
        AddFormatting(items, translate);
        items << Separator() << StyleSubmenu(offered, translate);
        break;
    }
    return items;
}

// ".note" gives the class "note", "#top" the id "top", and "P.lead" the class "lead", the part
// after its dot. At most one of the two is filled, and a selector with neither mark leaves both
// empty.
ClassAndId StyleChoice(const QString& selector)
{
    if (selector.startsWith(u'.')) return {selector.mid(1), QString()};
    if (selector.startsWith(u'#')) return {QString(), selector.mid(1)};
    const qsizetype dot = selector.indexOf(u'.');
    return {dot < 0 ? QString() : selector.mid(dot + 1), QString()};
}

// Calls itself for submenus, so they may be nested. Separators are tested first because they carry
// neither text nor id.
void Fill(QMenu* menu, const QList<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (!item.submenu.isEmpty()) {
            Fill(menu->addMenu(item.text), item.submenu);
        } else {
            // A style's description is the sheet's text: "&" is no accelerator.
            QString text = item.text;
            MenuSeam::AddItem(menu, item.id, text.replace(u'&', QLatin1String("&&")));
        }
    }
}
}  // namespace HtmlFieldMenu

// ---------------------------------------------------------------- the menu

void CTHTML::OnDesignerCommand(quintptr element, quint32 notice)
{
    // The right click is ignored in design mode. The boxes are only scheduled here, so their
    // update runs after the page's notice has been dealt with.
    if (notice == kDesignerRightClick && !designMode) ShowContextMenu(int(element));
    if (notice == kDesignerNotify) m_formats.ScheduleBoxUpdate();
}

void CTHTML::ShowContextMenu(int element)
{
    namespace M = HtmlFieldMenu;
    if (designMode || !PageReady()) return;
    // The facts are read once, before the menu opens, and both the menu and the chosen command go
    // by them. If they name no element, no menu is shown.
    const EditTarget::Facts facts = EditTarget::Read(m_browser->Page(), element);
    if (!facts.element) return;
    const M::Kind kind = M::KindOf(facts, mediaBlocks != 0);
    const QList<M::StyleClass> offered = M::OfferedStyles(m_formats.menuStyleClasses, facts.tag);
    const XTranslation texts = XThisModule();
    const QList<MenuItem> items =
        M::Build(kind, facts, offered, [&](const QString& key) { return texts.Translate(key); });

    QMenu menu(this);
    M::Fill(&menu, items);
    const QPointer<CTHTML> alive(this);
    const int chosen = MenuSeam::Track(&menu, QCursor::pos());
    // The field may have gone, or its page been written anew, while the menu
    // was open: the commands check their element's handle.
    if (!alive || !chosen || !PageReady()) return;

    // The upper bound matters: only ids that fall inside the offered list are styles, and the
    // others go on to RunMenuCommand.
    if (chosen == M::kStyleNone || (chosen >= M::kStyleFirst && chosen - M::kStyleFirst < offered.size())) {
        const M::ClassAndId to =
            chosen == M::kStyleNone ? M::ClassAndId{} : M::StyleChoice(offered[chosen - M::kStyleFirst].selector);
        QWebEnginePage* page = m_browser->Page();
        // Both attributes are written for each choice, so the new style replaces the old one:
        // choosing ".note" sets the class and removes the id, and choosing none removes both.
        for (const auto& [name, value] :
             {std::pair{QStringLiteral("class"), to.className}, std::pair{QStringLiteral("id"), to.id}}) {
            if (value.isEmpty())
                EditElements::RemoveAttribute(page, facts.element, name);
            else
                EditElements::SetAttribute(page, facts.element, name, value);
        }
        return;
    }
    // For inline media the command needs the INS element itself, as the click may have landed on
    // something inside it.
    RunMenuCommand(chosen, kind == M::Kind::InlineMedia ? facts.ins : facts.element);
}

// True means the id was handled here. Ids not listed are passed to the table commands, whose
// answer is returned.
bool CTHTML::RunMenuCommand(int id, int element)
{
    namespace M = HtmlFieldMenu;
    switch (id) {
    case M::kImageProperties:
        // EditImage takes no element and looks for the image at the selection, so the clicked one
        // has to be selected first.
        m_tables.SelectElement(element);
        m_links.EditImage();
        return true;
    case M::kImageAdd: m_links.EditImage(); return true;
    case M::kCut: Cut(); return true;
    case M::kCopy: Copy(); return true;
    case M::kPaste: Paste(); return true;
    case M::kTableAdd: InsertTable(); return true;
    case M::kLinkProperties: m_links.EditLink(element); return true;
    case M::kAnchorProperties: m_links.EditAnchor(element); return true;
    case M::kLinkBrowse: m_links.BrowseLink(element); return true;
    case M::kBold:
    case M::kItalic:
    case M::kUnderline: {
        // The menu's ids and the editor's operations are separate sets of constants, so they are
        // mapped here by name.
        const int operation = id == M::kBold ? CTHTML::kBold : id == M::kItalic ? CTHTML::kItalic : CTHTML::kUnderline;
        ExecCommand(operation);
        FocusEditor();
        return true;
    }
    case M::kMediaEdit:
    case M::kMediaDelete:
        // Sent before the work is done, so receivers hear of the command even when the media code
        // then declines it, for example on a field that is not writable.
        emit mediaBlockCommand(id, element);
        if (id == M::kMediaEdit)
            m_media.EditMediaBlock(element);
        else
            m_media.DeleteMediaBlock(element);
        return true;
    default: return m_tables.RunTableCommand(id, element);
    }
}

// ---------------------------------------------------------------- the clipboard

void CTHTML::InsertTable()
{
    if (designMode || !PageReady()) return;
    CTableProperties dialog(this);
    // The page is checked again after the dialog, because it may have been written anew while the
    // dialog was open.
    if (dialog.DoModal() == IDOK && PageReady() && EditSelection::InsertHtml(m_browser->Page(), dialog.resultHtml)) {
        FixAnchorLinks();
        DecorateAnchors();
    }
    FocusEditor();
}

void CTHTML::Paste()
{
    if (designMode) return;
    if (!sourceMode && PageReady()) {
        QWebEnginePage* page = m_browser->Page();
        bool done = false;
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
        if (mime && mime->hasFormat(QStringLiteral("text/html"))) {
            // HTML goes in only cleaned, and only at the selection: without
            // one the page's own paste would put it, uncleaned, wherever the
            // page chose.
            done = true;
            // Since done is already set, HTML on the clipboard without a selection range leads to
            // no insertion at all, not to the fallback below.
            if (EditSelection::HasRange(page)) {
                const QString fragment =
                    HtmlCleanup::ClipboardText(HtmlCleanup::ClipboardFragment(mime->data(QStringLiteral("text/html"))));
                // A table goes in as it is, like anything else: handing it
                // back to the page's paste would mean replacing what the user
                // copied on the clipboard.
                if (EditSelection::InsertHtml(page, HtmlCleanup::CleanPastedHtml(fragment, true, asXml != 0))) {
                    // Pasted markup may bring in-page links made absolute and anchors without the
                    // stored style, so it gets the same two steps as an inserted table.
                    FixAnchorLinks();
                    DecorateAnchors();
                }
            }
        }
        // Reached in source mode, while the page is not ready, and when the clipboard offers no
        // HTML, for instance plain text only.
        if (!done) ExecCommand(kPaste);
        m_browser->update();
    }
    SetModified(1);
}

bool CTHTML::eventFilter(QObject* watched, QEvent* event)
{
    // The page's own paste keys would insert the clipboard uncleaned: they
    // paste through the field instead.
    const QEvent::Type eventType = event->type();
    // The web view passes its keyboard focus to an inner widget, so the keys are watched on its
    // focus proxy and not on the view itself.
    if (m_browser && watched == m_browser->focusProxy() &&
        (eventType == QEvent::ShortcutOverride || eventType == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        event->accept();
        // Accepting the override claims the key, so Qt delivers it as a key press and does not
        // trigger a shortcut bound to it. The paste itself waits for that press, otherwise one
        // keystroke would paste twice.
        if (eventType == QEvent::ShortcutOverride) return true;
        // The base class sees the key first, and if it takes it nothing is pasted. Either way the
        // event ends here, so the page does not get the key.
        if (!CTControl::eventFilter(watched, event)) Paste();
        return true;
    }
    return CTControl::eventFilter(watched, event);
}
