// Keys in a filled-in form, typed as a person types them into the editor's
// window: a key goes first to the focused field wherever the field has a use
// for it, and only then to the view's keys (Tab walking the fields) and the
// window's. The date field takes Tab and Shift+Tab between its parts and
// leaves them at its ends; what is typed there stays there, and the fields
// beside it keep their values.
#include "tests/Vellamor/EditorFixture.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/controls/TTimeCtrl.h"
#include "Vellamor/view/ContentFrame.h"
#include "Vellamor/widgets/RuvelDateCtrl.h"
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using Part = CRuvelDateCtrl::Part;

class FieldKeysTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        frame = std::make_unique<CContentFrame>();
        frame->resize(800, 600);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        // Title and due date side by side, the colour and a note below them,
        // in reading order; the document's values filled in.
        const auto place = [](const char* type, const char* code, const char* x, const char* y, const char* height) {
            return ControlRecord({{"type", QString::fromLatin1(type)},
                                  {"code", QString::fromLatin1(code)},
                                  {"description", QString::fromLatin1(code)},
                                  {"x", QString::fromLatin1(x)},
                                  {"y", QString::fromLatin1(y)},
                                  {"width", QStringLiteral("40")},
                                  {"height", QString::fromLatin1(height)},
                                  {"tab", QStringLiteral("Fields")}});
        };
        XmlElement colour = place("3", "colour", "2", "70", "40");
        // The choices as the server hands them out, with their data evaluated.
        colour.Set(QStringLiteral("data_parsed"), QStringLiteral("red:Red\ngreen:Green\nblue:Blue"));
        ASSERT_EQ(Load(*frame->view, Template({{"0", place("1", "title", "2", "26", "36")},
                                               {"1", place("6", "due", "50", "26", "40")},
                                               {"2", colour},
                                               {"3", place("1", "note", "50", "70", "120")}})),
                  1);
        XmlElement values;
        values.Add(QStringLiteral("title"), QStringLiteral("Every control"));
        values.Add(QStringLiteral("due"), QString::number(Stored(QDate(2026, 12, 1))));
        values.Add(QStringLiteral("colour"), QStringLiteral("green"));
        values.Add(QStringLiteral("note"), QStringLiteral("line one"));
        ASSERT_EQ(frame->view->SetValues(&values), 1);
        // A drop-down takes its choice once the events waiting have run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Value("colour") == "green"; }));
        date = static_cast<CTTimeCtrl*>(ControlOf(*frame->view, QStringLiteral("due")))->dateField;
        ASSERT_NE(date, nullptr);
        ASSERT_EQ(date->set, 1);
        ASSERT_EQ(date->showTime, 0);
    }
    void TearDown() override
    {
        frame.reset();
        EditorTest::TearDown();
    }
    // A day's midnight as the field stores it (its zone is the local one).
    static qint64 Stored(QDate day) { return QDateTime(day, QTime(0, 0)).toSecsSinceEpoch(); }
    // The code of the field holding the focus; "-" for none.
    QString Focused() const
    {
        const int i = frame->view->Editing().GetFocusedControlIndex();
        return i < 0 ? QStringLiteral("-") : frame->view->controls[size_t(i)]->code;
    }
    // What a save would write: the fields changed since the values came.
    XmlElement Written() const
    {
        XmlElement values;
        frame->view->GetValues(&values, 0);
        return values;
    }
    QString Value(const char* code) const
    {
        QString value;
        ControlOf(*frame->view, QString::fromLatin1(code))->GetValue(value);
        return value;
    }
    // A key as a person presses it: to whatever holds the focus, past every
    // filter an application and a window put in its way.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    static void Type(const QString& text)
    {
        for (const QChar c : text) Press(Qt::Key_0 + (c.unicode() - u'0'));
    }
    void ClickPart(int part)
    {
        QTest::mouseClick(date, Qt::LeftButton, {}, date->partRects[size_t(part - 1)].center());
    }

    std::unique_ptr<CContentFrame> frame;
    CRuvelDateCtrl* date = nullptr;
};

TEST_F(FieldKeysTest, TabMovesBetweenTheDateFieldsPartsAndLeavesItOnlyPastItsEnds)
{
    ClickPart(Part::kDay);
    ASSERT_EQ(Focused(), "due");
    ASSERT_EQ(date->currentPart, Part::kDay);
    // Each step from where the one before left the focus.
    struct Step {
        const char* typed;  // digits typed, or a key's name
        int key;            // 0: the digits
        Qt::KeyboardModifiers modifiers;
        const char* focused;
        int part;
    };
    constexpr auto None = Qt::NoModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    // clang-format off
    const Step steps[] = {
        {"15",        0,              None,  "due",    Part::kDay},
        {"Tab",       Qt::Key_Tab,    None,  "due",    Part::kMonth},
        {"03",        0,              None,  "due",    Part::kMonth},
        {"Tab",       Qt::Key_Tab,    None,  "due",    Part::kYear},
        {"2027",      0,              None,  "due",    Part::kYear},
        {"Shift+Tab", Qt::Key_Backtab, Shift, "due",   Part::kMonth},
        {"04",        0,              None,  "due",    Part::kMonth},
        {"Tab",       Qt::Key_Tab,    None,  "due",    Part::kYear},
        // Past the last part the view walks on: the colour, below the title.
        {"Tab",       Qt::Key_Tab,    None,  "colour", Part::kNoPart},
        // Back into the field at its last part, back to its first, and out.
        {"Shift+Tab", Qt::Key_Backtab, Shift, "due",   Part::kYear},
        {"Shift+Tab", Qt::Key_Backtab, Shift, "due",   Part::kMonth},
        {"Shift+Tab", Qt::Key_Backtab, Shift, "due",   Part::kDay},
        {"Shift+Tab", Qt::Key_Backtab, Shift, "title", Part::kNoPart},
    };
    // clang-format on
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        if (s.key)
            Press(s.key, s.modifiers);
        else
            Type(QString::fromLatin1(s.typed));
        EXPECT_EQ(Focused(), s.focused);
        EXPECT_EQ(date->currentPart, s.part);
    }
    // A save writes the date as typed and nothing else: the fields beside it
    // keep their values.
    const XmlElement written = Written();
    ASSERT_EQ(written.ChildCount(), 1) << written.ToString().toStdString();
    EXPECT_EQ(written.ChildText(QStringLiteral("due")), QString::number(Stored(QDate(2027, 4, 15))));
    EXPECT_EQ(Value("colour"), "green");
    EXPECT_EQ(Value("title"), "Every control");
    EXPECT_EQ(Value("note"), "line one");
}

// The date field is one field of a kind: wherever the focused field has a use
// for a key, the key is the field's; where it has none, the view's.
TEST_F(FieldKeysTest, EachKeyGoesToTheFocusedFieldWhereItHasAUseForIt)
{
    struct Case {
        const char* name;
        const char* field;
        std::function<void()> before;  // puts the field where the key meets it
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* focused;         // the field holding the focus afterwards
        std::function<bool()> used;  // what the field did with the key
        bool dropped = false;        // the drop-down's list open, the item above the chosen one picked
    };
    const auto combo = [this] { return ControlOf(*frame->view, QStringLiteral("colour"))->findChild<QComboBox*>(); };
    const auto note = [this] { return ControlOf(*frame->view, QStringLiteral("note"))->findChild<QPlainTextEdit*>(); };
    const auto focus = [this](const char* code) {
        CTControl* c = ControlOf(*frame->view, QString::fromLatin1(code));
        c->setFocus(Qt::TabFocusReason);
        if (!c->hasFocus())
            for (QWidget* w : c->findChildren<QWidget*>())
                if (w->focusPolicy() & Qt::TabFocus) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
    };
    const auto always = [] { return true; };
    // clang-format off
    const Case cases[] = {
        {"Tab in the date field's day part", "due", [&] { focus("due"); }, Qt::Key_Tab, Qt::NoModifier,
         "due", [this] { return date->currentPart == Part::kMonth; }},
        {"Tab in its last part", "due", [&] { focus("due"); ClickPart(Part::kYear); }, Qt::Key_Tab, Qt::NoModifier,
         "colour", [this] { return date->currentPart == Part::kNoPart; }},
        {"Shift+Tab in its first part", "due", [&] { focus("due"); }, Qt::Key_Backtab, Qt::ShiftModifier,
         "title", always},
        {"Space in the date field", "due", [&] { focus("due"); }, Qt::Key_Space, Qt::NoModifier,
         "due", [this] { return date->set == 0; }},
        {"Tab in a one-line text", "title", [&] { focus("title"); }, Qt::Key_Tab, Qt::NoModifier,
         "due", always},
        {"Return in a multi-line text", "note", [&] { focus("note"); note()->moveCursor(QTextCursor::End); },
         Qt::Key_Return, Qt::NoModifier, "note", [&] { return note()->toPlainText() == "line one\n"; }},
        // The last field: the buttons come next.
        {"Tab in a multi-line text", "note", [&] { focus("note"); }, Qt::Key_Tab, Qt::NoModifier,
         "-", [&] { return note()->toPlainText() == "line one"; }},
        {"Down in a closed drop-down", "colour", [&] { focus("colour"); }, Qt::Key_Down, Qt::NoModifier,
         "colour", [&] { return combo()->currentText() == "Blue"; }},
        {"Return in an open drop-down", "colour", [&] { focus("colour"); },
         Qt::Key_Return, Qt::NoModifier, "colour", [&] { return combo()->currentText() == "Red" && !combo()->view()->isVisible(); },
         true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlElement values;
        values.Add(QStringLiteral("due"), QString::number(Stored(QDate(2026, 12, 1))));
        values.Add(QStringLiteral("colour"), QStringLiteral("green"));
        values.Add(QStringLiteral("note"), QStringLiteral("line one"));
        ASSERT_EQ(frame->view->SetValues(&values), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Value("colour") == "green"; }));
        c.before();
        ASSERT_EQ(Focused(), c.field);
        if (c.dropped) {
            combo()->showPopup();
            ASSERT_TRUE(QTest::qWaitFor([&] { return combo()->view()->isVisible(); }));
            Press(Qt::Key_Up);
        }
        Press(c.key, c.modifiers);
        // A drop-down's list closes and hands the focus back from the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Focused() == c.focused && c.used(); }, 10000))
            << Focused().toStdString();
    }
}

}  // namespace
