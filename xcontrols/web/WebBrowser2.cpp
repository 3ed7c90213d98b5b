#include "xcontrols/web/WebBrowser2.h"
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

CWebBrowser2::CWebBrowser2(QWidget* parent) : QWidget(parent), m_control(new QWebEngineView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_control);
}

QWebEnginePage* CWebBrowser2::Page() const { return m_control->page(); }

void CWebBrowser2::Navigate(const QUrl& url) { m_control->setUrl(url); }

void CWebBrowser2::SetPage(QWebEnginePage* page) { m_control->setPage(page); }
