// The QUOR program: the application, the host object "System", the event loop.
#include "xcontrols/ModalSeam.h"
#include "xcontrols/PopupKeys.h"
#include "xcontrols/ScreenFit.h"
#include "QUOR/MainFrame.h"
#include "xcontrols/web/PageScheme.h"
#include "QUOR/QUORApp.h"
#include "QUOR/CrashReport.h"
#include "QUOR/KeyboardStyle.h"
#include "QUOR/ExitWhenShown.h"
#include <QApplication>
#include <QByteArray>
#include <QByteArrayList>
#include <QDialog>
#include <QFileInfo>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Whether the platform Qt is to start (-platform, else QT_QPA_PLATFORM: a
// list of names tried in turn, each with its own options after ':'; none
// named: the desktop's own, Wayland or X11) can show windows here. X11 needs
// DISPLAY; Wayland WAYLAND_DISPLAY or WAYLAND_SOCKET, else the compositor's
// default socket "wayland-0" in XDG_RUNTIME_DIR. Other platforms (offscreen,
// a frame buffer, VNC) need no display of the desktop.
bool DisplayReachable(int argc, char** argv)
{
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platforms = argv[i + 1];
    const bool x11 = !qgetenv("DISPLAY").isEmpty();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const bool wayland = !qgetenv("WAYLAND_DISPLAY").isEmpty() || !qgetenv("WAYLAND_SOCKET").isEmpty() ||
                         (!runtime.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(runtime) + "/wayland-0"));
    if (platforms.trimmed().isEmpty()) return x11 || wayland;
    for (const QByteArray& entry : platforms.split(';')) {
        const QByteArray name = entry.split(':').first().trimmed();
        if (name.isEmpty()) continue;
        if (name == "xcb") {
            if (x11) return true;
        } else if (name.startsWith("wayland")) {
            if (wayland) return true;
        } else {
            return true;
        }
    }
    return false;
}

// Until the application stands, Qt's fatal message (no platform could start:
// a display that does not answer, a plug-in missing) ends the program with
// its words and status 1: a desktop that is not there is no crash.
QtMessageHandler g_startHandler = nullptr;

void StartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_startHandler)
            g_startHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    std::fprintf(stderr, "%s\nQUOR: the program cannot show its windows and ends.\n", qPrintable(message));
    std::fflush(stderr);
    std::_Exit(1);
}

// QUOR_MODAL_LOG=<file>: message boxes and dialogs are not shown but appended
// to that file ("caption<TAB>text" per line) and answered with their default
// (OK, else Cancel/No); for scripted runs without a person at the screen.
void InstallModalLog()
{
    const QByteArray path = qgetenv("QUOR_MODAL_LOG");
    if (path.isEmpty()) return;
    ModalSeam::SetResponder([path](ModalRequest& r) {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            QString line = r.caption + u'\t' + r.text;
            line.replace(u'\n', QStringLiteral("\\n"));
            const QByteArray bytes = line.toUtf8() + '\n';
            [[maybe_unused]] const ssize_t n = ::write(fd, bytes.constData(), size_t(bytes.size()));
            ::close(fd);
        }
        if (r.kind != QLatin1String("message")) return int(QDialog::Rejected);
        switch (r.style & MB_TYPEMASK) {
        case MB_OK: return int(IDOK);
        case MB_YESNO: return int(IDNO);
        default: return int(IDCANCEL);
        }
    });
}
}  // namespace

int main(int argc, char** argv)
{
    // First, so a crash anywhere after leaves a report.
    CrashReport::Install();
    if (!DisplayReachable(argc, argv)) {
        std::fprintf(stderr,
                     "QUOR: no desktop to show the windows on: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) "
                     "is set. Start QUOR in a desktop session.\n");
        return 1;
    }
    // Modules show web pages; their scheme and the way they are drawn are set only before the
    // application exists.
    WebBridgeEarlyInit();
    g_startHandler = qInstallMessageHandler(StartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_startHandler);
    // The program ends through its own order (CQUORApp), never because a box closed last while
    // the main window is hidden in the notification area.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop matches the windows to quor.desktop (name and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("quor"));
    QApplication::setWindowIcon(CMainFrame::AppIcon());
    // The desktop's style (or the one chosen with -style), with the keyboard's signs.
    QApplication::setStyle(new CKeyboardStyle(QStyleFactory::create(QApplication::style()->name())));
    // No window opens larger than the screen or outside it.
    ScreenFit::Install();
    // A key that closes a drop-down or a menu does nothing more in the window beneath.
    PopupKeys::Install();
    InstallModalLog();
    ExitWhenShown::InstallIfAsked();
    CQUORApp quor;  // freed before the application: modules unloaded, temporary folder emptied
    if (!quor.InitInstance(QCoreApplication::arguments())) return quor.ExitCode();
    const int code = app.exec();
    quor.ExitInstance();
    return code;
}
