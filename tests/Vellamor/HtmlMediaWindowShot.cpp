// The toolbar's media block in the running editor for a reviewer: a
// logged-in connection window on the fake server opens the links demo
// document, the caret goes into its second paragraph, the media-block button
// is pressed, and the window's kind choice and record editor are answered as
// the user answers them (the note kind, a title and a text typed). The server
// renders the note into the page and the document is saved.
//   vellamor-htmlmedia-window-shot <ready file> <quit file>
// Touches the ready file once the saved editor is painted and ends when the
// quit file appears (or after 30 s); exit code 1 when the block was not
// rendered or not stored. Run under a virtual X server (screenshot.sh).
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/support/ShotReport.h"
#include "tests/Vellamor/MediaWindow.h"
#include "xcontrols/web/PageScheme.h"
#include <QAbstractButton>
#include <QFile>
#include <QPointer>
#include <cstdio>
#include <sanitizer/asan_interface.h>

using namespace FrameTest;
using namespace MediaWindow;

// Chromium's browser side runs inside this process and frees some of its
// objects through a base of another size, which AddressSanitizer would stop at.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:detect_leaks=0"; }

namespace {

class Shot : public FrameOnBus {
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop()
    {
        delete editor.data();
        frame.reset();
        TearDown();
        vellamor.reset();
    }

    // Makes and saves the block; what went wrong, or nothing.
    QString Run()
    {
        AnswerDialogs();
        GiveKindsASettingsForm(server);
        vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
        server.SetServerInfo({106, 1000, QString()});
        frame = Open();
        if (!frame) return u"no window"_s;
        ContentEditorSessions& sessions = frame->Editors();
        if (sessions.OpenDocument(0, ServerKey(kLinksDocument), DocumentKey()) != ContentEditorSessions::Handled)
            return u"not opened"_s;
        const BusHandle handle = sessions.Handles().front();
        editor = sessions.Find(handle)->window;
        editor->setWindowFlag(Qt::FramelessWindowHint);
        editor->setGeometry(0, 0, 720, 500);
        editor->show();
        QWidget* field = nullptr;
        QWebEnginePage* page = FieldPage(editor, field);
        if (!page) return u"no page"_s;
        auto* button = qobject_cast<QAbstractButton*>(XWin::DlgItem(field, kMediaButton));
        if (!button || !CaretInParagraph(page)) return u"no button or caret"_s;

        Seen seen;
        const ModalResponder login = ModalSeam::SetResponder({});
        ModalSeam::SetResponder(
            AnswerAsTheUser(login, kNoteKind, u"Say \"hi\" \\ now\nand <x> here"_s, u"Body & soul"_s, seen));
        button->click();
        ModalSeam::SetResponder(login);
        if (!seen.failures.isEmpty()) return seen.failures.join(u"; ");
        if (Eval(page, u"document.querySelectorAll('[mediablock] .note').length"_s).toInt() != 1)
            return u"not rendered"_s;
        // The caret away from the block, as after the user's next click.
        Eval(page, u"getSelection().removeAllRanges()"_s);

        DataStruct save = MakeCommand(u"Save");
        DataStruct saved = save;
        saved.value = -1;
        HostBus::BusSend(handle, &save, &saved);
        const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(kLinksDocument));
        if (!text) return u"unread"_s;
        const XmlElement record(*text);
        const XmlElement* body = record.Find(u"body"_s);
        if (!body || !body->text.contains(u"mediablock=\"860\""_s)) return u"not stored"_s;
        return QString();
    }

    std::unique_ptr<LoadedModule> vellamor;
    std::unique_ptr<CChildFrame> frame;
    QPointer<QWidget> editor;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <ready file> <quit file>\n", argv[0]);
        return 2;
    }
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    Shot shot;
    shot.Start();
    const QString failed = shot.Run();
    std::printf("%s\n", failed.isEmpty() ? "block rendered and stored" : qPrintable(failed));

    QElapsedTimer clock;
    clock.start();
    bool ready = false;
    while (clock.elapsed() < 30000 && !QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        app.processEvents(QEventLoop::AllEvents, 20);
        if (!ready && clock.elapsed() > 1000) {
            ready = ShotReport::Write(QString::fromLocal8Bit(argv[1]));
        }
    }
    shot.Stop();
    return failed.isEmpty() ? 0 : 1;
}
