#pragma once
// The OpenGL context every other one shares with (Qt's global share context): the web engine's
// pages and the main window's own OpenGL drawing meet through it. Qt makes it on the GUI thread
// while the application is made, where loading the OpenGL driver holds up the start; the program
// makes it on a thread of its own instead, while the GUI thread loads the modules and builds the
// main window, and puts it in place before anything draws through OpenGL.
namespace GLShareContext {
// Before the QApplication (after Qt::AA_ShareOpenGLContexts is set): a stand-in takes the place,
// so neither the application nor the web engine makes the context on the GUI thread.
void HoldBack();
// After the QApplication: starts making the context on its own thread (on the GUI thread in
// Ready() when the platform cannot make contexts on other threads). Nothing without HoldBack().
// Until Ready() the GUI thread must ask nothing of OpenGL (no QOpenGLWidget, no OpenGL window):
// the first question loads the platform's OpenGL support, which the thread does meanwhile.
void StartMaking();
// Before anything draws through OpenGL or the web engine starts: waits for the context and puts
// it in the stand-in's place. Made on the GUI thread now when StartMaking() was not called.
// Nothing without HoldBack(), and nothing the second time.
void Ready();
}  // namespace GLShareContext
