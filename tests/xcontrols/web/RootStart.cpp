// A program that starts as the client does on a fresh machine, without the
// sandbox switch in its environment, and shows one page of the bridge:
// prints "loaded:<the page's text>" and ends with 0 when the page answered.
// Run as root, the engine's sandbox would refuse to start and end the
// program with the first page, unless the program turns it off itself.
#include "xcontrols/web/HTML.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <cstdio>

extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:intercept_tls_get_addr=0:detect_leaks=0";
}

int main(int argc, char** argv)
{
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    WebBridgeEarlyInit();
    WebBridgeEarlyInit();  // a second call adds nothing, nor says anything
    QApplication app(argc, argv);
    HTML window;
    window.resize(300, 200);
    window.show();
    bool loaded = false;
    QEventLoop loop;
    QObject::connect(window.Page(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    window.ShowHTML(QStringLiteral("<p id=p>page text</p>"));
    loop.exec();
    const std::optional<QVariant> text =
        BridgePage::Evaluate(window.Page(), QStringLiteral("document.getElementById('p').textContent"), 10000);
    if (!loaded || !text) return 2;
    std::printf("loaded:%s\n", text->toString().toUtf8().constData());
    return 0;
}
