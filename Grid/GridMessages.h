#pragma once
// What a grid window tells the widget it sits in. Each message is posted as
// an event to the grid's parent widget and handled there later, in the event
// loop, never inside the grid's own call. The event types are fixed numbers so
// that every module recognises them.
#include <QEvent>
#include <QtGlobal>

namespace GridMessage {
inline constexpr int kUser = 0x400;
// After every change of the current cell. wParam: the grid widget.
inline constexpr int kCurrentCellChanged = kUser + 901;  // 1925
// After a column was resized by dragging. wParam: the grid widget.
inline constexpr int kColumnResized = kUser + 902;  // 1926
// After a cell edit was committed. wParam: data column, lParam: data row.
inline constexpr int kCellEdited = kUser + 903;  // 1927
// The number of rows a view shows changed. wParam: the grid widget, lParam: the count.
inline constexpr int kRowCountChanged = kUser + 904;  // 1928

inline constexpr QEvent::Type EventType(int message) { return QEvent::Type(QEvent::User + message); }
}  // namespace GridMessage

class GridMessageEvent : public QEvent {
public:
    GridMessageEvent(int msg, quintptr wp, qintptr lp)
        : QEvent(GridMessage::EventType(msg)), message(msg), wParam(wp), lParam(lp)
    {}
    // The message number when the event is one of the grid's, else 0.
    static int MessageOf(const QEvent* e)
    {
        const int t = int(e->type()) - int(QEvent::User);
        return (t >= GridMessage::kCurrentCellChanged && t <= GridMessage::kRowCountChanged) ? t : 0;
    }

    int message;
    quintptr wParam;
    qintptr lParam;
};
