// Links, named anchors and images of the HTML field: the link, anchor and
// image dialogs on their own (the document chooser answered by an owner
// window on the bus), then the field's commands in real pages, and what
// opening a link may reach.
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/EditElements.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/html/HtmlEditAnchor.h"
#include "Vellamor/html/HtmlEditImage.h"
#include "Vellamor/html/HtmlEditUrl.h"
#include "bus/BusGlue.h"
#include "bus/Catcher.h"
#include "tests/Vellamor/HtmlFixture.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/web/PageGuard.h"
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <algorithm>

namespace {
using HtmlTest::AppEval;
// The server LinkView names as its host. Scheme, host and port belong to it, so the tests can tell
// addresses on this server, which the field shortens to a path, from the same path on a host such
// as "other", which stays whole.
const QString kHost = QStringLiteral("https://127.0.0.1:8443");

// The window that owns the editor: answers "GetMiniGrid" with the keys a
// test queues (the empty key when none is left) and keeps what it was asked.
class ChooserWindow : public QObject, public CCatcher {
public:
    // Registers the object both as the window and as the catcher of its commands. The handle that
    // comes back is what a test puts into a dialog's ownerHandle, so the object must live as long
    // as a dialog may ask it.
    ChooserWindow() { handle = Bus::RegisterWindow(this, this); }
    // Takes the registration back, so the bus keeps no pointer to a window that has left its
    // test's scope.
    ~ChooserWindow() override { Bus::UnregisterWindowOf(this); }
    // Returns 0 for a command it does not know and 1 for the one it answers. The key asked for is
    // noted before the queue is looked at, so a request is counted even when no answer is left.
    // The answer travels back in the key of the out structure, which the caller may leave null.
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"GetMiniGrid")) return 0;
        asked.push_back(in->key);
        DocumentKey chosen;
        if (!answers.empty()) {
            chosen = answers.front();
            answers.pop_front();
        }
        if (out) static_cast<DataStruct*>(out)->key = chosen;
        return 1;
    }
    BusHandle handle = 0;
    // Taken from the front, one for each request.
    std::deque<DocumentKey> answers;
    std::vector<DocumentKey> asked;
};

// Builds a key from its two parts. In these tests a source of -1 marks a document of the server,
// and 2 stands for a key the link dialog must not take over.
DocumentKey Key(int id, int source)
{
    DocumentKey k;
    k.id = id;
    k.source = source;
    return k;
}

// Runs each dialog without a user: a responder set on ModalSeam receives the open dialog, reads or
// fills its controls and presses a button, and DoModal then returns to the test. The settings are
// moved to a temporary folder, so the link type a dialog remembers neither comes from the
// developer's profile nor ends up there.
class LinkDialogs : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        ASSERT_TRUE(settings.isValid());
        // Must come before the first QSettings object, because setPath has no effect on objects
        // that already exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        // Starts each test without a remembered link type; those that depend on one store it
        // themselves.
        QSettings().clear();
    }
    void TearDown() override
    {
        // The responders capture locals of the test body by reference, and those are gone by now.
        // Clearing the responder keeps a late dialog from calling into them.
        ModalSeam::SetResponder({});
        BusTest::TearDown();
    }
    // Writes the type under the key the dialog itself uses, so it has to run before the dialog is
    // opened. The dialog falls back to this type when the link's own prefix does not settle one.
    static void SetStoredType(int type) { QSettings().setValue(QLatin1String(CHTMLEditUrl::kProfileKey), type); }
    static QLineEdit* Edit(QDialog* d)
    {
        return qobject_cast<QLineEdit*>(ModalSeam::Control(d, CHTMLEditUrl::kLinkEdit));
    }
    static QComboBox* Combo(QDialog* d, int id) { return qobject_cast<QComboBox*>(ModalSeam::Control(d, id)); }

    QTemporaryDir settings;
};

TEST_F(LinkDialogs, LinkOpensByItsPrefixAndIsCompletedByType)
{
    struct Case {
        const char* name;
        QString link;
        int storedType;
        int shownType;
        QString shownText;                  // the link edit's text
        std::function<void(QDialog*)> act;  // what the user does before OK
        QString out;
    };
    const auto selectType = [](int type) {
        return [type](QDialog* d) {
            QComboBox* types = Combo(d, CHTMLEditUrl::kTypeCombo);
            types->setCurrentIndex(types->findData(type));
        };
    };
    // clang-format off
    const Case cases[] = {
        {"e-mail", u"mailto:a@b.c"_qs, 0, CHTMLEditUrl::kEmail, u"a@b.c"_qs, {}, u"mailto:a@b.c"_qs},
        {"document", u"quor://42"_qs, 0, CHTMLEditUrl::kDocument, u"42"_qs, {}, u"quor://42"_qs},
        {"document, number cut short", u"quor://17x"_qs, 0, CHTMLEditUrl::kDocument, u"17"_qs, {}, u"quor://17"_qs},
        {"prefix compared exactly", u"MAILTO:a@b.c"_qs, CHTMLEditUrl::kWebAddress, CHTMLEditUrl::kWebAddress,
         u"MAILTO:a@b.c"_qs, {}, u"MAILTO:a@b.c"_qs},
        {"empty document link", QString(), CHTMLEditUrl::kDocument, CHTMLEditUrl::kDocument, QString(), {}, QString()},
        {"empty e-mail link", QString(), CHTMLEditUrl::kEmail, CHTMLEditUrl::kEmail, QString(), {}, QString()},
        {"web address typed as document number", QString(), CHTMLEditUrl::kWebAddress, CHTMLEditUrl::kWebAddress,
         QString(), [&](QDialog* d) { selectType(CHTMLEditUrl::kDocument)(d); Edit(d)->setText(u"7"_qs); },
         u"quor://7"_qs},
        {"anchor kept", u"#sec"_qs, 0, CHTMLEditUrl::kAnchor, QString(), {}, u"#sec"_qs},
        {"anchor typed with its hash", QString(), CHTMLEditUrl::kAnchor, CHTMLEditUrl::kAnchor, QString(),
         [](QDialog* d) { Combo(d, CHTMLEditUrl::kAnchorCombo)->setEditText(u"#top"_qs); }, u"#top"_qs},
        {"stored type unknown", u"x"_qs, 9, CHTMLEditUrl::kWebAddress, u"x"_qs, {}, u"x"_qs},
        {"file as typed", u"/tmp/a.pdf"_qs, CHTMLEditUrl::kFile, CHTMLEditUrl::kFile, u"/tmp/a.pdf"_qs, {},
         u"/tmp/a.pdf"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetStoredType(c.storedType);
        CHTMLEditUrl dlg;
        dlg.link = c.link;
        // "sec" has to be among the names for the "#sec" case; "#top" is missing on purpose, since
        // that case types a name the list does not offer.
        dlg.anchorNames = {u"zeta"_qs, u"sec"_qs};
        int shownType = -2;
        QString shownText;
        // The shown values are read before the case's action runs, so they describe the dialog as
        // it opened. For the document number typed by hand, shownText is still empty although the
        // edit holds "7" when OK is pressed.
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
            shownType = Combo(d, CHTMLEditUrl::kTypeCombo)->currentData().toInt();
            shownText = Edit(d)->text();
            if (c.act) c.act(d);
        }));
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(shownType, c.shownType);
        EXPECT_EQ(shownText, c.shownText);
        EXPECT_EQ(dlg.link, c.out);
    }
}

// The names go in unsorted and must come out in alphabetical order. The link "#mid" is moved into
// the anchor list while the dialog opens, and Cancel does not put it back: link is empty
// afterwards. A caller therefore has to look at DoModal's result before it uses link.
TEST_F(LinkDialogs, AnchorsAreSortedAndTheLinkedOneIsChosen)
{
    CHTMLEditUrl dlg;
    dlg.link = u"#mid"_qs;
    dlg.anchorNames = {u"zeta"_qs, u"mid"_qs, u"alpha"_qs};
    QStringList offered;
    QString chosen;
    ModalSeam::SetResponder(ModalSeam::Pressing(IDCANCEL, [&](QDialog* d) {
        QComboBox* anchors = Combo(d, CHTMLEditUrl::kAnchorCombo);
        for (int i = 0; i < anchors->count(); ++i) offered << anchors->itemText(i);
        chosen = anchors->currentText();
    }));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(offered, (QStringList{u"alpha"_qs, u"mid"_qs, u"zeta"_qs}));
    EXPECT_EQ(chosen, u"mid"_qs);
    EXPECT_EQ(dlg.link, QString()) << "an anchor link is shown in the anchor list, not the edit";
}

// The stored type starts as a web address. The "mailto:" prefix overrides it in the first dialog,
// and OK stores e-mail. The second dialog gets a link without a prefix, so what it shows can come
// from nothing but that stored value.
TEST_F(LinkDialogs, TheLastTypeIsOfferedNextTime)
{
    SetStoredType(CHTMLEditUrl::kWebAddress);
    {
        CHTMLEditUrl dlg;
        dlg.link = u"mailto:x@y.z"_qs;
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK));
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.linkType, CHTMLEditUrl::kEmail);
    }
    CHTMLEditUrl next;
    next.link = u"plain"_qs;
    int shown = -2;
    ModalSeam::SetResponder(ModalSeam::Pressing(
        IDCANCEL, [&](QDialog* d) { shown = Combo(d, CHTMLEditUrl::kTypeCombo)->currentData().toInt(); }));
    next.DoModal();
    EXPECT_EQ(shown, CHTMLEditUrl::kEmail);
    // Cancel stores nothing.
    EXPECT_EQ(QSettings().value(QLatin1String(CHTMLEditUrl::kProfileKey)).toInt(), CHTMLEditUrl::kEmail);
}

// One dialog is taken through the five types in turn, so each layout also has to undo the one
// before: going from document to e-mail must hide the select button and widen the edit again. The
// edit is narrow exactly where the button is shown.
TEST_F(LinkDialogs, LayoutFollowsTheType)
{
    struct Case {
        int type;
        bool edit, anchors, select;
        int width;  // of the edit; 0: not looked at
    };
    // clang-format off
    const Case cases[] = {
        {CHTMLEditUrl::kWebAddress, true,  false, false, CHTMLEditUrl::kWideEdit},
        {CHTMLEditUrl::kFile,       true,  false, true,  CHTMLEditUrl::kNarrowEdit},
        {CHTMLEditUrl::kDocument,   true,  false, true,  CHTMLEditUrl::kNarrowEdit},
        {CHTMLEditUrl::kEmail,      true,  false, false, CHTMLEditUrl::kWideEdit},
        {CHTMLEditUrl::kAnchor,     false, true,  false, 0},
    };
    // clang-format on
    CHTMLEditUrl dlg;
    ModalSeam::SetResponder(ModalSeam::Pressing(IDCANCEL, [&](QDialog* d) {
        QComboBox* types = Combo(d, CHTMLEditUrl::kTypeCombo);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.type);
            // As the user picks it.
            types->setCurrentIndex(types->findData(c.type));
            // setCurrentIndex does not send activated, which Qt keeps for a choice made by the
            // user. Without this line a layout that follows the signal would stay at the previous
            // type.
            emit types->activated(types->currentIndex());
            // isHidden asks for the control's own state. isVisible would also be false when a
            // parent is not on the screen, whatever the dialog did with the control.
            EXPECT_EQ(!ModalSeam::Control(d, CHTMLEditUrl::kLinkEdit)->isHidden(), c.edit);
            EXPECT_EQ(!ModalSeam::Control(d, CHTMLEditUrl::kAnchorCombo)->isHidden(), c.anchors);
            EXPECT_EQ(!ModalSeam::Control(d, CHTMLEditUrl::kSelectButton)->isHidden(), c.select);
            if (c.width) {
                EXPECT_EQ(ModalSeam::Control(d, CHTMLEditUrl::kLinkEdit)->width(), c.width);
            }
        }
    }));
    dlg.DoModal();
}

// The target is matched against the values the combo offers. One it does not know, such as
// "elsewhere", is dropped on OK, unlike an unknown image alignment, which is kept.
TEST_F(LinkDialogs, TargetIsChosenByItsValue)
{
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {u"_blank"_qs, u"_blank"_qs}, {u"_top"_qs, u"_top"_qs}, {u"elsewhere"_qs, QString()}, {QString(), QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        CHTMLEditUrl dlg;
        dlg.link = u"http://x/"_qs;
        dlg.target = c.in;
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK));
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.target, c.out);
    }
}

TEST_F(LinkDialogs, SelectAsksTheOwnersChooserForADocument)
{
    ChooserWindow window;
    struct Case {
        const char* name;
        QString typed;
        DocumentKey answer;
        QString after;
    };
    const Case cases[] = {
        {"server document", u"12"_qs, Key(57, -1), u"57"_qs},
        {"plug-in key", u"12"_qs, Key(57, 2), u"12"_qs},
        {"nothing chosen", u"12"_qs, DocumentKey(), u"12"_qs},
        {"nothing typed", QString(), Key(3, -1), u"3"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.asked.clear();
        // Exactly one answer is queued. A second request would get the empty key and also show up
        // in the size of asked.
        window.answers = {c.answer};
        CHTMLEditUrl dlg;
        // The prefix opens the dialog as a document link, so "select" means the document chooser
        // without any stored type. The 0 is replaced by the case's text before the button is
        // pressed.
        dlg.link = u"quor://0"_qs;
        dlg.ownerHandle = window.handle;
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
            Edit(d)->setText(c.typed);
            ModalSeam::PressButton(d, CHTMLEditUrl::kSelectButton);
        }));
        ASSERT_EQ(dlg.DoModal(), IDOK);
        ASSERT_EQ(window.asked.size(), 1u);
        // An empty text converts to 0, so with nothing typed the chooser is asked for id 0.
        EXPECT_EQ(window.asked[0].id, c.typed.toInt());
        EXPECT_EQ(window.asked[0].source, -1);
        EXPECT_EQ(dlg.link, c.after.isEmpty() ? QString() : u"quor://"_qs + c.after);
    }
    // Without an owner nobody is asked and the text stays.
    window.asked.clear();
    // ownerHandle is left unset. The window above is still registered on the bus, so an empty list
    // of requests shows that the dialog does not go looking for some other window.
    CHTMLEditUrl alone;
    alone.link = u"quor://5"_qs;
    ModalSeam::SetResponder(
        ModalSeam::Pressing(IDOK, [&](QDialog* d) { ModalSeam::PressButton(d, CHTMLEditUrl::kSelectButton); }));
    ASSERT_EQ(alone.DoModal(), IDOK);
    EXPECT_TRUE(window.asked.empty());
    EXPECT_EQ(alone.link, u"quor://5"_qs);
}

TEST_F(LinkDialogs, SelectPicksAFileForAFileLink)
{
    SetStoredType(CHTMLEditUrl::kFile);
    CHTMLEditUrl dlg;
    // The responder is entered twice. The first call is for the link dialog; pressing "select"
    // there opens the file dialog, which comes through the same responder while the first call is
    // still running. The type of the dialog tells the two apart. Both branches must return int,
    // hence the cast.
    ModalSeam::SetResponder([](ModalRequest& r) {
        if (auto* files = qobject_cast<QFileDialog*>(r.dialog)) {
            files->selectFile(u"/etc/hostname"_qs);
            return int(QDialog::Accepted);
        }
        return ModalSeam::Pressing(IDOK, [](QDialog* d) { ModalSeam::PressButton(d, CHTMLEditUrl::kSelectButton); })(r);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.link, u"/etc/hostname"_qs);
    EXPECT_EQ(dlg.chosenFile, u"/etc/hostname"_qs);
    EXPECT_EQ(dlg.linkType, CHTMLEditUrl::kFile);
}

// The combo's index 0 stands for no alignment, and a value outside its table shows as -1, meaning
// nothing chosen. If the user picks nothing, OK hands back "weird" as it came; picking index 9
// replaces it with "top", and index 0 turns "left" into an empty value.
TEST_F(LinkDialogs, ImageAlignmentOutsideTheTableIsKept)
{
    struct Case {
        QString in;
        int shown;   // combo index
        int choose;  // index chosen before OK; -1: none
        QString out;
    };
    const Case cases[] = {{u"weird"_qs, -1, -1, u"weird"_qs},
                          {u"right"_qs, 2, -1, u"right"_qs},
                          {QString(), 0, -1, QString()},
                          {u"weird"_qs, -1, 9, u"top"_qs},
                          {u"left"_qs, 1, 0, QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString() + " " + std::to_string(c.choose));
        CHTMLEditImage dlg;
        dlg.alignment = c.in;
        dlg.source = u"/img/a.png"_qs;
        // -1 is a real result here, so the start value has to be another one to show that the
        // responder never ran.
        int shown = -2;
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
            QComboBox* align = Combo(d, CHTMLEditImage::kAlignment);
            shown = align->currentIndex();
            // -1 must not be passed on: setCurrentIndex(-1) would clear the choice, and "right"
            // would no longer be what the dialog was opened with.
            if (c.choose >= 0) align->setCurrentIndex(c.choose);
            ModalSeam::SetControlText(d, CHTMLEditImage::kWidth, u"40"_qs);
        }));
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(dlg.alignment, c.out);
        EXPECT_EQ(dlg.width, u"40"_qs);
        EXPECT_EQ(dlg.source, u"/img/a.png"_qs);
    }
}

// The alternate text is typed before the browse button is pressed, so it is at risk when the
// picked file is written into the dialog. The responder answers two nested dialogs here, as for a
// file link.
TEST_F(LinkDialogs, ImageBrowseKeepsWhatWasTyped)
{
    CHTMLEditImage dlg;
    ModalSeam::SetResponder([](ModalRequest& r) {
        if (auto* files = qobject_cast<QFileDialog*>(r.dialog)) {
            files->selectFile(u"/etc/hostname"_qs);
            return int(QDialog::Accepted);
        }
        return ModalSeam::Pressing(IDOK, [](QDialog* d) {
            ModalSeam::SetControlText(d, CHTMLEditImage::kAlternate, u"typed"_qs);
            ModalSeam::PressButton(d, CHTMLEditImage::kBrowse);
        })(r);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.source, u"/etc/hostname"_qs);
    EXPECT_EQ(dlg.alternate, u"typed"_qs);
}

// The new name holds a space, which has to come back unchanged.
TEST_F(LinkDialogs, AnchorNameRoundTrips)
{
    CHTMLEditAnchor dlg;
    dlg.name = u"old"_qs;
    QString shown;
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
        shown = qobject_cast<QLineEdit*>(ModalSeam::Control(d, CHTMLEditAnchor::kNameEdit))->text();
        ModalSeam::SetControlText(d, CHTMLEditAnchor::kNameEdit, u"new one"_qs);
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, u"old"_qs);
    EXPECT_EQ(dlg.name, u"new one"_qs);
}

// ---------------------------------------------------------------- the field

class LinkView : public QWidget, public CTControlHost {
public:
    // Deletes the controls while the view is still a complete host. Left to QWidget's destructor,
    // they would go after the CTControlHost part, and a control that calls its host while it is
    // destroyed would reach a dead object. Only direct children are listed, because deleting a
    // control takes its nested ones along and a full list would then delete them twice.
    ~LinkView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    QString GetHost() const override { return kHost; }
    void NoteUserFile(const QString& path) override { noted << path; }
    // Plays the server's part of an upload. name goes in as the local path and comes out as the
    // address to link to: "/etc/hostname" becomes "/files/up/hostname". 1 reports success.
    int UploadLocalFile(QString& name, const QString& mask, int kind) override
    {
        // Noted before name is overwritten, so the entry holds the local path.
        uploads << name + u'|' + mask + u'|' + QString::number(kind);
        name = u"/files/up/"_qs + QFileInfo(name).fileName();
        return 1;
    }
    QStringList noted, uploads;
};

// Runs the commands in a real page. A test builds the field with Make, sets the page's selection,
// gives ModalSeam a responder and calls a command, which opens its dialog for the selected place
// and writes the result back into the page. The test then reads the document through Eval. The
// selection has to be set before the command, since the commands work from it.
class FieldLinks : public LinkDialogs {
protected:
    void SetUp() override
    {
        LinkDialogs::SetUp();
        view = std::make_unique<LinkView>();
        view->resize(700, 400);
        view->show();
    }
    void TearDown() override
    {
        // The opener is set for the whole class, not for one field, and the test's function refers
        // to its locals, so it must not outlast the test.
        HtmlFieldLinks::SetOpener({});
        // The view owns the field and deletes it in the next step; the pointer is dropped first so
        // that it never dangles.
        field = nullptr;
        view.reset();
        LinkDialogs::TearDown();
    }
    void Make(const QString& value)
    {
        // Lets a test call Make once for each case. The first call deletes a null pointer, which
        // does nothing.
        delete field;
        field = new CTHTML;
        XmlElement r;
        r.Set(u"type"_qs, u"7"_qs);
        r.Set(u"code"_qs, u"body"_qs);
        r.Set(u"description"_qs, u"Text"_qs);
        r.Set(u"value"_qs, value);
        r.Set(u"width"_qs, u"100"_qs);
        r.Set(u"height"_qs, u"300"_qs);
        // This mask is what UploadLocalFile must receive when a picked file is uploaded.
        r.Child(u"extra"_qs).Set(u"filemask"_qs, u"/pics/%file"_qs);
        // The field becomes a child of the view, which is also its host. Any result other than 1
        // ends Make. ASSERT macros need a function returning void, so the finished field is left
        // in the member.
        ASSERT_EQ(field->Create(&r, 0, view.get()), 1);
        field->setGeometry(0, 0, 680, 300);
        field->show();
        ASSERT_TRUE(field->WaitLoaded());
        // The page's own decoration comes after command 200, without a wait
        // of the field: every named anchor has the anchor style then.
        ASSERT_TRUE(HtmlTest::WaitFor([&] {
            // Anchors that also have an href are left out, because the field does not decorate
            // links and waiting for a style on them would not end. A page without named anchors
            // gives an empty list, for which all_of is true at once.
            const QVariantList styles =
                Eval(
                    u"Array.prototype.filter.call(document.anchors, function (a) { return !a.getAttribute('href'); })"
                    ".map(function (a) { return a.getAttribute('style'); })"_qs)
                    .toList();
            return std::all_of(styles.begin(), styles.end(),
                               [](const QVariant& s) { return s.toString() == HtmlFieldLinks::AnchorStyle(); });
        }));
    }
    QVariant Eval(const QString& code) { return AppEval(field->Browser()->Page(), code); }
    QString Body() { return Eval(u"document.body.innerHTML"_qs).toString(); }
    // Selects [from, to) of the text node holding needle.
    void Select(const QString& needle, int from, int to)
    {
        // Offsets count from the start of needle: ("wording", 0, 4) selects "word", and equal
        // offsets such as ("text", 4, 4) set a caret behind the text. The first match in document
        // order wins, and needle must lie within one text node. It goes unescaped into a quoted
        // script string, so it may hold no single quote or backslash. A missing text gives false
        // and fails the assertion.
        ASSERT_TRUE(Eval(QStringLiteral("(function () {"
                                        "  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
                                        "  while ((n = w.nextNode()) && n.data.indexOf('%1') < 0) {}"
                                        "  if (!n) return false;"
                                        "  var at = n.data.indexOf('%1'), r = document.createRange();"
                                        "  r.setStart(n, at + %2); r.setEnd(n, at + %3);"
                                        "  var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true;"
                                        "})()")
                             .arg(needle)
                             .arg(from)
                             .arg(to))
                        .toBool());
    }
    // Selects the first element matching selector as a whole.
    void SelectElement(const char* selector)
    {
        // selectNode puts the range around the element, so an img, which has no text inside, is
        // selected as well. The selector stands between single quotes in the script and may not
        // contain any.
        ASSERT_TRUE(
            Eval(QStringLiteral("(function () { var e = document.querySelector('%1'); if (!e) return false;"
                                " var r = document.createRange(); r.selectNode(e);"
                                " var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true; })()")
                     .arg(QLatin1String(selector)))
                .toBool());
    }
    QString Attr(const char* selector, const char* name)
    {
        return Eval(QStringLiteral("(function () { var e = document.querySelector('%1');"
                                   " return e ? e.getAttribute('%2') : '<none>'; })()")
                        .arg(QLatin1String(selector), QLatin1String(name)))
            .toString();
    }

    std::unique_ptr<LinkView> view;
    CTHTML* field = nullptr;
};

// An address on the field's own server is offered as its path, and that path is what gets stored.
// Sizes come from the attributes alone: "width: 40px" in a style is not offered and does not turn
// into a width attribute. OK counts as a change even when nothing was edited.
TEST_F(FieldLinks, ImageOnTheOwnHostIsOfferedAsAPath)
{
    struct Case {
        const char* name;
        QString img;
        QString offered, width, height;
        QString typedWidth;  // null: left as offered
        QString storedSrc, storedWidth;
    };
    // clang-format off
    const Case cases[] = {
        {"own host", u"<img src=\"https://127.0.0.1:8443/img/a.png\" width=\"30\">"_qs,
         u"/img/a.png"_qs, u"30"_qs, QString(), QString(), u"/img/a.png"_qs, u"30"_qs},
        {"another host", u"<img src=\"https://other:8443/img/a.png\">"_qs,
         u"https://other:8443/img/a.png"_qs, QString(), QString(), QString(), u"https://other:8443/img/a.png"_qs, u"<null>"_qs},
        {"sizes from a style", u"<img src=\"/b.png\" style=\"width: 40px; height: 20px\">"_qs,
         u"/b.png"_qs, QString(), QString(), QString(), u"/b.png"_qs, u"<null>"_qs},
        {"width cleared", u"<img src=\"/c.png\" width=\"30\" height=\"10\">"_qs,
         u"/c.png"_qs, u"30"_qs, u"10"_qs, u""_qs, u"/c.png"_qs, u"<null>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>before "_qs + c.img + u" after</p>"_qs);
        SelectElement("img");
        QString offered, width, height;
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
            auto text = [d](int id) { return qobject_cast<QLineEdit*>(ModalSeam::Control(d, id))->text(); };
            offered = text(CHTMLEditImage::kSource);
            width = text(CHTMLEditImage::kWidth);
            height = text(CHTMLEditImage::kHeight);
            // A null text leaves the offered width alone, while an empty but non-null one clears
            // it. That is why the last case passes u""_qs and the others QString().
            if (!c.typedWidth.isNull()) ModalSeam::SetControlText(d, CHTMLEditImage::kWidth, c.typedWidth);
        }));
        EXPECT_TRUE(field->OnCommand(CTHTML::kEditImage, 0, nullptr));
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(Attr("img", "src"), c.storedSrc);
        const QVariant w = Eval(u"document.querySelector('img').getAttribute('width')"_qs);
        // Keeps a missing attribute apart from an empty one: clearing the width has to remove the
        // attribute, not leave width="".
        EXPECT_EQ(w.isNull() ? u"<null>"_qs : w.toString(), c.storedWidth);
        // The selected picture is changed; a second one beside it would make this 2.
        EXPECT_EQ(Eval(u"document.querySelectorAll('img').length"_qs).toInt(), 1);
        EXPECT_EQ(field->IsModified(), 1);
    }
}

// The source is emptied in both rounds. Cancel ignores that, and OK without a source does nothing
// either, so the old picture stays. This differs from the link dialog, where OK with an empty
// address removes the link.
TEST_F(FieldLinks, ImageDialogCancelledOrEmptyChangesNothing)
{
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        Make(u"<p>one <img src=\"/a.png\"> two</p>"_qs);
        // Read after Make has waited for the page to settle, so a difference can come only from
        // the command.
        const QString before = Body();
        SelectElement("img");
        ModalSeam::SetResponder(ModalSeam::Pressing(
            button, [](QDialog* d) { ModalSeam::SetControlText(d, CHTMLEditImage::kSource, QString()); }));
        field->Links().EditImage();
        EXPECT_EQ(Body(), before);
        EXPECT_EQ(field->IsModified(), 0);
    }
}

TEST_F(FieldLinks, LocalPictureStaysAFileAddressUntilSaved)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(u"my picture.png"_qs);
    QImage(4, 4, QImage::Format_RGB32).save(picture, "PNG");
    Make(u"<p>text</p>"_qs);
    Select(u"text"_qs, 4, 4);
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
        ModalSeam::SetControlText(d, CHTMLEditImage::kSource, picture);
        ModalSeam::SetControlText(d, CHTMLEditImage::kAlternate, u"a \"quoted\" one"_qs);
    }));
    field->Links().EditImage();
    const QString src = Attr("img", "src");
    EXPECT_EQ(src, u"file://"_qs + picture);
    EXPECT_EQ(QUrl(src).toLocalFile(), picture) << "both ends read the same file";
    EXPECT_EQ(Attr("img", "alt"), u"a \"quoted\" one"_qs);
    // The one text typed for the picture is written to both attributes.
    EXPECT_EQ(Attr("img", "title"), u"a \"quoted\" one"_qs);
    EXPECT_EQ(view->noted, QStringList{picture});
    QString value;
    field->GetValue(value);
    EXPECT_TRUE(value.contains(u"\"file:///"_qs)) << value.toStdString();
}

// The quote in the address must not end the attribute: the markup holds a&quot;b, and reading the
// attribute gives a"b again. The selected word becomes the link's text.
TEST_F(FieldLinks, NewLinkEscapesTheAddressAndWrapsTheSelection)
{
    Make(u"<p>one word here</p>"_qs);
    Select(u"word"_qs, 0, 4);
    // A new link has no prefix to go by, so the stored type decides how the typed text is
    // completed.
    SetStoredType(CHTMLEditUrl::kWebAddress);
    ModalSeam::SetResponder(ModalSeam::Pressing(
        IDOK, [](QDialog* d) { ModalSeam::SetControlText(d, CHTMLEditUrl::kLinkEdit, u"a\"b"_qs); }));
    EXPECT_TRUE(field->OnCommand(CTHTML::kEditLink, 0, nullptr));
    EXPECT_TRUE(Body().contains(u"<a href=\"a&quot;b\">word</a>"_qs)) << Body().toStdString();
    EXPECT_EQ(Attr("a", "href"), u"a\"b"_qs);
    EXPECT_EQ(field->IsModified(), 1);
}

// Linking "word" inside "wording" has to split the bold text without losing the rest: the link
// holds "word", and the paragraph still reads "one wording here".
TEST_F(FieldLinks, ALinkMadeOfFormattedTextKeepsTheFormatting)
{
    struct Case {
        const char* name;
        QString html;
        QString needle;
        int from, to;
        QString inside;  // the element the link sits in or holds
    };
    const Case cases[] = {
        {"all of a bold word", u"<p>one <b>word</b> here</p>"_qs, u"word"_qs, 0, 4, u"b"_qs},
        {"part of a bold word", u"<p>one <b>wording</b> here</p>"_qs, u"wording"_qs, 0, 4, u"b"_qs},
        {"an italic word", u"<p>one <i>word</i> here</p>"_qs, u"word"_qs, 0, 4, u"i"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.html);
        Select(c.needle, c.from, c.to);
        SetStoredType(CHTMLEditUrl::kWebAddress);
        ModalSeam::SetResponder(ModalSeam::Pressing(
            IDOK, [](QDialog* d) { ModalSeam::SetControlText(d, CHTMLEditUrl::kLinkEdit, u"http://x/"_qs); }));
        field->Links().EditLink();
        EXPECT_EQ(Attr("a", "href"), u"http://x/"_qs);
        EXPECT_EQ(Eval(u"document.querySelector('a').textContent"_qs).toString(), u"word"_qs);
        // closest looks at the link itself and then upwards, so this holds when the link lies
        // within the formatting element.
        EXPECT_TRUE(Eval(u"!!document.querySelector('a').closest('%1')"_qs.arg(c.inside)).toBool())
            << Body().toStdString();
        EXPECT_TRUE(Eval(u"document.body.textContent"_qs).toString().contains(u"one "_qs + c.needle + u" here"_qs));
        EXPECT_EQ(field->IsModified(), 1);
    }
}

// With just a caret there is no text to wrap, so the address is inserted as the link's text. Its
// "<b>" must be escaped on the way in, or the page would gain a bold element. Index 1 of the
// target combo is "_blank".
TEST_F(FieldLinks, NewLinkWithoutSelectedTextShowsTheAddress)
{
    Make(u"<p>text</p>"_qs);
    Select(u"text"_qs, 4, 4);
    SetStoredType(CHTMLEditUrl::kWebAddress);
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [](QDialog* d) {
        ModalSeam::SetControlText(d, CHTMLEditUrl::kLinkEdit, u"http://x/<b>"_qs);
        QComboBox* targets = qobject_cast<QComboBox*>(ModalSeam::Control(d, CHTMLEditUrl::kTargetCombo));
        targets->setCurrentIndex(1);
    }));
    field->Links().EditLink();
    EXPECT_EQ(Eval(u"document.querySelector('a').textContent"_qs).toString(), u"http://x/<b>"_qs);
    EXPECT_EQ(Eval(u"document.querySelectorAll('b').length"_qs).toInt(), 0) << "the address is text, not markup";
    EXPECT_EQ(Attr("a", "target"), u"_blank"_qs);
}

// An address on the field's own server loses the host part: one that ends in "/#sec" is shown in
// the anchor list as "sec" and stored as "#sec". Clearing the address and pressing OK takes the
// link away but leaves its text.
TEST_F(FieldLinks, ExistingLinksShowTheirAddressAndAreChangedOrUnwrapped)
{
    struct Case {
        const char* name;
        QString href;
        QString shownEdit;  // link edit
        QString shownAnchor;
        std::function<void(QDialog*)> act;
        QString stored;  // "<none>": the link is gone
    };
    // clang-format off
    const Case cases[] = {
        {"in-page link", u"#sec"_qs, QString(), u"sec"_qs, {}, u"#sec"_qs},
        {"own host, in-page", u"https://127.0.0.1:8443/#sec"_qs, QString(), u"sec"_qs, {}, u"#sec"_qs},
        {"own host, a path", u"https://127.0.0.1:8443/doc/1.html"_qs, u"/doc/1.html"_qs, QString(), {},
         u"/doc/1.html"_qs},
        {"address cleared", u"http://x/"_qs, u"http://x/"_qs, QString(),
         [](QDialog* d) { ModalSeam::SetControlText(d, CHTMLEditUrl::kLinkEdit, QString()); }, u"<none>"_qs},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetStoredType(CHTMLEditUrl::kWebAddress);
        Make(u"<p><a name=\"sec\">Top</a> see <a id=\"l\" href=\""_qs + c.href + u"\">the link</a> now</p>"_qs);
        // Selects a single letter inside the link. The dialog must still find the link around it
        // and change it as a whole.
        Select(u"the link"_qs, 2, 3);
        QString edit, anchor;
        ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
            edit = Edit(d)->text();
            QComboBox* anchors = Combo(d, CHTMLEditUrl::kAnchorCombo);
            // A hidden combo may still have a current text, so it counts only while the combo is
            // shown.
            anchor = anchors->isHidden() ? QString() : anchors->currentText();
            if (c.act) c.act(d);
        }));
        field->Links().EditLink();
        EXPECT_EQ(edit, c.shownEdit);
        EXPECT_EQ(anchor, c.shownAnchor);
        EXPECT_EQ(Attr("#l", "href"), c.stored);
        EXPECT_TRUE(Eval(u"document.body.textContent"_qs).toString().contains(u"see the link now"_qs));
    }
}

// The file picked in the nested file dialog is reported to the host with its local path and
// uploaded with the mask from the field's record. The link then takes the name UploadLocalFile
// handed back, not the local path.
TEST_F(FieldLinks, ChosenFileGoesUpWithTheFieldsMask)
{
    Make(u"<p>file here</p>"_qs);
    Select(u"file"_qs, 0, 4);
    SetStoredType(CHTMLEditUrl::kFile);
    ModalSeam::SetResponder([](ModalRequest& r) {
        if (auto* files = qobject_cast<QFileDialog*>(r.dialog)) {
            files->selectFile(u"/etc/hostname"_qs);
            return int(QDialog::Accepted);
        }
        return ModalSeam::Pressing(IDOK, [](QDialog* d) { ModalSeam::PressButton(d, CHTMLEditUrl::kSelectButton); })(r);
    });
    field->Links().EditLink();
    EXPECT_EQ(view->noted, QStringList{u"/etc/hostname"_qs});
    EXPECT_EQ(view->uploads, QStringList{u"/etc/hostname|/pics/%file|1"_qs});
    EXPECT_EQ(Attr("a", "href"), u"/files/up/hostname"_qs);
}

TEST_F(FieldLinks, NamedAnchorsKeepTheirHtmlAndShowThePicture)
{
    struct Case {
        const char* name;
        // Compared just to tell a caret from a selection; the 2 and 6 are not used as offsets.
        int from, to;
        QString inner;
    };
    const Case cases[] = {{"on a selection", 2, 6, u"<b>word</b>"_qs}, {"empty", 0, 0, QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"<p>a <b>word</b> here</p>"_qs);
        // Equal offsets put a caret before "here". Otherwise the whole b element is selected, tags
        // included, so that the anchor has to keep the markup inside it and not only the text.
        if (c.from == c.to)
            Select(u"here"_qs, 0, 0);
        else
            ASSERT_TRUE(
                Eval(u"(function () { var r = document.createRange(); r.selectNode(document.querySelector('b'));"
                     " var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true; })()"_qs)
                    .toBool());
        ModalSeam::SetResponder(ModalSeam::Pressing(
            IDOK, [](QDialog* d) { ModalSeam::SetControlText(d, CHTMLEditAnchor::kNameEdit, u"n\"1"_qs); }));
        EXPECT_TRUE(field->OnCommand(CTHTML::kEditAnchor, 0, nullptr));
        ASSERT_EQ(Eval(u"document.anchors.length"_qs).toInt(), 1) << Body().toStdString();
        EXPECT_EQ(Eval(u"document.anchors[0].name"_qs).toString(), u"n\"1"_qs);
        EXPECT_EQ(Eval(u"document.anchors[0].innerHTML"_qs).toString(), c.inner);
        EXPECT_EQ(Eval(u"document.anchors[0].getAttribute('style')"_qs).toString(), HtmlFieldLinks::AnchorStyle());
        // The padding gives even an empty anchor room to be seen: it is at least 20 pixels wide
        // and 18 high, enough for its 18 x 18 picture.
        EXPECT_EQ(Eval(u"getComputedStyle(document.anchors[0]).paddingLeft"_qs).toString(), u"20px"_qs);
        EXPECT_GE(Eval(u"document.anchors[0].getBoundingClientRect().width"_qs).toDouble(), 20.0);
        EXPECT_GE(Eval(u"document.anchors[0].getBoundingClientRect().height"_qs).toDouble(), 18.0);
        // The picture is the page's own and decodes at 18 x 18.
        Eval(
            u"(function () { var m = /url\\(\"?([^\")]*)/.exec(getComputedStyle(document.anchors[0]).backgroundImage);"
            " window.quorPicture = null; if (!m) return 0; var i = new Image();"
            " i.onload = function () { window.quorPicture = i.naturalWidth + 'x' + i.naturalHeight; };"
            " i.src = m[1]; return 1; })()"_qs);
        // The picture loads after the script has returned, so its size is polled. The script sets
        // quorPicture to null first, which keeps the result of an earlier load from counting.
        // Without a background image it stays null and the wait fails.
        EXPECT_TRUE(HtmlTest::WaitFor([&] { return Eval(u"window.quorPicture"_qs).toString() == u"18x18"_qs; }))
            << Eval(u"getComputedStyle(document.anchors[0]).backgroundImage"_qs).toString().left(80).toStdString();
    }
}

// The selection lies in an existing anchor, so its name is offered and changed in place; a count
// of 2 would mean that another anchor had been put around or beside it.
TEST_F(FieldLinks, ExistingAnchorIsRenamed)
{
    Make(u"<p><a name=\"old\">x</a></p>"_qs);
    Select(u"x"_qs, 0, 1);
    QString shown;
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [&](QDialog* d) {
        shown = qobject_cast<QLineEdit*>(ModalSeam::Control(d, CHTMLEditAnchor::kNameEdit))->text();
        ModalSeam::SetControlText(d, CHTMLEditAnchor::kNameEdit, u"new"_qs);
    }));
    field->Links().EditAnchor();
    EXPECT_EQ(shown, u"old"_qs);
    EXPECT_EQ(Eval(u"document.anchors[0].name"_qs).toString(), u"new"_qs);
    EXPECT_EQ(Eval(u"document.anchors.length"_qs).toInt(), 1);
}

TEST_F(FieldLinks, NothingIsInsertedWithoutASelection)
{
    Make(u"<p>text</p>"_qs);
    const QString before = Body();
    int shown = 0;
    // Answers OK to whatever dialog appears, so a command that asked anyway would be counted.
    ModalSeam::SetResponder([&](ModalRequest&) {
        ++shown;
        return IDOK;
    });
    // Focusing the page puts a caret into it, and the focus reaches the page
    // some time after the widget took it (as after a command gives the focus
    // back): wait until the page has it, then take the caret away, so each
    // command starts without a selection.
    auto withoutSelection = [&] {
        field->FocusEditor();
        ASSERT_TRUE(HtmlTest::WaitFor([&] { return Eval(u"document.hasFocus()"_qs).toBool(); }, 30000));
        // removeAllRanges returns nothing; the ", 1" gives the script a plain result.
        Eval(u"getSelection().removeAllRanges(), 1"_qs);
        ASSERT_EQ(Eval(u"getSelection().rangeCount"_qs).toInt(), 0);
    };
    withoutSelection();
    field->Links().EditLink();
    // Repeated because the command before it may have given the focus back, and with it a caret.
    withoutSelection();
    field->Links().EditAnchor();
    EXPECT_EQ(Body(), before);
    EXPECT_EQ(shown, 0) << "no dialog for what could not be inserted";
}

// The style the field adds while loading does not count as a modification, yet GetValue includes
// it, so it is part of the value once the field is read.
TEST_F(FieldLinks, StoredAnchorsAreDecoratedWithoutBeingAChange)
{
    Make(u"<p><a name=\"x\">t</a> <a name=\"y\" href=\"#x\">go</a></p>"_qs);
    EXPECT_EQ(Attr("a[name=x]", "style"), HtmlFieldLinks::AnchorStyle());
    EXPECT_EQ(Attr("a[name=y]", "style"), QString()) << "a link is left alone";
    EXPECT_EQ(field->IsModified(), 0);
    QString value;
    field->GetValue(value);
    EXPECT_TRUE(value.contains(HtmlFieldLinks::AnchorStyle())) << value.toStdString();
}

// Reading the value shortens an in-page address on the field's own server to "#x" without any
// dialog being opened. The same fragment on another host stays complete, since it points to
// another page.
TEST_F(FieldLinks, InPageLinksOnTheOwnHostAreReadAsAnchors)
{
    Make(
        u"<p><a name=\"x\">t</a> <a href=\"https://127.0.0.1:8443/#x\">go</a> <a href=\"https://other/#x\">far</a></p>"_qs);
    QString value;
    field->GetValue(value);
    EXPECT_TRUE(value.contains(u"href=\"#x\""_qs)) << value.toStdString();
    EXPECT_TRUE(value.contains(u"href=\"https://other/#x\""_qs)) << value.toStdString();
}

TEST_F(FieldLinks, BrowsingOpensOnlyWebAndMailAddresses)
{
    struct Case {
        QString href;
        QString opened;  // empty: nothing
    };
    // clang-format off
    const Case cases[] = {
        {u"/doc/1.html"_qs,        u"https://127.0.0.1:8443/doc/1.html"_qs},
        {u"http://other/x"_qs,     u"http://other/x"_qs},
        {u"HTTPS://other/y?q=1"_qs, u"https://other/y?q=1"_qs},
        {u"mailto:a@b.c"_qs,       u"mailto:a@b.c"_qs},
        {u"file:///bin/sh"_qs,     QString()},
        {u"javascript:x"_qs,       QString()},
        {u"C:\\x.exe"_qs,          QString()},
        {u"smb://h/x"_qs,          QString()},
        {u"x-scheme:open"_qs,      QString()},
        {u"http:///nohost"_qs,     QString()},
        {u"//elsewhere/x"_qs,      QString()},
        {QString(),                QString()},
    };
    // clang-format on
    QList<QUrl> opened;
    // Stands in for the real opening, so no browser or mail program starts, and returns true as if
    // the address had been opened.
    HtmlFieldLinks::SetOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QString page;
    // All links share one page, numbered from 0. "link1" also occurs in "link10" and "link11", but
    // Select takes the first match in the document, which is the right one because the links are
    // written in order.
    for (int i = 0; i < int(std::size(cases)); ++i)
        page += QStringLiteral("<p><a id=\"l%1\" href=\"%2\">link%1</a></p>").arg(i).arg(cases[i].href.toHtmlEscaped());
    Make(page);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].href.toStdString());
        opened.clear();
        Select(QStringLiteral("link%1").arg(i), 1, 2);
        // 0 as the starting element means the current selection, and 0 as a result means that
        // nothing was found.
        const int link = field->Links().FindParentElement(0, u"A"_qs);
        ASSERT_NE(link, 0);
        field->Links().BrowseLink(link);
        if (cases[i].opened.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
        } else {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0].toString(), cases[i].opened);
        }
    }
}

// Elements are passed around as numbers, with 0 for none. A search from the selection in "bold"
// finds the b element, and one starting at that b goes up to the link. Asking element 0 for an
// attribute gives an empty text, just as a missing attribute does.
TEST_F(FieldLinks, ParentElementsByTagName)
{
    Make(u"<p id=\"p\"><a id=\"a\" href=\"/x\"><b id=\"b\">bold</b></a></p>"_qs);
    Select(u"bold"_qs, 1, 2);
    const int b = field->Links().FindParentElement(0, u"B"_qs);
    ASSERT_NE(b, 0);
    EXPECT_EQ(field->Links().GetElementAttribute(b, u"id"_qs), u"b"_qs);
    const int a = field->Links().FindParentElement(b, u"A"_qs);
    EXPECT_EQ(field->Links().GetElementAttribute(a, u"id"_qs), u"a"_qs);
    // HTML pages report tag names in upper case, so callers have to pass "A", not "a".
    EXPECT_EQ(field->Links().FindParentElement(b, u"a"_qs), 0) << "tag names compare exactly";
    EXPECT_EQ(field->Links().FindParentElement(b, u"TABLE"_qs), 0);
    EXPECT_EQ(field->Links().GetElementAttribute(0, u"id"_qs), QString());
    EXPECT_EQ(field->Links().GetElementAttribute(a, u"missing"_qs), QString());
    // The value holds "%1" and quotes, so it would come back altered if it were pasted into the
    // script as a placeholder or without escaping.
    field->Links().SetElementAttribute(a, u"title"_qs, u"%1 \"t\""_qs);
    EXPECT_EQ(Attr("#a", "title"), u"%1 \"t\""_qs);
    field->Links().RemoveElementAttribute(a, u"title"_qs);
    EXPECT_EQ(Eval(u"document.getElementById('a').hasAttribute('title')"_qs).toBool(), false);
}
}  // namespace
