// The cached fields and tag tables dialogs on a logged-in window's session
// and the fake server, through the modal seam: the list in server order,
// adding, the server's refusals, removing after asking, and what gets
// selected.
#include "Main/dialogs/DocumentDialogs.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QLineEdit>
#include <QListWidget>
#include <deque>

using namespace FrameTest;

namespace {

using Step = std::function<int(QDialog*)>;

// One member of the family and what tells it apart.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<CDatabaseListDlg>(QWidget*)> make;
    QString resource;
    QString listAction, createAction, deleteAction;
    QStringList seed;
    QString confirm, confirmCaption, removeError, listError;
};

std::vector<Kind> ListKinds()
{
    return {
        {"cached fields",
         [](QWidget* p) { return std::make_unique<CCachedFieldsDlg>(p); },
         QStringLiteral("IDD_MAIN_CACHED_FIELDS"),
         QStringLiteral("readCacheTableList"),
         QStringLiteral("createCacheTable"),
         QStringLiteral("deleteCacheTable"),
         {QStringLiteral("author"), QStringLiteral("views")},
         QStringLiteral("Вы уверены, что хотите снять индекс с поля "),
         QStringLiteral("Удаление индекса"),
         QStringLiteral("Ошибка удаления кеш-поля"),
         QStringLiteral("Ошибка получения списка кеш-полей")},
        {"tag tables",
         [](QWidget* p) { return std::make_unique<CTagsTableDlg>(p); },
         QStringLiteral("IDD_MAIN_TAGS_TABLE"),
         QStringLiteral("readTagsTableList"),
         QStringLiteral("createTagsTable"),
         QStringLiteral("deleteTagsTable"),
         {QStringLiteral("keywords"), QStringLiteral("topics")},
         QStringLiteral("Вы уверены, что хотите удалить таги с поля "),
         QStringLiteral("Удаление тагов"),
         QStringLiteral("Ошибка удаления таг-таблицы"),
         QStringLiteral("Ошибка получения списка таг-таблиц")},
    };
}

class DatabaseListTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        system->translations = MainLangTexts("ru");
        ASSERT_FALSE(system->translations.isEmpty());
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
    }
    // Runs the kind's dialog on the window's handles; step works on it as
    // the user would. Message boxes are answered from answers (OK when
    // empty) and listed; error boxes are listed as "message|details".
    int Run(const Kind& kind, const Step& step)
    {
        server.ClearLog();
        ModalSeam::ClearShown();
        messages.clear();
        errorBoxes.clear();
        auto dialog = kind.make(frame.get());
        dialog->frameHandle = frame->OwnHandle();
        dialog->sessionHandle = frame->Session().Handle();
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (r.kind == u"message") {
                messages << r.caption + u'|' + r.text;
                if (answers.empty()) return int(IDOK);
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            EXPECT_EQ(r.kind, kind.resource);
            return step(r.dialog);
        });
        return dialog->DoModal();
    }
    static QStringList Listed(QDialog* d)
    {
        QStringList names;
        auto* list = qobject_cast<QListWidget*>(ModalSeam::Control(d, CDatabaseListDlg::kListId));
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        return names;
    }
    static int Selected(QDialog* d)
    {
        auto* list = qobject_cast<QListWidget*>(ModalSeam::Control(d, CDatabaseListDlg::kListId));
        const int row = list->currentRow();
        return row >= 0 && list->item(row)->isSelected() ? row : -1;
    }
    static QString Typed(QDialog* d) { return XWin::Text(ModalSeam::Control(d, CDatabaseListDlg::kNameId)); }
    int Count(const QString& action) const { return int(Actions().count(action)); }

    std::unique_ptr<CChildFrame> frame;
    QStringList messages;
    std::deque<int> answers;
};

}  // namespace

TEST_F(DatabaseListTest, TheListInServerOrderAndAnEmptyNameSendsNothing)
{
    for (const Kind& kind : ListKinds()) {
        SCOPED_TRACE(kind.name);
        const int result = Run(kind, [&](QDialog* d) {
            EXPECT_EQ(Listed(d), kind.seed);
            EXPECT_EQ(Selected(d), 0);
            EXPECT_EQ(ModalSeam::PressButton(d, CDatabaseListDlg::kAddId), -1);
            return ModalSeam::PressButton(d, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].endsWith(u"|Введите имя поля"));
        EXPECT_EQ(Actions(), QStringList{kind.listAction});
    }
}

TEST_F(DatabaseListTest, AnAddedNameIsListedAndSelectedARefusedOneStaysTyped)
{
    for (const Kind& kind : ListKinds()) {
        SCOPED_TRACE(kind.name);
        Run(kind, [&](QDialog* d) {
            ModalSeam::SetControlText(d, CDatabaseListDlg::kNameId, QStringLiteral("title"));
            EXPECT_EQ(ModalSeam::PressButton(d, CDatabaseListDlg::kAddId), -1);
            EXPECT_EQ(Listed(d), kind.seed + QStringList{QStringLiteral("title")});
            EXPECT_EQ(Selected(d), 2);
            EXPECT_TRUE(Typed(d).isEmpty());
            EXPECT_TRUE(errorBoxes.isEmpty());
            // A name the server has already: its refusal, the name kept.
            ModalSeam::SetControlText(d, CDatabaseListDlg::kNameId, kind.seed[0]);
            ModalSeam::PressButton(d, CDatabaseListDlg::kAddId);
            EXPECT_EQ(errorBoxes,
                      QStringList{QStringLiteral("Ошибка создания поля|the table %1 exists").arg(kind.seed[0])});
            EXPECT_EQ(Typed(d), kind.seed[0]);
            EXPECT_EQ(Selected(d), 2);
            return ModalSeam::PressButton(d, IDCANCEL);
        });
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(Actions(), (QStringList{kind.listAction, kind.createAction, kind.listAction, kind.createAction}));
        QStringList created;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == kind.createAction) created << r.Value(QStringLiteral("name"));
        EXPECT_EQ(created, (QStringList{QStringLiteral("title"), kind.seed[0]}));
    }
}

TEST_F(DatabaseListTest, RemovingAsksWithTheNameCancelSendsNothingThenTheFirstIsSelected)
{
    for (const Kind& kind : ListKinds()) {
        SCOPED_TRACE(kind.name);
        answers = {IDCANCEL, IDOK};
        Run(kind, [&](QDialog* d) {
            ModalSeam::SelectControlItem(d, CDatabaseListDlg::kListId, 1);
            ModalSeam::PressButton(d, CDatabaseListDlg::kRemoveId);
            EXPECT_EQ(Count(kind.deleteAction), 0);
            EXPECT_EQ(Listed(d), kind.seed);
            ModalSeam::PressButton(d, CDatabaseListDlg::kRemoveId);
            EXPECT_EQ(Listed(d), QStringList{kind.seed[0]});
            EXPECT_EQ(Selected(d), 0);
            return ModalSeam::PressButton(d, IDCANCEL);
        });
        const QString asked = kind.confirmCaption + u'|' + kind.confirm + kind.seed[1];
        EXPECT_EQ(messages, (QStringList{asked, asked}));
        EXPECT_EQ(Actions(), (QStringList{kind.listAction, kind.deleteAction, kind.listAction}));
        EXPECT_TRUE(errorBoxes.isEmpty());
    }
}

TEST_F(DatabaseListTest, AFailedRemovalSaysSoAndAFailedReadKeepsTheList)
{
    for (const Kind& kind : ListKinds()) {
        SCOPED_TRACE(kind.name);
        Run(kind, [&](QDialog* d) {
            server.EnqueueFor(kind.deleteAction, TestServer::ReplyPlan::Status(-2, QStringLiteral("locked")));
            ModalSeam::PressButton(d, CDatabaseListDlg::kRemoveId);  // the first, selected from the start
            EXPECT_EQ(errorBoxes, QStringList{kind.removeError + QStringLiteral("|locked")});
            EXPECT_EQ(Listed(d), kind.seed);
            // A list that cannot be read leaves the one shown.
            errorBoxes.clear();
            server.EnqueueFor(kind.listAction, TestServer::ReplyPlan::Status(-2, QStringLiteral("busy")));
            ModalSeam::SetControlText(d, CDatabaseListDlg::kNameId, QStringLiteral("title"));
            ModalSeam::PressButton(d, CDatabaseListDlg::kAddId);
            EXPECT_EQ(errorBoxes, QStringList{QStringLiteral("%1|busy").arg(kind.listError)});
            EXPECT_EQ(Listed(d), kind.seed);
            return ModalSeam::PressButton(d, IDCANCEL);
        });
    }
}

TEST_F(DatabaseListTest, TheLaterOfTwoEqualNamesIsSelectedAndAnEmptyListSelectsNothing)
{
    for (const Kind& kind : ListKinds()) {
        SCOPED_TRACE(kind.name);
        server.EnqueueFor(kind.listAction, TestServer::ReplyPlan::Data("<root/>", 1));
        Run(kind, [&](QDialog* d) {
            EXPECT_TRUE(Listed(d).isEmpty());
            EXPECT_EQ(Selected(d), -1);
            ModalSeam::PressButton(d, CDatabaseListDlg::kRemoveId);  // nothing selected: nothing asked
            EXPECT_TRUE(messages.isEmpty());
            server.EnqueueFor(kind.listAction, TestServer::ReplyPlan::Data("<root><row><name>title</name></row>"
                                                                           "<row><name>a</name></row><row><name>"
                                                                           "title</name><type>x</type></row></root>",
                                                                           1));
            ModalSeam::SetControlText(d, CDatabaseListDlg::kNameId, QStringLiteral("title"));
            ModalSeam::PressButton(d, CDatabaseListDlg::kAddId);
            EXPECT_EQ(Listed(d), (QStringList{"title", "a", "title"}));
            EXPECT_EQ(Selected(d), 2);
            return ModalSeam::PressButton(d, IDCANCEL);
        });
        EXPECT_FALSE(Actions().contains(kind.deleteAction));
    }
}
