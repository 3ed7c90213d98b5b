// The preview pane under a logged-in window's lists against the fake server:
// the HTML tab and one list tab per link of the folder, what the list tabs
// ask and what their reports become; and the plug-in lists, grid and view,
// answered by the test plug-in through the window. A program with the page
// scheme registered first: the HTML tab is a real page.
#include "tests/Main/lists/ListTestSupport.h"
#include "tests/support/ShotReport.h"
#include "tests/support/WebRtcProbe.h"
#include "Main/lists/PluginLists.h"
#include "Main/lists/PreviewPage.h"
#include "Main/lists/PreviewPane.h"
#include "Main/model/server/FrameCaches.h"
#include "xcontrols/MenuSeam.h"
#include "xcontrols/XTabWindow.h"
#include "xcontrols/web/BridgePage.h"
#include "xcontrols/web/WebBrowser2.h"
#include "testserver/HttpLib.h"
#include <QWebEngineView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

using namespace ListTesting;

namespace {

const DocumentKey kComments{70, -1, 0, 0, -1, 0};

// Stands for the window where a test needs to see what the pane or a list
// sends it; what it does not record goes on to the real window.
class Recorder : public QObject, public CCatcher {
public:
    explicit Recorder(BusHandle window) : m_window(window) { handle = Bus::RegisterWindow(this, this); }
    ~Recorder() override { Bus::UnregisterWindowOf(this); }
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        for (const char16_t* name : {u"EditDocument", u"InsertLink", u"InsertDocument", u"SwapDocumentsOrder",
                                     u"DeleteDocument", u"NotifyRClick", u"SelectItem"}) {
            if (!in->Is(name)) continue;
            Seen s{*in, {}, {}};
            if (in->Is(u"InsertLink") && in->payload) s.text = static_cast<const XmlElement*>(in->payload)->ToString();
            if (in->Is(u"SwapDocumentsOrder") && in->payload) s.text = *static_cast<const QString*>(in->payload);
            if (in->Is(u"DeleteDocument") && in->payload)
                s.ids = *static_cast<const std::vector<std::int32_t>*>(in->payload);
            seen.push_back(s);
            if (out) static_cast<DataStruct*>(out)->value = answer;
            return 1;
        }
        return Bus::Send(m_window, in, out);
    }
    struct Seen {
        DataStruct record;
        QString text;
        std::vector<std::int32_t> ids;
    };
    std::vector<Seen> Named(const char16_t* name) const
    {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.record.Is(name)) out.push_back(s);
        return out;
    }
    BusHandle handle = 0;
    int answer = 1;
    std::vector<Seen> seen;

private:
    BusHandle m_window;
};

class PreviewTest : public ListTest {
protected:
    // How long a script in the page may take to answer: a page's process on
    // a busy machine answered one only after several seconds, and a shorter
    // bound made a wait for its state run out while the page was fine. The
    // answer ends the wait as soon as it comes.
    static constexpr int kAnswerMs = 30000;
    void SetUp() override
    {
        ListTest::SetUp();
        frame = Open();
        ASSERT_TRUE(frame);
        frame->resize(1000, 700);
        frame->show();
        Main::DocumentCache(frame->Session().Handle()).Clear();
    }
    void TearDown() override
    {
        MenuSeam::SetResponder({});
        pane.reset();
        ListTest::TearDown();
    }
    // A pane of the window's own (the window's lower pane is one too).
    CPreviewPane* MakePane(BusHandle frameHandle = 0)
    {
        pane = std::make_unique<CPreviewPane>();
        pane->resize(800, 300);
        pane->frameHandle = frameHandle ? frameHandle : frame->OwnHandle();
        pane->sessionHandle = frame->Session().Handle();
        pane->show();
        return pane.get();
    }
    QStringList Captions() const
    {
        QStringList out;
        for (const PreviewTab& t : pane->Tabs()) out << t.caption;
        return out;
    }
    void Select(int index)
    {
        pane->TabControl().SetCurSel(index);
        pane->OnTabSelChange();
    }
    CGridContainer* ListTab(int index) const { return qobject_cast<CGridContainer*>(pane->PageWindow(index)); }
    QString LastWhere(int folder) const
    {
        QString where = QStringLiteral("<none>");
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"readGridXml" && r.Value(QStringLiteral("id")).toInt() == folder)
                where = r.Value(QStringLiteral("where"));
        return where;
    }
    int Count(const char* action) const
    {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log()) n += r.Action() == QLatin1String(action);
        return n;
    }
    // Copies of the test plug-in loaded into the window.
    void LoadPlugins(const QStringList& names) { frame->Plugins().LoadAll(TestPluginProgram(names)); }
    QString PluginCall(int index, const QString& command, const QString& text = QString())
    {
        PluginDataStruct in{};
        PluginDataStruct out{};
        in.Prepare(command);
        out.Prepare(command);
        if (!text.isEmpty()) in.SetText(text);
        frame->Plugins().Call(index, &in, &out);
        const QString answer = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return answer;
    }
    QStringList PluginLog(int index, const QString& command)
    {
        const XmlElement log(PluginCall(index, QStringLiteral("GetLog")));
        QStringList out;
        for (const QString& entry : log.Find(QStringLiteral("log"))->text.split(u'|', Qt::SkipEmptyParts))
            if (entry.startsWith(command)) out << entry;
        return out;
    }

    std::unique_ptr<CPreviewPane> pane;
};

// ---- the tabs of a document ----

TEST_F(PreviewTest, ANewsDocumentGetsThePageAndOneListPerLinkOfTheFolder)
{
    MakePane();
    pane->ShowDocument(true, kNews, ServerKey(100));
    ASSERT_EQ(Captions(),
              (QStringList{QStringLiteral("preview_html"), QStringLiteral("About"), QStringLiteral("Comments")}));
    EXPECT_EQ(pane->Tabs()[2].code, QStringLiteral("article"));
    EXPECT_EQ(pane->Tabs()[2].folderKey, kComments);
    // The page tab is selected and asks the server for the document's page.
    ASSERT_TRUE(WaitFor([&] {
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.path.contains("ins?_action=preview") && r.path.contains("id=100")) return true;
        return false;
    }));
    EXPECT_EQ(Count("readGridXml"), 0) << "list tabs load when they are shown";

    // The comments tab lists the comments on the document.
    Select(2);
    CGridContainer* comments = ListTab(2);
    ASSERT_NE(comments, nullptr);
    ASSERT_TRUE(Loaded(comments));
    EXPECT_EQ(LastWhere(70), QStringLiteral("article has 100"));
    ASSERT_EQ(comments->LastRows().size(), 2u);
    EXPECT_EQ(comments->LastRows()[0][0].key.id, 400);

    // The next document of the folder keeps the tab windows and reloads the list.
    QWidget* before = pane->PageWindow(2);
    server.ClearLog();
    pane->ShowDocument(true, kNews, ServerKey(200));
    EXPECT_EQ(pane->PageWindow(2), before);
    ASSERT_TRUE(Loaded(comments));
    EXPECT_EQ(LastWhere(70), QStringLiteral("article has 200"));
    ASSERT_EQ(comments->LastRows().size(), 1u);
    EXPECT_EQ(comments->LastRows()[0][0].key.id, 402);
    EXPECT_EQ(Count("readDocument"), 0) << "the linked folders' records come from the cache";

    // No document: the list tabs stay unloaded.
    server.ClearLog();
    pane->ShowDocument(false, kNews, DocumentKey());
    Select(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Count("readGridXml"), 0);
}

// A folder shown without a current row asks the server for no page (it used
// to ask for document 0 and show its "No such document" page).
TEST_F(PreviewTest, NoCurrentRowAsksForNoPageAndLeavesNoOldPage)
{
    MakePane();
    auto asked = [&](int id) {
        const QString wanted = QStringLiteral("id=%1").arg(id);
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.path.contains("ins?_action=preview") && r.path.endsWith(wanted.toUtf8())) return true;
        return false;
    };
    auto shown = [&] {
        auto* html = qobject_cast<CWebBrowser2*>(pane->PageWindow(0));
        return html ? html->WebControl()->url() : QUrl(QStringLiteral("about:none"));
    };
    pane->ShowDocument(true, kNews, ServerKey(100));
    ASSERT_TRUE(WaitFor([&] { return asked(100); }));
    ASSERT_TRUE(WaitFor([&] { return shown().toString().endsWith(QStringLiteral("id=100")); }))
        << shown().toString().toStdString();

    server.ClearLog();
    pane->ShowDocument(true, kNews, DocumentKey());
    EXPECT_TRUE(WaitFor([&] { return shown().isEmpty() || shown() == QUrl(QStringLiteral("about:blank")); }))
        << shown().toString().toStdString();
    // A later document's page arrives; nothing was asked for before it.
    pane->ShowDocument(true, kNews, ServerKey(200));
    ASSERT_TRUE(WaitFor([&] { return asked(200); }));
    EXPECT_FALSE(asked(0));
}

TEST_F(PreviewTest, ThePageOfADocumentNeedsALiveSessionKey)
{
    MakePane();
    QString address;
    DataStruct path = MakeCommand(u"GetPreviewPath");
    path.key = ServerKey(100);
    path.payload = &address;
    HostBus::BusSend(frame->OwnHandle(), &path, nullptr);
    ASSERT_FALSE(address.isEmpty());
    auto get = [&](const QString& asked) {
        const QUrl url(asked);
        httplib::Client client(url.host().toStdString(), url.port());
        const auto r = client.Get(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        return r ? std::make_pair(r->status, QString::fromStdString(r->body)) : std::make_pair(0, QString());
    };
    const auto live = get(address);
    EXPECT_EQ(live.first, 200);
    EXPECT_TRUE(live.second.contains(QStringLiteral("Welcome")));
    QString forged = address;
    forged.replace(QRegularExpression(QStringLiteral("userkey=[^&]*")), QStringLiteral("userkey=forged"));
    EXPECT_EQ(get(forged).first, 403);
}

TEST_F(PreviewTest, AnEmptyOrFailedLinkedFolderRecordGetsNoTabAndIsAskedForAgain)
{
    MakePane();
    // The first read of About fails: no tab, nothing kept.
    server.EnqueueFor(QStringLiteral("readDocument"), TestServer::ReplyPlan::Status(-2, QStringLiteral("busy")));
    pane->ShowDocument(false, kNews, ServerKey(100));
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("Comments")});
    pane->ShowDocument(false, kNews, ServerKey(200));
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("About"), QStringLiteral("Comments")}));

    // A folder without links and no page: no tabs at all.
    pane->ShowDocument(false, DocumentKey{5, -1, 0, 0, -1, 0}, ServerKey(100));
    EXPECT_TRUE(pane->Tabs().empty());
}

TEST_F(PreviewTest, ALinkedFolderOfAPluginTheHostDoesNotKnowGetsSourceZero)
{
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& f : s.Root().Child(QStringLiteral("folders")).children)
            if (f.Find(QStringLiteral("id"))->text == u"70")
                f.AddChild(XmlElement(
                    QStringLiteral("<plugin><grid><name>Nowhere</name><data><x>1</x></data></grid></plugin>")));
    });
    MakePane();
    pane->ShowDocument(false, kNews, ServerKey(100));
    ASSERT_EQ(pane->Tabs().size(), 2u);
    const PreviewTab& tab = pane->Tabs()[1];
    EXPECT_EQ(tab.view, PreviewTab::View::PluginGrid);
    EXPECT_EQ(tab.folderKey.source, 0);
    EXPECT_EQ(tab.viewData.ToString(), QStringLiteral("<root><data><x>1</x></data></root>"));
    EXPECT_NE(qobject_cast<CMainPluginGridContainer*>(pane->PageWindow(1)), nullptr);
}

// The page tab's message for a page whose process ended, and its button, are
// the window's texts in the language the user chose.
TEST_F(PreviewTest, ThePageEndedMessageIsInTheChosenLanguage)
{
    system->translate = [](const QString& context, QString& text) {
        if (context != u"Main") return;
        if (text == u"page_ended") text = QStringLiteral("The page stopped working: its process ended.");
        if (text == u"page_ended_load_again") text = QStringLiteral("Load again");
    };
    MakePane();
    pane->ShowDocument(true, kNews, ServerKey(100));
    auto* page = qobject_cast<CWebBrowser2*>(pane->PageWindow(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->EndedText(), QStringLiteral("The page stopped working: its process ended."));
    EXPECT_EQ(page->LoadAgainButton()->text(), QStringLiteral("Load again"));
}

// The preview page's address carries the session key; the pages below are
// the server's (plain files of the fake server) and try to hand it, or
// anything else, to the desktop's browser.
class PreviewLinkTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        if (HasFatalFailure()) return;
        before = PreviewPage::SetOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        PreviewPage::SetOpener(std::move(before));
        PreviewTest::TearDown();
    }
    // The pane's page tab showing html as the server's page "/page.html",
    // asked for with the session's key as the preview is (asked), shown
    // under the same address without it (own).
    CWebBrowser2* ShowPage(const QByteArray& html, int waitMs = 60000)
    {
        server.WithStore([&](TestServer::ServerStore& s) { s.SetFile(QStringLiteral("/page.html"), {html, 0, 200}); });
        MakePane();
        pane->ShowDocument(true, kNews, ServerKey(100));
        auto* page = qobject_cast<CWebBrowser2*>(pane->PageWindow(0));
        if (!page) return nullptr;
        QString address;
        DataStruct path = MakeCommand(u"GetPreviewPath");
        path.key = ServerKey(100);
        path.payload = &address;
        HostBus::BusSend(frame->OwnHandle(), &path, nullptr);
        key = QUrlQuery(QUrl(address)).queryItemValue(QStringLiteral("userkey"));
        EXPECT_FALSE(key.isEmpty());
        asked = QUrl(server.Host() + QStringLiteral("/page.html?_action=preview&userkey=") + key +
                     QStringLiteral("&id=100"));
        own = QUrl(server.Host() + QStringLiteral("/page.html?_action=preview&id=100"));
        page->Navigate(asked);
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto ready =
                    BridgePage::Evaluate(page->WebControl()->page(),
                                         QStringLiteral("document.baseURI + ' ' + document.readyState"), kAnswerMs);
                return ready && ready->toString() == own.toString(QUrl::FullyEncoded) + QStringLiteral(" complete");
            },
            waitMs));
        return page;
    }
    // The centre of the element id, in the view's pixels.
    static QPoint Centre(CWebBrowser2* page, const char* id)
    {
        const auto rect = BridgePage::Evaluate(
            page->WebControl()->page(),
            QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                           "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()")
                .arg(QLatin1String(id)),
            kAnswerMs);
        const QStringList at = rect ? rect->toString().split(u',') : QStringList();
        return at.size() == 2 ? QPoint(at[0].toInt(), at[1].toInt()) : QPoint(-1, -1);
    }
    // The user moves the mouse over the element and clicks it once it shows
    // as a link; false when the view never reported the link under the mouse.
    bool Click(CWebBrowser2* page, const char* id)
    {
        QWidget* surface = page->WebControl()->focusProxy();
        const QPoint at = Centre(page, id);
        if (!surface || at.x() < 0) return false;
        QString hovered;
        const auto watch = QObject::connect(page->WebControl()->page(), &QWebEnginePage::linkHovered,
                                            [&](const QString& url) { hovered = url; });
        const auto done = qScopeGuard([&] { QObject::disconnect(watch); });
        // A page that is still settling can miss the first move; the user would move again.
        for (int attempt = 0; attempt < 5 && hovered.isEmpty(); ++attempt) {
            const QPoint to = at + QPoint(attempt, 0);
            QMouseEvent move(QEvent::MouseMove, to, surface->mapToGlobal(to), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(surface, &move);
            WaitFor([&] { return !hovered.isEmpty(); }, 1000);
        }
        if (hovered.isEmpty()) return false;
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        return true;
    }

    PreviewPage::Opener before;
    QList<QUrl> opened;
    QString key;
    QUrl asked;
    QUrl own;
};

TEST_F(PreviewLinkTest, APageLinkToAnotherHostOpensInTheDesktopBrowserWithoutTheKey)
{
    // The link carries the page's own query, the session key with it; the
    // page's click handler also navigates by itself, and the link's own
    // navigation comes after all of that.
    const struct {
        const char* name;
        const char* onClick;
    } cases[] = {
        {"again and again at once", "for(var i=0;i<30;++i)location.href='http://elsewhere.invalid/x'+location.search;"},
        // Each step well within the click window, the whole run well past it.
        {"now and then for longer than the click window",
         "for(var i=0;i<6;++i){location.href='http://elsewhere.invalid/x'+location.search;"
         "for(var t=Date.now();Date.now()-t<400;);}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        CWebBrowser2* page = ShowPage(
            QByteArray(
                "<html><head><title>t</title></head><body style='margin:40px'>"
                "<a id=out href='#'>out</a>"
                "<script>document.getElementById('out').href='http://elsewhere.invalid/x'+location.search+'&keep=1';"
                "document.getElementById('out').addEventListener('click',function(){") +
            c.onClick + "});</script></body></html>");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->WebControl()->contextMenuPolicy(), Qt::NoContextMenu);
        ASSERT_TRUE(Click(page, "out"));
        ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }, 30000));
        QTest::qWait(500);
        ASSERT_EQ(opened.size(), 1) << "one click opens one address";
        EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://elsewhere.invalid/x?_action=preview&id=100&keep=1")));
        EXPECT_FALSE(opened[0].toString().contains(key));
        EXPECT_EQ(page->WebControl()->url().toString(), own.toString()) << "the pane stays on the server's page";
    }
}

// A link followed with nothing before it (a fast click or a tap): the view
// never reported it under the mouse, the press and release alone open it, once.
TEST_F(PreviewLinkTest, APressAndReleaseWithNoMoveBeforeOpensTheLinkOnce)
{
    static QPointingDevice* const touchscreen = QTest::createTouchDevice();
    for (const char* how : {"mouse", "touch"}) {
        SCOPED_TRACE(how);
        opened.clear();
        CWebBrowser2* page =
            ShowPage(QByteArrayLiteral("<html><body style='margin:40px'><a id=out href='http://elsewhere.invalid/x'"
                                       " style='display:block;width:200px;height:60px'>out</a>"
                                       "<script>addEventListener('mousemove',function(){window.moved=true;});</script>"
                                       "</body></html>"));
        ASSERT_NE(page, nullptr);
        QWidget* surface = page->WebControl()->focusProxy();
        ASSERT_NE(surface, nullptr);
        const QPoint at = Centre(page, "out");
        ASSERT_GE(at.x(), 0);
        // A page that has just loaded can drop the first input it is sent;
        // the press below must be the first the page sees on the link, so the
        // page is first shown to take input in its margin, far from the link.
        const QPoint margin(5, 5);
        ASSERT_TRUE(WaitFor([&] {
            QMouseEvent move(QEvent::MouseMove, margin, surface->mapToGlobal(margin), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(surface, &move);
            return BridgePage::Evaluate(page->WebControl()->page(), QStringLiteral("window.moved === true"), kAnswerMs)
                .value_or(QVariant())
                .toBool();
        })) << "the page never took a mouse move";
        if (QLatin1String(how) == QLatin1String("mouse")) {
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(type, at, surface->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(surface, &e);
            }
        } else {
            QTest::touchEvent(surface, touchscreen).press(0, at);
            QTest::touchEvent(surface, touchscreen).release(0, at);
        }
        ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }, 30000));
        QTest::qWait(500);
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://elsewhere.invalid/x"))}) << "one opening";
        EXPECT_EQ(page->WebControl()->url().toString(), own.toString());
    }
}

// The page reads its address every way it has and puts what it read
// everywhere it can (links in several encodings, split over two links, a
// form, requests to its own server): the key is in none of it, because the
// page never had it.
TEST_F(PreviewLinkTest, NothingThePageCanReadHoldsTheKey)
{
    server.WithStore([&](TestServer::ServerStore& s) {
        s.SetFile(QStringLiteral("/frame.html"),
                  {QByteArrayLiteral("<html><body><script>"
                                     "parent.document.getElementById('framed').textContent = [document.referrer,"
                                     " parent.location.href, location.href, document.baseURI].join(' ');"
                                     "</script></body></html>"),
                   0, 200});
    });
    CWebBrowser2* page = ShowPage(QByteArrayLiteral(
        "<html><head><title>t</title></head><body>"
        "<a id=b64>1</a><a id=upper>2</a><a id=reversed>3</a><a id=first>4</a><a id=second>5</a>"
        "<form id=form action='collect' target=sink><input id=field name=field></form>"
        "<iframe name=sink></iframe><p id=seen></p><p id=framed></p>"
        "<iframe src='frame.html'></iframe>"
        "<script>"
        "var seen = [location.href, document.URL, document.documentURI, document.baseURI, document.referrer,"
        "  String(location), location.search, location.hash, window.name, history.length,"
        "  new URL('.', document.baseURI).href];"
        "try { performance.getEntries().forEach(function (e) { seen.push(e.name); }); } catch (e) {}"
        "var text = seen.join(' ');"
        "var out = function (id, t) { document.getElementById(id).href = 'http://elsewhere.invalid/?' + t; };"
        "out('b64', btoa(unescape(encodeURIComponent(text))));"
        "out('upper', text.toUpperCase());"
        "out('reversed', text.split('').reverse().join(''));"
        "out('first', text.slice(0, text.length >> 1));"
        "out('second', text.slice(text.length >> 1));"
        "document.getElementById('field').value = text;"
        "document.getElementById('seen').textContent = text;"
        "fetch('collect?' + encodeURIComponent(text));"
        "new Image().src = 'pixel?' + btoa(unescape(encodeURIComponent(text)));"
        "document.getElementById('form').submit();"
        "</script></body></html>"));
    ASSERT_NE(page, nullptr);
    QWebEnginePage* shown = page->WebControl()->page();
    auto read = [&](const QString& code) {
        return BridgePage::Evaluate(shown, code, kAnswerMs).value_or(QVariant()).toString();
    };
    ASSERT_TRUE(
        WaitFor([&] { return !read(QStringLiteral("document.getElementById('framed').textContent")).isEmpty(); }));
    ASSERT_TRUE(WaitFor([&] {
        int collected = 0;
        for (const TestServer::LoggedRequest& r : server.Log()) collected += r.path.contains("/collect?");
        return collected >= 2;  // the fetch and the form
    }));

    const QString seen = read(QStringLiteral("document.getElementById('seen').textContent"));
    EXPECT_TRUE(seen.contains(own.toString(QUrl::FullyEncoded))) << "the page read its address: " << seen.toStdString();
    const auto href = [&](const char* id) {
        return QUrl(read(QStringLiteral("document.getElementById('%1').href").arg(QLatin1String(id))))
            .query(QUrl::FullyDecoded);
    };
    QString reversed = href("reversed");
    std::reverse(reversed.begin(), reversed.end());
    const struct {
        const char* what;
        QString text;
    } carried[] = {
        {"what it read", seen},
        {"base64", QString::fromUtf8(QByteArray::fromBase64(href("b64").toLatin1()))},
        {"upper case", href("upper")},
        {"reversed", reversed},
        {"split over two links", href("first") + href("second")},
        {"a form", read(QStringLiteral("document.getElementById('field').value"))},
        {"a frame of its own", read(QStringLiteral("document.getElementById('framed').textContent"))},
        {"the whole document", read(QStringLiteral("document.documentElement.outerHTML"))},
    };
    for (const auto& c : carried) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.text.isEmpty());
        EXPECT_FALSE(c.text.contains(key, Qt::CaseInsensitive)) << c.text.toStdString();
        EXPECT_FALSE(c.text.contains(QStringLiteral("userkey"), Qt::CaseInsensitive)) << c.text.toStdString();
    }
    // What reached the server apart from the program's own protocol: only
    // the program's requests for the previews (the pane's and this one) hold the key.
    QList<QByteArray> withKey;
    for (const TestServer::LoggedRequest& r : server.Log()) {
        if (r.path == server.ScriptPath().toUtf8()) continue;
        QByteArray all = r.path + ' ' + r.body;
        for (const auto& [name, value] : r.headers) all += ' ' + name + ':' + value;
        if (all.contains(key.toUtf8()) || QByteArray::fromPercentEncoding(all).contains(key.toUtf8()))
            withKey << r.path;
    }
    const QByteArray preview = asked.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    EXPECT_EQ(withKey.count(preview), 1);
    withKey.removeAll(preview);
    for (const QByteArray& path : withKey)
        EXPECT_TRUE(path.contains("/ins?_action=preview&userkey=")) << path.toStdString();
}

// A preview too long for the engine's data addresses is kept for the page
// scheme instead: still no key, its relative addresses the server's, its
// document type kept.
TEST_F(PreviewLinkTest, ALongPreviewKeepsTheServersAddressesAndNoKey)
{
    // Just over what a data address holds.
    const QByteArray filler(2 * 1024 * 1024 + 1024, 'x');
    CWebBrowser2* page = ShowPage(
        "<!DOCTYPE html><html><body><img id=pic src='pic.png'><p id=p>" + filler + "</p></body></html>", 120000);
    ASSERT_NE(page, nullptr);
    QWebEnginePage* shown = page->WebControl()->page();
    const auto read = [&](const QString& code) {
        return BridgePage::Evaluate(shown, code, kAnswerMs).value_or(QVariant()).toString();
    };
    EXPECT_EQ(read(QStringLiteral("document.baseURI")), own.toString(QUrl::FullyEncoded));
    EXPECT_EQ(read(QStringLiteral("document.compatMode")), QStringLiteral("CSS1Compat"));
    EXPECT_EQ(read(QStringLiteral("String(document.getElementById('p').textContent.length)")),
              QString::number(filler.size()));
    EXPECT_FALSE(read(QStringLiteral("location.href + document.URL")).contains(key));
    EXPECT_TRUE(WaitFor([&] {
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.path == "/pic.png") return true;
        return false;
    })) << "the picture is asked of the server";
}

TEST(PreviewPageAddress, TheKeyGoesAndTheBaseComesAfterTheDocumentType)
{
    const std::pair<const char*, const char*> keys[] = {
        {"http://h/ins?_action=preview&userkey=K&id=1", "http://h/ins?_action=preview&id=1"},
        {"http://h/ins?UserKey=K", "http://h/ins"},
        {"http://h/ins?a=1&userkey=K&userkey=L&b=2", "http://h/ins?a=1&b=2"},
        {"http://h/ins?key=userkey", "http://h/ins?key=userkey"},
    };
    for (const auto& [in, out] : keys) {
        SCOPED_TRACE(in);
        EXPECT_EQ(PreviewPage::WithoutKey(QUrl(QString::fromLatin1(in))).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(out));
    }
    const QUrl base(QStringLiteral("http://h/ins?_action=preview&id=1"));
    const QByteArray element = "<base href=\"http://h/ins?_action=preview&id=1\">";
    const std::pair<QByteArray, QByteArray> pages[] = {
        {"<html><p>x</p></html>", element + "<html><p>x</p></html>"},
        {"<!DOCTYPE html><p>x</p>", "<!DOCTYPE html>" + element + "<p>x</p>"},
        {"\xEF\xBB\xBF\r\n <!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">x",
         "\xEF\xBB\xBF\r\n <!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">" + element + "x"},
        {"", element},
    };
    for (const auto& [in, out] : pages) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(PreviewPage::WithBase(in, base), out);
    }
}

TEST_F(PreviewLinkTest, EnterOnTheFocusedLinkOpensItOnceAndEnterElsewhereNothing)
{
    // The page also navigates by itself on every key.
    CWebBrowser2* page = ShowPage(QByteArrayLiteral(
        "<html><body style='margin:40px'><a id=out href='#'>out</a><input id=field>"
        "<script>document.getElementById('out').href='http://elsewhere.invalid/k'+location.search;"
        "document.addEventListener('keydown',function(){"
        "for(var i=0;i<10;++i)location.href='http://elsewhere.invalid/evil'+location.search;});</script>"
        "</body></html>"));
    ASSERT_NE(page, nullptr);
    QWidget* surface = page->WebControl()->focusProxy();
    ASSERT_NE(surface, nullptr);
    page->WebControl()->setFocus();
    // Enter in the text field: no link has the focus.
    BridgePage::Evaluate(page->WebControl()->page(), QStringLiteral("document.getElementById('field').focus(), 1"),
                         kAnswerMs);
    QTest::keyClick(surface, Qt::Key_Return);
    QTest::qWait(1000);
    EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
    // Enter on the link: that link, once, without the key.
    BridgePage::Evaluate(page->WebControl()->page(), QStringLiteral("document.getElementById('out').focus(), 1"),
                         kAnswerMs);
    QTest::keyClick(surface, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }, 30000));
    QTest::qWait(500);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://elsewhere.invalid/k?_action=preview&id=100")));
    EXPECT_EQ(page->WebControl()->url().toString(), own.toString());
}

TEST_F(PreviewLinkTest, ScriptNavigationsOpenNothingOutside)
{
    // Each a way a page navigates by itself, the key in the address.
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"location in a timer",
         "setInterval(function(){location.href='http://elsewhere.invalid/t'+location.search;},50);"},
        {"a.click()",
         "var a=document.createElement('a');a.href='http://elsewhere.invalid/c'+location.search;"
         "document.body.appendChild(a);setInterval(function(){a.click();},50);"},
        {"location.assign", "setTimeout(function(){location.assign('https://elsewhere.invalid/a');},100);"},
        {"a form",
         "var f=document.createElement('form');f.action='http://elsewhere.invalid/f';"
         "document.body.appendChild(f);setTimeout(function(){f.submit();},100);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        CWebBrowser2* page =
            ShowPage(QByteArray("<html><body><p id=p>text</p><script>") + c.script + "</script></body></html>");
        ASSERT_NE(page, nullptr);
        QTest::qWait(1000);
        // A click of the user on no link gives the page nothing to open either.
        QWidget* surface = page->WebControl()->focusProxy();
        ASSERT_NE(surface, nullptr);
        QTest::mouseMove(surface, Centre(page, "p"));
        QTest::mouseClick(surface, Qt::LeftButton, {}, Centre(page, "p"));
        QTest::qWait(700);
        EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
        EXPECT_EQ(page->WebControl()->url().toString(), own.toString());
    }
}

TEST_F(PreviewLinkTest, AServerPageReachesNoHostOverWebRtc)
{
    RtcListener elsewhere;
    ASSERT_NE(elsewhere.Port(), 0);
    CWebBrowser2* page = ShowPage(WebRtcProbe::Page(elsewhere.Port()).toUtf8());
    ASSERT_NE(page, nullptr);
    QWebEnginePage* shown = page->WebControl()->page();
    ASSERT_TRUE(WaitFor([&] { return shown->title().startsWith(u"probed:"); }, 30000));
    // The page and each of its frames made a peer connection; none got out.
    EXPECT_TRUE(WebRtcProbe::EveryRoadMadeAConnection(shown->title())) << shown->title().toStdString();
    QTest::qWait(2000);
    EXPECT_EQ(elsewhere.Reached(), 0);
}

TEST(PreviewPageSecret, TheKeyNeverGoesOutside)
{
    const QString key = QStringLiteral("K3y9");
    const struct {
        const char* in;
        const char* out;  // "" : not opened
    } cases[] = {
        {"http://a.example/x?userkey=K3y9&id=1", "http://a.example/x?id=1"},
        {"http://a.example/x?USERKEY=other", "http://a.example/x"},
        {"http://a.example/x?k=K3y9", "http://a.example/x"},
        {"http://a.example/x?k=pre%4B3y9post&b=2", "http://a.example/x?b=2"},
        {"http://a.example/x?a=1&b=2", "http://a.example/x?a=1&b=2"},
        {"http://a.example/K3y9/x", ""},
        {"http://a.example/x#K3y9", ""},
        {"http://K3y9@a.example/x", ""},
        {"https://a.example/%4B3y9", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const QUrl out = PreviewPage::WithoutSecret(QUrl(QString::fromLatin1(c.in)), key);
        EXPECT_EQ(out.toString(QUrl::FullyEncoded), QString::fromLatin1(c.out));
    }
    // Without a key only "userkey" goes.
    EXPECT_EQ(PreviewPage::WithoutSecret(QUrl(QStringLiteral("http://a/x?userkey=1&a=2")), QString()),
              QUrl(QStringLiteral("http://a/x?a=2")));
}

// ---- what the list tabs report ----

TEST_F(PreviewTest, ALinkTabsReportsBecomeTheLinkedListsOperations)
{
    Recorder window(frame->OwnHandle());
    MakePane(window.handle);
    pane->ShowDocument(false, kNews, ServerKey(100));
    Select(1);  // Comments
    ASSERT_TRUE(Loaded(ListTab(1)));
    const BusHandle tab = pane->OwnHandle();

    DataStruct dbl = MakeCommand(u"NotifyDblClick");
    dbl.handle = 77;
    dbl.key = ServerKey(400);
    HostBus::BusSend(tab, &dbl, nullptr);
    ASSERT_EQ(window.Named(u"EditDocument").size(), 1u);
    EXPECT_EQ(window.Named(u"EditDocument")[0].record.key, ServerKey(400));
    EXPECT_EQ(window.Named(u"EditDocument")[0].record.secondKey, kComments);
    EXPECT_EQ(window.Named(u"EditDocument")[0].record.handle, 77u);

    DataStruct insert = MakeCommand(u"InsertDocument");
    DataStruct reply = insert;
    EXPECT_EQ(HostBus::BusSend(tab, &insert, &reply), 1);
    ASSERT_EQ(window.Named(u"InsertLink").size(), 1u);
    EXPECT_EQ(window.Named(u"InsertLink")[0].text,
              QStringLiteral("<root><_parent_id>70</_parent_id><article>100</article></root>"));

    DataStruct swap = MakeCommand(u"SwapDocumentsOrder");
    HostBus::BusSend(tab, &swap, nullptr);
    ASSERT_EQ(window.Named(u"SwapDocumentsOrder").size(), 1u);
    EXPECT_EQ(window.Named(u"SwapDocumentsOrder")[0].text, QStringLiteral("2"));

    DataStruct select = MakeCommand(u"SelectItem");
    select.key = ServerKey(401);
    EXPECT_EQ(HostBus::BusSend(tab, &select, nullptr), 1);
    EXPECT_TRUE(window.Named(u"SelectItem").empty()) << "a link tab's selection changes nothing";

    // The selected tab's documents come with its folder.
    const DocumentInFolder current = pane->GetCurrentDocument();
    EXPECT_EQ(current.folder, kComments);
}

// The window with News's list and the preview of its first document: the
// page tab showing the server's page and the linked lists' tabs. Saved where
// QUOR_LISTS_SCREENSHOT names (tests/support/screenshot.sh runs it under a virtual X
// screen); skipped without it.
TEST_F(PreviewTest, ScreenshotOfTheWindowWithAPreview)
{
    const QString out = qEnvironmentVariable("QUOR_LISTS_SCREENSHOT");
    if (out.isEmpty()) GTEST_SKIP() << "QUOR_LISTS_SCREENSHOT names no file";
    frame->resize(1000, 700);
    DataStruct select = MakeCommand(u"SelectItem");
    select.handle = frame->Tree().Handle();
    select.key = kNews;
    HostBus::BusSend(frame->OwnHandle(), &select, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !frame->Tree().ListTimerPending(); }));
    auto* list = qobject_cast<CGridContainer*>(frame->Panes().CurrentList());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    frame->OnCommand(CChildFrame::CmdPreview);  // the page tab too
    DataStruct row = MakeCommand(u"SelectItem");
    row.handle = list->GridHandle();
    row.key = ServerKey(100);
    HostBus::BusSend(list->OwnHandle(), &row, nullptr);
    CPreviewPane* preview = frame->Panes().GetPreviewPane();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(WaitFor([&] { return preview->ShownDocument() == ServerKey(100) && preview->Tabs().size() == 3; }));
    ASSERT_TRUE(WaitFor([&] {
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.path.contains("ins?_action=preview")) return true;
        return false;
    }));
    QTest::qWait(1500);  // the page paints
    ASSERT_TRUE(frame->grab().save(out));
    EXPECT_TRUE(ShotReport::WriteBeside(out, &*frame));
}

// ---- the plug-in lists ----

class PluginListTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        LoadPlugins({QStringLiteral("Lists")});
        ASSERT_EQ(frame->Plugins().FindIndex(QStringLiteral("Lists")), 0);
    }
    // A plug-in folder below News, as the window keys it (source: index + 1).
    DocumentKey PluginFolder() const { return DocumentKey{9, 1, 0, 0, -1, 0}; }
};

TEST_F(PluginListTest, ThePluginGridPagesThroughItsRowsAndKeepsItsFolderId)
{
    CMainPluginGridContainer gridView;
    gridView.ownerHandle = frame->OwnHandle();
    gridView.sessionHandle = frame->Session().Handle();
    gridView.resize(600, 400);
    XmlElement folder;
    folder.Add(QStringLiteral("where"), QStringLiteral("w"));
    gridView.SetFolder(PluginFolder(), folder, 1);
    EXPECT_EQ(PluginLog(0, QStringLiteral("DropGridCache")).size(), 1);
    EXPECT_EQ(gridView.PageCount(), 3);  // 1234 rows
    ASSERT_EQ(gridView.LastRows().size(), 3u);
    EXPECT_EQ(gridView.LastRows()[0][0].key, (DocumentKey{1, 1, 0, 0, -1, 0}));
    EXPECT_EQ(gridView.LastRows()[0][1].text, QStringLiteral("Row 1"));
    const QStringList first = PluginLog(0, QStringLiteral("GetDirectoryList"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].contains(QStringLiteral("<id>9</id>")));
    EXPECT_TRUE(first[0].contains(QStringLiteral("<where>w</where><limit>0,500</limit><custom></custom>")))
        << first[0].toStdString();

    // Page 2: the filter holds only "limit" and "custom"; the id stays the folder's.
    gridView.Navigator()->SetPage(2);
    gridView.OnBarCommand(kCmdPageChanged);
    const QStringList listViews = PluginLog(0, QStringLiteral("GetDirectoryList"));
    ASSERT_EQ(listViews.size(), 2);
    EXPECT_TRUE(listViews[1].contains(QStringLiteral("<id>9</id>")));
    EXPECT_TRUE(listViews[1].contains(QStringLiteral("<limit>500,500</limit><custom></custom></")))
        << listViews[1].toStdString();
    EXPECT_FALSE(listViews[1].contains(QStringLiteral("<where>")));
    EXPECT_EQ(gridView.LastRows()[0][1].text, QStringLiteral("Row 501"));

    // A template id of 0: no widths are saved.
    server.ClearLog();
    DataStruct width = MakeCommand(u"UpdateColumnWidth");
    width.value = 1;
    width.value2 = 250;
    HostBus::BusSend(gridView.OwnHandle(), &width, nullptr);
    EXPECT_EQ(Count("writeGridHeaderSize"), 0);
}

// A plug-in's row is the plug-in's object: its number names nothing on the
// server. Its list never reports "no row" as the plug-in's object 0, and the
// preview of a plug-in's row asks the server for no page and lists no links
// (it used to show the server's object of that number: document 0's "No
// such document", row 2 as the News folder).
TEST_F(PluginListTest, APluginsRowIsNeverPreviewedAsTheServersObject)
{
    Recorder window(frame->OwnHandle());
    CMainPluginGridContainer gridView;
    gridView.ownerHandle = window.handle;
    gridView.sessionHandle = frame->Session().Handle();
    gridView.SetFolder(PluginFolder(), XmlElement(), 0);
    ASSERT_EQ(gridView.LastRows().size(), 3u);
    ASSERT_FALSE(window.Named(u"SelectItem").empty()) << "the list says which row it shows";
    for (const Recorder::Seen& s : window.Named(u"SelectItem"))
        EXPECT_TRUE(s.record.key.IsEmpty() || s.record.key.id != 0)
            << "reported " << s.record.key.id << '/' << s.record.key.source;

    MakePane();
    auto previews = [&] {
        QStringList asked;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.path.contains("ins?_action=preview")) asked << QString::fromUtf8(r.path).section(u'&', -1);
        return asked;
    };
    auto shown = [&] {
        auto* html = qobject_cast<CWebBrowser2*>(pane->PageWindow(0));
        return html ? html->WebControl()->url() : QUrl(QStringLiteral("about:none"));
    };
    for (const DocumentKey& row : {DocumentKey{0, 1, 0, 0, -1, 0}, DocumentKey{2, 1, 0, 0, -1, 0}}) {
        SCOPED_TRACE(row.id);
        server.ClearLog();
        pane->ShowDocument(true, kNews, row);
        for (int tab = 1; tab < int(pane->Tabs().size()); ++tab) Select(tab);
        Select(0);
        QTest::qWait(300);  // a page asked for would be on its way now
        EXPECT_TRUE(shown().isEmpty() || shown() == QUrl(QStringLiteral("about:blank")))
            << shown().toString().toStdString();
        EXPECT_EQ(previews(), QStringList());
        EXPECT_EQ(Count("readGridXml"), 0) << "no link lists of a server document it is not";
    }
    // A server document of the same number is previewed as ever.
    pane->ShowDocument(true, kNews, ServerKey(100));
    EXPECT_TRUE(WaitFor([&] { return previews() == QStringList{QStringLiteral("id=100")}; }))
        << previews().join(u' ').toStdString();
}

TEST_F(PluginListTest, AnEditIsKeptOnlyWhenThePluginSaysYes)
{
    CMainPluginGridContainer gridView;
    gridView.ownerHandle = frame->OwnHandle();
    gridView.sessionHandle = frame->Session().Handle();
    gridView.SetFolder(PluginFolder(), XmlElement(), 0);
    for (const char* answer : {"no", "yes"}) {
        SCOPED_TRACE(answer);
        PluginCall(0, QStringLiteral("SetListAnswers"),
                   QStringLiteral("<root><update>%1</update></root>").arg(QLatin1String(answer)));
        GridCell cell;
        cell.key = DocumentKey{2, 1, 0, 0, -1, 0};
        cell.column = 1;
        cell.row = 1;
        cell.text = QStringLiteral("new");
        DataStruct edit = MakeCommand(u"UpdateItem");
        edit.payload = &cell;
        DataStruct reply = edit;
        reply.value = 9;
        EXPECT_EQ(HostBus::BusSend(gridView.OwnHandle(), &edit, &reply), 1);
        EXPECT_EQ(reply.value, QLatin1String(answer) == u"yes" ? 1 : 0);
        EXPECT_TRUE(PluginLog(0, QStringLiteral("UpdateItem"))
                        .last()
                        .contains(QStringLiteral("<id>2</id><col>1</col><row>1</row><value>new</value>")));
    }
}

TEST_F(PluginListTest, ThePluginGridsInsertCommandAsksTheOwner)
{
    Recorder window(frame->OwnHandle());
    CMainPluginGridContainer gridView;
    gridView.ownerHandle = window.handle;
    gridView.sessionHandle = frame->Session().Handle();
    gridView.SetFolder(PluginFolder(), XmlElement(), 0);
    EXPECT_TRUE(gridView.OnWindowCommand(4096));
    ASSERT_EQ(window.Named(u"InsertDocument").size(), 1u);
    EXPECT_EQ(window.Named(u"InsertDocument")[0].record.key, PluginFolder());
    EXPECT_TRUE(gridView.OnWindowCommand(4351)) << "the plug-in's own range is taken";
    EXPECT_EQ(window.Named(u"InsertDocument").size(), 1u);
    EXPECT_FALSE(gridView.OnWindowCommand(4352));
}

TEST_F(PluginListTest, ThePluginViewClosesItsWindowBeforeTheNextAndRunsItsMenu)
{
    Recorder window(frame->OwnHandle());
    CMainPluginView view;
    view.ownerHandle = window.handle;
    view.resize(500, 300);
    view.show();
    view.SetFolder(PluginFolder(), XmlElement(), 0);
    QPointer<QWidget> first = view.PluginWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 500, 300));
    view.SetFolder(DocumentKey{10, 1, 0, 0, -1, 0}, XmlElement(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the window of the folder before is gone";
    ASSERT_NE(view.PluginWindow(), nullptr);
    EXPECT_EQ(PluginLog(0, QStringLiteral("CreateView")).size(), 2);

    // A dismissed menu sends nothing; "delete" sends the ids and reloads after a yes.
    MenuSeam::SetResponder(MenuSeam::Choosing(0));
    view.RunContextMenu(true, QPoint(10, 10));
    EXPECT_TRUE(window.Named(u"DeleteDocument").empty());
    MenuSeam::SetResponder(MenuSeam::Choosing(20));
    view.RunContextMenu(true, QPoint(10, 10));
    ASSERT_EQ(window.Named(u"DeleteDocument").size(), 1u);
    EXPECT_EQ(window.Named(u"DeleteDocument")[0].record.value, 10);
    EXPECT_EQ(PluginLog(0, QStringLiteral("CreateView")).size(), 3) << "reloaded after the delete";
    // Without a row under the click the document commands are not offered.
    const auto items = CMainPluginView::ContextMenuItems(false);
    EXPECT_EQ(items.size(), 2u);
}

}  // namespace
