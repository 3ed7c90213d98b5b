#pragma once
// What a picture shows, read from the widget tree at the moment the picture
// is taken, so that tests/support/screenshot.sh can check the picture shows
// what it should (a window of the expected size, the expected texts on it)
// rather than only that a file was written.
//
// The report is plain text, one line per item, fields separated by tabs:
//   window <x> <y> <width> <height> <class> <title>   each visible top-level window
//   text <class> <text>                               each text a visible widget shows
#include <QString>

class QWidget;

namespace ShotReport {
// The report of every visible top-level window (menus and pop-ups too).
QString Describe();
// The report of one window and what it shows, visible or not (a widget
// grabbed off screen).
QString DescribeWindow(QWidget* window);
// Writes Describe() (or DescribeWindow(window)) to path; false when it cannot.
bool Write(const QString& path, QWidget* window = nullptr);
// Writes the report beside a picture: <picture>.widgets.
bool WriteBeside(const QString& picture, QWidget* window = nullptr);
// Writes a report taken earlier (the window is gone) beside a picture.
bool WriteBeside(const QString& picture, const QString& report);
}  // namespace ShotReport
