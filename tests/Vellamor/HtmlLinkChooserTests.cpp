// The HTML field's link dialog asking the logged-in window for a document:
// the links demo document (830, folder Forms) opened in the built editor,
// the caret in one of its links, the link button pressed, "document" chosen
// as the link's kind and "select" pressed. The window's own chooser, answered
// in its tree and list, puts the chosen document's number into the dialog;
// a chooser left with Cancel leaves what the user typed.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Vellamor/WindowChooser.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/BridgePage.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWebEngineScript>
#include <QWebEngineView>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {
constexpr int kLinksDocument = 830;
constexpr int kFieldWindowId = 8192 + 1;
constexpr int kLinkButton = 8256;
// The link dialog's controls.
const QString kLinkDialog = u"IDD_VELLAMOR_HTML_URL"_s;
constexpr int kLinkEdit = 5017;
constexpr int kTypeList = 5024;
constexpr int kSelect = 5026;
constexpr int kDocumentType = 2;

class HtmlLinkChooser : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        WindowChooser::GiveFormsAList(server);
        vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
        ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
        AnswerDialogs();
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
        delete editor.data();
        frame.reset();
        FrameOnBus::TearDown();
        vellamor.reset();
    }
    static QVariant Eval(QWebEnginePage* page, const QString& code)
    {
        return BridgePage::Evaluate(page, code, QWebEngineScript::ApplicationWorld, 10000).value_or(QVariant());
    }

    std::unique_ptr<LoadedModule> vellamor;
    std::unique_ptr<CChildFrame> frame;
    QPointer<QWidget> editor;
};

TEST_F(HtmlLinkChooser, SelectPutsTheDocumentChosenInTheWindowsChooserIntoTheLink)
{
    ASSERT_EQ(frame->Editors().OpenDocument(0, ServerKey(kLinksDocument), DocumentKey()),
              ContentEditorSessions::Handled);
    editor = frame->Editors().Find(frame->Editors().Handles().front())->window;
    ASSERT_TRUE(editor);
    QWidget* field = XWin::DlgItem(editor, kFieldWindowId);
    ASSERT_TRUE(field);
    const QList<QWebEngineView*> views = field->findChildren<QWebEngineView*>();
    ASSERT_EQ(views.size(), 1);
    QWebEnginePage* page = views[0]->page();
    ASSERT_TRUE(WaitFor([&] { return Eval(page, u"document.designMode"_s) == QVariant(u"on"_s); }, 20000));
    auto* linkButton = qobject_cast<QAbstractButton*>(XWin::DlgItem(field, kLinkButton));
    ASSERT_TRUE(linkButton);

    struct Case {
        const char* name;
        QString typed;      // the edit's text when "select" is pressed
        int chooserButton;  // how the chooser is left
        int startDocument;  // the document the chooser opens on
        QString shown;      // the edit's text after the chooser
        int linkButton;     // how the link dialog is left
        QString href;       // the page's link afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"a typed number, chooser cancelled", u"841"_s, IDCANCEL, 841, u"841"_s, IDCANCEL, u"/files/readme.txt"_s},
        {"nothing typed, a document chosen",  QString(), IDOK,    0,   u"843"_s, IDOK,     u"quor://843"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caret in the second link ("link to a file"; the first A is the named anchor).
        ASSERT_EQ(Eval(page,
                       u"(function () { var a = document.querySelectorAll('a')[1];"
                       " var r = document.createRange(); r.selectNodeContents(a);"
                       " var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true; })()"_s),
                  QVariant(true));

        WindowChooser::Seen seen;
        QStringList failures;
        QString afterSelect = u"<no link dialog>"_s;
        const ModalResponder login = ModalSeam::SetResponder({});
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (auto* chooser = dynamic_cast<CSelectDocument*>(r.dialog))
                return WindowChooser::Answer(*chooser, {u"Forms"_s, WindowChooser::kForms, 843, c.chooserButton}, seen,
                                             failures);
            if (r.kind != kLinkDialog) return login(r);
            // As the user: "document" picked from the kinds, the number typed, "select".
            auto* types = qobject_cast<QComboBox*>(ModalSeam::Control(r.dialog, kTypeList));
            auto* edit = qobject_cast<QLineEdit*>(ModalSeam::Control(r.dialog, kLinkEdit));
            if (!types || !edit) return int(IDCANCEL);
            types->setCurrentIndex(types->findData(kDocumentType));
            emit types->activated(types->currentIndex());
            edit->setText(c.typed);
            ModalSeam::PressButton(r.dialog, kSelect);
            afterSelect = edit->text();
            return ModalSeam::PressButton(r.dialog, c.linkButton);
        });
        linkButton->click();
        ModalSeam::SetResponder(login);

        EXPECT_EQ(seen.shown, 1);
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u"; ").toStdString();
        EXPECT_EQ(seen.current.id, c.startDocument) << "the chooser opens on the typed document";
        if (c.startDocument) {
            EXPECT_EQ(seen.folder.id, WindowChooser::kForms) << "in that document's folder";
        }
        EXPECT_EQ(afterSelect, c.shown);
        EXPECT_EQ(Eval(page, u"document.querySelectorAll('a')[1].getAttribute('href')"_s), QVariant(c.href));
    }

    // The document link is what the server stores.
    DataStruct save = MakeCommand(u"Save");
    DataStruct saved = save;
    saved.value = -1;
    HostBus::BusSend(frame->Editors().Handles().front(), &save, &saved);
    EXPECT_EQ(saved.value, 0) << errorBoxes.join(u',').toStdString();
    const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(kLinksDocument));
    ASSERT_TRUE(text);
    const XmlElement record(*text);
    const XmlElement* body = record.Find(u"body"_s);
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->text.contains(u"href=\"quor://843\">link to a file</a>"_s)) << body->text.toStdString();
}

}  // namespace
