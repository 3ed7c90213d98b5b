// Design mode of the editor view with the mouse and the palette: placing
// controls through their property dialogs, the hover highlight and the
// cursors of the edge zones, moving and sizing with snapping, the contents
// of a group frame, percent places after a release, and the scroll codes.
#include "Vellamor/controls/PropertyDialogs.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/controls/TGridControl.h"
#include "Vellamor/controls/TRights.h"
#include "Vellamor/view/Container.h"
#include "Vellamor/view/ContentDesign.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/WinStyles.h"
#include "xcontrols/XTabCtrl.h"
#include "xcontrols/XWin.h"
#include "tests/Vellamor/EditorFixture.h"
#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QToolButton>
#include <cmath>

namespace {
// A property dialog answered through the modal seam: the responder's answer
// is the dialog's, and on OK the dialog takes what the test gives it.
template <class Base>
struct SeamDialog : Base {
    explicit SeamDialog(std::function<void(Base&)> fill) : m_fill(std::move(fill)) {}
    int DoModal() override
    {
        QDialog shown;
        shown.setObjectName(QStringLiteral("ControlProperties"));
        const int result = ModalSeam::ExecDialog(&shown);
        if (result == IDOK && m_fill) m_fill(*this);
        return result;
    }
    std::function<void(Base&)> m_fill;
};

class DesignMode : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_previous = ModalSeam::SetResponder([this](ModalRequest& r) {
            if (r.kind == QLatin1String("message")) return int(IDOK);
            ++dialogs;
            return answer;
        });
        m_edit = TPropertyDialogs::SetFactory<CPropertiesCEdit>([](QWidget*) {
            return std::make_unique<SeamDialog<CPropertiesCEdit>>([](CPropertiesCEdit& d) {
                d.code = QStringLiteral("placed");
                d.description = QStringLiteral("Placed");
                d.lineChoice = 2;  // three lines
            });
        });
        m_rights = TPropertyDialogs::SetFactory<CPropertiesRights>([](QWidget*) {
            return std::make_unique<SeamDialog<CPropertiesRights>>(
                [](CPropertiesRights& d) { d.code = QStringLiteral("rights"); });
        });
        m_grid = TPropertyDialogs::SetFactory<PropertiesGridControl>([](QWidget*) {
            return std::make_unique<SeamDialog<PropertiesGridControl>>(
                [](PropertiesGridControl& d) { d.code = QStringLiteral("grid"); });
        });
    }
    void TearDown() override
    {
        view.reset();
        ModalSeam::SetResponder(m_previous);
        TPropertyDialogs::SetFactory<CPropertiesCEdit>(m_edit);
        TPropertyDialogs::SetFactory<CPropertiesRights>(m_rights);
        TPropertyDialogs::SetFactory<PropertiesGridControl>(m_grid);
        EditorTest::TearDown();
    }

    // A shown view in design mode whose layout width is 1000 pixels.
    void Open(int cy = 600)
    {
        view = MakeView(900, cy);
        view->show();
        view->SetEditMode(1);
        SetLayoutWidth(*view, 1000);
        ASSERT_EQ(view->layoutWidth, 1000);
        ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "1"}, {"code", "probe"}, {"height", "40"}})}})),
                  1);
        auto* probe = dynamic_cast<CTEdit*>(view->controls[0]);
        ASSERT_NE(probe, nullptr);
        m_one = probe->HeightForLines(1);
        m_step = probe->lineHeight;
    }
    // Text fields given as code, x and width in pixels of the 1000-pixel
    // layout, y and height (0: one line).
    struct Field {
        const char* code;
        int x, y, width, height;
        const char* tab = "";
        int type = 1;
    };
    void LoadFields(std::initializer_list<Field> fields)
    {
        XmlElement t;
        int n = 0;
        for (const Field& f : fields) {
            XmlElement r = ControlRecord({{"type", QString::number(f.type)},
                                          {"code", f.code},
                                          {"description", f.code},
                                          {"x", QString::number(f.x / 10.0)},
                                          {"width", QString::number(f.width / 10.0)},
                                          {"y", QString::number(f.y)},
                                          {"height", QString::number(f.height ? f.height : OneLine())},
                                          {"tab", f.tab}});
            r.SetName(QString::number(n++));
            t.AddChild(r);
        }
        ASSERT_EQ(Load(*view, t), 1);
        QCoreApplication::processEvents();
    }
    // The height of one line of a text field, and what each further line adds.
    int OneLine() const { return m_one; }
    int LineStep() const { return m_step; }

    CTControl* Control(const char* code) { return ControlOf(*view, QString::fromLatin1(code)); }
    CContentDesign& Design() { return view->Design(); }

    // The innermost window of the control at a point of the control.
    static QWidget* WindowAt(CTControl* c, QPoint p, QPoint& local)
    {
        QWidget* w = c->childAt(p);
        if (!w) w = c;
        local = w->mapFrom(c, p);
        return w;
    }
    // The mouse moves over the control without a button.
    void Hover(CTControl* c, QPoint p)
    {
        QPoint local;
        QWidget* w = WindowAt(c, p, local);
        QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void HoverWindow(QWidget* w, QPoint local)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Hover, press at the point of the control, move the mouse by delta
    // (the view holds the mouse then) and release.
    void Drag(CTControl* c, QPoint p, QPoint delta, Qt::KeyboardModifiers modifiers = {}, bool release = true)
    {
        Hover(c, p);
        QPoint local;
        QWidget* w = WindowAt(c, p, local);
        QTest::mousePress(w, Qt::LeftButton, {}, local);
        const QPoint start = c->mapTo(view.get(), p);
        QTest::mouseEvent(QTest::MouseMove, view.get(), Qt::NoButton, modifiers, start + delta / 2);
        QTest::mouseEvent(QTest::MouseMove, view.get(), Qt::NoButton, modifiers, start + delta);
        if (release) QTest::mouseRelease(view.get(), Qt::LeftButton, modifiers, start + delta);
    }
    std::unique_ptr<CContentView> view;
    int answer = IDOK;
    int dialogs = 0;

private:
    int m_one = 0;
    int m_step = 0;
    ModalResponder m_previous;
    TPropertyDialogs::Factory<CPropertiesCEdit> m_edit;
    TPropertyDialogs::Factory<CPropertiesRights> m_rights;
    TPropertyDialogs::Factory<PropertiesGridControl> m_grid;
};

TEST_F(DesignMode, ThePaletteHasItsFifteenButtonsInOrderBesideTheContainer)
{
    Open();
    const std::vector<ToolbarItem>& items = view->controlPalette->Items();
    const int order[] = {4608, 4614, 4609, 4610, 4611, 4615, 4625, 4626, 4612, 4613, 4616, 4627, 4629, 4630, 4624};
    ASSERT_EQ(items.size(), std::size(order));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(order[i]);
        QToolButton* b = items[i].button;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(XWin::Id(b), order[i]);
        EXPECT_FALSE(b->isCheckable());
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_FALSE(b->icon().isNull());  // every picture is a resource of the editor
    }
    // The HTML field and the HTML view share their tool tip; the others differ.
    EXPECT_EQ(items[1].button->toolTip(), items[14].button->toolTip());
    EXPECT_NE(items[0].button->toolTip(), items[1].button->toolTip());

    // The palette sits left of the container and leaves its edge free.
    const QRect palette = view->controlPalette->geometry();
    const QRect container(view->container->mapTo(view.get(), QPoint(0, 0)), view->container->size());
    EXPECT_FALSE(view->controlPalette->isHidden());
    EXPECT_LE(palette.right(), container.left());
    EXPECT_EQ(view->childAt(container.left() + 5, container.top() + 40)->window(), view->window());
    EXPECT_NE(view->childAt(container.left() + 5, container.top() + 40), view->controlPalette);
    view->SetEditMode(0);
    EXPECT_TRUE(view->controlPalette->isHidden());
}

TEST_F(DesignMode, APaletteCommandPlacesTheKindAtTheBottomOnlyWhenItsDialogIsConfirmed)
{
    Open(400);
    LoadFields({{"top", 0, 0, 500, 0}, {"far", 0, 900, 1000, 40}});
    ASSERT_GT(view->contentHeight, view->container->height());

    // Cancel leaves the template's modified flag as it was, set or not.
    for (int before : {0, 1}) {
        SCOPED_TRACE(before);
        view->templateModified = before;
        answer = IDCANCEL;
        dialogs = 0;
        QTest::mouseClick(view->controlPalette->Items()[0].button, Qt::LeftButton);
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(view->controls.size(), 2u);
        EXPECT_EQ(view->templateModified, before);
    }

    answer = IDOK;
    view->templateModified = 0;
    QTest::mouseClick(view->controlPalette->Items()[0].button, Qt::LeftButton);
    ASSERT_EQ(view->controls.size(), 3u);
    CTControl* placed = view->controls.back();
    EXPECT_EQ(placed->code, "placed");
    EXPECT_EQ(placed->type, CT_EDIT);
    EXPECT_EQ(placed->x, 0.0);
    EXPECT_EQ(placed->pixelX, 0);
    EXPECT_EQ(placed->y, 940);  // the bottom of the tab's controls
    EXPECT_EQ(placed->height, placed->HeightForLines(3));
    EXPECT_EQ(placed->pixelWidth, 1000);
    EXPECT_EQ(view->templateModified, 1);
    // Scrolled so the new control's bottom is the container's.
    QScrollBar* bar = view->container->ScrollBar();
    EXPECT_EQ(view->scrollPosition, bar->maximum());
    EXPECT_EQ(placed->geometry().bottom() + 1, view->container->height());

    // The rights field and the grid have commands but no buttons.
    const struct {
        int command;
        int type;
        const char* code;
    } hidden[] = {{CContentDesign::kPlaceRights, CT_RIGHTS, "rights"}, {CContentDesign::kPlaceGrid, CT_GRID, "grid"}};
    for (const auto& h : hidden) {
        SCOPED_TRACE(h.command);
        const size_t before = view->controls.size();
        EXPECT_TRUE(view->OnCommand(h.command, BN_CLICKED, nullptr));
        ASSERT_EQ(view->controls.size(), before + 1);
        EXPECT_EQ(view->controls.back()->type, h.type);
        EXPECT_EQ(view->controls.back()->code, h.code);
    }
    // Another command is not the palette's.
    EXPECT_FALSE(Design().OnCommand(4631, BN_CLICKED));
}

TEST_F(DesignMode, HoverHighlightsOneControlAtATimeAndZonesPickTheCursor)
{
    Open();
    LoadFields({{"a", 0, 0, 200, 80},
                {"b", 300, 0, 200, 80},
                {"narrow", 600, 0, 15, 80},
                {"list", 0, 200, 300, 100, "", CT_LISTBOX},
                {"choice", 400, 200, 300, 0, "", CT_COMBOBOX},
                {"check", 0, 350, 300, 40, "", CT_CHECKBOX}});
    // The inner windows of every kind (a list's viewport, a drop-down's box)
    // stand for their control.
    for (const char* code : {"list", "choice", "check"}) {
        SCOPED_TRACE(code);
        CTControl* c = Control(code);
        ASSERT_NE(c, nullptr);
        const QPoint middle(c->size().width() / 2, c->size().height() / 2);
        QPoint local;
        EXPECT_NE(WindowAt(c, middle, local), c);
        Hover(c, middle);
        EXPECT_EQ(Design().hoverIndex, c->index);
        EXPECT_EQ(Design().hitZone, 0);
    }
    CTControl* a = Control("a");
    const int w = a->size().width(), h = a->size().height();
    ASSERT_EQ(w, 200);

    struct Case {
        QPoint at;
        int zone;
        Qt::CursorShape hover;
    };
    // clang-format off
    const Case cases[] = {
        {{1, 40},         CContentDesign::kLeft,                           Qt::SizeHorCursor},
        {{w - 10, 40},    CContentDesign::kRight,                          Qt::SizeHorCursor},
        {{100, 2},        CContentDesign::kTop,                            Qt::SizeVerCursor},
        {{100, h - 3},    CContentDesign::kBottom,                         Qt::SizeVerCursor},
        {{1, 1},          CContentDesign::kLeft | CContentDesign::kTop,     Qt::SizeFDiagCursor},
        {{w - 2, h - 2},  CContentDesign::kRight | CContentDesign::kBottom, Qt::SizeFDiagCursor},
        {{w - 2, 1},      CContentDesign::kRight | CContentDesign::kTop,    Qt::SizeBDiagCursor},
        {{1, h - 2},      CContentDesign::kLeft | CContentDesign::kBottom,  Qt::SizeBDiagCursor},
        {{100, 40},       0,                                               Qt::ArrowCursor},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        Hover(a, c.at);
        EXPECT_EQ(Design().hitZone, c.zone);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), c.hover);
    }

    // Only the control under the mouse is highlighted, with the thin edge.
    EXPECT_EQ(Design().hoverIndex, a->index);
    EXPECT_TRUE(XWin::ExStyle(a) & WS_EX_STATICEDGE);
    QWidget* edge = a->findChild<QWidget*>(QStringLiteral("DesignStaticEdge"));
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->isVisible());
    QImage shown = a->grab().toImage();
    EXPECT_EQ(shown.pixelColor(w / 2, 3), QColor(240, 240, 200));  // the label's background
    CTControl* b = Control("b");
    Hover(b, QPoint(100, 40));
    EXPECT_EQ(Design().hoverIndex, b->index);
    EXPECT_FALSE(XWin::ExStyle(a) & WS_EX_STATICEDGE);
    EXPECT_TRUE(XWin::ExStyle(b) & WS_EX_STATICEDGE);
    EXPECT_EQ(a->grab().toImage().pixelColor(w / 2, 3), QColor(224, 224, 224));

    // Under 20 pixels wide the left and right zones meet: the body's cursors.
    CTControl* narrow = Control("narrow");
    Hover(narrow, QPoint(2, 40));
    EXPECT_EQ(Design().hitZone, CContentDesign::kLeft | CContentDesign::kRight);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    QPoint local;
    QWidget* inside = WindowAt(narrow, QPoint(2, 40), local);
    QTest::mousePress(inside, Qt::LeftButton, {}, local);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
    EXPECT_EQ(Design().capturing, 1);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, narrow->mapTo(view.get(), QPoint(2, 40)));
    EXPECT_EQ(Design().capturing, 0);

    // Off the controls: no highlight, the cursor given back.
    HoverWindow(view->container->Client(), QPoint(700, 300));
    EXPECT_EQ(Design().hoverIndex, -1);
    EXPECT_FALSE(XWin::ExStyle(narrow) & WS_EX_STATICEDGE);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DesignMode, PressesOutsideTheControlsAndInFillInModeReachTheNormalHandling)
{
    Open();
    LoadFields({{"a", 0, 0, 200, 80}});
    QTest::mousePress(view->container->Client(), Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_EQ(Design().capturing, 0);
    QTest::mouseRelease(view->container->Client(), Qt::LeftButton, {}, QPoint(600, 300));
    // A window of its own that a control opens (a dropped-down calendar) is
    // not the control.
    QWidget popup(Control("a"), Qt::Popup);
    popup.resize(100, 100);
    popup.show();
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(Design().capturing, 0);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(50, 50));
    popup.hide();

    // Leaving design mode drops the highlight.
    Hover(Control("a"), QPoint(100, 40));
    ASSERT_EQ(Design().hoverIndex, 0);
    view->SetEditMode(0);
    EXPECT_EQ(Design().hoverIndex, -1);
    EXPECT_FALSE(XWin::ExStyle(Control("a")) & WS_EX_STATICEDGE);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QPoint local;
    QWidget* w = WindowAt(Control("a"), QPoint(100, 40), local);
    QTest::mousePress(w, Qt::LeftButton, {}, local);
    EXPECT_EQ(Design().capturing, 0);
    QTest::mouseRelease(w, Qt::LeftButton, {}, local);
}

TEST_F(DesignMode, DragsSnapToNeighboursAndNeverLeaveTheLayout)
{
    Open();
    const int one = OneLine();
    const int step = LineStep();
    struct Case {
        const char* what;
        // The neighbour (code "n"; width 0: none on the tab) and the dragged
        // control ("m"), in pixels.
        Field neighbour;
        Field moving;
        QPoint grip;  // where the mouse takes "m", in its own coordinates
        QPoint delta;
        Qt::KeyboardModifiers modifiers;
        QRect expected;
    };
    const Qt::KeyboardModifiers none{}, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // clang-format off
    const Case cases[] = {
        {"ctrl keeps a 3 px gap",          {"n", 0, 0, 200, one}, {"m", 400, 0, 200, one},   {100, 10}, {-197, 0},   ctrl,  {203, 0, 200, one}},
        {"a 3 px gap closes to one pixel", {"n", 0, 0, 200, one}, {"m", 400, 0, 200, one},   {100, 10}, {-197, 0},   none,  {201, 0, 200, one}},
        {"7 px from a top aligns it",      {"n", 0, 100, 200, one}, {"m", 500, 0, 200, one}, {100, 10}, {0, 93},     none,  {500, 100, 200, one}},
        {"8 px from a top stays",          {"n", 0, 100, 200, one}, {"m", 500, 0, 200, one}, {100, 10}, {0, 92},     none,  {500, 92, 200, one}},
        {"a right edge stops before a left edge",
                                           {"n", 600, 0, 200, one}, {"m", 100, 0, 300, one}, {295, 10}, {195, 0},    none,  {100, 0, 499, one}},
        {"a bottom edge ends on a top",    {"n", 0, one + step, 300, one}, {"m", 0, 0, 300, one}, {150, one - 2}, {0, step - 3}, none, {0, 0, 300, one + step}},
        {"shift without neighbours spans the width",
                                           {"n", 0, 0, 0, 0},       {"m", 300, 200, 200, one}, {100, 10}, {40, 0},   shift, {0, 200, 1000, one}},
        {"shift fills up to the neighbour", {"n", 700, 200, 300, one}, {"m", 300, 200, 450, one}, {100, 10}, {0, 0}, shift|ctrl, {0, 200, 700, one}},
        {"past the left edge",             {"n", 0, 500, 0, 0},     {"m", 100, 100, 200, one}, {100, 10}, {-500, 0}, ctrl,  {0, 100, 200, one}},
        {"past the top",                   {"n", 0, 500, 0, 0},     {"m", 100, 100, 200, one}, {100, 10}, {0, -500}, ctrl,  {100, 0, 200, one}},
        {"past the right edge",            {"n", 0, 500, 0, 0},     {"m", 100, 100, 200, one}, {100, 10}, {5000, 0}, ctrl,  {800, 100, 200, one}},
        {"a left edge past 0",             {"n", 0, 500, 0, 0},     {"m", 100, 100, 200, one}, {1, 10},   {-500, 0}, ctrl,  {0, 100, 300, one}},
        {"a right edge past the width",    {"n", 0, 500, 0, 0},     {"m", 600, 100, 200, one}, {195, 10}, {5000, 0}, ctrl,  {600, 100, 400, one}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        if (c.neighbour.width)
            LoadFields({c.neighbour, c.moving});
        else
            LoadFields({c.moving});
        CTControl* m = Control("m");
        ASSERT_NE(m, nullptr);
        Drag(m, c.grip, c.delta, c.modifiers, false);
        EXPECT_EQ(Design().dragRect, c.expected);
        EXPECT_EQ(m->geometry(), c.expected);  // scrolled by nothing
        EXPECT_EQ(view->templateModified, 1);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(0, 0));
        EXPECT_EQ(Design().capturing, 0);
        EXPECT_EQ(Design().draggedControl, nullptr);
    }
}

TEST_F(DesignMode, AGroupFrameCarriesTheControlsWhoseCornerLiesInIt)
{
    Open();
    LoadFields({{"frame", 100, 100, 300, 200, "", 12},
                {"inside", 150, 150, 100, 0},
                {"across", 380, 80, 120, 60},
                {"apart", 600, 150, 100, 0}});
    CTControl* frame = view->controls[0];  // a frame's code is always "-"
    CTControl* inside = Control("inside");
    CTControl* across = Control("across");
    ASSERT_EQ(frame->type, CT_GROUPBOX);
    QWidget* client = view->container->Client();

    Drag(frame, QPoint(150, 100), QPoint(50, 30), Qt::ControlModifier, false);
    EXPECT_EQ(inside->parentWidget(), frame);
    EXPECT_EQ(across->parentWidget(), client);
    EXPECT_EQ(inside->mapTo(client, QPoint(0, 0)), QPoint(200, 180));  // moved with the frame
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(0, 0));

    EXPECT_EQ(inside->parentWidget(), client);
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(150, 130));
    EXPECT_DOUBLE_EQ(inside->x, 20.0);
    EXPECT_EQ(inside->y, 180);
    EXPECT_EQ(inside->geometry().topLeft(), QPoint(200, 180));
    EXPECT_EQ(across->geometry().topLeft(), QPoint(380, 80));
    EXPECT_EQ(Control("apart")->geometry().topLeft(), QPoint(600, 150));
}

TEST_F(DesignMode, AfterAReleaseTheControlFollowsTheEditorsWidthInPercent)
{
    Open();
    LoadFields({{"a", 0, 40, 500, 0}});
    CTControl* a = Control("a");
    // A press and release without a move changes nothing.
    Hover(a, QPoint(100, 10));
    QPoint local;
    QWidget* w = WindowAt(a, QPoint(100, 10), local);
    QTest::mousePress(w, Qt::LeftButton, {}, local);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, a->mapTo(view.get(), QPoint(100, 10)));
    EXPECT_EQ(view->templateModified, 0);
    EXPECT_DOUBLE_EQ(a->x, 0.0);

    Drag(a, QPoint(100, 10), QPoint(250, 60), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(a->x, 25.0);
    EXPECT_DOUBLE_EQ(a->width, 50.0);
    EXPECT_EQ(a->y, 100);
    EXPECT_EQ(view->templateModified, 1);
    SetLayoutWidth(*view, 800);
    EXPECT_EQ(a->geometry(), QRect(200, 100, 400, OneLine()));

    // Sizing from the left keeps the right edge.
    Drag(a, QPoint(1, 10), QPoint(-100, 0), Qt::ControlModifier);
    EXPECT_EQ(a->geometry(), QRect(100, 100, 500, OneLine()));
    EXPECT_DOUBLE_EQ(a->x, 12.5);
}

// The mouse as the platform delivers it, to the window: the moves and the
// release of a drag follow the press by themselves, so the view takes no
// grab of its own (Wayland refuses a plain window's grab with a warning).
TEST_F(DesignMode, ADragFollowsThePressThroughTheWindowWithoutAGrab)
{
    Open();
    LoadFields({{"a", 0, 40, 500, 0}});
    CTControl* a = Control("a");
    QWindow* window = view->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint start = a->mapTo(view->window(), QPoint(100, 10));
    const QPoint before = a->geometry().topLeft();
    Hover(a, QPoint(100, 10));
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseMove(window, start + QPoint(120, 30));
    QTest::mouseMove(window, start + QPoint(250, 60));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(250, 60));
    EXPECT_EQ(view->templateModified, 1);
    // Where the mouse let go, give or take the snapping.
    EXPECT_NEAR(a->geometry().left(), before.x() + 250, 12);
    EXPECT_NEAR(a->geometry().top(), before.y() + 60, 12);
}

TEST_F(DesignMode, AReleasedControlStaysOnThePixelsWhereItWasLetGo)
{
    // Places whose plain percent falls a hair short of the pixel, which the
    // layout's truncation would turn into the pixel before.
    struct Case {
        int W, left, width;
    };
    // clang-format off
    const Case cases[] = {
        {700,  17,  122},
        {893,  151, 289},
        {1000, 323, 641},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " " << c.left << " " << c.width);
        Open();
        SetLayoutWidth(*view, c.W);
        ASSERT_EQ(view->layoutWidth, c.W);
        LoadFields({{"a", 0, 40, 100, 0}});
        CTControl* a = Control("a");
        Drag(a, QPoint(20, 10), QPoint(c.left, 0), Qt::ControlModifier);
        EXPECT_EQ(a->geometry().left(), c.left);
        const int before = a->geometry().width();
        Drag(a, QPoint(before - 5, 10), QPoint(c.width - before, 0), Qt::ControlModifier);
        EXPECT_EQ(a->geometry().left(), c.left);
        EXPECT_EQ(a->geometry().width(), c.width);
    }
}

TEST_F(DesignMode, ScrollCodesMoveTheContentAndTheBar)
{
    Open(400);
    LoadFields({{"a", 0, 0, 500, 40}, {"z", 0, 1960, 500, 40}});
    const int visible = view->container->height();
    const int last = 2000 - visible;
    QScrollBar* bar = view->container->ScrollBar();
    ASSERT_EQ(view->contentHeight, 2000);
    struct Case {
        int from;
        int code;
        int position;
        int expected;
        int barValue;  // -1: the bar stays where it was
    };
    // clang-format off
    const Case cases[] = {
        {100,        CContentView::kLineUp,        0,   70,               70},
        {10,         CContentView::kLineUp,        0,   0,                0},
        {100,        CContentView::kLineDown,      0,   130,              130},
        {last - 10,  CContentView::kLineDown,      0,   last,             last},
        {visible + 5, CContentView::kPageUp,       0,   5,                5},
        {10,         CContentView::kPageUp,        0,   0,                0},
        {0,          CContentView::kPageDown,      0,   visible,          visible},
        {last - 10,  CContentView::kPageDown,      0,   last,             last},
        {0,          CContentView::kThumbPosition, 123, 123,              123},
        {50,         CContentView::kThumbTrack,    77,  77,               -1},
        {0,          CContentView::kBottom,        0,   last,             last},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " from " << c.from);
        view->OnSurfaceScroll(CContentView::kThumbPosition, c.from);
        ASSERT_EQ(view->scrollPosition, c.from);
        const int barBefore = bar->value();
        view->OnSurfaceScroll(c.code, c.position);
        EXPECT_EQ(view->scrollPosition, c.expected);
        EXPECT_EQ(bar->value(), c.barValue < 0 ? barBefore : c.barValue);
        EXPECT_EQ(Control("a")->geometry().top(), -c.expected);
        EXPECT_EQ(Control("z")->geometry().top(), 1960 - c.expected);
    }
    // A drag on a scrolled surface counts y from the top of the content.
    view->OnSurfaceScroll(CContentView::kThumbPosition, 1900);
    Drag(Control("z"), QPoint(100, 10), QPoint(0, -20), Qt::ControlModifier);
    EXPECT_EQ(Control("z")->y, 1940);
}
}  // namespace

namespace {
TEST_F(DesignMode, HtmlKindsShowTheEditorsGreyWhereTheirPageHasNotPainted)
{
    Open();
    ASSERT_EQ(Load(*view, Template({{"0", ControlRecord({{"type", "11"}, {"code", "page"}, {"height", "80"}})},
                                    {"1", ControlRecord({{"type", "1"}, {"code", "text"}, {"y", "100"}})}})),
              1);
    view->repaint();
    CTControl* page = Control("page");
    EXPECT_TRUE(page->autoFillBackground());
    EXPECT_EQ(page->palette().color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_FALSE(Control("text")->autoFillBackground());
}
}  // namespace
