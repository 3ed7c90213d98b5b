#include "QUOR/GLShareContext.h"
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>
#include <thread>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {
QOpenGLContext* g_standIn = nullptr;
QOpenGLContext* g_made = nullptr;  // written by the maker before it ends, read after joining it
QOpenGLContext* g_owned = nullptr;
std::thread g_maker;

QOpenGLContext* Make()
{
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Without a driver it stays invalid; the web engine then draws without OpenGL, as it would
    // with a context Qt failed to make.
    context->create();
    return context;
}

// At the application's end, as the web engine does with the context it makes itself.
void Release()
{
    if (g_maker.joinable()) g_maker.join();
    if (!g_owned) g_owned = g_made;
    if (qt_gl_global_share_context() == g_owned || qt_gl_global_share_context() == g_standIn)
        qt_gl_set_global_share_context(nullptr);
    delete g_owned;
    g_owned = nullptr;
    g_made = nullptr;
    delete g_standIn;
    g_standIn = nullptr;
}
}  // namespace

void GLShareContext::HoldBack()
{
    if (g_standIn || qt_gl_global_share_context()) return;
    g_standIn = new QOpenGLContext;
    qt_gl_set_global_share_context(g_standIn);
    qAddPostRoutine(Release);
}

void GLShareContext::StartMaking()
{
    if (!g_standIn || g_maker.joinable() || g_made || g_owned || !QCoreApplication::instance()) return;
    QThread* gui = QCoreApplication::instance()->thread();
    g_maker = std::thread([gui] {
        // The first question for OpenGL loads the platform's OpenGL support and the driver: the
        // slow part, done here. The GUI thread asks nothing of OpenGL before Ready().
        if (!QOpenGLContext::supportsThreadedOpenGL()) return;
        QOpenGLContext* context = Make();
        // Used from the GUI thread from now on.
        if (context->shareGroup()) context->shareGroup()->moveToThread(gui);
        context->moveToThread(gui);
        g_made = context;
    });
}

void GLShareContext::Ready()
{
    if (!g_standIn || g_owned) return;
    if (g_maker.joinable()) g_maker.join();
    g_owned = g_made ? g_made : Make();
    g_made = nullptr;
    qt_gl_set_global_share_context(g_owned);
    delete g_standIn;
    g_standIn = nullptr;
}
