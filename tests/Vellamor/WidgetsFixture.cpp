#include "tests/Vellamor/WidgetsFixture.h"
#include "bus/BusGlue.h"
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

// The widgets are module code: the module's name and listener.
QString ModuleName = QStringLiteral("Vellamor");
namespace {
ListenCom g_listener{QStringLiteral("Vellamor")};
}
ListenCom* BusModuleListener() { return &g_listener; }

CommandLog::CommandLog()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    setAutoFillBackground(true);
}

bool CommandLog::OnCommand(int id, int code, QWidget* control)
{
    commands.push_back({id, code, control});
    return true;
}

bool CommandLog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        keysSeen.emplace_back(watched, key);
        for (int k : answeredKeys)
            if (k == key) return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace WidgetTest {
void Pump()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void Mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, QPointF(local), target->mapToGlobal(QPointF(local)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    QCoreApplication::sendEvent(target, &e);
}

void Key(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(target, &release);
}

int CountColour(const QImage& image, const QRect& rect, QRgb colour)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) ++n;
    return n;
}
}  // namespace WidgetTest
