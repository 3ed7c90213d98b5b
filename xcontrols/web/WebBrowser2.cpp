#include "xcontrols/web/WebBrowser2.h"
#include "xcontrols/web/PageGuard.h"
#include <QVBoxLayout>
#include <QWebEngineView>

CWebBrowser2::CWebBrowser2(QWidget* parent, const PageTexts& texts) : CWebBrowser2(parent, new QWebEngineView, texts) {}

CWebBrowser2::CWebBrowser2(QWidget* parent, QWebEngineView* control, const PageTexts& texts)
    : QWidget(parent), m_control(control), m_endedPanel(new PageEndedPanel(nullptr, texts))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_control);
    layout->addWidget(m_endedPanel);
    m_endedPanel->hide();
    connect(m_endedPanel, &PageEndedPanel::loadAgain, this, &CWebBrowser2::LoadAgain);

    // Set before anything asks the control for a page, so it never makes an unguarded one.
    auto* page = new GuardedPage(m_control);
    m_control->setPage(page);
    WatchProcess(page);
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
    WatchProcess(page);
}

void CWebBrowser2::WatchProcess(QWebEnginePage* page)
{
    PageEndedPanel::WatchProcess(page, this, [this, page] {
        if (page == m_control->page()) OnPageEnded();
    });
}

void CWebBrowser2::OnPageEnded()
{
    m_ended = true;
    m_control->hide();
    m_endedPanel->show();
    emit pageEnded();
}

void CWebBrowser2::SetEndedText(const QString& text) { m_endedPanel->SetText(text); }

QString CWebBrowser2::EndedText() const { return m_endedPanel->Text(); }

QWidget* CWebBrowser2::EndedPanel() const { return m_endedPanel; }

QPushButton* CWebBrowser2::LoadAgainButton() const { return m_endedPanel->LoadAgainButton(); }

void CWebBrowser2::LoadAgain()
{
    m_ended = false;
    m_endedPanel->hide();
    m_control->show();
    if (m_reload)
        m_reload();
    else
        m_control->page()->triggerAction(QWebEnginePage::Reload);
}
