// The text field: its heights, one line or several, the modified state, the
// password digest in the code page, template numbers under any locale, and
// its edit as the user meets it (spelling underline and suggestions, focus,
// Ctrl+A, Enter).
#include "Vellamor/controls/TEdit.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "Vellamor/widgets/JEdit.h"
#include "QUOR/HostBus.h"
#include "bus/AnsiText.h"
#include "bus/BusGlue.h"
#include "tests/Vellamor/TestSpellcheck.h"
#include "xcontrols/MenuSeam.h"
#include "tests/Vellamor/ControlFixture.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include "xcontrols/ModalSeam.h"
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <clocale>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
QString FieldSelection(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->selectedText();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return text->textCursor().selectedText();
    return QString();
}

// A text field made from a record on a view, its heights fixed at label 14
// and line 18 before its window is made.
class TextField : public CTEdit {
public:
    TextField()
    {
        labelHeight = 14;
        lineHeight = 18;
    }
    void SetFonts(const QFont*, const QFont*) override {}
};

CTEdit* MakeField(FakeView& view, int height, const char* password = "0")
{
    XmlElement r = Record({{"code", "f"}, {"description", "Field"}, {"height", QString::number(height)}});
    XmlElement extra;
    extra.SetName(QStringLiteral("extra"));
    extra.Add(QStringLiteral("isPassword"), QString::fromLatin1(password));
    r.AddChild(extra);
    return static_cast<CTEdit*>(view.Add(new TextField, &r));
}

TEST(TextField, HeightRulesOfTheLabelAboveFamily)
{
    TextField f;
    EXPECT_EQ(f.HeightForLines(3), 72);
    EXPECT_EQ(f.LinesForHeight(72), 3);
    struct Snap {
        int proposed;
        int snapped;
    };
    // clang-format off
    const Snap snaps[] = {{50, 36}, {20, 36}, {36, 36}, {53, 36}, {54, 54}, {71, 54}, {72, 72}, {1000, 990}};
    // clang-format on
    for (const Snap& s : snaps) {
        SCOPED_TRACE(s.proposed);
        int w = 123, h = s.proposed;
        f.SnapHeight(w, h);
        EXPECT_EQ(h, s.snapped);
        EXPECT_EQ(w, 123);
    }
    // Every line count comes back, whatever the fonts make of the heights.
    for (auto [label, line] : {std::pair{14, 18}, std::pair{16, 16}, std::pair{13, 17}, std::pair{20, 27}}) {
        f.labelHeight = label;
        f.lineHeight = line;
        for (int n = 1; n <= 20; ++n) {
            SCOPED_TRACE(testing::Message() << label << "/" << line << " lines " << n);
            EXPECT_EQ(f.LinesForHeight(f.HeightForLines(n)), n);
        }
    }
}

TEST(TextField, HeightsComeFromTheFonts)
{
    CTEdit f;
    QFont normal;
    normal.setPixelSize(14);
    f.SetFonts(&normal, nullptr);
    EXPECT_EQ(f.labelHeight, 14);
    EXPECT_GE(f.lineHeight, 14);  // 14 points on the screen
}

TEST(TextField, OneLineUpToHeightForLinesOneThenSeveral)
{
    FakeView view;
    const int one = TextField().HeightForLines(1);
    CTEdit* single = MakeField(view, one);
    CTEdit* multi = MakeField(view, one + 1);
    ASSERT_TRUE(single && multi);
    EXPECT_NE(single->Edit()->LineEdit(), nullptr);
    EXPECT_EQ(single->Edit()->TextEdit(), nullptr);
    EXPECT_EQ(single->Edit()->LineEdit()->maxLength(), CTEdit::kMaxText);
    EXPECT_NE(multi->Edit()->TextEdit(), nullptr);
    for (CTEdit* f : {single, multi}) {
        // The inner edit lies in the field itself, with no window around it.
        QWidget* editor = f->Edit()->Editor();
        EXPECT_EQ(editor->parentWidget(), f);
        EXPECT_EQ(XWin::Id(editor), CTEdit::kEditId);
        EXPECT_TRUE(XWin::ExStyle(editor) & WS_EX_CLIENTEDGE);
    }
    EXPECT_EQ(single->Label()->text(), "Field");
    // Label above, the edit below it, once the layout shows the field.
    view.show();
    single->resize(300, one);
    single->show();
    EXPECT_EQ(single->Label()->geometry(), QRect(4, 2, 291, 14));
    EXPECT_EQ(single->Edit()->Area(), QRect(4, 15, 291, one + 3 - 18));
    // The one-line edit fills the area's width, no taller than its natural
    // height, centred in it.
    const QRect line = single->Edit()->LineEdit()->geometry();
    const QRect area = single->Edit()->Area();
    EXPECT_EQ(line.height(), std::min(area.height(), single->Edit()->LineEdit()->sizeHint().height()));
    EXPECT_EQ(QRect(line.x(), area.y(), line.width(), area.height()), area);
    EXPECT_LE(std::abs(line.center().y() - area.center().y()), 1);
}

TEST(TextField, SetValueIsNoChangeTypingIs)
{
    FakeView view;
    for (int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        CTEdit* f = MakeField(view, TextField().HeightForLines(lines));
        EXPECT_EQ(f->SetValue(QStringLiteral("stored")), 1);
        EXPECT_EQ(f->IsModified(), 0);
        QString v;
        f->GetValue(v);
        EXPECT_EQ(v, "stored");
        QWidget* editor = f->Edit()->Editor();
        WidgetTest::Key(editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        EXPECT_EQ(f->IsModified(), 1);
        f->SetModified(0);
        EXPECT_EQ(f->IsModified(), 0);
        f->Undo();
        f->GetValue(v);
        EXPECT_EQ(v, "stored");
    }
    // Before its windows exist the field changes nothing and counts as changed.
    CTEdit bare;
    EXPECT_EQ(bare.SetValue(QStringLiteral("a")), 0);
    EXPECT_EQ(bare.IsModified(), 1);
    QString v = QStringLiteral("x");
    bare.GetValue(v);
    EXPECT_EQ(v, "");
}

// A multi-line value keeps the line ends it came with: one the server holds
// with CR LF goes back with CR LF after the user typed one letter in it (the
// edit itself ends every line with LF alone), one with LF alone keeps LF.
TEST(TextField, AMultiLineValueKeepsTheLineEndsItCameWith)
{
    struct Case {
        const char* what;
        QString stored;
        QString typed;  // after "Z" typed at its start
    };
    // clang-format off
    const Case cases[] = {
        {"CR LF",                          QStringLiteral("crlf one\r\nline two\r\n"), QStringLiteral("Zcrlf one\r\nline two\r\n")},
        {"CR LF, the last line unended",   QStringLiteral("one\r\ntwo"),               QStringLiteral("Zone\r\ntwo")},
        {"LF",                             QStringLiteral("lf one\nline two\n"),       QStringLiteral("Zlf one\nline two\n")},
        {"one line",                       QStringLiteral("one"),                      QStringLiteral("Zone")},
        {"empty",                          QString(),                                  QStringLiteral("Z")},
    };
    // clang-format on
    FakeView view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTEdit* f = MakeField(view, TextField().HeightForLines(3));
        ASSERT_EQ(f->SetValue(c.stored), 1);
        QString v;
        f->GetValue(v);
        EXPECT_EQ(v, c.stored) << "as it came, untouched";
        QPlainTextEdit* edit = f->Edit()->TextEdit();
        ASSERT_NE(edit, nullptr);
        QTextCursor start = edit->textCursor();
        start.movePosition(QTextCursor::Start);
        edit->setTextCursor(start);
        WidgetTest::Key(edit, Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z"));
        EXPECT_EQ(f->IsModified(), 1);
        f->GetValue(v);
        EXPECT_EQ(v, c.typed);
        // A new value sets the line ends anew.
        ASSERT_EQ(f->SetValue(QStringLiteral("a\nb")), 1);
        f->GetValue(v);
        EXPECT_EQ(v, QStringLiteral("a\nb"));
    }
}

QString Md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

TEST(TextField, PasswordIsTheDigestOfItsCodePageBytes)
{
    ASSERT_EQ(AnsiText::AnsiCodePage(), QByteArray("WINDOWS-1251"));
    struct Case {
        const char* name;
        QString typed;
        QString digest;  // empty: refused
    };
    const Case cases[] = {
        {"abc", QStringLiteral("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72")},
        {"empty", QString(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")},
        {"cyrillic", QStringLiteral("пароль"), Md5("\xEF\xE0\xF0\xEE\xEB\xFC")},
        {"snowman", QStringLiteral("☃"), QString()},
        {"snowman in a word", QStringLiteral("ab☃"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView view;
        CTEdit* f = MakeField(view, TextField().HeightForLines(1), "1");
        ASSERT_TRUE(f->IsPassword());
        EXPECT_EQ(f->Edit()->LineEdit()->echoMode(), QLineEdit::Password);
        f->Edit()->SetWindowText(c.typed);
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK));
        ModalSeam::ClearShown();
        QString v = QStringLiteral("old");
        f->GetValue(v);
        EXPECT_EQ(v, c.digest);
        EXPECT_EQ(f->CanClose(0), c.digest.isEmpty() ? 0 : 1);
        EXPECT_EQ(ModalSeam::Shown().size(), c.digest.isEmpty() ? 1 : 0);
        if (c.digest.isEmpty()) {
            EXPECT_TRUE(ModalSeam::Shown().first().text.contains(QStringLiteral("☃")));
        }
        ModalSeam::SetResponder({});
    }
    // A plain field never refuses.
    FakeView view;
    CTEdit* plain = MakeField(view, TextField().HeightForLines(1));
    plain->Edit()->SetWindowText(QStringLiteral("☃"));
    EXPECT_EQ(plain->CanClose(0), 1);
    QString v;
    plain->GetValue(v);
    EXPECT_EQ(v, QStringLiteral("☃"));
}

// Switches the process to a comma-decimal locale while it lives.
class CommaLocale {
public:
    CommaLocale() : m_qt(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const char* c = std::setlocale(LC_NUMERIC, nullptr);
        m_c = c ? c : "C";
        m_switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale()
    {
        QLocale::setDefault(m_qt);
        std::setlocale(LC_NUMERIC, m_c.c_str());
    }

private:
    QLocale m_qt;
    std::string m_c;
    bool m_switched = false;
};

TEST(TemplateNumbers, WrittenWithAPointAndReadBackUnderACommaLocale)
{
    CommaLocale comma;
    EXPECT_EQ(QLocale().toString(1.5), "1,5");
    for (double v : {0.0, 12.5, 33.333333, -7.25, 1000.0, 0.000001}) {
        SCOPED_TRACE(v);
        const QString written = TemplateNumbers::WriteDecimal(v);
        EXPECT_FALSE(written.contains(QLatin1Char(',')));
        EXPECT_DOUBLE_EQ(TemplateNumbers::ReadDecimal(written), v);
    }
    // The record reading follows the same rules under that locale.
    FakeView view;
    XmlElement r = Record({{"x", "12,5"}, {"width", "33.5"}});
    CTControl* edit = view.Add(new TextField, &r);
    EXPECT_DOUBLE_EQ(edit->x, 12.5);
    EXPECT_DOUBLE_EQ(edit->width, 33.5);
}

TEST(TemplateNumbers, PrefixesOfHostileTexts)
{
    struct Case {
        const char* text;
        int asInt;
        double asDecimal;
    };
    // clang-format off
    const Case cases[] = {
        {"",              0,           0.0},
        {"  42px",        42,          42.0},
        {"-3.5",          -3,          -3.5},
        {"+7",            7,           7.0},
        {".5",            0,           0.5},
        {"1e3",           1,           1000.0},
        {"1e",            1,           1.0},
        {"99999999999",   2147483647,  99999999999.0},
        {"-99999999999",  -2147483647 - 1, -99999999999.0},
        {"--1",           0,           0.0},
        {"\xD9\xA3",      0,           0.0},  // an Arabic-Indic three is no digit here
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(TemplateNumbers::ReadInt(t), c.asInt);
        EXPECT_DOUBLE_EQ(TemplateNumbers::ReadDecimal(t), c.asDecimal);
    }
}
}  // namespace

namespace {
// A text field's edit with the tests' "Spellcheck" module on the bus: "known"
// is known, "wrng" refused with the suggestions "wrong" and "wring".
class TextFieldSpelling : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostBus::BusClearTables();
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        checker.known = {"known"};
        checker.offersMenu = true;
        checker.suggestions[QStringLiteral("wrng")] = {QStringLiteral("wrong"), QStringLiteral("wring")};
        HostBus::BusRegister(u"Spellcheck", &checker);
    }
    void TearDown() override
    {
        MenuSeam::SetResponder({});
        MenuSeam::ClearShown();
        HostBus::BusClearTables();
        if (ListenCom* l = BusModuleListener()) l->moduleHandle = 0;
        Bus::Install(nullptr, nullptr, nullptr, nullptr, nullptr);
        Bus::SetOwnHandle(0);
    }
    // A shown field of `lines` lines holding text.
    CTEdit* Shown(FakeView& view, int lines, const QString& text)
    {
        view.resize(420, 300);
        view.show();
        CTEdit* f = MakeField(view, TextField().HeightForLines(lines));
        f->SetValue(text);
        f->resize(380, TextField().HeightForLines(lines));
        f->show();
        WidgetTest::Pump();
        return f;
    }
    // The surface the edit paints its text and underline on.
    static QWidget* Surface(CTEdit* f)
    {
        if (QPlainTextEdit* t = f->Edit()->TextEdit()) return t->viewport();
        return f->Edit()->LineEdit();
    }
    // Where character i starts on that surface.
    static QPoint CharAt(CTEdit* f, int i)
    {
        if (QPlainTextEdit* t = f->Edit()->TextEdit()) {
            QTextCursor c(t->document());
            c.setPosition(i);
            return t->cursorRect(c).center();
        }
        QLineEdit* l = f->Edit()->LineEdit();
        for (int x = 0; x < l->width(); ++x)
            if (l->cursorPositionAt(QPoint(x, l->height() / 2)) >= i) return QPoint(x, l->height() / 2);
        return QPoint(l->width(), l->height() / 2);
    }

    TestSpellcheck checker;
};
}  // namespace

TEST_F(TextFieldSpelling, RefusedWordsAreUnderlinedAndASuggestionChosenReplacesThem)
{
    for (int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        FakeView view;
        CTEdit* f = Shown(view, lines, QStringLiteral("known wrng"));
        const QImage img = Surface(f)->grab().toImage();
        EXPECT_EQ(checker.asked, QStringList({"known", "wrng"}));
        const int wordStart = CharAt(f, 6).x();
        const int wordEnd = CharAt(f, 10).x();
        EXPECT_EQ(WidgetTest::CountColour(img, QRect(0, 0, wordStart - 1, img.height()), 0xFF0000), 0);
        EXPECT_GT(
            WidgetTest::CountColour(img, QRect(wordStart + 2, 0, wordEnd - wordStart - 4, img.height()), 0xFF0000), 0);

        MenuRequest shown;
        MenuSeam::SetResponder([&](const MenuRequest& r) {
            shown = r;
            return JEditCore::kSuggestionItem + 1;
        });
        const QPoint at = CharAt(f, 7) + QPoint(2, 0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Surface(f)->mapToGlobal(at));
        QCoreApplication::sendEvent(Surface(f), &event);
        MenuSeam::SetResponder({});
        QStringList offered;
        bool addWord = false;
        for (const MenuItem& item : shown.items) {
            if (item.id >= JEditCore::kSuggestionItem && item.id < JEditCore::kAddWordItem) offered << item.text;
            if (item.id == JEditCore::kAddWordItem) addWord = true;
        }
        EXPECT_EQ(offered, QStringList({"wrong", "wring"}));
        EXPECT_TRUE(addWord);
        QString value;
        f->GetValue(value);
        EXPECT_EQ(value, QStringLiteral("known wring"));
        EXPECT_EQ(f->IsModified(), 1);
        checker.asked.clear();
    }
}

TEST_F(TextFieldSpelling, APasswordIsNeitherCheckedNorOffered)
{
    FakeView view;
    view.resize(420, 300);
    view.show();
    CTEdit* f = MakeField(view, TextField().HeightForLines(1), "1");
    f->SetValue(QStringLiteral("wrng"));
    f->resize(380, TextField().HeightForLines(1));
    f->show();
    WidgetTest::Pump();
    Surface(f)->grab();
    MenuRequest shown;
    MenuSeam::SetResponder([&](const MenuRequest& r) {
        shown = r;
        return 0;
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), Surface(f)->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(Surface(f), &event);
    MenuSeam::SetResponder({});
    EXPECT_TRUE(checker.asked.isEmpty());
    for (const MenuItem& item : shown.items) EXPECT_LT(item.id, JEditCore::kSuggestionItem);
}

// The field's keys and focus reach its edit as the user sees them: the focus
// given to the field goes on to the edit with its text selected, Ctrl+A
// selects everything, Enter starts a line in a multi-line field unless the
// edit swallows it.
TEST(TextField, FocusSelectAllAndEnter)
{
    struct Case {
        const char* name;
        int lines;
        int acceptEnter;
        QString after;  // the value after Enter at the end
    };
    const Case cases[] = {
        {"one line", 1, 1, QStringLiteral("ab")},
        {"multi-line, Enter accepted", 3, 1, QStringLiteral("ab\n")},
        {"multi-line, Enter swallowed", 3, 0, QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView view;
        view.resize(420, 300);
        view.show();
        view.activateWindow();
        CTEdit* f = MakeField(view, TextField().HeightForLines(c.lines));
        f->SetValue(QStringLiteral("ab"));
        f->resize(380, TextField().HeightForLines(c.lines));
        f->show();
        WidgetTest::Pump();
        view.currentControl = -1;
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(f, &in);
        QWidget* editor = f->Edit()->Editor();
        EXPECT_EQ(view.currentControl, f->index);
        EXPECT_EQ(FieldSelection(editor), QStringLiteral("ab"));
        if (QPlainTextEdit* t = f->Edit()->TextEdit())
            t->moveCursor(QTextCursor::End);
        else
            f->Edit()->LineEdit()->end(false);
        EXPECT_EQ(FieldSelection(editor), QString());
        WidgetTest::Key(editor, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        EXPECT_EQ(FieldSelection(editor), QStringLiteral("ab"));
        if (QPlainTextEdit* t = f->Edit()->TextEdit())
            t->moveCursor(QTextCursor::End);
        else
            f->Edit()->LineEdit()->end(false);
        f->Edit()->acceptEnter = c.acceptEnter;
        WidgetTest::Key(editor, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QString value;
        f->GetValue(value);
        EXPECT_EQ(value, c.after);
    }
}
