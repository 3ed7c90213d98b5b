#pragma once
#include <QString>

namespace TestSupport {
// The build tree's bin folder (bin/QUOR, bin/DLL, bin/lib …).
QString BinDir();
// The source tree's root.
QString SourceDir();
// A fresh private scratch folder for one test, removed at process exit.
QString ScratchDir();
// Text of a file under the source tree (e.g. "tests/xml/data/reply.xml").
QString ReadSourceFile(const QString& relative);
}  // namespace TestSupport
