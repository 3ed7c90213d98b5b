// The HTML field's paragraph formats and style classes: the format box
// (paragraph, headings), the style box (the style sheet's classes), both
// following the selection, and reading the classes from the sheet's text.
#include "Vellamor/controls/THTMLFormats.h"
#include "Vellamor/controls/THTMLPage.h"
#include "Vellamor/html/EditFormats.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "xcontrols/web/OwnerCall.h"
#include "Vellamor/html/StyleSheetRules.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/XTranslation.h"
#include "xcontrols/web/PageGuard.h"
#include "xml/XmlElement.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <functional>
#include <utility>

namespace {
// The format box's rows: row r stands for kFormatTags[r] (row 0 for none).
const char* const kFormatTags[] = {nullptr, "P", "H1", "H2", "H3", "H4", "H5", "H6"};
constexpr int kFormatRows = int(std::size(kFormatTags));

// How long a click or key may take to reach the page's selection.
constexpr int kCaretSettleMs = 150;

int FormatRow(const QString& tag)
{
    for (int r = 1; r < kFormatRows; ++r)
        if (tag == QLatin1String(kFormatTags[r])) return r;
    return 0;
}

// A box the user is choosing in is left alone.
bool InUse(const QComboBox* box) { return box->hasFocus() || (box->view() && box->view()->isVisible()); }

// The browser view reports changes of the selected text only, not a caret
// moved by a click or a key: a released button or key in the page counts
// as a selection change too.
class CaretWatcher : public QObject {
public:
    explicit CaretWatcher(std::function<void()> moved) : m_moved(std::move(moved)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) m_moved();
        return false;
    }

private:
    std::function<void()> m_moved;
};

// A selector split at its first "." into the tag and the class part.
std::pair<QString, QString> SplitSelector(const QString& selector)
{
    const qsizetype dot = selector.indexOf(u'.');
    if (dot < 0) return {selector, QString()};
    return {selector.left(dot), selector.mid(dot + 1)};
}
}  // namespace

HtmlFieldFormats::HtmlFieldFormats(HtmlFieldPage& field) : m_field(field) {}

HtmlFieldFormats::~HtmlFieldFormats() = default;

void HtmlFieldFormats::SetBoxes(QComboBox* format, QComboBox* style)
{
    m_formatBox = format;
    m_styleBox = style;
}

void HtmlFieldFormats::NewPage(bool withSheet)
{
    m_sheetToRead = withSheet;
    if (!m_sheetToRead) styleClasses.clear();
}

void HtmlFieldFormats::OnPageReady()
{
    if (std::exchange(m_sheetToRead, false)) CollectStyleClasses();
    WatchCaret();
    ScheduleBoxUpdate();
}

std::optional<EditFormats::Current> HtmlFieldFormats::GetCurrentElement()
{
    if (!m_field.PageReady()) return std::nullopt;
    return EditFormats::CurrentElement(m_field.Browser()->Page());
}

void HtmlFieldFormats::UpdateFormatBox()
{
    if (m_formatBox && !InUse(m_formatBox)) ShowFormat(GetCurrentElement());
}

void HtmlFieldFormats::UpdateStyleBox()
{
    if (m_styleBox && !InUse(m_styleBox)) ShowStyle(GetCurrentElement());
}

void HtmlFieldFormats::ShowFormat(const std::optional<EditFormats::Current>& current)
{
    if (!m_formatBox || InUse(m_formatBox)) return;
    m_formatBox->setCurrentIndex(current ? FormatRow(current->tag) : 0);
}

void HtmlFieldFormats::ShowStyle(const std::optional<EditFormats::Current>& current)
{
    if (!m_styleBox || InUse(m_styleBox)) return;
    m_styleBox->clear();
    m_styleBox->addItem(XThisModule().Translate(QStringLiteral("not_defined")), -1);
    // Once the sheet describes any of its rules, only described ones are
    // offered; id selectors never are.
    const bool described = std::any_of(styleClasses.begin(), styleClasses.end(),
                                       [](const StyleClass& c) { return !c.description.isEmpty(); });
    int chosen = 0;
    for (int i = 0; i < int(styleClasses.size()); ++i) {
        const StyleClass& c = styleClasses[size_t(i)];
        if (c.selector.contains(u'#') || (described && c.description.isEmpty())) continue;
        m_styleBox->addItem(
            c.description.isEmpty() ? c.selector : c.description + QStringLiteral(" (") + c.selector + u')', i);
        if (!current) continue;
        const auto [tag, cls] = SplitSelector(c.selector);
        if (cls == current->className && (tag.isEmpty() || tag == current->tag)) chosen = m_styleBox->count() - 1;
    }
    m_styleBox->setCurrentIndex(chosen);
}

void HtmlFieldFormats::OnFormatChange()
{
    if (!m_formatBox) return;
    const int row = m_formatBox->currentIndex();
    if (row < 1 || row >= kFormatRows) {
        m_formatBox->setCurrentIndex(0);
        m_field.FocusEditor();
        return;
    }
    // Without a selection nothing happens, and the box keeps the choice.
    if (!m_field.PageReady() || !EditFormats::ApplyFormat(m_field.Browser()->Page(), QLatin1String(kFormatTags[row])))
        return;
    m_formatBox->setCurrentIndex(0);
    m_field.FocusEditor();
}

void HtmlFieldFormats::OnStyleChange()
{
    if (!m_styleBox) return;
    bool number = false;
    const int entry = m_styleBox->currentData().toInt(&number);
    if (number && entry == -1)
        ApplyStyleClass(QString());
    else if (number && entry >= 0 && entry < int(styleClasses.size()))
        ApplyStyleClass(styleClasses[size_t(entry)].selector);
    m_field.FocusEditor();
}

bool HtmlFieldFormats::ApplyStyleClass(const QString& selector, int element)
{
    if (selector.startsWith(u'#')) return false;
    const std::optional<EditFormats::Current> current = GetCurrentElement();
    // An object selected as a whole has no text to give a class to.
    if (!current || !current->hasRange) return false;
    return EditFormats::ApplyStyleClass(m_field.Browser()->Page(), element ? element : current->element, selector);
}

bool HtmlFieldFormats::CollectStyleClasses()
{
    if (m_field.Designing() || m_styleBusy) return false;
    styleClasses.clear();
    menuStyleClasses.clear();
    const QString styleSheetPath = m_field.StyleSheetPath();
    const BusHandle ownerHandle = m_field.Owner();
    if (styleSheetPath.isEmpty() || !ownerHandle) return false;
    m_styleBusy = true;
    // The page cannot give the rules: the sheet comes from the server's
    // origin, which the page may not read, and its style objects drop the
    // "description" no browser knows. The owner fetches the text instead.
    const QString sheet = CallOwner(&Bus::Send, ownerHandle, Bus::OwnHandle(), QStringLiteral("HttpRequest"),
                                    {m_field.ServerHost(), styleSheetPath, QString(), QString()})
                              .value_or(QString());
    for (StyleSheetRules::Rule& rule : StyleSheetRules::Read(sheet))
        styleClasses.push_back({std::move(rule.selector), std::move(rule.description)});
    m_styleBusy = false;
    m_field.DecorateAnchors();
    // The context menu's style submenu offers the same rules.
    for (const StyleClass& c : styleClasses) menuStyleClasses.append({c.selector, c.description});
    return !styleClasses.empty();
}

void HtmlFieldFormats::WatchCaret()
{
    // The page's keys and clicks reach the engine through its focus widget,
    // made with the first page.
    CHtmlCtrl* browser = m_field.Browser();
    QWidget* keys = browser ? browser->focusProxy() : nullptr;
    if (!keys || keys == m_caretKeys) return;
    // The page may take the click or key only after it was asked: it is
    // asked again a little later.
    if (!m_caretWatcher)
        m_caretWatcher = std::make_unique<CaretWatcher>([this] {
            ScheduleBoxUpdate();
            QTimer::singleShot(kCaretSettleMs, &m_timers, [this] { ScheduleBoxUpdate(); });
        });
    keys->installEventFilter(m_caretWatcher.get());
    m_caretKeys = keys;
}

void HtmlFieldFormats::ScheduleBoxUpdate()
{
    if (m_boxUpdateQueued || m_field.Designing() || !m_field.Browser()) return;
    m_boxUpdateQueued = true;
    QTimer::singleShot(0, &m_timers, [this] {
        m_boxUpdateQueued = false;
        if (m_field.SourceShown() || !m_field.PageWritten()) return;
        // A page still loading is not asked: its caret is not there yet, and
        // its page ready updates the boxes.
        if (m_field.PageLoading()) return;
        // Asked without waiting: a wait here would run inside whatever else
        // waits for the page (a read of the value), and the event loop may
        // not deliver the page's answer there until a timer wakes it. The
        // answer to the latest question is shown, both boxes from it.
        const quint64 asked = ++m_boxQuestion;
        EditFormats::AskCurrentElement(
            m_field.Browser()->Page(),
            [this, asked, alive = QPointer<QObject>(&m_timers)](const std::optional<EditFormats::Current>& current) {
                if (!alive || asked != m_boxQuestion || m_field.SourceShown()) return;
                ShowFormat(current);
                ShowStyle(current);
            });
    });
}
