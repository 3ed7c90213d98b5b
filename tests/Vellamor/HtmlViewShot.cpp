// The HTML view field in the running editor for a reviewer: a logged-in
// connection window on the fake server opens the demo document, whose view
// field shows the server's page; words are typed into the page's input with
// the keyboard and the document is saved, and the server must then hold them.
//   vellamor-htmlview-shot <ready file> <quit file>
// Touches the ready file once the saved editor is painted and ends when the
// quit file appears (or after 30 s); exit code 1 when the server did not get
// the typed text. Run under a virtual X server (screenshot.sh).
#include "Main/model/tree/FolderNode.h"
#include "tests/support/ShotReport.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/PageScheme.h"
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QWebEngineView>
#include <cstdio>
#include <sanitizer/asan_interface.h>

using namespace FrameTest;
using namespace Qt::StringLiterals;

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

    // Opens the demo document and types into its page; the stored note.
    QString Run()
    {
        AnswerDialogs();
        vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
        server.SetServerInfo({106, 1000, QString()});
        frame = Open();
        if (!frame) return u"<no window>"_s;
        ContentEditorSessions& sessions = frame->Editors();
        if (sessions.OpenDocument(0, ServerKey(630), DocumentKey()) != ContentEditorSessions::Handled)
            return u"<not opened>"_s;
        const BusHandle handle = sessions.Handles().front();
        editor = sessions.Find(handle)->window;
        editor->setWindowFlag(Qt::FramelessWindowHint);
        editor->setGeometry(0, 0, 720, 500);
        editor->show();
        QWebEngineView* view = editor->findChildren<QWebEngineView*>().value(0);
        if (!view) return u"<no page>"_s;
        QWebEnginePage* page = view->page();
        auto eval = [&](const QString& code) { return BridgePage::Evaluate(page, code, 10000).value_or(QVariant()); };
        if (!WaitFor([&] { return eval(u"typeof note === 'object' && note.value"_s) != QVariant(false); }, 20000))
            return u"<page not loaded>"_s;

        // A click at the end of the input, then keys, as a user would.
        const QVariantList box = eval(
                                     u"(function () { var r = note.getBoundingClientRect();"
                                     " return [r.right - 4, r.top + r.height / 2]; })()"_s)
                                     .toList();
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        const QPoint at(box.value(0).toInt(), box.value(1).toInt());
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        WaitFor([&] { return eval(u"document.activeElement === note"_s) == QVariant(true); });
        QTest::keyClick(target, Qt::Key_End);
        QTest::keyClicks(target, u", typed in the page"_s);
        WaitFor([&] { return eval(u"note.value"_s).toString().endsWith(u"typed in the page"_s); });

        DataStruct save = MakeCommand(u"Save");
        DataStruct saved = save;
        saved.value = -1;
        HostBus::BusSend(handle, &save, &saved);
        const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(630));
        if (!text) return u"<unread>"_s;
        return XmlElement(*text).ChildText(u"note", u"<missing>"_s);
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
    const QString stored = shot.Run();
    std::printf("stored note: %s\n", qPrintable(stored));
    const bool ok = stored == u"Hello from the server, typed in the page"_s;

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
    return ok ? 0 : 1;
}
