// The insert dialog over a logged-in window (its template lists are the
// window's), answered through the modal seam as a user would: what it shows
// by server version and kind, the template choices it returns, and its
// collapsed layout.
#include "Main/dialogs/DocumentDialogs.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "Main/dialogs/DialogRequest.h"
#include <QComboBox>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

using Dialog = CInsertDocument;

// The fixture keeps one open window for each test. The dialog and the expected lists both take
// their templates from that window, so the tests compare two readings of the same source and
// hard-code no template ids.
class InsertDocumentTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use frame without checking it.
        ASSERT_TRUE(frame);
    }
    void TearDown() override
    {
        // The window goes first, while what the base fixture set up is still there.
        frame.reset();
        FrameOnBus::TearDown();
    }
    // Runs the dialog: act works on it while it is shown, then the button it
    // names is pressed.
    int Run(Dialog& dialog, const std::function<int(Dialog&)>& act)
    {
        ModalSeam::SetResponder([&](ModalRequest& r) {
            EXPECT_EQ(r.kind, u"IDD_MAIN_INSERT_DOCUMENT"_s);
            // The argument is evaluated before the call, so act finishes its checks and typing
            // before the button it returns is pressed.
            return ModalSeam::PressButton(r.dialog, act(dialog));
        });
        // This has to be set before DoModal, since the dialog gets its template lists through this
        // handle.
        dialog.frameHandle = frame->OwnHandle();
        return dialog.DoModal();
    }
    // Writes each item as "text=data", for example "own_template=0", so one comparison covers
    // order, caption and stored id. A missing combo box gives an empty list.
    static QStringList Items(Dialog& d, int id)
    {
        QStringList items;
        if (auto* c = d.Item<QComboBox>(id))
            for (int i = 0; i < c->count(); ++i) items << c->itemText(i) + u'=' + c->itemData(i).toString();
        return items;
    }
    // What a list shows: the default, the own template, the window's list.
    std::string Expected(const char16_t* list) const
    {
        QStringList items{u"default_template=-1"_s, u"own_template=0"_s};
        for (const IdNamePair& t : Main::FrameList(frame->OwnHandle(), list))
            items << t.name + u'=' + QString::number(t.id);
        // Without at least one template from the window, the two fixed items alone would match and
        // the comparison would prove little.
        EXPECT_GT(items.size(), 2);
        return items.join(u',').toStdString();
    }
    std::unique_ptr<CChildFrame> frame;
};

}  // namespace

TEST_F(InsertDocumentTest, TheServerVersionDecidesWhetherTheExtraFieldsCanBeOpened)
{
    // Version 104 shows the button for the extra fields, while 105 and 106 hide it. The kind
    // decides the caption.
    struct Case {
        int version;
        int kind;
        const char* caption;
        bool moreShown;
    };
    // clang-format off
    const Case cases[] = {
        {104, Dialog::Folder,   "folder_add_dlg",   true},
        {104, Dialog::Document, "document_add_dlg", true},
        {105, Dialog::Link,     "link_add_dlg",     false},
        {106, 7,                "document_create",  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Dialog d;
        d.serverVersion = c.version;
        d.kind = c.kind;
        EXPECT_EQ(Run(d,
                      [&](Dialog& dlg) {
                          EXPECT_EQ(dlg.windowTitle(), QString::fromLatin1(c.caption));
                          EXPECT_EQ(!dlg.GetDlgItem(Dialog::kMoreId)->isHidden(), c.moreShown);
                          EXPECT_TRUE(dlg.GetDlgItem(Dialog::kHtmlNameId)->isHidden());
                          ModalSeam::SetControlText(&dlg, Dialog::kNameId, u"Fresh"_s);
                          return int(IDOK);
                      }),
                  IDOK);
        const XmlElement r = d.GetResult();
        // The extra fields were never opened, so htmlName is present but empty and no template
        // element is written.
        EXPECT_EQ(r.ToString(), u"<root><name>Fresh</name><htmlName></htmlName></root>"_s);
    }
}

TEST_F(InsertDocumentTest, TheTemplateListsOfferDefaultOwnThenTheConnectionsTemplates)
{
    struct Case {
        const char* name;
        // Position 0 is the default, 1 the own template, and the window's templates start at 2.
        // Content 1 therefore returns id 0, and design 2 returns the id of the window's first
        // template.
        int content, design;  // positions chosen
        // Collapsing again drops what was entered in the extra fields: the typed n.html comes back
        // empty and both template choices vanish.
        bool collapseAgain;
        QString result;
    };
    // clang-format off
    const Case cases[] = {
        {"own and a template", 1, 2, false,
         u"<root><name>N</name><htmlName>n.html</htmlName><contentTemplate>0</contentTemplate>"
         "<designTemplate>$design</designTemplate></root>"_s},
        {"the defaults",       0, 0, false, u"<root><name>N</name><htmlName>n.html</htmlName></root>"_s},
        {"collapsed again",    1, 2, true,  u"<root><name>N</name><htmlName></htmlName></root>"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d;
        d.serverVersion = 104;
        Run(d, [&](Dialog& dlg) {
            EXPECT_EQ(Items(dlg, Dialog::kContentTemplateId).join(u',').toStdString(),
                      Expected(u"GetContentTemplates"));
            EXPECT_EQ(Items(dlg, Dialog::kDesignTemplateId).join(u',').toStdString(), Expected(u"GetDesignTemplates"));
            ModalSeam::SetControlText(&dlg, Dialog::kNameId, u"N"_s);
            ModalSeam::PressButton(&dlg, Dialog::kMoreId);
            EXPECT_TRUE(dlg.Expanded());
            EXPECT_FALSE(dlg.GetDlgItem(Dialog::kHtmlNameId)->isHidden());
            ModalSeam::SetControlText(&dlg, Dialog::kHtmlNameId, u"n.html"_s);
            ModalSeam::SelectControlItem(&dlg, Dialog::kContentTemplateId, c.content);
            ModalSeam::SelectControlItem(&dlg, Dialog::kDesignTemplateId, c.design);
            if (c.collapseAgain) ModalSeam::PressButton(&dlg, Dialog::kMoreId);
            return int(IDOK);
        });
        QString expected = c.result;
        // The template's id is known only from the running window, so it is filled in here. Texts
        // without the placeholder stay as they are.
        expected.replace(u"$design"_s,
                         QString::number(Main::FrameList(frame->OwnHandle(), u"GetDesignTemplates")[0].id));
        EXPECT_EQ(d.GetResult().ToString().toStdString(), expected.toStdString());
    }
}

TEST_F(InsertDocumentTest, CollapsedTheButtonsSitOnTheRowOfTheExtraFieldsButton)
{
    Dialog d;
    d.serverVersion = 104;
    Run(d, [&](Dialog& dlg) {
        const QRect more = dlg.GetDlgItem(Dialog::kMoreId)->geometry();
        // QRect::bottom() is top + height - 1, so this equals top + 2 * height + 16. With top 100
        // and height 20 it is 2 * 120 - 100 + 16 = 156.
        EXPECT_EQ(dlg.height(), 2 * (more.bottom() + 1) - more.top() + 16);
        EXPECT_EQ(dlg.GetDlgItem(IDOK)->y(), more.top());
        EXPECT_EQ(dlg.GetDlgItem(IDCANCEL)->y(), more.top());
        const int collapsed = dlg.height();
        ModalSeam::PressButton(&dlg, Dialog::kMoreId);
        EXPECT_GT(dlg.height(), collapsed);
        // The same rule solved for the button's top: one button height plus 16 pixels stay free
        // below it. With height 156 and a button of 20 the top is 100.
        EXPECT_EQ(dlg.GetDlgItem(IDOK)->y(), dlg.height() - 2 * dlg.GetDlgItem(IDOK)->height() - 16);
        return int(IDCANCEL);
    });
}
