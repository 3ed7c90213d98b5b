// The bridge answers only the main frame of pages the program loaded itself.
#include "tests/xcontrols/web/WebTestSupport.h"
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {
// What a frame or a foreign page finds and gets: whether it has the bridge, and
// the answers to a guessed marker and to the page's real marker (as if it leaked).
QString ProbeScript(const QString& leakedMarker)
{
    return QStringLiteral(
               "(function () {"
               "  var r = [typeof window.quor, typeof (window.external && window.external.GetHost)];"
               "  r.push(String(prompt('quor-bridge:0123456789abcdef0123456789abcdef',"
               "                       '{\"c\":\"call\",\"n\":\"GetHost\",\"a\":[]}')));"
               "  r.push(String(prompt('%1', '{\"c\":\"call\",\"n\":\"OpenDocument\",\"a\":[\"1\"]}')));"
               "  return r.join(',');"
               "})()")
        .arg(leakedMarker);
}
const QString kRefused = QStringLiteral("undefined,undefined,null,null");

class Safety : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        owner.answers[QStringLiteral("GetHost")] = QStringLiteral("server.example");
        owner.answers[QStringLiteral("OpenDocument")] = QStringLiteral("ok");
        ASSERT_TRUE(server.isListening());
        html->SetServer(server.Host());
    }
    // The leaked marker really is the bridge's: the page the program loaded gets answers with it.
    void ExpectMarkerWorksInOwnPage()
    {
        EXPECT_EQ(
            Eval(QStringLiteral("prompt('%1', '{\"c\":\"call\",\"n\":\"GetHost\",\"a\":[]}')").arg(LeakedMarker()))
                .toString(),
            QStringLiteral("sserver.example"));
        owner.texts.clear();
    }
    LocalHttpServer server;
};

TEST_F(Safety, FramesGetNoBridgeAndTheirCallsAreRefused)
{
    ASSERT_TRUE(Show(QStringLiteral("<html><body></body></html>")));
    const QString marker = LeakedMarker();
    ASSERT_FALSE(marker.isEmpty());
    ExpectMarkerWorksInOwnPage();

    // Each frame posts what it found to the page.
    const QString report = QStringLiteral("<script>parent.postMessage(%1, '*');</script>");
    server.pages[QStringLiteral("/frame.html")] =
        QStringLiteral("<html><body>%1</body></html>").arg(report.arg(ProbeScript(marker))).toUtf8();
    QString sameOrigin = report.arg(ProbeScript(QStringLiteral("quor-bridge:guessed")));
    sameOrigin.replace(u'"', QStringLiteral("&quot;"));
    ASSERT_TRUE(Show(QStringLiteral("<html><head><script>"
                                    "window.reports = [];"
                                    "window.addEventListener('message', function (e) { reports.push(e.data); });"
                                    "</script></head><body>"
                                    "<iframe srcdoc=\"%1\"></iframe>"
                                    "<iframe src=\"%2\"></iframe>"
                                    "</body></html>")
                         .arg(sameOrigin, server.Url(QStringLiteral("/frame.html")).toString())));
    ASSERT_TRUE(WaitFor([&] { return Eval(QStringLiteral("reports.length")).toInt() == 2; }));
    const QStringList reports = Eval(QStringLiteral("reports")).toStringList();
    EXPECT_EQ(reports, (QStringList{kRefused, kRefused}));
    EXPECT_EQ(server.requested, QStringList{QStringLiteral("/frame.html")});
    EXPECT_TRUE(owner.texts.isEmpty());
    EXPECT_TRUE(ModalSeam::Shown().isEmpty()) << "a refused call shows nothing";
    // The page itself still has its bridge.
    EXPECT_EQ(Eval(QStringLiteral("quor.GetHost()")).toString(), QStringLiteral("server.example"));
}

// Each page window's documents have an origin of their own: a page of one
// connection's window cannot read what a page of another stored, and the
// window's next page keeps what its last one stored.
TEST_F(Safety, EachWindowsPagesHaveAnOriginOfTheirOwn)
{
    HTML other(nullptr, &HostBus::BusSend);
    other.SetOwner(ownerHandle);
    const QString page = QStringLiteral("<html><body></body></html>");
    ASSERT_TRUE(Show(page));
    ASSERT_TRUE(LoadBy(other.Page(), [&] { other.ShowHTML(page); }));
    const std::string origin = Eval(QStringLiteral("location.origin")).toString().toStdString();
    EXPECT_EQ(origin.rfind("quor-page://", 0), 0u) << origin;
    EXPECT_NE(::Eval(other.Page(), QStringLiteral("location.origin")).toString().toStdString(), origin);

    const QString store = QStringLiteral("localStorage.setItem('%1', 'yes'); String(localStorage.getItem('%1'))");
    const QString read =
        QStringLiteral("[localStorage.getItem('mine'), localStorage.getItem('other')].map(String).join()");
    EXPECT_EQ(Eval(store.arg(QStringLiteral("mine"))).toString(), QStringLiteral("yes"));
    EXPECT_EQ(::Eval(other.Page(), store.arg(QStringLiteral("other"))).toString(), QStringLiteral("yes"));
    EXPECT_EQ(Eval(read).toString(), QStringLiteral("yes,null"));
    EXPECT_EQ(::Eval(other.Page(), read).toString(), QStringLiteral("null,yes"));

    ASSERT_TRUE(Show(QStringLiteral("<html><body>next</body></html>")));
    EXPECT_EQ(Eval(QStringLiteral("location.origin")).toString().toStdString(), origin);
    EXPECT_EQ(Eval(read).toString(), QStringLiteral("yes,null"));
    // Both keep their bridge.
    EXPECT_EQ(Eval(QStringLiteral("quor.GetHost()")).toString(), QStringLiteral("server.example"));
    EXPECT_EQ(::Eval(other.Page(), QStringLiteral("quor.GetHost()")).toString(), QStringLiteral("server.example"));
}

struct ForeignCase {
    const char* what;
    bool startOnServer;  // the program loaded a server page (else its own HTML)
    const char* foreignHost;
    bool reachable;  // the window's server (else another host: the window refuses to go there)
};
void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.what; }

class ForeignPages : public Safety, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignPages, APageOfAnotherOriginReachedByNavigationGetsNoBridge)
{
    const ForeignCase& c = GetParam();
    server.pages[QStringLiteral("/own.html")] = "<html><body>own</body></html>";
    server.pages[QStringLiteral("/foreign.html")] = "<html><body>foreign</body></html>";
    if (c.startOnServer)
        ASSERT_TRUE(Load(server.Url(QStringLiteral("/own.html"))));
    else
        ASSERT_TRUE(Show(QStringLiteral("<html><body>own</body></html>")));
    EXPECT_EQ(Eval(QStringLiteral("quor.GetHost()")).toString(), QStringLiteral("server.example"));
    ExpectMarkerWorksInOwnPage();

    const QUrl foreign = server.Url(QStringLiteral("/foreign.html"), QString::fromUtf8(c.foreignHost));
    if (!c.reachable) {
        QSignalSpy refused(html->Page(), &GuardedPage::refused);
        const QUrl before = html->Page()->url();
        Eval(QStringLiteral("location.href = '%1'").arg(foreign.toString()));
        ASSERT_TRUE(WaitFor([&] { return !refused.isEmpty(); }));
        EXPECT_EQ(refused.first().value(0).toUrl(), foreign);
        EXPECT_EQ(html->Page()->url(), before);
        EXPECT_EQ(server.requested.count(QStringLiteral("/foreign.html")), 0);
        EXPECT_EQ(Eval(QStringLiteral("quor.GetHost()")).toString(), QStringLiteral("server.example"));
        return;
    }
    ASSERT_TRUE(LoadBy([&] { Eval(QStringLiteral("location.href = '%1'").arg(foreign.toString())); }));
    ASSERT_EQ(html->Page()->url(), foreign);
    EXPECT_EQ(Eval(ProbeScript(LeakedMarker())).toString(), kRefused);
    EXPECT_TRUE(owner.texts.isEmpty());
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bridge, ForeignPages,
                         ::testing::Values(ForeignCase{"from_own_html_to_the_server", false, "127.0.0.1", true},
                                           ForeignCase{"from_a_server_page_to_another_host", true, "localhost", false}),
                         [](const auto& test) { return std::string(test.param.what); });

// Right-clicking a page shows no browser menu in the page window; a plain
// browser window shows one.
TEST_F(Safety, ThePageWindowShowsNoContextMenu)
{
    CWebBrowser2 plain;
    plain.resize(400, 300);
    plain.show();
    html->show();
    const QString page = QStringLiteral("<html><body><p>text</p></body></html>");
    ASSERT_TRUE(LoadBy(plain.Page(), [&] { plain.Page()->setHtml(page); }));
    ASSERT_TRUE(Show(page));
    auto menuAfterRightClick = [](CWebBrowser2* window) {
        QWidget* target = window->WebControl()->focusProxy();
        QTest::mouseClick(target, Qt::RightButton, {}, QPoint(50, 50));
        const bool shown = WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        return shown;
    };
    EXPECT_TRUE(menuAfterRightClick(&plain)) << "the check itself sees a menu";
    EXPECT_FALSE(menuAfterRightClick(html.get()));
}
}  // namespace
