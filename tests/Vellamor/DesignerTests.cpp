// The designer of an editor page: what a right click does, and the notices
// its owner window gets.
#include "Vellamor/html/EditorHTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/MenuSeam.h"
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

using namespace HtmlTest;

namespace {
const QString kPage = QStringLiteral(
    "<html><body style=\"margin:0\">"
    "<input id=field style=\"display:block;width:200px;height:30px\" value=\"field text\">"
    "<textarea id=area style=\"display:block;width:200px;height:40px\">area text</textarea>"
    "<p id=para style=\"width:300px\">ordinary text of the page</p>"
    "</body></html>");

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MenuSeam::SetResponder([this](const MenuRequest&) { return choice; });
        MenuSeam::ClearShown();
        window.resize(500, 400);
        ctrl = new CHtmlCtrl(&window);
        ctrl->setGeometry(0, 0, 500, 400);
        designer.SetOwner(&window);
        ASSERT_TRUE(designer.Attach(ctrl));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(LoadBy(ctrl->page(), [&] { ctrl->ShowHtml(kPage); }));
        ASSERT_TRUE(WaitFor([&] { return ctrl->focusProxy() != nullptr; }));
        window.notices.clear();
    }
    void TearDown() override { MenuSeam::SetResponder({}); }

    // Right-clicks the middle of the element, as the user does; waits until the
    // designer has told its owner or shown its menu (or a while for nothing).
    void RightClick(const QString& selector, bool expectSomething = true)
    {
        const QRect r = ElementRect(ctrl->page(), selector);
        ASSERT_FALSE(r.isEmpty()) << selector.toStdString();
        const int before = window.Count(kDesignerNotify);
        QTest::mouseClick(ctrl->focusProxy(), Qt::RightButton, {}, r.center());
        if (expectSomething)
            ASSERT_TRUE(WaitFor([&] { return window.Count(kDesignerNotify) > before; }));
        else
            Spin(500);
    }
    QString IdOf(quintptr handle)
    {
        return EditWorld::RunOnElement(ctrl->page(), int(handle), QStringLiteral("return el ? el.id : 'none';"))
            .value_or(QVariant())
            .toString();
    }

    OwnerWindow window;
    CHtmlCtrl* ctrl = nullptr;
    CHTMLDesigner designer;
    int choice = 0;  // what the menu's user picks
};

struct MenuCase {
    const char* selector;
    bool cut, copy, paste;
};

class OwnMenu : public DesignerTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(OwnMenu, OffersCutAndPasteOnlyInFields)
{
    const MenuCase& c = GetParam();
    designer.SetOwnerHandlesRightClick(false);
    RightClick(QString::fromUtf8(c.selector));
    const QList<MenuRequest> shown = MenuSeam::Shown();
    ASSERT_EQ(shown.size(), 1);
    const QList<MenuItem>& items = shown[0].items;
    ASSERT_EQ(items.size(), 3);
    const bool enabled[] = {c.cut, c.copy, c.paste};
    const char* texts[] = {"cut", "copy", "paste"};  // translation keys; no translator here
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(items[i].id, i + 1);
        EXPECT_EQ(items[i].text, QString::fromLatin1(texts[i]));
        EXPECT_EQ(items[i].enabled, enabled[i]);
    }
    EXPECT_EQ(window.Count(kDesignerRightClick), 0) << "the designer's own menu, not the owner's";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Designer, OwnMenu,
                         ::testing::Values(MenuCase{"#field", true, true, true},
                                           MenuCase{"#area", true, true, true},
                                           MenuCase{"#para", false, true, false}),
                         [](const auto& test) { return std::string(test.param.selector + 1); });
// clang-format on

TEST_F(DesignerTest, OwnersRightClickNamesTheElementOnce)
{
    RightClick(QStringLiteral("#field"));
    ASSERT_EQ(window.Count(kDesignerRightClick), 1);
    quintptr element = 0;
    for (const auto& [e, notice] : window.notices)
        if (notice == kDesignerRightClick) element = e;
    EXPECT_NE(element, 0u);
    EXPECT_EQ(IdOf(element), QStringLiteral("field"));
    EXPECT_TRUE(MenuSeam::Shown().isEmpty()) << "the owner shows its own menu";

    // The same element keeps its handle; another gets its own.
    window.notices.clear();
    RightClick(QStringLiteral("#field"));
    RightClick(QStringLiteral("#para"));
    std::vector<quintptr> handles;
    for (const auto& [e, notice] : window.notices)
        if (notice == kDesignerRightClick) handles.push_back(e);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(handles[0], element);
    EXPECT_EQ(IdOf(handles[1]), QStringLiteral("para"));

    // A page write ends the handles.
    ASSERT_TRUE(LoadBy(ctrl->page(), [&] { ctrl->ShowHtml(kPage); }));
    EXPECT_EQ(IdOf(element), QStringLiteral("none"));
}

TEST_F(DesignerTest, WithoutOwnerWindowNothingIsToldOrShown)
{
    designer.SetOwner(nullptr);
    for (const bool ownerHandles : {true, false}) {
        SCOPED_TRACE(ownerHandles);
        designer.SetOwnerHandlesRightClick(ownerHandles);
        RightClick(QStringLiteral("#field"), false);
    }
    EXPECT_TRUE(window.notices.empty());
    EXPECT_TRUE(MenuSeam::Shown().isEmpty());
}

TEST_F(DesignerTest, ChosenCutRunsOnTheField)
{
    designer.SetOwnerHandlesRightClick(false);
    choice = CHTMLDesigner::kCut;
    ASSERT_TRUE(AppEval(ctrl->page(), QStringLiteral("var f = document.getElementById('field'); f.focus(); f.select(); "
                                                     "f.selectionEnd - f.selectionStart"))
                    .toInt() > 0);
    RightClick(QStringLiteral("#field"));
    EXPECT_TRUE(WaitFor([&] {
        return AppEval(ctrl->page(), QStringLiteral("document.getElementById('field').value")).toString().isEmpty();
    }));
}

TEST_F(DesignerTest, NoChoiceRunsNothing)
{
    designer.SetOwnerHandlesRightClick(false);
    AppEval(ctrl->page(), QStringLiteral("var f = document.getElementById('field'); f.focus(); f.select(); 0"));
    RightClick(QStringLiteral("#field"));
    Spin(200);
    EXPECT_EQ(AppEval(ctrl->page(), QStringLiteral("document.getElementById('field').value")).toString(),
              QStringLiteral("field text"));
}

TEST_F(DesignerTest, SelectionChangesAreTold)
{
    AppEval(ctrl->page(), QStringLiteral("var r = document.createRange();"
                                         "r.selectNodeContents(document.getElementById('para'));"
                                         "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 0"));
    ASSERT_TRUE(WaitFor([&] { return window.Count(kDesignerNotify) > 0; }));
    for (const auto& [element, notice] : window.notices) {
        EXPECT_EQ(notice, kDesignerNotify);
        EXPECT_EQ(element, 0u);
    }
}

TEST_F(DesignerTest, AViewLeftBehindIsNoLongerFollowed)
{
    CHtmlCtrl other(&window);
    other.setGeometry(0, 0, 10, 10);
    ASSERT_TRUE(designer.Attach(&other));
    EXPECT_FALSE(designer.Attach(nullptr));
    RightClick(QStringLiteral("#field"), false);
    EXPECT_TRUE(window.notices.empty());
}

// The page window of the editor (scripts on) takes a designer too, and shows
// no browser menu of its own.
TEST_F(DesignerTest, WorksOnTheEditorsPageWindow)
{
    CEditorHTML html(&window);
    html.setGeometry(0, 0, 500, 400);
    html.show();
    html.raise();
    ASSERT_TRUE(designer.Attach(html.View()));
    ASSERT_TRUE(LoadBy(html.Page(), [&] { html.ShowHTML(kPage); }));
    ASSERT_TRUE(WaitFor([&] { return html.View()->focusProxy() != nullptr; }));
    const QRect r = ElementRect(html.Page(), QStringLiteral("#para"));
    QTest::mouseClick(html.View()->focusProxy(), Qt::RightButton, {}, r.center());
    ASSERT_TRUE(WaitFor([&] { return window.Count(kDesignerRightClick) == 1; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The seam itself: a responder sees submenus and cannot pick a disabled item.
TEST(MenuSeamTest, ResponderSeesItemsAndPicksOnlyEnabledOnes)
{
    QMenu menu;
    MenuSeam::AddItem(&menu, 1, QStringLiteral("one"));
    MenuSeam::AddItem(&menu, 2, QStringLiteral("two"), false);
    menu.addSeparator();
    QMenu* sub = menu.addMenu(QStringLiteral("more"));
    MenuSeam::AddItem(sub, 7, QStringLiteral("seven"));
    struct Row {
        int answer, result;
    };
    // clang-format off
    const Row rows[] = {{1, 1}, {2, 0}, {7, 7}, {9, 0}, {0, 0}};
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        MenuSeam::SetResponder(MenuSeam::Choosing(row.answer));
        EXPECT_EQ(MenuSeam::Track(&menu, QPoint(5, 5)), row.result);
    }
    MenuSeam::SetResponder({});
    const QList<MenuItem> items = MenuSeam::Items(&menu);
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].text, QStringLiteral("more"));
    ASSERT_EQ(items[3].submenu.size(), 1);
    EXPECT_EQ(items[3].submenu[0].id, 7);
}
}  // namespace
