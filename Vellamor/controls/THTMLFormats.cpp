// The HTML field's paragraph formats and style classes: the format box
// (paragraph, headings), the style box (the style sheet's classes), both
// following the selection, and reading the classes from the sheet's text.
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/EditFormats.h"
#include "Vellamor/html/HtmlCtrl.h"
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
    CaretWatcher(QObject* parent, std::function<void()> moved) : QObject(parent), m_moved(std::move(moved)) {}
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

std::optional<EditFormats::Current> CTHTML::GetCurrentElement()
{
    if (!PageReady()) return std::nullopt;
    return EditFormats::CurrentElement(m_browser->Page());
}

void CTHTML::UpdateFormatBox()
{
    if (formatBox && !InUse(formatBox)) ShowFormat(GetCurrentElement());
}

void CTHTML::UpdateStyleBox()
{
    if (styleBox && !InUse(styleBox)) ShowStyle(GetCurrentElement());
}

void CTHTML::ShowFormat(const std::optional<EditFormats::Current>& current)
{
    if (!formatBox || InUse(formatBox)) return;
    formatBox->setCurrentIndex(current ? FormatRow(current->tag) : 0);
}

void CTHTML::ShowStyle(const std::optional<EditFormats::Current>& current)
{
    if (!styleBox || InUse(styleBox)) return;
    styleBox->clear();
    styleBox->addItem(XThisModule().Translate(QStringLiteral("not_defined")), -1);
    // Once the sheet describes any of its rules, only described ones are
    // offered; id selectors never are.
    const bool described = std::any_of(styleClasses.begin(), styleClasses.end(),
                                       [](const StyleClass& c) { return !c.description.isEmpty(); });
    int chosen = 0;
    for (int i = 0; i < int(styleClasses.size()); ++i) {
        const StyleClass& c = styleClasses[size_t(i)];
        if (c.selector.contains(u'#') || (described && c.description.isEmpty())) continue;
        styleBox->addItem(
            c.description.isEmpty() ? c.selector : c.description + QStringLiteral(" (") + c.selector + u')', i);
        if (!current) continue;
        const auto [tag, cls] = SplitSelector(c.selector);
        if (cls == current->className && (tag.isEmpty() || tag == current->tag)) chosen = styleBox->count() - 1;
    }
    styleBox->setCurrentIndex(chosen);
}

void CTHTML::OnFormatChange()
{
    if (!formatBox) return;
    const int row = formatBox->currentIndex();
    if (row < 1 || row >= kFormatRows) {
        formatBox->setCurrentIndex(0);
        FocusEditor();
        return;
    }
    // Without a selection nothing happens, and the box keeps the choice.
    if (!PageReady() || !EditFormats::ApplyFormat(m_browser->Page(), QLatin1String(kFormatTags[row]))) return;
    formatBox->setCurrentIndex(0);
    FocusEditor();
}

void CTHTML::OnStyleChange()
{
    if (!styleBox) return;
    bool number = false;
    const int entry = styleBox->currentData().toInt(&number);
    if (number && entry == -1)
        ApplyStyleClass(QString());
    else if (number && entry >= 0 && entry < int(styleClasses.size()))
        ApplyStyleClass(styleClasses[size_t(entry)].selector);
    FocusEditor();
}

bool CTHTML::ApplyStyleClass(const QString& selector, int element)
{
    if (selector.startsWith(u'#')) return false;
    const std::optional<EditFormats::Current> current = GetCurrentElement();
    // An object selected as a whole has no text to give a class to.
    if (!current || !current->hasRange) return false;
    return EditFormats::ApplyStyleClass(m_browser->Page(), element ? element : current->element, selector);
}

bool CTHTML::CollectStyleClasses()
{
    if (designMode || m_styleBusy) return false;
    styleClasses.clear();
    menuStyleClasses.clear();
    if (styleSheetPath.isEmpty() || !ownerHandle) return false;
    m_styleBusy = true;
    // The page cannot give the rules: the sheet comes from the server's
    // origin, which the page may not read, and its style objects drop the
    // "description" no browser knows. The owner fetches the text instead.
    XmlElement call;
    call.Set(QStringLiteral("function"), QStringLiteral("HttpRequest"));
    XmlElement& callData = call.Child(QStringLiteral("data"));
    for (const QString& param : {host, styleSheetPath, QString(), QString()})
        callData.Add(QStringLiteral("param"), param);
    PluginDataStruct in;
    in.Prepare(QStringLiteral("ExecuteCommand"));
    in.SetText(call.ToString());
    PluginDataStruct out;
    out.Prepare(QString());
    DataStruct d = MakeCommand(u"ExecuteCommand");
    d.handle = Bus::OwnHandle();
    d.payload = &in;
    Bus::Send(ownerHandle, &d, &out);
    const QString sheet = out.GetText();
    in.FreeBuffers();
    out.FreeBuffers();
    for (StyleSheetRules::Rule& rule : StyleSheetRules::Read(sheet))
        styleClasses.push_back({std::move(rule.selector), std::move(rule.description)});
    m_styleBusy = false;
    DecorateAnchors();
    // The context menu's style submenu offers the same rules.
    for (const StyleClass& c : styleClasses) menuStyleClasses.append({c.selector, c.description});
    return !styleClasses.empty();
}

void CTHTML::WatchCaret()
{
    // The page's keys and clicks reach the engine through its focus widget,
    // made with the first page.
    QWidget* keys = m_browser ? m_browser->focusProxy() : nullptr;
    if (!keys || keys == m_caretKeys) return;
    // The page may take the click or key only after it was asked: it is
    // asked again a little later.
    if (!m_caretWatcher)
        m_caretWatcher = new CaretWatcher(this, [this] {
            ScheduleBoxUpdate();
            QTimer::singleShot(kCaretSettleMs, this, [this] { ScheduleBoxUpdate(); });
        });
    keys->installEventFilter(m_caretWatcher);
    m_caretKeys = keys;
}

void CTHTML::ScheduleBoxUpdate()
{
    if (m_boxUpdateQueued || designMode || !m_browser) return;
    m_boxUpdateQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Asking the page runs the event loop: an update asked for meanwhile
        // comes after this one instead of inside it.
        m_boxUpdateQueued = false;
        if (m_updatingBoxes) {
            m_boxesAgain = true;
            return;
        }
        if (sourceMode || !m_written) return;
        m_updatingBoxes = true;
        // Both boxes show the same moment of the page.
        const std::optional<EditFormats::Current> current = GetCurrentElement();
        ShowFormat(current);
        ShowStyle(current);
        m_updatingBoxes = false;
        if (std::exchange(m_boxesAgain, false)) ScheduleBoxUpdate();
    });
}
