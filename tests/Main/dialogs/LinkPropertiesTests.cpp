// The link properties dialog, answered through the modal seam as a user
// would: the entry list and its part edits, adding and deleting entries, and
// the record's "links" read and written by the window.
#include "Main/dialogs/LinkPropertiesDialog.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QListWidget>
#include <functional>

namespace {

using Dialog = CLinkPropertiesDialog;
using Entries = Dialog::LinkEntries;
const QString kKind = QStringLiteral("IDD_MAIN_LINK_PROPERTIES");

// Each call builds a new list, so a test can change its dialog's entries and still compare them
// with an untouched copy.
Entries Three()
{
    return {{QStringLiteral("Home"), QStringLiteral("home"), QStringLiteral("1")},
            {QStringLiteral("News"), QStringLiteral("news"), QStringLiteral("2")},
            {QStringLiteral("Mail"), QStringLiteral("mail"), QStringLiteral("3")}};
}

// Gives null when the control is missing or is not a list. Lines then returns no lines, and
// ClickLine fails the test.
QListWidget* List(QDialog* d) { return qobject_cast<QListWidget*>(ModalSeam::Control(d, Dialog::kListId)); }

QStringList Lines(QDialog* d)
{
    QStringList lines;
    if (QListWidget* l = List(d))
        for (int i = 0; i < l->count(); ++i) lines << l->item(i)->text();
    return lines;
}

QString Text(QDialog* d, int id)
{
    auto* e = qobject_cast<QLineEdit*>(ModalSeam::Control(d, id));
    // The marker keeps a missing edit from passing for an empty one, which several checks expect.
    return e ? e->text() : QStringLiteral("<no edit>");
}

// A click on a line, as the user makes it.
void ClickLine(QDialog* d, int line)
{
    QListWidget* l = List(d);
    // A failed assertion leaves only this helper, and the test goes on without the click.
    ASSERT_TRUE(l);
    ASSERT_LT(line, l->count());
    // ClearAndSelect makes the line both current and the only selected one, as a plain click does.
    l->setCurrentRow(line, QItemSelectionModel::ClearAndSelect);
}

// Typing into an edit: every keystroke's change reaches the dialog.
void Type(QDialog* d, int id, const QString& text)
{
    auto* e = qobject_cast<QLineEdit*>(ModalSeam::Control(d, id));
    ASSERT_TRUE(e) << id;
    e->setFocus();
    // Clearing an edit that holds text reports an empty text first. Typing "press" over "news"
    // thus passes through "", "p", "pr" and so on, and the dialog has to cope with each step.
    e->clear();
    for (QChar c : text) e->insert(QString(c));
}

class LinkPropertiesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The responder refers to the arguments of a Run that has already returned, so it must not
        // stay set for a later dialog.
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
    }
    // Runs the dialog: act works on it while it is shown, then the button
    // it names is pressed; message boxes get `answer`.
    int Run(Dialog& dialog, std::function<int(Dialog&)> act, int answer = IDYES)
    {
        ModalSeam::SetResponder([&, answer](ModalRequest& r) {
            // Pressing Delete inside act opens a message box while the dialog is still running, so
            // this responder is entered a second time. The box is recorded and answered directly,
            // without calling act again.
            if (r.kind == u"message") {
                boxes << r;
                return answer;
            }
            EXPECT_EQ(r.kind, kKind);
            const int button = act(dialog);
            return ModalSeam::PressButton(r.dialog, button);
        });
        return dialog.DoModal();
    }
    // Message boxes in the order they appeared. Run only appends, so a test that runs several
    // dialogs clears the list itself.
    QList<ModalRequest> boxes;
};

}  // namespace

TEST_F(LinkPropertiesTest, AddingNamesTheEntryByItsNumberAndSelectsNothing)
{
    Dialog d;
    d.entries = {Three()[0], Three()[1]};
    EXPECT_EQ(Run(d,
                  [&](Dialog& dlg) {
                      // A line is selected on purpose: Add must not copy the shown parts of "News"
                      // into the new entry, and it must drop the selection.
                      ClickLine(&dlg, 1);
                      ModalSeam::PressButton(&dlg, Dialog::kAddId);
                      EXPECT_EQ(Lines(&dlg), QStringList({"Home", "News", "link 3"}));
                      EXPECT_EQ(dlg.SelectedLine(), -1);
                      // With no line selected, typing changes no entry.
                      Type(&dlg, Dialog::kPartCodeId, QStringLiteral("typed"));
                      Type(&dlg, Dialog::kPartNameId, QStringLiteral("typed"));
                      return int(IDOK);
                  }),
              IDOK);
    // The count is still three after OK: text left in the part edits makes no entry unless Add is
    // pressed.
    ASSERT_EQ(d.entries.size(), 3u);
    EXPECT_EQ(d.entries[0], Three()[0]);
    EXPECT_EQ(d.entries[1], Three()[1]);
    EXPECT_EQ(d.entries[2], (Dialog::LinkEntry{QStringLiteral("link 3"), QString(), QString()}));
}

// Name, code and sort typed before Add (no line selected) make the new entry;
// the edits are empty again for the next one.
TEST_F(LinkPropertiesTest, PartsTypedBeforeAddMakeTheNewEntry)
{
    Dialog d;
    d.entries = {Three()[0]};
    // Filled while the dialog is shown, between the two presses of Add, and compared after it has
    // closed.
    QStringList editsAfterAdd;
    EXPECT_EQ(Run(d,
                  [&](Dialog& dlg) {
                      Type(&dlg, Dialog::kPartNameId, QStringLiteral("Sources"));
                      Type(&dlg, Dialog::kPartCodeId, QStringLiteral("sources"));
                      Type(&dlg, Dialog::kPartSortId, QStringLiteral("5"));
                      ModalSeam::PressButton(&dlg, Dialog::kAddId);
                      for (int id : {Dialog::kPartNameId, Dialog::kPartCodeId, Dialog::kPartSortId})
                          editsAfterAdd << Text(&dlg, id);
                      // Only a code typed: the entry is named by its number.
                      Type(&dlg, Dialog::kPartCodeId, QStringLiteral("x"));
                      // Two entries exist by now, so the one without a name becomes "link 3". Its
                      // typed code is kept and its sort stays empty.
                      ModalSeam::PressButton(&dlg, Dialog::kAddId);
                      return int(IDOK);
                  }),
              IDOK);
    EXPECT_EQ(editsAfterAdd, (QStringList{QString(), QString(), QString()}));
    ASSERT_EQ(d.entries.size(), 3u);
    EXPECT_EQ(d.entries[1],
              (Dialog::LinkEntry{QStringLiteral("Sources"), QStringLiteral("sources"), QStringLiteral("5")}));
    EXPECT_EQ(d.entries[2], (Dialog::LinkEntry{QStringLiteral("link 3"), QStringLiteral("x"), QString()}));
}

TEST_F(LinkPropertiesTest, TheSelectedEntryShowsItsOwnPartsAndTakesEveryKeystroke)
{
    Dialog d;
    d.entries = Three();
    d.linkName = QStringLiteral("Top menu");
    Run(d, [&](Dialog& dlg) {
        // Each line shows its own parts; moving from line to line leaves
        // every entry as it was.
        for (int line : {0, 2, 1}) {
            SCOPED_TRACE(line);
            ClickLine(&dlg, line);
            EXPECT_EQ(Text(&dlg, Dialog::kPartNameId), Three()[size_t(line)].name);
            EXPECT_EQ(Text(&dlg, Dialog::kPartCodeId), Three()[size_t(line)].code);
            EXPECT_EQ(Text(&dlg, Dialog::kPartSortId), Three()[size_t(line)].sort);
            EXPECT_EQ(dlg.entries, Three());
        }
        // The code of the selected line changes at once; the line keeps its
        // place and stays selected.
        Type(&dlg, Dialog::kPartCodeId, QStringLiteral("press"));
        // The dialog's own entries are already changed here, before OK is pressed.
        EXPECT_EQ(dlg.entries[1].code, QStringLiteral("press"));
        EXPECT_EQ(dlg.SelectedLine(), 1);
        // A new name shows in the line.
        Type(&dlg, Dialog::kPartNameId, QStringLiteral("Press"));
        EXPECT_EQ(Lines(&dlg), QStringList({"Home", "Press", "Mail"}));
        EXPECT_EQ(dlg.SelectedLine(), 1);
        Type(&dlg, Dialog::kPartSortId, QStringLiteral("20"));
        // The link's own name, typed after the parts, stays typed.
        Type(&dlg, Dialog::kNameId, QStringLiteral("Bottom menu"));
        ClickLine(&dlg, 0);
        // Selecting another line refills the three part edits but must leave the edit with the
        // link's name alone.
        EXPECT_EQ(Text(&dlg, Dialog::kNameId), QStringLiteral("Bottom menu"));
        return int(IDOK);
    });
    Entries expected = Three();
    expected[1] = {QStringLiteral("Press"), QStringLiteral("press"), QStringLiteral("20")};
    EXPECT_EQ(d.entries, expected);
    EXPECT_EQ(d.linkName, QStringLiteral("Bottom menu"));
}

TEST_F(LinkPropertiesTest, DeletingAsksFirstAndSelectsTheLineBefore)
{
    // clang-format off
    struct Case { const char* name; int count; int line; int answer; QStringList left; int selected; };
    const Case cases[] = {
        {"first of three",   3, 0, IDYES, {"News", "Mail"}, 0},
        {"last of three",    3, 2, IDYES, {"Home", "News"}, 1},
        {"middle of three",  3, 1, IDYES, {"Home", "Mail"}, 0},
        {"the only one",     1, 0, IDYES, {},               -1},
        {"answered no",      3, 1, IDNO,  {"Home", "News", "Mail"}, 1},
        {"nothing selected", 3, -1, IDYES, {"Home", "News", "Mail"}, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        Dialog d;
        d.entries = Three();
        // Cuts the three entries down to the first count, so a count of 1 leaves only "Home".
        d.entries.resize(size_t(c.count));
        Run(
            d,
            [&](Dialog& dlg) {
                if (c.line >= 0) ClickLine(&dlg, c.line);
                ModalSeam::PressButton(&dlg, Dialog::kDeleteId);
                EXPECT_EQ(Lines(&dlg), c.left);
                EXPECT_EQ(dlg.SelectedLine(), c.selected);
                // The edits show the line now selected: typing goes on with it.
                if (c.selected >= 0) {
                    EXPECT_EQ(Text(&dlg, Dialog::kPartNameId), c.left[c.selected]);
                    Type(&dlg, Dialog::kPartCodeId, QStringLiteral("x"));
                    EXPECT_EQ(dlg.entries[size_t(c.selected)].code, QStringLiteral("x"));
                }
                return int(IDOK);
            },
            c.answer);
        // The question comes once, and only when a line is selected. This has to be a fatal check
        // because the first box is read below.
        ASSERT_EQ(boxes.size(), c.line >= 0 ? 1 : 0);
        if (!boxes.isEmpty()) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("delete_confirm"));
            EXPECT_EQ(boxes[0].caption, QStringLiteral("delete"));
            // The mask keeps only the bits that choose the buttons, so an icon or default button
            // in the style does not matter.
            EXPECT_EQ(boxes[0].style & MB_TYPEMASK, unsigned(MB_YESNO));
        }
        QStringList names;
        for (const Dialog::LinkEntry& e : d.entries) names << e.name;
        // The entries are compared as well as the lines, as the list shown and the stored data
        // must lose the same item.
        EXPECT_EQ(names, c.left);
    }
}

TEST_F(LinkPropertiesTest, CancelLeavesTheCallersMembersAlone)
{
    Dialog d;
    d.entries = Three();
    d.linkName = QStringLiteral("Top menu");
    EXPECT_EQ(Run(d,
                  [&](Dialog& dlg) {
                      Type(&dlg, Dialog::kNameId, QStringLiteral("changed"));
                      return int(IDCANCEL);
                  }),
              IDCANCEL);
    // Only the link's name is typed and checked here. The part edits behave differently, writing
    // into the entries with each keystroke.
    EXPECT_EQ(d.linkName, QStringLiteral("Top menu"));
}

TEST(LinkRecordTest, EntriesAreReadFromAnyChildAndWrittenBackInOrder)
{
    // clang-format off
    struct Case { const char* name; QString record; Entries entries; QString written; };
    // Reading takes the children of the first links element, whatever their names, and gives
    // missing parts as empty texts. Writing names each child "link" with all three parts, keeps
    // the element's place among its siblings, appends it if there was none and removes a second
    // one. Sort stays text, so "01" keeps its zero.
    const Case cases[] = {
        {"no links field",
         "<root><_name>L</_name></root>", {},
         "<root><_name>L</_name><links/></root>"},
        {"empty links",
         "<root><links/><_name>L</_name></root>", {},
         "<root><links/><_name>L</_name></root>"},
        {"any child name, missing parts empty",
         "<root><_name>L</_name><links><link><name>A</name><code>a</code><sort>2</sort></link>"
         "<entry><code>b</code></entry></links><_id>5</_id></root>",
         {{"A", "a", "2"}, {"", "b", ""}},
         "<root><_name>L</_name><links><link><name>A</name><code>a</code><sort>2</sort></link>"
         "<link><name/><code>b</code><sort/></link></links><_id>5</_id></root>"},
        {"texts with markup",
         "<root><links><link><name>&lt;b&gt; &amp; co</name><code>x\"y</code><sort>01</sort></link></links></root>",
         {{"<b> & co", "x\"y", "01"}},
         "<root><links><link><name>&lt;b&gt; &amp; co</name><code>x&quot;y</code><sort>01</sort></link></links></root>"},
        {"a second links goes",
         "<root><links><link><name>A</name></link></links><links><link><name>B</name></link></links></root>",
         {{"A", "", ""}},
         "<root><links><link><name>A</name><code/><sort/></link></links></root>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlElement record(c.record);
        const Entries read = Dialog::ReadEntries(record);
        EXPECT_EQ(read, c.entries);
        Dialog::WriteEntries(record, read);
        // The expected text is parsed and written out again, so both sides use the same form for
        // empty elements and the table may use the short one.
        EXPECT_EQ(record.ToString(), XmlElement(c.written).ToString());
        // Reading the written record again must give the same entries, so repeated saving changes
        // nothing more.
        EXPECT_EQ(Dialog::ReadEntries(record), c.entries);
    }
}
