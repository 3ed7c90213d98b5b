// The connection session as a part on its own: what it keeps of a chosen
// connection, the secrets wiped when it closes, and its rows.
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/frame/FrameCommandTable.h"
#include "tests/Main/MainTestSupport.h"
#include "xml/XmlElement.h"
#include "bus/CommRecords.h"

namespace {
using Stage = FrameCommandTable::Stage;

class SessionPart : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        context.ownHandle = 0x4242;
        session = std::make_unique<ConnectionSession>(context);
        session->Adopt(XmlElement(QStringLiteral("<session><host>cms.example:8080</host><path>/cgi/q</path>"
                                                 "<login>ann</login><password>secret</password><id>c1</id>"
                                                 "<certfile>/ca.pem</certfile></session>")),
                       XmlElement(QStringLiteral("<settings><url>proxy:3128</url><username>pu</username>"
                                                 "<password>proxy-secret</password><useProxy>1</useProxy>"
                                                 "<socksProxy>0</socksProxy></settings>")));
    }
    FrameContext context;
    std::unique_ptr<ConnectionSession> session;
};

TEST_F(SessionPart, TheChosenConnectionGivesTheTextsAndTheDownloadsRoute)
{
    EXPECT_EQ(session->Host(), QStringLiteral("cms.example:8080"));
    EXPECT_EQ(session->Path(), QStringLiteral("/cgi/q"));
    EXPECT_EQ(session->LoginName(), QStringLiteral("ann"));
    EXPECT_EQ(session->ConnectionId(), QStringLiteral("c1"));
    const OpenSessionParams route = session->DownloadParams();
    EXPECT_EQ(route.host, QStringLiteral("cms.example:8080"));
    EXPECT_EQ(route.proxyHost, QStringLiteral("proxy:3128"));
    EXPECT_EQ(route.proxyUser, QStringLiteral("pu"));
    EXPECT_EQ(route.proxyPassword, QStringLiteral("proxy-secret"));
    EXPECT_EQ(route.useProxy, 1);
    EXPECT_EQ(route.trustedCertFile, QStringLiteral("/ca.pem"));
    EXPECT_TRUE(session->LoginDone()) << "a connection was chosen: no second login";
    EXPECT_FALSE(session->LoginFailed());
}

TEST_F(SessionPart, ClosingWipesEverySecretAndKeepsTheRest)
{
    ASSERT_EQ(session->Password(), QStringLiteral("secret"));
    session->Close();
    EXPECT_TRUE(session->Password().isEmpty());
    EXPECT_TRUE(session->ProxyPassword().isEmpty());
    EXPECT_TRUE(session->Connection().ChildText(QStringLiteral("password")).isEmpty());
    EXPECT_TRUE(session->Proxy().ChildText(QStringLiteral("password")).isEmpty());
    EXPECT_TRUE(session->DownloadParams().proxyPassword.isEmpty());
    EXPECT_EQ(session->LoginName(), QStringLiteral("ann"));
    EXPECT_EQ(session->Connection().ChildText(QStringLiteral("host")), QStringLiteral("cms.example:8080"));
    EXPECT_EQ(session->Handle(), 0u);
}

TEST_F(SessionPart, AClosedSessionIsForgottenAndReported)
{
    std::vector<BusHandle> heard;
    session->SetSessionClosed([&](BusHandle h) { heard.push_back(h); });
    session->Close();
    EXPECT_TRUE(heard.empty()) << "without a session nothing was closed";
    BusHandle other = 0x77000001;  // no such receiver: the close reaches nobody
    session->CloseServerSession(&other, /*logout=*/false);
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(heard, std::vector<BusHandle>{0x77000001});
}

TEST_F(SessionPart, ItsRowsAnswerFromWhatItKeeps)
{
    FrameCommandTable table;
    session->Register(table);
    struct Row {
        Stage stage;
        const char16_t* name;
    };
    for (const Row& r : {Row{Stage::Receiver, u"GetCapabilities"}, Row{Stage::Receiver, u"VellamorExecuteScript"},
                         Row{Stage::Receiver, u"GetPreviewPath"}, Row{Stage::FrameList, u"GetServerVersion"},
                         Row{Stage::FrameList, u"GetUserRights"}})
        EXPECT_TRUE(table.HasBus(r.stage, r.name)) << QString::fromUtf16(r.name).toStdString();
    EXPECT_EQ(table.BusNames(Stage::Receiver).size() + table.BusNames(Stage::FrameList).size(), 5u);

    DataStruct in = MakeCommand(u"GetServerVersion");
    in.key.id = 9;
    DataStruct out = MakeCommand(u"x");
    out.value = -1;
    int result = 0;
    ASSERT_TRUE(table.RunBus(Stage::FrameList, in, &out, result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.value, 0) << "before a login";
    EXPECT_EQ(out.key.id, 9) << "reply = in";

    // Without a session a script goes nowhere and keeps its text.
    QString script = QStringLiteral("<root/>");
    in = MakeCommand(u"VellamorExecuteScript");
    in.payload = &script;
    out.value = -1;
    ASSERT_TRUE(table.RunBus(Stage::Receiver, in, &out, result));
    EXPECT_EQ(out.value, 0);
    EXPECT_EQ(script, QStringLiteral("<root/>"));
}

}  // namespace
