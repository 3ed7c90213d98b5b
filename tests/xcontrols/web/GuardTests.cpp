// A page window reaches only its own server, the page scheme and data: URLs;
// it opens no windows; a picked file's token uploads once, for the document it
// was given to. "Foreign" here is a second server on 127.0.0.1, another origin.
#include "xcontrols/web/PageGuard.h"
#include "tests/xcontrols/web/WebTestSupport.h"
#include "testserver/FakeServer.h"
#include "testserver/TestCertificate.h"
#include <QTemporaryDir>
#include <QRegularExpression>

namespace {
const QString kHost = QStringLiteral("server.example");

QString TestName(const char* what)
{
    QString name = QString::fromUtf8(what);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return name;
}

// A window whose own server is `own`; `foreign` stands for any other host.
class Guard : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ASSERT_TRUE(own.isListening());
        ASSERT_TRUE(foreign.isListening());
        owner.answers[QStringLiteral("GetHost")] = kHost;
        own.pages[QStringLiteral("/page.html")] = "<html><body>own page</body></html>";
        own.pages[QStringLiteral("/next.html")] = "<html><body>next page</body></html>";
        own.pages[QStringLiteral("/data.txt")] = "own data";
        foreign.pages[QStringLiteral("/page.html")] = "<html><body>foreign page</body></html>";
        html->SetServer(own.Host());
        QObject::connect(html->Page(), &GuardedPage::refused, html->Page(),
                         [this](const QUrl& url) { refused << url; });
    }
    // Makes the page note what its content security policy refuses.
    void WatchPolicy(QWebEnginePage* page)
    {
        ::Eval(page, QStringLiteral("window.violations = [];"
                                    "document.addEventListener('securitypolicyviolation',"
                                    " function (e) { violations.push(e.blockedURI); }); 1"));
    }
    // Waits until something on the foreign server is refused: by the window
    // (request, navigation, window) or by the document's policy.
    bool ForeignRefused(QWebEnginePage* page = nullptr)
    {
        page = page ? page : html->Page();
        const QString port = QStringLiteral(":%1").arg(foreign.serverPort());
        return WaitFor([&] {
            for (const QUrl& url : refused)
                if (url.port() == foreign.serverPort()) return true;
            return ::Eval(page, QStringLiteral("String(window.violations || '')")).toString().contains(port);
        });
    }
    // Where the script text says FOREIGN and OWN, the two servers' addresses.
    QString Script(const char* text) const
    {
        QString s = QString::fromUtf8(text);
        s.replace(QStringLiteral("FOREIGN"), foreign.Url(QString()).toString());
        s.replace(QStringLiteral("OWN"), own.Url(QString()).toString());
        return s;
    }

    // The value a promise of the page settles with, as text ("error:…" when it fails).
    QString Await(const QString& promise)
    {
        Eval(QStringLiteral("window.settled = undefined; Promise.resolve().then(function () { return %1; })"
                            ".then(function (v) { settled = String(v); }, function (e) { settled = 'error:' + e; }); 1")
                 .arg(promise));
        WaitFor([&] { return Eval(QStringLiteral("window.settled !== undefined")).toBool(); });
        return Eval(QStringLiteral("String(window.settled)")).toString();
    }

    LocalHttpServer own;
    LocalHttpServer foreign;
    QList<QUrl> refused;
};

TEST(PageGuardRule, ServerTextsAndTheURLsTheyAllow)
{
    struct Case {
        const char* host;
        const char* origin;  // "" for none
        // clang-format off
    } hosts[] = {
        {"server.example", "http://server.example:80"},
        {"Server.Example:8080", "http://server.example:8080"},
        {"https://server.example", "https://server.example:443"},
        {"http://127.0.0.1:81/", "http://127.0.0.1:81"},
        {"", ""},
        {"user@server.example", ""},
        {"server.example/path", ""},
        {"server.example?x=1", ""},
        {"ftp://server.example", ""},
        {"file:///etc", ""},
    };
    // clang-format on
    for (const Case& c : hosts) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(PageGuard::ServerOrigin(QString::fromUtf8(c.host)), QUrl(QString::fromUtf8(c.origin)));
    }

    const QUrl server = PageGuard::ServerOrigin(QStringLiteral("server.example:8080"));
    struct Reach {
        const char* url;
        bool withServer, without;
        // clang-format off
    } reaches[] = {
        {"http://server.example:8080/x?y", true, false},
        {"http://SERVER.example:8080/", true, false},
        {"http://server.example/x", false, false},
        {"https://server.example:8080/x", false, false},
        {"ws://server.example:8080/x", false, false},
        {"http://other.example:8080/x", false, false},
        {"http://server.example.other.example:8080/x", false, false},
        {"quor-page://page-0123/x", true, true},
        {"data:text/html,hi", true, true},
        {"blob:http://server.example:8080/1234", false, false},
        {"javascript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
    };
    // clang-format on
    for (const Reach& r : reaches) {
        SCOPED_TRACE(r.url);
        EXPECT_EQ(PageGuard::Allows(QUrl(QString::fromUtf8(r.url)), server), r.withServer);
        EXPECT_EQ(PageGuard::Allows(QUrl(QString::fromUtf8(r.url)), QUrl()), r.without);
    }
    EXPECT_TRUE(PageGuard::AllowsNavigation(QUrl(QStringLiteral("about:blank")), QUrl()));
    EXPECT_TRUE(PageGuard::AllowsNavigation(QUrl(QStringLiteral("about:srcdoc")), QUrl()));
    EXPECT_FALSE(PageGuard::AllowsNavigation(QUrl(QStringLiteral("about:version")), QUrl()));
}

// What a page starts towards another host never arrives there; the page's
// bridge and document stay.
struct ReachCase {
    const char* what;
    const char* script;  // FOREIGN: the foreign server's address
};
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.what; }

class ForeignReach : public Guard, public ::testing::WithParamInterface<std::tuple<bool, ReachCase>> {};

TEST_P(ForeignReach, IsRefusedAndNeverArrives)
{
    const auto& [fromServerPage, c] = GetParam();
    if (fromServerPage)
        ASSERT_TRUE(Load(own.Url(QStringLiteral("/page.html"))));
    else
        ASSERT_TRUE(Show(QStringLiteral("<html><body>own html</body></html>")));
    const QUrl before = html->Page()->url();
    WatchPolicy(html->Page());
    Eval(Script(c.script));
    ASSERT_TRUE(ForeignRefused());
    EXPECT_TRUE(foreign.requested.isEmpty()) << foreign.requested.join(u' ').toStdString();
    EXPECT_EQ(html->Page()->url(), before);
    EXPECT_EQ(Eval(QStringLiteral("quor.GetHost()")).toString(), kHost);
}

INSTANTIATE_TEST_SUITE_P(
    Guard, ForeignReach,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(
            ReachCase{"fetch carrying the host", "fetch('FOREIGN/leak?' + quor.GetHost()).catch(function () {}); 1"},
            ReachCase{"no-cors fetch", "fetch('FOREIGN/leak', {mode: 'no-cors'}).catch(function () {}); 1"},
            ReachCase{"POST by XMLHttpRequest",
                      "var x = new XMLHttpRequest(); x.open('POST', 'FOREIGN/leak'); x.send(quor.GetHost()); 1"},
            ReachCase{"picture", "new Image().src = 'FOREIGN/leak.png'; 1"},
            ReachCase{"beacon", "navigator.sendBeacon('FOREIGN/leak', 'x'); 1"},
            ReachCase{"web socket", "new WebSocket('FOREIGN/ws'.replace('http:', 'ws:')).onerror = function () {}; 1"},
            ReachCase{"stylesheet",
                      "var l = document.createElement('link'); l.rel = 'stylesheet'; l.href = 'FOREIGN/leak.css';"
                      " document.head.appendChild(l); 1"},
            ReachCase{"frame",
                      "var f = document.createElement('iframe'); f.src = 'FOREIGN/page.html';"
                      " document.body.appendChild(f); 1"},
            ReachCase{"location.href", "location.href = 'FOREIGN/page.html'; 1"},
            ReachCase{"location.replace", "location.replace('FOREIGN/page.html'); 1"},
            ReachCase{"form submission",
                      "var f = document.createElement('form'); f.method = 'post'; f.action = 'FOREIGN/page.html';"
                      " document.body.appendChild(f); f.submit(); 1"},
            ReachCase{"link followed",
                      "var a = document.createElement('a'); a.href = 'FOREIGN/page.html';"
                      " document.body.appendChild(a); a.click(); 1"},
            ReachCase{"window.open", "String(window.open('FOREIGN/page.html'))"},
            ReachCase{"window.open of a link",
                      "var a = document.createElement('a'); a.href = 'FOREIGN/page.html'; a.target = '_blank';"
                      " document.body.appendChild(a); a.click(); 1"})),
    [](const auto& test) {
        return ((std::get<0>(test.param) ? QStringLiteral("server_page_") : QStringLiteral("own_html_")) +
                TestName(std::get<1>(test.param).what))
            .toStdString();
    });

// What the page's own markup names is fetched before any script of the page
// (or the window's policy) runs: the window's interceptor refuses it.
TEST_F(Guard, WhatThePagesMarkupNamesElsewhereIsRefused)
{
    const QByteArray markup = Script(
                                  "<html><head><link rel=\"stylesheet\" href=\"FOREIGN/leak.css\"></head>"
                                  "<body><img src=\"FOREIGN/leak.png\"><p>own</p></body></html>")
                                  .toUtf8();
    own.pages[QStringLiteral("/markup.html")] = markup;
    for (const bool fromServer : {false, true}) {
        SCOPED_TRACE(fromServer ? "server page" : "own html");
        refused.clear();
        ASSERT_TRUE(fromServer ? Load(own.Url(QStringLiteral("/markup.html"))) : Show(QString::fromUtf8(markup)));
        ASSERT_TRUE(WaitFor([&] { return refused.size() >= 2; }));
        for (const QUrl& url : refused) EXPECT_EQ(url.port(), foreign.serverPort());
    }
    EXPECT_TRUE(foreign.requested.isEmpty());
}

// A redirect of the own server to another host is refused like a direct request.
TEST_F(Guard, TheOwnServersRedirectToAnotherHostIsRefused)
{
    own.redirects[QStringLiteral("/go")] = foreign.Url(QStringLiteral("/page.html"));
    ASSERT_TRUE(Load(own.Url(QStringLiteral("/page.html"))));
    WatchPolicy(html->Page());
    EXPECT_EQ(Await(QStringLiteral("fetch('/go').then(function () { return 'read'; })")).left(6),
              QStringLiteral("error:"));
    // The policy reports the address before the redirect.
    EXPECT_TRUE(
        WaitFor([&] { return Eval(QStringLiteral("String(violations)")).toString().endsWith(QStringLiteral("/go")); }));
    EXPECT_TRUE(foreign.requested.isEmpty());
    refused.clear();
    EXPECT_FALSE(LoadBy([&] { Eval(QStringLiteral("location.href = '/go'")); }));
    ASSERT_TRUE(ForeignRefused());
    EXPECT_TRUE(foreign.requested.isEmpty());
    EXPECT_EQ(own.requested.count(QStringLiteral("/go")), 2);
}

// The program itself cannot load another host into the window either.
TEST_F(Guard, TheProgramsOwnLoadOfAnotherHostIsRefused)
{
    ASSERT_TRUE(Show(QStringLiteral("<html><body>own html</body></html>")));
    html->Navigate(foreign.Url(QStringLiteral("/page.html")));
    ASSERT_TRUE(ForeignRefused());
    EXPECT_TRUE(foreign.requested.isEmpty());
}

// Without a server only the page scheme and data: are reached: the window's
// own server is no exception until it is named.
TEST_F(Guard, AWindowWithoutServerReachesNoServer)
{
    HTML bare(nullptr, &HostBus::BusSend);
    EXPECT_TRUE(bare.Page()->Server().isEmpty());
    QList<QUrl> bareRefused;
    QObject::connect(bare.Page(), &GuardedPage::refused, [&](const QUrl& url) { bareRefused << url; });
    ASSERT_TRUE(LoadBy(bare.Page(), [&] { bare.ShowHTML(QStringLiteral("<html><body>bare</body></html>")); }));
    WatchPolicy(bare.Page());
    ::Eval(bare.Page(), Script("fetch('OWN/data.txt', {mode: 'no-cors'}).catch(function () {}); 1"));
    const QString port = QStringLiteral(":%1").arg(own.serverPort());
    ASSERT_TRUE(WaitFor([&] {
        return !bareRefused.isEmpty() ||
               ::Eval(bare.Page(), QStringLiteral("String(violations)")).toString().contains(port);
    }));
    ::Eval(bare.Page(), Script("location.href = 'OWN/page.html'; 1"));
    ASSERT_TRUE(WaitFor([&] { return !bareRefused.isEmpty(); }));
    EXPECT_EQ(bareRefused.value(0), own.Url(QStringLiteral("/page.html")));
    EXPECT_TRUE(own.requested.isEmpty());
}

// The own server still serves the page: fetches, pictures and navigation.
TEST_F(Guard, TheOwnServerIsReachedForRequestsAndNavigation)
{
    ASSERT_TRUE(Load(own.Url(QStringLiteral("/page.html"))));
    EXPECT_EQ(Await(QStringLiteral("fetch('/data.txt').then(function (r) { return r.text(); })")),
              QStringLiteral("own data"));
    ASSERT_TRUE(LoadBy([&] { Eval(QStringLiteral("location.href = '/next.html'")); }));
    EXPECT_EQ(html->Page()->url(), own.Url(QStringLiteral("/next.html")));
    EXPECT_EQ(Eval(QStringLiteral("document.body.textContent")).toString(), QStringLiteral("next page"));

    // From the program's own HTML too (another origin: the answer is opaque, the request arrives).
    ASSERT_TRUE(Show(QStringLiteral("<html><body>own html</body></html>")));
    own.requested.clear();
    EXPECT_EQ(Await(Script("fetch('OWN/data.txt', {mode: 'no-cors'}).then(function (r) { return r.type; })")),
              QStringLiteral("opaque"));
    EXPECT_EQ(own.requested, QStringList{QStringLiteral("/data.txt")});
    ASSERT_TRUE(LoadBy([&] { Eval(Script("location.href = 'OWN/next.html'")); }));
    EXPECT_EQ(html->Page()->url(), own.Url(QStringLiteral("/next.html")));
    EXPECT_TRUE(refused.isEmpty()) << refused.value(0).toString().toStdString();
    EXPECT_TRUE(foreign.requested.isEmpty());
}

// A connection that trusts a certificate of its own server's (a self-signed
// one): its pages load from that server, and only with that very certificate
// trusted for that very server.
TEST_F(Guard, AServersOwnCertificateIsTrustedOnlyWhereItsConnectionTrustsIt)
{
    QTemporaryDir dir;
    const TestServer::TestCertificate cert = TestServer::MakeTestCertificate(dir.filePath(QStringLiteral("a")));
    const TestServer::TestCertificate other = TestServer::MakeTestCertificate(dir.filePath(QStringLiteral("b")));
    ASSERT_TRUE(cert.ok() && other.ok());
    TestServer::FakeServer::Options tls;
    tls.tls = true;
    tls.certFile = cert.certFile;
    tls.keyFile = cert.keyFile;
    TestServer::FakeServer secure(tls);
    ASSERT_TRUE(secure.Start()) << secure.Error().toStdString();
    secure.WithStore([](TestServer::ServerStore& store) {
        store.SetFile(QStringLiteral("/page.html"), {QByteArray("<html><body>secure page</body></html>")});
    });
    const QUrl page(secure.Host() + QStringLiteral("/page.html"));
    const QUrl origin = PageGuard::ServerOrigin(secure.Host());
    const QUrl elsewhere = PageGuard::ServerOrigin(QStringLiteral("https://127.0.0.1:1"));
    struct Case {
        const char* what;
        QUrl server;      // where the certificate file is trusted
        QString trusted;  // the certificate file, empty: none
        bool loads;
    };
    // The engine keeps an accepted certificate for the rest of the profile's
    // life, so the refusals come first.
    for (const Case& c :
         {Case{"none trusted", origin, QString(), false}, Case{"another certificate", origin, other.certFile, false},
          Case{"trusted for another server", elsewhere, cert.certFile, false},
          Case{"its own certificate", origin, cert.certFile, true}}) {
        SCOPED_TRACE(c.what);
        PageGuard::TrustCertificates(origin, QString());
        PageGuard::TrustCertificates(elsewhere, QString());
        PageGuard::TrustCertificates(c.server, c.trusted);
        html->SetServer(secure.Host());
        EXPECT_EQ(Load(page), c.loads);
        if (c.loads) {
            EXPECT_EQ(Eval(QStringLiteral("document.body.textContent")).toString(), QStringLiteral("secure page"));
        }
    }
    PageGuard::TrustCertificates(origin, QString());
    secure.Stop();
}

// Data URLs and the page scheme stay open: a frame of data: loads.
TEST_F(Guard, DataFramesStillLoad)
{
    ASSERT_TRUE(
        Show(QStringLiteral("<html><body><iframe src=\"data:text/html,<p>inner</p>\"></iframe></body></html>")));
    EXPECT_EQ(Eval(QStringLiteral("document.querySelector('iframe').contentWindow.length === 0 && "
                                  "document.querySelector('iframe') !== null"))
                  .toBool(),
              true);
    EXPECT_TRUE(refused.isEmpty());
}

// "UploadFile" reaches the owner only with a token "SelectFile" gave the
// document that shows, and each token once.
class PickedFiles : public Guard {
protected:
    void SetUp() override
    {
        Guard::SetUp();
        owner.answers[QStringLiteral("UploadFile")] = QStringLiteral("uploaded");
        owner.answers[QStringLiteral("SelectFile")] = QStringLiteral("picked:1");
        ASSERT_TRUE(Show(QStringLiteral("<html><body>list</body></html>")));
    }
    // What the page's upload call gives; how many uploads reached the owner.
    QString Upload(QWebEnginePage* page, const QString& token)
    {
        return ::Eval(page, QStringLiteral("String(quor.UploadFile(5, '%1', '/files/%file'))").arg(token)).toString();
    }
    int Uploads() const
    {
        int n = 0;
        for (const QString& text : owner.texts) n += text.contains(QStringLiteral("<function>UploadFile<"));
        return n;
    }
    QString Pick(QWebEnginePage* page)
    {
        return ::Eval(page, QStringLiteral("String(quor.SelectFile('*.txt'))")).toString();
    }
};

TEST_F(PickedFiles, ATokenUploadsOnce)
{
    ASSERT_EQ(Pick(html->Page()), QStringLiteral("picked:1"));
    EXPECT_EQ(Upload(html->Page(), QStringLiteral("picked:1")), QStringLiteral("uploaded"));
    EXPECT_EQ(Upload(html->Page(), QStringLiteral("picked:1")), QStringLiteral("undefined"));
    EXPECT_EQ(Uploads(), 1);
    EXPECT_TRUE(owner.texts.last().contains(QStringLiteral("<param>picked:1</param>")));

    // Picked again, it uploads again, once.
    ASSERT_EQ(Pick(html->Page()), QStringLiteral("picked:1"));
    EXPECT_EQ(Upload(html->Page(), QStringLiteral("picked:1")), QStringLiteral("uploaded"));
    EXPECT_EQ(Uploads(), 2);
}

TEST_F(PickedFiles, WhatWasNotPickedForThisDocumentIsRefused)
{
    struct Case {
        const char* what;
        std::function<QString()> token;  // prepares the case, gives the token the page sends
        // clang-format off
    } cases[] = {
        {"a path", [] { return QStringLiteral("/etc/passwd"); }},
        {"a guessed token", [] { return QStringLiteral("picked:2"); }},
        {"nothing", [] { return QString(); }},
        {"a token when the owner refused the pick",
         [&] {
             owner.answers.remove(QStringLiteral("SelectFile"));
             const QString got = Pick(html->Page());
             owner.answers[QStringLiteral("SelectFile")] = QStringLiteral("picked:1");
             EXPECT_EQ(got, QStringLiteral("undefined"));
             return QStringLiteral("picked:1");
         }},
        {"the last document's token after the program shows another",
         [&] {
             EXPECT_EQ(Pick(html->Page()), QStringLiteral("picked:1"));
             EXPECT_TRUE(Show(QStringLiteral("<html><body>next</body></html>")));
             return QStringLiteral("picked:1");
         }},
        {"the last document's token after a reload",
         [&] {
             EXPECT_TRUE(Load(own.Url(QStringLiteral("/page.html"))));
             EXPECT_EQ(Pick(html->Page()), QStringLiteral("picked:1"));
             EXPECT_TRUE(LoadBy([&] { Eval(QStringLiteral("location.reload()")); }));
             return QStringLiteral("picked:1");
         }},
        {"the last document's token after the page went on to another page of its server",
         [&] {
             EXPECT_EQ(Pick(html->Page()), QStringLiteral("picked:1"));
             EXPECT_TRUE(LoadBy([&] { Eval(Script("location.href = 'OWN/next.html'")); }));
             return QStringLiteral("picked:1");
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString token = c.token();
        const int before = Uploads();
        EXPECT_EQ(Upload(html->Page(), token), QStringLiteral("undefined"));
        EXPECT_EQ(Uploads(), before);
    }
    EXPECT_EQ(Uploads(), 0);
}

TEST_F(PickedFiles, AClosedPagesTokenIsRefused)
{
    ASSERT_EQ(Pick(html->Page()), QStringLiteral("picked:1"));
    html.reset();  // the page window closes with its token unused

    HTML next(nullptr, &HostBus::BusSend);
    next.SetOwner(ownerHandle);
    ASSERT_TRUE(LoadBy(next.Page(), [&] { next.ShowHTML(QStringLiteral("<html><body>next</body></html>")); }));
    EXPECT_EQ(Upload(next.Page(), QStringLiteral("picked:1")), QStringLiteral("undefined"));
    EXPECT_EQ(Uploads(), 0);
    // Its own pick works.
    ASSERT_EQ(Pick(next.Page()), QStringLiteral("picked:1"));
    EXPECT_EQ(Upload(next.Page(), QStringLiteral("picked:1")), QStringLiteral("uploaded"));
    EXPECT_EQ(Uploads(), 1);
}

}  // namespace
