// The context menus of the folder tree and the document lists: first as
// data (which items, in which order, with which shortcuts, default item and
// enabled state for each version, folder kind and click), then through the
// menu seam on a logged-in window against the fake server, with two copies
// of the test plug-in answering "GetContextMenu": what a chosen item runs.
#include "Main/frame/ContextMenus.h"
#include "Main/frame/parts/FrameContextMenus.h"
#include "Main/model/tree/FolderKinds.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/MainTestSupport.h"
#include "xcontrols/MenuSeam.h"

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// A menu in one line: "key=command", "+" a shortcut, "*" the default item,
// "!" grayed, "-" a separator, "key{...}" a popup; literal texts as they are.
QString Describe(const Main::MenuEntries& entries)
{
    QStringList parts;
    for (const Main::MenuEntry& e : entries) {
        if (e.separator) {
            parts << u"-"_s;
            continue;
        }
        QString s = e.text;
        if (e.popup)
            s += u'{' + Describe(e.items) + u'}';
        else
            s += u'=' + QString::number(e.command);
        if (!e.shortcut.isEmpty()) s += u'+';
        if (e.isDefault) s += u'*';
        if (!e.enabled) s += u'!';
        parts << s;
    }
    return parts.join(u' ');
}

const QString kRepository =
    u"repository{repository_document_put=12 repository_document_mark=13 repository_document_restore=14}"_s;

DocumentTypeMap Types()
{
    DocumentTypeMap types;
    for (auto [id, name] : {std::pair{1001, "Article"}, std::pair{1002, "Section"}, std::pair{1003, "News section"}}) {
        DocumentTypeInfo t;
        t.id = id;
        t.name = QString::fromLatin1(name);
        types[id] = t;
    }
    types[1002].subtypes = {1001, 1002};
    return types;
}

// ---------------------------------------------------------------- types

TEST(TypeSubmenu, UnknownIdsLeaveGapsAndCommandsMapBackByPosition)
{
    const std::vector<int> list = {1003, 4711, 1001, 4712, 1002};
    EXPECT_EQ(Describe(Main::TypeSubmenu(list, Types())), u"News section=128 Article=130 Section=132"_s);
    for (const auto& [command, type] :
         {std::pair{128, 1003}, std::pair{130, 1001}, std::pair{132, 1002}, std::pair{129, 4711}, std::pair{127, 0},
          std::pair{133, 0}, std::pair{1025, 0}, std::pair{0, 0}})
        EXPECT_EQ(Main::TypeOfCommand(command, list), type) << command;
    EXPECT_TRUE(Main::TypeSubmenu(list, Types()).front().literal) << "type names are shown as they are";
}

// ---------------------------------------------------------------- tree

TEST(TreeMenu, ItemsByVersionKindSpecialFoldersAndFocus)
{
    const DocumentTypeMap types = Types();
    struct Case {
        const char* name;
        int version;
        int kind;
        bool templates;
        bool treeFocused;
        std::vector<int> typeList;
        bool publishedView;
        QString menu;
    };
    const QString tail104 = u" folder_move=17 folder_delete=18+ - "_s;
    const QString middle = u" - logs_view=7 rules=8 "_s + kRepository + u" - publish=6+ view_published_document=11+"_s;
    // clang-format off
    const Case cases[] = {
        {"104, list focused", 104, 0, true, false, {}, false,
         u"edit=1* design_template_edit=3 content_template_edit=2 - folder_insert=19"_s + tail104 +
         u"document_insert=16+"_s + middle + u"! - properties=5+"_s},
        {"104, tree focused", 104, 0, true, true, {}, false,
         u"edit=1* design_template_edit=3 content_template_edit=2 - folder_insert=19+"_s + tail104 +
         u"document_insert=16"_s + middle + u"! - properties=5+"_s},
        {"105, one type", 105, 0, true, false, {1001}, true,
         u"edit=1* design_template_edit=3 content_template_edit=2 document_type_edit=4 folder_move=17 "
         u"folder_delete=18+ - document_insert=16+"_s + middle + u" - document_type_change=23 properties=5+"_s},
        {"105, types folder", 105, FolderKind::DocumentTypes, true, true, {}, true,
         u"edit=1* design_template_edit=3 content_template_edit=2 folder_move=17 "
         u"folder_delete=18+ - document_insert=16+"_s + middle + u" - document_type_change=23 properties=5+"_s},
        {"105, no template folders, two types", 106, 0, false, false, {1002, 4711, 1001}, true,
         u"edit=1* document_type_edit=4 folder_move=17 folder_delete=18+ - "
         u"document_insert{Section=128 Article=130}+"_s + middle + u" - document_type_change=23 properties=5+"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main::TreeMenuInput in;
        in.serverVersion = c.version;
        in.kind = c.kind;
        in.designTemplates = in.contentTemplates = c.templates;
        in.treeFocused = c.treeFocused;
        in.typeList = c.typeList;
        in.typeItems = Main::TypeSubmenu(c.typeList, types);
        in.publishedView = c.publishedView;
        EXPECT_EQ(Describe(Main::BuildTreeMenu(in).items), c.menu);
    }
}

TEST(TreeMenu, PluginItemsFollowThePublishItemsNumberedAcrossPlugins)
{
    Main::TreeMenuInput in;
    in.serverVersion = 104;
    in.plugins = {{0, u"Alpha"_s, u"<root><Open>open:7</Open><Check>check:7</Check></root>"_s},
                  {1, u"Silent"_s, u"<root/>"_s},
                  {2, u"Beta"_s, u"<root><Same>first</Same><Same>second</Same></root>"_s}};
    const Main::BuiltMenu built = Main::BuildTreeMenu(in);
    EXPECT_TRUE(Describe(built.items)
                    .endsWith(u"view_published_document=11+! - Alpha{Open=1025 Check=1026} Beta{Same=1027 Same=1028} "
                              u"- properties=5+"_s))
        << Describe(built.items).toStdString();
    const Main::PluginMenuMap expected = {
        {1025, {0, u"open:7"_s}}, {1026, {0, u"check:7"_s}}, {1027, {2, u"first"_s}}, {1028, {2, u"first"_s}}};
    EXPECT_EQ(built.plugins, expected) << "two items of one name both run the first one's command";

    in.pluginNode = true;
    const Main::BuiltMenu own = Main::BuildTreeMenu(in);
    EXPECT_TRUE(own.plugins.empty());
    EXPECT_FALSE(Describe(own.items).contains(u"Alpha"_s));

    // Answers without items add nothing, not even the separator; nor does
    // an answer cut short, whose last item might be named by half.
    in.pluginNode = false;
    in.plugins = {{0, u"Alpha"_s, u"<root/>"_s},
                  {1, u"Beta"_s, u"not xml at all"_s},
                  {2, u"Gamma"_s, u"<root><Open>open:7</Open><Check>che"_s},
                  {3, u"Delta"_s, u"<root><Open>open:7</Open>"_s}};
    EXPECT_TRUE(Describe(Main::BuildTreeMenu(in).items).endsWith(u"view_published_document=11+! - properties=5+"_s));
}

// ---------------------------------------------------------------- list

TEST(GridMenu, ItemsByFolderKindAndClick)
{
    const DocumentTypeMap types = Types();
    struct Case {
        const char* name;
        int kind;
        bool emptyArea;
        QString menu;
    };
    const QString paste = u"document_paste=22+"_s;
    // clang-format off
    const Case cases[] = {
        {"database, row",   FolderKind::Database, false, u"open=1*"_s},
        {"database, below", FolderKind::Database, true,  QString()},
        {"trash, row",      FolderKind::Trash,    false, u"restore=9* - properties=5+ logs_view=7"_s},
        {"trash, below",    FolderKind::Trash,    true,  QString()},
        {"design templates, row", FolderKind::DesignTemplates, false,
         u"design_template_edit=3* - design_template_add=19+ design_template_move=17 design_template_delete=18+ "
         u"document_copy=21+ "_s + paste + u" - logs_view=7 "_s + kRepository + u" - properties=5+"_s},
        {"design templates, below", FolderKind::DesignTemplates, true, u"design_template_add=19+* "_s + paste},
        {"content templates, row", FolderKind::ContentTemplates, false,
         u"content_template_edit=2* - content_template_add=19+ content_template_move=17 content_template_delete=18+ "
         u"document_copy=21+ "_s + paste + u" - logs_view=7 - "_s + kRepository + u" - properties=5+"_s},
        {"content templates, below", FolderKind::ContentTemplates, true, u"content_template_add=19+* "_s + paste},
        {"role maps, row", FolderKind::RoleMaps, false,
         u"rolemap_edit=1* - rolemap_add=19+ rolemap_delete=18+ - logs_view=7 "_s + kRepository},
        {"role maps, below", FolderKind::RoleMaps, true, u"rolemap_add=19+*"_s},
        {"publish points, row", FolderKind::PublishPoints, false,
         u"publish_point_edit=1* - publish_point_add=19+ publish_point_delete=18+ - logs_view=7 "_s + kRepository},
        {"statuses, row", FolderKind::Statuses, false,
         u"status_edit=1* - status_add=19+ status_delete=18+ - logs_view=7 "_s + kRepository},
        {"statuses, below", FolderKind::Statuses, true, u"status_add=19+*"_s},
        {"documents, row", FolderKind::Documents, false,
         u"edit=1* design_template_edit=3 content_template_edit=2 document_type_edit=4 - "
         u"document_add{Section=128 Article=129}+ document_move=17 document_delete=18+ document_copy=21+ "_s + paste +
         u" - status_change=10 logs_view=7 rules=8 "_s + kRepository +
         u" - publish=6+ view_published_document=11+ - document_type_change=23 properties=5+"_s},
        {"documents, below", FolderKind::Documents, true, u"document_add{Section=128 Article=129}+* "_s + paste},
        {"types folder, row", FolderKind::DocumentTypes, false,
         u"edit=1* design_template_edit=3 content_template_edit=2 - "
         u"document_add{Section=128 Article=129}+ document_move=17 document_delete=18+ document_copy=21+ "_s + paste +
         u" - status_change=10 logs_view=7 rules=8 "_s + kRepository +
         u" - publish=6+ view_published_document=11+ - document_type_change=23 properties=5+"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main::GridMenuInput in;
        in.serverVersion = 105;
        in.kind = c.kind;
        in.emptyArea = c.emptyArea;
        in.designTemplates = in.contentTemplates = true;
        in.typeList = {1002, 1001};
        in.typeItems = Main::TypeSubmenu(in.typeList, types);
        in.createAllowed = in.canPaste = in.publishedView = true;
        EXPECT_EQ(Describe(Main::BuildGridMenu(in)), c.menu);
    }
}

TEST(GridMenu, TheAddItemFollowsTheCreateRightAndPasteTheCopyList)
{
    struct Case {
        const char* name;
        int version;
        int kind;
        std::vector<int> typeList;
        bool createAllowed;
        bool canPaste;
        QString menu;
    };
    // clang-format off
    const Case cases[] = {
        {"allowed, copies",          104, FolderKind::Documents, {},           true,  true,  u"document_add=19+* document_paste=22+"_s},
        {"refused, no copies",       104, FolderKind::Documents, {},           false, false, u"document_add=19+*! document_paste=22+!"_s},
        {"one type: the plain item", 105, FolderKind::Documents, {1001},       false, true,  u"document_add=19+*! document_paste=22+"_s},
        {"types: the popup stays",   105, FolderKind::Documents, {1001, 1002}, false, true,  u"document_add{Article=128 Section=129}+* document_paste=22+"_s},
        {"below 105: no popup",      104, FolderKind::Documents, {1001, 1002}, true,  true,  u"document_add=19+* document_paste=22+"_s},
        {"templates, refused",       105, FolderKind::ContentTemplates, {},    false, false, u"content_template_add=19+*! document_paste=22+!"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main::GridMenuInput in;
        in.serverVersion = c.version;
        in.kind = c.kind;
        in.emptyArea = true;
        in.typeList = c.typeList;
        in.typeItems = Main::TypeSubmenu(c.typeList, Types());
        in.createAllowed = c.createAllowed;
        in.canPaste = c.canPaste;
        EXPECT_EQ(Describe(Main::BuildGridMenu(in)), c.menu);
    }
}

// ---------------------------------------------------------------- showing

TEST(ShowContextMenu, TextsShortcutsDefaultAndGrayedItemsReachTheSeam)
{
    Main::GridMenuInput in;
    in.serverVersion = 105;
    in.typeList = {1002, 1001};
    in.typeItems = Main::TypeSubmenu(in.typeList, Types());
    in.canPaste = false;
    const Main::MenuEntries entries = Main::BuildGridMenu(in);
    const auto translate = [](const QString& key) { return u"T:"_s + key; };

    MenuSeam::SetResponder(MenuSeam::Choosing(129));
    MenuSeam::ClearShown();
    EXPECT_EQ(Main::ShowContextMenu(entries, nullptr, QPoint(40, 50), translate), 129) << "a type in the popup";
    ASSERT_EQ(MenuSeam::Shown().size(), 1);
    const MenuRequest shown = MenuSeam::Shown().front();
    EXPECT_EQ(shown.at, QPoint(40, 50));
    ASSERT_GE(shown.items.size(), 1);
    const MenuItem& edit = shown.items.front();
    EXPECT_EQ(edit.text, u"T:edit"_s);
    EXPECT_TRUE(edit.isDefault);
    EXPECT_EQ(edit.id, 1);
    QStringList texts;
    for (const MenuItem& item : shown.items) {
        texts << item.text;
        if (!item.isDefault) continue;
        EXPECT_EQ(&item, &edit) << "one default item";
    }
    EXPECT_TRUE(texts.contains(u"T:document_add\tT:accelerator_document_insert"_s)) << texts.join(u'|').toStdString();
    for (const MenuItem& item : shown.items) {
        if (item.text == u"T:document_add\tT:accelerator_document_insert"_s) {
            ASSERT_EQ(item.submenu.size(), 2);
            EXPECT_EQ(item.submenu[0].text, u"Section"_s) << "type names are not translated";
        }
        if (item.id == Main::CtxPaste) {
            EXPECT_FALSE(item.enabled);
        }
    }

    MenuSeam::SetResponder(MenuSeam::Choosing(Main::CtxPaste));
    EXPECT_EQ(Main::ShowContextMenu(entries, nullptr, QPoint(), translate), 0) << "a grayed item cannot be chosen";
    MenuSeam::ClearShown();
    EXPECT_EQ(Main::ShowContextMenu({}, nullptr, QPoint(), translate), 0);
    EXPECT_TRUE(MenuSeam::Shown().isEmpty()) << "an empty menu is not shown";
    MenuSeam::SetResponder({});
}

// ---------------------------------------------------------------- window

// A list whose folder and selection the test sets.
class ChosenList : public CDocumentContainer {
public:
    ChosenList() : CDocumentContainer(Kind::DocumentGrid) { setFocusPolicy(Qt::StrongFocus); }
    void GetSelectedDocuments(std::vector<DocumentKey>& keys) const override { keys = chosen; }
    DocumentKey GetCurrentDocument() const override { return chosen.empty() ? DocumentKey() : chosen.front(); }
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (in && in->Is(u"GetCurrentDirectory")) {
            if (out) static_cast<DataStruct*>(out)->key = folder;
            return 1;
        }
        return CDocumentContainer::OnBusCommand(handle, in, out);
    }
    std::vector<DocumentKey> chosen;
    DocumentKey folder;
};

// Documents 790-792 lie in the recycle bin.
const char* kBinned[] = {
    "<document><id>790</id><parent>4</parent><type>article</type><status>1</status><name>Bin one</name>"
    "<deleted>1</deleted></document>",
    "<document><id>791</id><parent>4</parent><type>article</type><status>1</status><name>Bin two</name>"
    "<deleted>1</deleted></document>",
    "<document><id>792</id><parent>4</parent><type>article</type><status>1</status><name>Bin three</name>"
    "<deleted>1</deleted></document>",
};

class ContextMenuWindowTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        server.WithStore([](TestServer::ServerStore& s) {
            for (const char* d : kBinned) s.Root().Child(u"documents"_s).AddChild(XmlElement(QString::fromUtf8(d)));
        });
        server.SetServerInfo({106, 1000, QString()});
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        frame->Plugins().LoadAll(TestPluginProgram({u"Alpha"_s, u"Beta"_s}));
        ASSERT_EQ(frame->Plugins().PluginCount(), 2);
        frame->resize(1000, 700);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        // New documents open in a recorder instead of the content editor.
        EditorCalls editors;
        editors.openNew = [this](BusHandle, const XmlElement* values, const DocumentKey& parent) {
            opened << (values ? values->ChildText(u"_type"_s) : QString()) + u'@' + QString::number(parent.id);
            return ServerKey(1);
        };
        editors.openDocument = [this](BusHandle, const DocumentKey& key, const DocumentKey&) {
            opened << u"open:"_s + QString::number(key.id);
            return 1;
        };
        editors.editTemplate = [](const DocumentKey&) { return true; };
        editors.openDesignTemplate = [](int, BusHandle) { return true; };
        UseEditors(frame->OpenInsert(), editors);
        Clear();
    }
    void TearDown() override
    {
        MenuSeam::SetResponder({});
        MenuSeam::ClearShown();
        frame.reset();
        FrameOnBus::TearDown();
    }
    void Clear()
    {
        ModalSeam::ClearShown();
        MenuSeam::ClearShown();
        server.ClearLog();
        errorBoxes.clear();
        opened.clear();
    }
    void Select(const DocumentKey& folder)
    {
        DataStruct d = MakeCommand(u"SelectItem");
        d.handle = frame->Tree().Handle();
        d.key = folder;
        HostBus::BusSend(frame->OwnHandle(), &d, nullptr);
        ASSERT_TRUE(WaitFor([&] { return ListsIdle(*frame); }));
    }
    void Focus(QWidget* w)
    {
        ASSERT_TRUE(w);
        w->setFocus();
        ASSERT_TRUE(WaitFor([&] { return Main::HoldsFocus(w) && ListsIdle(*frame); }));
    }
    ChosenList* Choose(const DocumentKey& folder, std::vector<DocumentKey> keys)
    {
        auto* list = new ChosenList;
        list->folder = folder;
        list->chosen = std::move(keys);
        frame->Panes().ViewTitle()->SetContainer(list);
        Focus(list);
        return list;
    }
    // The menu the responder saw last, in one line; the responder picks
    // what choose finds in it (0: dismisses).
    void Respond(std::function<int(const MenuRequest&)> choose)
    {
        MenuSeam::SetResponder([this, choose](const MenuRequest& r) {
            lastMenu = r.items;
            return choose(r);
        });
    }
    static int Find(const QList<MenuItem>& items, const QString& text)
    {
        for (const MenuItem& item : items) {
            if (item.text == text || item.text.startsWith(text + u'\t')) return item.id;
            if (const int id = Find(item.submenu, text)) return id;
        }
        return 0;
    }
    static QStringList Texts(const QList<MenuItem>& items)
    {
        QStringList texts;
        for (const MenuItem& item : items)
            texts << (item.separator ? u"-"_s : item.text.section(u'\t', 0, 0)) +
                         (item.submenu.isEmpty() ? QString() : u'{' + Texts(item.submenu).join(u' ') + u'}');
        return texts;
    }
    QString PluginLog(int index)
    {
        PluginDataStruct in{};
        PluginDataStruct out{};
        in.Prepare(u"GetLog"_s);
        out.Prepare(u"GetLog"_s);
        frame->Plugins().Call(index, &in, &out);
        const QString log = XmlElement(out.GetText()).ChildText(u"log"_s);
        in.FreeBuffers();
        out.FreeBuffers();
        return log;
    }
    void PluginCall(int index, const QString& command, const QString& text)
    {
        PluginDataStruct in{};
        PluginDataStruct out{};
        in.Prepare(command);
        out.Prepare(command);
        in.SetText(text);
        frame->Plugins().Call(index, &in, &out);
        in.FreeBuffers();
        out.FreeBuffers();
    }

    std::unique_ptr<CChildFrame> frame;
    QList<MenuItem> lastMenu;
    QStringList opened;
};

TEST_F(ContextMenuWindowTest, TheTrashFolderOfTheTreeGetsTheListMenuWithItsTrashItems)
{
    // The tree selects News and its list holds the focus: the bin still
    // gets its own items.
    Select(ServerKey(2));
    Focus(frame->Panes().CurrentList());
    Clear();
    Respond([](const MenuRequest&) { return 0; });
    frame->ContextMenus().ShowTreeMenu(ServerKey(4), QPoint(10, 10));
    EXPECT_EQ(Texts(lastMenu), (QStringList{u"restore"_s, u"-"_s, u"properties"_s, u"logs_view"_s}))
        << Texts(lastMenu).join(u' ').toStdString();
    EXPECT_EQ(Requests(), 0) << "dismissed: nothing ran, yet " << Actions().join(u' ').toStdString();
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
}

TEST_F(ContextMenuWindowTest, TwoPluginsGiveTwoSubmenusAndTheChosenItemGoesBackToItsPlugin)
{
    // Alpha names two items alike for the News folder.
    PluginCall(0, u"SetContextMenus"_s,
               u"<root><menu id=\"2\">&lt;root&gt;&lt;Same&gt;first&lt;/Same&gt;&lt;Same&gt;second&lt;/Same&gt;"
               u"&lt;/root&gt;</menu></root>"_s);
    Respond([](const MenuRequest& r) { return Find(r.items, u"Check"_s); });
    frame->ContextMenus().ShowTreeMenu(ServerKey(2), QPoint(10, 10));
    const QStringList texts = Texts(lastMenu);
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.mid(texts.size() - 7, 4),
              (QStringList{u"view_published_document"_s, u"-"_s, u"Alpha{Same Same}"_s, u"Beta{Open Check}"_s}))
        << texts.join(u' ').toStdString();
    EXPECT_EQ(PluginLog(1), u"ProcessContextMenuCommand:2:check:2"_s);
    EXPECT_TRUE(PluginLog(0).isEmpty());

    // The second of the two alike items runs the first one's command.
    Respond([](const MenuRequest&) { return 1026; });
    frame->ContextMenus().ShowTreeMenu(ServerKey(2), QPoint(10, 10));
    EXPECT_EQ(PluginLog(0), u"ProcessContextMenuCommand:2:first"_s);

    // A plug-in's own node asks no plug-in.
    DocumentKey own = ServerKey(500, 0);
    Respond([](const MenuRequest&) { return 0; });
    frame->ContextMenus().ShowTreeMenu(own, QPoint(10, 10));
    EXPECT_FALSE(Texts(lastMenu).join(u' ').contains(u"Alpha"_s));
    EXPECT_EQ(Requests(), 0);
}

TEST_F(ContextMenuWindowTest, FolderDeleteRunsTheDeleteFlowAndADismissedMenuRunsNothing)
{
    Select(ServerKey(1));
    Focus(frame->Tree().View());
    Clear();
    Respond([](const MenuRequest&) { return 0; });
    frame->ContextMenus().ShowTreeMenu(ServerKey(1), QPoint(10, 10));
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(Find(lastMenu, u"edit"_s), 1);
    EXPECT_TRUE(lastMenu.front().isDefault);

    // The delete dialog opens (and is cancelled): the window's delete command ran.
    ModalSeam::SetResponder([](ModalRequest&) { return int(IDCANCEL); });
    Respond([](const MenuRequest& r) { return Find(r.items, u"folder_delete"_s); });
    frame->ContextMenus().ShowTreeMenu(ServerKey(1), QPoint(10, 10));
    EXPECT_EQ(Kinds(), QStringList{u"IDD_MAIN_DELETE_DOCUMENT_NEW"_s}) << Kinds().join(u',').toStdString();
    EXPECT_FALSE(Actions().contains(u"deleteDocument"_s));
}

TEST_F(ContextMenuWindowTest, ATypeItemInsertsThatTypeWhereverGapsFall)
{
    // Sections hold an unknown type between their two: its item is missing,
    // the numbering keeps its place.
    frame->Catalogues().DocumentTypes[1002].subtypes = {1001, 4711, 1003};
    Select(ServerKey(5));
    Focus(frame->Panes().CurrentList());
    Respond([](const MenuRequest& r) { return Find(r.items, u"News section"_s); });
    frame->ContextMenus().ShowGridMenu(true, DocumentKey(), QPoint(10, 10));
    EXPECT_EQ(Texts(lastMenu), (QStringList{u"document_add{Article News section}"_s, u"document_paste"_s}));
    EXPECT_EQ(Find(lastMenu, u"News section"_s), 130);
    EXPECT_EQ(opened, QStringList{u"1003@5"_s});

    // In the tree the same.
    Clear();
    frame->ContextMenus().ShowTreeMenu(ServerKey(5), QPoint(10, 10));
    EXPECT_EQ(opened, QStringList{u"1003@5"_s});
}

TEST_F(ContextMenuWindowTest, TheCreateRightIsJudgedOnTheListsFolder)
{
    // The tree selects Archive (create right), the list shows About (none).
    Select(ServerKey(5));
    Choose(ServerKey(3), {});
    frame->Catalogues().DocumentTypes[1002].subtypes = {1001};
    Respond([](const MenuRequest&) { return 0; });
    frame->ContextMenus().ShowGridMenu(true, DocumentKey(), QPoint(10, 10));
    ASSERT_FALSE(lastMenu.isEmpty());
    EXPECT_EQ(lastMenu.front().id, int(Main::CtxInsert));
    EXPECT_FALSE(lastMenu.front().enabled) << "About gives no create right";

    Choose(ServerKey(2), {});
    frame->ContextMenus().ShowGridMenu(true, DocumentKey(), QPoint(10, 10));
    ASSERT_FALSE(lastMenu.isEmpty());
    EXPECT_TRUE(lastMenu.front().enabled) << "News does";
    EXPECT_FALSE(lastMenu.back().enabled) << "nothing copied: paste grayed";
}

TEST_F(ContextMenuWindowTest, RestoringThreeSendsOneListAndReloadsEvenWhenRefused)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        Select(ServerKey(4));
        QPointer<ChosenList> list = Choose(ServerKey(4), {ServerKey(790), ServerKey(791), ServerKey(792)});
        Clear();
        if (refused) server.EnqueueFor(u"undeleteDocumentList"_s, TestServer::ReplyPlan::Status(-2, u"no"_s));
        Respond([](const MenuRequest& r) { return Find(r.items, u"restore"_s); });
        frame->ContextMenus().ShowGridMenu(false, ServerKey(790), QPoint(10, 10));
        ASSERT_TRUE(WaitFor([&] { return !frame->Panes().ListLoading(); }));
        EXPECT_EQ(Actions().count(u"undeleteDocumentList"_s), 1) << Actions().join(u' ').toStdString();
        EXPECT_FALSE(Actions().contains(u"undeleteDocument"_s));
        EXPECT_TRUE(list.isNull() || frame->Panes().CurrentList() != list.data()) << "the list was shown again";
        EXPECT_EQ(Actions().count(u"readGridXml"_s), 1)
            << "the bin is read again, not shown as it was kept before the restore: "
            << Actions().join(u' ').toStdString();
        EXPECT_EQ(errorBoxes.size(), refused ? 1 : 0);
    }
}

TEST_F(ContextMenuWindowTest, EditingTheTypeOfANodeThatCannotBeReadOpensNothing)
{
    Respond([](const MenuRequest& r) { return Find(r.items, u"document_type_edit"_s); });
    frame->ContextMenus().ShowTreeMenu(ServerKey(99999), QPoint(10, 10));
    EXPECT_EQ(Actions(), QStringList{u"readDocument"_s});
    EXPECT_EQ(errorBoxes.size(), 1) << "the failed read is shown";
    EXPECT_EQ(Kinds(), QStringList{kErrorBox}) << "no type editor";
}

TEST_F(ContextMenuWindowTest, GridRightClickShowsTheListMenu)
{
    Select(ServerKey(2));
    Focus(frame->Panes().CurrentList());
    Respond([](const MenuRequest&) { return 0; });
    DataStruct click = MakeCommand(u"GridRightClick");
    click.value = 1;
    HostBus::BusSend(frame->OwnHandle(), &click, nullptr);
    EXPECT_EQ(MenuSeam::Shown().size(), 1);
    EXPECT_EQ(Texts(lastMenu), (QStringList{u"document_add"_s, u"document_paste"_s}));
}

}  // namespace
