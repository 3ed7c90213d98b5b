// The grid template editor and a folder's template list, run through the
// modal seam against the fake server (a session logged in as admin): what
// is read, what is written, and what the user is shown when the server
// refuses.
#include "Main/ErrorBox.h"
#include "tests/support/ShotReport.h"
#include "Main/lists/GridAssign.h"
#include "Main/lists/GridAssignDialog.h"
#include "Main/lists/GridHeaderDialog.h"
#include "Main/dialogs/ConflictBox.h"
#include "Main/dialogs/SheetSave.h"
#include "tests/Main/dialogs/LangTexts.h"
#include "tests/Main/lists/GridTemplateFixture.h"
#include "tests/Main/lists/ListTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace ListTesting;

namespace {

// Drives the grid template dialogs without a user. SetUp hands each modal request to Answer, which
// passes an editor or a template list to the callback a test has set; the checks run inside that
// callback, while the dialog is open, and its return value becomes the dialog's result. So a test
// fills the store and sets its callbacks first, then calls RunEditor or Main::RunGridAssign, and
// afterwards compares the store, the request log and the collected messages and errors.
class GridTemplateTest : public ListTest {
protected:
    // Runs after the base's set-up, so that Answer is the responder in place when the test body
    // starts. The lambda holds this, which means dialogs may run only while the test object lives.
    void SetUp() override
    {
        ListTest::SetUp();
        ModalSeam::SetResponder([this](ModalRequest& r) { return Answer(r); });
    }

    // Gives the result for one modal request. The conflict box is tried first, then plain
    // messages, then the dialogs by their class; whatever matches none of them is taken as agreed
    // with IDOK, so an unexpected dialog doesn't block a test, but leaves no trace in messages or
    // errors either.
    int Answer(ModalRequest& r)
    {
        if (int answer = 0; AnsweredConflict(r, answer)) return answer;
        if (r.kind == u"message") {
            // Text and caption are kept as one string, "text|caption", so that a test can compare
            // both at once or check just the text with startsWith("key|").
            messages << r.text + u'|' + r.caption;
            return messageAnswer;
        }
        // qobject_cast gives null for a null dialog as well as for another class, so a request
        // without a dialog falls through these three checks to the last return.
        if (auto* box = qobject_cast<CErrorBox*>(r.dialog)) {
            errors << box->Message() + u'|' + box->Details();
            return int(IDOK);
        }
        // A callback that was not set must not be called, since an empty std::function throws. The
        // dialog is then ended by its own Cancel button.
        if (auto* editor = qobject_cast<CGridHeaderDialog*>(r.dialog))
            return onEditor ? onEditor(*editor) : ModalSeam::PressButton(editor, IDCANCEL);
        if (auto* assign = qobject_cast<CGridAssign*>(r.dialog))
            return onAssign ? onAssign(*assign) : ModalSeam::PressButton(assign, IDCANCEL);
        return int(IDOK);
    }

    // A template of the store: id, the folder that lists it, its header text.
    void AddTemplate(int id, int folder, const QString& name, const QString& isDefault = QStringLiteral("0"),
                     const QString& header = GridFixture::kAnswered)
    {
        // Goes straight into the store and not through a server action. No "headerData" is set
        // here, so what StoredGrid later finds in that field was put there by a save.
        server.WithStore([&](TestServer::ServerStore& s) {
            XmlElement g;
            g.SetName(QStringLiteral("grid"));
            g.AddInt(QStringLiteral("id"), id);
            g.AddInt(QStringLiteral("parent"), folder);
            g.Add(QStringLiteral("default"), isDefault);
            g.Add(QStringLiteral("name"), name);
            g.Add(QStringLiteral("header"), header);
            s.Root().Child(QStringLiteral("grids")).AddChild(g);
        });
    }
    // Returns one field of a stored template as text. "<no grid>" means that no template has the
    // id, which is how a test tells a deleted template from one whose field is empty. The loop
    // doesn't stop at a match, so with a duplicate id the last one counts; every grid in the store
    // needs an "id" child, as it is read without a check.
    QString StoredGrid(int id, const char* field)
    {
        QString out = QStringLiteral("<no grid>");
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const XmlElement& g : s.Root().Child(QStringLiteral("grids")).children)
                if (g.Find(QStringLiteral("id"))->text.toInt() == id) out = g.ChildText(QString::fromLatin1(field));
        });
        return out;
    }
    // The template id a folder is assigned, read from its "grid" field. An assignment is sent as
    // "_grid_id" in a writeDocument request, so this checks what the server made of it and not
    // just what was sent.
    QString FolderGrid(int folder)
    {
        QString out = QStringLiteral("<no folder>");
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const XmlElement& f : s.Root().Child(QStringLiteral("folders")).children)
                if (f.Find(QStringLiteral("id"))->text.toInt() == folder) out = f.ChildText(u"grid");
        });
        return out;
    }
    // Counts the requests of one action since the log was last cleared. A refused request counts
    // too: a save that fails once and then succeeds gives 2.
    int Count(const QString& action) const
    {
        int n = 0;
        for (const TestServer::LoggedRequest& r : server.Log()) n += r.Action() == action;
        return n;
    }
    // The newest request of an action, or null if there was none. The pointer leads into the log
    // member, so it holds until the next call of Last, which replaces that copy.
    const TestServer::LoggedRequest* Last(const QString& action) const
    {
        // The copy has to outlive this call because a pointer into it is returned; a local one
        // would leave the caller with a dangling pointer. That is also why the member is mutable
        // in a const method.
        log = server.Log();
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->Action() == action) return &*it;
        return nullptr;
    }

    // Opens the editor directly, without the template list around it, and returns what onEditor
    // returned. Tests that expect an unchanged OK to send nothing pass the name the store holds,
    // because the name is part of what a save writes.
    int RunEditor(int gridId, int version, const QString& name = QStringLiteral("Prices"))
    {
        CGridHeaderDialog editor;
        editor.session = session;
        editor.gridId = gridId;
        editor.templateName = name;
        editor.page->serverVersion = version;
        return editor.DoModal();
    }

    // The page's controls, as the user reaches them.
    static CGridHeaderDlg& Page(CGridHeaderDialog& e) { return *e.page; }
    static QListWidget* Columns(CGridHeaderDialog& e) { return e.page->ColumnList(); }
    // Picks a predefined element by its index, 0 being the user's own column. As in Win32, where a
    // selection set from code sends no CBN_SELCHANGE, the page is given the notification by hand;
    // it is what makes the page act on the choice.
    static void ChooseElement(CGridHeaderDialog& e, int index)
    {
        e.page->Item<QComboBox>(CGridHeaderDlg::kElement)->setCurrentIndex(index);
        e.page->OnCommand(CGridHeaderDlg::kElement, CBN_SELCHANGE, nullptr);
    }
    // Works like ChooseElement: set the index, then notify the page. The tests use 1 for number
    // and 2 for datetime.
    static void ChooseType(CGridHeaderDialog& e, int index)
    {
        e.page->Item<QComboBox>(CGridHeaderDlg::kType)->setCurrentIndex(index);
        e.page->OnCommand(CGridHeaderDlg::kType, CBN_SELCHANGE, nullptr);
    }
    static bool Enabled(CGridHeaderDialog& e, int id) { return e.page->GetDlgItem(id)->isEnabled(); }
    // The titles as the list shows them. Names gives the same from the page's columns, and tests
    // compare the two because row i of the list has to stand for columns[i].
    static QStringList Titles(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    static QStringList Names(const CGridHeaderDlg& page)
    {
        QStringList out;
        for (const TemplateColumn& c : page.columns) out << c.name;
        return out;
    }
    // The selected rows in list order, whatever order they were selected in, so the result can be
    // compared with a fixed vector.
    static std::vector<int> Selected(QListWidget* list)
    {
        std::vector<int> out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) out.push_back(i);
        return out;
    }

    // Called each time an editor opens, so also again after a reload. Its return value is the
    // dialog's result, which is why the callbacks end with PressButton.
    std::function<int(CGridHeaderDialog&)> onEditor;
    std::function<int(CGridAssign&)> onAssign;
    // The answer to every plain message until a test changes it. With the default, a question such
    // as the one before deleting is agreed to.
    int messageAnswer = IDOK;
    // Messages and errors add up over the whole test, across several dialogs. Where a test
    // compares the complete list after each case, it clears the list first.
    QStringList messages;
    QStringList errors;
    // Backs the pointer that Last returns.
    mutable std::vector<TestServer::LoggedRequest> log;
};

// ---- the editor -------------------------------------------------------------

TEST_F(GridTemplateTest, ATemplateReadAndSavedUnchangedIsWrittenAsItCame)
{
    // Both versions are run because the text a save writes depends on the server's version, as
    // GridFixture::Written(version) shows. The ids are 40 + version, so 144 and 145, and the
    // second round doesn't meet the first round's template.
    for (int version : {104, 105}) {
        SCOPED_TRACE(version);
        AddTemplate(40 + version, 2, QStringLiteral("Old name"));
        QStringList seen;
        // OK with nothing changed sends nothing.
        onEditor = [&](CGridHeaderDialog& e) {
            seen = Titles(Columns(e));
            return ModalSeam::PressButton(&e, IDOK);
        };
        EXPECT_EQ(RunEditor(40 + version, version, QStringLiteral("Old name")), IDOK);
        EXPECT_EQ(seen, (QStringList{"Name", "Price", "Created", "Status", "Top", "Picture"}));
        // Holds in the second round too, although the first one saved a template: the log is
        // cleared below after that save, and nothing is written after the clearing.
        EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 0);
        // Renamed only: the columns go back as they came.
        onEditor = [&](CGridHeaderDialog& e) {
            e.SetDlgItemText(CGridHeaderDialog::kTemplateName, QStringLiteral("Prices"));
            return ModalSeam::PressButton(&e, IDOK);
        };
        EXPECT_EQ(RunEditor(40 + version, version, QStringLiteral("Old name")), IDOK);
        // Changing the name alone sends the whole template, so this compares every column with the
        // expected text and would show a field lost between reading and writing.
        EXPECT_EQ(StoredGrid(40 + version, "headerData"), GridFixture::Written(version));
        EXPECT_EQ(Last(QStringLiteral("writeGridHeaderData"))->Value(QStringLiteral("id")),
                  QString::number(40 + version));
        // What the server keeps reads back into the same template: nothing to send.
        server.ClearLog();
        onEditor = [&](CGridHeaderDialog& e) { return ModalSeam::PressButton(&e, IDOK); };
        // Uses RunEditor's default name "Prices", which is the stored name since the save above.
        // The editor now reads what that save left in the store, so the check covers a full round
        // of writing and reading.
        EXPECT_EQ(RunEditor(40 + version, version), IDOK);
        EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 0);
        EXPECT_EQ(StoredGrid(40 + version, "headerData"), GridFixture::Written(version));
        EXPECT_EQ(StoredGrid(40 + version, "name"), QStringLiteral("Prices"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A column whose row carries no "data" (an older server's, or one made by
// hand) is neither refused nor written back empty: it keeps the field the
// server fills it from.
TEST_F(GridTemplateTest, AColumnWithoutDataIsSavedWithTheFieldItShows)
{
    // Takes the "data" of the Top column away and leaves "fieldname" as the one hint of where its
    // values come from. The added "align" shows below whether the rest of the row is kept.
    QString header = GridFixture::kAnswered;
    header.replace(QStringLiteral("<row><desc>Top</desc><data>&lt;#top#&gt;</data>"),
                   QStringLiteral("<row><desc>Top</desc><fieldname>top</fieldname><align>center</align>"));
    AddTemplate(40, 2, QStringLiteral("Prices"), QStringLiteral("0"), header);
    onEditor = [&](CGridHeaderDialog& e) {
        // Row 4 is Top, counted from 0. The page has made "<#top#>" from the field name "top", so
        // the user sees an expression and not an empty box.
        Columns(e)->setCurrentRow(4);
        EXPECT_EQ(Page(e).GetDlgItemText(CGridHeaderDlg::kData), QStringLiteral("<#top#>"));
        // The edit is made in another column on purpose. It gives OK something to write, while Top
        // goes back exactly as the editor read it.
        Columns(e)->setCurrentRow(1);
        Page(e).SetDlgItemText(CGridHeaderDlg::kName, QStringLiteral("Price, net"));
        return ModalSeam::PressButton(&e, IDOK);
    };
    EXPECT_EQ(RunEditor(40, 105), IDOK);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 1);
    const XmlElement stored(StoredGrid(40, "headerData"));
    const XmlElement& rows = *stored.Find(QStringLiteral("header"));
    QStringList written;
    // The header element may hold children other than rows, so these are skipped by name.
    for (const XmlElement& row : rows.children)
        if (row.name == u"row")
            written << row.ChildText("desc") + u'=' + row.ChildText("data") + u'|' + row.ChildText("align");
    // Only the second title differs from the fixture. Top is written with the expression built
    // from its field name and still has its alignment "center".
    EXPECT_EQ(written, (QStringList{"Name=<#_name#>|", "Price, net=<#price#>|", "Created=<#_create_time#>|",
                                    "Status=<#_status#>|", "Top=<#top#>|center", "Picture=<# _image#>|"}));

    // Unchanged, the template that holds it is left alone: OK sends nothing.
    AddTemplate(41, 2, QStringLiteral("Prices"), QStringLiteral("0"), header);
    // The save of template 40 is in the log, so without clearing it the count of 0 below could not
    // hold.
    server.ClearLog();
    onEditor = [&](CGridHeaderDialog& e) { return ModalSeam::PressButton(&e, IDOK); };
    EXPECT_EQ(RunEditor(41, 105), IDOK);
    EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 0);
    EXPECT_TRUE(messages.isEmpty());
}

// The demo's templates as the seed holds them: an OK with nothing changed
// sends nothing, and an edited template keeps every column's alignment,
// sort and hidden mark, so the folder's list looks as before but for the edit.
TEST_F(GridTemplateTest, TheSeedsTemplatesKeepAlignmentAndSortThroughAnEdit)
{
    // Reads a stored template's columns as strings of six fields,
    // "desc|data|align|sort|hidden|width". The title comes first so that the test can take it off
    // with section(0, 0) and keep the rest with section(1).
    const auto columnsOf = [&](int id) {
        QStringList out;
        server.WithStore([&](TestServer::ServerStore& s) {
            for (const XmlElement& g : s.Root().Child(QStringLiteral("grids")).children)
                if (g.ChildText("id").toInt() == id)
                    for (const XmlElement& row : g.Find(QStringLiteral("columns"))->children)
                        out << row.ChildText("desc") + u'|' + row.ChildText("data") + u'|' + row.ChildText("align") +
                                   u'|' + row.ChildText("sort") + u'|' + row.ChildText("hidden") + u'|' +
                                   row.ChildText("width");
        });
        return out;
    };
    for (int id : {30, 31, 33, 34, 35, 900}) {
        SCOPED_TRACE(id);
        const QStringList before = columnsOf(id);
        ASSERT_FALSE(before.isEmpty());
        // Cleared once for each template. The unchanged OK has to leave the count at 0, and the
        // rename after it brings it to 1 without another clearing.
        server.ClearLog();
        QStringList shown;
        onEditor = [&](CGridHeaderDialog& e) {
            shown = Titles(Columns(e));
            return ModalSeam::PressButton(&e, IDOK);
        };
        EXPECT_EQ(RunEditor(id, 106, StoredGrid(id, "name")), IDOK);
        EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 0) << "an unchanged OK sends nothing";
        QStringList titles;
        for (const QString& c : before) titles << c.section(u'|', 0, 0);
        // Checks the editor's reading on its own: if a column were dropped on opening, the
        // unchanged OK would still send nothing and the store would look right.
        EXPECT_EQ(shown, titles);
        EXPECT_EQ(columnsOf(id), before);

        // The first column renamed: only its title changes.
        onEditor = [&](CGridHeaderDialog& e) {
            Columns(e)->setCurrentRow(0);
            Page(e).SetDlgItemText(CGridHeaderDlg::kName, QStringLiteral("Number"));
            return ModalSeam::PressButton(&e, IDOK);
        };
        EXPECT_EQ(RunEditor(id, 106, StoredGrid(id, "name")), IDOK);
        EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 1);
        QStringList expected = before;
        // Replaces just the first of the six fields. A column "A|<#a#>|center|..." is expected as
        // "Number|<#a#>|center|...", so a lost alignment, sort or hidden mark fails the comparison
        // below.
        expected[0] = QStringLiteral("Number|") + expected[0].section(u'|', 1);
        EXPECT_EQ(columnsOf(id), expected);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(GridTemplateTest, ACustomColumnGetsItsOwnBackAfterAPredefinedElement)
{
    AddTemplate(40, 2, QStringLiteral("T"));
    onEditor = [&](CGridHeaderDialog& e) {
        CGridHeaderDlg& page = Page(e);
        Columns(e)->setCurrentRow(1);  // Price: custom, number, "%.2f"
        EXPECT_EQ(page.currentColumn, 1);
        // A copy and not a reference, because choosing an element overwrites columns[1] in place
        // and the old value is needed for the comparison further down.
        const TemplateColumn before = page.columns[1];
        EXPECT_TRUE(Enabled(e, CGridHeaderDlg::kData));
        EXPECT_FALSE(Enabled(e, CGridHeaderDlg::kContent)) << "a number has no format to edit";

        // A predefined element brings its own title, expression and type. Expression and type are
        // then fixed and their controls off, while the title may still be changed.
        ChooseElement(e, 1);  // "ID"
        EXPECT_EQ(page.columns[1].name, QStringLiteral("ID"));
        EXPECT_EQ(page.columns[1].data, QStringLiteral("<#_id#>"));
        EXPECT_EQ(page.columns[1].predef, QStringLiteral("_id"));
        EXPECT_EQ(page.columns[1].type, QStringLiteral("text"));
        EXPECT_EQ(Columns(e)->item(1)->text(), QStringLiteral("ID"));
        EXPECT_EQ(page.GetDlgItemText(CGridHeaderDlg::kName), QStringLiteral("ID"));
        EXPECT_FALSE(Enabled(e, CGridHeaderDlg::kData));
        EXPECT_FALSE(Enabled(e, CGridHeaderDlg::kType));
        EXPECT_TRUE(Enabled(e, CGridHeaderDlg::kName));

        ChooseElement(e, 0);  // "user"
        // Compares the whole column, so the values set aside while "ID" was chosen must be back in
        // every field, and not merely in those the controls show.
        EXPECT_EQ(page.columns[1], before);
        EXPECT_EQ(Columns(e)->item(1)->text(), QStringLiteral("Price"));
        EXPECT_EQ(page.GetDlgItemText(CGridHeaderDlg::kData), QStringLiteral("<#price#>"));
        EXPECT_EQ(page.Item<QComboBox>(CGridHeaderDlg::kType)->currentIndex(), 1) << "number";
        EXPECT_TRUE(Enabled(e, CGridHeaderDlg::kData));
        EXPECT_TRUE(Enabled(e, CGridHeaderDlg::kType));

        // A datetime column offers its format, labelled as one.
        ChooseType(e, 2);
        // The format box depends on the type: it was off for the number and is on for a datetime.
        // The type change has to reach the column as well as the controls.
        EXPECT_EQ(page.columns[1].type, QStringLiteral("datetime"));
        EXPECT_TRUE(Enabled(e, CGridHeaderDlg::kContent));
        EXPECT_EQ(page.GetDlgItemText(CGridHeaderDlg::kContentLabel),
                  QStringLiteral("grid_list_template_column_timeformat"));
        return ModalSeam::PressButton(&e, IDCANCEL);
    };
    EXPECT_EQ(RunEditor(40, 105), IDCANCEL);
    EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 0) << "Cancel writes nothing";
}

TEST_F(GridTemplateTest, EditsGoIntoTheCurrentColumn)
{
    AddTemplate(40, 2, QStringLiteral("T"));
    onEditor = [&](CGridHeaderDialog& e) {
        CGridHeaderDlg& page = Page(e);
        Columns(e)->setCurrentRow(3);  // Status: custom select
        struct Case {
            // One control, the text put into it, and the column member that must follow. The
            // custom member is the copy a user's own column gets back after a predefined element;
            // where it is null, no such copy is checked.
            int id;
            const char* text;
            QString TemplateColumn::*field;
            QString TemplateColumn::*custom;
        };
        // clang-format off
        const Case cases[] = {
            {CGridHeaderDlg::kName,            "State",  &TemplateColumn::name,            &TemplateColumn::customName},
            {CGridHeaderDlg::kData,            "<#st#>", &TemplateColumn::data,            &TemplateColumn::customData},
            {CGridHeaderDlg::kContent,         "1:A",    &TemplateColumn::format,          &TemplateColumn::customFormat},
            {CGridHeaderDlg::kHint,            "h",      &TemplateColumn::hint,            nullptr},
            {CGridHeaderDlg::kTextColor,       "red",    &TemplateColumn::textColor,       nullptr},
            {CGridHeaderDlg::kBackgroundColor, "blue",   &TemplateColumn::backgroundColor, nullptr},
            {CGridHeaderDlg::kTextStyle,       "italic", &TemplateColumn::textStyle,       nullptr},
        };
        // clang-format on
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            const QString text = QString::fromUtf8(c.text);
            // Item gives null when the control isn't of the asked class, which tells the
            // multi-line boxes from the single-line ones. The two need different setters.
            if (auto* multi = page.Item<QPlainTextEdit>(c.id))
                multi->setPlainText(text);
            else
                page.SetDlgItemText(c.id, text);
            // No notification is sent by hand here: the change of the text itself must be enough
            // for the page to store it.
            EXPECT_EQ(page.columns[3].*c.field, text);
            if (c.custom) {
                EXPECT_EQ(page.columns[3].*c.custom, text);
            }
        }
        // The list follows the title while it is edited, and rewriting the row's text must not
        // disturb the selection, since the selection decides which column the editors work on.
        EXPECT_EQ(Columns(e)->item(3)->text(), QStringLiteral("State"));
        EXPECT_EQ(Selected(Columns(e)), std::vector<int>{3});
        page.Item<QCheckBox>(CGridHeaderDlg::kAllowEdit)->click();
        EXPECT_EQ(page.columns[3].allowEdit, 1);
        // Moving to another column fills the editors without touching either column.
        Columns(e)->setCurrentRow(0);
        // Filling the editors for column 0 changes their text, just as typing does. If the page
        // took that for an edit, the name of one column would end up in the other.
        EXPECT_EQ(page.columns[3].name, QStringLiteral("State"));
        EXPECT_EQ(page.columns[0].name, QStringLiteral("Name"));
        EXPECT_EQ(page.GetDlgItemText(CGridHeaderDlg::kName), QStringLiteral("Name"));
        return ModalSeam::PressButton(&e, IDOK);
    };
    EXPECT_EQ(RunEditor(40, 105), IDOK);
    const QString written = StoredGrid(40, "headerData");
    // Shows how the edited values are laid out for version 105: the expression "<#st#>" becomes
    // the field name "st", allowEdit 1 becomes readonly 0, and the format "1:A" goes into script.
    EXPECT_TRUE(
        written.contains(QStringLiteral("<desc>State</desc><predef>custom</predef><type>select</type>"
                                        "<fieldname>st</fieldname><readonly>0</readonly>"
                                        "<script>1:A</script><hint>h</hint>")))
        << written.toStdString();
    // The element is named by the column's position counted from 0, so Status, the fourth column,
    // is c3. The colours and the style are written as its attributes.
    EXPECT_TRUE(written.contains(QStringLiteral("<c3 color=\"red\" bgcolor=\"blue\" style=\"italic\" hint=\"h\">")));
}

TEST_F(GridTemplateTest, WithTwoColumnsSelectedTheEditorsAreOffAndNothingMoves)
{
    AddTemplate(40, 2, QStringLiteral("T"));
    onEditor = [&](CGridHeaderDialog& e) {
        QListWidget* list = Columns(e);
        list->setCurrentRow(1);
        // Adds a second row to the selection that setCurrentRow made. The editors show one
        // column's values, so with two selected they have no single column to write to.
        list->item(2)->setSelected(true);
        for (int id : {CGridHeaderDlg::kData, CGridHeaderDlg::kName, CGridHeaderDlg::kContent, CGridHeaderDlg::kType,
                       CGridHeaderDlg::kElement}) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(Enabled(e, id));
        }
        const QStringList before = Names(Page(e));
        // The buttons are pressed all the same, to see that their handlers leave the columns, the
        // list and the selection alone and don't move just the current one of the two.
        for (int id : {CGridHeaderDlg::kUp, CGridHeaderDlg::kDown}) {
            SCOPED_TRACE(id);
            ModalSeam::PressButton(e.page.get(), id);
            EXPECT_EQ(Names(Page(e)), before);
            EXPECT_EQ(Titles(list), before);
            EXPECT_EQ(Selected(list), (std::vector<int>{1, 2}));
        }
        return ModalSeam::PressButton(&e, IDCANCEL);
    };
    RunEditor(40, 105);
}

TEST_F(GridTemplateTest, UpAndDownMoveTheOneSelectedColumn)
{
    AddTemplate(40, 2, QStringLiteral("T"));
    onEditor = [&](CGridHeaderDialog& e) {
        QListWidget* list = Columns(e);
        // The cases build on each other: each starts from the order the one before it left.
        // Created goes up from 2 to 1, then down from 1 to 2, which restores the start, and then
        // Top goes from 4 to 5. Another case has to fit into that chain.
        struct Case {
            int select;
            int button;
            int selectedAfter;
            QStringList order;
        };
        const QStringList start{"Name", "Price", "Created", "Status", "Top", "Picture"};
        // clang-format off
        const std::vector<Case> cases = {
            {0, CGridHeaderDlg::kUp,   0, start},  // the first cannot go up
            {5, CGridHeaderDlg::kDown, 5, start},  // the last cannot go down
            {2, CGridHeaderDlg::kUp,   1, {"Name", "Created", "Price", "Status", "Top", "Picture"}},
            {1, CGridHeaderDlg::kDown, 2, start},
            {4, CGridHeaderDlg::kDown, 5, {"Name", "Price", "Created", "Status", "Picture", "Top"}},
        };
        // clang-format on
        for (const Case& c : cases) {
            SCOPED_TRACE(c.select);
            // ClearAndSelect makes sure that exactly this row is selected; a row left over from
            // the case before would make two, and then nothing moves.
            list->setCurrentRow(c.select, QItemSelectionModel::ClearAndSelect);
            ModalSeam::PressButton(e.page.get(), c.button);
            EXPECT_EQ(Names(Page(e)), c.order);
            EXPECT_EQ(Titles(list), c.order);
            EXPECT_EQ(Selected(list), std::vector<int>{c.selectedAfter});
            // The selection, the current column and the editors must all go with the moved column.
            // If currentColumn stayed behind, the next edit would go into its neighbour.
            EXPECT_EQ(Page(e).currentColumn, c.selectedAfter);
            EXPECT_EQ(Page(e).GetDlgItemText(CGridHeaderDlg::kName), c.order[c.selectedAfter]);
        }
        return ModalSeam::PressButton(&e, IDOK);
    };
    EXPECT_EQ(RunEditor(40, 105), IDOK);
    // The cell names are given by position when writing: Top moved from index 4 to 5 and is saved
    // as c5, with its own expression.
    EXPECT_TRUE(StoredGrid(40, "headerData").contains(QStringLiteral("<name>c5</name><data>&lt;#top#&gt;</data>")));
}

TEST_F(GridTemplateTest, AddNamesTheNewColumnWithTheTranslatedKeyAndItsNumber)
{
    // Has to be set before the editor opens and Add asks for the text. A word other than the key
    // proves that the name is the translation and not the key itself.
    system->translations[QStringLiteral("grid_list_template_column_element")] = QStringLiteral("Колонка");
    AddTemplate(40, 2, QStringLiteral("T"), QStringLiteral("0"),
                QStringLiteral("<root><row><desc>A</desc></row><row><desc>B</desc></row></root>"));
    onEditor = [&](CGridHeaderDialog& e) {
        QListWidget* list = Columns(e);
        // Selects both columns first, so that the check for "alone" below proves that Add drops an
        // earlier selection.
        list->setCurrentRow(0);
        list->item(1)->setSelected(true);
        ModalSeam::PressButton(e.page.get(), CGridHeaderDlg::kAdd);
        const TemplateColumn& added = Page(e).columns.back();
        // Two columns exist, so the new one gets number 3.
        EXPECT_EQ(added.name, QStringLiteral("Колонка 3"));
        EXPECT_EQ(added.predef, QStringLiteral("custom"));
        EXPECT_EQ(added.type, QStringLiteral("text"));
        EXPECT_EQ(added.width, QStringLiteral("80"));
        EXPECT_EQ(added.allowEdit, 0);
        EXPECT_EQ(Titles(list).last(), QStringLiteral("Колонка 3"));
        EXPECT_EQ(Selected(list), std::vector<int>{2}) << "alone";
        EXPECT_TRUE(Enabled(e, CGridHeaderDlg::kData));
        EXPECT_EQ(Page(e).GetDlgItemText(CGridHeaderDlg::kName), QStringLiteral("Колонка 3"));

        // A list that no longer matches the columns takes nothing more.
        list->addItem(QStringLiteral("stray"));
        // The list now has four rows for three columns. Row numbers no longer match column
        // indices, so Add refuses with a message, and the number of columns stays at 3.
        ModalSeam::PressButton(e.page.get(), CGridHeaderDlg::kAdd);
        EXPECT_EQ(Page(e).columns.size(), 3u);
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.value(0).startsWith(QStringLiteral("grid_list_template_error_open|")));
        return ModalSeam::PressButton(&e, IDCANCEL);
    };
    RunEditor(40, 105);
}

TEST_F(GridTemplateTest, DeleteAsksFirstAndRemovesEverySelectedColumn)
{
    AddTemplate(40, 2, QStringLiteral("T"));
    onEditor = [&](CGridHeaderDialog& e) {
        QListWidget* list = Columns(e);
        list->setCurrentRow(1);
        list->item(2)->setSelected(true);

        messageAnswer = IDCANCEL;
        ModalSeam::PressButton(e.page.get(), CGridHeaderDlg::kDelete);
        // The question comes as "text|caption". It is asked once for the whole selection and not
        // once for each column.
        EXPECT_EQ(messages, QStringList{"grid_list_template_column_elements_delete_confirm|"
                                        "grid_list_template_column_elements_delete"});
        EXPECT_EQ(Page(e).columns.size(), 6u) << "Cancel keeps them";

        messageAnswer = IDOK;
        ModalSeam::PressButton(e.page.get(), CGridHeaderDlg::kDelete);
        // Both rows go in one step. Removing index 1 moves the later columns down, so a wrong
        // order of removal would take Status instead of Created.
        EXPECT_EQ(Names(Page(e)), (QStringList{"Name", "Status", "Top", "Picture"}));
        EXPECT_EQ(Titles(list), Names(Page(e)));
        // Rows 1 and 2 are gone, and Status, which was at 3, now stands at 1 and is selected. The
        // editors have to show it too, or they would still hold the values of a deleted column.
        EXPECT_EQ(Selected(list), std::vector<int>{1}) << "where the first removed one stood";
        EXPECT_EQ(Page(e).GetDlgItemText(CGridHeaderDlg::kName), QStringLiteral("Status"));

        // The last column gone, the one before it is selected.
        list->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);
        // Picture is at index 3 of four. With three columns left that index is past the end, so
        // the selection goes to 2. messageAnswer is still IDOK, so the question is agreed to.
        ModalSeam::PressButton(e.page.get(), CGridHeaderDlg::kDelete);
        EXPECT_EQ(Names(Page(e)), (QStringList{"Name", "Status", "Top"}));
        EXPECT_EQ(Selected(list), std::vector<int>{2});
        return ModalSeam::PressButton(&e, IDOK);
    };
    EXPECT_EQ(RunEditor(40, 105), IDOK);
    EXPECT_FALSE(StoredGrid(40, "headerData").contains(QStringLiteral("<desc>Price</desc>")));
}

TEST_F(GridTemplateTest, TheFiltersTabShowsTheScriptAndTheFilterListNever)
{
    AddTemplate(40, 2, QStringLiteral("T"));
    onEditor = [&](CGridHeaderDialog& e) {
        CGridHeaderDlg& page = Page(e);
        // Asks isHidden and not isVisible, because the dialog isn't shown in this test: isVisible
        // would be false for every control, while isHidden tells whether the control itself was
        // hidden.
        auto shown = [&](int id) { return !page.GetDlgItem(id)->isHidden(); };
        EXPECT_TRUE(shown(CGridHeaderDlg::kColumns));
        EXPECT_FALSE(shown(CGridHeaderDlg::kGridFilterScript));
        // Sets the tab from code and then passes on TCN_SELCHANGE by hand, as with the combo boxes
        // above; the page switches its controls on the notification.
        e.tabs.SetCurSel(1);
        e.OnCommand(CGridHeaderDialog::kTabs, TCN_SELCHANGE, nullptr);
        EXPECT_FALSE(shown(CGridHeaderDlg::kColumns));
        EXPECT_TRUE(shown(CGridHeaderDlg::kGridFilterScript));
        for (int id : {CGridHeaderDlg::kPropertiesPanel, CGridHeaderDlg::kFiltersPanel,
                       CGridHeaderDlg::kFilterListPanel, CGridHeaderDlg::kFilterList, CGridHeaderDlg::kFilterScript}) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(shown(id));
        }
        // The script's panel starts where the properties panel did.
        EXPECT_LT(page.GetDlgItem(CGridHeaderDlg::kGridFilterScript)->x(), page.width() / 2);
        auto* script = page.Item<QPlainTextEdit>(CGridHeaderDlg::kGridFilterScript);
        EXPECT_EQ(script->toPlainText(), QStringLiteral("<b>f</b>"));
        script->setPlainText(QStringLiteral("<i>g</i>"));
        return ModalSeam::PressButton(&e, IDOK);
    };
    EXPECT_EQ(RunEditor(40, 105), IDOK);
    const QString written = StoredGrid(40, "headerData");
    // The script is markup itself, so it is stored escaped inside the filter element. Unescaped it
    // would be read back as child elements and not as text.
    EXPECT_TRUE(written.contains(QStringLiteral("<filter>&lt;i&gt;g&lt;/i&gt;</filter>")));
    EXPECT_TRUE(written.contains(QStringLiteral("<filter><name>Drafts</name><data>_status=1 &amp;&amp; x&lt;2</data>")))
        << "the named filters pass through";
}

TEST_F(GridTemplateTest, TheFolderListShowsTheWrittenTemplatesColumns)
{
    AddTemplate(40, 5, QStringLiteral("T"));
    // Points folder 5 at the template, as the list's columns are taken from the template in the
    // folder's "grid" field and not from the template's parent.
    server.WithStore([](TestServer::ServerStore& s) {
        for (XmlElement& f : s.Root().Child(QStringLiteral("folders")).children)
            if (f.Find(QStringLiteral("id"))->text == u"5") f.Set(QStringLiteral("grid"), QStringLiteral("40"));
    });
    onEditor = [&](CGridHeaderDialog& e) {
        e.SetDlgItemText(CGridHeaderDialog::kTemplateName, QStringLiteral("Prices, renamed"));  // a change to write
        return ModalSeam::PressButton(&e, IDOK);
    };
    ASSERT_EQ(RunEditor(40, 105), IDOK);
    // The same string carries the question and the answer: payload points to it in both
    // structures, and after the call it holds the server's reply, which is parsed below.
    QString text = QStringLiteral("<root><limit>0,1</limit></root>");
    DataStruct ask = MakeCommand(u"ReadGrid");
    ask.value = 5;
    ask.payload = &text;
    DataStruct reply = ask;
    // Two results are checked. The 1 returned by BusSend says that the session took the command,
    // while reply.value says whether the reading worked; if not, the text is printed.
    ASSERT_EQ(HostBus::BusSend(session, &ask, &reply), 1);
    ASSERT_EQ(reply.value, 1) << text.toStdString();
    const XmlElement answer(text);
    QStringList titles;
    for (const XmlElement& row : answer.Find(QStringLiteral("header"))->children)
        if (row.name == u"row") titles << row.Find(QStringLiteral("desc"))->text;
    EXPECT_EQ(titles, (QStringList{"Name", "Price", "Created", "Status", "Top", "Picture"}));
    const XmlElement* first = answer.Find(QStringLiteral("data"))->Find(QStringLiteral("row"));
    ASSERT_NE(first, nullptr);
    // Each cell comes from its expression's field; "<# _image#>" names none.
    EXPECT_FALSE(first->Find(QStringLiteral("c0"))->text.isEmpty()) << "the name";
    // Cells are named by column position, c0 to c5 here. Name and Price must have values, which
    // shows that the saved expressions still lead to the folder's fields.
    EXPECT_FALSE(first->Find(QStringLiteral("c1"))->text.isEmpty()) << "the price";
    EXPECT_TRUE(first->Find(QStringLiteral("c5"))->text.isEmpty());
}

TEST_F(GridTemplateTest, EnterInAFieldSavesUnderTheShownNameAndKeepsTheEditorOpen)
{
    AddTemplate(40, 2, QStringLiteral("T"));
    bool stillOpen = false;
    onEditor = [&](CGridHeaderDialog& e) {
        // The window must really be shown here: stillOpen is taken from isVisible, which would be
        // false for a dialog that was never shown, whatever Enter did.
        e.show();
        e.SetDlgItemText(CGridHeaderDialog::kTemplateName, QStringLiteral("Renamed"));
        auto* title = Page(e).Item<QLineEdit>(CGridHeaderDlg::kName);
        title->setFocus();
        QTest::keyClick(title, Qt::Key_Return);
        // Read before hide, which would make it false in any case. Enter saves and leaves the
        // window open, unlike the OK button, which ends the dialog.
        stillOpen = e.isVisible();
        e.hide();
        return ModalSeam::PressButton(&e, IDCANCEL);
    };
    EXPECT_EQ(RunEditor(40, 105, QStringLiteral("Prices")), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 1);
    EXPECT_EQ(StoredGrid(40, "name"), QStringLiteral("Renamed"));
}

// ---- two sessions on one template -------------------------------------------

// Two people edit the same template, the second at another machine (A): A
// saves while this editor (B) is open, then B saves. B's save reads the
// template again and writes only the parts B changed (the columns, the
// filter script) over A's copy: A's change to another part stays. Where A
// changed the same part to something else, B is told in the box, which names
// the part with both versions, and nothing goes over A's change unless B
// chooses Overwrite; Cancel keeps the editor open with B's edits; Reload
// (once B agreed) opens the editor anew over A's template.
TEST_F(GridTemplateTest, TwoEditorsOnOneTemplateKeepBothChangesAndTheSecondIsAskedWhereBothChangedAPart)
{
    // What one side changes. Title0 and Title1 are different titles but belong to one part, the
    // columns, so changing one on each side still brings up the box. The filter script is a part
    // of its own and can be merged with a change of the columns.
    enum Part { None, Script, Title0, Title1 };
    struct Case {
        const char* what;
        Part theirs;                  // what A changed
        Part mine;                    // what B changed
        int answer;                   // B's answer to the box
        const char* box;              // what the box said; empty: no box
        const char *title0, *script;  // stored once B is done
        int writes;                   // B's writes
    };
    using B = CConflictBox;
    const char* kScript = "<b>f</b>";  // the fixture's filter script
    // clang-format off
    const Case cases[] = {
        {"A the filter script, B a title: both stay",  Script, Title0, IDCANCEL,     "",                                  "Mine",   "theirs", 1},
        {"A a title, B the filter script: both stay",  Title0, Script, IDCANCEL,     "",                                  "Theirs", "mine",   1},
        {"both the same title: B cancels",             Title0, Title0, IDCANCEL,     "columns=Theirs, Price, Created, Status, Top, Picture>Mine, Price, Created, Status, Top, Picture", "Theirs", kScript,  0},
        {"both the same title: B overwrites",          Title0, Title0, B::kOverwrite, "columns=Theirs, Price, Created, Status, Top, Picture>Mine, Price, Created, Status, Top, Picture", "Mine",   kScript,  1},
        {"both the same title: B reloads",             Title0, Title0, B::kReload,   "columns=Theirs, Price, Created, Status, Top, Picture>Mine, Price, Created, Status, Top, Picture", "Theirs", kScript,  0},
        {"both the columns, other titles: B is asked", Title1, Title0, IDCANCEL,     "columns=Name, Theirs, Created, Status, Top, Picture>Mine, Price, Created, Status, Top, Picture",  "Name",   kScript,  0},
        {"both the filter script: B overwrites",       Script, Script, B::kOverwrite, "filter=theirs>mine",               "Name",   "mine",   1},
        {"nothing changed meanwhile",                  None,   Title0, IDCANCEL,     "",                                  "Mine",   kScript,  1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes all templates, so each case starts with a fresh template 40 and not with the one
        // the case before has changed.
        server.WithStore([](TestServer::ServerStore& s) { s.Root().Child(QStringLiteral("grids")).children.clear(); });
        AddTemplate(40, 2, QStringLiteral("Prices"), QStringLiteral("1"));
        conflictBoxes.clear();
        errors.clear();
        conflictAnswer = c.answer;
        int opened = 0, writes = 0;
        // Makes the same kind of change for A and for B. The script gets the value in lower case,
        // so "Theirs" is stored as a title and "theirs" as a script, which is how the table's
        // expected values are written.
        const auto change = [](std::vector<TemplateColumn>& columns, QString& script, Part part, const char* value) {
            if (part == Script) script = QString::fromLatin1(value).toLower();
            if (part == Title0) columns[0].name = QString::fromLatin1(value);
            if (part == Title1) columns[1].name = QString::fromLatin1(value);
        };
        onEditor = [&](CGridHeaderDialog& e) {
            // A second opening happens only after Reload. It has to be cancelled here: going on
            // would make A's change and B's edits once more and bring up the box again.
            if (++opened > 1) {
                // Anew after Reload: A's template, B's edits gone.
                EXPECT_EQ(Page(e).columns[0].name, QStringLiteral("Theirs"));
                return ModalSeam::PressButton(&e, IDCANCEL);
            }
            if (c.theirs != None) {
                // A starts from the same header that B has read, so the saved template differs
                // from B's starting point in the changed part alone.
                GridTemplateData a = GridTemplate::Read(GridFixture::kAnswered);
                change(a.columns, a.filterScript, c.theirs, "Theirs");
                const QString key = server.OpenSessionFor(QStringLiteral("admin"));
                // Sent in a session of its own while B's editor is already open. The order
                // matters: had A saved before B read the template, B would have started from A's
                // version and there would be no conflict.
                server.Act(key, QStringLiteral("writeGridHeaderData"), {{QStringLiteral("id"), QStringLiteral("40")}},
                           GridTemplate::Write(a, QStringLiteral("Prices"), 105).toUtf8());
            }
            QString script = Page(e).gridFilterScript;
            change(Page(e).columns, script, c.mine, "Mine");
            // The script goes in through its control, as typed text would, whereas the titles were
            // changed directly in the page's columns.
            Page(e).SetDlgItemText(CGridHeaderDlg::kGridFilterScript, script);
            // From here on the log holds what B's OK causes, so the count below doesn't include
            // A's save.
            server.ClearLog();
            const int pressed = ModalSeam::PressButton(&e, IDOK);
            writes = Count(QStringLiteral("writeGridHeaderData"));
            // After a write or a reload the dialog ends with the result of the button. What
            // remains are the cases where B cancelled the box: OK gave -1, the edits are still
            // there, and the editor needs its own Cancel to close.
            if (c.writes || pressed == Main::kReloadSheet) return pressed;
            EXPECT_EQ(pressed, -1) << "the editor stays open";
            EXPECT_EQ(Page(e).columns[0].name, QStringLiteral("Mine")) << "with B's edits";
            return ModalSeam::PressButton(&e, IDCANCEL);
        };
        // The list dialog is needed around the editor because it is what opens the editor anew
        // after a reload; RunEditor opens it just once. The row is found by the id stored under
        // Qt::UserRole.
        onAssign = [&](CGridAssign& d) {
            for (int i = 0; i < d.List()->count(); ++i)
                if (d.List()->item(i)->data(Qt::UserRole).toInt() == 40) d.List()->setCurrentRow(i);
            ModalSeam::PressButton(&d, CGridAssign::kChange);
            return ModalSeam::PressButton(&d, IDCANCEL);
        };
        Main::RunGridAssign(session, 2, 40, 105, nullptr);
        EXPECT_EQ(opened, c.answer == B::kReload ? 2 : 1);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        // The box names the part once, A's version and B's (by the column titles).
        EXPECT_EQ(conflictBoxes.join(u';').toStdString(),
                  *c.box ? "sheet_changed_meanwhile|" + std::string(c.box) : std::string());
        EXPECT_EQ(writes, c.writes);
        // Reads the stored header back into columns and script, so the merge is judged by what the
        // next editor would get, independent of how the text is laid out.
        const GridTemplateData stored = GridTemplate::Read(StoredGrid(40, "header"));
        ASSERT_FALSE(stored.columns.empty());
        EXPECT_EQ(stored.columns[0].name, QString::fromLatin1(c.title0));
        EXPECT_EQ(stored.filterScript, QString::fromLatin1(c.script));
        EXPECT_EQ(stored.filters.size(), 2u) << "the named filters pass through";
    }
    conflictAnswer = IDCANCEL;
}

// ---- the editor when the server refuses ------------------------------------

TEST_F(GridTemplateTest, ARefusedSaveIsShownAndTheEditorKeepsItsEdits)
{
    AddTemplate(40, 2, QStringLiteral("T"));
    // Queued for one request: the first save gets this refusal, and the second one is answered by
    // the store as usual.
    server.EnqueueFor(QStringLiteral("writeGridHeaderData"),
                      TestServer::ReplyPlan::Status(-2, QStringLiteral("disk full")));
    onEditor = [&](CGridHeaderDialog& e) {
        Columns(e)->setCurrentRow(0);
        Page(e).SetDlgItemText(CGridHeaderDlg::kName, QStringLiteral("Title"));
        // A result of -1 means that the button didn't end the dialog, so the callback can go on
        // working with it and press OK again.
        EXPECT_EQ(ModalSeam::PressButton(&e, IDOK), -1) << "stays open";
        EXPECT_EQ(errors, QStringList{"error_grid_template_save|disk full"});
        EXPECT_EQ(Page(e).columns[0].name, QStringLiteral("Title"));
        EXPECT_EQ(Columns(e)->item(0)->text(), QStringLiteral("Title"));
        return ModalSeam::PressButton(&e, IDOK);  // the server takes it now
    };
    EXPECT_EQ(RunEditor(40, 105), IDOK);
    // The refused request is counted along with the accepted one.
    EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 2);
    EXPECT_TRUE(StoredGrid(40, "headerData").contains(QStringLiteral("<desc>Title</desc>")));
}

TEST_F(GridTemplateTest, AfterAFailedReadNothingIsSaved)
{
    AddTemplate(40, 2, QStringLiteral("T"));
    // Must be queued before the editor is created, since the template is read while the dialog
    // opens and the callback would be too late.
    server.EnqueueFor(QStringLiteral("readGridHeader"), TestServer::ReplyPlan::Status(-2, QStringLiteral("busy")));
    onEditor = [&](CGridHeaderDialog& e) {
        EXPECT_EQ(errors, QStringList{"error_grid_header_get|busy"});
        EXPECT_FALSE(Page(e).TemplateRead());
        EXPECT_EQ(Columns(e)->count(), 0);
        // The editor has no columns now. If OK saved them, an empty template would replace the one
        // on the server, so it refuses with a message and sends nothing.
        EXPECT_EQ(ModalSeam::PressButton(&e, IDOK), -1) << "stays open";
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.value(0).startsWith(QStringLiteral("error_grid_template_not_read|")));
        Page(e).OnCommand(IDOK, BN_CLICKED, nullptr);  // nor through the page's own OK
        return ModalSeam::PressButton(&e, IDCANCEL);
    };
    EXPECT_EQ(RunEditor(40, 105), IDCANCEL);
    EXPECT_EQ(Count(QStringLiteral("writeGridHeaderData")), 0);
    // Checks "header", the field AddTemplate filled, since "headerData" would be empty here in any
    // case.
    EXPECT_EQ(StoredGrid(40, "header"), GridFixture::kAnswered) << "the server's template is untouched";
}

// ---- the template list ------------------------------------------------------

TEST_F(GridTemplateTest, WithoutACurrentTemplateTheDefaultIsSelectedAndOKAssignsIt)
{
    // Frees folder 3 of its seeded template, so that just the two added below are listed and the
    // folder has no current one that would be selected before the default.
    server.WithStore([](TestServer::ServerStore& s) { DropTemplateOf(s, 3); });
    AddTemplate(7, 3, QStringLiteral("First"));
    // The default comes second and has the lower id, so selecting the first row, or sorting by id,
    // would fail the checks below.
    AddTemplate(5, 3, QStringLiteral("Second"), QStringLiteral("1"));
    QStringList titles;
    int selected = -1;
    onAssign = [&](CGridAssign& d) {
        titles = Titles(d.List());
        selected = d.List()->currentRow();
        EXPECT_EQ(d.currentTemplate, 5);
        return ModalSeam::PressButton(&d, IDOK);
    };
    // The 0 stands for no current template. The result is true because OK assigned one; the tests
    // that end in Cancel expect false.
    EXPECT_TRUE(Main::RunGridAssign(session, 3, 0, 104, nullptr));
    EXPECT_EQ(titles, (QStringList{"First", "Second"}));
    EXPECT_EQ(selected, 1);
    const TestServer::LoggedRequest* write = Last(QStringLiteral("writeDocument"));
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(QString::fromUtf8(write->request.payload), QStringLiteral("<root><_grid_id>5</_grid_id></root>"));
    EXPECT_EQ(write->Value(QStringLiteral("nocheck")), QStringLiteral("yes"));
    EXPECT_EQ(write->Value(QStringLiteral("unblock")), QStringLiteral("no"));
    EXPECT_EQ(write->Value(QStringLiteral("id")), QStringLiteral("3"));
    EXPECT_EQ(FolderGrid(3), QStringLiteral("5"));
}

TEST_F(GridTemplateTest, TheCurrentTemplateIsSelectedAndARefusedAssignmentKeepsTheDialog)
{
    AddTemplate(33, 2, QStringLiteral("Wide"));
    // Queued for the assignment, which is a write to the folder's document and not to a template.
    server.EnqueueFor(QStringLiteral("writeDocument"), TestServer::ReplyPlan::Status(-2, QStringLiteral("locked")));
    onAssign = [&](CGridAssign& d) {
        EXPECT_EQ(Titles(d.List()), (QStringList{"News", "Wide"}));
        // The caller passed 0 here as well, but folder 2 has a template, and the id in the
        // server's reply wins over the default.
        EXPECT_EQ(d.SelectedId(), 30) << "the folder's own, from the list's reply";
        d.List()->setCurrentRow(1);
        EXPECT_EQ(ModalSeam::PressButton(&d, IDOK), -1) << "stays open";
        EXPECT_EQ(errors, QStringList{"error_grid_template_assign|locked"});
        return ModalSeam::PressButton(&d, IDCANCEL);
    };
    EXPECT_FALSE(Main::RunGridAssign(session, 2, 0, 105, nullptr));
    EXPECT_EQ(FolderGrid(2), QStringLiteral("30"));
}

TEST_F(GridTemplateTest, DeletingTheCurrentTemplateLeavesNothingSelected)
{
    AddTemplate(33, 2, QStringLiteral("Wide"));
    onAssign = [&](CGridAssign& d) {
        EXPECT_EQ(d.SelectedId(), 30);
        // The question is answered twice, first with Cancel and then with OK, so the list must
        // still have two rows after the first press and one after the second.
        messageAnswer = IDCANCEL;
        ModalSeam::PressButton(&d, CGridAssign::kDelete);
        EXPECT_EQ(Titles(d.List()).size(), 2);
        messageAnswer = IDOK;
        ModalSeam::PressButton(&d, CGridAssign::kDelete);
        EXPECT_EQ(messages, (QStringList{"grid_list_template_delete_confirm|grid_list_template_delete_dlg",
                                         "grid_list_template_delete_confirm|grid_list_template_delete_dlg"}));
        EXPECT_EQ(Titles(d.List()), QStringList{"Wide"});
        // Wide is still listed but must not be selected by itself. Otherwise OK would assign the
        // folder a template that the user never chose.
        EXPECT_EQ(d.SelectedId(), 0);
        EXPECT_EQ(d.List()->selectedItems().size(), 0);
        EXPECT_EQ(ModalSeam::PressButton(&d, IDOK), -1) << "nothing to assign";
        return ModalSeam::PressButton(&d, IDCANCEL);
    };
    EXPECT_FALSE(Main::RunGridAssign(session, 2, 30, 105, nullptr));
    EXPECT_EQ(StoredGrid(30, "id"), QStringLiteral("<no grid>"));
    EXPECT_EQ(Count(QStringLiteral("writeDocument")), 0);
}

TEST_F(GridTemplateTest, AddCopiesTheSelectedTemplateAndChangeOpensTheEditorOnIt)
{
    int editedId = 0;
    QString editedName;
    int editedVersion = 0;
    onEditor = [&](CGridHeaderDialog& e) {
        editedId = e.gridId;
        editedName = e.GetDlgItemText(CGridHeaderDialog::kTemplateName);
        editedVersion = e.page->serverVersion;
        return ModalSeam::PressButton(&e, IDOK);
    };
    onAssign = [&](CGridAssign& d) {
        ModalSeam::PressButton(&d, CGridAssign::kAdd);
        EXPECT_EQ(Titles(d.List()), (QStringList{"News", "News (copy)"}));
        EXPECT_EQ(d.SelectedId(), 30) << "the current one stays selected";
        d.List()->setCurrentRow(1);
        // The server gives the copy its id, so the test takes it from the dialog and doesn't
        // assume a number.
        const int copy = d.SelectedId();
        ModalSeam::PressButton(&d, CGridAssign::kChange);
        EXPECT_EQ(d.currentTemplate, copy);
        // Change reads the list again, which rebuilds the rows. The selection has to be found
        // again by id, or it would fall back to template 30.
        EXPECT_EQ(d.SelectedId(), copy) << "the edited one, after the list was read again";
        return ModalSeam::PressButton(&d, IDCANCEL);
    };
    EXPECT_FALSE(Main::RunGridAssign(session, 2, 30, 105, nullptr));
    // The new template is made by the server: createGrid is sent with the id of the one to copy,
    // here 30.
    EXPECT_EQ(Last(QStringLiteral("createGrid"))->Value(QStringLiteral("id")), QStringLiteral("30"));
    EXPECT_NE(editedId, 30);
    EXPECT_EQ(editedName, QStringLiteral("News (copy)"));
    EXPECT_EQ(editedVersion, 105);
    EXPECT_EQ(StoredGrid(editedId, "name"), QStringLiteral("News (copy)"));
    EXPECT_EQ(Count(QStringLiteral("readGridList")), 3) << "opening, after add, after change";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(GridTemplateTest, FailuresOfTheListShowTheServersText)
{
    // One action to refuse, the button that causes it, and the error to expect as "text|details".
    // The details are the server's own words.
    struct Case {
        const char* action;
        int button;  // 0: on opening
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {"readGridList", 0,                   "error_grid_template_list_get|gone away"},
        {"createGrid",   CGridAssign::kAdd,    "error_grid_template_create|gone away"},
        {"deleteGrid",   CGridAssign::kDelete, "error_grid_template_delete|gone away"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        errors.clear();
        // The list is read while the dialog opens, so this refusal must be waiting before
        // RunGridAssign is called. The other two are queued in the callback, right before the
        // button is pressed.
        if (c.button == 0)
            server.EnqueueFor(QString::fromUtf8(c.action),
                              TestServer::ReplyPlan::Status(-2, QStringLiteral("gone away")));
        QStringList titles;
        onAssign = [&](CGridAssign& d) {
            if (c.button != 0) {
                server.EnqueueFor(QString::fromUtf8(c.action),
                                  TestServer::ReplyPlan::Status(-2, QStringLiteral("gone away")));
                ModalSeam::PressButton(&d, c.button);
            }
            titles = Titles(d.List());
            return ModalSeam::PressButton(&d, IDCANCEL);
        };
        Main::RunGridAssign(session, 2, 30, 105, nullptr);
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.shown)});
        // If the first reading fails there is nothing to show. After a refused add or delete the
        // list still has its one template, because nothing was changed on the server.
        EXPECT_EQ(titles, c.button == 0 ? QStringList() : QStringList{"News"});
    }
}

TEST_F(GridTemplateTest, TemplateWritesNeedTheGridsRight)
{
    server.WithStore([](TestServer::ServerStore& s) {
        // Takes a single bit out of the admin's rights: 63 & ~8 is 55. All the other bits stay, so
        // the refusals below come from this one right, and assigning still works.
        for (XmlElement& u : s.Root().Child(QStringLiteral("users")).children)
            if (u.Find(QStringLiteral("login")) && u.Find(QStringLiteral("login"))->text == u"admin")
                u.Set(QStringLiteral("rights"), QString::number(63 & ~8));
        // News's template as a header text whose columns all read.
        for (XmlElement& g : s.Root().Child(QStringLiteral("grids")).children)
            if (g.Find(QStringLiteral("id"))->text == u"30") g.Set(QStringLiteral("header"), GridFixture::kAnswered);
    });
    onEditor = [&](CGridHeaderDialog& e) {
        // Without a change OK would send nothing, and there would be no refusal to see.
        e.SetDlgItemText(CGridHeaderDialog::kTemplateName, QStringLiteral("Renamed"));  // a change to write
        EXPECT_EQ(ModalSeam::PressButton(&e, IDOK), -1);
        return ModalSeam::PressButton(&e, IDCANCEL);
    };
    onAssign = [&](CGridAssign& d) {
        EXPECT_EQ(Titles(d.List()), QStringList{"News"}) << "reading needs no right";
        // The order of the buttons is the order of the errors expected below: create, save,
        // delete. Change opens the editor, whose save is the part that is refused.
        for (int button : {CGridAssign::kAdd, CGridAssign::kChange, CGridAssign::kDelete})
            ModalSeam::PressButton(&d, button);
        EXPECT_EQ(Titles(d.List()), QStringList{"News"});
        return ModalSeam::PressButton(&d, IDOK);  // assigning is a folder write
    };
    EXPECT_TRUE(Main::RunGridAssign(session, 2, 30, 105, nullptr));
    EXPECT_EQ(errors,
              (QStringList{"error_grid_template_create|Access denied.", "error_grid_template_save|Access denied.",
                           "error_grid_template_delete|Access denied."}))
        << errors.join(u',').toStdString();
    // Still empty, because neither this test nor a save has written the field.
    EXPECT_EQ(StoredGrid(30, "headerData"), QString());
}

TEST_F(GridTemplateTest, ResizingStretchesTheListAndKeepsTheButtonsRight)
{
    onAssign = [&](CGridAssign& d) {
        // Shown and given one round of events before measuring, so that the positions taken as
        // "before" are those of a window that is laid out.
        d.show();
        QCoreApplication::processEvents();
        std::map<int, QRect> before;
        for (int id : {int(CGridAssign::kGroup), int(CGridAssign::kList), int(CGridAssign::kAdd),
                       int(CGridAssign::kChange), int(CGridAssign::kDelete), int(IDOK), int(IDCANCEL)})
            before[id] = d.GetDlgItem(id)->geometry();
        d.resize(d.width() + 100, d.height() + 60);
        QCoreApplication::processEvents();
        // The expected change of each control when the window grows by 100 across and 60 down: dx
        // and dy move it, dw and dh stretch it. The list takes up the growth, the side buttons
        // move right, and OK and Cancel move right and down.
        struct Case {
            int id;
            int dx, dy, dw, dh;
        };
        // clang-format off
        const Case cases[] = {
            {CGridAssign::kGroup,  0,   0,  100, 60},
            {CGridAssign::kList,   0,   0,  100, 60},
            {CGridAssign::kAdd,    100, 0,  0,   0},
            {CGridAssign::kChange, 100, 0,  0,   0},
            {CGridAssign::kDelete, 100, 0,  0,   0},
            {IDOK,                 100, 60, 0,   0},
            {IDCANCEL,             100, 60, 0,   0},
        };
        // clang-format on
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            const QRect was = before[c.id];
            const QRect now = d.GetDlgItem(c.id)->geometry();
            // A list at (x, y) sized w by h must end up at (x, y) with w + 100 by h + 60, whereas
            // OK moves to (x + 100, y + 60) at its old size. Comparing whole rectangles catches a
            // control that both moves and stretches.
            EXPECT_EQ(now, QRect(was.x() + c.dx, was.y() + c.dy, was.width() + c.dw, was.height() + c.dh));
        }
        d.hide();
        return ModalSeam::PressButton(&d, IDCANCEL);
    };
    Main::RunGridAssign(session, 2, 30, 105, nullptr);
}

// The editor's properties tab with the fixture's columns, in English, for a
// reviewer (screenshot.sh sets QUOR_SHOT_FILE under a virtual X screen).
TEST_F(GridTemplateTest, Screenshot)
{
    const QString file = qEnvironmentVariable("QUOR_SHOT_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "QUOR_SHOT_FILE not set";
    const QMap<QString, QString> texts = MainLangTexts("en");
    for (auto it = texts.begin(); it != texts.end(); ++it) system->translations[it.key()] = it.value();
    AddTemplate(40, 2, QStringLiteral("Prices"));
    onEditor = [&](CGridHeaderDialog& e) {
        // "System" of the tests translates buttons and captions; the rest here.
        const std::function<void(QWidget*)> translate = [&](QWidget* w) {
            for (QWidget* child : XWin::Children(w)) {
                // Edit fields hold the template's data and not captions, so they are left out; a
                // value that happens to equal a key would otherwise be translated. A text without
                // a translation stands in for itself.
                if (XWin::ClassName(child) != u"Edit")
                    XWin::SetText(child, texts.value(XWin::Text(child), XWin::Text(child)));
                // Goes down into the children of each child, because the page's controls are
                // nested below the dialog.
                translate(child);
            }
        };
        translate(&e);
        Columns(e)->setCurrentRow(3);
        e.show();
        // Gives the window time to be shown and painted before it is grabbed.
        QTest::qWait(400);
        EXPECT_TRUE(e.grab().save(file));
        EXPECT_TRUE(ShotReport::WriteBeside(file, &e));
        return ModalSeam::PressButton(&e, IDCANCEL);
    };
    RunEditor(40, 105);
}

}  // namespace
