#include "CommGui.h"
#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace CommGui {
namespace {
QApplication* GuiApp() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

void OnGui(void (*fn)())
{
    QApplication* app = GuiApp();
    if (!app) return;
    if (QThread::currentThread() == app->thread()) fn();
    else QMetaObject::invokeMethod(app, fn, Qt::QueuedConnection);
}
}  // namespace

bool OnGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

WaitCursor::WaitCursor(bool show)
{
    if (!show || !GuiApp()) return;
    m_active = true;
    OnGui([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
}

WaitCursor::~WaitCursor() { End(); }

void WaitCursor::End()
{
    if (!m_active) return;
    m_active = false;
    OnGui([] { QApplication::restoreOverrideCursor(); });
}

void ServeWorkers(std::chrono::milliseconds budget)
{
    if (!OnGuiThread()) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(budget.count()));
}
}  // namespace CommGui
