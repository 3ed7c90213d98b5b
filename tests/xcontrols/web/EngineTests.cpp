// What holds for every page window whatever its page does: WebRTC reaches
// no host (against a STUN/TURN listener on UDP and TCP on a port of its own,
// from the page and every kind of frame it makes), a page whose
// process is killed leaves a message and a way to load it again, and the
// program started as root shows pages (the engine without its sandbox, said
// once).
#include "tests/support/WebRtcProbe.h"
#include "tests/xcontrols/web/WebTestSupport.h"
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

// Waits for the probe page's report in its title.
QString ProbeResult(QWebEnginePage* page)
{
    WaitFor([&] { return page->title().startsWith(u"probed:"); }, 30000);
    return page->title();
}

TEST_F(PageTest, WebRtcReachesNoHostFromAPage)
{
    RtcListener host;
    ASSERT_NE(host.Port(), 0);
    ASSERT_TRUE(Show(WebRtcProbe::Page(host.Port())));
    // Every road gives the page a peer connection: what keeps it in is below
    // any script, so no frame the parser makes gets around it.
    const QString roads = ProbeResult(html->Page());
    EXPECT_TRUE(WebRtcProbe::EveryRoadMadeAConnection(roads)) << roads.toStdString();
    // A world no script of the program ever touches: the same.
    const auto bare = BridgePage::Evaluate(html->Page(),
                                           QStringLiteral("var made = new RTCPeerConnection({iceServers: [{urls: "
                                                          "'turn:127.0.0.1:%1?transport=tcp', username: 'u', "
                                                          "credential: 'p'}]}); made.createDataChannel('x');"
                                                          "made.createOffer().then(function (o) {"
                                                          " return made.setLocalDescription(o); }); 'made'")
                                               .arg(host.Port()),
                                           77, 10000);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->toString(), QStringLiteral("made"));
    Spin(3000);
    EXPECT_EQ(host.udp->received, 0);
    EXPECT_EQ(host.connections, 0);
}

// The page's render process, killed as "kill -9" would.
bool KillPageProcess(QWebEnginePage* page)
{
    const qint64 pid = page->renderProcessPid();
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

TEST_F(PageTest, AKilledPageLeavesAMessageAndLoadsAgain)
{
    html->show();
    HTML other(nullptr, &HostBus::BusSend);
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(LoadBy(other.Page(), [&] { other.ShowHTML(QStringLiteral("<p id=p>other</p>")); }));
    ASSERT_TRUE(Show(QStringLiteral("<p id=p>first</p><script>window.count = 1;</script>")));
    QSignalSpy ended(html.get(), &CWebBrowser2::pageEnded);
    ASSERT_TRUE(KillPageProcess(html->Page()));
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_TRUE(html->PageEnded());
    EXPECT_TRUE(html->EndedPanel()->isVisible());
    EXPECT_FALSE(html->WebControl()->isVisible());
    EXPECT_FALSE(html->EndedText().isEmpty());
    // The other window's page lives in a process of its own and stays.
    if (other.Page()->renderProcessPid() != html->Page()->renderProcessPid()) {
        EXPECT_FALSE(other.PageEnded());
        EXPECT_EQ(::Eval(other.Page(), QStringLiteral("document.getElementById('p').textContent")).toString(),
                  QStringLiteral("other"));
    }
    // "Load again" brings the page back, with its bridge.
    QSignalSpy loaded(html->Page(), &QWebEnginePage::loadFinished);
    QTest::mouseClick(html->LoadAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(html->PageEnded());
    EXPECT_TRUE(html->WebControl()->isVisible());
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('p').textContent")).toString(), QStringLiteral("first"));
    EXPECT_EQ(Eval(QStringLiteral("typeof quor.GetHost")).toString(), QStringLiteral("function"));
}

TEST(EngineStart, AsRootThePagesShowWithoutTheSandboxSaidOnce)
{
    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    start.setProcessEnvironment(env);
    start.start(QCoreApplication::applicationDirPath() + QStringLiteral("/web_root_start"), {});
    ASSERT_TRUE(start.waitForFinished(90000));
    const QString out = QString::fromUtf8(start.readAllStandardOutput());
    const QString err = QString::fromUtf8(start.readAllStandardError());
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("loaded:page text"))) << out.toStdString();
    const qsizetype said = err.count(QStringLiteral("without the web engine's sandbox"));
    EXPECT_EQ(said, ::geteuid() == 0 ? 1 : 0) << err.toStdString();
}

}  // namespace
