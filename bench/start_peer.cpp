// The start benchmark's peer: a bare main window in a program that links Qt WebEngine (and loads it
// at start, as the program does), started and timed the same way (QUOR/ExitWhenShown.h). It sets up
// the engine as the program does before its application exists, and nothing more: pages drawn in
// software, and a share context that is never made in OpenGL's place, so neither loads the OpenGL
// driver at start (the engine would make that context while the application is made).
#include "QUOR/ExitWhenShown.h"
#include <QApplication>
#include <QMainWindow>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineProfile>
#include <QWebEngineView>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    auto* placeHolder = new QOpenGLContext;
    qt_gl_set_global_share_context(placeHolder);
    QApplication app(argc, argv);
    ExitWhenShown::InstallIfAsked();
    // Naming the engine keeps its libraries needed ones of this program (the linker drops libraries
    // nothing names), so they are loaded at start as the program's are; the window shows no page.
    [[maybe_unused]] volatile auto keepCore = &QWebEngineProfile::defaultProfile;
    [[maybe_unused]] volatile auto keepWidgets = &QWebEngineView::forPage;
    QMainWindow window;
    window.resize(1024, 768);  // the size the program's main window starts with
    window.show();
    const int code = app.exec();
    qt_gl_set_global_share_context(nullptr);
    delete placeHolder;  // before the application goes
    return code;
}
