// The HTML field's pictures on the whole road: the links demo document of
// the fake server opened in the built editor by a logged-in connection
// window, a picture of the user's disk put into its HTML field with the
// image dialog, and the document saved. The picture must go up under the
// field's file mask, and the stored HTML must name the server's file.
#include "Main/model/tree/FolderNode.h"
#include "tests/Vellamor/DocumentLock.h"
#include "tests/Vellamor/EditorWindow.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/PageEnded.h"
#include <QAbstractButton>
#include <QPushButton>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineScript>
#include <QTest>
#include <QWebEngineView>
#include <csignal>

using namespace EditorWindowTest;
using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {
constexpr int kLinksDocument = 830;
constexpr int kFieldWindowId = 8192 + 1;
constexpr int kImageButton = 8208;
constexpr int kImageSource = 5017;

class HtmlFieldSave : public EditorWindowOnBus {
protected:
    static QVariant Eval(QWebEnginePage* page, const QString& code)
    {
        return BridgePage::Evaluate(page, code, QWebEngineScript::ApplicationWorld, 10000).value_or(QVariant());
    }
    QString StoredBody() { return StoredField(kLinksDocument, "body"); }
};
}  // namespace

TEST_F(HtmlFieldSave, APictureOfTheDiskGoesUpWithTheFieldsMask)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(u"new picture.png"_s);
    {
        QImage image(24, 12, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    ASSERT_EQ(frame->Editors().OpenDocument(0, ServerKey(kLinksDocument), DocumentKey()),
              ContentEditorSessions::Handled);
    const BusHandle editorHandle = frame->Editors().Handles().front();
    editor = frame->Editors().Find(editorHandle)->window;
    ASSERT_TRUE(editor);
    QWidget* field = XWin::DlgItem(editor, kFieldWindowId);
    ASSERT_TRUE(field);
    const QList<QWebEngineView*> views = field->findChildren<QWebEngineView*>();
    ASSERT_EQ(views.size(), 1);
    QWebEnginePage* page = views[0]->page();
    ASSERT_TRUE(WaitFor([&] { return Eval(page, u"document.designMode"_s) == QVariant(u"on"_s); }, 20000));
    // The stored anchor keeps its style; the page shows the anchor's picture.
    EXPECT_EQ(Eval(page, u"getComputedStyle(document.anchors[0]).paddingLeft"_s), QVariant(u"20px"_s));

    // A caret after "file", then the picture through the image button.
    ASSERT_EQ(Eval(page,
                   u"(function () { var a = document.querySelector('a[href=\"/files/readme.txt\"]');"
                   " var r = document.createRange(); r.setStartAfter(a); r.collapse(true);"
                   " var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true; })()"_s),
              QVariant(true));
    const ModalResponder login = ModalSeam::SetResponder({});
    ModalSeam::SetResponder([login, picture](ModalRequest& r) {
        if (r.kind == u"IDD_VELLAMOR_HTML_IMAGE")
            return ModalSeam::Pressing(
                IDOK, [picture](QDialog* d) { ModalSeam::SetControlText(d, kImageSource, picture); })(r);
        return login(r);
    });
    auto* button = qobject_cast<QAbstractButton*>(XWin::DlgItem(field, kImageButton));
    ASSERT_TRUE(button);
    button->click();
    const QString local = QUrl::fromLocalFile(picture).toString();
    EXPECT_EQ(Eval(page, u"document.querySelectorAll('img').length"_s), QVariant(2));
    EXPECT_EQ(Eval(page, u"document.querySelectorAll('img')[0].getAttribute('src')"_s), QVariant(local))
        << "a file address until the document is saved";

    server.ClearLog();
    DataStruct save = MakeCommand(u"Save");
    DataStruct saved = save;
    saved.value = -1;
    HostBus::BusSend(editorHandle, &save, &saved);
    EXPECT_EQ(saved.value, 0) << errorBoxes.join(u',').toStdString();
    EXPECT_TRUE(Actions().contains(u"uploadFile"_s)) << Actions().join(u',').toStdString();

    const QString stored = u"/pictures/830/new picture.png"_s;
    QByteArray bytes;
    server.WithStore([&](TestServer::ServerStore& s) {
        if (const TestServer::ServerStore::PlainFile* f = s.File(stored)) bytes = f->bytes;
    });
    EXPECT_FALSE(bytes.isEmpty()) << "stored under the field's mask";
    const QString body = StoredBody();
    EXPECT_TRUE(body.contains(u'"' + stored + u'"')) << body.toStdString();
    EXPECT_FALSE(body.contains(u"file:"_s)) << body.toStdString();
    EXPECT_TRUE(body.contains(u"res://vellamor.dll/anchor.bmp"_s)) << "the anchor keeps its stored style";
}

// The field's page process killed ("kill -9") while the document is open:
// the editor stays, the message stands in the page's place, a save stores
// the value the field read last, never an empty one, "Load again" shows it,
// and closing the editor gives the lock back.
TEST_F(HtmlFieldSave, AKilledPageKeepsTheFieldsLastValueAndClosingGivesTheLockBack)
{
    ASSERT_TRUE(OpenDocument(kLinksDocument));
    QWidget* field = XWin::DlgItem(editor, kFieldWindowId);
    ASSERT_TRUE(field);
    auto pageOf = [&] {
        const QList<QWebEngineView*> views = field->findChildren<QWebEngineView*>();
        return views.size() == 1 ? views[0]->page() : nullptr;
    };
    auto* ended = field->findChild<PageEndedPanel*>();
    ASSERT_NE(ended, nullptr);
    EXPECT_FALSE(ended->isVisible());
    QWebEnginePage* page = pageOf();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Eval(page, u"document.designMode"_s) == QVariant(u"on"_s); }, 20000));
    ASSERT_TRUE(DocumentLocked(server, kLinksDocument));
    Eval(page, u"document.body.insertAdjacentHTML('beforeend', '<p>Typed and saved</p>'), 1"_s);
    EXPECT_EQ(Save(), 0);
    const QString saved = StoredBody();
    ASSERT_TRUE(saved.contains(u"Typed and saved"_s)) << saved.toStdString();
    Eval(page, u"document.body.insertAdjacentHTML('beforeend', '<p>Typed after</p>'), 1"_s);

    const qint64 pid = page->renderProcessPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return ended->isVisible(); }, 10000));
    EXPECT_TRUE(ended->Text().contains(u"прочитать не удалось"_s));
    Save();
    EXPECT_EQ(StoredBody(), saved) << "the value read last, never an empty one";

    // "Load again": the kept value is the page again.
    QTest::mouseClick(ended->LoadAgainButton(), Qt::LeftButton);
    EXPECT_FALSE(ended->isVisible());
    page = pageOf();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor(
        [&] { return Eval(page, u"document.body.innerHTML.indexOf('Typed and saved') >= 0"_s) == QVariant(true); },
        20000));

    server.ClearLog();
    CloseEditor();
    EXPECT_TRUE(frame->Editors().Empty());
    EXPECT_TRUE(Actions().contains(u"unblock"_s)) << Actions().join(u',').toStdString();
    EXPECT_FALSE(DocumentLocked(server, kLinksDocument));
}
