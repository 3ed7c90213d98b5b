#include "xcontrols/web/PageEnded.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>

namespace {
// Where nobody answers (a tool, a plain test) the Russian text stands.
QString Localised(const PageTexts& texts, const QString& key, const QString& russian)
{
    const QString text = texts ? texts(key) : QString();
    return text.isEmpty() || text == key ? russian : text;
}
}  // namespace

PageEndedPanel::PageEndedPanel(QWidget* parent, const PageTexts& texts)
    : QWidget(parent),
      m_text(new QLabel(DefaultText(texts))),
      m_loadAgain(
          new QPushButton(Localised(texts, QStringLiteral("page_ended_load_again"), QStringLiteral("Загрузить снова"))))
{
    setObjectName(QStringLiteral("PageEnded"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(m_text);
    layout->addWidget(m_loadAgain, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_loadAgain, &QPushButton::clicked, this, &PageEndedPanel::loadAgain);
}

void PageEndedPanel::SetText(const QString& text) { m_text->setText(text); }

QString PageEndedPanel::Text() const { return m_text->text(); }

QString PageEndedPanel::DefaultText(const PageTexts& texts)
{
    return Localised(texts, QStringLiteral("page_ended"),
                     QStringLiteral("Страница перестала работать: её процесс завершился."));
}

QString PageEndedPanel::FieldText(const PageTexts& texts)
{
    return Localised(
        texts, QStringLiteral("page_ended_field"),
        QStringLiteral("Страница поля перестала работать: её процесс завершился. Текущее значение поля прочитать "
                       "не удалось; сохранится значение, прочитанное последним."));
}

void PageEndedPanel::WatchProcess(QWebEnginePage* page, QObject* context, std::function<void()> ended)
{
    if (!page) return;
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, context,
                     [ended = std::move(ended)](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status != QWebEnginePage::NormalTerminationStatus) ended();
                     });
}
