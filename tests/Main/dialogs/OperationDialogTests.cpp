// The dialogs in front of document operations, on a logged-in window with
// the built Communicator and the fake server, answered through the modal
// seam: status change, delete, copy conflict, paste with options, and the
// repository's put and get dialogs end to end.
#include "bus/HelpPages.h"
#include "Main/dialogs/DialogRequest.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/DocumentTypeEdit.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QComboBox>
#include <QListWidget>
#include <cstdlib>
#include <ctime>

using namespace FrameTest;

namespace {

QComboBox* ComboOf(QDialog* d, int id) { return qobject_cast<QComboBox*>(ModalSeam::Control(d, id)); }
QListWidget* ListOf(QDialog* d, int id) { return qobject_cast<QListWidget*>(ModalSeam::Control(d, id)); }

QStringList ComboTexts(QDialog* d, int id)
{
    QStringList texts;
    if (QComboBox* c = ComboOf(d, id))
        for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    return texts;
}

QStringList ListTexts(QDialog* d, int id, bool selectedOnly = false)
{
    QStringList texts;
    if (QListWidget* l = ListOf(d, id))
        for (int i = 0; i < l->count(); ++i)
            if (!selectedOnly || l->item(i)->isSelected()) texts << l->item(i)->text();
    return texts;
}

XmlElement* ChildWithCode(XmlElement& parent, const QString& code)
{
    for (XmlElement& c : parent.children)
        if (const XmlElement* f = c.Find(QStringLiteral("_code")); f && f->text == code) return &c;
    return nullptr;
}

XmlElement* FlatDocument(TestServer::ServerStore& s, int id)
{
    for (XmlElement& d : s.Root().Child(QStringLiteral("documents")).children)
        if (const XmlElement* f = d.Find(QStringLiteral("id")); f && f->text.toInt() == id) return &d;
    return nullptr;
}

class OperationDialogsTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        // A third status, "Review", after the seed's Draft (1060) and Published (1061).
        server.WithStore([](TestServer::ServerStore& s) {
            XmlElement* settings = ChildWithCode(s.Root().Child(QStringLiteral("objects")), QStringLiteral("settings"));
            ASSERT_TRUE(settings);
            XmlElement* statuses = ChildWithCode(*settings, QStringLiteral("statuses"));
            ASSERT_TRUE(statuses);
            statuses->AddChild(XmlElement(QStringLiteral("<document><_id>1062</_id><_name>Review</_name></document>")));
        });
        system->translations[QStringLiteral("document_copy_dup_code")] = QStringLiteral("Document %1 exists as %2");
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        Answer();
        // The window reads its choice lists on first use; read them here so
        // the dialogs' own requests stand alone in the log.
        for (const char16_t* list : {u"GetStatuses", u"GetContentTemplates", u"GetDesignTemplates", u"GetCodepages"})
            Main::FrameList(frame->OwnHandle(), list);
        server.ClearLog();
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }

    // The dialog of that kind is answered by answer; error boxes are noted and
    // confirmed; message boxes get confirm.
    void Answer(const QString& kind = QString(), std::function<int(QDialog*)> answer = {})
    {
        ModalSeam::SetResponder([=, this](ModalRequest& r) {
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            if (r.kind == u"message") return confirm;
            if (r.kind == kind && answer) return answer(r.dialog);
            return int(IDCANCEL);
        });
    }
    // Presses OK; when the dialog stays open, notes it and cancels.
    int OkOrCancel(QDialog* d)
    {
        const int r = ModalSeam::PressButton(d, IDOK);
        stayedOpen = r == -1;
        return stayedOpen ? ModalSeam::PressButton(d, IDCANCEL) : r;
    }
    BusHandle Session() const { return frame->Session().Handle(); }
    QString StoreText(const std::function<QString(TestServer::ServerStore&)>& read)
    {
        QString text;
        server.WithStore([&](TestServer::ServerStore& s) { text = read(s); });
        return text;
    }
    QList<TestServer::LoggedRequest> Logged(const QString& action) const
    {
        QList<TestServer::LoggedRequest> out;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == action) out << r;
        return out;
    }

    std::unique_ptr<CChildFrame> frame;
    int confirm = IDOK;
    bool stayedOpen = false;
};

const QString kStatus = QStringLiteral("IDD_MAIN_DOCUMENT_STATUS");
const QString kDelete = QStringLiteral("IDD_MAIN_DELETE_DOCUMENT_NEW");
const QString kConflict = QStringLiteral("227");
const QString kCopyExt = QStringLiteral("IDD_MAIN_DOCUMENT_COPY_EXT");
const QString kGet = QStringLiteral("IDD_MAIN_CVS_GET_DOCUMENTS");
const QString kPut = QStringLiteral("IDD_MAIN_CVS_PUT_DOCUMENTS");

}  // namespace

// ---- status ----

TEST(ParseIdSetTest, EmptyTextsAreSkippedOthersReadAsDecimals)
{
    struct Case {
        const char* text;
        std::set<int> ids;
    };
    // clang-format off
    const Case cases[] = {
        {"3,,5", {3, 5}},
        {"", {}},
        {"5,5,5", {5}},
        {" 7x,y,-2", {7, 0, -2}},
        {"1,2,", {1, 2}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Main::ParseIdSet(QString::fromLatin1(c.text), QLatin1Char(',')), c.ids);
    }
}

TEST_F(OperationDialogsTest, PresetStatusesListOnlyTheAllowedInTheWindowsOrderAndNoChangeSendsNothing)
{
    QStringList shown;
    Answer(kStatus, [&](QDialog* d) {
        shown = ComboTexts(d, 1029);
        return ModalSeam::PressButton(d, IDOK);
    });
    CDocumentStatusChange dialog;
    dialog.documentId = 100;
    dialog.sessionHandle = Session();
    dialog.frameHandle = frame->OwnHandle();
    dialog.allowedStatuses = QStringLiteral("1062,,1060");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Published (1061) is a status of the server but not allowed.
    EXPECT_EQ(shown, (QStringList{"status_not_change", "Draft", "Review"}));
    EXPECT_TRUE(Actions().isEmpty()) << Actions().join(u',').toStdString();
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(OperationDialogsTest, AskedStatusesComeFromTheServerAndTheChosenOneIsStored)
{
    server.WithStore([](TestServer::ServerStore& s) {
        FlatDocument(s, 100)->Set(QStringLiteral("validStatuses"), QStringLiteral("1061,1062"));
    });
    QStringList shown;
    Answer(kStatus, [&](QDialog* d) {
        shown = ComboTexts(d, 1029);
        ModalSeam::SelectControlItem(d, 1029, 2);
        return ModalSeam::PressButton(d, IDOK);
    });
    CDocumentStatusChange dialog;
    dialog.documentId = 100;
    dialog.sessionHandle = Session();
    dialog.frameHandle = frame->OwnHandle();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, (QStringList{"status_not_change", "Published", "Review"}));
    EXPECT_EQ(Actions(), (QStringList{"getValidStatuses", "setDocumentStatus"}));
    EXPECT_EQ(StoreText([](TestServer::ServerStore& s) {
                  return FlatDocument(s, 100)->Find(QStringLiteral("status"))->text;
              }),
              QStringLiteral("1062"));
}

TEST_F(OperationDialogsTest, ARefusedStatusKeepsTheDialogOpenWithTheServersText)
{
    server.WithStore([](TestServer::ServerStore& s) {
        FlatDocument(s, 100)->Set(QStringLiteral("validStatuses"), QStringLiteral("1061"));
    });
    Answer(kStatus, [&](QDialog* d) {
        ModalSeam::SelectControlItem(d, 1029, 1);  // Draft, offered by the preset list only
        return OkOrCancel(d);
    });
    CDocumentStatusChange dialog;
    dialog.documentId = 100;
    dialog.sessionHandle = Session();
    dialog.frameHandle = frame->OwnHandle();
    dialog.allowedStatuses = QStringLiteral("1060,1061");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(errorBoxes, QStringList{"error_status_save|status 1060 is not allowed"});
    EXPECT_EQ(StoreText([](TestServer::ServerStore& s) {
                  return FlatDocument(s, 100)->Find(QStringLiteral("status"))->text;
              }),
              QStringLiteral("1060"))
        << "the seed's Draft, unchanged";
}

TEST_F(OperationDialogsTest, RefusedValidStatusesLeaveTheListEmptyAndOkChangesNothing)
{
    int entries = -1;
    Answer(kStatus, [&](QDialog* d) {
        entries = ComboOf(d, 1029)->count();
        return ModalSeam::PressButton(d, IDOK);
    });
    CDocumentStatusChange dialog;
    dialog.documentId = 987654;
    dialog.sessionHandle = Session();
    dialog.frameHandle = frame->OwnHandle();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(errorBoxes, QStringList{"error_statuses_get|no such document: 987654"});
    EXPECT_EQ(Actions(), QStringList{"getValidStatuses"});
}

// ---- delete ----

TEST_F(OperationDialogsTest, DeleteOffersTheBinOnlyWhereItIsAllowed)
{
    struct Case {
        const char* name;
        int trashAllowed;
        const char* preset;
        int click;  // 0: none
        int ticked;
        bool htmlEnabled;
        const char* mode;
    };
    // clang-format off
    const Case cases[] = {
        {"in the bin",                  0, "",         0,    1063, false, "permanent"},
        {"in the bin, html asked",      0, "htmlfile", 0,    1063, false, "permanent"},
        {"outside: the bin",            1, "",         0,    1063, true,  "trashcan"},
        {"outside: the html file",      1, "",         1065, 1063, true,  "htmlfile"},
        {"a preset html file",          1, "htmlfile", 0,    1065, true,  "htmlfile"},
        {"a preset html file, then bin", 1, "htmlfile", 1063, 1065, true,  "trashcan"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ticked = 0;
        bool htmlEnabled = false;
        Answer(kDelete, [&](QDialog* d) {
            auto* dlg = static_cast<XDialog*>(d);
            ticked = dlg->IsDlgButtonChecked(1063) ? 1063 : dlg->IsDlgButtonChecked(1065) ? 1065 : 0;
            htmlEnabled = ModalSeam::Control(d, 1065)->isEnabled();
            if (c.click) ModalSeam::SetControlCheck(d, c.click, true);
            return ModalSeam::PressButton(d, IDOK);
        });
        CDeleteDocument dialog;
        dialog.trashAllowed = c.trashAllowed;
        dialog.mode = QString::fromLatin1(c.preset);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(htmlEnabled, c.htmlEnabled);
        EXPECT_EQ(dialog.mode, QString::fromLatin1(c.mode));
    }
}

// ---- the manual ----

// While a dialog is open, the manual's page is the dialog's own (F1 and Help
// then open it).
TEST_F(OperationDialogsTest, DialogsNameTheirManualPageWhileOpen)
{
    const auto lastPage = [this] {
        std::lock_guard lock(system->mutex);
        for (qsizetype i = system->commands.size() - 1; i >= 0; --i)
            if (system->commands[i] == u"HelpSetPage") return system->strings.last();
        return QString();
    };
    struct Case {
        const char* kind;
        QStringView page;
        std::function<int()> run;
    };
    const Case cases[] = {
        {"IDD_MAIN_DELETE_DOCUMENT_NEW", HelpPages::kDeleteDocuments,
         [] {
             CDeleteDocument dialog;
             dialog.trashAllowed = 1;
             return dialog.DoModal();
         }},
        {"IDD_MAIN_INSERT_DOCUMENT", HelpPages::kNewDocument,
         [this] {
             CInsertDocument dialog(frame.get());
             dialog.frameHandle = frame->OwnHandle();
             return dialog.DoModal();
         }},
        {"221", HelpPages::kDocumentTypes,
         [this] {
             DocumentTypeEdit dialog(frame.get());
             dialog.frameHandle = frame->OwnHandle();
             return dialog.DoModal();
         }},
        {"221", HelpPages::kFolderProperties,
         [this] {
             DocumentTypeEdit dialog(frame.get());
             dialog.frameHandle = frame->OwnHandle();
             dialog.existing = 1;
             return dialog.DoModal();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QString whileOpen;
        Answer(QString::fromLatin1(c.kind), [&](QDialog* d) {
            whileOpen = lastPage();
            return ModalSeam::PressButton(d, IDCANCEL);
        });
        EXPECT_EQ(c.run(), IDCANCEL);
        EXPECT_EQ(whileOpen, c.page.toString());
    }
}

// ---- copy conflict ----

TEST_F(OperationDialogsTest, ConflictButtonsEndWithTheirAnswersAndForAllIsReadBack)
{
    struct Case {
        int button;
        bool forAll;
        int result;
    };
    const Case cases[] = {{IDOK, false, 1}, {1125, true, 3}, {IDCANCEL, true, 2}, {1125, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Answer(kConflict, [&](QDialog* d) {
            ModalSeam::SetControlCheck(d, 1005, c.forAll);
            return ModalSeam::PressButton(d, c.button);
        });
        CDocumentCopyConflict dialog;
        dialog.message = QStringLiteral("m");
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.doForAll, c.forAll ? 1 : 0);
    }
}

TEST_F(OperationDialogsTest, ConflictNamesAreShownLiterally)
{
    const QString message = Main::DocumentCopyConflictText(QStringLiteral("50%s %n"), QStringLiteral("Old %1 %2"));
    EXPECT_EQ(message, QStringLiteral("Document 50%s %n exists as Old %1 %2"));
    QString shown;
    Answer(kConflict, [&](QDialog* d) {
        shown = XWin::Text(ModalSeam::Control(d, 1126));
        return ModalSeam::PressButton(d, IDCANCEL);
    });
    CDocumentCopyConflict dialog;
    dialog.message = message;
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(shown, message);
}

// ---- paste with options ----

TEST_F(OperationDialogsTest, PasteSpecialBuildsTheOptionsFromTheWindowsLists)
{
    const IdNameList content = Main::FrameList(frame->OwnHandle(), u"GetContentTemplates");
    const IdNameList pages = Main::FrameList(frame->OwnHandle(), u"GetCodepages");
    ASSERT_FALSE(content.empty());
    ASSERT_FALSE(pages.empty());
    struct Case {
        const char* name;
        int ctpl, dtpl, page, url;
        const char* text;
        QString options;
    };
    const QString pageName = pages[0].name;
    // clang-format off
    const Case cases[] = {
        {"all defaults", 0, 0, 0, 0, "", QStringLiteral("<root></root>")},
        {"nothing changes", 1, 1, 1, 1, "",
         QStringLiteral("<root><_no_modify>_ctpl_id,_dtpl_id,_codepage,_url,_file</_no_modify></root>")},
        {"change to t", 0, 0, 0, 2, "t", QStringLiteral("<root><_file>t</_file><_url>t</_url></root>")},
        {"a template and a code page by name", 2, 0, 2, 1, "",
         QStringLiteral("<root><_ctpl_id>%1</_ctpl_id><_codepage>%2</_codepage><_no_modify>_url,_file</_no_modify></root>")
             .arg(content[0].id).arg(pageName)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool editAtStart = true, editAfter = false;
        int ctplEntries = 0;
        Answer(kCopyExt, [&](QDialog* d) {
            ctplEntries = ComboOf(d, 1029)->count();
            editAtStart = ModalSeam::Control(d, 1027)->isEnabled();
            ModalSeam::SelectControlItem(d, 1029, c.ctpl);
            ModalSeam::SelectControlItem(d, 1030, c.dtpl);
            ModalSeam::SelectControlItem(d, 1031, c.page);
            ModalSeam::SelectControlItem(d, 1032, c.url);
            editAfter = ModalSeam::Control(d, 1027)->isEnabled();
            ModalSeam::SetControlText(d, 1027, QString::fromLatin1(c.text));
            return ModalSeam::PressButton(d, IDOK);
        });
        CDocumentCopyExt dialog;
        dialog.frameHandle = frame->OwnHandle();
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(ctplEntries, int(content.size()) + 2);
        EXPECT_FALSE(editAtStart);
        EXPECT_EQ(editAfter, c.url == 2);
        EXPECT_EQ(dialog.GetOptions().ToString(), c.options);
    }
    EXPECT_TRUE(Actions().isEmpty()) << "the lists are the window's";
}

// ---- repository ----

TEST_F(OperationDialogsTest, RevisionsEndToEnd)
{
    // Store 100 and 200 as "v1".
    QStringList listed, selected;
    Answer(kPut, [&](QDialog* d) {
        listed = ListTexts(d, 1000);
        selected = ListTexts(d, 1000, true);
        ModalSeam::SetControlText(d, 1027, QStringLiteral("v1"));
        return ModalSeam::PressButton(d, IDOK);
    });
    CCVSPutDocuments put;
    put.sessionHandle = Session();
    put.documentIds = {100, 200};
    EXPECT_EQ(put.DoModal(), IDOK);
    EXPECT_EQ(listed, (QStringList{"Welcome", "News 02"}));
    EXPECT_EQ(selected, listed);
    const auto scripts = Logged(QStringLiteral("quorscript"));
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts[0].request.payload, QByteArray("<root><document id=\"100\"><#[100]._name#></document>\n"
                                                     "<document id=\"200\"><#[200]._name#></document>\n</root>"));
    const auto creates = Logged(QStringLiteral("createRevision"));
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates[0].request.payload, QByteArray("<root><name>v1</name><ids>100,200</ids></root>"));
    const QString revision = StoreText([](TestServer::ServerStore& s) {
        XmlElement& rev = s.Root().Child(QStringLiteral("repository")).children[0];
        rev.Set(QStringLiteral("timestamp"), QString::number((std::int64_t(1) << 31) + 100));  // after 2038
        FlatDocument(s, 100)->Set(QStringLiteral("name"), QStringLiteral("Changed"));
        return rev.Find(QStringLiteral("id"))->text;
    });

    // Get for 100: the label, the description, 100 selected; restore it.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
    system->translations[QStringLiteral("repository_revision_number")] = QStringLiteral("No. ");
    QStringList labels, documents;
    QString description;
    Answer(kGet, [&](QDialog* d) {
        labels = ComboTexts(d, 1029);
        description = XWin::Text(ModalSeam::Control(d, 1027));
        documents = ListTexts(d, 1000);
        selected = ListTexts(d, 1000, true);
        return ModalSeam::PressButton(d, IDOK);
    });
    {
        CCVSGetDocuments get(frame.get());
        get.sessionHandle = Session();
        get.documentId = 100;
        server.ClearLog();
        ModalSeam::ClearShown();
        EXPECT_EQ(get.DoModal(), IDOK);
        EXPECT_EQ(get.revisionId, revision.toInt());
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    EXPECT_EQ(labels, QStringList{"No. " + revision + "19.01.2038 03:15"});
    EXPECT_EQ(description, QStringLiteral("v1"));
    EXPECT_EQ(documents, (QStringList{"Welcome", "News 02"}));
    EXPECT_EQ(selected, QStringList{"Welcome"});
    // The confirmation is asked from inside the dialog's run.
    EXPECT_TRUE(Kinds().contains(QStringLiteral("message:repository_document_restore_confirm")))
        << Kinds().join(u' ').toStdString();
    const auto restores = Logged(QStringLiteral("restoreDocuments"));
    ASSERT_EQ(restores.size(), 1);
    EXPECT_EQ(restores[0].request.payload,
              ("<root><revision>" + revision + "</revision><ids>100</ids></root>").toUtf8());
    EXPECT_EQ(
        StoreText([](TestServer::ServerStore& s) { return FlatDocument(s, 100)->Find(QStringLiteral("name"))->text; }),
        QStringLiteral("Welcome"));

    // Declining the confirmation restores nothing and still ends with IDOK.
    confirm = IDCANCEL;
    Answer(kGet, [&](QDialog* d) { return ModalSeam::PressButton(d, IDOK); });
    server.ClearLog();
    CCVSGetDocuments declined(frame.get());
    declined.sessionHandle = Session();
    declined.documentId = 200;
    EXPECT_EQ(declined.DoModal(), IDOK);
    EXPECT_EQ(Actions(), QStringList{"getRevisionList"});
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(OperationDialogsTest, ADocumentWithoutRevisionsShowsEmptyListsAndOkSendsNothing)
{
    int revisions = -1, documents = -1;
    Answer(kGet, [&](QDialog* d) {
        revisions = ComboOf(d, 1029)->count();
        documents = ListOf(d, 1000)->count();
        return ModalSeam::PressButton(d, IDOK);
    });
    CCVSGetDocuments get(frame.get());
    get.sessionHandle = Session();
    get.documentId = 201;
    EXPECT_EQ(get.DoModal(), IDOK);
    EXPECT_EQ(revisions, 0);
    EXPECT_EQ(documents, 0);
    EXPECT_EQ(Actions(), QStringList{"getRevisionList"});
}

TEST_F(OperationDialogsTest, ChangingTheRevisionChangesWhatARefusedRestoreKeepsOpen)
{
    // Two revisions of 100: "first" with 100 and 200, "second" with 100 only.
    for (const char* script :
         {"<root><name>first</name><ids>100,200</ids></root>", "<root><name>second</name><ids>100</ids></root>"}) {
        QString text = QString::fromLatin1(script);
        DataStruct in = MakeCommand(u"CreateRevision");
        in.payload = &text;
        DataStruct out = in;
        ASSERT_EQ(HostBus::BusSend(Session(), &in, &out), 1);
        ASSERT_EQ(out.value, 1);
    }
    server.EnqueueFor(QStringLiteral("restoreDocuments"), TestServer::ReplyPlan::Status(-2, QStringLiteral("locked")));
    QString description;
    QStringList documents, selectedAfter;
    Answer(kGet, [&](QDialog* d) {
        ModalSeam::SelectControlItem(d, 1029, 1);
        description = XWin::Text(ModalSeam::Control(d, 1027));
        documents = ListTexts(d, 1000);
        const int r = OkOrCancel(d);
        return r;
    });
    CCVSGetDocuments get(frame.get());
    get.sessionHandle = Session();
    get.documentId = 100;
    server.ClearLog();
    EXPECT_EQ(get.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(description, QStringLiteral("second"));
    EXPECT_EQ(documents, QStringList{"Welcome"});
    EXPECT_EQ(errorBoxes, QStringList{"error_repository_restore|locked"});
    ASSERT_EQ(get.revisions.size(), 2u);
    EXPECT_EQ(get.revisionId, get.revisions[1].id);
    const auto restores = Logged(QStringLiteral("restoreDocuments"));
    ASSERT_EQ(restores.size(), 1);
    EXPECT_EQ(restores[0].request.payload,
              QStringLiteral("<root><revision>%1</revision><ids>100</ids></root>").arg(get.revisions[1].id).toUtf8());
}

TEST_F(OperationDialogsTest, ARefusedStoreKeepsThePutDialogOpen)
{
    server.EnqueueFor(QStringLiteral("createRevision"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no room")));
    Answer(kPut, [&](QDialog* d) {
        ListOf(d, 1000)->clearSelection();
        return OkOrCancel(d);
    });
    CCVSPutDocuments put;
    put.sessionHandle = Session();
    put.documentIds = {100};
    EXPECT_EQ(put.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(errorBoxes, QStringList{"error_repository_put|no room"});
    const auto creates = Logged(QStringLiteral("createRevision"));
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates[0].request.payload, QByteArray("<root><name></name><ids></ids></root>"));
}

TEST_F(OperationDialogsTest, ARefusedNamesScriptShowsItsTextAndListsNothing)
{
    server.EnqueueFor(QStringLiteral("quorscript"), TestServer::ReplyPlan::Status(-2, QStringLiteral("no names")));
    QStringList listed{QStringLiteral("not asked")};
    Answer(kPut, [&](QDialog* d) {
        listed = ListTexts(d, 1000);
        return ModalSeam::PressButton(d, IDCANCEL);
    });
    CCVSPutDocuments put;
    put.sessionHandle = Session();
    put.documentIds = {100};
    EXPECT_EQ(put.DoModal(), IDCANCEL);
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_EQ(errorBoxes, QStringList{"error_documents_get|no names"});
    EXPECT_TRUE(Logged(QStringLiteral("createRevision")).isEmpty());
}

TEST_F(OperationDialogsTest, TheFakeServerRefusesUnknownRevisionsAndDocuments)
{
    struct Case {
        const char* request;
        const char* message;
    };
    const Case cases[] = {
        {"<root><revision>999999</revision><ids>100</ids></root>", "no such revision: 999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        QString text = QString::fromLatin1(c.request);
        DataStruct in = MakeCommand(u"RestoreDocuments");
        in.payload = &text;
        DataStruct out = in;
        ASSERT_EQ(HostBus::BusSend(Session(), &in, &out), 1);
        EXPECT_NE(out.value, 1);
        EXPECT_EQ(text, QString::fromLatin1(c.message));
    }
}

TEST_F(OperationDialogsTest, RevisionTimesAreReadInSixtyFourBits)
{
    QString text = QStringLiteral("<root><name>r</name><ids>100</ids></root>");
    DataStruct in = MakeCommand(u"CreateRevision");
    in.payload = &text;
    DataStruct out = in;
    ASSERT_EQ(HostBus::BusSend(Session(), &in, &out), 1);
    ASSERT_EQ(out.value, 1);
    struct Case {
        const char* stamp;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {"0",            "01.01.1970 00:00"},
        {"2147483748",   "19.01.2038 03:15"},
        {" 4102444800 ", "01.01.2100 00:00"},
        {"86400 extra",  "02.01.1970 00:00"},
        {"none",         "01.01.1970 00:00"},
    };
    // clang-format on
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        QString id;
        server.WithStore([&](TestServer::ServerStore& s) {
            XmlElement& rev = s.Root().Child(QStringLiteral("repository")).children[0];
            rev.Set(QStringLiteral("timestamp"), QString::fromLatin1(c.stamp));
            id = rev.Find(QStringLiteral("id"))->text;
        });
        QStringList labels;
        Answer(kGet, [&](QDialog* d) {
            labels = ComboTexts(d, 1029);
            return ModalSeam::PressButton(d, IDCANCEL);
        });
        CCVSGetDocuments get(frame.get());
        get.sessionHandle = Session();
        get.documentId = 100;
        EXPECT_EQ(get.DoModal(), IDCANCEL);
        EXPECT_EQ(labels, QStringList{"repository_revision_number" + id + QString::fromLatin1(c.shown)});
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}
