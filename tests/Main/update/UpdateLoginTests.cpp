// The update check as the connection window's login runs it: a declined
// build is stored and not offered again; an accepted update ends the login
// without a window and without a request to the content server.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/update/UpdateTestSupport.h"
#include "Main/update/UpdateRequest.h"
#include <sys/stat.h>

using namespace FrameTest;
using namespace UpdateTest;

namespace {

class UpdateLoginTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        const QString tmp = TestSupport::ScratchDir();
        ::chmod(QFile::encodeName(tmp).constData(), 0700);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        ASSERT_TRUE(update.Start());
        Release release;
        release.versionFile = release.manifestBuild = 1801;
        release.files = {{QStringLiteral("DLL/Probe.so"), "new probe"}};
        update.Publish(release, key);
        settings = {update.server->Host(), key.PublicPem(), update.cert.certFile, ProgramFolder()};
        system->revision = 1800;
        ConnectionSession::SetClientUpdateCheck([this](int known, int& declined, const XmlElement&) {
            return Main::Update::CheckForUpdate(&declined, &known, OpenSessionParams(), settings);
        });
        ModalSeam::SetResponder([this](ModalRequest& r) {
            if (r.kind == kConnections) return ModalSeam::PressButton(r.dialog, IDOK);
            if (r.kind == kLoginDialog) {
                ModalSeam::SetControlText(r.dialog, kLoginPassword, QStringLiteral("admin"));
                return ModalSeam::PressButton(r.dialog, IDOK);
            }
            if (r.kind == QLatin1String("IDD_MAIN_UPDATE")) {
                ++asked;
                ModalSeam::SetControlCheck(r.dialog, UpdateRequest::kDontAskAgainId, tick);
                return ModalSeam::PressButton(r.dialog, yes ? IDOK : IDCANCEL);
            }
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        FrameOnBus::TearDown();
        update.server->Stop();
    }

    UpdateHost update;
    SigningKey key;
    Main::Update::UpdateSettings settings;
    bool yes = false;
    bool tick = false;
    int asked = 0;
};

TEST_F(UpdateLoginTest, ABuildDeclinedForGoodIsStoredAndNotOfferedAgain)
{
    tick = true;
    {
        const auto frame = Open();
        ASSERT_TRUE(frame) << "declining lets the login go on";
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Main::LocalDataGetValue(LocalDataStore::kLocalData, QStringLiteral("remoteVersion")),
              QStringLiteral("1801"));
    const auto again = Open();
    ASSERT_TRUE(again);
    EXPECT_EQ(asked, 1) << "the same build is not offered again";
}

TEST_F(UpdateLoginTest, ABuildDeclinedWithoutTheBoxIsOfferedAtTheNextLogin)
{
    {
        const auto frame = Open();
        ASSERT_TRUE(frame);
    }
    const auto again = Open();
    ASSERT_TRUE(again);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Main::LocalDataGetValue(LocalDataStore::kLocalData, QStringLiteral("remoteVersion")),
              QStringLiteral("0"));
}

// The host records the build of an update it applied and answers
// "GetRevision" with it (tests/QUOR): the next login compares the offered
// build with the installed one and offers nothing.
TEST_F(UpdateLoginTest, AnAppliedUpdateIsNotOfferedAtTheNextLogin)
{
    yes = true;
    EXPECT_FALSE(Open());
    ASSERT_EQ(asked, 1);
    EXPECT_EQ(system->handedBuild, 1801) << "the build goes along with the files";
    system->revision = system->handedBuild;  // applied
    update.server->ClearLog();
    const auto again = Open();
    ASSERT_TRUE(again) << "no update: the login goes on";
    EXPECT_EQ(asked, 1) << "the installed build is not offered again";
    EXPECT_EQ(update.Paths(), QStringList{Main::Update::kVersionPath}) << "nothing downloaded";
}

TEST_F(UpdateLoginTest, AnAcceptedUpdateEndsTheLoginWithoutAWindowAndWithoutTheServer)
{
    yes = true;
    EXPECT_FALSE(Open());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Requests(), 0) << "no session to the content server";
    EXPECT_TRUE(system->commands.contains(QStringLiteral("ClientUpdate")));
    EXPECT_TRUE(update.Paths().contains(QStringLiteral("/DLL/Probe.so")));
}
}  // namespace
