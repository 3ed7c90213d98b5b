// One document's properties on a server below 105 and the properties of
// several documents at once, on a logged-in window (version 104) against the
// fake server, answered through the modal seam: what is shown, what is
// written, the refusals; and the script for several documents, as text and
// as the fake server's interpreter runs it.
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/DocumentPropertiesMain.h"
#include "Main/server/ServerScripts.h"
#include "testserver/script/XmlScriptStore.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

using namespace FrameTest;
using TestServer::Script::XmlScriptStore;

namespace {

const QString kPropertiesDialog = QStringLiteral("IDD_MAIN_DOCUMENT_PROPERTIES");
const QString kMassDialog = QStringLiteral("IDD_MAIN_DOCUMENT_PROPERTIES_MASS");
constexpr int kDocument = 200;

DocumentKey Key(int id)
{
    DocumentKey k;
    k.id = id;
    return k;
}

class DocumentPropertiesTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        server.SetServerInfo({104, 1000, QString()});
        // Three more publish points beside the seed's "Local" (1080).
        server.WithStore([](TestServer::ServerStore& s) {
            XmlScriptStore objects(s.Root());
            XmlElement* folder = objects.ObjectElement(1017);
            ASSERT_TRUE(folder);
            for (auto [id, name] : {std::pair{1081, "Alpha"}, {1083, "Beta"}, {1087, "Gamma"}}) {
                XmlElement point;
                point.SetName(QStringLiteral("document"));
                point.AddInt(QStringLiteral("_id"), id);
                point.Add(QStringLiteral("_name"), QString::fromLatin1(name));
                folder->AddChild(point);
            }
        });
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame) << errorBoxes.join(u',').toStdString();
        // The dialogs' answers come first; the rest as AnswerDialogs has them.
        ModalResponder rest = ModalSeam::SetResponder({});
        ModalSeam::SetResponder([this, rest](ModalRequest& r) {
            if ((r.kind == kPropertiesDialog || r.kind == kMassDialog) && onDialog) return onDialog(r);
            return rest(r);
        });
        system->translations[QStringLiteral("document_properties")] = QStringLiteral("Document properties");
        server.ClearLog();
        ModalSeam::ClearShown();
        errorBoxes.clear();
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }

    void SetField(int id, const QString& name, const QString& value)
    {
        server.WithStore([&](TestServer::ServerStore& s) { XmlScriptStore(s.Root()).SetField(id, name, value); });
    }
    QString FieldOf(int id, const QString& name)
    {
        QString value;
        server.WithStore(
            [&](TestServer::ServerStore& s) { value = XmlScriptStore(s.Root()).Field(id, name).value_or(QString()); });
        return value;
    }

    // The single-document dialog run by the window's handles; page is what
    // the answer does on the page (its result: the dialog's, or -1).
    int RunProperties(int id, std::function<int(CDocumentPropertiesDlg&, CDocumentPropertiesMain&)> page)
    {
        CDocumentPropertiesDlg dialog(frame.get());
        dialog.sessionHandle = frame->Session().Handle();
        dialog.frameHandle = frame->OwnHandle();
        dialog.documentId = id;
        onDialog = [&](ModalRequest& r) {
            shownCaption = r.caption;
            EXPECT_EQ(r.dialog, &dialog);
            return dialog.Page() ? page(dialog, *dialog.Page()) : -1;
        };
        const int result = dialog.DoModal();
        onDialog = nullptr;
        return result;
    }
    // Clicks a page's button as the user would; what the dialog ended with, or -1.
    static int Press(CDocumentPropertiesDlg& dialog, CDocumentPropertiesMain& page, int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(XWin::DlgItem(&page, id));
        if (!b || !b->isEnabled()) return -1;
        int code = -1;
        const auto c = QObject::connect(&dialog, &QDialog::finished, &dialog, [&](int r) { code = r; });
        b->click();
        QObject::disconnect(c);
        return code;
    }
    static void ClickTab(XTabCtrl& tabs, int index)
    {
        XTabWindow* strip = tabs.Tabs();
        const QPoint at = strip->GetItemRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(strip->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(strip->mapToGlobal(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &release);
    }
    // The records "writeDocument" received.
    std::vector<const TestServer::LoggedRequest*> Writes() const
    {
        std::vector<const TestServer::LoggedRequest*> writes;
        for (const TestServer::LoggedRequest& r : log)
            if (r.Action() == u"writeDocument") writes.push_back(&r);
        return writes;
    }
    void TakeLog() { log = server.Log(); }

    std::unique_ptr<CChildFrame> frame;
    std::function<int(ModalRequest&)> onDialog;
    QString shownCaption;
    std::vector<TestServer::LoggedRequest> log;
};

QStringList SelectedNames(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) names << list->item(i)->text();
    return names;
}

}  // namespace

// ------------------------------------------------------------ one document

TEST_F(DocumentPropertiesTest, CaptionAndThePublishTabHiddenUntilChosenThenInTheMainTabsPlace)
{
    const int result = RunProperties(kDocument, [&](CDocumentPropertiesDlg& dialog, CDocumentPropertiesMain& page) {
        EXPECT_TRUE(dialog.windowTitle().startsWith(u"Document properties #"));
        QWidget* group = page.GetDlgItem(1081);
        QWidget* list = page.GetDlgItem(1001);
        QWidget* mainGroup = page.GetDlgItem(1070);
        EXPECT_TRUE(group->isHidden());
        EXPECT_TRUE(list->isHidden());
        EXPECT_FALSE(mainGroup->isHidden());
        EXPECT_EQ(group->x(), 21);
        ClickTab(page.innerTabs, 1);
        EXPECT_EQ(page.currentTab, 1);
        EXPECT_FALSE(group->isHidden());
        EXPECT_FALSE(list->isHidden());
        EXPECT_TRUE(mainGroup->isHidden());
        EXPECT_TRUE(page.GetDlgItem(1013)->isHidden());
        EXPECT_LT(group->x(), mainGroup->x() + mainGroup->width());  // over tab 0's place, not beside it
        ClickTab(page.innerTabs, 0);
        EXPECT_TRUE(group->isHidden());
        EXPECT_FALSE(mainGroup->isHidden());
        return Press(dialog, page, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(shownCaption, QStringLiteral("Document properties #%1").arg(kDocument));
}

// OK writes what the user changed, and nothing when nothing changed: a code
// page the list lacks, the templates and the points stay as stored.
TEST_F(DocumentPropertiesTest, WhatOkWritesCodeCodepageTemplatesAndPublishPoints)
{
    struct Case {
        const char* name;
        QString codepage;      // stored
        QString points;        // stored
        bool editCode;         // the user types a new code
        int deselectAll;       // the user clears the publish points
        QString url;           // typed; empty: left alone
        bool codepageShown;    // the stored code page is in the list
        QStringList selected;  // names shown selected
        QString written;       // the record sent, as name=value; empty: nothing sent
    };
    // clang-format off
    const Case cases[] = {
        {"nothing changed",                  "utf-8",  "1087,1081", false, 0, "",   true,  {"Alpha", "Gamma"}, ""},
        {"changed code, unknown code page",  "koi8-r", "1081",      true,  0, "",   false, {"Alpha"},          "_code=n02-new"},
        {"every point deselected",           "utf-8",  "1083,1080", false, 1, "",   true,  {"Beta", "Local"}, "_publish_points="},
        {"an address typed",                 "utf-8",  "1081",      false, 0, "/x", true,  {"Alpha"},          "_url=/x,_file=/x"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetField(kDocument, QStringLiteral("_code"), QStringLiteral("n02"));
        SetField(kDocument, QStringLiteral("_codepage"), c.codepage);
        SetField(kDocument, QStringLiteral("_publish_points"), c.points);
        SetField(kDocument, QStringLiteral("_ctpl_id"), QStringLiteral("1050"));
        SetField(kDocument, QStringLiteral("_dtpl_id"), QStringLiteral("1"));
        server.ClearLog();
        const int result = RunProperties(kDocument, [&](CDocumentPropertiesDlg& dialog, CDocumentPropertiesMain& page) {
            auto* codepage = page.Item<QComboBox>(1028);
            EXPECT_EQ(codepage->currentIndex() >= 0, c.codepageShown);
            auto* list = page.Item<QListWidget>(1001);
            EXPECT_EQ(SelectedNames(list), c.selected);
            EXPECT_EQ(page.Item<QComboBox>(1026)->currentText(), QStringLiteral("Article form"));
            EXPECT_EQ(page.Item<QComboBox>(1027)->currentData().toInt(), 1);
            if (c.editCode) {
                auto* code = page.Item<QLineEdit>(1013);
                code->selectAll();
                code->insert(QStringLiteral("n02-new"));  // as typed: the modified flag is set
            }
            if (c.deselectAll) list->clearSelection();
            if (!c.url.isEmpty()) page.SetDlgItemText(1014, c.url);
            return Press(dialog, page, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(errorBoxes.isEmpty());
        TakeLog();
        const auto writes = Writes();
        if (c.written.isEmpty()) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0]->Value(QStringLiteral("unblock")), QStringLiteral("no"));
        EXPECT_EQ(writes[0]->Value(QStringLiteral("nocheck")), QStringLiteral("yes"));
        EXPECT_EQ(writes[0]->Value(QStringLiteral("id")), QString::number(kDocument));
        const XmlElement sent(QString::fromUtf8(writes[0]->request.payload));
        QStringList fields;
        for (const XmlElement& f : sent.children) fields << f.name + u'=' + f.text;
        EXPECT_EQ(fields.join(u','), c.written);
    }
}

TEST_F(DocumentPropertiesTest, ATemplateIdTheListDoesNotHoldIsShownAndWrittenBack)
{
    SetField(kDocument, QStringLiteral("_ctpl_id"), QStringLiteral("9"));
    SetField(kDocument, QStringLiteral("_dtpl_id"), QStringLiteral("0"));
    const int result = RunProperties(kDocument, [&](CDocumentPropertiesDlg& dialog, CDocumentPropertiesMain& page) {
        auto* content = page.Item<QComboBox>(1026);
        EXPECT_EQ(content->currentData().toInt(), 9);
        EXPECT_EQ(content->currentText(), QStringLiteral("9"));
        EXPECT_EQ(page.Item<QComboBox>(1027)->currentIndex(), 0);  // own template
        return Press(dialog, page, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(FieldOf(kDocument, QStringLiteral("_ctpl_id")), QStringLiteral("9"));
    EXPECT_EQ(FieldOf(kDocument, QStringLiteral("_dtpl_id")), QStringLiteral("0"));
}

TEST_F(DocumentPropertiesTest, FillTemplateComboSelectsByItemData)
{
    QComboBox combo;
    const IdNameList list = {{1040, QStringLiteral("Page")}, {1041, QStringLiteral("Print")}};
    struct Case {
        int selected;
        int index;
        int count;
    };
    // clang-format off
    const Case cases[] = {{0, 0, 4}, {1, 1, 4}, {1041, 3, 4}, {-1, -1, 4}, {9, 4, 5}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        CDocumentPropertiesMain::FillTemplateCombo(&combo, list, c.selected, QStringLiteral("own"),
                                                   QStringLiteral("type"));
        EXPECT_EQ(combo.currentIndex(), c.index);
        EXPECT_EQ(combo.count(), c.count);
    }
}

TEST_F(DocumentPropertiesTest, ARefusedReadLeavesOnlyCancelAndWritesNothing)
{
    server.EnqueueFor(QStringLiteral("readDocument"), TestServer::ReplyPlan::Status(-2, QStringLiteral("locked away")));
    bool okEnabled = true;
    const int result = RunProperties(kDocument, [&](CDocumentPropertiesDlg& dialog, CDocumentPropertiesMain& page) {
        okEnabled = page.GetDlgItem(IDOK)->isEnabled();
        EXPECT_EQ(Press(dialog, page, IDOK), -1);
        return Press(dialog, page, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_document_get|locked away")});
    TakeLog();
    EXPECT_TRUE(Writes().empty());
}

TEST_F(DocumentPropertiesTest, ARefusedWriteKeepsThePageOpenWithTheEdits)
{
    server.EnqueueFor(QStringLiteral("writeDocument"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no way")));
    const int result = RunProperties(kDocument, [&](CDocumentPropertiesDlg& dialog, CDocumentPropertiesMain& page) {
        page.SetDlgItemText(1012, QStringLiteral("Renamed"));
        EXPECT_EQ(Press(dialog, page, IDOK), -1);  // refused: still open
        EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("error_document_save|no way")});
        EXPECT_EQ(page.GetDlgItemText(1012), QStringLiteral("Renamed"));
        return Press(dialog, page, IDOK);  // the second try goes through
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(FieldOf(kDocument, QStringLiteral("_name")), QStringLiteral("Renamed"));
}

// ------------------------------------------------------- several documents

TEST_F(DocumentPropertiesTest, MassDialogWithTheWindowsListsGivesTheChoices)
{
    auto lists = [&](CDocumentPropertiesMass& d) {
        d.contentTemplates = Main::FrameList(frame->OwnHandle(), u"GetContentTemplates");
        d.designTemplates = Main::FrameList(frame->OwnHandle(), u"GetDesignTemplates");
        d.codepages = Main::FrameList(frame->OwnHandle(), u"GetCodepages");
    };
    struct Case {
        const char* name;
        std::function<void(QDialog*)> fill;
        int press;
        int result;
        std::optional<QString> script;  // none: nothing chosen, nothing to send
    };
    const std::optional<QString> none;
    const Case cases[] = {
        {"every list at its first entry", {}, IDOK, IDOK, none},
        {"own template", [](QDialog* d) { ModalSeam::SelectControlItem(d, 1029, 1); }, IDOK, IDOK,
         QStringLiteral("<foreach name=x data=\"100,200\"><base[<foreach[x]._value>]><#_ctpl_id=0#></foreach>")},
        {"a design template and a code page",
         [](QDialog* d) {
             ModalSeam::SelectControlItem(d, 1030, 2);
             ModalSeam::SelectControlItem(d, 1031, 2);
         },
         IDOK, IDOK,
         QStringLiteral("<foreach name=x data=\"100,200\"><base[<foreach[x]._value>]><#_dtpl_id=1040#>"
                        "<#_codepage=\"utf-8\"#></foreach>")},
        {"URL change with an empty edit",
         [](QDialog* d) {
             auto* mode = qobject_cast<QComboBox*>(ModalSeam::Control(d, 1032));
             mode->setCurrentIndex(1);
             emit mode->activated(1);
             EXPECT_TRUE(ModalSeam::Control(d, 1027)->isEnabled());
         },
         IDOK, IDOK, none},
        {"a URL typed, then the mode put back",
         [](QDialog* d) {
             ModalSeam::SetControlText(d, 1027, QStringLiteral("/x"));
             ModalSeam::SelectControlItem(d, 1032, 0);
         },
         IDOK, IDOK, none},
        {"cancel", [](QDialog* d) { ModalSeam::SelectControlItem(d, 1029, 1); }, IDCANCEL, IDCANCEL, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocumentPropertiesMass dialog(frame.get());
        lists(dialog);
        onDialog = [&](ModalRequest& r) {
            EXPECT_FALSE(ModalSeam::Control(r.dialog, 1027)->isEnabled());
            return ModalSeam::Pressing(c.press, c.fill)(r);
        };
        const int result = dialog.DoModal();
        onDialog = nullptr;
        EXPECT_EQ(result, c.result);
        if (result != IDOK) continue;
        EXPECT_EQ(Main::MassPropertiesScript({Key(100), Key(200)}, dialog.Choices()), c.script);
    }
}

TEST(MassPropertiesScript, TheScriptAsText)
{
    Main::MassPropertiesChoices choices;
    choices.contentTemplateId = 0;
    choices.url = QStringLiteral("a\"b");
    choices.recursive = 1;
    const QString a = QStringLiteral("<#_ctpl_id=0#><#_url=\"a\\\"b\"#><#_file=\"a\\\"b\"#>");
    const auto script = Main::MassPropertiesScript({Key(5), DocumentKey(), Key(9)}, choices);
    ASSERT_TRUE(script);
    EXPECT_EQ(*script, QStringLiteral("<foreach name=x data=\"5,9\"><base[<foreach[x]._value>]>") + a +
                           QStringLiteral("<foreach name=i path=<foreach[x]._value>~\".*\"><base[<foreach[i]._id>]>") +
                           a + QStringLiteral("</foreach></foreach>"));

    // Nothing chosen: nothing to run.
    EXPECT_FALSE(Main::MassPropertiesScript({Key(5)}, Main::MassPropertiesChoices()));
    for (const QString& broken : {QStringLiteral("a\nb"), QStringLiteral("a\rb")}) {
        Main::MassPropertiesChoices url;
        url.url = broken;
        EXPECT_FALSE(Main::MassPropertiesScript({Key(5)}, url));
        Main::MassPropertiesChoices page;
        page.codepage = broken;
        EXPECT_FALSE(Main::MassPropertiesScript({Key(5)}, page));
    }
}

TEST_F(DocumentPropertiesTest, TheServersInterpreterAppliesTheChoicesAndNothingElse)
{
    const ServerSession session{frame->Session().Handle(), 104, nullptr};
    auto run = [&](const std::vector<DocumentKey>& ids, const Main::MassPropertiesChoices& c) {
        const auto script = Main::MassPropertiesScript(ids, c);
        if (!script) return false;
        Main::ExecuteServerScript(session, *script);
        return true;
    };
    // Two documents without recursion: those two only.
    Main::MassPropertiesChoices flat;
    flat.designTemplateId = 1040;
    flat.codepage = QStringLiteral("utf-8");
    ASSERT_TRUE(run({Key(100), Key(200)}, flat));
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    for (int id : {100, 200}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(FieldOf(id, QStringLiteral("_dtpl_id")), QStringLiteral("1040"));
        EXPECT_EQ(FieldOf(id, QStringLiteral("_codepage")), QStringLiteral("utf-8"));
    }
    EXPECT_NE(FieldOf(201, QStringLiteral("_codepage")), QStringLiteral("utf-8"));

    // A folder with recursion: it and everything below it; a hostile URL is
    // stored as it is and changes no other field.
    Main::MassPropertiesChoices deep;
    deep.contentTemplateId = 0;
    deep.url = QStringLiteral("x\\\"#><#_name=\"p\"#>");
    deep.recursive = 1;
    const QString name201 = FieldOf(201, QStringLiteral("_name"));
    ASSERT_TRUE(run({Key(3), Key(2)}, deep));
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    for (int id : {2, 3, 100, 201, 228}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(FieldOf(id, QStringLiteral("_ctpl_id")), QStringLiteral("0"));
        EXPECT_EQ(FieldOf(id, QStringLiteral("_url")), deep.url);
        EXPECT_EQ(FieldOf(id, QStringLiteral("_file")), deep.url);
    }
    EXPECT_EQ(FieldOf(201, QStringLiteral("_name")), name201);
    EXPECT_NE(FieldOf(1, QStringLiteral("_url")), deep.url);  // above them: untouched

    // A line feed in the URL: no script, nothing sent.
    server.ClearLog();
    Main::MassPropertiesChoices broken;
    broken.url = QStringLiteral("a\nb");
    EXPECT_FALSE(run({Key(100)}, broken));
    EXPECT_EQ(Requests(), 0);
}
