// How the program ends: through the main window's close (Exit, its close button, the icon's
// Quit), through SIGTERM and SIGHUP, and before the desktop's session manager logs the user out.
// Never because the last visible window closed: with the main window hidden in the notification
// area, a box without a parent would otherwise end the program unasked, nothing saved, nobody
// logged out.
#include "QUOR/QUORApp.h"
#include "QUOR/EndSignals.h"
#include "QUOR/MainFrame.h"
#include "bus/ProfileWrite.h"
#include "bus/ServerWait.h"
#include "xcontrols/ModalSeam.h"
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
// The answers when nobody is at the screen. Writing an editor's unsaved text to the server is
// the user's decision (others read it, it makes a version), so "save?" is answered No; a
// Cancel would keep the window open and the program with it until it is killed, its
// documents still locked. A dialog is cancelled. A plain notice is taken.
int AnswerForNobody(const ModalRequest& r)
{
    if (r.kind != QLatin1String("message")) return int(QDialog::Rejected);
    switch (r.style & MB_TYPEMASK) {
    case MB_OK: return int(IDOK);
    case MB_YESNO:
    case MB_YESNOCANCEL: return int(IDNO);
    case MB_ABORTRETRYIGNORE: return int(IDABORT);
    default: return int(IDCANCEL);
    }
}
}  // namespace

void CQUORApp::InstallProfileReporter()
{
    // Settings that cannot be written are said once: in a box while somebody is there to read
    // it, on stderr at an end nobody watches.
    ProfileWrite::SetReporter([this](const QString& file) {
        if (m_unattended) {
            std::fprintf(stderr, "QUOR: the settings could not be written to %s\n", qPrintable(file));
            return;
        }
        ModalSeam::MessageBox(
            nullptr, TranslateText(QStringLiteral("System"), QStringLiteral("settings_not_written")) + u'\n' + file,
            QStringLiteral("QUOR"), MB_OK | MB_ICONWARNING);
    });
}

void CQUORApp::InstallEnds(CMainFrame* frame)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(frame, &CMainFrame::closed, this, [this] {
        if (QCoreApplication::instance()) QCoreApplication::exit(m_exitCode);
    });
    EndSignals::Install(this, [this](int signal) {
        EndUnattended(QStringLiteral("SIG%1").arg(QString::fromLatin1(sigabbrev_np(signal))));
    });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            if (!EndForSessionLogout(manager.allowsInteraction())) manager.cancel();
            manager.release();
        });
}

void CQUORApp::EndUnattended(const QString& why)
{
    if (m_ending) return;
    m_ending = true;
    m_unattended = true;
    std::fprintf(stderr, "QUOR: %s: ending in order, nobody asked\n", qPrintable(why));
    // A responder already there (the scripted runs' log) still sees what was asked.
    ModalResponder before = ModalSeam::SetResponder({});
    ModalSeam::SetResponder([before](ModalRequest& r) {
        if (before && r.kind == QLatin1String("message")) before(r);
        return AnswerForNobody(r);
    });
    // No server keeps the program: every wait under way, on any thread, ends now as its Cancel
    // would end it, and nothing more is sent until the commands waiting lower on the stack have
    // returned.
    if (!m_abandoning) {
        m_abandoning = true;
        ServerWait::Abandon(true);
    }
    ContinueUnattendedEnd();
}

void CQUORApp::ContinueUnattendedEnd()
{
    // Windows closed from inside a dialog's or a server wait's own event loop would be gone
    // under the code that waits there: the dialogs open now are cancelled, and the end goes on
    // once the event loop is back at its own level.
    if (QThread::currentThread()->loopLevel() > 1 || ServerWait::Underway()) {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
        QTimer::singleShot(10, this, &CQUORApp::ContinueUnattendedEnd);
        return;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // The windows give their documents back and log out, each request within a short bound.
    BeginServerEnd();
    m_exitCode = 0;
    if (m_mainFrame && m_mainFrame->close()) return;  // its close ends the event loop
    // A window that still refused (a connection busy with the server): the settings are
    // written all the same and the program ends; the windows go with the main window.
    if (m_mainFrame) m_mainFrame->SaveBarState();
    if (QCoreApplication::instance()) QCoreApplication::exit(m_exitCode);
}

void CQUORApp::BeginServerEnd()
{
    if (m_abandoning) {
        m_abandoning = false;
        ServerWait::Abandon(false);
    }
    ServerWait::BeginEnd();
}

bool CQUORApp::CloseAfterTheWaits()
{
    // The window manager's close (Alt+F4, a desktop's log-out) reaches the main window inside a
    // wait for a server, and the command waiting there holds windows the close would take away:
    // the waits under way end first, as their Cancel would, and the close is asked again once
    // they have returned. Nothing is sent meanwhile, so a command that goes on after its wait
    // is not held by the next one.
    if (!ServerWait::Underway()) return false;
    if (!m_abandoning) {
        m_abandoning = true;
        ServerWait::Abandon(true);
    }
    if (!m_closeAfterWaits) {
        m_closeAfterWaits = true;
        QTimer::singleShot(10, this, &CQUORApp::CloseWhenTheWaitsHaveEnded);
    }
    return true;
}

void CQUORApp::CloseWhenTheWaitsHaveEnded()
{
    // As for an end with nobody to ask: the windows close from the event loop's own level, not
    // from inside a box the ended wait brought up (the user answers it) or another wait.
    if (QThread::currentThread()->loopLevel() > 1 || ServerWait::Underway()) {
        QTimer::singleShot(10, this, &CQUORApp::CloseWhenTheWaitsHaveEnded);
        return;
    }
    m_closeAfterWaits = false;
    if (m_ending) return;  // an unattended end took over meanwhile and lifts the hold itself
    if (m_abandoning) {
        m_abandoning = false;
        ServerWait::Abandon(false);
    }
    if (m_mainFrame) m_mainFrame->close();
}

bool CQUORApp::EndForSessionLogout(bool mayAsk)
{
    if (m_ending || !m_mainFrame) return true;
    if (!mayAsk || QThread::currentThread()->loopLevel() > 1) {
        EndUnattended(QStringLiteral("the session ends"));
        return true;
    }
    // As on Exit: unsaved editors ask; the user's Cancel keeps the program and the session.
    m_mainFrame->RestoreForQuestions();
    return m_mainFrame->close();
}
