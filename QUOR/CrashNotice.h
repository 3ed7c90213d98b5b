#pragma once
// At start the program tells once that a crash report was written and where:
// the newest report in the crash folder that was not told yet (its name is
// kept in the folder's file "told" afterwards).
#include <QString>
#include <functional>

namespace CrashNotice {
// The newest report of folder not told yet (full path), and marks it told;
// empty when there is none, or the folder is a link or not the user's own.
QString TakeNewReport(const QString& folder);
// Shows the message box "crash_report_written" with the path when there is
// such a report in CrashReport::Folder().
void ShowOnce(const std::function<QString(const QString&)>& translate);
}  // namespace CrashNotice
