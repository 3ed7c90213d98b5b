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
#include <QDialog>
#include <QStyleFactory>
#include <fcntl.h>
#include <unistd.h>

namespace {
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
    // Modules show web pages; their scheme and the way they are drawn are set only before the
    // application exists.
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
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
