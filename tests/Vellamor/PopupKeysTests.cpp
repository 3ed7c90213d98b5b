// A key that closes one of the editor's pop-ups — a drop-down list of a
// field or of the HTML field's toolbar, the date field's calendar, a
// context menu — closes only that: the editor stays open, asks nothing and
// hears nothing more of the key. The key comes both ways a desktop sends it:
// to the pop-up's own window (X11), and to the editor's window, which hands
// it on to the pop-up (a Wayland desktop, where the window beneath keeps the
// keyboard).
#include "Vellamor/controls/THTML.h"
#include "Vellamor/controls/TTimeCtrl.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include "Vellamor/widgets/RuvelDateWnd.h"
#include "tests/Vellamor/EditorFixture.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/ModalSeam.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Where the desktop sends the key.
enum class Delivery { PopupWindow, EditorWindow };

// An editor window in a window area, as the host shows it, with a form that
// has a field of every kind that opens a pop-up; its title typed into, so
// that a close would ask about it.
class EditorPopups : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ModalSeam::ClearShown();
        m_previousResponder = ModalSeam::SetResponder([](ModalRequest&) { return int(IDCANCEL); });
        frame = new CContentFrame;
        sub = area.addSubWindow(frame);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.resize(900, 700);
        area.show();
        sub->showMaximized();
        view().host = QStringLiteral("127.0.0.1:8080");
        ASSERT_EQ(Load(view(), Template({{QStringLiteral("0"), Field("1", "title", "Title", 40)},
                                         {QStringLiteral("1"), Field("3", "colour", "Colour", 40)},
                                         {QStringLiteral("2"), Field("6", "due", "Due", 36)},
                                         {QStringLiteral("3"), Field("7", "body", "Text", 300)}})),
                  1);
        QApplication::setActiveWindow(&area);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        ASSERT_TRUE(Html()->WaitLoaded());
        QWidget* title = Title();
        ASSERT_NE(title, nullptr);
        QTest::keyClicks(title, QStringLiteral("typed"));
        ASSERT_TRUE(ControlOf(view(), QStringLiteral("title"))->IsModified());
        owner.Clear();
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        delete sub.data();
        ModalSeam::SetResponder(m_previousResponder);
        ModalSeam::ClearShown();
        EditorTest::TearDown();
    }

    static XmlElement Field(const char* type, const char* code, const char* caption, int height)
    {
        // The date field shows a date (its calendar opens only then), the
        // choice field three colours.
        return ControlRecord({{"type", QString::fromLatin1(type)},
                              {"code", QString::fromLatin1(code)},
                              {"description", QString::fromLatin1(caption)},
                              {"value", *type == '6' ? QStringLiteral("1700000000") : QString()},
                              {"data_parsed", *type == '3' ? QStringLiteral("r:Red\ng:Green\nb:Blue") : QString()},
                              {"width", QStringLiteral("100")},
                              {"height", QString::number(height)}});
    }
    CContentView& view() const { return *frame->view; }
    // The title field's edit, focused.
    static QWidget* Focused(CTControl* field)
    {
        // The focus reaches a widget only once its window is active, which
        // a loaded machine's platform may report a little later.
        field->window()->activateWindow();
        field->setFocus();
        HtmlTest::WaitFor([field] {
            const QWidget* focus = QApplication::focusWidget();
            return focus && (focus == field || field->isAncestorOf(focus));
        });
        return QApplication::focusWidget();
    }
    QWidget* Title() const { return Focused(ControlOf(view(), QStringLiteral("title"))); }
    CTHTML* Html() const { return dynamic_cast<CTHTML*>(ControlOf(view(), QStringLiteral("body"))); }
    QComboBox* Choice() const { return ControlOf(view(), QStringLiteral("colour"))->findChild<QComboBox*>(); }
    // The HTML field's toolbar's drop-down lists, Format and Style, with
    // what they offer without a style sheet: the Format list as many items
    // as the field found paragraph formats, the Style list "(not defined)".
    QComboBox* ToolbarList(int n) const
    {
        const QList<QComboBox*> lists = Html()->Toolbar()->findChildren<QComboBox*>();
        return n < lists.size() ? lists[n] : nullptr;
    }
    CRuvelDateCtrl* DateField() const
    {
        return dynamic_cast<CTTimeCtrl*>(ControlOf(view(), QStringLiteral("due")))->dateField;
    }

    // Presses key as the desktop delivers it.
    void Press(Delivery delivery, int key)
    {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr) << "a pop-up is open";
        QWindow* window = delivery == Delivery::PopupWindow ? popup->windowHandle() : area.windowHandle();
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, Qt::Key(key));
    }
    // The editor is as it was: open, nothing asked, nothing reported.
    void ExpectEditorUntouched()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_FALSE(sub.isNull());
        EXPECT_TRUE(sub && sub->isVisible());
        EXPECT_TRUE(ModalSeam::Shown().isEmpty()) << "asked: " << ModalSeam::Shown().value(0).text.toStdString();
        EXPECT_TRUE(owner.commands.empty()) << "the owner heard " << owner.commands.front().toStdString();
        owner.Clear();
        ModalSeam::ClearShown();
    }

    QMdiArea area;
    CContentFrame* frame = nullptr;
    QPointer<QMdiSubWindow> sub;

private:
    ModalResponder m_previousResponder;
};

const std::pair<Delivery, const char*> kDeliveries[] = {
    {Delivery::PopupWindow, "to the pop-up's window"},
    {Delivery::EditorWindow, "to the editor's window"},
};

TEST_F(EditorPopups, EscapeOrReturnInADropDownListClosesOnlyTheList)
{
    struct Case {
        const char* what;
        std::function<QComboBox*()> list;
        int key;
        int index;  // the item current after the key
    };
    const Case cases[] = {
        {"the choice field's list, Escape", [this] { return Choice(); }, Qt::Key_Escape, 0},
        {"the choice field's list, Return", [this] { return Choice(); }, Qt::Key_Return, 1},
        {"the HTML toolbar's Format list, Escape", [this] { return ToolbarList(0); }, Qt::Key_Escape, -2},
        {"the HTML toolbar's Style list, Escape", [this] { return ToolbarList(1); }, Qt::Key_Escape, -2},
        {"the HTML toolbar's Style list, Return", [this] { return ToolbarList(1); }, Qt::Key_Return, -2},
    };
    for (const Case& c : cases) {
        for (const auto& [delivery, how] : kDeliveries) {
            SCOPED_TRACE(std::string(c.what) + ", " + how);
            QComboBox* list = c.list();
            ASSERT_NE(list, nullptr);
            ASSERT_GE(list->count(), 1);
            list->setCurrentIndex(0);
            list->setFocus();
            list->showPopup();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(list->view()->window()));
            // The list's second item is the one the pointer is over.
            if (list->count() > 1) list->view()->setCurrentIndex(list->model()->index(1, 0));
            Press(delivery, c.key);
            EXPECT_FALSE(list->view()->isVisible()) << "the list closed";
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            if (c.index >= 0) {
                EXPECT_EQ(list->currentIndex(), c.index);
            }
            ExpectEditorUntouched();
        }
    }
}

TEST_F(EditorPopups, EscapeInTheDateFieldsCalendarClosesOnlyTheCalendar)
{
    for (const auto& [delivery, how] : kDeliveries) {
        SCOPED_TRACE(how);
        CRuvelDateCtrl* date = DateField();
        date->setFocus();
        date->ShowCalendar();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(date->Calendar()));
        ASSERT_EQ(QApplication::activePopupWidget(), date->Calendar());
        Press(delivery, Qt::Key_Escape);
        EXPECT_FALSE(date->Calendar()->isVisible());
        ExpectEditorUntouched();
    }
}

TEST_F(EditorPopups, EscapeInAContextMenuClosesOnlyTheMenu)
{
    for (const auto& [delivery, how] : kDeliveries) {
        SCOPED_TRACE(how);
        QWidget* title = Title();
        ASSERT_NE(title, nullptr);
        // The menu runs until it closes: the key comes once it shows.
        QPointer<QMenu> shown;
        bool pressed = false;
        QTimer press;
        press.setInterval(10);
        QObject::connect(&press, &QTimer::timeout, [&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!shown || pressed || !shown->isVisible()) return;
            pressed = true;
            Press(delivery, Qt::Key_Escape);
        });
        press.start();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), title->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(title, &menu);
        press.stop();
        EXPECT_TRUE(pressed) << "the menu showed";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        ExpectEditorUntouched();
    }
}

// Not a test of a pop-up: without one, the same key still reaches the
// editor, which asks about the typed title before it closes.
TEST_F(EditorPopups, WithoutAPopUpEscapeStillClosesTheEditor)
{
    ASSERT_NE(Title(), nullptr);
    QTest::keyClick(area.windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(HtmlTest::WaitFor([&] { return !ModalSeam::Shown().isEmpty(); }));
    EXPECT_EQ(ModalSeam::Shown().front().style & MB_TYPEMASK, unsigned(MB_YESNOCANCEL));
}

}  // namespace
