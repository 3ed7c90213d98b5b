#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/widgets/JCommand.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/PageGuard.h"
#include "xcontrols/web/PageScheme.h"
#include "xcontrols/web/UserClicks.h"
#include <QApplication>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace {
// The text no page's BODY equals: the snapshot of a page declared modified.
const QString kNeverEqual = QString(QChar(0));
constexpr char kBodyCode[] = "document.body ? document.body.innerHTML : null";
}  // namespace

class CHtmlCtrl::EditPage : public GuardedPage {
public:
    explicit EditPage(CHtmlCtrl* view) : GuardedPage(view), m_view(view), m_clicks(new UserClicks(view, this))
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        PageScheme::InstallAppHandler(profile());
        connect(m_clicks, &UserClicks::decided, this, [this](const QUrl& url, bool clicked) {
            if (clicked)
                RunCommand(url);
            else
                emit refused(url);
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (url.scheme().compare(QLatin1String(PageScheme::AppName()), Qt::CaseInsensitive) != 0)
            return GuardedPage::acceptNavigationRequest(url, type, isMainFrame);
        // Only a link of the page itself that the user followed runs its
        // command; frames, refreshes, forms and whatever else the stored page
        // makes navigate run nothing.
        const UserClicks::Verdict verdict =
            isMainFrame && type == NavigationTypeLinkClicked ? m_clicks->Take(url) : UserClicks::Verdict::NotClicked;
        if (verdict == UserClicks::Verdict::Clicked)
            RunCommand(url);
        else if (verdict == UserClicks::Verdict::NotClicked)
            emit refused(url);
        return false;
    }

private:
    void RunCommand(const QUrl& url)
    {
        // The command runs after the engine has its answer: it may show a box.
        const QString command = QUrl::fromPercentEncoding(url.toEncoded().mid(url.scheme().size() + 1));
        QMetaObject::invokeMethod(
            m_view,
            [view = m_view, command] {
                if (view) view->RunAppCommand(command);
            },
            Qt::QueuedConnection);
    }

    QPointer<CHtmlCtrl> m_view;
    UserClicks* m_clicks;
};

CHtmlCtrl::CHtmlCtrl(QWidget* parent)
    : CDesignerView(parent), m_page(new EditPage(this)), m_base(PageScheme::NewBaseUrl())
{
    setPage(m_page);
    connect(m_page, &GuardedPage::documentStarting, this, [this] { m_newDocument = true; });
    connect(m_page, &QWebEnginePage::loadFinished, this, &CHtmlCtrl::OnLoadFinished);
}

CHtmlCtrl::~CHtmlCtrl()
{
    // The page goes after this object's members; what it still answers is dropped.
    m_loads->alive = false;
    ReleaseStoredPage();
}

GuardedPage* CHtmlCtrl::Page() const { return m_page; }

void CHtmlCtrl::ReleaseStoredPage()
{
    if (m_stored.isEmpty()) return;
    PageScheme::Release(m_stored);
    m_stored.clear();
}

void CHtmlCtrl::ShowHtml(const QString& html)
{
    ReleaseStoredPage();
    // Every page goes through the page scheme, in this view's origin, short
    // ones too: setHtml would make a percent-encoded data URL of it, up to
    // three times its size, which the browser copies and parses as a URL on
    // the GUI thread before the page even starts (a few hundred milliseconds
    // for a megabyte), while the scheme hands the engine the bytes as they are.
    m_stored = PageScheme::Store(m_page->profile(), m_base, html.toUtf8());
    m_page->load(m_stored);
}

void CHtmlCtrl::Navigate(const QUrl& url)
{
    ReleaseStoredPage();
    m_page->load(url);
}

void CHtmlCtrl::NavigateBlank() { Navigate(QUrl(QStringLiteral("about:blank"))); }

void CHtmlCtrl::SetServer(const QString& host) { m_page->SetServer(host); }

std::optional<QVariant> CHtmlCtrl::Run(const QString& code, int waitMs) { return EditWorld::Run(m_page, code, waitMs); }

void CHtmlCtrl::OnLoadFinished()
{
    // A navigation the filter refused (an "app:" link) ends a load too, but
    // the document is still the one the user edits: its snapshot must stay.
    if (!m_newDocument) return;
    m_newDocument = false;
    // Not waited for: the page answers once the engine is done reporting the
    // load, and a hidden view's page may take seconds; the user goes on meanwhile.
    const quint64 serial = ++m_loads->serial;
    m_loads->declared = false;
    m_page->runJavaScript(QString::fromLatin1(kBodyCode), QWebEngineScript::ApplicationWorld,
                          [loads = m_loads, serial, self = QPointer<CHtmlCtrl>(this)](const QVariant& body) {
                              // Gone, closing, or a later document took over. The page
                              // answers from its destructor too, while this view is half
                              // gone: its flag is read first, the pointer only after.
                              if (!loads->alive || loads->serial != serial || !self) return;
                              // A declaration made meanwhile holds over the load's own.
                              if (!loads->declared && body.typeId() == QMetaType::QString)
                                  self->m_snapshot = body.toString();
                              emit self->pageReady();
                              QMetaObject::invokeMethod(
                                  self,
                                  [self] {
                                      if (self) JWidgets::SendCommand(self, kPageReady, 0, nullptr);
                                  },
                                  Qt::QueuedConnection);
                          });
}

bool CHtmlCtrl::IsModified()
{
    if (!m_page) return false;
    const std::optional<QVariant> body = EditWorld::Run(m_page, QString::fromLatin1(kBodyCode));
    // A page that gives no answer in time may hold edits no one can read now:
    // it counts as modified, so that closing asks rather than drops them.
    if (!body) return true;
    return body->typeId() == QMetaType::QString && body->toString() != m_snapshot;
}

void CHtmlCtrl::SetModified(bool modified)
{
    m_loads->declared = true;
    if (modified) {
        m_snapshot = kNeverEqual;
        return;
    }
    if (const std::optional<QString> body = EditWorld::BodyHtml(m_page)) m_snapshot = *body;
}

void CHtmlCtrl::RunAppCommand(const QString& command)
{
    // One at a time: a command that shows a box runs the event loop, and
    // nothing the page does meanwhile starts another.
    if (m_appCommandRunning) return;
    m_appCommandRunning = true;
    const QPointer<CHtmlCtrl> self(this);
    OnAppCmd(command);
    if (self) m_appCommandRunning = false;
}

void CHtmlCtrl::OnAppCmd(const QString& command)
{
    if (command == u"Minimise") {
        if (QWidget* main = window()) main->showMinimized();
    } else if (command == u"Beep") {
        Beep();
    } else {
        ModalSeam::MessageBox(this, command, QStringLiteral("Unexpected Command"), MB_OK | MB_ICONQUESTION);
    }
}

void CHtmlCtrl::Beep() { QApplication::beep(); }
