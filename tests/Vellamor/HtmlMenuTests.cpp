// The HTML field's context menu and clipboard: the menus as data, right
// clicks in real pages with the menu read through the menu seam, every
// command reaching its operation, and pasting HTML from the clipboard.
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/controls/THTMLMenu.h"
#include "Vellamor/controls/TableProperties.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/MenuSeam.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/PageGuard.h"
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <memory>

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the global namespace,
// where QString lives, and not in the unnamed namespace below. With it a failed comparison prints
// the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
using HtmlTest::AppEval;
using HtmlTest::WaitFor;
namespace M = HtmlFieldMenu;

// The menu's shape: ids in order, "-" for a separator, a submenu as its
// text and its items in brackets.
QString Shape(const QList<MenuItem>& items)
{
    // Recursive, so a submenu nested at any depth is written out. An ordinary item gives its id
    // and not its text, while a submenu gives its text and not its id. A submenu
    // "htmlcontrol_style" holding one item of id 4096 therefore becomes "htmlcontrol_style[4096]".
    QStringList parts;
    for (const MenuItem& item : items) {
        if (item.separator)
            parts << QStringLiteral("-");
        else if (!item.submenu.isEmpty())
            parts << item.text + u'[' + Shape(item.submenu) + u']';
        else
            parts << QString::number(item.id);
    }
    return parts.join(u' ');
}

// Passed to M::Build where it wants a function that turns a key into display text. Returning the
// key unchanged lets the tests compare with "not_defined" without loading a language file.
QString Key(const QString& key) { return key; }

// The menu expected over ordinary text. Its style submenu holds the single entry 4096 because the
// tests that compare with it set no style classes on the field.
const QString kText = QStringLiteral("848 849 850 - 2048 2049 2050 - 1024 2304 - htmlcontrol_style[4096]");

// ---------------------------------------------------------------- the menus as data

TEST(HtmlMenuData, StyleClassesOffered)
{
    // With no descriptions at all, the tag decides. For a P, "P.note" is offered but "p.low" is
    // not, so the tag's case matters; the bare "TD" has no class or id to set and is left out even
    // for a TD.
    const QList<M::StyleClass> plain{
        {u".x"_qs, {}}, {u"#y"_qs, {}}, {u"P.note"_qs, {}}, {u"p.low"_qs, {}}, {u"TD"_qs, {}}};
    // One description is enough to drop the selectors without one: "#y" disappears from both menus
    // below. A described entry shows its description with the selector in brackets, as in "Wide
    // (.x)".
    const QList<M::StyleClass> described{{u".x"_qs, u"Wide"_qs}, {u"#y"_qs, {}}, {u"P.note"_qs, u"Note"_qs}};
    struct Case {
        const char* name;
        QList<M::StyleClass> classes;
        QString tag;
        QString submenu;  // the texts after "not_defined"
    };
    // clang-format off
    const Case cases[] = {
        {"a paragraph gets its own classes too", plain,     u"P"_qs,   u".x|#y|P.note"_qs},
        {"a cell only the general ones",         plain,     u"TD"_qs,  u".x|#y"_qs},
        {"described rules hide the others",      described, u"P"_qs,   u"Wide (.x)|Note (P.note)"_qs},
        {"only undescribed ones offered",        described, u"TD"_qs,  u"Wide (.x)"_qs},
        {"no sheet",                             {},        u"P"_qs,   QString()},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two steps as in the field: filter the sheet's classes by tag, then build the menu from
        // what is left. The ids count positions in the filtered list, not in the sheet: for a P
        // with the described list, "P.note" is third in the sheet but gets kStyleFirst + 1.
        // Whoever maps an id back to a selector needs the same filtered list.
        const QList<M::StyleClass> offered = M::OfferedStyles(c.classes, c.tag);
        EditTarget::Facts facts;
        facts.tag = c.tag;
        const QList<MenuItem> items = M::Build(M::Kind::Table, facts, offered, Key);
        ASSERT_FALSE(items.isEmpty());
        // In the table's menu the style submenu comes first, which is why index 0 is right here.
        // The text menu has it last.
        const QList<MenuItem>& styles = items[0].submenu;
        ASSERT_FALSE(styles.isEmpty());
        // The entry that removes the style is present even when nothing else is offered, so the
        // loop below starts at 1.
        EXPECT_EQ(styles[0].id, M::kStyleNone);
        EXPECT_EQ(styles[0].text, u"not_defined"_qs);
        QStringList texts;
        for (qsizetype i = 1; i < styles.size(); ++i) {
            EXPECT_EQ(styles[i].id, M::kStyleFirst + i - 1);
            texts << styles[i].text;
        }
        // For the case without a sheet the joined text is empty and the expected QString is null.
        // QString's == treats the two as equal.
        EXPECT_EQ(texts.join(u'|'), c.submenu);
    }
}

// The selector is cut at its first "." or "#": what stands before it is the tag and is dropped,
// what follows is the class or the id. Later dots stay in the name, so ".a.b" gives the class
// "a.b", and "P." gives neither. In each expected pair the class comes first and the id second.
TEST(HtmlMenuData, StyleChoiceSetsClassOrId)
{
    // clang-format off
    const std::pair<QString, M::ClassAndId> cases[] = {
        {u".x"_qs,      {u"x"_qs, QString()}},
        {u"#y"_qs,      {QString(), u"y"_qs}},
        {u"P.note"_qs,  {u"note"_qs, QString()}},
        {u"P."_qs,      {QString(), QString()}},
        {u".a.b"_qs,    {u"a.b"_qs, QString()}},
    };
    // clang-format on
    for (const auto& [selector, to] : cases) {
        SCOPED_TRACE(selector.toStdString());
        EXPECT_EQ(M::StyleChoice(selector), to);
    }
}

// ---------------------------------------------------------------- the field

class FieldView : public QWidget, public CTControlHost {
public:
    // Base classes are destroyed in reverse order, so CTControlHost would be gone before QWidget's
    // destructor deleted the children. Deleting the controls here means their host still exists
    // while they are destroyed.
    ~FieldView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    QString GetHost() const override { return QStringLiteral("127.0.0.1:1"); }
};

XmlElement FieldRecord(const QString& value)
{
    // All settings are strings, as attributes of a record are. What differs between tests is the
    // value, which is the HTML the field loads.
    XmlElement r;
    r.Set(QStringLiteral("type"), QStringLiteral("7"));
    r.Set(QStringLiteral("code"), QStringLiteral("body"));
    r.Set(QStringLiteral("description"), QStringLiteral("Text"));
    r.Set(QStringLiteral("value"), value);
    r.Set(QStringLiteral("width"), QStringLiteral("100"));
    r.Set(QStringLiteral("height"), QStringLiteral("300"));
    return r;
}

// Every kind of element the menu tells apart.
const QString kPage = QStringLiteral(
    "<p id=\"text\">plain text here</p>"
    "<p><a id=\"link\" href=\"http://example.org/x\">a link</a> and <a id=\"anchor\" name=\"n\">mark</a>"
    " <img id=\"img\" src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" width=\"30\" height=\"30\"></p>"
    "<table id=\"table\" border=\"1\" cellspacing=\"10\" style=\"width: 300px\"><tbody>"
    "<tr><td id=\"first\">a</td><td id=\"second\">b</td></tr>"
    "<tr><td>c</td><td>d</td></tr></tbody></table>"
    "<p><ins id=\"ins\"><b id=\"inins\">inline block</b></ins></p>"
    "<div id=\"block\" xml=\"PHJvb3Q+PC9yb290Pg==\" style=\"width: 200px; height: 30px\">block</div>");

// Runs a real field in a shown window, with the menu and the dialogs answered through seams
// instead of by a user. A test sets up a page with Make, puts the wanted command id in choice,
// then calls RightClick; the choice has to be set first because the responder reads it while the
// menu is being shown.
class HtmlMenu : public BusTest {
public:
    void SetUp() override
    {
        BusTest::SetUp();
        // Captures this and reads choice at the moment of the call, so one responder serves every
        // case of a test.
        MenuSeam::SetResponder([this](const MenuRequest&) { return choice; });
        // The list of shown menus outlives a single test. NoMenuInDesignModeOrForNoElement expects
        // it to be empty at its start.
        MenuSeam::ClearShown();
        view = std::make_unique<FieldView>();
        view->resize(700, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        // The responders go first: they hold references to this fixture and, in
        // EachCommandReachesItsOperation, to local variables of a test body that has already
        // returned.
        MenuSeam::SetResponder({});
        ModalSeam::SetResponder({});
        HtmlFieldLinks::SetOpener({});
        // The field is a child of the view and is deleted with it on the next line, so the plain
        // pointer is cleared and not deleted here.
        field = nullptr;
        view.reset();
        BusTest::TearDown();
    }
    CTHTML* Make(const QString& value)
    {
        // Makes it possible to call Make once per case. Deleting a child widget also takes it out
        // of its parent, so the view will not delete it a second time; on the first call the
        // pointer is null and the delete does nothing.
        delete field;
        field = new CTHTML;
        const XmlElement record = FieldRecord(value);
        EXPECT_EQ(field->Create(&record, 0, view.get()), 1);
        field->setGeometry(0, 0, 680, 380);
        field->show();
        if (field->Browser()) {
            EXPECT_TRUE(field->WaitLoaded());
            // The web view hands its input to an inner widget, its focus proxy, which may appear
            // later than the view itself. RightClick and the key tests send their events to that
            // widget, so Make waits until it exists.
            EXPECT_TRUE(WaitFor([&] { return field->Browser()->focusProxy() != nullptr; }));
        }
        return field;
    }
    QWebEnginePage* Page() { return field->Browser()->Page(); }
    QVariant Eval(const QString& code) { return AppEval(Page(), code); }
    QString Body() { return Eval(QStringLiteral("document.body.innerHTML")).toString(); }
    // Right-clicks the element (its middle, or offset from its top left) as
    // the user does; the menu it showed, or nothing after a while.
    std::optional<MenuRequest> RightClick(const QString& selector, QPoint offset = {})
    {
        const QRect r = HtmlTest::ElementRect(Page(), selector);
        EXPECT_FALSE(r.isEmpty()) << selector.toStdString();
        // The click is handled asynchronously, so a new menu is recognised by the count growing
        // past this value. Menus from earlier clicks in the same test stay in the list and do not
        // count.
        const qsizetype before = MenuSeam::Shown().size();
        // A null offset stands for the middle, so the exact top left corner cannot be asked for.
        // The offset (4, 4) on #table lands in its 10 pixel cell spacing and so hits the table and
        // not a cell.
        QTest::mouseClick(field->Browser()->focusProxy(), Qt::RightButton, {},
                          offset.isNull() ? r.center() : r.topLeft() + offset);
        if (!WaitFor([&] { return MenuSeam::Shown().size() > before; }, 5000)) return std::nullopt;
        return MenuSeam::Shown().last();
    }
    QString IdOf(int handle)
    {
        // Three results to tell apart: the element's id, "none" when the handle names no element,
        // and an empty string when the script gave no value or the element has no id.
        return EditWorld::RunOnElement(Page(), handle, QStringLiteral("return el ? el.id : 'none';"))
            .value_or(QVariant())
            .toString();
    }
    void Select(const QString& selector, int from, int to)
    {
        // The element's first child has to be a text node, since the offsets count its characters;
        // equal offsets make a caret. An offset past the end throws in the page, so no true comes
        // back and the assertion fails. That assertion leaves this helper and not the test that
        // called it.
        ASSERT_TRUE(Eval(QStringLiteral("(function () { var t = document.querySelector('%1').firstChild;"
                                        " var r = document.createRange(); r.setStart(t, %2); r.setEnd(t, %3);"
                                        " var s = getSelection(); s.removeAllRanges(); s.addRange(r);"
                                        " return true; })()")
                             .arg(selector)
                             .arg(from)
                             .arg(to))
                        .toBool());
    }
    // The rows of the table as "a,b/2|c,d" (cell texts, a span after "/").
    QString Rows()
    {
        // Reads the first table of the page. Two cells "a" and "b" joined above "c" and "d" give
        // "ab/2|c,d". Row spans are not shown, so a test about them would need more than this.
        return Eval(QStringLiteral("(function () { var t = document.querySelector('table'); if (!t) return '<none>';"
                                   " return Array.prototype.map.call(t.rows, function (r) {"
                                   "  return Array.prototype.map.call(r.cells, function (c) {"
                                   "   return c.textContent.trim() + (c.colSpan !== 1 ? '/' + c.colSpan : '');"
                                   "  }).join(','); }).join('|'); })()"))
            .toString();
    }

    std::unique_ptr<FieldView> view;
    CTHTML* field = nullptr;
    // The id the menu seam answers with. With 0 no command runs, as the check for an unmodified
    // field in EachElementGetsItsMenu relies on.
    int choice = 0;
};

TEST_F(HtmlMenu, EachElementGetsItsMenu)
{
    // One page serves all cases, because a menu that is closed without a choice leaves the page as
    // it was.
    Make(kPage);
    struct Case {
        const char* selector;
        bool mediaBlocks;
        QString shape;
        QPoint offset = {};  // from the element's top left; none: its middle
    };
    // The %1 takes the join and split commands that fit the cell. The first cell has no neighbour
    // on its left to join with and gets 1283 alone; the second gets 1281 as well.
    const QString cellMenu =
        u"2048 2049 2050 - 1024 2304 - table_cell_add[1296 1297 1313] "
        "table_cell_delete[1301 1317] table_join_split[%1] - htmlcontrol_style[4096] - 1040 1312"_qs;
    // clang-format off
    const Case cases[] = {
        {"#text",   true,  kText},
        {"#link",   true,  u"htmlcontrol_style[4096] - 1808 1792"_qs},
        {"#anchor", true,  u"1793"_qs},
        {"#img",    true,  u"htmlcontrol_style[4096] - 768"_qs},
        {"#first",  true,  cellMenu.arg(u"1283"_qs)},
        {"#second", true,  cellMenu.arg(u"1281 1283"_qs)},
        // The spacing between the cells is the table's own.
        {"#table",  true,  u"htmlcontrol_style[4096] - 1040"_qs, QPoint(4, 4)},
        {"#inins",  true,  u"2083"_qs},
        {"#inins",  false, kText},
        {"#block",  true,  u"2083 2084"_qs},
        {"#block",  false, u"2083 2084"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selector) + (c.mediaBlocks ? " with media blocks" : " without media blocks"));
        // Changed between clicks without reloading, so the field has to read it when it builds the
        // menu. It decides for text within an ins element (#inins), which falls back to the text
        // menu when off; the div with an xml attribute gets the same media menu either way.
        field->mediaBlocks = c.mediaBlocks ? 1 : 0;
        const std::optional<MenuRequest> shown = RightClick(QString::fromLatin1(c.selector), c.offset);
        ASSERT_TRUE(shown);
        EXPECT_EQ(Shape(shown->items), c.shape);
    }
    EXPECT_EQ(field->IsModified(), 0) << "looking at menus changes nothing";
}

TEST_F(HtmlMenu, NoMenuInDesignModeOrForNoElement)
{
    Make(kPage);
    // An element of an earlier page: its handle names nothing now.
    field->ShowContextMenu(0);
    field->ShowContextMenu(99999);
    EXPECT_TRUE(MenuSeam::Shown().isEmpty());
    field->designMode = 1;
    // The entry point by which a right click in the page reaches the field, called here directly.
    // The check follows at once, without waiting, because the menu would have been shown within
    // the call.
    field->OnDesignerCommand(1, kDesignerRightClick);
    EXPECT_TRUE(MenuSeam::Shown().isEmpty());
    field->designMode = 0;
}

TEST_F(HtmlMenu, StyleItemsSetClassAndId)
{
    struct Case {
        const char* name;
        const char* selector;
        int choice;
        const char* result;  // the element's class and id afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"a class",           "#text", M::kStyleFirst,     "x/"},
        {"an id",             "#text", M::kStyleFirst + 1, "/y"},
        {"a tag's own class", "#text", M::kStyleFirst + 2, "note/"},
        {"not defined",       "#text", M::kStyleNone,      "/"},
        {"a cell's second",   "#first", M::kStyleFirst + 1, "/y"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, since a choice changes the element. Both elements start with
        // a class and an id, so the results also show that a choice replaces both: ".x" on #text
        // gives "x/", with the id gone, and "#y" gives "/y", with "old" gone.
        Make(
            u"<p id=\"text\" class=\"old\">styled</p><table><tbody><tr><td id=\"first\" class=\"old\">a</td>"
            "<td>b</td></tr></tbody></table>"_qs);
        // Belongs to the field that Make has just created, so it has to be set again after each
        // Make. For a P the three get kStyleFirst, + 1 and + 2 in this order; a TD is offered the
        // first two.
        field->Formats().menuStyleClasses = {{u".x"_qs, {}}, {u"#y"_qs, {}}, {u"P.note"_qs, {}}};
        // Remembered before the id changes.
        Eval(QStringLiteral("window.target = document.querySelector('%1')").arg(QLatin1String(c.selector)));
        choice = c.choice;
        ASSERT_TRUE(RightClick(QString::fromLatin1(c.selector)));
        // Goes through window.target because the id selector may no longer match. A missing
        // attribute and an empty one both read as nothing here.
        EXPECT_EQ(Eval(u"(function (e) { return (e.getAttribute('class') === null ? '' : e.className) + '/' +"
                       " (e.getAttribute('id') === null ? '' : e.id); })(window.target)"_qs)
                      .toString(),
                  QString::fromLatin1(c.result));
        EXPECT_EQ(field->IsModified(), 1);
    }
}

TEST_F(HtmlMenu, EachCommandReachesItsOperation)
{
    struct Case {
        const char* name;
        const char* selector;
        int choice;
        std::function<void(HtmlMenu&)> prepare;
        std::function<void(HtmlMenu&)> check;
    };
    std::vector<QString> dialogs;
    int dialogAnswer = IDCANCEL;
    // Cancel is the usual answer: it is enough to see which dialog opened, and the page stays as
    // it was. The "table add" case switches to IDOK, which presses the real button so that the
    // dialog's own handling runs.
    ModalSeam::SetResponder([&](ModalRequest& r) {
        dialogs.push_back(r.kind);
        return dialogAnswer == IDOK ? ModalSeam::PressButton(r.dialog, IDOK) : dialogAnswer;
    });
    std::vector<QUrl> opened;
    // Takes the place of opening the link outside the program, and reports success.
    HtmlFieldLinks::SetOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    std::vector<std::pair<int, int>> media;
    auto dialog = [&](const char* kind) {
        // The kind is captured by value because it is a parameter of the outer lambda and is gone
        // when the check runs. The captured dialogs list lives until the end of the test.
        return [&, kind](HtmlMenu&) { EXPECT_EQ(dialogs, std::vector<QString>{QString::fromLatin1(kind)}); };
    };
    auto rows = [](const char* expected) {
        // The expected rows show the whole table, so side effects count too. Splitting "a" gives
        // "a,,b|c/2,d": the clicked cell becomes two, and "c" below it widens to span 2 so that
        // the columns still line up.
        return [expected](HtmlMenu& t) { EXPECT_EQ(t.Rows(), QString::fromLatin1(expected)); };
    };
    auto mediaOn = [&](const char* id, int command) {
        return [&, id, command](HtmlMenu& t) {
            ASSERT_EQ(media.size(), 1u);
            EXPECT_EQ(media[0].first, command);
            // The handle has to name the block and not the element clicked: a click on the b
            // element #inins reports its parent "ins".
            EXPECT_EQ(t.IdOf(media[0].second), QString::fromLatin1(id));
        };
    };
    // The user selects, then right-clicks inside the selection.
    auto selectText = [](HtmlMenu& t) { t.Select(u"#text"_qs, 0, 15); };
    // clang-format off
    const Case cases[] = {
        {"link properties",  "#link",   M::kLinkProperties,  {}, dialog("IDD_VELLAMOR_HTML_URL")},
        {"browse",           "#link",   M::kLinkBrowse,      {}, [&](HtmlMenu&) {
             EXPECT_EQ(opened, std::vector<QUrl>{QUrl(u"http://example.org/x"_qs)}); }},
        {"anchor",           "#anchor", M::kAnchorProperties, {}, dialog("IDD_VELLAMOR_HTML_ANCHOR")},
        {"image",            "#img",    M::kImageProperties, {}, [&](HtmlMenu& t) {
             EXPECT_EQ(dialogs, std::vector<QString>{u"IDD_VELLAMOR_HTML_IMAGE"_qs});
             // The picture was selected, so its dialog edits it.
             EXPECT_EQ(t.Eval(u"getSelection().anchorNode === document.getElementById('img')"_qs).toBool(), true); }},
        {"bold",             "#text",   M::kBold,            selectText, [](HtmlMenu& t) {
             // The empty object keeps the script from failing when no b element was made; the
             // comparison then fails with an empty string.
             EXPECT_EQ(t.Eval(u"(document.querySelector('#text b') || {}).textContent"_qs).toString(), u"plain text here"_qs); }},
        {"table add",        "#text",   M::kTableAdd,        [&](HtmlMenu& t) { dialogAnswer = IDOK; t.Select(u"#text"_qs, 5, 5); }, [&](HtmlMenu& t) {
             EXPECT_EQ(dialogs, std::vector<QString>{u"IDD_VELLAMOR_TABLE_PROPERTIES"_qs});
             // The page's own table plus the one inserted at the caret.
             EXPECT_EQ(t.Eval(u"document.querySelectorAll('table').length"_qs).toInt(), 2); }},
        {"cell left",        "#first",  CTHTML::kCellAddLeft,      {}, rows(",a,b|,c,d")},
        {"cell right",       "#first",  CTHTML::kCellAddRight,     {}, rows("a,,b|c,,d")},
        {"delete row",       "#first",  CTHTML::kCellDeleteRow,    {}, rows("c,d")},
        {"delete column",    "#first",  CTHTML::kCellDeleteColumn, {}, rows("b|d")},
        {"join",             "#second", CTHTML::kJoinLeft,         {}, rows("ab/2|c,d")},
        {"split",            "#first",  CTHTML::kSplitHorizontally, {}, rows("a,,b|c/2,d")},
        {"table properties", "#first",  CTHTML::kTableProperties,  {}, dialog("IDD_VELLAMOR_TABLE_PROPERTIES")},
        {"cell properties",  "#first",  CTHTML::kCellProperties,   {}, dialog("IDD_VELLAMOR_CELL_PROPERTIES")},
        {"media edit",       "#inins",  M::kMediaEdit,       {}, mediaOn("ins", M::kMediaEdit)},
        {"media delete",     "#block",  M::kMediaDelete,     {}, [&](HtmlMenu& t) {
             // Works after the deletion because the handle still refers to the element, even
             // though the next check finds it gone from the document.
             mediaOn("block", M::kMediaDelete)(t);
             EXPECT_EQ(t.Eval(u"document.querySelectorAll('#block').length"_qs).toInt(), 0); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(kPage);
        // Connected for each case, because Make deletes the previous field and its connections
        // with it.
        QObject::connect(field, &CTHTML::mediaBlockCommand, field,
                         [&](int id, int element) { media.emplace_back(id, element); });
        dialogs.clear();
        opened.clear();
        media.clear();
        // Reset before prepare runs, since prepare may change the answer for its own case.
        dialogAnswer = IDCANCEL;
        if (c.prepare) c.prepare(*this);
        choice = c.choice;
        ASSERT_TRUE(RightClick(QString::fromLatin1(c.selector)));
        c.check(*this);
    }
}

// ---------------------------------------------------------------- the clipboard

class HtmlPaste : public HtmlMenu {
public:
    void TearDown() override
    {
        // The clipboard belongs to the whole application and would carry this test's content into
        // the next one.
        QApplication::clipboard()->clear();
        HtmlMenu::TearDown();
    }
    // The clipboard as another program leaves it.
    void Offer(const QByteArray& html, const QString& text = QString())
    {
        auto* mime = new QMimeData;
        // Null and empty differ here: a null QByteArray or QString leaves the format off the
        // clipboard, while an empty one that is not null still offers it. The clipboard takes
        // ownership of the QMimeData.
        if (!html.isNull()) mime->setData(u"text/html"_qs, html);
        if (!text.isNull()) mime->setText(text);
        QApplication::clipboard()->setMimeData(mime);
    }
    // A caret at the end of the first paragraph's text.
    void CaretInParagraph()
    {
        // With "<p>start</p>" the caret stands after the fifth character, which is why the
        // expected bodies continue directly after "start".
        ASSERT_TRUE(Eval(u"(function () { var t = document.querySelector('p').firstChild;"
                         " var r = document.createRange(); r.setStart(t, t.length); r.collapse(true);"
                         " var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true; })()"_qs)
                        .toBool());
    }
    void Focus()
    {
        // Needed by the tests that send keys or leave the paste to the page. Where the field
        // inserts the HTML itself, as in CleanedFragmentGoesInAtTheCaret, the focus is not
        // requested.
        view->activateWindow();
        field->FocusEditor();
        ASSERT_TRUE(WaitFor([&] { return field->Browser()->focusProxy()->hasFocus(); }, 30000));
        // The page takes the focus after the widget, and puts a caret in its
        // text when it does: a selection removed before then comes back.
        ASSERT_TRUE(WaitFor([&] { return Eval(u"document.hasFocus()"_qs).toBool(); }, 30000));
    }
};

TEST_F(HtmlPaste, CleanedFragmentGoesInAtTheCaret)
{
    const QByteArray body = "<b>bold</b>";
    // Ends after "EndFragment:" so that the case can append its own number, here one far beyond
    // the length of the data.
    const QByteArray header = "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:000000\r\nEndFragment:";
    struct Case {
        const char* name;
        QByteArray clipboard;
        QString body;  // the page's afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"a word processor's HTML",
         "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><style>p.MsoNormal{margin:0}</style></head>"
         "<body><!--StartFragment--><!--[if gte mso 9]><xml><o:OfficeDocumentSettings/></xml><![endif]-->"
         "<p class=MsoNormal style='margin:0cm'><span style='font-size:11pt'>Hello <i>you</i><o:p></o:p></span></p>"
         "<![if !vml]><img width=10 height=10 src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" v:shapes=\"i\">"
         "<![endif]><!--EndFragment--></body></html>",
         u"<p>startHello <i>you</i></p>\n<img width=\"10\" height=\"10\" "
         "src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">"_qs},
        {"what a browser copies", "<meta charset='utf-8'><b>x</b>", u"<p>start<b>x</b></p>"_qs},
        {"active content never reaches the page",
         "<img src=x onerror=\"document.title='run'\"><script>document.title='run'</script>safe",
         u"<p>start<img src=\"x\">safe</p>"_qs},
        {"offsets past the block's end",
         header + "999999\r\n" + body,
         // From the clamped start (the block's first byte) to its end: the
         // header is text, and nothing reads past the block.
         u"<p>startVersion:0.9 StartHTML:-1 EndHTML:-1 StartFragment:000000 EndFragment:999999\n<b>bold</b></p>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>start</p>"_qs);
        // Both formats are offered, as programs commonly do. The expected bodies contain the
        // cleaned HTML and not "plain text", so HTML takes precedence.
        Offer(c.clipboard, u"plain text"_qs);
        CaretInParagraph();
        field->Paste();
        // Compared without waiting: when Paste returns, the fragment has to be in the page
        // already.
        EXPECT_EQ(Body(), c.body);
        EXPECT_EQ(field->IsModified(), 1);
        EXPECT_NE(Eval(u"document.title"_qs).toString(), u"run"_qs);
    }
}

TEST_F(HtmlPaste, TableGoesInAndTheClipboardStays)
{
    Make(u"<p>start</p>"_qs);
    const QByteArray html =
        "<table class=MsoTableGrid border=1><tr><td style='width:10pt'>x</td><td>y</td></tr></table>";
    Offer(html, u"x\ty"_qs);
    CaretInParagraph();
    field->Paste();
    EXPECT_EQ(Rows(), u"x,y"_qs);
    EXPECT_FALSE(Body().contains(u"Mso"_qs)) << Body().toStdString();
    const QMimeData* now = QApplication::clipboard()->mimeData();
    ASSERT_NE(now, nullptr);
    // The cleaning works on what goes into the page. The clipboard has to keep the original bytes,
    // Mso class included, for pasting elsewhere.
    EXPECT_EQ(now->data(u"text/html"_qs), html);
    EXPECT_EQ(now->text(), u"x\ty"_qs);
}

TEST_F(HtmlPaste, OnlyTextIsLeftToThePage)
{
    struct Case {
        const char* name;
        QByteArray html;  // null: none on the clipboard
        bool caret;
        QString body;
    };
    // clang-format off
    const Case cases[] = {
        {"text only: the page's own paste", QByteArray(), true,  u"<p>startplain</p>"_qs},
        {"HTML without a selection: nothing", "<b>x</b>", false, u"<p>start</p>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>start</p>"_qs);
        Focus();
        Offer(c.html, u"plain"_qs);
        if (c.caret)
            CaretInParagraph();
        else
            Eval(u"getSelection().removeAllRanges()"_qs);
        field->Paste();
        // Text without HTML is pasted by the page itself, which finishes some time after Paste has
        // returned.
        EXPECT_TRUE(WaitFor([&] { return Body() == c.body; }, 30000)) << Body().toStdString();
        // Holds for the second case too: Paste marks the field modified even when nothing was
        // inserted.
        EXPECT_EQ(field->IsModified(), 1);
    }
}

TEST_F(HtmlPaste, SourceModeOnlyMarksModified)
{
    Make(u"<p>start</p>"_qs);
    field->ToggleSourceMode();
    Offer("<b>x</b>", u"x"_qs);
    field->Paste();
    EXPECT_EQ(field->IsModified(), 1);
    // Back to the page view so that Body reads the page again; the HTML on the clipboard must not
    // have reached it.
    field->ToggleSourceMode();
    EXPECT_EQ(Body(), u"<p>start</p>"_qs);
}

TEST_F(HtmlPaste, KeysAndMenuPasteThroughTheField)
{
    struct Case {
        const char* name;
        std::function<void(HtmlPaste&)> paste;
    };
    const Case cases[] = {
        {"Ctrl+V",
         [](HtmlPaste& t) { QTest::keyClick(t.field->Browser()->focusProxy(), Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert",
         [](HtmlPaste& t) { QTest::keyClick(t.field->Browser()->focusProxy(), Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the menu",
         [](HtmlPaste& t) {
             // Set before the right click, as the menu is answered during it.
             t.choice = M::kPaste;
             ASSERT_TRUE(t.RightClick(u"p"_qs));
         }},
        {"the framework's paste", [](HtmlPaste& t) { t.field->OnCommand(CTHTML::kEditPaste, 0, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>start</p>"_qs);
        Focus();
        // The three parts act as markers: "<i>in</i>" without its onclick shows that the cleaned
        // HTML arrived, "script" that cleaning was skipped, and "plain" that the page took the
        // text format.
        Offer("<i onclick=\"x()\">in</i><script>x()</script>", u"plain"_qs);
        CaretInParagraph();
        c.paste(*this);
        // Key events pass through the web engine before the field sees them, so the result is
        // waited for. The two checks after it then look at a page that already has the paste.
        EXPECT_TRUE(WaitFor([&] { return Body().contains(u"<i>in</i>"_qs); }, 30000)) << Body().toStdString();
        EXPECT_FALSE(Body().contains(u"script"_qs));
        EXPECT_FALSE(Body().contains(u"plain"_qs)) << "the page's own paste did not run";
    }
}
}  // namespace
