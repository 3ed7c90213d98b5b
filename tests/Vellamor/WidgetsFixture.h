#pragma once
// What the widget tests share: the editor module's name and listener (the
// widgets are linked as module code), a window that records the commands it
// takes and can answer keys of its children, and input as the window system
// delivers it.
#include "xcontrols/XWin.h"
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

struct Command {
    int id = 0;
    int code = 0;
    QWidget* control = nullptr;
};

// A window on the editor's background colour that takes commands.
class CommandLog : public QWidget, public XCommandTarget {
public:
    CommandLog();
    bool OnCommand(int id, int code, QWidget* control) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<Command> commands;
    // Keys this window answers when a child shows them to it first.
    std::vector<int> answeredKeys;
    std::vector<std::pair<QObject*, int>> keysSeen;
};

namespace WidgetTest {
void Pump();
// Mouse input to a widget at a point of its own, with the global position the
// window system would give.
void Mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton,
           Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier);
void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString());
// Pixels of exactly that colour in the rectangle of the image.
int CountColour(const QImage& image, const QRect& rect, QRgb colour);
}  // namespace WidgetTest
