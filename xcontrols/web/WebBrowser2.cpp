#include "xcontrols/web/WebBrowser2.h"
#include "xcontrols/web/PageGuard.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {
// The program speaks Russian; these texts are fixed, not translated.
const QString kEndedText = QStringLiteral("Страница перестала работать: её процесс завершился.");
const QString kLoadAgain = QStringLiteral("Загрузить снова");
}  // namespace

CWebBrowser2::CWebBrowser2(QWidget* parent) : CWebBrowser2(parent, new QWebEngineView) {}

CWebBrowser2::CWebBrowser2(QWidget* parent, QWebEngineView* control)
    : QWidget(parent),
      m_control(control),
      m_endedPanel(new QWidget),
      m_endedText(new QLabel(kEndedText)),
      m_loadAgain(new QPushButton(kLoadAgain))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_control);
    layout->addWidget(m_endedPanel);

    auto* message = new QVBoxLayout(m_endedPanel);
    m_endedText->setWordWrap(true);
    m_endedText->setAlignment(Qt::AlignCenter);
    message->addStretch();
    message->addWidget(m_endedText);
    message->addWidget(m_loadAgain, 0, Qt::AlignHCenter);
    message->addStretch();
    m_endedPanel->setObjectName(QStringLiteral("PageEnded"));
    m_endedPanel->hide();
    connect(m_loadAgain, &QPushButton::clicked, this, &CWebBrowser2::LoadAgain);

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
    if (!page) return;
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, page](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus && page == m_control->page()) OnPageEnded();
            });
}

void CWebBrowser2::OnPageEnded()
{
    m_ended = true;
    m_control->hide();
    m_endedPanel->show();
    emit pageEnded();
}

void CWebBrowser2::SetEndedText(const QString& text) { m_endedText->setText(text); }

QString CWebBrowser2::EndedText() const { return m_endedText->text(); }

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
