#include "Vellamor/controls/THtmlCtrl.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "Vellamor/html/DesignerView.h"
#include "Vellamor/html/EditorHTML.h"
#include "Vellamor/widgets/JStatic.h"
#include "bus/BusGlue.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/PageEnded.h"
#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <utility>

namespace {
const QString kFullScreen = QStringLiteral("fullscreen");

// The page's own look: no frame around the body, the editor's grey for
// ".bg", tight paragraphs, dotted tables.
QString StyleBlock()
{
    const QString grey = QString::asprintf("#%02x%02x%02x", 224, 224, 224);
    return QStringLiteral("<style>BODY {padding: 0px; margin: 2px; overflow: auto; } .bg { background-color: ") + grey +
           QStringLiteral(
               "; } P {margin-top: 0px;margin-bottom: 3px;} .quor_html_table { border-left: 1px dotted "
               "black; border-top: 1px dotted black; } .quor_html_table TR TD { border-right: 1px dotted "
               "black;border-bottom: 1px dotted black; }</style>");
}

bool IsFalse(const QVariant& v) { return v.metaType().id() == QMetaType::Bool && !v.toBool(); }
}  // namespace

CTHtmlCtrl::CTHtmlCtrl() = default;

CTHtmlCtrl::~CTHtmlCtrl()
{
    // The designer follows the browser's view; let it go before the view does.
    m_designer.Detach();
    // A page that has the focus when its view goes would pass it on from
    // inside the view's destruction, as a key event every application filter
    // sees half destroyed: it gives the focus up first.
    QWidget* focused = QApplication::focusWidget();
    if (m_browser && focused && m_browser->isAncestorOf(focused)) focused->clearFocus();
}

// ---------------------------------------------------------------- creation

bool CTHtmlCtrl::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesHTMLCtrl>(
        road,
        [&](CPropertiesHTMLCtrl& d) {
            const XmlElement* full = extra.Find(kFullScreen);
            d.fullScreen = full ? TemplateNumbers::ReadInt(full->text) : 0;
        },
        [&](const CPropertiesHTMLCtrl& d) {
            // The choice is stored; the field keeps its look (with its label) while
            // the layout is edited, which is where properties are changed.
            if (!(view && view->DesignMode()) && m_label) m_fullScreen = d.fullScreen;
            extra.Set(kFullScreen, QString::number(d.fullScreen));
            // The page stays as it is: it was made from the script the server evaluated.
        });
}

void CTHtmlCtrl::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (!m_bold) return;
    const int pixels = m_bold->pixelSize() > 0 ? m_bold->pixelSize() : QFontMetrics(*m_bold).height();
    lineHeight = pixels + 1;
}

void CTHtmlCtrl::OnCreateWindow()
{
    const XmlElement* full = extra.Find(kFullScreen);
    m_fullScreen = full ? TemplateNumbers::ReadInt(full->text) : 0;
    // While the layout is edited every field shows where it lies, with its label.
    if (view && view->DesignMode()) m_fullScreen = 0;

    m_browser = new CEditorHTML(this);
    m_browser->show();
    connect(m_browser->Page(), &QWebEnginePage::loadStarted, this, [this] {
        m_awaitingLoad = false;
        ++m_openLoads;
    });
    connect(m_browser->Page(), &QWebEnginePage::loadFinished, this, [this] {
        m_openLoads = std::max(0, m_openLoads - 1);
        if (m_pageQueued && m_openLoads == 0)
            // Out of the engine's own report, as any other write of a page.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_pageQueued && m_openLoads == 0) ShowPage();
                },
                Qt::QueuedConnection);
        if (m_pendingValue && !Loading())
            // After the engine is done reporting the load: the call waits for
            // the page's answer, and this slot is the engine's.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!Loading()) DeliverPendingValue();
                },
                Qt::QueuedConnection);
    });
    // A page whose process ended cannot be read: the field keeps what it read
    // last, and says so in the page's place, rather than give an empty value.
    m_browser->SetEndedText(PageEndedPanel::FieldText());
    connect(m_browser, &CWebBrowser2::pageEnded, this, [this] {
        m_awaitingLoad = false;
        m_openLoads = 0;
        m_pageQueued = false;
    });
    // Loaded again, the page is written anew and gets the value kept.
    m_browser->SetReloader([this] {
        const QString keep = lastValue;
        WritePage(m_pageText);
        m_pendingValue = keep;
    });
    if (!m_fullScreen) {
        m_label = new CJStatic;
        m_label->Create(description, WS_CHILD | WS_VISIBLE, QRect(), this, 0);
        m_label->SetBackColor(m_backColour);
        if (m_bold) m_label->setFont(*m_bold);
    }
    m_windows = 1;
    if (view) {
        view->windowIndex.insert(this, index);
        view->windowIndex.insert(m_browser, index);
        view->windowIndex.insert(m_browser->WebControl(), index);
        if (m_label) view->windowIndex.insert(m_label, index);
        // The page's calls go to the editor's owner, as from the editor view.
        m_browser->SetOwner(view->ownerHandle);
        m_browser->SetSender(Bus::FindWindowHandle(dynamic_cast<QObject*>(view)));
        host = view->GetHost();
    }
    // The page may reach its own server and nothing else.
    if (!host.isEmpty()) m_browser->SetServer(BaseAddress(host));
    resizeEvent(nullptr);
    // The first value is the page; the base then hands the record's value to it.
    SetValue(dataParsed);
}

// ---------------------------------------------------------------- layout and look

void CTHtmlCtrl::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int w = std::max(0, QWidget::width() - 9);
    const int cy = QWidget::height();
    if (m_fullScreen) {
        m_browser->setGeometry(0, 0, w, std::max(0, cy));
    } else {
        if (m_label) m_label->setGeometry(kMargin, kMargin, w, lineHeight);
        m_browser->setGeometry(kMargin, lineHeight + kMargin, w, std::max(0, cy - 12 - lineHeight));
    }
    update();
}

void CTHtmlCtrl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (view) view->currentControl = index;
    if (m_windows) m_browser->WebControl()->setFocus(Qt::OtherFocusReason);
}

void CTHtmlCtrl::SetCaption(QString text)
{
    if (m_windows && !m_fullScreen && m_label) m_label->setText(text);
}

void CTHtmlCtrl::SetBackColor(COLORREF colour)
{
    if (m_fullScreen) return;
    m_backColour = colour;
    if (m_label) {
        m_label->SetBackColor(colour);
        m_label->update();
    }
}

void CTHtmlCtrl::OnDesignerCommand(quintptr, quint32) {}

bool CTHtmlCtrl::OnCommand(int id, int, QWidget*) { return id == kPageReady; }

void CTHtmlCtrl::Undo()
{
    if (m_windows) m_browser->WebControl()->page()->triggerAction(QWebEnginePage::Undo);
}

void CTHtmlCtrl::Redo()
{
    if (m_windows) m_browser->WebControl()->page()->triggerAction(QWebEnginePage::Redo);
}

void CTHtmlCtrl::Copy()
{
    if (m_windows) m_browser->WebControl()->page()->triggerAction(QWebEnginePage::Copy);
}

// ---------------------------------------------------------------- the page

QString CTHtmlCtrl::BaseAddress(const QString& host)
{
    return host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host;
}

QString CTHtmlCtrl::PageText(const QString& text, const QString& host)
{
    QString page = text;
    page.replace(QLatin1String("&quot;"), QLatin1String("\""));
    page.replace(QLatin1String("&apos;"), QLatin1String("'"));
    if (page.isEmpty()) page = QStringLiteral("<P></P>");
    // A page that brings its own document type is the server's whole document.
    if (page.startsWith(QLatin1String("<!"))) return page;
    return QStringLiteral(
               "<html><!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
               "\"http://www.w3.org/TR/html4/strict.dtd\"><BASE href=\"") +
           BaseAddress(host).toHtmlEscaped() + QStringLiteral("\"><head>") + StyleBlock() +
           QStringLiteral("</head><body><script>quor = window.external</script>") + page +
           QStringLiteral("</body></html>");
}

void CTHtmlCtrl::WritePage(const QString& text)
{
    m_pageText = text;
    m_pendingValue.reset();
    // The engine reports the pages written while one still loads as that one
    // load, with no start of their own: the field would wait for a start that
    // never comes, and then read nothing from the page the user types in. So
    // a page waits for the one before to be through.
    if (m_openLoads > 0) {
        m_pageQueued = true;
        return;
    }
    ShowPage();
}

void CTHtmlCtrl::ShowPage()
{
    m_pageQueued = false;
    m_awaitingLoad = true;
    m_browser->ShowHTML(PageText(m_pageText, host));
    // The designer's own Cut / Copy / Paste menu serves the page's right clicks.
    m_designer.Attach(m_browser->View());
    m_designer.SetOwner(this);
    m_designer.SetOwnerHandlesRightClick(false);
}

int CTHtmlCtrl::SetValue(const QString& value)
{
    if (!m_windows) return 0;
    if (!m_pageWritten) {
        WritePage(value);
        m_pageWritten = 1;
        return 1;
    }
    // A page still loading after the bound would lose the value, and then
    // its own empty one is what the document stores.
    if (!PageBusy() && !WaitForLoad())
        m_pendingValue = value;
    else
        CallPageFunction(QStringLiteral("SetValue"), {value});
    referenceValue = value;
    lastValue = value;
    return 0;
}

int CTHtmlCtrl::SetValueQuiet(const QString& value)
{
    m_pageWritten = 0;
    return SetValue(value);
}

bool CTHtmlCtrl::WaitForLoad()
{
    if (!Loading()) return true;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection done = connect(m_browser->Page(), &QWebEnginePage::loadFinished, &loop, [&] {
        if (!Loading()) loop.quit();
    });
    bound.start(callWaitMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(done);
    return !Loading();
}

void CTHtmlCtrl::DeliverPendingValue()
{
    if (!m_pendingValue) return;
    const QString value = *std::exchange(m_pendingValue, std::nullopt);
    CallPageFunction(QStringLiteral("SetValue"), {value});
}

QVariant CTHtmlCtrl::CallPageFunction(const QString& name, const QStringList& args)
{
    if (!m_windows || !m_pageWritten || PageBusy() || PageEnded()) return QVariant();
    if (!WaitForLoad()) return QVariant();
    // The page answers after it has been given what it was to show.
    DeliverPendingValue();
    // The name and the arguments travel as JSON literals, never as code; the
    // result keeps its type (a number is not a text, false is not nothing).
    const QJsonArray call{name, QJsonArray::fromStringList(args)};
    const QString literal = QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact));
    const QString script = QStringLiteral(
                               "(function (c) {"
                               " var f = window[c[0]];"
                               " if (typeof f !== 'function') return {known: false};"
                               " try { var v = f.apply(window, c[1]);"
                               " return v === undefined || v === null ? {known: false}"
                               " : {known: true, value: v}; } catch (e) { return {known: false}; }"
                               "})(") +
                           literal + QStringLiteral(")");
    const QVariantMap answer = BridgePage::Evaluate(m_browser->Page(), script, callWaitMs).value_or(QVariant()).toMap();
    if (!answer.value(QStringLiteral("known")).toBool()) return QVariant();
    return answer.value(QStringLiteral("value"));
}

QString CTHtmlCtrl::ResultText(const QVariant& result)
{
    switch (result.metaType().id()) {
    case QMetaType::QString: return result.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: return QString::number(result.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return QString();
    }
}

bool CTHtmlCtrl::PageBusy() { return CEditorHTML::CallsUnderway() > 0; }

bool CTHtmlCtrl::PageEnded() const { return m_browser && m_browser->PageEnded(); }

QString CTHtmlCtrl::GetPageValue(bool check)
{
    if (!m_windows) return QString();
    // A page asking the editor something (saving, say) cannot be asked back
    // before it has its answer: the value is the one it gave or got last.
    if (PageBusy()) return lastValue;
    // A page whose process ended has no current value: the last one read stays.
    if (PageEnded()) return lastValue;
    const QVariant result =
        CallPageFunction(QStringLiteral("GetValue"), check ? QStringList{QStringLiteral("check")} : QStringList());
    QString value;
    if (result.isValid() && !IsFalse(result)) value = ResultText(result);
    if (!result.isValid() || IsFalse(result)) {
        GetXmlValue(value);
        if (value.isEmpty()) value = referenceValue;
    }
    if (value == QLatin1String("<P></P>") || value == QLatin1String("<P>&nbsp;</P>")) value.clear();
    lastValue = value;
    return value;
}

void CTHtmlCtrl::GetValue(QString& out) { out = GetPageValue(false); }

void CTHtmlCtrl::GetXmlValue(QString& out)
{
    out.clear();
    if (!m_windows) return;
    if (PageEnded()) {
        out = m_lastXmlValue;
        return;
    }
    const QVariant result = CallPageFunction(QStringLiteral("GetXmlValue"));
    if (result.isValid() && !IsFalse(result)) out = ResultText(result);
    if (!out.isEmpty()) lastValue = m_lastXmlValue = out;
}

int CTHtmlCtrl::CanClose(int closing)
{
    // A page waiting for the editor's answer asked for it itself.
    if (!m_windows || PageBusy()) return 1;
    const QVariant result =
        CallPageFunction(QStringLiteral("CanExit"), closing ? QStringList{QStringLiteral("check")} : QStringList());
    if (!result.isValid()) return 1;
    if (IsFalse(result)) return 0;
    if (result.metaType().id() == QMetaType::QString) {
        ModalSeam::MessageBox(this, result.toString(), QStringLiteral("QUOR"), MB_OK);
        return 0;
    }
    return 1;
}

int CTHtmlCtrl::IsModified() { return GetPageValue(true) != referenceValue ? 1 : 0; }

void CTHtmlCtrl::SetModified(int flag)
{
    if (flag == 0) referenceValue = lastValue;
}
