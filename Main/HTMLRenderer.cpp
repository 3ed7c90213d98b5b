#include "Main/HTMLRenderer.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/PageGuard.h"
#include "xcontrols/web/PageScheme.h"
#include <QEventLoop>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// Runs the event loop, without user input, until done() or ms have passed.
bool WaitUntil(QEventLoop& loop, const bool& done, int ms)
{
    if (done) return true;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done;
}
}  // namespace

CHTMLRenderer::CHTMLRenderer(QWidget* parent) : QWidget(parent), m_pageOrigin(PageScheme::NewBaseUrl())
{
    hide();
    // An off-the-record profile of its own: nothing the printed page stores
    // (cookies, local storage, cache) outlives the print or meets the
    // program's other pages.
    m_profile = new QWebEngineProfile;
    QWebEngineSettings* s = m_profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);

    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->resize(800, 600);
    m_page = new GuardedPage(m_profile, m_view);
    m_view->setPage(m_page);
    // The view's children go in the order they came: the page first, then
    // the profile it was made with (a profile must outlive its pages).
    m_profile->setParent(m_view);
}

CHTMLRenderer::~CHTMLRenderer()
{
    ReleaseStored();
    delete m_view;
}

void CHTMLRenderer::SetServer(const QString& host, const QString& path)
{
    if (!m_page) return;
    m_page->SetServer(host);
    const QUrl server = m_page->Server();
    if (server.isEmpty()) {
        m_base = QUrl();
        return;
    }
    // The folder of the server's script, as the server's own pages see it.
    const qsizetype slash = path.lastIndexOf(u'/');
    QString folder = slash >= 0 ? path.left(slash + 1) : QString();
    if (!folder.startsWith(u'/')) folder.prepend(u'/');
    m_base = server.resolved(QUrl(folder));
}

void CHTMLRenderer::ReleaseStored()
{
    if (m_stored.isEmpty()) return;
    PageScheme::Release(m_stored);
    m_stored.clear();
}

bool CHTMLRenderer::Load(const QString& html)
{
    ReleaseStored();
    QEventLoop loop;
    bool done = false, ok = false;
    const QMetaObject::Connection finished = connect(m_page, &QWebEnginePage::loadFinished, &loop, [&](bool success) {
        done = true;
        ok = success;
        loop.quit();
    });
    // Without a server the page has no base of its own: an empty origin's
    // page reaches nothing but data: and the page scheme.
    const QUrl base = m_base.isEmpty() ? m_pageOrigin : m_base;
    const QByteArray utf8 = html.toUtf8();
    if (PageScheme::FitsDataUrl(utf8)) {
        m_page->setHtml(html, base);
    } else {
        // Too long for a data URL: served through the page scheme, in an
        // origin of this renderer's own. A base element ahead of the text
        // keeps relative addresses on the server (the parser moves it into
        // the head).
        QByteArray text;
        if (!m_base.isEmpty())
            text = "<base href=\"" + m_base.toString(QUrl::FullyEncoded).toUtf8().replace('"', "%22") + "\">";
        m_stored = PageScheme::Store(m_profile, m_pageOrigin, text + utf8);
        m_page->load(m_stored);
    }
    WaitUntil(loop, done, kLoadWaitMs);
    disconnect(finished);
    return done && ok;
}

bool CHTMLRenderer::Print(const QString& html, QPrinter* printer)
{
    if (!m_page) return false;  // a print that did not end took the view along
    std::unique_ptr<QPrinter> chosen;
    if (!printer) {
        chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(chosen.get(), parentWidget());
        if (ModalSeam::ExecDialog(&dialog) != QDialog::Accepted) return false;
        printer = chosen.get();
    }
    if (!Load(html)) return false;
    return PrintOn(printer, std::move(chosen));
}

bool CHTMLRenderer::PrintOn(QPrinter* printer, std::unique_ptr<QPrinter> owned)
{
    QEventLoop loop;
    bool done = false, ok = false;
    const auto finish = [&](bool success) {
        done = true;
        ok = success;
        loop.quit();
    };
    const QString file = printer->outputFileName();
    if (printer->outputFormat() == QPrinter::PdfFormat && !file.isEmpty()) {
        // To a PDF file the engine writes its own PDF, whose text stays text
        // (searchable, copyable, small); through a printer device it would
        // paint every page as a picture.
        const QMetaObject::Connection c = connect(m_page, &QWebEnginePage::pdfPrintingFinished, &loop,
                                                  [&](const QString&, bool success) { finish(success); });
        m_page->printToPdf(file, printer->pageLayout(), printer->pageRanges());
        WaitUntil(loop, done, kPrintWaitMs);
        disconnect(c);
        return done && ok;
    }
    const QMetaObject::Connection c = connect(m_view, &QWebEngineView::printFinished, &loop, finish);
    m_view->print(printer);
    WaitUntil(loop, done, kPrintWaitMs);
    disconnect(c);
    if (done) return ok;
    // The engine may still paint on the printer: the view and a printer of
    // our own are let go together once it has ended, never before.
    QWebEngineView* view = m_view;
    QPrinter* kept = owned.release();
    view->setParent(nullptr);
    connect(view, &QWebEngineView::printFinished, view, [view, kept] {
        view->deleteLater();
        delete kept;
    });
    m_view = nullptr;
    m_page = nullptr;
    m_profile = nullptr;
    return false;
}
