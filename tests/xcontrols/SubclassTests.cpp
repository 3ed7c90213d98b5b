// Which control objects the dialog base puts on which controls, and their life.
#include "xcontrols/XButton.h"
#include "xcontrols/XCheckBox.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XGroupBox.h"
#include "xcontrols/XStatic.h"
#include "tests/xcontrols/XcTestUtil.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

namespace {
// Looks the widget up in the permanent map, so a control that no object is attached to answers
// "none". The name comes from the object's meta-object, which gives its real class even through
// the base pointer XWnd: a check box answers "XCheckBox", not "XWnd".
QString ObjectKind(QWidget* w)
{
    XWnd* o = XWnd::FromHandlePermanent(w);
    return o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("none");
}

TEST(XcSubclass, ButtonTypesWithAndWithoutBitmapStyle)
{
    // Button type (style AND 15) -> object, without and with BS_BITMAP.
    const struct {
        std::uint32_t type;
        const char* plain;
        // With BS_BITMAP only types 0, 1 and 8 go without an object; every other type keeps the
        // one it has without the style.
        const char* bitmap;
        // clang-format off
    } table[] = {
        {0, "XButton", "none"},       {1, "XButton", "none"},       {2, "XCheckBox", "XCheckBox"},
        {3, "XCheckBox", "XCheckBox"}, {4, "XCheckBox", "XCheckBox"}, {5, "XCheckBox", "XCheckBox"},
        {6, "XCheckBox", "XCheckBox"}, {7, "XGroupBox", "XGroupBox"}, {8, "XButton", "none"},
        {9, "XCheckBox", "XCheckBox"}, {10, "XCheckBox", "XCheckBox"}, {11, "XCheckBox", "XCheckBox"},
        {12, "XCheckBox", "XCheckBox"}, {13, "XCheckBox", "XCheckBox"}, {14, "XCheckBox", "XCheckBox"},
        {15, "XGroupBox", "XGroupBox"},
    };
    // clang-format on
    XDialogTemplate t;
    t.rect = QRect(0, 0, 300, 200);
    for (const auto& row : table) {
        // The type serves as id offset and as row: type 7 becomes controls 107 and 207 at y = 75.
        // Rows are 10 units apart and 9 high, so they don't overlap, and the last one, at 155,
        // still lies inside the dialog's 200.
        const int i = int(row.type);
        t.controls << XT::Control("b", 100 + i, "Button", row.type, 5, 5 + i * 10, 60, 9)
                   << XT::Control("b", 200 + i, "Button", row.type | BS_BITMAP, 80, 5 + i * 10, 60, 9);
    }
    XDialog d(t);
    d.show();
    for (const auto& row : table) {
        const int i = int(row.type);
        EXPECT_EQ(ObjectKind(d.GetDlgItem(100 + i)), QLatin1String(row.plain)) << "type " << i;
        EXPECT_EQ(ObjectKind(d.GetDlgItem(200 + i)), QLatin1String(row.bitmap)) << "type " << i << " with BS_BITMAP";
    }
}

TEST(XcSubclass, StaticsGetXStaticOtherClassesNothing)
{
    XDialogTemplate t;
    t.rect = QRect(0, 0, 200, 100);
    t.controls = {XT::LText("text", 10, 5, 5, 80, 9), XT::Icon("IDI_WARNING", 11, 5, 20),
                  XT::EditText(12, 5, 60, 80, 12), XT::ComboBox(13, 100, 5, 80, 60), XT::ListBox(14, 100, 30, 80, 40)};
    XDialog d(t);
    d.show();
    EXPECT_EQ(ObjectKind(d.GetDlgItem(10)), QStringLiteral("XStatic"));
    EXPECT_EQ(ObjectKind(d.GetDlgItem(11)), QStringLiteral("XStatic"));
    for (int id : {12, 13, 14}) EXPECT_EQ(ObjectKind(d.GetDlgItem(id)), QStringLiteral("none")) << id;
    // Controls() holds the two statics alone: the edit field, combo box and list box add no entry.
    EXPECT_EQ(d.Controls().size(), 2);
}

TEST(XcSubclass, ControlsInsideNestedGroupBoxesAndChildDialogsAreReached)
{
    // Two levels of nesting, so a search that stopped at the dialog's direct children, or at the
    // first group box, would miss 22 and 23.
    XControlTemplate inner = XT::GroupBox("inner", 21, 10, 20, 120, 50);
    inner.children = {XT::LText("deep", 22, 15, 35, 60, 9), XT::PushButton("deep button", 23, 15, 50, 60, 14)};
    XControlTemplate outer = XT::GroupBox("outer", 20, 5, 5, 150, 80);
    outer.children = {inner};
    XDialogTemplate t;
    t.rect = QRect(0, 0, 200, 120);
    t.controls = {outer};
    XDialog d(t);

    XDialogTemplate pageTemplate;
    pageTemplate.style = WS_CHILD | WS_VISIBLE;
    pageTemplate.rect = QRect(160, 5, 35, 40);
    pageTemplate.controls = {XT::LText("on page", 30, 2, 2, 30, 9)};
    // The page is a child of d before d is shown and gets no show call of its own: showing the
    // outer dialog has to be enough to build the page's controls and give them objects.
    auto* page = new XDialog(pageTemplate, &d);

    d.show();
    EXPECT_EQ(ObjectKind(d.GetDlgItem(20)), QStringLiteral("XGroupBox"));
    EXPECT_EQ(ObjectKind(d.GetDlgItem(21)), QStringLiteral("XGroupBox"));
    EXPECT_EQ(ObjectKind(d.GetDlgItem(22)), QStringLiteral("XStatic"));
    EXPECT_EQ(ObjectKind(d.GetDlgItem(23)), QStringLiteral("XButton"));
    // The page keeps its own ids, and the outer dialog reached its static first.
    EXPECT_EQ(d.GetDlgItem(30), nullptr);
    QWidget* onPage = page->GetDlgItem(30);
    ASSERT_NE(onPage, nullptr);
    EXPECT_EQ(ObjectKind(onPage), QStringLiteral("XStatic"));
    XWnd* pageObject = XWnd::FromHandlePermanent(onPage);
    // Either dialog may hold the object, but exactly one must: a sum of 0 would mean that neither
    // lists it, 2 that both do and both would release it.
    EXPECT_EQ(int(d.Controls().contains(pageObject)) + int(page->Controls().contains(pageObject)), 1);
    // Child places are dialog-relative in the description.
    EXPECT_EQ(d.GetDlgItem(22)->mapTo(&d, QPoint(0, 0)),
              XWin::MapDialogRect(QRect(15, 35, 60, 9), XWin::DialogBaseUnits(d.font())).topLeft());
}

// A dialog that binds members to two of its controls.
class BoundDialog : public XDialog {
public:
    explicit BoundDialog(const XDialogTemplate& t) : XDialog(t) {}
    XButton ok;
    XStatic label;
    // Counts the runs of DoDataExchange, so a test can tell how often showing the dialog exchanged
    // data.
    int exchanges = 0;

protected:
    // Binds IDOK and 10 only. Controls 11 and IDCANCEL stay unbound on purpose, so that the base
    // has something left to wrap.
    void DoDataExchange(XDataExchange& dx) override
    {
        ++exchanges;
        DDX_Control(dx, IDOK, ok);
        DDX_Control(dx, 10, label);
    }
};

// Four controls, of which BoundDialog binds two: hence the 2 the tests below expect from
// Controls().
XDialogTemplate BoundTemplate()
{
    XDialogTemplate t;
    t.name = QStringLiteral("IDD_BOUND");
    t.rect = QRect(0, 0, 200, 80);
    t.controls = {XT::LText("label", 10, 5, 5, 80, 9), XT::LText("other", 11, 5, 20, 80, 9),
                  XT::DefPushButton("ok", IDOK, 5, 40, 50, 14), XT::PushButton("cancel", IDCANCEL, 60, 40, 50, 14)};
    return t;
}

TEST(XcSubclass, ControlBoundByDataExchangeIsNotWrappedAgain)
{
    BoundDialog d(BoundTemplate());
    d.show();
    EXPECT_EQ(XWnd::FromHandlePermanent(d.GetDlgItem(IDOK)), &d.ok);
    EXPECT_EQ(XWnd::FromHandlePermanent(d.GetDlgItem(10)), &d.label);
    // Only the two unbound controls got objects of the base.
    ASSERT_EQ(d.Controls().size(), 2);
    // The bound objects are members of the dialog and end with it, so they must not stand in the
    // list of objects the base deletes.
    for (XWnd* o : d.Controls()) {
        EXPECT_NE(o, &d.ok);
        EXPECT_NE(o, &d.label);
    }
    EXPECT_EQ(d.ok.GetDlgCtrlID(), IDOK);
    // A second exchange leaves the bound members as they are.
    EXPECT_TRUE(d.UpdateData(false));
    EXPECT_EQ(XWnd::FromHandlePermanent(d.GetDlgItem(IDOK)), &d.ok);
}

TEST(XcSubclass, EachControlObjectIsDeletedOnce)
{
    // Declared before the dialog because the handlers below write to it while the dialog is being
    // taken down.
    std::map<QObject*, int> deleted;
    auto* d = new BoundDialog(BoundTemplate());
    d->show();
    // A copy of the list, since DestroyWindow empties the dialog's own. After that call its
    // pointers serve only as keys into the map and must not be dereferenced.
    const QList<XWnd*> objects = d->Controls();
    ASSERT_EQ(objects.size(), 2);
    for (XWnd* o : objects) QObject::connect(o, &QObject::destroyed, [&deleted, o] { ++deleted[o]; });

    EXPECT_TRUE(d->DestroyWindow());
    EXPECT_TRUE(d->Controls().isEmpty());
    for (XWnd* o : objects) EXPECT_EQ(deleted[o], 1);
    EXPECT_EQ(d->GetDlgItem(11), nullptr);
    // The members bound by data exchange are the dialog's, not the base's.
    EXPECT_FALSE(d->ok.IsAttached());
    // There is no window left to destroy, so the second call answers false.
    EXPECT_FALSE(d->DestroyWindow());

    delete d;
    // The counts must still be 1: the destructor finds nothing left to delete after DestroyWindow.
    for (XWnd* o : objects) EXPECT_EQ(deleted[o], 1);
}

TEST(XcSubclass, DestroyingTheDialogObjectAloneReleasesItsControls)
{
    // Stands outside the inner block, as the counting handlers run while d is destroyed at that
    // block's end.
    std::map<QObject*, int> deleted;
    QPointer<QWidget> label;
    {
        BoundDialog d(BoundTemplate());
        d.show();
        label = d.GetDlgItem(11);
        for (XWnd* o : d.Controls()) QObject::connect(o, &QObject::destroyed, [&deleted, o] { ++deleted[o]; });
    }
    // An object that was never deleted has no entry in the map, so the size shows that both went
    // and the loop that neither went twice.
    EXPECT_EQ(deleted.size(), 2u);
    for (auto& [o, n] : deleted) EXPECT_EQ(n, 1);
    // QPointer turns null when its widget is deleted, which shows that the control itself went
    // too, not just the object attached to it.
    EXPECT_TRUE(label.isNull());
}

TEST(XcSubclass, DialogRunsAgainAfterItsWindowWasDestroyed)
{
    BoundDialog d(BoundTemplate());
    d.show();
    d.DestroyWindow();
    EXPECT_FALSE(d.IsInitialized());
    d.show();
    ASSERT_NE(d.GetDlgItem(11), nullptr);
    // The same member is attached again, now to the new window's control.
    EXPECT_EQ(XWnd::FromHandlePermanent(d.GetDlgItem(IDOK)), &d.ok);
    // Two, not four: the objects of the first window are gone from the list.
    EXPECT_EQ(d.Controls().size(), 2);
    // One exchange for each show; DestroyWindow runs none.
    EXPECT_EQ(d.exchanges, 2);
}

TEST(XcSubclass, DialogLaidOutInCodeGetsTheSameObjects)
{
    // No template here, so there are no button types or ids to go by: the widgets are plain Qt
    // ones.
    XDialog d;
    auto* layout = new QVBoxLayout(&d);
    auto* label = new QLabel(QStringLiteral("text"));
    auto* button = new QPushButton(QStringLiteral("press"));
    auto* check = new QCheckBox(QStringLiteral("check"));
    auto* group = new QGroupBox(QStringLiteral("group"));
    // The layout is installed on d, so adding a widget makes it a child of d. That is how the
    // dialog can find it when shown, and why nothing here deletes it.
    layout->addWidget(label);
    layout->addWidget(button);
    layout->addWidget(check);
    layout->addWidget(group);
    d.show();
    EXPECT_EQ(ObjectKind(label), QStringLiteral("XStatic"));
    EXPECT_EQ(ObjectKind(button), QStringLiteral("XButton"));
    EXPECT_EQ(ObjectKind(check), QStringLiteral("XCheckBox"));
    EXPECT_EQ(ObjectKind(group), QStringLiteral("XGroupBox"));
    // "#32770" is the window class name Windows gives its dialogs; a dialog without a template
    // answers it as well.
    EXPECT_EQ(XWin::ClassName(&d), QStringLiteral("#32770"));
}
}  // namespace
