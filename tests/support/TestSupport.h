#pragma once
#include <QString>
#include <functional>

namespace TestSupport {
// The build tree's bin folder (bin/QUOR, bin/DLL, bin/lib …).
QString BinDir();
// The source tree's root.
QString SourceDir();
// A fresh private scratch folder for one test, removed at process exit.
QString ScratchDir();
// Text of a file under the source tree (e.g. "tests/xml/data/reply.xml").
QString ReadSourceFile(const QString& relative);

// Runs the thread's events until done() holds or ms pass; says whether it
// holds. Between events the thread sleeps in its event dispatcher, woken every
// few milliseconds to ask done() again, since another thread can make it true
// without posting anything. A wait that polls instead keeps a core busy, and
// with many tests at once on few cores it takes that time from the code and
// the fake server it waits for.
bool WaitUntil(const std::function<bool()>& done, int ms);
// Runs the thread's events for ms, sleeping between them.
void ServeEventsFor(int ms);
}  // namespace TestSupport
