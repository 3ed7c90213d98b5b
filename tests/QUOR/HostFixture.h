#pragma once
// Shared helpers of the host's tests: private per-process folders for the
// temporary folder, the runtime folder and the profile; scripted message
// boxes; fixture modules copied into a program folder.
#include "xcontrols/ModalSeam.h"
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace HostTest {
// A new private (0700) scratch folder.
QString PrivateDir();
// A program folder with an empty "DLL" folder.
QString NewProgramFolder();
// Copies the fixture library <name>.so into folder/DLL.
void InstallFixture(const QString& programFolder, const QString& name);
// Writes text as a UTF-16 little-endian file with a byte-order mark.
void WriteUtf16(const QString& path, const QString& text);
QStringList ReadLines(const QString& path);
// The message boxes shown since the test began, as "caption|text".
QStringList Boxes();
}  // namespace HostTest

// Every test of the host answers boxes with their first button and starts
// from an empty bus.
class HostTestBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
