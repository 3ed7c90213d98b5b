// The folder properties sheet of servers below 105 on a logged-in window
// (version 104) against the fake server, answered through the modal seam:
// a new folder's starting record and what its creation sends, an existing
// folder's write, refusals that keep the sheet open, the pages' choices,
// grid rules, template folders and the links list.
#include "Main/dialogs/StripeProperties.h"
#include "tests/support/ShotReport.h"
#include "testserver/script/XmlScriptStore.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QTest>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

using namespace FrameTest;
using TestServer::ReplyPlan;
using TestServer::Script::XmlScriptStore;

namespace {

const QString kSheet = QStringLiteral("IDD_MAIN_STRIPE_PROPERTIES");
constexpr int kNews = 2;
constexpr int kFiltered = 6;  // gives new folders the code "item" and a link to the archive
constexpr int kArchive = 5;
const QString kMissing = QStringLiteral("<missing>");

DocumentKey Key(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

class StripePropertiesTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        server.SetServerInfo({104, 1000, QString()});
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame) << errorBoxes.join(u',').toStdString();
        ModalResponder rest = ModalSeam::SetResponder({});
        ModalSeam::SetResponder([this, rest](ModalRequest& r) {
            if (r.kind == kSheet && onSheet) return onSheet(r);
            return rest(r);
        });
        system->translations[QStringLiteral("folder_insert")] = QStringLiteral("Insert folder");
        system->translations[QStringLiteral("folder_properties")] = QStringLiteral("Folder properties");
        server.ClearLog();
        ModalSeam::ClearShown();
        errorBoxes.clear();
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }

    // Straight onto the stored object: the store's own setter takes XML
    // names only, and the folder's defaults are named "$…".
    void SetField(int id, const QString& name, const QString& value)
    {
        server.WithStore([&](TestServer::ServerStore& s) {
            const XmlScriptStore objects(s.Root());
            XmlElement* object = objects.ObjectElement(id);
            ASSERT_TRUE(object);
            // Where a write keeps such fields: a folder's own fields.
            object->RemoveChildren(name);
            if (objects.IsFlat(id))
                object->Child(QStringLiteral("fields")).Set(name, value);
            else
                object->Set(name, value);
        });
    }
    QString PathOf(int id)
    {
        QString value;
        server.WithStore([&](TestServer::ServerStore& s) {
            value = XmlScriptStore(s.Root()).Field(id, QStringLiteral("_path")).value_or(QString());
        });
        return value;
    }

    // Runs the sheet for folder (or, with parent, a new folder inside it);
    // body acts on the open sheet and gives its result (-1: none).
    int Run(int folder, int parent, const std::function<int(CStripePropertiesDlg&)>& body,
            DocumentKey* created = nullptr)
    {
        CStripePropertiesDlg sheet(frame.get());
        sheet.session = frame->Session().Handle();
        sheet.frame = frame->OwnHandle();
        if (folder) sheet.folderKey = Key(folder);
        if (parent) sheet.parentKey = Key(parent);
        onSheet = [&](ModalRequest& r) {
            shownCaption = r.caption;
            return body(sheet);
        };
        const int result = sheet.DoModal();
        onSheet = nullptr;
        if (created) *created = sheet.folderKey;
        log = server.Log();
        return result;
    }
    static int Press(CStripePropertiesDlg& sheet, XDialog& page, int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(XWin::DlgItem(&page, id));
        if (!b || !b->isEnabled()) return -1;
        int code = -1;
        const auto c = QObject::connect(&sheet, &QDialog::finished, &sheet, [&](int r) { code = r; });
        b->click();
        QObject::disconnect(c);
        return code;
    }
    std::vector<XmlElement> Sent(const char* action) const
    {
        std::vector<XmlElement> records;
        for (const TestServer::LoggedRequest& r : log)
            if (r.Action() == QLatin1String(action)) records.emplace_back(QString::fromUtf8(r.request.payload));
        return records;
    }
    const TestServer::LoggedRequest* LastOf(const char* action) const
    {
        const TestServer::LoggedRequest* last = nullptr;
        for (const TestServer::LoggedRequest& r : log)
            if (r.Action() == QLatin1String(action)) last = &r;
        return last;
    }

    std::unique_ptr<CChildFrame> frame;
    std::function<int(ModalRequest&)> onSheet;
    QString shownCaption;
    std::vector<TestServer::LoggedRequest> log;
};

QStringList Rows(QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(1);
    return rows;
}

}  // namespace

// ------------------------------------------------------------ a new folder

TEST_F(StripePropertiesTest, ANewFolderStartsFromTheContainingFoldersDefaultsAndLinks)
{
    SetField(kFiltered, QStringLiteral("$folder_urlmask"), QStringLiteral("/filtered/<#_code#>/"));
    const QString path = PathOf(kFiltered);
    DocumentKey created;
    const int result = Run(
        0, kFiltered,
        [&](CStripePropertiesDlg& sheet) {
            CStripePropertiesMain& page = sheet.mainPage;
            EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Insert folder"));
            EXPECT_EQ(page.GetDlgItemText(CStripePropertiesMain::kCode), QStringLiteral("item"));
            EXPECT_EQ(page.GetDlgItemText(CStripePropertiesMain::kPath), path + u'.');
            EXPECT_EQ(page.GetDlgItemText(CStripePropertiesMain::kUrl), QStringLiteral("/filtered/<#_code#>/"));
            auto* code = page.Item<QLineEdit>(CStripePropertiesMain::kCode);
            code->selectAll();
            code->insert(QStringLiteral("hockey"));
            EXPECT_EQ(page.GetDlgItemText(CStripePropertiesMain::kPath), path + QStringLiteral(".hockey"));
            EXPECT_EQ(Rows(page.Item<QTreeWidget>(CStripePropertiesMain::kLinkList)),
                      QStringList{QStringLiteral("Archive (5)|arch")});
            page.SetDlgItemText(CStripePropertiesMain::kName, QStringLiteral("Hockey"));
            return Press(sheet, page, IDOK);
        },
        &created);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    const auto creates = Sent("createDocument");
    ASSERT_EQ(creates.size(), 1u);
    const XmlElement& sent = creates[0];
    EXPECT_EQ(sent.ChildText("_type", kMissing), QStringLiteral("0"));
    EXPECT_EQ(sent.ChildText("_parent_id", kMissing), QString::number(kFiltered));
    EXPECT_EQ(sent.ChildText("_code", kMissing), QStringLiteral("hockey"));
    EXPECT_EQ(sent.ChildText("_name", kMissing), QStringLiteral("Hockey"));
    EXPECT_EQ(sent.ChildText("_id", kMissing), kMissing);
    EXPECT_EQ(sent.Find(QStringLiteral("_plugin")), nullptr);  // a new folder's plug-ins are not sent
    const XmlElement* links = sent.Find(QStringLiteral("$links"));
    ASSERT_TRUE(links);
    ASSERT_EQ(links->children.size(), 1);
    EXPECT_EQ(links->children[0].name, QStringLiteral("link"));
    EXPECT_EQ(links->children[0].ChildText("id", kMissing), QStringLiteral("5"));
    EXPECT_EQ(links->children[0].ChildText("code", kMissing), QStringLiteral("arch"));
    EXPECT_EQ(links->children[0].ChildText("sort", kMissing), QStringLiteral("1"));
    EXPECT_GT(created.id, 0);
    EXPECT_EQ(created.source, -1);
    EXPECT_EQ(PathOf(created.id), path + QStringLiteral(".hockey"));  // a folder inside the containing one
}

TEST_F(StripePropertiesTest, ANewFolderWithoutLinksIsSentWithoutLinks)
{
    const int result =
        Run(0, kArchive, [&](CStripePropertiesDlg& sheet) { return Press(sheet, sheet.mainPage, IDOK); });
    EXPECT_EQ(result, IDOK);
    const auto creates = Sent("createDocument");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].Find(QStringLiteral("$links")), nullptr);
}

TEST_F(StripePropertiesTest, ARefusedOrEmptyCreationKeepsTheSheetAndItsEdits)
{
    struct Case {
        const char* name;
        ReplyPlan plan;
        QString box;
    };
    // clang-format off
    const Case cases[] = {
        {"refused",            ReplyPlan::Status(-2, QStringLiteral("no room")), QStringLiteral("error_folder_create|no room")},
        {"status 0",           ReplyPlan::Status(0, QStringLiteral("hm")),       QStringLiteral("error_folder_create|hm")},
        {"success without id", ReplyPlan::Status(1),                             QStringLiteral("error_folder_create|")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errorBoxes.clear();
        server.EnqueueFor(QStringLiteral("createDocument"), c.plan);
        DocumentKey created;
        const int result = Run(
            0, kNews,
            [&](CStripePropertiesDlg& sheet) {
                sheet.mainPage.SetDlgItemText(CStripePropertiesMain::kName, QStringLiteral("Hockey"));
                sheet.newDocumentPage.SetDlgItemText(1012, QStringLiteral("doc-<#n#>"));
                EXPECT_EQ(Press(sheet, sheet.newFolderPage, IDOK), -1);  // still open
                EXPECT_EQ(errorBoxes, QStringList{c.box});
                EXPECT_TRUE(sheet.IsNewFolder());
                EXPECT_EQ(sheet.mainPage.GetDlgItemText(CStripePropertiesMain::kName), QStringLiteral("Hockey"));
                EXPECT_EQ(sheet.newDocumentPage.GetDlgItemText(1012), QStringLiteral("doc-<#n#>"));
                return Press(sheet, sheet.mainPage, IDOK);  // the server takes the second try
            },
            &created);
        EXPECT_EQ(result, IDOK);
        EXPECT_GT(created.id, 0);
        const auto creates = Sent("createDocument");
        ASSERT_EQ(creates.size(), 2u);
        EXPECT_EQ(creates[1].ChildText("$document_namemask", kMissing), QStringLiteral("doc-<#n#>"));
        server.ClearLog();
    }
}

TEST_F(StripePropertiesTest, ANewFolderWhoseContainingFolderCannotBeReadMayStillBeCreated)
{
    server.EnqueueFor(QStringLiteral("readDocument"), ReplyPlan::Status(-2, QStringLiteral("gone")));
    const int result = Run(0, kNews, [&](CStripePropertiesDlg& sheet) {
        EXPECT_EQ(sheet.mainPage.GetDlgItemText(CStripePropertiesMain::kPath), QStringLiteral("."));
        sheet.mainPage.SetDlgItemText(CStripePropertiesMain::kName, QStringLiteral("Orphan"));
        return Press(sheet, sheet.mainPage, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_document_get|gone")});
    ASSERT_EQ(Sent("createDocument").size(), 1u);
}

// ------------------------------------------------------- an existing folder

// An existing folder gets what the user changed, here its last link deleted:
// an emptied link list, and nothing of what was left as shown.
TEST_F(StripePropertiesTest, AnExistingFolderIsWrittenWithWhatChangedAnEmptiedLinkList)
{
    SetField(kArchive, QStringLiteral("$links"),
             QStringLiteral("<links><link><id>2</id><code>news</code><sort></sort></link></links>"));
    const int result = Run(kArchive, 0, [&](CStripePropertiesDlg& sheet) {
        CStripePropertiesMain& page = sheet.mainPage;
        auto* list = page.Item<QTreeWidget>(CStripePropertiesMain::kLinkList);
        EXPECT_EQ(Rows(list), QStringList{QStringLiteral("News (2)|news")});
        list->topLevelItem(0)->setSelected(true);
        page.OnCommand(CStripePropertiesMain::kDeleteLink, BN_CLICKED, nullptr);
        EXPECT_EQ(list->topLevelItemCount(), 0);
        return Press(sheet, sheet.newDocumentPage, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shownCaption, QStringLiteral("Folder properties (%1)").arg(kArchive));
    const TestServer::LoggedRequest* write = LastOf("writeDocument");
    ASSERT_TRUE(write);
    EXPECT_EQ(write->Value(QStringLiteral("id")), QString::number(kArchive));
    EXPECT_EQ(write->Value(QStringLiteral("unblock")), QStringLiteral("no"));
    EXPECT_EQ(write->Value(QStringLiteral("nocheck")), QStringLiteral("yes"));
    const XmlElement sent(QString::fromUtf8(write->request.payload));
    ASSERT_EQ(sent.ChildCount(), 1) << sent.ToString().toStdString();
    const XmlElement* links = sent.Find(QStringLiteral("$links"));
    ASSERT_TRUE(links);
    EXPECT_TRUE(links->children.empty());
}

TEST_F(StripePropertiesTest, ARefusedWriteKeepsTheSheetThenTheNextOkSaves)
{
    server.EnqueueFor(QStringLiteral("writeDocument"), ReplyPlan::Status(-2, QStringLiteral("no way")));
    const int result = Run(kArchive, 0, [&](CStripePropertiesDlg& sheet) {
        sheet.mainPage.SetDlgItemText(CStripePropertiesMain::kName, QStringLiteral("Old things"));
        EXPECT_EQ(Press(sheet, sheet.mainPage, IDOK), -1);
        EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_folder_save|no way")});
        EXPECT_EQ(sheet.mainPage.GetDlgItemText(CStripePropertiesMain::kName), QStringLiteral("Old things"));
        return Press(sheet, sheet.mainPage, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const auto writes = Sent("writeDocument");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].ChildText("_name", kMissing), QStringLiteral("Old things"));
}

TEST_F(StripePropertiesTest, AnExistingFolderThatCannotBeReadIsNeverWritten)
{
    server.EnqueueFor(QStringLiteral("readDocument"), ReplyPlan::Status(-2, QStringLiteral("locked away")));
    const int result = Run(kArchive, 0, [&](CStripePropertiesDlg& sheet) {
        for (XDialog* page :
             std::initializer_list<XDialog*>{&sheet.mainPage, &sheet.newFolderPage, &sheet.newDocumentPage}) {
            EXPECT_FALSE(page->GetDlgItem(IDOK)->isEnabled());
            page->OnCommand(IDOK, BN_CLICKED, nullptr);  // Enter on a page
        }
        return Press(sheet, sheet.mainPage, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_document_get|locked away")});
    EXPECT_TRUE(Sent("writeDocument").empty());
}

// ------------------------------------------------------- choices and rules

TEST_F(StripePropertiesTest, FillIdComboPicksByNumberTheLastMatchWinning)
{
    QComboBox combo;
    const IdNameList list = {{7, QStringLiteral("Seven")}, {1, QStringLiteral("One")}, {7, QStringLiteral("Again")}};
    struct Case {
        int current;
        QString second;
        int index;
        QString text;
    };
    // clang-format off
    const Case cases[] = {
        {0,  "own",  0,  "type"},   // 0: the first fixed item
        {1,  "own",  3,  "One"},    // a list entry numbered 1 wins over the fixed one
        {7,  "own",  4,  "Again"},  // the last match
        {42, "own",  0,  "type"},   // unknown: the first fixed item
        {-1, "own",  -1, ""},
        {1,  "",     2,  "One"},
        {2,  "",     0,  "type"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Main::FillIdCombo(&combo, list, c.current, QStringLiteral("type"), c.second);
        EXPECT_EQ(combo.currentIndex(), c.index);
        EXPECT_EQ(combo.currentText(), c.text);
    }
    Main::FillIdCombo(&combo, {}, 1, QStringLiteral("type"), QStringLiteral("own"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("own"));
    Main::FillIdCombo(&combo, {}, 1, QStringLiteral("type"), QString());
    EXPECT_EQ(combo.currentIndex(), -1);  // no second item and no list entry
}

TEST_F(StripePropertiesTest, PublishPointsRoundTrip)
{
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    const IdNameList points = {{3, QStringLiteral("A")}, {5, QStringLiteral("B")}, {7, QStringLiteral("C")}};
    // clang-format off
    const std::pair<QString, QString> cases[] = {
        {"3,7", "3,7"}, {"7,3", "3,7"}, {"", ""}, {"9", ""}, {"3,,x,5", "3,5"},
    };
    // clang-format on
    for (const auto& [stored, written] : cases) {
        SCOPED_TRACE(stored.toStdString());
        Main::FillPublishPoints(&list, points, stored);
        EXPECT_EQ(list.count(), 3);
        EXPECT_EQ(Main::SelectedPublishPoints(&list), written);
    }
}

// The grid fields are written when the user changes them, by the rules of
// each page: the main page writes its own default for an emptied custom
// path, the new-folder page keeps it empty.
TEST_F(StripePropertiesTest, GridPathRulesOfTheMainAndNewFolderPages)
{
    struct Case {
        const char* name;
        QString path, where;  // stored on folder 5 (and as its new-folder defaults)
        bool openDefault;     // the main page opens in default mode
        int page;             // the page the user changes: 0 main, 1 new folders, -1 none
        bool custom;          // the mode the user picks there
        QString typedPath;    // and the path typed in custom mode
        QString written;      // the record sent, as name=value; empty: nothing sent
    };
    // clang-format off
    const Case cases[] = {
        {"own default, left alone",        "5.$",       "",    true,  -1, false, "",    ""},
        {"new-folder default, left alone", "<#_id#>.$", "",    false, -1, false, "",    ""},
        {"a custom path typed",            "5.$",       "",    true,  0,  true,  "7.$", "_grid_path=7.$"},
        {"a custom path emptied",          "5.$,7.$",   "",    false, 0,  true,  "",    "_grid_path=5.$"},
        {"back to the default",            "5.$,7.$",   "a",   false, 0,  false, "",    "_grid_path=5.$,_grid_where="},
        {"new folders: custom emptied",    "5.$",       "x>1", false, 1,  true,  "",    "$folder_grid_path="},
        {"new folders: the default",       "5.$",       "x>1", false, 1,  false, "",
         "$folder_grid_path=<#_id#>.$,$folder_grid_where="},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* prefix : {"_grid", "$folder_grid"}) {
            SetField(kArchive, QString::fromLatin1(prefix) + QStringLiteral("_path"), c.path);
            SetField(kArchive, QString::fromLatin1(prefix) + QStringLiteral("_where"), c.where);
        }
        server.ClearLog();
        const int result = Run(kArchive, 0, [&](CStripePropertiesDlg& sheet) {
            XDialog* pages[] = {&sheet.mainPage, &sheet.newFolderPage};
            EXPECT_EQ(sheet.mainPage.IsDlgButtonChecked(1083) == BST_CHECKED, c.openDefault);
            EXPECT_EQ(sheet.mainPage.GetDlgItem(1048)->isEnabled(), !c.openDefault);
            if (c.page >= 0) {
                XDialog* page = pages[c.page];
                page->CheckDlgButton(1083, c.custom ? BST_UNCHECKED : BST_CHECKED);
                page->CheckDlgButton(1084, c.custom ? BST_CHECKED : BST_UNCHECKED);
                if (c.custom) page->SetDlgItemText(1048, c.typedPath);
            }
            return Press(sheet, sheet.mainPage, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        const auto writes = Sent("writeDocument");
        if (c.written.isEmpty()) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        ASSERT_EQ(writes.size(), 1u);
        QStringList fields;
        for (const XmlElement& f : writes[0].children) fields << f.name + u'=' + f.text;
        EXPECT_EQ(fields.join(u','), c.written);
    }
}

TEST_F(StripePropertiesTest, DefaultsPagesFixedChoicesAndMasks)
{
    SetField(kArchive, QStringLiteral("$folder_rolemap"), QStringLiteral("1"));
    SetField(kArchive, QStringLiteral("$document_status"), QStringLiteral("0"));
    SetField(kArchive, QStringLiteral("$document_ctpl_id"), QStringLiteral("1050"));
    const int result = Run(kArchive, 0, [&](CStripePropertiesDlg& sheet) {
        EXPECT_EQ(sheet.newFolderPage.Item<QComboBox>(1029)->currentText(), QStringLiteral("role_not_defined"));
        EXPECT_EQ(sheet.newDocumentPage.Item<QComboBox>(1029)->currentText(), QStringLiteral("status_absent"));
        EXPECT_EQ(sheet.newDocumentPage.Item<QComboBox>(1026)->currentText(), QStringLiteral("Article form"));
        sheet.newFolderPage.SetDlgItemText(1014, QStringLiteral("/f/<#_code#>"));
        sheet.newDocumentPage.SetDlgItemText(1014, QStringLiteral("/d/<#_id#>.html"));
        return Press(sheet, sheet.mainPage, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const auto writes = Sent("writeDocument");
    ASSERT_EQ(writes.size(), 1u);
    const XmlElement& sent = writes[0];
    // The choices left as shown are not written.
    for (const char* untouched : {"$folder_rolemap", "$document_status", "$document_ctpl_id"})
        EXPECT_EQ(sent.ChildText(untouched, kMissing), kMissing) << untouched;
    EXPECT_EQ(sent.ChildText("$folder_urlmask", kMissing), QStringLiteral("/f/<#_code#>"));
    EXPECT_EQ(sent.ChildText("$folder_filemask", kMissing), QStringLiteral("/f/<#_code#>"));
    EXPECT_EQ(sent.ChildText("$document_urlmask", kMissing), QStringLiteral("/d/<#_id#>.html"));
    EXPECT_EQ(sent.ChildText("$document_filemask", kMissing), QStringLiteral("/d/<#_id#>.html"));
    EXPECT_EQ(sent.ChildText("$document_codemask", kMissing), kMissing);
}

TEST_F(StripePropertiesTest, ATemplateFolderLeavesTheDisabledDefaultsOutOfTheRecord)
{
    constexpr int kContentTemplates = 1014;
    SetField(kContentTemplates, QStringLiteral("$folder_urlmask"), QStringLiteral("keep-me"));
    const int result = Run(kContentTemplates, 0, [&](CStripePropertiesDlg& sheet) {
        for (CStripePropertiesPage* page :
             std::initializer_list<CStripePropertiesPage*>{&sheet.newFolderPage, &sheet.newDocumentPage})
            for (int id : {1014, 1026, 1027, 1028, 1001}) {
                SCOPED_TRACE(id);
                EXPECT_FALSE(page->GetDlgItem(id)->isEnabled());
            }
        EXPECT_TRUE(sheet.newFolderPage.GetDlgItemText(1014).isEmpty());
        EXPECT_TRUE(sheet.newFolderPage.GetDlgItem(1029)->isEnabled());
        EXPECT_TRUE(sheet.newDocumentPage.GetDlgItem(1029)->isEnabled());
        // The role map and status the user still chooses there.
        for (CStripePropertiesPage* page :
             std::initializer_list<CStripePropertiesPage*>{&sheet.newFolderPage, &sheet.newDocumentPage}) {
            auto* choice = page->Item<QComboBox>(1029);
            choice->setCurrentIndex(choice->count() - 1);
        }
        return Press(sheet, sheet.mainPage, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const auto writes = Sent("writeDocument");
    ASSERT_EQ(writes.size(), 1u);
    for (const char* absent :
         {"$folder_urlmask", "$folder_filemask", "$folder_publish_points", "$folder_ctpl_id", "$folder_codepage",
          "$document_urlmask", "$document_filemask", "$document_publish_points", "$document_ctpl_id",
          "$document_dtpl_id", "$document_codepage"})
        EXPECT_EQ(writes[0].ChildText(absent, kMissing), kMissing) << absent;
    EXPECT_NE(writes[0].ChildText("$folder_rolemap", kMissing), kMissing);
    EXPECT_NE(writes[0].ChildText("$document_status", kMissing), kMissing);
}

// ------------------------------------------------------------------- links

TEST_F(StripePropertiesTest, LinksListedAddedOnceAndFromALibrary)
{
    SetField(kArchive, QStringLiteral("$links"),
             QStringLiteral("<links><link><id>2</id><code>feed</code><sort></sort></link>"
                            "<link><id>1090</id><code>see_also</code><sort>1</sort></link></links>"));
    const int result = Run(kArchive, 0, [&](CStripePropertiesDlg& sheet) {
        CStripePropertiesMain& page = sheet.mainPage;
        auto* list = page.Item<QTreeWidget>(CStripePropertiesMain::kLinkList);
        EXPECT_EQ(Rows(list),
                  (QStringList{QStringLiteral("News (2)|feed"), QStringLiteral("Related (1090)|See also (see_also)")}));
        // Direct: a second link to folder 2 is ignored, one to folder 5 added.
        page.CheckDlgButton(CStripePropertiesMain::kLinkLibrary, BST_UNCHECKED);
        page.CheckDlgButton(CStripePropertiesMain::kLinkDirect, BST_CHECKED);
        for (auto [id, name, code] : {std::tuple{"2", "News", "other"}, {"5", "Archive", "arch"}}) {
            page.SetDlgItemText(CStripePropertiesMain::kFolderId, QString::fromLatin1(id));
            page.SetDlgItemText(CStripePropertiesMain::kFolderName, QString::fromLatin1(name));
            page.SetDlgItemText(CStripePropertiesMain::kLinkCode, QString::fromLatin1(code));
            page.OnCommand(CStripePropertiesMain::kAddLink, BN_CLICKED, nullptr);
        }
        EXPECT_EQ(Rows(list).size(), 3);
        EXPECT_EQ(Rows(list).last(), QStringLiteral("Archive (5)|arch"));
        // Library mode: Partners / Dealers.
        page.CheckDlgButton(CStripePropertiesMain::kLinkDirect, BST_UNCHECKED);
        page.CheckDlgButton(CStripePropertiesMain::kLinkLibrary, BST_CHECKED);
        auto* library = page.Item<QComboBox>(CStripePropertiesMain::kLibrary);
        EXPECT_EQ(library->count(), 2);
        library->setCurrentIndex(library->findText(QStringLiteral("Partners")));
        page.OnCommand(CStripePropertiesMain::kLibrary, CBN_SELCHANGE, nullptr);
        auto* mounts = page.Item<QComboBox>(CStripePropertiesMain::kMountPoint);
        EXPECT_EQ(mounts->count(), 2);
        mounts->setCurrentIndex(mounts->findText(QStringLiteral("Dealers")));
        page.OnCommand(CStripePropertiesMain::kMountPoint, CBN_SELCHANGE, nullptr);
        EXPECT_EQ(page.GetDlgItemText(CStripePropertiesMain::kMountCode), QStringLiteral("dealers"));
        page.OnCommand(CStripePropertiesMain::kAddLink, BN_CLICKED, nullptr);
        EXPECT_EQ(Rows(list).last(), QStringLiteral("Partners (1091)|Dealers (dealers)"));
        return Press(sheet, page, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const auto writes = Sent("writeDocument");
    ASSERT_EQ(writes.size(), 1u);
    const XmlElement* links = writes[0].Find(QStringLiteral("$links"));
    ASSERT_TRUE(links);
    QStringList written;
    for (const XmlElement& l : links->children)
        written << l.ChildText("id", kMissing) + u':' + l.ChildText("code", kMissing) + u':' +
                       l.ChildText("sort", kMissing);
    EXPECT_EQ(written, (QStringList{QStringLiteral("2:feed:"), QStringLiteral("1090:see_also:1"),
                                    QStringLiteral("5:arch:"), QStringLiteral("1091:dealers:3")}));
}

TEST_F(StripePropertiesTest, InnerTabsMoveTheirGroupsOverTheFirst)
{
    const int result = Run(kArchive, 0, [&](CStripePropertiesDlg& sheet) {
        CStripePropertiesMain& page = sheet.mainPage;
        // One page at a time: the first.
        EXPECT_FALSE(page.isHidden());
        for (QWidget* other :
             std::initializer_list<QWidget*>{&sheet.newFolderPage, &sheet.newDocumentPage, &sheet.pluginsPage})
            EXPECT_TRUE(other->isHidden());
        for (int group : {1081, 1069, 1087}) {
            SCOPED_TRACE(group);
            EXPECT_TRUE(page.GetDlgItem(group)->isHidden());
            EXPECT_EQ(page.GetDlgItem(group)->x(), 21);
        }
        page.innerTabs.SetCurSel(3);
        page.OnCommand(1016, int(TCN_SELCHANGE), nullptr);
        EXPECT_FALSE(page.GetDlgItem(1087)->isHidden());
        EXPECT_TRUE(page.GetDlgItem(1070)->isHidden());
        EXPECT_EQ(page.IsDlgButtonChecked(CStripePropertiesMain::kLinkLibrary), BST_CHECKED);
        EXPECT_FALSE(page.GetDlgItem(CStripePropertiesMain::kLibrary)->isHidden());
        EXPECT_TRUE(page.GetDlgItem(CStripePropertiesMain::kFolderId)->isHidden());
        return Press(sheet, page, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(Sent("writeDocument").empty());
}

// The main page of a new folder inside Filtered on its links tab, for reviewers
// (tests/support/screenshot.sh sets the file).
TEST_F(StripePropertiesTest, Screenshot)
{
    const QString file = qEnvironmentVariable("QUOR_SHOT_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "QUOR_SHOT_FILE not set";
    system->translations = MainLangTexts("en");
    Run(0, kFiltered, [&](CStripePropertiesDlg& sheet) {
        CStripePropertiesMain& page = sheet.mainPage;
        for (QGroupBox* box : sheet.findChildren<QGroupBox*>())
            box->setTitle(system->translations.value(box->title(), box->title()));
        sheet.show();
        page.innerTabs.SetCurSel(3);
        page.OnCommand(1016, int(TCN_SELCHANGE), nullptr);
        QTest::qWait(300);
        EXPECT_TRUE(sheet.grab().save(file));
        EXPECT_TRUE(ShotReport::WriteBeside(file, &sheet));
        return int(IDCANCEL);
    });
}
