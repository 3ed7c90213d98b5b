// The linked-documents field of the demo document 840 (folder Forms, links
// 841 and 842) in the built editor of a logged-in connection window: "add"
// asks the window's own chooser, which the user answers in its tree and list.
// A document chosen with OK joins the list under its server name and is
// saved with the others; Cancel leaves the field and the stored links as
// they were.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Vellamor/WindowChooser.h"
#include "xcontrols/XWin.h"
#include <QAbstractButton>
#include <QListWidget>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {
constexpr int kLinkedDemo = 840;
constexpr int kFieldWindowId = 8192 + 1;  // the template's second control
constexpr int kAddButton = 2048;

class DocumentsChooser : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        WindowChooser::GiveFormsAList(server);
        vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
        ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
        server.SetServerInfo({106, 1000, QString()});
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        frame->resize(1000, 700);
        frame->show();
    }
    void TearDown() override
    {
        // The login's answers stay until the window is gone: leaving a saved
        // document asks for its status.
        if (editor) editor->close();
        WaitFor([&] { return !frame || frame->Editors().Empty(); }, 2000);
        delete editor.data();
        frame.reset();
        FrameOnBus::TearDown();
        vellamor.reset();
    }
    QWidget* OpenDocument(int id)
    {
        ContentEditorSessions& editors = frame->Editors();
        if (editors.OpenDocument(0, ServerKey(id), DocumentKey()) != ContentEditorSessions::Handled) return nullptr;
        if (editors.Count() != 1) return nullptr;
        handle = editors.Handles().front();
        editor = editors.Find(handle)->window;
        editor->resize(800, 700);
        editor->show();
        QCoreApplication::processEvents();
        return editor.data();
    }
    int Save()
    {
        DataStruct save = MakeCommand(u"Save");
        DataStruct saved = save;
        saved.value = -1;
        HostBus::BusSend(handle, &save, &saved);
        return saved.value;
    }
    QString StoredRelated()
    {
        const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(kLinkedDemo));
        if (!text) return u"<unread>"_s;
        const XmlElement record(*text);
        const XmlElement* f = record.Find(u"related"_s);
        return f ? f->text : u"<missing>"_s;
    }
    static QStringList Titles(const QListWidget* list)
    {
        QStringList titles;
        for (int r = 0; r < list->count(); ++r) titles << list->item(r)->text();
        return titles;
    }

    std::unique_ptr<LoadedModule> vellamor;
    std::unique_ptr<CChildFrame> frame;
    QPointer<QWidget> editor;
    BusHandle handle = 0;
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
