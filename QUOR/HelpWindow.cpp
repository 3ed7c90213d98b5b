/*
 * Shows local manual pages in a single web view window and keeps navigation inside one folder.
 * Show() reuses or rebuilds the window held in g_window, places a new one on the primary screen,
 * then loads the page through Open(). The page object filters navigation against the root that was
 * fixed when the window was made.
 */
#include "QUOR/HelpWindow.h"
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>

namespace {
QPointer<CHelpWindow> g_window;

// Keeps the view on the manual: pages under the root load here, any other
// link a person clicks goes to the desktop, and nothing else is followed.
class ManualPage : public QWebEnginePage {
public:
    ManualPage(const QString& root, QObject* parent)
        : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent), m_root(root)
    {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // The root was cleaned in the window's constructor and the path is cleaned here, so ".."
        // cannot climb out: with root /a/doc, /a/doc/../x.htm becomes /a/x.htm and is refused. The
        // added slash keeps /a/doc2 from matching.
        if (url.isLocalFile() && QDir::cleanPath(url.toLocalFile()).startsWith(m_root + u'/')) return true;
        if (type == NavigationTypeLinkClicked && isMainFrame &&
            (url.scheme() == u"https" || url.scheme() == u"http" || url.scheme() == u"mailto"))
            QDesktopServices::openUrl(url);
        return false;
    }

private:
    QString m_root;
};
}  // namespace

CHelpWindow::CHelpWindow(const QString& docRoot, QWidget* parent)
    : QWidget(parent, Qt::Window), m_root(QDir::cleanPath(docRoot))
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing deletes the window, which clears the QPointer g_window, so the next Show() builds a
    // new one.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_view->setPage(new ManualPage(m_root, m_view));
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::titleChanged, this, [this](const QString& title) { setWindowTitle(title); });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    auto* back = new QShortcut(QKeySequence(QKeySequence::Back), this);
    connect(back, &QShortcut::activated, m_view, &QWebEngineView::back);
    resize(760, 640);
}

CHelpWindow* CHelpWindow::Current() { return g_window; }

bool CHelpWindow::Show(const QString& docRoot, const QUrl& url)
{
    QWidget* modal = QApplication::activeModalWidget();
    // A modal dialog blocks input to windows that are not its descendants, so the parent must be
    // the current modal widget, or null without one. Deleting empties g_window and leads into the
    // creation below.
    if (g_window && g_window->parentWidget() != modal) delete g_window.data();
    if (!g_window) {
        g_window = new CHelpWindow(docRoot, modal);
        // Beside what the user asked about rather than over it: the screen's right
        // side, whole on the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            g_window->resize(std::min(g_window->width(), area.width()),
                             std::min(g_window->height(), area.height() * 9 / 10));
            // On a 1920x1080 area at 0,0 a 760x640 window lands at x = 1919 - 760 - 48 = 1111, y =
            // 220.
            g_window->move(area.right() - g_window->width() - area.width() / 40,
                           area.top() + (area.height() - g_window->height()) / 2);
        }
    }
    g_window->Open(url);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return true;
}

void CHelpWindow::Open(const QUrl& url) { m_view->setUrl(url); }

QUrl CHelpWindow::Url() const { return m_view->url(); }
