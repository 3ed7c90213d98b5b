#include "Main/frame/Feedback.h"
#include "Main/MainBus.h"
#include "xcontrols/ModalSeam.h"
#include <QStatusBar>
#include <QWidget>

namespace {
QStatusBar* StatusBarOf(const QWidget* window)
{
    return window ? window->findChild<QStatusBar*>(QStringLiteral("StatusBar")) : nullptr;
}
}  // namespace

void Main::ShowStatus(QWidget* window, const QString& text)
{
    if (QStatusBar* bar = StatusBarOf(window)) bar->showMessage(text);
}

QString Main::StatusText(const QWidget* window)
{
    const QStatusBar* bar = StatusBarOf(window);
    return bar ? bar->currentMessage() : QString();
}

void Main::ShowStatusCount(QWidget* window, const QString& key, int count)
{
    // A text without its place for the number (a language file behind the
    // program) still tells it.
    const QString text = Main::GetTranslation(key);
    ShowStatus(window, text.contains(QLatin1String("%1")) ? text.arg(count) : text + u' ' + QString::number(count));
}

void Main::SayNoDocumentSelected(QWidget* window)
{
    ModalSeam::MessageBox(window, Main::GetTranslation(QStringLiteral("error_document_not_selected")),
                          window ? window->windowTitle() : QString(), MB_OK);
}
