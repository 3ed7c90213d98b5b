#include "Main/frame/ContextMenus.h"
#include "Main/server/ServerScripts.h"
#include "Main/model/tree/FolderKinds.h"
#include "xcontrols/MenuSeam.h"
#include "xml/XmlElement.h"
#include <QAction>
#include <QMenu>
#include <algorithm>

namespace {
const QString kInsertKey = QStringLiteral("accelerator_document_insert");
const QString kDeleteKey = QStringLiteral("accelerator_document_delete");
const QString kCopyKey = QStringLiteral("accelerator_document_copy");
const QString kPasteKey = QStringLiteral("accelerator_document_paste");
const QString kPropertiesKey = QStringLiteral("accelerator_document_properties");
const QString kPublishKey = QStringLiteral("accelerator_document_publish");
const QString kPublishedViewKey = QStringLiteral("accelerator_document_published_view");

Main::MenuEntry Item(int command, const char* key, const QString& shortcut = QString(), bool enabled = true)
{
    Main::MenuEntry e;
    e.command = command;
    e.text = QString::fromLatin1(key);
    e.shortcut = shortcut;
    e.enabled = enabled;
    return e;
}

Main::MenuEntry Separator()
{
    Main::MenuEntry e;
    e.separator = true;
    return e;
}

Main::MenuEntry Popup(const char* key, Main::MenuEntries items, const QString& shortcut = QString())
{
    Main::MenuEntry e;
    e.popup = true;
    e.text = QString::fromLatin1(key);
    e.shortcut = shortcut;
    e.items = std::move(items);
    return e;
}

Main::MenuEntry Repository()
{
    return Popup("repository", {Item(Main::CtxRepositoryPut, "repository_document_put"),
                                Item(Main::CtxRepositoryMark, "repository_document_mark"),
                                Item(Main::CtxRepositoryRestore, "repository_document_restore")});
}

// The document's history and publishing, alike in the tree's and the list's menus.
void AddHistoryAndPublish(Main::MenuEntries& m, bool publishedView)
{
    m.push_back(Item(Main::CtxLogs, "logs_view"));
    m.push_back(Item(Main::CtxRules, "rules"));
    m.push_back(Repository());
    m.push_back(Separator());
    m.push_back(Item(Main::CtxPublish, "publish", kPublishKey));
    m.push_back(Item(Main::CtxViewPublished, "view_published_document", kPublishedViewKey, publishedView));
}

void MakeFirstDefault(Main::MenuEntries& menu)
{
    if (!menu.empty()) menu.front().isDefault = true;
}

// The lists of the settings folders whose items are edited one by one:
// role maps, publish points and statuses.
struct RecordKeys {
    const char* edit;
    const char* add;
    const char* remove;
};
}  // namespace

// ---------------------------------------------------------------- types

Main::MenuEntries Main::TypeSubmenu(const std::vector<int>& typeList, const DocumentTypeMap& types)
{
    MenuEntries items;
    for (std::size_t i = 0; i < typeList.size(); ++i) {
        const auto t = types.find(typeList[i]);
        if (t == types.end()) continue;
        MenuEntry e;
        e.command = CtxFirstType + int(i);
        e.text = t->second.name;
        e.literal = true;
        items.push_back(std::move(e));
    }
    return items;
}

int Main::TypeOfCommand(int command, const std::vector<int>& typeList)
{
    const long long i = (long long)command - CtxFirstType;
    if (i < 0 || i >= (long long)typeList.size()) return 0;
    return typeList[std::size_t(i)];
}

// ---------------------------------------------------------------- tree

void Main::AddPluginItems(const std::vector<PluginMenuAnswer>& answers, MenuEntries& menu, PluginMenuMap& map)
{
    int next = CtxFirstPlugin - 1;
    bool separated = false;
    for (const PluginMenuAnswer& answer : answers) {
        // An answer cut short may end in an item named by half.
        if (!Main::IsWholeReply(answer.reply)) continue;
        const XmlElement reply(answer.reply);
        if (reply.children.empty()) continue;
        if (!separated) menu.push_back(Separator());
        separated = true;
        MenuEntry sub;
        sub.popup = true;
        sub.literal = true;
        sub.text = answer.name;
        for (const XmlElement& child : reply.children) {
            ++next;
            MenuEntry e;
            e.command = next;
            e.text = child.name;
            e.literal = true;
            sub.items.push_back(std::move(e));
            // Two items of one name run the first one's command: the plug-in
            // named them alike, and its first answer is the one it means.
            const XmlElement* first = reply.Find(child.name);
            map[next] = {answer.plugin, first ? first->text : child.text};
        }
        menu.push_back(std::move(sub));
    }
}

Main::BuiltMenu Main::BuildTreeMenu(const TreeMenuInput& in)
{
    BuiltMenu built;
    MenuEntries& m = built.items;
    const bool typed = in.serverVersion >= 105;
    m.push_back(Item(CtxEdit, "edit"));
    if (in.designTemplates) m.push_back(Item(CtxDesignTemplate, "design_template_edit"));
    if (in.contentTemplates) m.push_back(Item(CtxContentTemplate, "content_template_edit"));
    if (!typed) {
        m.push_back(Separator());
        m.push_back(Item(CtxInsert, "folder_insert", in.treeFocused ? kInsertKey : QString()));
    } else if (in.kind != FolderKind::DocumentTypes) {
        m.push_back(Item(CtxTypeEdit, "document_type_edit"));
    }
    m.push_back(Item(CtxMove, "folder_move"));
    m.push_back(Item(CtxDelete, "folder_delete", kDeleteKey));
    m.push_back(Separator());
    if (typed && in.typeList.size() > 1)
        m.push_back(Popup("document_insert", in.typeItems, kInsertKey));
    else if (typed)
        m.push_back(Item(CtxInsertDocument, "document_insert", kInsertKey));
    else
        m.push_back(Item(CtxInsertDocument, "document_insert", in.treeFocused ? QString() : kInsertKey));
    m.push_back(Separator());
    AddHistoryAndPublish(m, in.publishedView);
    if (!in.pluginNode) AddPluginItems(in.plugins, m, built.plugins);
    m.push_back(Separator());
    if (typed) m.push_back(Item(CtxTypeChange, "document_type_change"));
    m.push_back(Item(CtxProperties, "properties", kPropertiesKey));
    MakeFirstDefault(m);
    return built;
}

// ---------------------------------------------------------------- list

Main::MenuEntries Main::BuildGridMenu(const GridMenuInput& in)
{
    MenuEntries m;
    const bool row = !in.emptyArea;
    const auto paste = [&] { m.push_back(Item(CtxPaste, "document_paste", kPasteKey, in.canPaste)); };
    const auto add = [&](const char* key) { m.push_back(Item(CtxInsert, key, kInsertKey, in.createAllowed)); };

    switch (in.kind) {
    case FolderKind::Database:
        if (row) m.push_back(Item(CtxEdit, "open"));
        break;
    case FolderKind::Trash:
        if (row) {
            m.push_back(Item(CtxRestore, "restore"));
            m.push_back(Separator());
            m.push_back(Item(CtxProperties, "properties", kPropertiesKey));
            m.push_back(Item(CtxLogs, "logs_view"));
        }
        break;
    case FolderKind::DesignTemplates:
    case FolderKind::ContentTemplates: {
        const bool design = in.kind == FolderKind::DesignTemplates;
        if (row) {
            m.push_back(design ? Item(CtxDesignTemplate, "design_template_edit")
                               : Item(CtxContentTemplate, "content_template_edit"));
            m.push_back(Separator());
        }
        add(design ? "design_template_add" : "content_template_add");
        if (row) {
            m.push_back(Item(CtxMove, design ? "design_template_move" : "content_template_move"));
            m.push_back(Item(CtxDelete, design ? "design_template_delete" : "content_template_delete", kDeleteKey));
            m.push_back(Item(CtxCopy, "document_copy", kCopyKey));
        }
        paste();
        if (row) {
            m.push_back(Separator());
            m.push_back(Item(CtxLogs, "logs_view"));
            if (!design) m.push_back(Separator());
            m.push_back(Repository());
            m.push_back(Separator());
            m.push_back(Item(CtxProperties, "properties", kPropertiesKey));
        }
        break;
    }
    case FolderKind::RoleMaps:
    case FolderKind::PublishPoints:
    case FolderKind::Statuses: {
        // clang-format off
        const RecordKeys keys = in.kind == FolderKind::RoleMaps      ? RecordKeys{"rolemap_edit", "rolemap_add", "rolemap_delete"}
                              : in.kind == FolderKind::PublishPoints ? RecordKeys{"publish_point_edit", "publish_point_add", "publish_point_delete"}
                                                                     : RecordKeys{"status_edit", "status_add", "status_delete"};
        // clang-format on
        if (row) {
            m.push_back(Item(CtxEdit, keys.edit));
            m.push_back(Separator());
        }
        add(keys.add);
        if (row) {
            m.push_back(Item(CtxDelete, keys.remove, kDeleteKey));
            m.push_back(Separator());
            m.push_back(Item(CtxLogs, "logs_view"));
            m.push_back(Repository());
        }
        break;
    }
    default: {
        const bool typed = in.serverVersion >= 105;
        if (row) {
            m.push_back(Item(CtxEdit, "edit"));
            if (in.designTemplates) m.push_back(Item(CtxDesignTemplate, "design_template_edit"));
            if (in.contentTemplates) m.push_back(Item(CtxContentTemplate, "content_template_edit"));
            if (typed && in.kind != FolderKind::DocumentTypes) m.push_back(Item(CtxTypeEdit, "document_type_edit"));
            m.push_back(Separator());
        }
        if (typed && in.typeList.size() > 1)
            m.push_back(Popup("document_add", in.typeItems, kInsertKey));
        else
            add("document_add");
        if (row) {
            m.push_back(Item(CtxMove, "document_move"));
            m.push_back(Item(CtxDelete, "document_delete", kDeleteKey));
            m.push_back(Item(CtxCopy, "document_copy", kCopyKey));
        }
        paste();
        if (row) {
            m.push_back(Separator());
            m.push_back(Item(CtxStatus, "status_change"));
            AddHistoryAndPublish(m, in.publishedView);
            m.push_back(Separator());
            m.push_back(Item(CtxTypeChange, "document_type_change"));
            m.push_back(Item(CtxProperties, "properties", kPropertiesKey));
        }
        break;
    }
    }
    MakeFirstDefault(m);
    return m;
}

// ---------------------------------------------------------------- showing

QString Main::EntryText(const MenuEntry& entry, const MenuTranslate& translate)
{
    QString text = entry.literal || !translate ? entry.text : translate(entry.text);
    if (!entry.shortcut.isEmpty()) text += u'\t' + (translate ? translate(entry.shortcut) : entry.shortcut);
    return text;
}

void Main::FillContextMenu(QMenu* menu, const MenuEntries& entries, const MenuTranslate& translate)
{
    for (const Main::MenuEntry& e : entries) {
        QAction* action = nullptr;
        if (e.separator) {
            menu->addSeparator();
            continue;
        }
        if (e.popup) {
            QMenu* sub = menu->addMenu(Main::EntryText(e, translate));
            FillContextMenu(sub, e.items, translate);
            action = sub->menuAction();
            action->setEnabled(e.enabled);
        } else {
            action = MenuSeam::AddItem(menu, e.command, Main::EntryText(e, translate), e.enabled);
        }
        if (e.isDefault) menu->setDefaultAction(action);
    }
}

int Main::ShowContextMenu(const MenuEntries& entries, QWidget* owner, const QPoint& at, const MenuTranslate& translate)
{
    if (entries.empty()) return 0;
    QMenu menu(owner);
    FillContextMenu(&menu, entries, translate);
    return MenuSeam::Track(&menu, at);
}
