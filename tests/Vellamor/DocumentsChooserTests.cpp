// The linked-documents field of the demo document 840 (folder Forms, links
// 841 and 842) in the built editor of a logged-in connection window: "add"
// asks the window's own chooser, which the user answers in its tree and list.
// A document chosen with OK joins the list under its server name and is
// saved with the others; Cancel leaves the field and the stored links as
// they were.
#include "tests/Vellamor/EditorWindow.h"
#include "tests/Vellamor/WindowChooser.h"
#include "xcontrols/XWin.h"
#include <QAbstractButton>
#include <QListWidget>

using namespace EditorWindowTest;
using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {
constexpr int kLinkedDemo = 840;
constexpr int kFieldWindowId = 8192 + 1;  // the template's second control
constexpr int kAddButton = 2048;

class DocumentsChooser : public EditorWindowOnBus {
protected:
    void SetUp() override
    {
        EditorWindowOnBus::SetUp();
        if (HasFatalFailure()) return;
        frame->resize(1000, 700);
        frame->show();
    }
    void PrepareServer() override { WindowChooser::GiveFormsAList(server); }
    void TearDown() override
    {
        CloseEditor();
        EditorWindowOnBus::TearDown();
    }
    QString StoredRelated() { return StoredField(kLinkedDemo, "related"); }
    static QStringList Titles(const QListWidget* list)
    {
        QStringList titles;
        for (int r = 0; r < list->count(); ++r) titles << list->item(r)->text();
        return titles;
    }
};

TEST_F(DocumentsChooser, AddTakesTheDocumentChosenInTheWindowsChooserAndCancelTakesNothing)
{
    struct Case {
        const char* name;
        int button;
        QStringList titles;
        QString stored;
    };
    // clang-format off
    const Case cases[] = {
        // Cancel first: it must leave the seed's links for the next row.
        {"cancel", IDCANCEL, {u"Annual report"_s, u"Plan: phase two"_s},                        u"841,842"_s},
        {"ok",     IDOK,     {u"Annual report"_s, u"Plan: phase two"_s, u"Budget & <notes>"_s}, u"841,842,843"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* window = OpenDocument(kLinkedDemo);
        ASSERT_TRUE(window) << Kinds().join(u',').toStdString();
        QWidget* field = XWin::DlgItem(window, kFieldWindowId);
        ASSERT_TRUE(field);
        auto* list = field->findChild<QListWidget*>();
        auto* add = qobject_cast<QAbstractButton*>(XWin::DlgItem(field, kAddButton));
        ASSERT_TRUE(list && add);
        ASSERT_EQ(Titles(list), (QStringList{u"Annual report"_s, u"Plan: phase two"_s}));

        WindowChooser::Seen seen;
        QStringList failures;
        QStringList others;
        const ModalResponder login = ModalSeam::SetResponder({});
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (auto* chooser = dynamic_cast<CSelectDocument*>(r.dialog))
                return WindowChooser::Answer(*chooser, {u"Forms"_s, WindowChooser::kForms, 843, c.button}, seen,
                                             failures);
            others << r.kind;
            return login(r);
        });
        add->click();
        ModalSeam::SetResponder(login);

        EXPECT_EQ(seen.shown, 1);
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u"; ").toStdString();
        EXPECT_TRUE(others.isEmpty()) << others.join(u',').toStdString();
        EXPECT_EQ(Titles(list), c.titles);

        // What the field holds is what the server gets: the new link is
        // written, an untouched field is not written at all.
        server.ClearLog();
        EXPECT_EQ(Save(), 0) << errorBoxes.join(u',').toStdString();
        bool written = false;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"writeDocument"_s && r.request.payload.contains("related")) written = true;
        EXPECT_EQ(written, c.button == IDOK);
        EXPECT_EQ(StoredRelated(), c.stored);

        editor->close();
        WaitFor([&] { return frame->Editors().Empty(); }, 2000);
        delete editor.data();
    }
}

}  // namespace
