// How the window's login takes the Communicator's answer to "Login", with a
// stand-in Communicator that answers it with a given status: a refusal is
// shown, a cancel and a skipped login (another login of the session was
// running) are not; none of them leaves a window.
#include "tests/Main/frame/FrameTestSupport.h"
#include "bus/CommRecords.h"
#include "bus/Catcher.h"

using namespace FrameTest;

namespace {

struct StandInCommunicator : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        auto* reply = static_cast<DataStruct*>(out);
        commands << in->Command();
        if (in->Is(u"OpenSession")) {
            if (reply) reply->handle = HostBus::BusFind(u"Communicator");
            return 1;
        }
        if (in->Is(u"Login")) {
            if (auto* params = static_cast<LoginParams*>(in->payload); params && params->statusText)
                *params->statusText = QStringLiteral("refused here");
            if (reply) reply->value = loginStatus;
            return 1;
        }
        return 1;
    }
    int loginStatus = 1;
    QStringList commands;
};

class LoginStatusTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        SetUpWith(Modules{false, true, true});
        HostBus::BusRegister(u"Communicator", &communicatorStandIn);
    }
    StandInCommunicator communicatorStandIn;
};

TEST_F(LoginStatusTest, OnlyARefusalIsShownAndNoneLeavesAWindow)
{
    struct Case {
        const char* name;
        int status;
        QStringList boxes;
    };
    // clang-format off
    const Case cases[] = {
        {"already running", CommStatus::LoginAlreadyRunning, {}},
        {"cancelled", CommStatus::LoginCancelled, {}},
        {"refused", -2, {QStringLiteral("error_connection|refused here")}},
        {"no status", CommStatus::NoStatus, {QStringLiteral("error_connection|refused here")}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errorBoxes.clear();
        communicatorStandIn.commands.clear();
        communicatorStandIn.loginStatus = c.status;
        AnswerDialogs();
        EXPECT_FALSE(Open());
        EXPECT_EQ(errorBoxes, c.boxes);
        EXPECT_TRUE(communicatorStandIn.commands.contains(QStringLiteral("Login")));
        // The session opened for the login is closed again, without logging out.
        EXPECT_EQ(communicatorStandIn.commands.count(QStringLiteral("CloseSession")), 1);
    }
}

}  // namespace
