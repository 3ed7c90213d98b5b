// The profile's writes: one that cannot be written fails and is said once in
// the program's life through the reporter, whichever module's write failed
// first and however many fail after it; one that can is written and says
// nothing.
#include "bus/ProfileWrite.h"
#include "tests/support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <gtest/gtest.h>
#include <functional>

namespace {
TEST(ProfileWrite, AProfileThatCannotBeWrittenIsSaidOnceAndAWritableOneIsWritten)
{
    struct Case {
        const char* name;
        // Puts something in the way of the profile at folder/"QUOR Solutions"/"QUOR.conf".
        std::function<void(const QString& folder)> block;
    };
    const Case cases[] = {
        {"a file where its folder goes",
         [](const QString& folder) {
             QFile f(folder + QStringLiteral("/QUOR Solutions"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"a folder where its file goes",
         [](const QString& folder) { ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("QUOR Solutions/QUOR.conf"))); }},
    };
    QStringList said;
    ProfileWrite::Forget();
    ProfileWrite::SetReporter([&](const QString& file) { said << file; });
    QStringList files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = TestSupport::ScratchDir();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        c.block(folder);
        QSettings profile(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR"));
        profile.setValue(QStringLiteral("local/minimize"), QStringLiteral("on"));
        EXPECT_FALSE(ProfileWrite::Sync(profile));
        files << profile.fileName();
        ProfileWrite::SayFailure();
        ProfileWrite::SayFailure();
    }
    EXPECT_EQ(said, QStringList{files.value(0)}) << "the first failure, once";

    const QString folder = TestSupport::ScratchDir();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    {
        QSettings profile(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR"));
        profile.setValue(QStringLiteral("local/minimize"), QStringLiteral("on"));
        EXPECT_TRUE(ProfileWrite::Sync(profile));
    }
    EXPECT_EQ(
        QSettings(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR")).value(QStringLiteral("local/minimize")),
        QStringLiteral("on"));
    ProfileWrite::SayFailure();
    EXPECT_EQ(said.size(), 1);
    ProfileWrite::SetReporter({});
    ProfileWrite::Forget();
}
}  // namespace
