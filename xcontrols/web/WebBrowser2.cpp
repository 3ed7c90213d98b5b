#include "xcontrols/web/WebBrowser2.h"
#include "xcontrols/web/PageGuard.h"
#include <QVBoxLayout>
#include <QWebEngineView>

CWebBrowser2::CWebBrowser2(QWidget* parent) : CWebBrowser2(parent, new QWebEngineView) {}

CWebBrowser2::CWebBrowser2(QWidget* parent, QWebEngineView* control) : QWidget(parent), m_control(control)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_control);
    // Set before anything asks the control for a page, so it never makes an unguarded one.
    m_control->setPage(new GuardedPage(m_control));
}

GuardedPage* CWebBrowser2::Page() const { return qobject_cast<GuardedPage*>(m_control->page()); }

void CWebBrowser2::Navigate(const QUrl& url) { m_control->setUrl(url); }

void CWebBrowser2::SetServer(const QString& host)
{
    if (GuardedPage* page = Page()) page->SetServer(host);
}

void CWebBrowser2::SetPage(GuardedPage* page)
{
    QWebEnginePage* old = m_control->page();
    m_control->setPage(page);
    if (old && old != page && old->parent() == m_control) delete old;
}
