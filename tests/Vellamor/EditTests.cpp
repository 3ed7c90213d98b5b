// The spell-checked edit: which words are asked, which are underlined, which
// lines are scanned, its keyboard rules, and the spelling items of its
// context menu.
#include "Vellamor/widgets/JEdit.h"
#include "QUOR/HostBus.h"
#include "bus/BusGlue.h"
#include "tests/Vellamor/TestSpellcheck.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include "xcontrols/MenuSeam.h"
#include "xcontrols/ModalSeam.h"
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <gtest/gtest.h>

using namespace WidgetTest;

namespace {
constexpr QRgb kRed = 0xFF0000;

// A test runs in a fixed order: SetUp empties the bus and hands the module its functions, the test
// registers the checker if it wants one, makes an edit, and paints it with Surface, which is when
// words get asked. The checker then holds the list of questions and the picture holds the
// underlines, so the two can be compared.
class EditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are emptied before the module gets the bus functions, so a module registered
        // by an earlier test cannot be found by this one. No checker is registered here: some
        // tests need an edit that was made without one.
        HostBus::BusClearTables();
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        // The words the checker accepts, compared with their case: "known" passes, while
        // "unknown", "Unknown" and "Known" are not in the list. A text that should show no
        // underline has to be built from these two.
        checker.known = {"known", "well"};
        parent.resize(420, 320);
        parent.show();
        Pump();
    }
    void TearDown() override
    {
        // The tables hold the address of the checker member, so they are emptied here, while the
        // fixture and its members still exist.
        HostBus::BusClearTables();
        // The handle came from tables that are now empty. It is zeroed together with the installed
        // functions and the module's own handle, so that the next test does not start with a
        // handle that stands for nothing. There may be no listener, hence the check.
        if (ListenCom* l = BusModuleListener()) l->moduleHandle = 0;
        Bus::Install(nullptr, nullptr, nullptr, nullptr, nullptr);
        Bus::SetOwnHandle(0);
    }
    // Call this before MakeEdit. An edit made while no "Spellcheck" module is registered asks
    // nothing afterwards, even if one is registered before it paints;
    // NoCheckerNoCallsAndNoUnderline depends on that.
    void RegisterChecker() { HostBus::BusRegister(u"Spellcheck", &checker); }

    // The text is set after the last Pump, so on return it has not been painted and none of its
    // words has been asked. The test's first Surface call does both. Loops delete the edit at the
    // end of a pass, so that the next one starts with a single child in the window.
    CJEdit* MakeEdit(std::uint32_t style, const QString& text = QString(), QRect rect = QRect(10, 10, 380, 28))
    {
        auto* edit = new CJEdit;
        edit->Create(WS_CHILD | WS_VISIBLE | style, rect, &parent, 99);
        Pump();  // laid out and painted while still empty
        edit->SetWindowText(text);
        return edit;
    }
    // The picture of the inner edit's text surface, painted now.
    static QImage Surface(CJEdit* edit)
    {
        // grab() paints synchronously, so the words are asked before this returns. The viewport is
        // taken rather than the whole edit because cursorRect() gives viewport coordinates, which
        // lets CharX index straight into the picture.
        if (edit->TextEdit()) return edit->TextEdit()->viewport()->grab().toImage();
        return edit->LineEdit()->grab().toImage();
    }
    // Where character i begins on that surface (a one-line edit: from the
    // character it hands back for a point, to within half a character).
    static int CharX(CJEdit* edit, int i)
    {
        // The multi-line edit can report the exact position through a cursor. The one-line edit
        // has no public call for it, so the code below tries each x from the left until the
        // reported cursor position reaches i.
        if (QPlainTextEdit* t = edit->TextEdit()) {
            QTextCursor c(t->document());
            c.setPosition(i);
            return t->cursorRect(c).x();
        }
        QLineEdit* l = edit->LineEdit();
        for (int x = 0; x < l->width(); ++x)
            if (l->cursorPositionAt(QPoint(x, l->height() / 2)) >= i) return x;
        // A character beyond the right border reads as the full width, so a range ending there
        // stops at the border.
        return l->width();
    }
    // Both columns are included, hence the + 1: x0 = 10 and x1 = 12 cover three columns. The full
    // height is searched, so the caller need not know the baseline.
    static int RedIn(const QImage& img, int x0, int x1)
    {
        return CountColour(img, QRect(x0, 0, x1 - x0 + 1, img.height()), kRed);
    }

    // Declared before the window on purpose: members are destroyed in reverse order, so the window
    // and the edits still in it go first, while the checker is alive.
    TestSpellcheck checker;
    CommandLog parent;
};
}  // namespace

// Draws the expected strokes pixel by pixel and compares them with what AddZigzag and PaintZigzags
// produce. For the short word, x = 10 and width = 7 give left 10 and right 17: strokes fall 10 to
// 12, rise 12 to 14, fall 13 to 15 and rise 15 to 17. The next start, 16, would need column 18 and
// is dropped.
TEST(JEditZigzag, PixelsAreThoseOfTheStrokes)
{
    struct Row {
        const char* name;
        int x, width;
        QRect text;
        // The first row the strokes may not touch. With y = 10 the lowest pixel lies in row 12, so
        // bottom = 12 leaves nothing to draw, while 13 would be enough.
        int bottom;
    };
    // clang-format off
    const Row rows[] = {
        {"short word", 10, 7, QRect(0, 0, 200, 40), 40},
        {"long word", 3, 160, QRect(0, 0, 200, 40), 40},
        {"room for the last rise", 10, 13, QRect(0, 0, 200, 40), 40},
        {"clipped at the left margin", 0, 20, QRect(4, 0, 200, 40), 40},
        {"clipped at the right edge", 180, 60, QRect(0, 0, 200, 40), 40},
        {"too narrow for a stroke", 10, 1, QRect(0, 0, 200, 40), 40},
        {"at the bottom", 10, 20, QRect(0, 0, 200, 40), 12},
        {"wider than one strip", 0, 1500, QRect(0, 0, 1600, 40), 40},
    };
    // clang-format on
    const int y = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The strokes as the edit defines them: (s, y)-(s + 2, y + 2) when
        // s + 2 <= right, on to (s + 4, y) when s + 4 <= right.
        QImage expected(1600, 20, QImage::Format_RGB32);
        expected.fill(Qt::white);
        // The word is cut to the text rectangle before the strokes are laid out, so the pattern
        // begins at the cut and not at the word's own x. For x = 0 and a margin at 4 the first
        // stroke starts in column 4.
        const int left = std::max(row.x, row.text.left());
        const int right = std::min(row.x + row.width, row.text.left() + row.text.width());
        if (y + 2 < row.bottom)
            for (int s = left; s + 2 <= right; s += 3) {
                for (int d = 0; d <= 2; ++d) expected.setPixel(s + d, y + d, qRgb(255, 0, 0));
                // The rise can be missing from the last stroke. In the row clipped at the right
                // edge, right is min(240, 200) = 200: the stroke from 198 falls to 200, but its
                // rise would end at 202 and is left out.
                if (s + 4 <= right)
                    for (int d = 0; d <= 2; ++d) expected.setPixel(s + 2 + d, y + 2 - d, qRgb(255, 0, 0));
            }
        // Same size, format and background as the expected picture, because the comparison below
        // covers every pixel and not just the strokes.
        QImage painted(1600, 20, QImage::Format_RGB32);
        painted.fill(Qt::white);
        std::vector<JEditWords::Zigzag> zigzags;
        JEditWords::AddZigzag(zigzags, row.x, row.width, y, row.text, row.bottom);
        {
            // The inner block ends the painter before the picture is compared; a QImage should not
            // be read while a painter is still active on it.
            QPainter p(&painted);
            JEditWords::PaintZigzags(p, zigzags);
        }
        EXPECT_EQ(painted, expected);
    }
}

// "unknown" stands in the text twice but is asked once, while "Unknown" counts as a word of its
// own. The words begin at characters 0, 6, 14 and 22, which are the offsets used in the checks
// below.
TEST_F(EditTest, EachWordIsAskedOnceAndOnlyRefusedOnesAreUnderlined)
{
    RegisterChecker();
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "multi-line" : "one line");
        // The checker is shared by both passes, but each pass makes a new edit. That the full list
        // is asked again in the second pass shows that a new edit does not start with the answers
        // an earlier one received.
        checker.asked.clear();
        CJEdit* edit = MakeEdit(multiLine ? ES_MULTILINE : 0, QStringLiteral("known unknown unknown Unknown"),
                                QRect(10, 10, 380, multiLine ? 80 : 28));
        const QImage img = Surface(edit);
        EXPECT_EQ(checker.asked, QStringList({"known", "unknown", "Unknown"}));
        // Nothing under "known" and the space after it.
        EXPECT_EQ(RedIn(img, 0, CharX(edit, 6) - 1), 0);
        // Something under the middle of each refused word.
        for (const auto& [start, end] : {std::pair{6, 13}, std::pair{14, 21}, std::pair{22, 29}}) {
            SCOPED_TRACE(start);
            // One character is left off at either end, since CharX may be half a character out in
            // the one-line edit. Red found inside this narrower range must belong to this word and
            // not to a neighbour.
            EXPECT_GT(RedIn(img, CharX(edit, start + 1), CharX(edit, end - 1)), 0);
        }
        // Painting again asks nothing new.
        Surface(edit);
        // The answers are remembered by the edit, refusals as well as acceptances, so a repaint
        // costs no further calls to the checker.
        EXPECT_EQ(checker.asked.size(), 3);
        EXPECT_EQ(edit->UnknownWords(), (std::set<QString>{"unknown", "Unknown"}));
        delete edit;
    }
}

// Read together, the rows give the word boundaries: apostrophe, underscore, @, colon and backslash
// stay inside a word, while hyphen, comma, semicolon, space, tab and no-break space end it.
// Letters outside ASCII count as letters. The expected lists are in text order with repeats
// removed.
TEST_F(EditTest, WhatMakesAWord)
{
    RegisterChecker();
    struct Row {
        const char* text;
        QStringList asked;
    };
    // clang-format off
    const Row rows[] = {
        {"don't", {"don't"}},
        {"my_name", {"my_name"}},
        {"a@b", {"a@b"}},
        {"C:\\dir", {"C:\\dir"}},
        {"well-known", {"well", "known"}},
        {"a word at the end", {"a", "word", "at", "the", "end"}},
        {"known Known", {"known", "Known"}},  // another case is another word
        {"again, again; again", {"again"}},
        {"Stra\u00dfe \u0436\u0451\u043b\u0442\u044b\u0439", {"Stra\u00dfe", "\u0436\u0451\u043b\u0442\u044b\u0439"}},
        {"tab\tand\u00a0space", {"tab", "and", "space"}},
        {"\u2F2Fa\u2F2F b", {"\u2F2Fa\u2F2F", "b"}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        checker.asked.clear();
        // The rows are narrow string literals, so the escaped characters arrive as UTF-8 bytes and
        // have to be decoded as such.
        CJEdit* edit = MakeEdit(0, QString::fromUtf8(row.text));
        Surface(edit);
        EXPECT_EQ(checker.asked, row.asked);
        delete edit;
    }
    // Each line of a multi-line text is its own run of words.
    checker.asked.clear();
    // The line break separates "one" from "two" just as a space would, and the empty third line
    // contributes no word, not even an empty one.
    CJEdit* edit = MakeEdit(ES_MULTILINE, QStringLiteral("one\ntwo three\n\nfour"), QRect(10, 10, 380, 120));
    Surface(edit);
    EXPECT_EQ(checker.asked, QStringList({"one", "two", "three", "four"}));
}

TEST_F(EditTest, OnlyTheVisibleLinesAreScanned)
{
    RegisterChecker();
    QStringList lines;
    // Every line holds a different word, so the list of questions says exactly which lines were
    // scanned.
    for (int i = 1; i <= 40; ++i) lines << QStringLiteral("line%1").arg(i);
    CJEdit* edit = MakeEdit(ES_MULTILINE, lines.join(u'\n'), QRect(10, 10, 380, 300));
    QPlainTextEdit* t = edit->TextEdit();
    t->verticalScrollBar()->setValue(9);  // line 10 at the top
    // Tall enough for lines 10 to 20: line 21 starts below the viewport.
    QTextCursor c(t->document()->findBlockByNumber(19));
    const int top20 = t->cursorRect(c).top();
    const int lineHeight = t->cursorRect(c).height();
    edit->resize(edit->width(), edit->height() - t->viewport()->height() + top20 + lineHeight / 2);
    // The resize could have moved the scroll position; without these two checks a failure below
    // might be blamed on the scanning.
    ASSERT_EQ(t->verticalScrollBar()->value(), 9);
    ASSERT_EQ(t->cursorForPosition(QPoint(2, 2)).blockNumber(), 9);

    // This is the first painting with text. Events must not be pumped between MakeEdit and this
    // line: a painting before the scroll would have asked the top lines too, and they would appear
    // in the list.
    Surface(edit);
    QStringList expected;
    for (int i = 10; i <= 20; ++i) expected << QStringLiteral("line%1").arg(i);
    EXPECT_EQ(checker.asked, expected);
}

// All 5000 words form one paragraph that wraps over many lines. Choosing the visible paragraphs is
// therefore not enough: an edit that scanned whole paragraphs would ask all 5000, and the limit of
// 500 catches that.
TEST_F(EditTest, ALongParagraphIsScannedOnlyWhereItIsVisible)
{
    RegisterChecker();
    QStringList words;
    for (int i = 0; i < 5000; ++i) words << QStringLiteral("p%1").arg(i);
    CJEdit* edit = MakeEdit(ES_MULTILINE, words.join(u' '), QRect(10, 10, 300, 120));
    Surface(edit);
    ASSERT_FALSE(checker.asked.isEmpty());
    EXPECT_EQ(checker.asked.first(), QStringLiteral("p0"));
    EXPECT_LT(checker.asked.size(), 500);
    // Scrolled to the end: the last words, not the ones above.
    checker.asked.clear();
    // The words at the end have not been visible before, so the edit has no answer for them and
    // must ask. Had the scan started from the top of the paragraph, the count would exceed the
    // limit again.
    edit->TextEdit()->moveCursor(QTextCursor::End);
    edit->TextEdit()->ensureCursorVisible();
    Surface(edit);
    ASSERT_FALSE(checker.asked.isEmpty());
    EXPECT_EQ(checker.asked.last(), QStringLiteral("p4999"));
    EXPECT_LT(checker.asked.size(), 500);
}

TEST_F(EditTest, NoCheckerNoCallsAndNoUnderline)
{
    struct Row {
        const char* name;
        bool registerBefore, registerAfter;
        std::uint32_t style;
    };
    // clang-format off
    const Row rows[] = {
        {"no Spellcheck module", false, false, 0},
        {"registered after the edit was made", false, true, ES_MULTILINE},
        {"a password field", true, false, ES_PASSWORD},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from empty tables. The second row leaves a checker registered, and
        // without this any row placed after it would make its edit with that checker already
        // present.
        HostBus::BusClearTables();
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        checker.asked.clear();
        if (row.registerBefore) RegisterChecker();
        CJEdit* edit = MakeEdit(row.style, QStringLiteral("unknown words here"), QRect(10, 10, 380, 60));
        if (row.registerAfter) RegisterChecker();
        const QImage img = Surface(edit);
        EXPECT_TRUE(checker.asked.isEmpty());
        // The whole picture is searched, not the range of one word, as no word of this text may be
        // underlined.
        EXPECT_EQ(CountColour(img, img.rect(), kRed), 0);
        delete edit;
    }
}

// A missing answer counts as a refusal and is remembered like one. "known" is in the checker's
// list, yet it is underlined because no answer came, and the second painting does not ask for it
// again.
TEST_F(EditTest, ACheckerThatDoesNotAnswerRefusesEveryWordOnce)
{
    checker.answersCheck = false;
    RegisterChecker();
    CJEdit* edit = MakeEdit(0, QStringLiteral("known known"));
    const QImage img = Surface(edit);
    Surface(edit);
    EXPECT_EQ(checker.asked, QStringList({"known"}));
    EXPECT_EQ(edit->UnknownWords(), (std::set<QString>{"known"}));
    EXPECT_GT(RedIn(img, CharX(edit, 1), CharX(edit, 4)), 0);
}

// The window is offered a key before the edit acts on it. X is answered there and leaves no text,
// Y is not and gets typed, so "y" alone remains although both keys were seen.
TEST_F(EditTest, KeysTheWindowAnswersNeverReachTheEdit)
{
    parent.answeredKeys = {Qt::Key_X};
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "multi-line" : "one line");
        parent.keysSeen.clear();
        CJEdit* edit = MakeEdit(multiLine ? ES_MULTILINE : 0);
        Key(edit->Editor(), Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        Key(edit->Editor(), Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        EXPECT_EQ(edit->GetWindowText(), QStringLiteral("y"));
        ASSERT_EQ(parent.keysSeen.size(), 2u);
        // The key is reported as coming from the CJEdit, although the event was sent to the inner
        // Qt widget that holds the focus.
        EXPECT_EQ(parent.keysSeen[0].first, edit);
        // The edit's own change notification stays with the edit; it knows it was modified.
        EXPECT_TRUE(parent.commands.empty());
        EXPECT_TRUE(edit->GetModify());
        delete edit;
    }
}

TEST_F(EditTest, SelectAllAndEnter)
{
    struct Row {
        const char* name;
        std::uint32_t style;
        int acceptEnter;
        QString after;  // text after Enter at the end
    };
    // clang-format off
    const Row rows[] = {
        {"multi-line, Enter accepted", ES_MULTILINE, 1, QStringLiteral("ab\n")},
        {"multi-line, Enter swallowed", ES_MULTILINE, 0, QStringLiteral("ab")},
        {"one line, Enter swallowed", 0, 0, QStringLiteral("ab")},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CJEdit* edit = MakeEdit(row.style, QStringLiteral("ab"), QRect(10, 10, 380, 80));
        edit->acceptEnter = row.acceptEnter;
        // The key carries the control character as its text, so an edit without a rule of its own
        // could take it for input. The selection must cover "ab" and the text must stay as it was.
        Key(edit->Editor(), Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        const QString selected =
            edit->TextEdit() ? edit->TextEdit()->textCursor().selectedText() : edit->LineEdit()->selectedText();
        EXPECT_EQ(selected, QStringLiteral("ab"));
        // The selection is dropped first. With "ab" still selected, an accepted Enter would
        // replace it and leave just the line break instead of "ab\n".
        if (edit->TextEdit())
            edit->TextEdit()->moveCursor(QTextCursor::End);
        else
            edit->LineEdit()->end(false);
        Key(edit->Editor(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(edit->GetWindowText(), row.after);
        delete edit;
    }
}

namespace {
// Records the events of the objects it watches.
struct EventRecorder : QObject {
    // Returns false, so the event goes on to the edit; the recorder observes without changing the
    // outcome.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) keys.push_back(watched);
        return false;
    }
    std::vector<QObject*> keys;
};

// A multi-line edit that makes its inner edit when first shown: made inside
// a hidden holder, given its text there, then shown.
class DeferredEditTest : public EditTest {
protected:
    // The holder is hidden, so the edit is not shown in spite of WS_VISIBLE and its inner edit
    // stays unmade. A second call overwrites the holder pointer: a test that loops deletes the
    // holder first, which deletes the edit with it.
    CJEdit* MakeDeferred(std::uint32_t style, const QString& text, QRect rect = QRect(10, 10, 380, 80))
    {
        holder = new QWidget(&parent);
        holder->setGeometry(parent.rect());
        holder->hide();
        auto* edit = new CJEdit(holder);
        // Set before Create, which is where the inner edit would otherwise be made.
        edit->deferEditor = 1;
        edit->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | style, rect, holder, 99);
        edit->SetWindowText(text);
        return edit;
    }
    QWidget* holder = nullptr;
};
}  // namespace

TEST_F(DeferredEditTest, TextAndModifiedStateWaitForTheEditAndComeBackAsItGivesThem)
{
    // The texts as a made edit gives them back: line breaks of every kind,
    // a no-break space, nothing at all.
    const QString texts[] = {QStringLiteral("plain"), QStringLiteral("a\r\nb\rc\nd"),
                             QString::fromUtf16(u"x\u00A0y\u2029z\u2028w"), QString()};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        CJEdit* made = MakeEdit(ES_MULTILINE, text, QRect(10, 10, 380, 80));
        CJEdit* edit = MakeDeferred(0, text);
        // MadeEditor() reports the inner edit without making it, whereas Editor() makes it on
        // demand. Calling Editor() here would defeat the test.
        EXPECT_EQ(edit->MadeEditor(), nullptr);
        EXPECT_EQ(edit->GetWindowText(), made->GetWindowText());
        EXPECT_FALSE(edit->GetModify());
        // Sets the flag while there is no inner edit to hold it. The checks after the show prove
        // that it was handed over, and that filling in the waiting text did not reset it.
        edit->SetModify(true);
        EXPECT_TRUE(edit->GetModify());
        EXPECT_EQ(edit->MadeEditor(), nullptr);
        holder->show();
        Pump();
        ASSERT_NE(edit->MadeEditor(), nullptr);
        EXPECT_EQ(edit->MadeEditor(), edit->TextEdit());
        EXPECT_TRUE(edit->TextEdit()->isVisible());
        EXPECT_EQ(edit->GetWindowText(), made->GetWindowText());
        EXPECT_TRUE(edit->GetModify());
        // A new text is an unmodified one, made or not.
        edit->SetWindowText(QStringLiteral("again"));
        EXPECT_FALSE(edit->GetModify());
        delete made;
        delete holder;
    }
}

TEST_F(DeferredEditTest, TheMadeEditIsTheOneMadeAtOnce)
{
    RegisterChecker();
    const QString text = QStringLiteral("known unknown\nwell wrng");
    CJEdit* made = MakeEdit(ES_MULTILINE | ES_READONLY, text, QRect(10, 10, 380, 80));
    CJEdit* edit = MakeDeferred(ES_READONLY, text);
    EventRecorder filter;
    // There is no inner edit to install the filter on yet, so the field has to keep it and install
    // it once the edit is made.
    edit->FilterEditor(&filter);
    holder->show();
    Pump();
    QPlainTextEdit* inner = edit->TextEdit();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->geometry(), made->TextEdit()->geometry());
    EXPECT_EQ(inner->font(), made->TextEdit()->font());
    EXPECT_TRUE(inner->isReadOnly());
    EXPECT_EQ(edit->focusProxy(), inner);
    // Painted alike, refused words underlined.
    const QImage picture = Surface(edit);
    EXPECT_EQ(picture, Surface(made));
    EXPECT_GT(CountColour(picture, picture.rect(), kRed), 0);
    // Its keys reach the filter given before it was made, and the field's
    // own rules (Ctrl+A selects everything).
    Key(inner, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(filter.keys, std::vector<QObject*>({inner}));
    // QTextCursor::selectedText() separates lines with U+2029 instead of a line feed, so the plain
    // text is converted before the two are compared.
    EXPECT_EQ(inner->textCursor().selectedText(),
              made->TextEdit()->document()->toPlainText().replace(u'\n', QChar::ParagraphSeparator));
}

TEST_F(DeferredEditTest, AskedForBeforeItShowsTheEditIsMadeThen)
{
    CJEdit* edit = MakeDeferred(0, QStringLiteral("text"));
    EventRecorder filter;
    edit->FilterEditor(&filter);
    // Editor() makes the inner edit even though the holder is hidden. It must arrive complete,
    // with the waiting text and the waiting filter, and showing the holder later must not be
    // needed for either.
    ASSERT_NE(edit->Editor(), nullptr);
    EXPECT_EQ(edit->TextEdit()->toPlainText(), QStringLiteral("text"));
    EXPECT_FALSE(edit->TextEdit()->isVisible());
    Key(edit->Editor(), Qt::Key_End);
    // One key press, one record: the filter was installed once.
    EXPECT_EQ(filter.keys.size(), 1u);
    holder->show();
    Pump();
    EXPECT_TRUE(edit->TextEdit()->isVisible());
}

TEST_F(DeferredEditTest, TheEditTakesItsPlaceInTheFocusChain)
{
    // Edits made at once and when shown, shown out of order: the focus chain
    // holds the inner edits in the order the fields were made.
    holder = new QWidget(&parent);
    holder->setGeometry(parent.rect());
    std::vector<QWidget*> fields;
    std::vector<QWidget*> holders;
    for (int i = 0; i < 6; ++i) {
        auto* own = new QWidget(holder);  // each field in a window of its own, hidden
        own->setGeometry(0, 40 * i, 400, 40);
        own->hide();
        auto* edit = new CJEdit(own);
        // Fields 0 and 3 make their inner edit at once, the other four ask to wait, and field 4 is
        // the one-line edit among them.
        edit->deferEditor = i % 3 == 0 ? 0 : 1;
        edit->Create(WS_CHILD | WS_VISIBLE | (i == 4 ? 0 : ES_MULTILINE), QRect(0, 0, 380, 36), own, 99);
        fields.push_back(edit);
        holders.push_back(own);
    }
    // Shown out of order, so inner edits that simply joined the end of the focus chain when made
    // would be found in the wrong sequence.
    for (int i : {5, 1, 2, 0, 4, 3}) holders[size_t(i)]->show();
    Pump();
    std::vector<QWidget*> expected;
    for (QWidget* f : fields) expected.push_back(static_cast<CJEdit*>(f)->Editor());
    std::vector<QWidget*> order;
    // The chain is a ring that leads back to the window, which ends the loop. Holders and the
    // fields themselves are part of it too and are skipped, leaving the inner edits in tab order.
    for (QWidget* w = parent.nextInFocusChain(); w != &parent; w = w->nextInFocusChain())
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) order.push_back(w);
    EXPECT_EQ(order, expected);
    delete holder;
}

namespace {
// The spelling items of a context menu: the suggestions, the disabled
// "no suggestions" line (id 0 before "Add to dictionary") and "Add".
struct SpellingItems {
    QStringList suggestions;
    std::vector<bool> suggestionsEnabled;
    bool noSuggestions = false;
    bool addWord = false;
    int standardItems = 0;  // the edit's own items after them
};
// Sorts the items by id first and by text second. The "no suggestions" line has no id of its own,
// so its text identifies it, and that test has to come before the one that counts everything else
// as standard. addWord and noSuggestions also depend on the state: the first needs an enabled
// item, the second a disabled one.
SpellingItems ReadItems(const MenuRequest& request)
{
    SpellingItems s;
    for (const MenuItem& item : request.items) {
        if (item.id >= CJEdit::kSuggestionItem && item.id < CJEdit::kAddWordItem) {
            s.suggestions << item.text;
            s.suggestionsEnabled.push_back(item.enabled);
        } else if (item.id == CJEdit::kAddWordItem) {
            s.addWord = item.enabled;
        } else if (item.text == QStringLiteral("spell_no_suggestions")) {
            s.noSuggestions = !item.enabled;
        } else if (!item.separator) {
            ++s.standardItems;
        }
    }
    return s;
}

class EditMenuTest : public EditTest {
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        checker.offersMenu = true;
        checker.suggestions[QStringLiteral("wrng")] = {QStringLiteral("wrong"), QStringLiteral("wring")};
        checker.known.insert(QStringLiteral("wrong"));
        // Registered here, after the base SetUp has emptied the tables and before a test can make
        // an edit.
        RegisterChecker();
    }
    void TearDown() override
    {
        // A responder may refer to local variables of the test body, which are gone by now, so
        // both are removed before anything else is torn down.
        MenuSeam::SetResponder({});
        MenuSeam::ClearShown();
        ModalSeam::SetResponder({});
        EditTest::TearDown();
    }
    // Right-clicks character i of the edit with the mouse; the menu answers `choose`.
    MenuRequest RightClick(CJEdit* edit, int i, int choose = 0)
    {
        MenuRequest shown;
        // The responder refers to locals of this function, so it is removed again before the
        // return. If no menu comes up, the caller gets an empty request.
        MenuSeam::SetResponder([&](const MenuRequest& r) {
            shown = r;
            return choose;
        });
        QWidget* target = nullptr;
        QPoint at;
        if (QPlainTextEdit* t = edit->TextEdit()) {
            QTextCursor c(t->document());
            c.setPosition(i);
            // Two pixels to the right of the boundary before character i, so that the click falls
            // on that character and not on the one before it.
            at = t->cursorRect(c).center() + QPoint(2, 0);
            target = t->viewport();
        } else {
            at = QPoint(CharX(edit, i) + 2, edit->LineEdit()->height() / 2);
            target = edit->LineEdit();
        }
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        // sendEvent() returns after the menu has been answered and the choice carried out, so the
        // caller can check the text straight away.
        QCoreApplication::sendEvent(target, &event);
        MenuSeam::SetResponder({});
        return shown;
    }
};
}  // namespace

TEST_F(EditMenuTest, ASuggestionChosenReplacesTheWord)
{
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "multi-line" : "one line");
        checker.suggested.clear();
        CJEdit* edit = MakeEdit(multiLine ? ES_MULTILINE : 0, QStringLiteral("known wrng well"),
                                QRect(10, 10, 380, multiLine ? 80 : 28));
        Surface(edit);
        edit->SetModify(false);
        // Character 7 is the "r" of "wrng", which starts at 6. The id one above the first
        // suggestion selects the second, "wring".
        const SpellingItems items = ReadItems(RightClick(edit, 7, CJEdit::kSuggestionItem + 1));
        EXPECT_EQ(items.suggestions, QStringList({"wrong", "wring"}));
        EXPECT_EQ(items.suggestionsEnabled, std::vector<bool>({true, true}));
        EXPECT_TRUE(items.addWord);
        EXPECT_GT(items.standardItems, 0);
        EXPECT_EQ(checker.suggested, QStringList({"wrng"}));
        EXPECT_EQ(edit->GetWindowText(), QStringLiteral("known wring well"));
        EXPECT_TRUE(edit->GetModify());
        // Undone like typing.
        if (edit->TextEdit())
            edit->TextEdit()->undo();
        else
            edit->LineEdit()->undo();
        // A single undo restores the old word, so the replacement has to go through the edit's
        // undo history. Setting the whole text anew would not pass.
        EXPECT_EQ(edit->GetWindowText(), QStringLiteral("known wrng well"));
        delete edit;
    }
}

TEST_F(EditMenuTest, OnlyTheSpelledPartIsReplaced)
{
    CJEdit* edit = MakeEdit(ES_MULTILINE, QStringLiteral("first\n'wrng' x"), QRect(10, 10, 380, 80));
    Surface(edit);
    // Character 9 is the "n" in the second line, so the word's place must be worked out from the
    // start of the text and not of its line. The checker is asked about the word with its quotes,
    // but just the part between them is replaced.
    RightClick(edit, 9, CJEdit::kSuggestionItem);
    EXPECT_EQ(checker.suggested, QStringList({"'wrng'"}));
    EXPECT_EQ(edit->GetWindowText(), QStringLiteral("first\n'wrong' x"));
}

TEST_F(EditMenuTest, TheEditsOwnMenuWhereThereIsNothingToSpell)
{
    struct Row {
        const char* name;
        std::uint32_t style;
        // "wrng" covers characters 6 to 9 and two spaces follow, so 11 is the second space, which
        // touches no refused word.
        int at;  // character right-clicked in "known wrng  well"
        bool checkerOffers;
    };
    // clang-format off
    const Row rows[] = {
        {"a known word", 0, 2, true},
        {"between words", ES_MULTILINE, 11, true},
        {"a checker without suggestions", 0, 7, false},
        {"a password field", ES_PASSWORD, 7, true},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        checker.offersMenu = row.checkerOffers;
        checker.suggested.clear();
        CJEdit* edit = MakeEdit(row.style, QStringLiteral("known wrng  well"), QRect(10, 10, 380, 60));
        Surface(edit);
        const SpellingItems items = ReadItems(RightClick(edit, row.at));
        EXPECT_TRUE(items.suggestions.isEmpty());
        EXPECT_FALSE(items.addWord);
        EXPECT_FALSE(items.noSuggestions);
        EXPECT_GT(items.standardItems, 0);
        EXPECT_TRUE(checker.suggested.isEmpty());
        delete edit;
    }
}

TEST_F(EditMenuTest, NoSuggestionsAndReadOnlyEdits)
{
    CJEdit* edit = MakeEdit(0, QStringLiteral("qqq wrng"));
    Surface(edit);
    SpellingItems items = ReadItems(RightClick(edit, 1));
    EXPECT_TRUE(items.suggestions.isEmpty());
    EXPECT_TRUE(items.noSuggestions);
    EXPECT_TRUE(items.addWord);
    delete edit;

    // Nothing can replace the word of a read-only edit; the word can still be kept.
    edit = MakeEdit(ES_READONLY, QStringLiteral("qqq wrng"));
    Surface(edit);
    // The menu answers with a suggestion although it is disabled. The edit must not act on it, and
    // the unchanged text below shows that.
    items = ReadItems(RightClick(edit, 5, CJEdit::kSuggestionItem));
    EXPECT_EQ(items.suggestionsEnabled, std::vector<bool>({false, false}));
    EXPECT_TRUE(items.addWord);
    EXPECT_EQ(edit->GetWindowText(), QStringLiteral("qqq wrng"));
}

TEST_F(EditMenuTest, AWordAddedIsAskedAgainInEveryEdit)
{
    CJEdit* first = MakeEdit(0, QStringLiteral("wrng here"), QRect(10, 10, 380, 28));
    CJEdit* second = MakeEdit(ES_MULTILINE, QStringLiteral("and wrng"), QRect(10, 50, 380, 60));
    Surface(first);
    // Makes sure the second edit has asked about the word and holds a refusal. Without this the
    // later check for no red would prove little.
    ASSERT_GT(RedIn(Surface(second), CharX(second, 5), CharX(second, 7)), 0);
    RightClick(first, 1, CJEdit::kAddWordItem);
    EXPECT_EQ(checker.added, QStringList({"wrng"}));
    EXPECT_EQ(first->GetWindowText(), QStringLiteral("wrng here"));
    EXPECT_EQ(RedIn(Surface(first), CharX(first, 1), CharX(first, 3)), 0);
    // The word was added through the first edit, yet the second one has dropped its remembered
    // refusal as well and asked again when painted. The word moves from its unknown set to its
    // known set.
    EXPECT_EQ(RedIn(Surface(second), CharX(second, 5), CharX(second, 7)), 0);
    EXPECT_EQ(second->UnknownWords().count(QStringLiteral("wrng")), 0u);
    EXPECT_EQ(second->KnownWords().count(QStringLiteral("wrng")), 1u);
}

TEST_F(EditMenuTest, AWordTheCheckerCannotKeepIsExplained)
{
    checker.addError = QStringLiteral("the disk is full");
    std::vector<ModalRequest> boxes;
    // Stands in for the user: keeps a copy of each message box and closes it with OK, so the test
    // does not wait for input.
    ModalSeam::SetResponder([&](ModalRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    CJEdit* edit = MakeEdit(0, QStringLiteral("wrng"));
    Surface(edit);
    RightClick(edit, 1, CJEdit::kAddWordItem);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("spell_add_failed")));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("the disk is full")));
    // The failed addition leaves the word refused, so it is still underlined.
    EXPECT_GT(RedIn(Surface(edit), CharX(edit, 1), CharX(edit, 3)), 0);
}

TEST_F(EditMenuTest, AnEditMadeWhenFirstShownOffersTheSpellingItemsToo)
{
    auto* holder = new QWidget(&parent);
    holder->setGeometry(parent.rect());
    holder->hide();
    auto* edit = new CJEdit(holder);
    edit->deferEditor = 1;
    edit->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, QRect(10, 10, 380, 80), holder, 99);
    edit->SetWindowText(QStringLiteral("known wrng well"));
    holder->show();
    Pump();
    // The inner edit was made by the show alone; no call that makes it on demand has run so far.
    ASSERT_NE(edit->MadeEditor(), nullptr);
    Surface(edit);
    const SpellingItems items = ReadItems(RightClick(edit, 7, CJEdit::kSuggestionItem));
    EXPECT_EQ(items.suggestions, QStringList({"wrong", "wring"}));
    EXPECT_TRUE(items.addWord);
    EXPECT_GT(items.standardItems, 0);
    EXPECT_EQ(edit->GetWindowText(), QStringLiteral("known wrong well"));
    EXPECT_TRUE(edit->GetModify());
    delete holder;
}
