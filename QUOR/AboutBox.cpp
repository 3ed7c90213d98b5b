#include "QUOR/AboutBox.h"
#include "xcontrols/web/PageGuard.h"
#include "xcontrols/web/PageScheme.h"
#include "xcontrols/web/WebBrowser2.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLayout>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {
constexpr int kLargestSide = 8192;

// text as a JavaScript string literal.
QString JsString(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The leading whole number of text, as the old integer conversion read it: spaces,
// a sign, digits; 0 when there are none.
long LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > 1'000'000) break;
    }
    return negative ? -value : value;
}
}  // namespace

AboutBox::AboutBox(int serverBuild, const QString& programFolder, QWidget* parent)
    : XDialog(parent), m_serverBuild(serverBuild), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("about"));  // a key: translated with the dialog
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    resize(kWidth, kHeight);
    m_marker = QStringLiteral("quor-about-") + PageScheme::RandomToken() + u':';
    // The page's view takes every key it is given, so the dialog's Escape
    // and Enter would never reach the box: shortcuts of the box see them
    // first. The page only tells about the program; it has nothing to enter.
    const struct {
        QKeySequence key;
        int result;
    } ends[] = {{QKeySequence(Qt::Key_Escape), IDCANCEL},
                {QKeySequence(Qt::Key_Return), IDOK},
                {QKeySequence(Qt::Key_Enter), IDOK}};
    for (const auto& end : ends) {
        auto* shortcut = new QShortcut(end.key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, result = end.result] { EndDialog(result); });
    }
}

void AboutBox::showEvent(QShowEvent* event)
{
    XDialog::showEvent(event);
    // The browser is made and the page loaded when the box first shows.
    if (m_browser) return;
    m_browser = new CWebBrowser2(this);
    layout()->addWidget(m_browser);
    QWebEngineView* view = m_browser->WebControl();
    view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(view, &QWebEngineView::loadFinished, this, &AboutBox::OnLoadFinished);
    connect(view, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        if (!title.startsWith(m_marker)) return;
        const QString button = title.mid(m_marker.size());
        if (button == u"ok")
            EndDialog(IDOK);
        else if (button == u"cancel")
            EndDialog(IDCANCEL);
    });
    LoadPage();
}

QString AboutBox::VersionText(int serverBuild)
{
    QString text = QStringLiteral("2.1760");
    if (serverBuild != 0) text += QStringLiteral(" server %1").arg(serverBuild);
    return text;
}

QSize AboutBox::PageSize(const QString& width, const QString& height)
{
    if (width.isNull() || height.isNull()) return QSize();
    const long w = LeadingNumber(width);
    const long h = LeadingNumber(height);
    if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide) return QSize();
    return QSize(int(w), int(h));
}

QSize AboutBox::DeclaredSize(const QString& html)
{
    static const QRegularExpression body(QStringLiteral("<body(\\s[^>]*)?>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch tag = body.match(html);
    if (!tag.hasMatch()) return QSize();
    const QString attributes = tag.captured(1);
    const auto value = [&attributes](const QString& name) {
        const QRegularExpression attribute(
            QStringLiteral("(?:^|\\s)") + name + QStringLiteral("\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = attribute.match(attributes);
        if (!m.hasMatch()) return QString();
        for (int i = 1; i <= 3; ++i)
            if (m.capturedStart(i) >= 0) return m.captured(i);
        return QString();
    };
    return PageSize(value(QStringLiteral("width")), value(QStringLiteral("height")));
}

QString AboutBox::PagePath() const
{
    // A language code names a folder only when it is a plain name.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_-]+$"));
    if (plain.match(m_language).hasMatch()) {
        const QString translated =
            m_programFolder + QStringLiteral("/about/") + m_language + QStringLiteral("/index.html");
        if (QFileInfo::exists(translated)) return translated;
    }
    return m_programFolder + QStringLiteral("/about/index.html");
}

void AboutBox::LoadPage()
{
    // The program's own file, read here with a size cap and shown as the
    // program's page: it reaches nothing outside itself.
    const QString path = PagePath();
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > kMaxPageSize || !file.open(QIODevice::ReadOnly)) {
        ShowError(path);
        return;
    }
    const QByteArray html = file.read(kMaxPageSize + 1);
    if (html.size() > kMaxPageSize) {
        ShowError(path);
        return;
    }
    const QString page = QString::fromUtf8(html);
    // Still before the box reaches the screen: it opens at the page's size.
    if (const QSize size = DeclaredSize(page); size.isValid()) ApplySize(size);
    m_browser->WebControl()->setHtml(page, PageScheme::NewBaseUrl());
}

void AboutBox::ShowError(const QString& path)
{
    m_error = Translate(QStringLiteral("about_page_missing")) + u' ' + path;
    m_browser->WebControl()->setHtml(
        QStringLiteral("<html><body style=\"font-family: sans-serif; font-size: 13px; margin: 12px\">"
                       "<p id=\"error\">%1</p></body></html>")
            .arg(m_error.toHtmlEscaped()),
        PageScheme::NewBaseUrl());
}

void AboutBox::OnLoadFinished(bool ok)
{
    if (!m_error.isEmpty() || !ok) {
        if (!ok && m_error.isEmpty()) m_error = Translate(QStringLiteral("about_page_missing")) + u' ' + PagePath();
        MarkReady();
        return;
    }
    if (m_loaded) return;  // the page loads once; a reload of it changes nothing here
    m_loaded = true;
    // Runs apart from the page's own scripts: fills in the version, hooks the
    // buttons (a click shows in the title, which the dialog watches) and reads
    // the size the page asks for.
    const QString script =
        QStringLiteral(
            "(function () {"
            "  var version = document.getElementById('version');"
            "  if (version) version.textContent = %1;"
            "  var hook = function (id, what) {"
            "    var e = document.getElementById(id);"
            "    if (e) e.addEventListener('click', function (ev) { ev.preventDefault(); document.title = %2 + what; "
            "});"
            "  };"
            "  hook('ButtonOK', 'ok');"
            "  hook('ButtonCancel', 'cancel');"
            "  var body = document.body;"
            "  return [body ? body.getAttribute('width') : null, body ? body.getAttribute('height') : null];"
            "})()")
            .arg(JsString(VersionText(m_serverBuild)), JsString(m_marker));
    QPointer<AboutBox> self(this);
    m_browser->WebControl()->page()->runJavaScript(
        script, QWebEngineScript::ApplicationWorld, [self](const QVariant& result) {
            if (!self) return;
            const QVariantList size = result.toList();
            const QSize wanted = size.size() == 2 && !size[0].isNull() && !size[1].isNull()
                                     ? PageSize(size[0].toString(), size[1].toString())
                                     : QSize();
            if (wanted.isValid()) self->ApplySize(wanted);
            self->MarkReady();
        });
}

void AboutBox::ApplySize(const QSize& size)
{
    // The client area is exactly the size the page asks for, then the box is
    // centred over its owner (or the screen when it has none).
    setFixedSize(size);
    resize(size);
    QRect area;
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
}

void AboutBox::MarkReady()
{
    if (m_ready) return;
    m_ready = true;
    setProperty("pageReady", true);  // for whoever looks at the window from outside
    emit ready();
}
