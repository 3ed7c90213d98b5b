/*
 * Builds the editor's controls from a template record, lays them out on a scrolled surface under a
 * tab strip and writes them back as a template. The windows are made once by OnInitialUpdate;
 * until then a load only fetches the owner's capabilities. LoadTemplate clears the old controls,
 * makes new ones through AddControl and indexes them by code, then LayoutControls turns their
 * percent positions and the scroll position into window geometry. Mode, size, tab and language
 * changes end in that same layout, which also corrects the scroll range and position.
 */
#include "Vellamor/view/ContentView.h"
#include "bus/HelpPages.h"
#include "Vellamor/controls/TButton.h"
#include "Vellamor/controls/TCheckBox.h"
#include "Vellamor/controls/TComboBox.h"
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/controls/TListBox.h"
#include "Vellamor/controls/TStatic.h"
#include "Vellamor/controls/THtmlCtrl.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/controls/TColorControl.h"
#include "Vellamor/controls/TDocuments.h"
#include "Vellamor/controls/TGridControl.h"
#include "Vellamor/controls/TGroupBox.h"
#include "Vellamor/controls/TRights.h"
#include "Vellamor/controls/TFileBox.h"
#include "Vellamor/controls/TTimeCtrl.h"
#include "Vellamor/controls/TTree.h"
#include "Vellamor/controls/TVellamor.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "Vellamor/view/Container.h"
#include "Vellamor/view/ContentDesign.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/view/EditorBus.h"
#include "Vellamor/view/TPlaceholder.h"
#include "Vellamor/view/TemplateRecords.h"
#include "Vellamor/view/Title.h"
#include "Vellamor/view/ViewScript.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XFonts.h"
#include "xcontrols/XTabCtrl.h"
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <climits>
#include <utility>

namespace {
const QString kFullScreen = QStringLiteral("fullscreen");

// Captions and command ids of the buttons, in the order they are made.
struct ButtonRow {
    // A translation key. A row's place in the table is also its button's place in buttons, so both
    // must keep the same order and length.
    const char* key;
    int id;
};
// clang-format off
constexpr ButtonRow kButtons[] = {
    {"save", CContentView::kSave},
    {"save_and_close", CContentView::kSaveAndClose},
    {"save_publish_and_close", CContentView::kSavePublishAndClose},
    {"close", CContentView::kClose},
};
// clang-format on

// Positions come from templates, which may hold any number: sums and
// products are taken wide and kept within half the int range, so no later
// difference overflows.
int Clamped(qint64 v) { return int(std::clamp<qint64>(v, INT_MIN / 2, INT_MAX / 2)); }
// The sum is taken in 64 bits and saturates, so a huge y or height from a template gives a large
// bottom instead of wrapping to a negative one.
int BottomOf(const CTControl* c) { return Clamped(qint64(c->y) + c->height); }
// The fraction is dropped: 25 percent of 798 is 199.5 and gives 199. The clamp comes before the
// conversion because a double outside the int range has no defined int value.
int PercentOf(double percent, int W) { return int(std::clamp(percent * W / 100, -1e9, 1e9)); }

// Makers put in front of the view's own, by kind (tests' stand-ins).
std::array<CContentView::KindFactory, CT_COLOR + 1> g_kinds{};

bool IsFullScreenHtmlView(const CTControl* c)
{
    return c->type == CT_HTMLCTRL && c->extra.ChildText(kFullScreen) == QLatin1String("1");
}
}  // namespace

CContentView::CContentView(QWidget* parent)
    : QWidget(parent),
      m_script(std::make_unique<CContentViewScript>(*this)),
      m_design(std::make_unique<CContentDesign>(*this))
{
    // Null under any other parent; the view then makes no command buttons and OnSize gives their
    // room to the container.
    frame = qobject_cast<CContentFrame*>(parent);
    // CContentFrame replaces this handle with its own right after construction; a view without a
    // frame keeps this one.
    ownHandle = Bus::RegisterWindow(this, nullptr);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    setAutoFillBackground(true);
}

CContentView::~CContentView()
{
    // Done here and not left to QWidget's destructor, which deletes child windows after this
    // class's members, windowIndex among them, are gone.
    ClearControls();
    // Goes by window and not by ownHandle, which may by now be the frame's handle.
    Bus::UnregisterWindowOf(this);
}

// Null when the command has no button, and for all commands before the initial update or outside a
// frame.
QWidget* CContentView::Button(int command) const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (kButtons[i].id == command && buttons[i]) return buttons[i]->GetSafeHwnd();
    return nullptr;
}

std::vector<QWidget*> CContentView::CommandButtons() const
{
    std::vector<QWidget*> windows;
    for (XButton* b : buttons)
        if (QWidget* w = b ? b->GetSafeHwnd() : nullptr) windows.push_back(w);
    return windows;
}

// An exact lookup: a child window that was not entered itself gives nullopt, as the parents are
// not searched.
std::optional<int> CContentView::ControlOfWindow(const QWidget* window) const
{
    const auto found = windowIndex.constFind(window);
    if (found == windowIndex.constEnd()) return std::nullopt;
    return *found;
}

void CContentView::ForgetCode(const CTControl& control)
{
    // The entry goes only if it points at this control. If controls 2 and 5 were loaded with the
    // same code, the index holds 5, and forgetting 2 must leave it there.
    if (codeIndex.value(control.code, -1) == control.index) codeIndex.remove(control.code);
}

void CContentView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_editing.OnSetFocus();
}

// ---------------------------------------------------------------- initial update

void CContentView::OnInitialUpdate()
{
    if (initialised) return;
    QFont normal = XFonts::DefaultGuiFont();
    normal.setPixelSize(14);
    QFont bold = normal;
    bold.setWeight(QFont::Bold);
    // Slot 0 serves the caption and the tabs, slot 1 the command buttons, and AddControl hands
    // slots 3 (normal) and 4 (bold) to the controls.
    fonts = {normal, normal, QFont(), normal, bold};

    caption = new CTitle(this);
    caption->topLineColour = 0;
    caption->bottomLineColour = 0xFFFFFF;
    caption->backgroundColour = 0xE0E0E0;
    caption->textColour = 0;
    caption->SetFonts(fonts[0]);
    caption->show();

    surface = new QWidget(this);
    XWin::SetClassName(surface, QStringLiteral("Static"));
    surface->show();

    tabStrip = new XTabCtrl;
    tabStrip->setParent(this);
    tabStrip->Create(WS_CHILD | WS_VISIBLE, QRect(), caption, kTabStripId);
    tabStrip->Tabs()->setFont(fonts[0]);
    // Gives the strip an item from the start: OnSize measures item 0 to place it. The first
    // template load removes this tab again.
    InsertTab(0, Vellamor::GetTranslation(QStringLiteral("properties")));

    container = new CContainer(surface);
    // The container reports slider actions by their Qt numbers, plus -1, which is handled as the
    // final thumb position. An action not listed puts the slider back to where the view stands.
    connect(container, &CContainer::scrollRequested, this, [this](int action, int position) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnSurfaceScroll(kLineUp, position); break;
        case QAbstractSlider::SliderSingleStepAdd: OnSurfaceScroll(kLineDown, position); break;
        case QAbstractSlider::SliderPageStepSub: OnSurfaceScroll(kPageUp, position); break;
        case QAbstractSlider::SliderPageStepAdd: OnSurfaceScroll(kPageDown, position); break;
        case QAbstractSlider::SliderMove: OnSurfaceScroll(kThumbTrack, position); break;
        case QAbstractSlider::SliderToMaximum: OnSurfaceScroll(kBottom, position); break;
        case -1: OnSurfaceScroll(kThumbPosition, position); break;
        default: container->ScrollBar()->setSliderPosition(scrollPosition); break;
        }
    });
    container->show();

    controlPalette = m_design->MakePalette();

    // Has to be set before ApplyEditMode below, because OnSize and LayoutControls return early
    // while it is zero.
    initialised = 1;

    if (frame) {
        for (size_t i = 0; i < buttons.size(); ++i) {
            buttons[i] = new XButton;
            buttons[i]->setParent(this);
            buttons[i]->Create(Vellamor::GetTranslation(QString::fromLatin1(kButtons[i].key)), WS_CHILD | WS_VISIBLE,
                               QRect(), this, kButtons[i].id);
            buttons[i]->GetSafeHwnd()->setFont(fonts[1]);
        }
    }
    // The windows of the mode chosen before the view was ready.
    ApplyEditMode();
}

void CContentView::SetEditMode(int mode)
{
    designMode = mode;
    // Before the initial update there is no palette to show or hide, so the mode is just stored
    // and OnInitialUpdate applies it at its end.
    if (initialised) ApplyEditMode();
}

void CContentView::ApplyEditMode()
{
    m_design->ApplyEditMode();
    if (designMode) {
        controlPalette->show();
        if (QWidget* b = Button(kSavePublishAndClose)) b->hide();
    } else {
        controlPalette->hide();
        // A template made of one HTML view is a page with its own buttons.
        for (const ButtonRow& row : kButtons)
            if (QWidget* b = Button(row.id)) b->setVisible(singleHtmlView != 1);
    }
    // The mode changes the container's left edge, the help page and which controls show, so the
    // whole view is arranged again even though its size is the same.
    OnSize(width(), height());
}

// ---------------------------------------------------------------- loading

int CContentView::OnLoadContentTemplate(const DataStruct& record)
{
    // Stored first: LoadTemplate sends its capabilities question to this handle, and document
    // controls are made with it.
    ownerHandle = record.handle;
    return LoadTemplate(static_cast<const XmlElement*>(record.payload));
}

int CContentView::LoadTemplate(const XmlElement* tmpl)
{
    // -1 means no control yet. AddControl turns it into 1 for a lone HTML view and into 0 for any
    // other mix.
    singleHtmlView = -1;
    QString answer;
    DataStruct ask = MakeCommand(u"GetCapabilities");
    ask.handle = ownHandle;
    ask.payload = &answer;
    // The reply is read right after this call, through the payload that points at answer. It is
    // asked before the check below, so a load that returns 0 has still renewed the capabilities.
    Bus::Send(ownerHandle, &ask, nullptr);
    capabilities = answer.isEmpty() ? XmlElement() : XmlElement(answer);
    if (!initialised || !tmpl) return 0;

    const XmlElement* defaults = tmpl->Find(QStringLiteral("defaultValues"));
    defaultValues = defaults ? *defaults : XmlElement();
    defaultValues.RemoveChildren(QStringLiteral("_type"));

    // The controls are thrown away, made and placed on a hidden surface that
    // is shown once at the end: on a shown one each control would repaint,
    // re-stack and show on its own. A focus inside goes as deleting it would
    // take it (not on to the next window, as hiding would).
    QWidget* client = container->Client();
    if (QWidget* focus = QApplication::focusWidget(); focus && client->isAncestorOf(focus)) focus->clearFocus();
    client->hide();
    ClearControls();
    QHash<QString, int> tabOf;
    const int count = tmpl->ChildCount();
    // The records by name, the first of each name as Find gives it: a search
    // per record would make a large template's load quadratic.
    QHash<QString, const XmlElement*> byName;
    byName.reserve(count);
    // Backwards because insert replaces: of records named 0, 1, 0 the one at position 0 is written
    // last and stays. The pointers hold as long as tmpl's children are not changed, which is why
    // each record is copied before it is edited.
    for (int j = count - 1; j >= 0; --j) byName.insert(tmpl->children[j].name, &tmpl->children[j]);
    // Controls are made in the order of the numeric names, not of the children: children named 1,
    // 0 give control 0 first. Gaps and records without children are passed over.
    for (int i = 0; i < count; ++i) {
        const XmlElement* found = byName.value(QString::number(i));
        if (!found || found->ChildCount() == 0) continue;
        XmlElement record = *found;
        // Left out before its tab is looked up, so a tab that holds nothing but such records is
        // not made.
        if (record.ChildText(QStringLiteral("access")) == QLatin1String("0")) continue;

        const QString tab = record.ChildText(QStringLiteral("tab"));
        auto t = tabOf.constFind(tab);
        // A tab is made when its caption is first met: records on tabs A, B, A get the tab ids 0,
        // 1, 0. The strip was emptied by ClearControls, so the count starts from zero.
        if (t == tabOf.constEnd()) t = tabOf.insert(tab, InsertTab(tabStrip->GetItemCount(), tab));
        record.Set(QStringLiteral("tab_id"), QString::number(*t));

        const QString code = record.ChildText(QStringLiteral("code"));
        const bool dirty = record.ChildText(QStringLiteral("dirty")) == QLatin1String("on");
        // A value already marked dirty joins the defaults, but does not displace one the template
        // gives for that code.
        if (dirty && !defaultValues.HasChild(code)) defaultValues.Add(code, record.ChildText(QStringLiteral("value")));
        // Defaults apply just to a document not stored yet. There a default of 7 replaces a
        // record's value of 5, and the control starts out as modified.
        if (documentKey.IsEmpty()) {
            if (const XmlElement* def = defaultValues.Find(code)) {
                record.Set(QStringLiteral("value"), def->text);
                record.Set(QStringLiteral("dirty"), QStringLiteral("on"));
            }
        }

        const size_t before = controls.size();
        AddControl(TemplateNumbers::ReadInt(record.ChildText(QStringLiteral("type"))), &record);
        // AddControl returns 1 whether or not it made a control, so growth of the list is the
        // test. Without it a refused record would enter its code for the control before it.
        if (controls.size() > before) {
            CTControl* c = controls.back();
            if (record.ChildText(QStringLiteral("dirty")) == QLatin1String("on")) c->SetModified(1);
            codeIndex.insert(code, c->index);
        }
    }
    // A template without usable records still gets one tab, as the layout needs a current tab and
    // OnSize an item to measure.
    if (tabStrip->GetItemCount() == 0) InsertTab(0, Vellamor::GetTranslation(QStringLiteral("tabcontrol_data")));
    if (tabStrip->GetCurSel() < 0) tabStrip->SetCurSel(0);

    // Kept out of design mode because CollapseHidden changes the controls' own y, which there is
    // the layout being edited. Both steps need the full list, since a script or an overlap may
    // concern a later control.
    if (!designMode) {
        FindDependencies();
        for (int j = 0; j < int(controls.size()); ++j) CollapseHidden(j);
    }
    LayoutControls();
    client->show();
    // Comes after show, as a window inside a hidden parent cannot hold the focus, and after the
    // layout, which settles currentTab.
    FocusFirstControl();
    saveResult = 0;
    // AddControl marked the template modified for each control it made; loading is no edit, so the
    // mark is taken back last.
    templateModified = 0;
    return 1;
}

void CContentView::FindDependencies()
{
    for (int j = 0; j < int(controls.size()); ++j) {
        CTControl* c = controls[size_t(j)];
        if (c->type == CT_BUTTON) continue;
        // If control 3's data script names the code of control 1, then 3 joins control 1's
        // dependents and its script can run again when 1 changes. Names that match no code are
        // ignored, and a control that names itself is not its own dependent.
        for (const QString& name : TemplateRecords::ScriptNames(c->data)) {
            const auto k = codeIndex.constFind(name);
            if (k != codeIndex.constEnd() && *k != j) controls[size_t(*k)]->dependents.push_back(j);
        }
    }
}

void CContentView::CollapseHidden(int j)
{
    // A control the user may not even see gives its height to the controls
    // below it, unless something beside it still covers that height.
    const CTControl* hidden = controls[size_t(j)];
    if (hidden->access != 0) return;
    const int top = hidden->y;
    const int bottom = BottomOf(hidden);
    // Starts at the hidden control's top and is pushed down by what overlaps it. Hidden from 100
    // to 150 with a neighbour ending at 130, the controls from 150 on move up by 20; with no
    // neighbour they move up by 50, and with one reaching 150 nothing moves. Calls for several
    // hidden controls build on each other, each seeing the positions the earlier ones left.
    int newBottom = top;
    std::vector<CTControl*> below;
    for (CTControl* c : controls) {
        if (c == hidden || !c->created || c->tabId != hidden->tabId) continue;
        const int cBottom = BottomOf(c);
        if (c->y >= bottom)
            below.push_back(c);
        else if ((c->y >= top && c->y < bottom) || (c->y < top && cBottom > top))
            newBottom = std::max(newBottom, cBottom);
    }
    if (newBottom >= bottom) return;
    for (CTControl* c : below) c->y = Clamped(qint64(c->y) - (qint64(bottom) - newBottom));
}

void CContentView::FocusFirstControl()
{
    CTControl* first = nullptr;
    double bestY = 999999, bestX = 999999;
    for (CTControl* c : controls) {
        if (!c->created || c->tabId != currentTab) continue;
        // Reading order: the smallest y wins, then the smallest x, and on a full tie the one
        // earlier in the list. A tab without controls leaves the focus where it is.
        if (c->y < bestY || (c->y == bestY && c->x < bestX)) {
            bestY = c->y;
            bestX = c->x;
            first = c;
        }
    }
    if (first) first->setFocus(Qt::OtherFocusReason);
}

void CContentView::ClearControls()
{
    // The index goes first: each control would otherwise look through all of
    // it for its own windows as it goes.
    windowIndex.clear();
    ++m_generation;
    for (CTControl* c : controls) delete c;
    // The destructor can come here before OnInitialUpdate has made the strip.
    if (initialised) tabStrip->Tabs()->DeleteAllItems();
    tabCaptions.clear();
    controls.clear();
    codeIndex.clear();
}

int CContentView::AddControl(int type, const XmlElement* record)
{
    // The range check also guards the index into g_kinds below.
    if (type < CT_EDIT || type > CT_COLOR) return 1;
    // A control's index is its place in the list. Controls deleted in design mode stay in the list
    // as not created, which keeps the later indices valid.
    const int index = int(controls.size());
    QWidget* onto = container ? container->Client() : this;
    CTControl* c = nullptr;
    // A maker that returns null falls through to the view's own classes.
    if (const KindFactory make = g_kinds[size_t(type)]) c = make();
    // The text field, the kind a template holds most of, is made on its
    // surface: made as a window and moved there it would set up its font and
    // palette twice.
    if (!c && type == CT_EDIT) c = new CTEdit(onto);
    if (!c && type == CT_TIME) c = new CTTimeCtrl;
    if (!c && type == CT_LISTBOX) c = new CTListBox;
    if (!c && type == CT_COMBOBOX) c = new CTComboBox;
    if (!c && type == CT_CHECKBOX) c = new CTCheckBox;
    if (!c && type == CT_BUTTON) c = new CTButton;
    if (!c && type == CT_STATIC) c = new CTStatic;
    if (!c && type == CT_HTMLCTRL) c = new CTHtmlCtrl;
    if (!c && type == CT_HTML) c = new CTHTML;
    if (!c && type == CT_TREE) c = new CTTree;
    if (!c && type == CT_COLOR) c = new CTColorControl;
    if (!c && type == CT_VELLAMOR) c = new CTVellamor;
    if (!c && type == CT_GRID) c = new CTGridControl;
    if (!c && type == CT_GROUPBOX) c = new CTGroupBox;
    if (!c && type == CT_RIGHTS) c = new CTRights;
    if (!c && type == CT_FILEBOX) c = new CTFileBox;
    if (!c && type == CT_DOCUMENTS) c = new CTDocuments(ownerHandle);
    // A kind in range but without a class above is held by a placeholder, whose kept record
    // BuildTemplate writes out again, so saving does not lose it.
    if (!c) c = new CTPlaceholder(ControlType(type));
    c->SetTabId(currentTab);
    c->SetIndex(index);
    // A control the author adds lands below the controls of its tab.
    if (!record) c->y = GetTabBounds(-1).bottom;
    c->SetFonts(&fonts[3], &fonts[4]);
    // Asks the object and not the type, since a maker from SetKindFactory may have supplied
    // another class.
    if (auto* time = dynamic_cast<CTTimeCtrl*>(c))
        time->dateField->SetTimeZone(capabilities.ChildText(QStringLiteral("time_zone")));
    // A failed Create leaves the list as it was, so the next control takes the same index.
    if (!c->Create(record, index, onto)) {
        delete c;
        return 1;
    }
    controls.push_back(c);
    // The first control decides between 1 and 0, and any further one gives 0: HTML alone is 1,
    // HTML twice is 0, a text field and then HTML is 0.
    if (type == CT_HTMLCTRL)
        singleHtmlView = singleHtmlView == -1 ? 1 : 0;
    else
        singleHtmlView = 0;
    if (!record) {
        // A control placed by the author lands at the bottom of its tab:
        // scroll there so it comes into view.
        SetScrollPosition(std::max(contentHeight, 0), true);
        // Measures the new bottom and brings the position into range: with an old height of 900, a
        // new bottom of 950 and a page of 400, the scroll position goes from 900 to 550.
        LayoutControls();
    }
    templateModified = 1;
    return 1;
}

CContentView::KindFactory CContentView::SetKindFactory(int type, KindFactory make)
{
    if (type < CT_EDIT || type > CT_COLOR) return nullptr;
    // Hands back the previous maker so the caller can restore it; the table is shared by all
    // views.
    return std::exchange(g_kinds[size_t(type)], make);
}

void CContentView::BuildTemplate(XmlElement& target) const
{
    if (!initialised) return;
    target.SetName(QStringLiteral("root"));
    // Runs on across the tabs without gaps, as LoadTemplate looks the records up by the names 0,
    // 1, 2 and so on. Controls are grouped by tab, so list order survives within a tab but not
    // between tabs.
    int number = 0;
    for (int tab = 0; tab < tabStrip->GetItemCount(); ++tab) {
        const QString tabCaption = TabCaption(tab).left(512).trimmed();
        for (const CTControl* c : controls) {
            // A control deleted in design mode is still in the list and is dropped from the
            // template here.
            if (!c->created || c->tabId != tab) continue;
            XmlElement record;
            if (auto* kept = dynamic_cast<const CTPlaceholder*>(c))
                record = TemplateRecords::KeptRecord(kept->Record(), tabCaption);
            else
                record = TemplateRecords::ControlRecord(*c, tabCaption);
            record.SetName(QString::number(number++));
            target.children.append(std::move(record));
        }
    }
}

// ---------------------------------------------------------------- layout

void CContentView::LayoutControls()
{
    if (!initialised) return;
    currentTab = std::max(0, tabStrip->GetCurSel());
    bool fullScreen = false;
    if (!designMode)
        for (const CTControl* c : controls)
            if (c->created && c->tabId == currentTab && (c->access & 1) && IsFullScreenHtmlView(c)) fullScreen = true;

    // Settled before W is read, so that the width is the one that goes with the bar's presence or
    // absence.
    if (fullScreen)
        container->SetVScroll(false);
    else if (!container->HasVScroll())
        container->SetVScroll(true);

    // The whole client in full screen (the page brings its own margins).
    const int W = fullScreen ? container->ClientWidth() : container->ClientWidth() - 2;
    // The base of the percent positions, kept for turning a dragged control's pixels back into
    // percent.
    layoutWidth = W;
    layoutHeight = container->ClientHeight();
    caption->setGeometry(0, 0, width(), kCaptionHeight);

    int bottom = 0;
    for (CTControl* c : controls) {
        // Access bit 1 decides on showing in fill-in mode, while design mode ignores it. The
        // language test applies in both modes, and a control without a language shows in either.
        const bool hidden = c->tabId != currentTab || !c->created || (!designMode && !(c->access & 1)) ||
                            (!c->lang.isEmpty() && c->lang != language);
        if (hidden) {
            c->hide();
            continue;
        }
        int px = PercentOf(c->x, W);
        // Cut off at the right edge: with W 798, x 50 and width 60 percent give 399 and 478, and
        // the width becomes 399. A control starting beyond W gets a negative width here, which the
        // geometry call raises to 0.
        int pw = std::min(PercentOf(c->width, W), W - px);
        if (!designMode && IsFullScreenHtmlView(c)) {
            px = 0;
            c->y = 0;
            c->height = layoutHeight;
            pw = W;
        }
        c->pixelX = px;
        c->pixelWidth = pw;
        // Group frames stay behind the controls inside them.
        if (c->type != CT_GROUPBOX) c->raise();
        bottom = std::max(bottom, BottomOf(c));
        // Qt limits a widget's size to QWIDGETSIZE_MAX, hence the clamps on width and height. The
        // y uses the old scroll position, which is corrected after the loop.
        c->setGeometry(px, Clamped(qint64(c->y) - scrollPosition), std::clamp(pw, 0, QWIDGETSIZE_MAX),
                       std::clamp(c->height, 0, QWIDGETSIZE_MAX));
        c->show();
        // Access bit 2 allows use, so 3 is shown and usable while 1 is shown but disabled. HTML
        // views stay enabled without that bit.
        c->setEnabled((c->access & 2) || designMode || c->type == CT_HTMLCTRL);
    }
    if (fullScreen) return;

    QScrollBar* bar = container->ScrollBar();
    const int page = container->height();
    // With a bottom of 950 and a page of 400 the bar runs from 0 to 550; content shorter than the
    // page gives an empty range and a disabled bar.
    bar->setRange(0, std::max(0, bottom - page));
    bar->setPageStep(std::max(1, page));
    bar->setEnabled(bottom > page);
    contentHeight = bottom;
    const int position = std::clamp(scrollPosition, 0, bar->maximum());
    bar->setValue(position);
    // The loop placed the controls by the old position. If 900 was clamped to 550, they now move
    // down by the 350 difference, and scrollPosition may change only after that.
    container->ScrollContents(scrollPosition - position);
    scrollPosition = position;
}

int CContentView::GetTotalHeight() const
{
    // Takes in the controls of all tabs, hidden and deleted ones too, unlike contentHeight, which
    // covers what the last layout showed. Never below 0.
    int total = 0;
    for (const CTControl* c : controls) total = std::max(total, BottomOf(c));
    return total;
}

// A negative tab stands for the current one.
TabBounds CContentView::GetTabBounds(int tab) { return CTControl::UnionOfTab(controls, tab < 0 ? currentTab : tab); }

bool CContentView::CheckControlCode(QString code, QString& error, int index) const
{
    // A code is a name in values records, in server scripts between "<#" and
    // "#>" and in the script object model: it must be unique among the
    // controls still on the template (a deleted one gives its code up), and
    // must not shadow a word the server's script elements take as their own.
    for (size_t i = 0; i < controls.size(); ++i) {
        const CTControl* c = controls[i];
        // The control at index is the one being checked, so keeping its own code is no clash.
        if (!c || !c->created || int(i) == index) continue;
        if (c->code == code) {
            error = Vellamor::GetTranslation(QStringLiteral("control_code_exists"));
            return false;
        }
    }
    // clang-format off
    static constexpr const char16_t* kReserved[] = {
        u"name", u"path", u"type", u"where", u"sort", u"data", u"limit", u"documents", u"folders", u"content",
        u"host", u"base", u"user", u"pass", u"step", u"to", u"fields", u"from", u"subj", u"port", u"attach",
        u"charset", u"id", u"dtpl", u"file", u"mode", u"instant", u"queue", u"query", u"cmd", u"args"};
    // clang-format on
    for (const char16_t* word : kReserved) {
        // The comparison respects case: "name" is refused, "Name" passes.
        if (code == QStringView(word)) {
            error = Vellamor::GetTranslation(QStringLiteral("control_code_reserved"));
            return false;
        }
    }
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t u = code[i].unicode();
        // Plain ASCII ranges and not QChar's letter tests, which would let Cyrillic and other
        // letters through. An empty code has nothing to test here and passes.
        const bool allowed =
            (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
        if (allowed) continue;
        // A character beyond the basic plane is shown whole, not as half a pair.
        const qsizetype n = code[i].isHighSurrogate() && i + 1 < code.size() && code[i + 1].isLowSurrogate() ? 2 : 1;
        error = Vellamor::GetTranslation(QStringLiteral("control_code_bad_character")) + u'"' + code.mid(i, n) + u'"';
        return false;
    }
    return true;
}

void CContentView::SetLanguage(int value)
{
    // Any value other than 1 selects English; the layout then swaps the controls bound to a
    // language.
    language = value == 1 ? QStringLiteral("ru") : QStringLiteral("en");
    LayoutControls();
}

void CContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize(width(), height());
}

void CContentView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    m_design->OnDraw();
}

void CContentView::OnSize(int cx, int cy)
{
    // Set before the check below, so the help page follows the mode even while the view has no
    // windows.
    Vellamor::SetHelpPage(designMode ? HelpPages::Page(HelpPages::kDesignMode) : HelpPages::Page(HelpPages::kEditor));
    if (!initialised) return;
    surface->setGeometry(0, kCaptionHeight, cx, cy - 55);
    const int h = tabStrip->GetItemRect(0).height();
    // The strip's bottom stays at 57 whatever the font: a tab height of 20 gives top 33 and height
    // 24.
    tabStrip->GetSafeHwnd()->setGeometry(64, 53 - h, cx - 64, h + 4);
    // The 31 pixels of difference are the button row, which starts at cy - 31: for a height of 600
    // the container gets 497 with buttons and 528 without.
    const int containerHeight = frame ? cy - 103 : cy - 72;
    if (designMode)
        container->setGeometry(40, 8, cx - 48, containerHeight);
    else
        container->setGeometry(8, 8, cx - 16, containerHeight);
    // Must come before the layout, which reads the container's client width and height.
    container->Arrange();
    if (frame) {
        // From the right edge leftwards, each at its usual width or wider
        // when its caption needs it (a longer language), with room for the
        // caption on both sides.
        // clang-format off
        const struct { int command, width, gapBefore; } places[] = {
            {kClose, 80, 9},
            {kSave, 85, 8},
            {kSaveAndClose, 137, 7},
            {kSavePublishAndClose, 175, 7},
        };
        // clang-format on
        int right = cx;
        // With cx 800 and captions that fit, Close spans 711 to 791 and Save 618 to 703. The
        // publish button comes last, at the far left, so hiding it in design mode leaves no hole
        // in the row.
        for (const auto& p : places) {
            right -= p.gapBefore;
            const auto button = std::find_if(buttons.begin(), buttons.end(), [&](const XButton* b) {
                return b && b->GetSafeHwnd() == Button(p.command);
            });
            if (button == buttons.end()) continue;
            const int width = std::max(p.width, (*button)->FittingWidth());
            (*button)->GetSafeHwnd()->setGeometry(right - width, cy - 31, width, 23);
            right -= width;
        }
    }
    LayoutControls();
}

void CContentView::OnTabChange()
{
    currentTab = std::max(0, tabStrip->GetCurSel());
    LayoutControls();
    for (CTControl* c : controls) {
        if (c->tabId != currentTab) continue;
        // Takes the focus off the old tab's control first. If the new control cannot accept it,
        // being disabled for instance, it stays with the container. The control chosen is the
        // first in the list, not the topmost as after a load.
        container->setFocus(Qt::OtherFocusReason);
        c->setFocus(Qt::OtherFocusReason);
        break;
    }
}

void CContentView::SetScrollPosition(int position, bool setBar)
{
    // The shift is old minus new: going from 100 to 130 moves the contents by -30, which is up.
    // Nothing is clamped here; the callers or the next layout do that.
    container->ScrollContents(scrollPosition - position);
    scrollPosition = position;
    // While the thumb is dragged the bar is already where the user holds it, so it is not set
    // again.
    if (!setBar) return;
    // The view has decided: the bar's echo of the move (clamped to its old
    // range) must not take the position back before the layout sets it.
    const QSignalBlocker quiet(container->ScrollBar());
    container->ScrollBar()->setSliderPosition(position);
}

void CContentView::OnSurfaceScroll(int code, int position)
{
    if (!initialised) return;
    const int visible = container->height();
    const int p = scrollPosition;
    switch (code) {
    case kLineUp: SetScrollPosition(std::max(p - 30, 0), true); break;
    // The inner min stops at the last full page: with height 950, page 400 and position 540, a
    // step gives 550 and not 570. The outer max covers content shorter than the page, where the
    // difference is negative.
    case kLineDown: SetScrollPosition(std::max(std::min(contentHeight - visible, p + 30), 0), true); break;
    case kPageUp: SetScrollPosition(std::max(p - visible, 0), true); break;
    case kPageDown: SetScrollPosition(std::max(std::min(contentHeight - visible, p + visible), 0), true); break;
    case kThumbPosition:
        // Set directly, without shifting the contents, because the layout that follows places the
        // controls afresh from their y and clamps the position.
        scrollPosition = position;
        container->ScrollBar()->setSliderPosition(position);
        LayoutControls();
        break;
    case kThumbTrack: SetScrollPosition(position, false); break;
    case kBottom:
        // Deliberately past the end: the layout brings it back to the content height less one
        // page.
        scrollPosition = std::max(contentHeight, 0);
        container->ScrollBar()->setSliderPosition(scrollPosition);
        LayoutControls();
        break;
    default: container->ScrollBar()->setSliderPosition(p); break;
    }
}

bool CContentView::PageEditCommand(int id)
{
    // Undo and redo are not taken here; the frame offers a command to this method first and, on
    // false, to OnEditCommand.
    if (id != CTHTML::kEditCut && id != CTHTML::kEditCopy && id != CTHTML::kEditPaste) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) return false;
    // Climbs from the focused window to the HTML field around it, stopping at the view itself.
    for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
        auto* field = qobject_cast<CTHTML*>(w);
        if (!field) continue;
        QWidget* page = field->Browser();
        // A field whose page is hidden, or whose focus lies outside the page, declines, so the
        // command goes on to the general edit handling.
        if (!page || page->isHidden() || !(page == focus || page->isAncestorOf(focus))) return false;
        return field->OnCommand(id, 0, nullptr);
    }
    return false;
}
