// Pages too long for setHtml are served through the page scheme, under their window's origin.
#include "xcontrols/web/PageScheme.h"
#include "tests/xcontrols/web/WebTestSupport.h"

namespace {
const QByteArray kDataUrlPrefix = "data:text/html;charset=UTF-8,";
constexpr qsizetype kMaxUrl = 2 * 1024 * 1024;

// The length of the data URL setHtml would make of the page.
qsizetype DataUrlLength(const QString& html)
{
    return kDataUrlPrefix.size() + html.toUtf8().toPercentEncoding().size();
}

QString Page(const QString& filler)
{
    return QStringLiteral(
               "<html><head><title>start</title></head><body><p id=\"t\">%1</p>"
               "<script>document.title = 'end:' + quor.GetHost();</script></body></html>")
        .arg(filler);
}

// An ASCII page whose data URL is exactly limit + delta characters long.
QString AsciiPage(qsizetype delta)
{
    const qsizetype frame = DataUrlLength(Page(QString()));
    return Page(QString(kMaxUrl - frame + delta, u'a'));
}

struct LargeCase {
    const char* what;
    std::function<QString()> make;
    bool throughScheme;
    const char* startsWith;  // the text of the page's paragraph
};
void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.what; }

class LargePages : public PageTest, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargePages, LoadWithTheirBridge)
{
    owner.answers[QStringLiteral("GetHost")] = QStringLiteral("server.example");
    const LargeCase& c = GetParam();
    const QString page = c.make();
    ASSERT_TRUE(Show(page));
    const QUrl url = html->Page()->url();
    EXPECT_TRUE(PageScheme::SameOrigin(url, html->Page()->BaseUrl())) << url.toString().toStdString();
    EXPECT_EQ(url != html->Page()->BaseUrl(), c.throughScheme) << url.toString().toStdString();
    // The engine may report the load finished before it reports the title
    // the page's last script set.
    WaitFor([&] { return html->Page()->title().startsWith(u"end:"); }, 30000);
    EXPECT_EQ(html->Page()->title(), QStringLiteral("end:server.example"));
    const QString text = Eval(QStringLiteral("document.getElementById('t').textContent")).toString();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.startsWith)));
    EXPECT_EQ(text.size(), page.size() - Page(QString()).size());
}

INSTANTIATE_TEST_SUITE_P(
    Scheme, LargePages,
    ::testing::Values(LargeCase{"data_url_exactly_at_the_limit", [] { return AsciiPage(0); }, false, "aaa"},
                      LargeCase{"one_character_over", [] { return AsciiPage(1); }, true, "aaa"},
                      LargeCase{"three_megabytes", [] { return Page(QString(3 * 1024 * 1024, u'b')); }, true, "bbb"},
                      // 1 MB of UTF-8, well under 2 MB, but each Cyrillic letter is six characters of data URL.
                      LargeCase{"cyrillic_under_two_megabytes",
                                [] { return Page(QString::fromUtf8("Привет мир ").repeated(50000)); }, true,
                                "Привет мир"}),
    [](const auto& test) { return std::string(test.param.what); });

// A stored page is kept only while it is the page shown.
TEST_F(PageTest, AStoredPageIsForgottenWhenTheNextIsShown)
{
    ASSERT_TRUE(Show(QStringLiteral("<html><body>%1</body></html>").arg(QString(3 * 1024 * 1024, u'c'))));
    const QUrl stored = html->Page()->url();
    ASSERT_NE(stored, html->Page()->BaseUrl());
    ASSERT_TRUE(Show(QStringLiteral("<html><body>small</body></html>")));
    EXPECT_FALSE(Load(stored));
}

// The program's own page may load its stored page again; a page of another
// origin, another page window's too, may not fetch it.
TEST_F(PageTest, AStoredPageIsServedOnlyToTheProgramAndItsOwnPages)
{
    LocalHttpServer server;
    server.pages[QStringLiteral("/foreign.html")] = "<html><body>foreign</body></html>";
    html->SetServer(server.Host());  // a page of the window's server: another origin than its own HTML
    const QString text(3 * 1024 * 1024, u'd');
    ASSERT_TRUE(Show(QStringLiteral("<html><body><p id=\"stored\">%1</p></body></html>").arg(text)));
    const QUrl stored = html->Page()->url();
    ASSERT_NE(stored, html->Page()->BaseUrl());
    ASSERT_TRUE(LoadBy([&] { Eval(QStringLiteral("location.reload()")); }));
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('stored').textContent.length")).toInt(), 3 * 1024 * 1024);

    auto go = [](QWebEnginePage* page, const QUrl& url) {
        return LoadBy(page, [&] { ::Eval(page, QStringLiteral("location.href = '%1'").arg(url.toString())); });
    };
    HTML other(nullptr, &HostBus::BusSend);
    ASSERT_TRUE(LoadBy(other.Page(), [&] { other.ShowHTML(QStringLiteral("<html><body>other</body></html>")); }));
    EXPECT_FALSE(go(other.Page(), stored));
    EXPECT_EQ(::Eval(other.Page(), QStringLiteral("document.getElementById('stored') === null")).toBool(), true);

    ASSERT_TRUE(go(html->Page(), server.Url(QStringLiteral("/foreign.html"))));
    EXPECT_FALSE(go(html->Page(), stored));
    EXPECT_EQ(Eval(QStringLiteral("document.getElementById('stored') === null")).toBool(), true);
}
}  // namespace
