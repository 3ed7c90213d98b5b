#include "Vellamor/controls/THTML.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/PropertyDialogs.h"
#include "Vellamor/controls/SelectCharacter.h"
#include "Vellamor/controls/THTMLToolbar.h"
#include "Vellamor/controls/THTMLLinks.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "Vellamor/html/EditSelection.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCleanup.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/html/TidyHtml.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/EmbeddedView.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/PageEnded.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/web/PageGuard.h"
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QToolButton>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineScript>
#include <algorithm>
#include <climits>
#include <utility>

namespace {
const QString kRandomMark = QStringLiteral("<#rndstr()#>");
// The name of the page's number in its head.
const QLatin1String kPageMark("quor-page");
const QString kDefaultFileMask = QStringLiteral("/files/<#_id#>/%file");
const QString kTableBorders = QStringLiteral(
    "TABLE { border-left: 1px dotted black; border-top: 1px dotted black; } "
    "TABLE TR TD { border-right: 1px dotted black;border-bottom: 1px dotted black; }");

// The operations of the page's editor by the field's command numbers: a
// command of the document (execCommand), or one of the engine's own actions
// where the document's would not reach the clipboard or the page's history.
struct Operation {
    int id;
    const char* command;  // execCommand's name; null: the engine's action
    QWebEnginePage::WebAction action;
};
// clang-format off
constexpr Operation kOperations[] = {
    {CTHTML::kBold,           "bold",                QWebEnginePage::NoWebAction},
    {CTHTML::kItalic,         "italic",              QWebEnginePage::NoWebAction},
    {CTHTML::kUnderline,      "underline",           QWebEnginePage::NoWebAction},
    {CTHTML::kSubscript,      "subscript",           QWebEnginePage::NoWebAction},
    {CTHTML::kSuperscript,    "superscript",         QWebEnginePage::NoWebAction},
    {CTHTML::kJustifyLeft,    "justifyLeft",         QWebEnginePage::NoWebAction},
    {CTHTML::kJustifyCenter,  "justifyCenter",       QWebEnginePage::NoWebAction},
    {CTHTML::kJustifyRight,   "justifyRight",        QWebEnginePage::NoWebAction},
    {CTHTML::kJustifyFull,    "justifyFull",         QWebEnginePage::NoWebAction},
    {CTHTML::kHorizontalLine, "insertHorizontalRule", QWebEnginePage::NoWebAction},
    {CTHTML::kOrderedList,    "insertOrderedList",   QWebEnginePage::NoWebAction},
    {CTHTML::kUnorderedList,  "insertUnorderedList", QWebEnginePage::NoWebAction},
    {CTHTML::kForeColorCommand,     "foreColor",           QWebEnginePage::NoWebAction},
    {CTHTML::kBackColorCommand,     "backColor",           QWebEnginePage::NoWebAction},
    {CTHTML::kCut,            nullptr,               QWebEnginePage::Cut},
    {CTHTML::kCopy,           nullptr,               QWebEnginePage::Copy},
    {CTHTML::kPaste,          nullptr,               QWebEnginePage::Paste},
    {CTHTML::kUndo,           nullptr,               QWebEnginePage::Undo},
    {CTHTML::kRedo,           nullptr,               QWebEnginePage::Redo},
};
// clang-format on

// The toolbar's formatting buttons. Character formatting and alignment give
// the focus back to the page; lists, sub- and superscript and the line mark
// the page modified.
struct FormatButton {
    int toolbarId;
    int operation;
    bool marksModified;
};
// clang-format off
constexpr FormatButton kFormatButtons[] = {
    {8193, CTHTML::kBold,           false},
    {8194, CTHTML::kItalic,         false},
    {8195, CTHTML::kUnderline,      false},
    {8197, CTHTML::kJustifyLeft,    false},
    {8198, CTHTML::kJustifyCenter,  false},
    {8199, CTHTML::kJustifyRight,   false},
    {8200, CTHTML::kJustifyFull,    false},
    {8272, CTHTML::kOrderedList,    true},
    {8273, CTHTML::kUnorderedList,  true},
    {8277, CTHTML::kSubscript,      true},
    {8278, CTHTML::kSuperscript,    true},
    {8279, CTHTML::kHorizontalLine, true},
};
// clang-format on

// The character a clipboard text of another program may carry where a soft
// hyphen was meant; it never belongs in the page.
constexpr QChar kNotSign(0x00AC);

const Operation* FindOperation(int id)
{
    for (const Operation& op : kOperations)
        if (op.id == id) return &op;
    return nullptr;
}

bool IsToolbarCommand(int id)
{
    for (const HtmlFieldToolbar::Item& item : HtmlFieldToolbar::Items())
        if (item.id == id && item.kind != HtmlFieldToolbar::Item::kSeparator) return true;
    return false;
}

// A page that holds only an empty paragraph is an empty value.
bool IsEmptyParagraph(const QString& html) { return html == u"<p></p>" || html == u"<p>&nbsp;</p>"; }
}  // namespace

CTHTML::CTHTML() = default;

CTHTML::~CTHTML()
{
    // The text view lives in another module: its frame goes while our
    // windows still stand.
    m_textView.reset();
}

// ---------------------------------------------------------------- properties

void CTHTML::TakeExtraProperties()
{
    const QString xml = extra.ChildText("asXml");
    asXml = xml.isEmpty() ? 1 : TemplateNumbers::ReadInt(xml);
    bodyClass = extra.ChildText("default-style");
    styleSheetPath = data;
    fileMask = extra.ChildText("filemask");
    if (fileMask.isEmpty()) fileMask = kDefaultFileMask;
}

bool CTHTML::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesHTML>(
        road,
        [&](CPropertiesHTML& d) {
            if (road == PropertyRoad::Edit) d.ownerHandle = ownerHandle;
            d.fileMask = extra.ChildText("filemask");
            d.defaultStyle = extra.ChildText("default-style");
            const QString xml = extra.ChildText("asXml");
            d.asXml = xml.isEmpty() ? 1 : TemplateNumbers::ReadInt(xml);
        },
        [this](const CPropertiesHTML& d) {
            // What the live page uses changes when the template is loaded again.
            extra.Set(QStringLiteral("default-style"), d.defaultStyle);
            extra.Set(QStringLiteral("filemask"), d.fileMask);
            extra.Set(QStringLiteral("asXml"), QString::number(d.asXml));
        });
}

void CTHTML::SetFonts(const QFont* normal, const QFont* bold)
{
    m_normal = normal;
    m_bold = bold ? bold : normal;
    if (!m_bold) return;
    const int h = m_bold->pixelSize() > 0 ? m_bold->pixelSize() : QFontMetrics(*m_bold).height();
    lineHeight = h + 1;
}

void CTHTML::SetCaption(QString text)
{
    if (m_label) m_label->setText(text);
}

void CTHTML::SetBackColor(COLORREF colour)
{
    backColour = colour;
    if (m_label) m_label->SetBackColor(colour);
}

// ---------------------------------------------------------------- windows

void CTHTML::OnCreateWindow()
{
    if (view) {
        designMode = view->DesignMode() != 0 ? 1 : 0;
        ownerHandle = view->ownerHandle;
        host = view->GetHost();
    }
    TakeExtraProperties();

    m_label = new CJStatic;
    m_label->Create(description, WS_CHILD | WS_VISIBLE, QRect(), this, 0);
    m_label->SetBackColor(backColour);
    m_edit = new CJEdit;
    m_edit->Create(WS_CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_WANTRETURN | ES_MULTILINE, QRect(), this, 0);
    m_edit->hide();
    m_edit->Editor()->installEventFilter(this);

    if (designMode) {
        sourceMode = 1;
        m_edit->show();
    } else {
        m_browser = new CHtmlCtrl(this);
        XWin::SetExStyle(m_browser, WS_EX_CLIENTEDGE);
        m_browser->SetServer(host);
        // Right clicks in the page open the field's own menu; selection
        // changes move the format and style boxes.
        m_designer.SetOwner(this);
        m_designer.Attach(m_browser);
        connect(m_browser, &CHtmlCtrl::pageReady, this, [this] {
            m_loading = false;
            // The page's keys reach the engine through its focus widget,
            // made with the first page: the control's key-down hook sees them there.
            if (QWidget* keys = m_browser->focusProxy()) keys->installEventFilter(this);
            // Editing is switched on in the program's own world: the page's
            // scripts are off and never see it.
            m_browser->Page()->runJavaScript(QStringLiteral("document.designMode = 'on';"),
                                             QWebEngineScript::ApplicationWorld);
        });
        m_browser->show();
        m_endedPanel = new PageEndedPanel(this);
        m_endedPanel->SetText(PageEndedPanel::FieldText());
        m_endedPanel->hide();
        connect(m_endedPanel, &PageEndedPanel::loadAgain, this, &CTHTML::LoadPageAgain);
        PageEndedPanel::WatchProcess(m_browser->Page(), this, [this] {
            m_pageEnded = true;
            m_loading = false;
            if (sourceMode) return;  // the source is shown; the message comes with the page
            m_endedPanel->setGeometry(m_browser->geometry());
            m_browser->hide();
            m_endedPanel->show();
            m_endedPanel->raise();
        });
        m_textView = std::make_unique<EmbeddedView>();
        if (m_textView->Create(QStringLiteral("TextEdit"), u"GetRuntimeClassView", this, QRect(0, 0, 100, 100),
                               nullptr)) {
            SendToTextView(u"SkipEscape", 1);
            if (QWidget* frame = m_textView->Frame()) frame->hide();
        } else {
            m_textView.reset();
        }
    }
    if (m_bold) m_label->setFont(*m_bold);
    if (m_normal) m_edit->setFont(*m_normal);

    mediaBlocks = 1;
    if (ownerHandle) {
        DataStruct ask = MakeCommand(u"GetMediaBlocksCount");
        ask.handle = Bus::OwnHandle();
        DataStruct reply = Bus::FreshReply();
        Bus::Send(ownerHandle, &ask, &reply);
        mediaBlocks = reply.value != 0 ? 1 : 0;
    }

    m_windows = true;
    m_toolbar = new CMyToolbar(this);
    HtmlFieldToolbar::Fill(*m_toolbar, mediaBlocks != 0, &formatBox, &styleBox);
    m_formats.SetBoxes(formatBox, styleBox);
    m_toolbar->show();
    toolbarHeight = m_toolbar->CalcHeight(std::max(0, QWidget::width() - 2 * kMargin - 1));
    if (designMode) m_edit->Editor()->setFocus(Qt::OtherFocusReason);

    if (view) {
        for (QWidget* w :
             {static_cast<QWidget*>(this), static_cast<QWidget*>(m_browser), static_cast<QWidget*>(m_label),
              static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_toolbar)})
            if (w) view->windowIndex.insert(w, index);
        for (QWidget* child : m_toolbar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            view->windowIndex.insert(child, index);
    }
    resizeEvent(nullptr);
}

void CTHTML::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int m = kMargin, L = lineHeight;
    const int w = std::max(0, QWidget::width() - 2 * m - 1);
    m_label->setGeometry(m, m, w, L);
    toolbarHeight = m_toolbar->CalcHeight(w);
    m_toolbar->setGeometry(m, m + L + 2, w, toolbarHeight);
    m_toolbar->RecalcLayout();
    const QRect area(m, L + m + toolbarHeight, w, std::max(0, QWidget::height() - 2 * m - (L + m + toolbarHeight)));
    if (m_browser) m_browser->setGeometry(area);
    if (m_endedPanel) m_endedPanel->setGeometry(area);
    if (QWidget* frame = TextViewFrame())
        frame->setGeometry(area);
    else
        m_edit->setGeometry(area);
    update();
}

void CTHTML::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (view) view->currentControl = index;
    if (!m_windows) return;
    if (!sourceMode)
        FocusEditor();
    else if (QWidget* frame = TextViewFrame())
        frame->setFocus(Qt::OtherFocusReason);
    else
        m_edit->Editor()->setFocus(Qt::OtherFocusReason);
}

void CTHTML::FocusEditor()
{
    if (designMode || !m_browser) return;
    m_browser->setFocus(Qt::OtherFocusReason);
    m_formats.ScheduleBoxUpdate();
}

BusHandle CTHTML::TextViewHandle() const { return m_textView ? m_textView->Handle() : 0; }

QWidget* CTHTML::TextViewFrame() const { return m_textView ? m_textView->Frame() : nullptr; }

int CTHTML::SendToTextView(QStringView command, int value, QString* text)
{
    if (!m_textView) return 0;
    DataStruct d = MakeCommand(command);
    d.handle = Bus::OwnHandle();
    d.value = value;
    d.payload = text;
    DataStruct reply = Bus::FreshReply();
    if (!m_textView->Send(d, &reply)) return 0;
    return reply.value;
}

// ---------------------------------------------------------------- the page

bool CTHTML::WaitLoaded()
{
    if (m_pageEnded) return false;
    if (!m_loading || !m_browser) return !m_loading;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_browser, &CHtmlCtrl::pageReady, &loop, &QEventLoop::quit);
    limit.start(kLoadWaitMs);
    while (m_loading && limit.isActive()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A page that never answers is not waited for again and again.
    const bool loaded = !m_loading;
    m_loading = false;
    return loaded;
}

QString CTHTML::BuildPage(const QString& value)
{
    QString text = value;
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    if (text.isEmpty()) text = QStringLiteral("<p></p>");

    QString cls;
    for (const QChar c : bodyClass)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-')
            cls += c;
    const QString classAttribute =
        cls.isEmpty() ? QString() : QStringLiteral(" class=\"") + cls + QStringLiteral("\" ");

    // The connection names its scheme when it is not plain http.
    const QString base = host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host;
    QString style;
    if (styleSheetPath.isEmpty()) {
        style = QStringLiteral("<style>BODY {font: 12px Tahoma;padding: 0px; margin: 2px; } .bg { background-color: ") +
                QStringLiteral("#%1").arg(uint(kBackColour), 6, 16, QLatin1Char('0')) +
                QStringLiteral("; } P {margin-top: 0px;margin-bottom: 3px;} ") + kTableBorders +
                HtmlFieldLook::AnchorRules() + QStringLiteral("</style>");
    } else {
        // One random number per field: later writes ask for the same sheet,
        // which the engine's cache can then answer.
        if (styleSheetPath.contains(kRandomMark))
            styleSheetPath.replace(kRandomMark, QString::number(QRandomGenerator::global()->bounded(INT_MAX)));
        style = QStringLiteral("<style type=\"text/css\">@import \"") + base + styleSheetPath +
                QStringLiteral("\"; \r\n") + kTableBorders + HtmlFieldLook::AnchorRules() + QStringLiteral("</style>");
    }
    const QString tabs = QStringLiteral("\t\t\t\t");
    // The page's number, in the head where the value cannot reach: a read
    // takes only the page it names.
    const QString mark = QStringLiteral("<meta name=\"%1\" content=\"%2\">").arg(kPageMark).arg(m_pageNumber + 1);
    return tabs +
           QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
               "\"http://www.w3.org/TR/html4/strict.dtd\">") +
           tabs + QStringLiteral("<html>") + tabs + QStringLiteral("<base href=\"") + base +
           QStringLiteral("\"><head>") + mark + style + QStringLiteral("</head><body") + classAttribute + u'>' + text +
           QStringLiteral("</body></html>");
}

void CTHTML::WriteValuePage(const QString& value)
{
    const QString page = BuildPage(value);
    ++m_pageNumber;
    WritePage(page);
}

std::optional<QString> CTHTML::ReadBody()
{
    // One answer holds the page's number, how far it is parsed and its
    // BODY: a value is only what the page written last holds, all of it.
    const QString script = QStringLiteral(
                               "(function () {"
                               " var m = document.head ? document.head.querySelector('meta[name=\"%1\"]') : null;"
                               " return [m ? m.content : '', document.readyState,"
                               " document.body ? document.body.innerHTML : null];"
                               "})()")
                               .arg(kPageMark);
    const QVariantList answer = EditWorld::Run(m_browser->Page(), script).value_or(QVariant()).toList();
    if (answer.size() != 3 || answer[0].toString() != QString::number(m_pageNumber) ||
        answer[1].toString() == u"loading" || answer[2].typeId() != QMetaType::QString)
        return std::nullopt;
    return answer[2].toString();
}

void CTHTML::WritePage(const QString& page)
{
    if (designMode || !m_browser) return;
    // One load at a time: a page ready of an older load must not end the wait
    // for this one.
    WaitLoaded();
    // A new page starts a new process for the page: the message goes.
    if (std::exchange(m_pageEnded, false)) {
        m_endedPanel->hide();
        if (!sourceMode) m_browser->show();
    }
    m_loading = true;
    m_written = true;
    m_browser->ShowHtml(page);
}

int CTHTML::SetValue(const QString& value)
{
    if (!m_windows) return 0;
    if (designMode) {
        // Values never show in the layout's editor.
        m_edit->SetModify(false);
        return 1;
    }
    WriteValuePage(value);
    m_lastHtml = m_unmodifiedHtml = value;
    // The sheet's classes are read once the page is there.
    m_formats.NewPage(!styleSheetPath.isEmpty());
    DecorateAnchors();
    // The new page is the unmodified one once loaded: the browser takes its
    // snapshot then, and a read waits for that.
    if (m_textView)
        SendToTextView(u"SetModified", 0);
    else
        m_edit->SetModify(false);
    update();
    return 1;
}

QString CTHTML::GetHtml()
{
    if (designMode || !m_browser || !m_written) return QString();
    // A page whose process ended has no current value: the last one stays.
    if (m_pageEnded) return m_lastHtml;
    WaitLoaded();
    FixAnchorLinks();
    const std::optional<QString> body = ReadBody();
    // A page that gives no answer in time (busy, or its process ending), or
    // answers for another page than the one written last or before it is
    // all there, has no current value either: the last one read or written
    // stays, and a save refuses to write it for the field.
    if (!body) {
        m_valueRead = false;
        return m_lastHtml;
    }
    m_valueRead = true;
    // A carriage return as a reference: Tidy, and the page reading the value
    // again, would make a line feed of a raw one (a media block's settings
    // are Base64 lines ending in CR LF).
    QString html = HtmlCleanup::TidyHtml(QString(*body).replace(u'\r', QLatin1String("&#13;")), asXml != 0);
    if (html == u"<p>&nbsp;</p>") html.clear();
    DecorateAnchors();
    m_lastHtml = html;
    return html;
}

void CTHTML::LoadPageAgain()
{
    if (!m_pageEnded || !m_browser) return;
    const bool wasModified = m_lastHtml != m_unmodifiedHtml;
    const QString unmodified = m_unmodifiedHtml;
    WriteValuePage(m_lastHtml);
    m_unmodifiedHtml = unmodified;
    if (wasModified) m_browser->SetModified(true);
}

void CTHTML::GetValue(QString& out)
{
    out.clear();
    m_valueRead = true;
    if (!m_windows) return;
    if (sourceMode) {
        if (m_textView)
            SendToTextView(u"GetText", 0, &out);
        else
            out = m_edit->GetWindowText();
    } else {
        out = GetHtml();
    }
    if (IsEmptyParagraph(out)) out.clear();
}

int CTHTML::IsModified()
{
    if (!m_windows) return 0;
    if (m_pageEnded && !sourceMode) return m_lastHtml != m_unmodifiedHtml ? 1 : 0;
    if (!designMode && m_browser && m_written) {
        WaitLoaded();
        if (m_browser->IsModified()) return 1;
    }
    if (m_textView) return SendToTextView(u"IsModified") != 0 ? 1 : 0;
    return m_edit->GetModify() ? 1 : 0;
}

void CTHTML::SetModified(int flag)
{
    if (!m_windows) return;
    if (flag == 0) m_unmodifiedHtml = m_lastHtml;
    if (!designMode && m_browser && m_written && !m_pageEnded) {
        WaitLoaded();
        m_browser->SetModified(flag != 0);
    }
    if (m_textView)
        SendToTextView(u"SetModified", flag);
    else
        m_edit->SetModify(flag != 0);
}

int CTHTML::ExecCommand(int id, const QVariant& arg)
{
    if (designMode) return 1;
    if (!m_browser || !m_written || m_pageEnded) return 0;
    const Operation* op = FindOperation(id);
    if (!op) return 0;
    WaitLoaded();
    if (!op->command) {
        m_browser->Page()->triggerAction(op->action);
        return 1;
    }
    QJsonArray args;
    if (arg.isValid()) args.append(QJsonValue::fromVariant(arg));
    const QString script =
        QStringLiteral("(function (a) { document.execCommand('%1', false, a[0]); return 1; })(%2)")
            .arg(QLatin1String(op->command), QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
    return m_browser->Run(script).has_value() ? 1 : 0;
}

void CTHTML::Undo()
{
    ExecCommand(kUndo);
    m_formats.ScheduleBoxUpdate();
}

void CTHTML::Redo()
{
    ExecCommand(kRedo);
    m_formats.ScheduleBoxUpdate();
}

// ---------------------------------------------------------------- source mode

void CTHTML::ToggleSourceMode()
{
    if (designMode || !m_windows) return;
    sourceMode = sourceMode ? 0 : 1;
    // Only the toggle itself stays usable while the source is edited.
    if (sourceMode) {
        m_toolbar->DisableAll();
        for (const ToolbarItem& item : m_toolbar->Items())
            if (item.button && XWin::Id(item.button) == kSourceMode) item.button->setEnabled(true);
    } else {
        m_toolbar->EnableAll();
    }
    for (const ToolbarItem& item : m_toolbar->Items())
        if (item.button && XWin::Id(item.button) == kSourceMode) item.button->setChecked(sourceMode != 0);

    if (sourceMode) {
        QString text = GetHtml();
        // The browser's state is what counts while the source is shown.
        m_browser->hide();
        if (m_textView) {
            SendToTextView(u"SetText", 0, &text);
            SendToTextView(u"SetModified", 0);
            if (QWidget* frame = TextViewFrame()) {
                frame->show();
                frame->setFocus(Qt::OtherFocusReason);
            }
        } else {
            m_edit->SetWindowText(text);
            m_edit->SetModify(false);
            m_edit->show();
            m_edit->Editor()->setFocus(Qt::OtherFocusReason);
        }
    } else {
        QString text;
        if (m_textView)
            SendToTextView(u"GetText", 0, &text);
        else
            text = m_edit->GetWindowText();
        const int modifiedBefore = IsModified();
        SetValue(text);
        SetModified(modifiedBefore);
        if (QWidget* frame = TextViewFrame())
            frame->hide();
        else
            m_edit->hide();
        m_browser->show();
        FocusEditor();
    }
    update();
}

bool CTHTML::OnCommand(int id, int notifyCode, QWidget*)
{
    if (notifyCode == 4 && view) view->currentControl = index;
    if (designMode) return true;
    if (id == CHtmlCtrl::kPageReady) {
        // The browser took its own snapshot of the new page already.
        m_links.DecorateNewPage();
        m_formats.OnPageReady();
        return true;
    }
    if (id == kSourceMode) {
        ToggleSourceMode();
        return true;
    }
    if (id == kPastePlain) {
        PastePlainText();
        return true;
    }
    // The source is edited with its own editor's commands.
    if (sourceMode) return IsToolbarCommand(id);
    if (RunFormatButton(id)) return true;
    switch (id) {
    case kForeColor: PickForeColor(); return true;
    case kBackColor: PickBackColor(); return true;
    case kClearFormatting: ClearFormatting(); return true;
    case kInsertSymbol: InsertSymbol(); return true;
    case kEditImage: m_links.EditImage(); return true;
    case kEditLink: m_links.EditLink(); return true;
    case kEditAnchor: m_links.EditAnchor(); return true;
    case kInsertTable: m_tables.OnInsertTable(); return true;
    case kEditMediaBlock: m_media.EditMediaBlock(); return true;
    case kEditCopy: Copy(); return true;
    case HtmlFieldToolbar::kFormatList:
        if (notifyCode == CBN_SELCHANGE) m_formats.OnFormatChange();
        return true;
    case HtmlFieldToolbar::kStyleList:
        if (notifyCode == CBN_SELCHANGE) m_formats.OnStyleChange();
        return true;
    case kEditCut: Cut(); return true;
    case kEditPaste: Paste(); return true;
    default: break;
    }
    // Every toolbar item has its case above: an id of none is not the field's.
    return IsToolbarCommand(id);
}

// ---------------------------------------------------------------- formatting

bool CTHTML::PageReady()
{
    if (designMode || sourceMode || !m_browser || !m_written) return false;
    WaitLoaded();
    return true;
}

bool CTHTML::RunFormatButton(int toolbarId)
{
    for (const FormatButton& b : kFormatButtons) {
        if (b.toolbarId != toolbarId) continue;
        if (designMode) return true;
        ExecCommand(b.operation);
        if (!b.marksModified)
            FocusEditor();
        else if (m_browser && m_written)
            m_browser->SetModified(true);
        return true;
    }
    return false;
}

QString CTHTML::ColorToHtml(COLORREF colour)
{
    return QStringLiteral("#%1%2%3")
        .arg(uint(GetRValue(colour)), 2, 16, QLatin1Char('0'))
        .arg(uint(GetGValue(colour)), 2, 16, QLatin1Char('0'))
        .arg(uint(GetBValue(colour)), 2, 16, QLatin1Char('0'));
}

void CTHTML::PickColor(int operation)
{
    if (designMode) return;
    XColorDialog dialog(RGB(0, 0, 0), this);
    if (dialog.DoModal() == IDOK) ExecCommand(operation, ColorToHtml(dialog.GetColor()));
    FocusEditor();
}

void CTHTML::PickForeColor() { PickColor(kForeColorCommand); }

void CTHTML::PickBackColor() { PickColor(kBackColorCommand); }

void CTHTML::ClearFormatting()
{
    if (designMode) return;
    if (PageReady()) {
        if (const std::optional<QString> html = EditSelection::TakeForClearing(m_browser->Page()))
            EditSelection::ApplyCleared(m_browser->Page(), HtmlCleanup::StripFormatting(*html));
    }
    FocusEditor();
}

void CTHTML::PastePlainText()
{
    if (designMode) return;
    if (PageReady()) {
        bool done = false;
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
        if (mime && mime->hasText()) {
            QString text = mime->text();
            // Up to the terminating zero, as the clipboard's text ends there.
            if (const qsizetype end = text.indexOf(QChar(0)); end >= 0) text.truncate(end);
            if (!text.isEmpty()) {
                text.remove(kNotSign);
                // Inserted as text: a paste meant to drop formatting must not
                // add markup (or a script) to the stored document.
                done = EditSelection::InsertText(m_browser->Page(), text);
            }
        }
        if (!done) ExecCommand(kPaste);
        m_browser->update();
    }
    SetModified(1);
}

void CTHTML::InsertSymbol()
{
    if (designMode || sourceMode) return;
    CSelectCharacter dialog(this);
    if (dialog.DoModal() != IDOK) return;
    const QString chosen = dialog.GetSelectedText();
    // OK with nothing chosen leaves the selection as it is.
    if (!chosen.isEmpty() && PageReady()) EditSelection::InsertText(m_browser->Page(), chosen);
    FocusEditor();
}

void CTHTML::Copy()
{
    if (designMode) return;
    ExecCommand(kCopy);
    if (m_browser && m_written) m_browser->SetModified(true);
}

void CTHTML::Cut()
{
    if (designMode) return;
    ExecCommand(kCut);
    if (m_browser && m_written) m_browser->SetModified(true);
}
