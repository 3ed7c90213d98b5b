// The start benchmark's peer: a bare main window in a program that links Qt WebEngine (and loads it
// at start, as the program does), started and timed the same way (QUOR/ExitWhenShown.h).
#include "QUOR/ExitWhenShown.h"
#include <QApplication>
#include <QMainWindow>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ExitWhenShown::InstallIfAsked();
    // Naming the engine keeps its libraries needed ones of this program (the linker drops libraries
    // nothing names), so they are loaded at start as the program's are; the window shows no page.
    [[maybe_unused]] volatile auto keepCore = &QWebEngineProfile::defaultProfile;
    [[maybe_unused]] volatile auto keepWidgets = &QWebEngineView::forPage;
    QMainWindow window;
    window.resize(1024, 768);  // the size the program's main window starts with
    window.show();
    return app.exec();
}
