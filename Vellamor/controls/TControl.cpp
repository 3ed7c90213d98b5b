/*
 * Carries what template controls share from a content record or a property dialog into a hidden
 * child window, and exposes it to scripts. Create fills the fields first, then sets the window's
 * id, style and place, and lets the kind build its inner widgets through OnCreateWindow before
 * caption and value go in. The property helpers copy fields to and from a dialog, treating new and
 * edited controls differently where line counts are concerned. Script reads and writes arrive
 * through handlers that recover the control from its script base, and key presses pass a script
 * hook before Qt's own handling.
 */
#include "Vellamor/controls/TControl.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "xcontrols/XWin.h"
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <iterator>

namespace {
CTControl* OwnerOf(JScriptDispatchEx* self) { return static_cast<CTControl*>(self); }

ScriptResult ValueHandler(JScriptDispatchEx* self, int, unsigned flags, const QVariantList& args, QVariant* result)
{
    CTControl* c = OwnerOf(self);
    if (flags & DISPATCH_PROPERTYGET) {
        QString value;
        c->GetValue(value);
        if (result) *result = value;
        return ScriptResult::S_OK;
    }
    // A put needs a string as its first argument: a number, or no argument at all, ends in
    // E_NOTIMPL and leaves the field as it was.
    if ((flags & DISPATCH_PROPERTYPUT) && !args.isEmpty() && args.first().metaType().id() == QMetaType::QString) {
        c->SetValue(args.first().toString());
        return ScriptResult::S_OK;
    }
    return ScriptResult::E_NOTIMPL;
}

ScriptResult DescriptionHandler(JScriptDispatchEx* self, int, unsigned flags, const QVariantList& args,
                                QVariant* result)
{
    CTControl* c = OwnerOf(self);
    if (flags & DISPATCH_PROPERTYGET) {
        if (result) *result = c->description;
        return ScriptResult::S_OK;
    }
    if ((flags & DISPATCH_PROPERTYPUT) && !args.isEmpty() && args.first().metaType().id() == QMetaType::QString) {
        const QString text = args.first().toString();
        c->SetCaption(text);
        c->description = text;
        return ScriptResult::S_OK;
    }
    return ScriptResult::E_NOTIMPL;
}

// Records may hold any number: whole-number parts and sums are kept within
// half the int range, so no sum or difference of them overflows.
int Whole(double v) { return int(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2))); }
// The addition is done in long long, because two ints could overflow before the clamp: 2000000000
// + 2000000000 gives 4000000000, which comes back as 1073741823.
int Sum(int a, int b) { return int(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN / 2, INT_MAX / 2)); }
}  // namespace

CTControl::CTControl(QWidget* surface) : QWidget(surface)
{
    // The script members every kind has; the handlers find the control from
    // the script object (JScriptDispatchEx is this object's second base).
    BindString(QStringLiteral("name"), &description);
    BindString(QStringLiteral("code"), &code);
    BindHandler(QStringLiteral("value"), &ValueHandler);
    // This goes through a handler instead of a plain binding because a write has to reach the
    // visible caption as well as the field.
    BindHandler(QStringLiteral("description"), &DescriptionHandler);
    BindDouble(QStringLiteral("x"), &x);
    BindInt(QStringLiteral("y"), &y);
    BindDouble(QStringLiteral("width"), &width);
}

CTControl::~CTControl()
{
    if (view) {
        // The view's window map must not keep this control's windows.
        for (auto it = view->windowIndex.begin(); it != view->windowIndex.end();) {
            // The control's child widgets still exist here, as QWidget deletes them after this
            // body has run, so isAncestorOf can still recognise their entries.
            const QWidget* w = it.key();
            if (w == this || isAncestorOf(w))
                it = view->windowIndex.erase(it);
            else
                ++it;
        }
    }
}

void CTControl::SetDefaultValue(const QString& value, int) { SetValue(value); }

CTControlHost* CTControl::FindView(QWidget* from)
{
    // The search begins with the widget itself, so a host passed in is its own answer; a null
    // start gives null.
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<CTControlHost*>(w)) return host;
    return nullptr;
}

TabBounds CTControl::UnionOfTab(const std::vector<CTControl*>& controls, int tab)
{
    TabBounds b;
    bool any = false;
    for (const CTControl* c : controls) {
        if (!c || !c->created || c->tabId != tab) continue;
        const int left = Whole(c->x);
        // The right edge is cut to a whole number after adding, not before: x 10.6 and width 20.6
        // end at 31, where 10 + 20 would give 30.
        const int right = Whole(c->x + c->width);
        const int bottom = Sum(c->y, c->height);
        // The first matching control sets the bounds outright, so the starting values of b take no
        // part in the minimum and maximum. Without a match b is returned as constructed.
        if (!any) {
            b = {left, c->y, right, bottom};
            any = true;
            continue;
        }
        b.left = std::min(b.left, left);
        b.top = std::min(b.top, c->y);
        b.right = std::max(b.right, right);
        b.bottom = std::max(b.bottom, bottom);
    }
    return b;
}

void CTControl::ReadRecord(const XmlElement& record, QString& value)
{
    // One pass over the record's fields, the first of each name counting as
    // ChildText and Find take it; a field that is missing reads as empty. A
    // search per name would walk the record fifteen times for every control.
    QString accessText, xText, yText, widthText, heightText, multilanguageText, tabText;
    const struct {
        QLatin1StringView name;
        QString* text;
    } fields[] = {
        {QLatin1StringView("code"), &code},
        {QLatin1StringView("data"), &data},
        {QLatin1StringView("data_parsed"), &dataParsed},
        {QLatin1StringView("value"), &value},
        {QLatin1StringView("description"), &description},
        {QLatin1StringView("acl"), &acl},
        {QLatin1StringView("access"), &accessText},
        {QLatin1StringView("x"), &xText},
        {QLatin1StringView("y"), &yText},
        {QLatin1StringView("width"), &widthText},
        {QLatin1StringView("height"), &heightText},
        {QLatin1StringView("multilanguage"), &multilanguageText},
        {QLatin1StringView("lang"), &lang},
        {QLatin1StringView("tab_id"), &tabText},
    };
    constexpr size_t kFields = std::size(fields);
    bool seen[kFields] = {};
    // Clearing every target first is what makes a missing field read as empty instead of keeping
    // an older value.
    for (const auto& f : fields) *f.text = QString();
    const XmlElement* extraRecord = nullptr;
    for (const XmlElement& child : record.children) {
        if (child.name == QLatin1StringView("extra")) {
            if (!extraRecord) extraRecord = &child;
            continue;
        }
        for (size_t i = 0; i < kFields; ++i) {
            // A repeated name matches its entry but finds it seen, so the loop runs out and the
            // later text is dropped.
            if (seen[i] || child.name != fields[i].name) continue;
            *fields[i].text = child.text;
            seen[i] = true;
            break;
        }
    }
    // Only a missing or empty field gets the default 3; any text present is read as a number.
    access = accessText.isEmpty() ? 3 : TemplateNumbers::ReadInt(accessText);
    if (CommaInX()) xText.replace(QLatin1Char(','), QLatin1Char('.'));
    x = TemplateNumbers::ReadDecimal(xText);
    y = TemplateNumbers::ReadInt(yText);
    width = TemplateNumbers::ReadDecimal(widthText);
    height = TemplateNumbers::ReadInt(heightText);
    multilanguage = TemplateNumbers::ReadInt(multilanguageText);
    tabId = TemplateNumbers::ReadInt(tabText);
    extra = extraRecord ? *extraRecord : XmlElement();
}

int CTControl::Create(const XmlElement* record, int i, QWidget* parentWindow)
{
    // Parent and view are set before the dialog runs, since ExchangeProperties passes the parent
    // on and PutProperties takes the owner handle from the view.
    parent = parentWindow;
    view = FindView(parentWindow);
    QString value;
    if (record) {
        ReadRecord(*record, value);
    } else {
        if (!RunCreateDialog()) return 0;
        // The dialog has set lines by now. With the default rule and sizes, one line gives (1 + 1)
        // * 16 + 2 * 2 + 4 = 40 pixels.
        height = HeightForLines(lines);
        x = 0.0;
        width = DefaultWidth();
        multilanguage = 0;
        lang.clear();
    }
    index = i;
    // The control's own window: hidden until the view's layout places it.
    if (parentWidget() != parentWindow) setParent(parentWindow);
    hide();
    XWin::SetId(this, kFirstWindowId + index);
    XWin::SetStyle(this, WS_CHILD);
    // The width is the distance between the two truncated edges, as in UnionOfTab: x 10.6 and
    // width 20.6 give left 10, right 31 and width 21.
    const int left = Whole(x);
    setGeometry(left, Sum(y, 0), std::clamp(Whole(x + width) - left, 0, QWIDGETSIZE_MAX),
                std::clamp(height, 0, QWIDGETSIZE_MAX));
    // The inner widgets have to be built before the caption and value are handed over. The created
    // flag comes last, so UnionOfTab skips a control that is still being set up.
    OnCreateWindow();
    SetCaption(description);
    SetValue(value);
    type = Kind();
    created = 1;
    return 1;
}

int CTControl::EditProperties()
{
    if (!RunPropertyDialog(PropertyRoad::Edit)) return 0;
    SetCaption(description);
    return 1;
}

bool CTControl::RunCreateDialog() { return RunPropertyDialog(PropertyRoad::Create); }

void CTControl::PutProperties(CControlProperties& dialog) const
{
    dialog.code = code;
    dialog.description = description;
    dialog.data = data;
    dialog.acl = acl;
    dialog.ownerHandle = view ? view->ownerHandle : 0;
    dialog.index = index;
}

void CTControl::TakeProperties(PropertyRoad road, const CControlProperties& dialog)
{
    code = dialog.code;
    description = dialog.description;
    data = dialog.data;
    acl = dialog.acl;
    // This is a default: a kind with a line list overwrites it through TakeLineChoice, which its
    // take step calls after this.
    if (road == PropertyRoad::Create) lines = 1;
}

// The choice counts from zero. By the default rule a height of 72 holds (72 - 4 - 4) / 16 - 1 = 3
// lines, so the dialog shows choice 2.
int CTControl::LineChoice(PropertyRoad road) { return road == PropertyRoad::Edit ? LinesForHeight(height) - 1 : 0; }

void CTControl::TakeLineChoice(PropertyRoad road, const CControlProperties& dialog)
{
    if (road == PropertyRoad::Create)
        lines = dialog.lineChoice + 1;
    else if (dialog.lineCountChanged)
        height = HeightForLines(dialog.lineChoice + 1);
}

void CTControl::SnapToLines(int& h)
{
    const int one = HeightForLines(1);
    h = std::max(h, one);
    // The integer division drops a partial line: with one = 40 and lineHeight 16, a height of 75
    // becomes 40 + 35 / 16 * 16 = 72.
    if (lineHeight > 0) h = one + (h - one) / lineHeight * lineHeight;
}

int CTControl::PointsOnScreen(int pixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen 96 dpi is assumed, at which 12 becomes 12 * 96 / 72 = 16.
    const int dpi = screen ? int(screen->logicalDotsPerInchY() + 0.5) : 96;
    return XWin::MulDiv(pixels, dpi, 72);
}

bool CTControl::KeyDownSwallowed()
{
    QVariant answer;
    if (!FireEvent(QStringLiteral("onkeydown"), &answer)) return false;
    // The answer must be a boolean: a script that returns 0, a string or nothing lets the key
    // through.
    return answer.metaType().id() == QMetaType::Bool && !answer.toBool();
}

bool CTControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && KeyDownSwallowed()) return true;
    return QWidget::eventFilter(watched, event);
}

void CTControl::keyPressEvent(QKeyEvent* event)
{
    if (KeyDownSwallowed()) {
        // Accepting the event stops Qt from offering the swallowed key to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
