// Properties on a logged-in window against the fake server: which dialog the
// focus, the server version, the number of keys, Shift and the folder's kind
// lead to; the records the settings dialogs write back; the script of the
// properties of many documents and what it changes on the server; the type
// change; and the reads that fail, after which nothing is written.
#include "Main/admin/PropertiesDlg.h"
#include "Main/admin/RoleMapEditor.h"
#include "Main/admin/UserProperties.h"
#include "Main/dialogs/ConflictBox.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/dialogs/DocumentDialogs.h"
#include "Main/dialogs/DocumentPropertiesMain.h"
#include "Main/dialogs/DocumentTypeEdit.h"
#include "Main/dialogs/LinkPropertiesDialog.h"
#include "Main/dialogs/PublishPointDialog.h"
#include "Main/dialogs/StripeProperties.h"
#include "Main/frame/HeldKeys.h"
#include "Main/frame/parts/FrameOpenInsert.h"
#include "Main/frame/parts/FrameProperties.h"
#include "Main/MainBus.h"
#include "Main/model/RecordCompare.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/frame/HostileReplies.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {

// The test's own place under Site: "Props" (730) holding 731-733 and the
// folder "Inner" (734) with 735 and 736.
const char* kFolders[] = {
    "<folder><id>730</id><parent>1</parent><code>props</code><name>Props</name><type>1002</type>"
    "<access>8208</access></folder>",
    "<folder><id>734</id><parent>730</parent><code>inner</code><name>Inner</name><type>1002</type>"
    "<access>8208</access></folder>",
};
const char* kDocuments[] = {
    "<document><id>731</id><parent>730</parent><type>article</type><status>1</status><sort>1</sort>"
    "<name>First</name></document>",
    "<document><id>732</id><parent>730</parent><type>article</type><status>1</status><sort>2</sort>"
    "<name>Second</name></document>",
    "<document><id>733</id><parent>730</parent><type>article</type><status>1</status><sort>3</sort>"
    "<name>Third</name></document>",
    "<document><id>735</id><parent>734</parent><type>article</type><status>1</status><sort>1</sort>"
    "<name>Inside</name></document>",
    "<document><id>736</id><parent>734</parent><type>article</type><status>1</status><sort>2</sort>"
    "<name>Inside too</name></document>",
};

// Records of the test's own in the settings folders (picture 1011, publish
// points 1017, links 1018): a links record with two links, a publish point
// with a stored password and a picture record.
const char kPicture48[] =
    "iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAYAAABXAvmHAAAAT0lEQVR42u3aMREAIBAEsReGCCQi8RyABjqeSbEC0m8l2Z0rgJcAY80WAQAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA/AHwSgDcdwC7L/o78XNP9wAAAABJRU5ErkJggg==";
const char kPicture16[] =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/"
    "9hAAAAIklEQVR42mP48OHDf0owA4iwWRBAFh41YNSAUQOobQAlGADWqo2Pif+N2AAAAABJRU5ErkJggg==";
const std::pair<int, QString> kSettingsRecords[] = {
    {1011,
     u"<document><_id>722</_id><_name>Demo picture</_name><image48x48>%1</image48x48>"
     u"<image16x16>%2</image16x16></document>"_s.arg(QLatin1String(kPicture48), QLatin1String(kPicture16))},
    {1017,
     u"<document><_id>721</_id><_name>Demo mirror</_name><host>mirror.example</host><port>22</port>"
     u"<method>scp</method><html_root>/srv/www</html_root><user>deploy</user><password>demo-secret</password>"
     u"<active>on</active><remove>off</remove></document>"_s},
    {1018,
     u"<folder><_id>720</_id><_name>Demo links</_name><links><link><code>sources</code><name>Sources</name>"
     u"<sort>1</sort></link><link><code>reading</code><name>Further reading</name><sort>2</sort></link>"
     u"</links></folder>"_s},
};

XmlElement* FindObject(XmlElement& e, int id)
{
    if (e.ChildText(u"_id"_s).toInt() == id) return &e;
    for (XmlElement& c : e.children)
        if (XmlElement* found = FindObject(c, id)) return found;
    return nullptr;
}

// What a dialog is, in the words of the tests.
QString DialogName(QDialog* d)
{
    if (dynamic_cast<CDocumentPropertiesMass*>(d)) return u"mass"_s;
    if (dynamic_cast<CStripePropertiesDlg*>(d)) return u"folder sheet"_s;
    if (dynamic_cast<CDocumentPropertiesDlg*>(d)) return u"document sheet"_s;
    if (auto* e = dynamic_cast<DocumentTypeEdit*>(d)) return e->existing ? u"properties"_s : u"type"_s;
    if (dynamic_cast<CImageTypeDialog*>(d)) return u"picture"_s;
    if (dynamic_cast<CLinkPropertiesDialog*>(d)) return u"links"_s;
    if (dynamic_cast<CPublishPointDialog*>(d)) return u"publish point"_s;
    if (dynamic_cast<CRoleMapEditor*>(d)) return u"role map"_s;
    if (dynamic_cast<CDocumentTypeSelect*>(d)) return u"type choice"_s;
    if (dynamic_cast<CConflictBox*>(d)) return u"conflict"_s;
    return d ? d->objectName() : QString();
}

class PropertiesTest : public WindowOnBus {
protected:
    void SetUp() override
    {
        WindowOnBus::SetUp();
        server.WithStore([](TestServer::ServerStore& s) {
            AddPlace(s, kFolders, kDocuments);
            for (const auto& [folder, record] : kSettingsRecords)
                if (XmlElement* f = FindObject(s.Root().Child(u"objects"_s), folder)) f->AddChild(XmlElement(record));
        });
    }
    void TearDown() override
    {
        Main::SetHeldModifiers({});
        WindowOnBus::TearDown();
    }
    // The window of a fresh login, every later dialog named in shown.
    void OpenWindow(int serverVersion)
    {
        frame.reset();
        WindowOnBus::OpenWindow(serverVersion);
        openVersion = serverVersion;
        Answer({});
        ClearRecords();
    }
    // The window at that server version, logged in again only when the
    // version changes.
    void OpenWindowAt(int serverVersion)
    {
        if (serverVersion == openVersion) return;
        OpenWindow(serverVersion);
        openVersion = serverVersion;
    }
    void ClearRecords() override
    {
        WindowOnBus::ClearRecords();
        shown.clear();
    }
    // Every dialog of the test is named in shown and answered by handler
    // (Cancel without one); error boxes are kept with their details.
    void Answer(std::function<int(QDialog*)> handler)
    {
        ModalSeam::SetResponder([this, handler](ModalRequest& r) {
            if (r.kind == kErrorBox) {
                if (auto* box = qobject_cast<CErrorBox*>(r.dialog))
                    errorBoxes << box->Message() + u'|' + box->Details();
                return int(IDOK);
            }
            if (r.kind == u"message") {
                shown << u"message:"_s + r.text;
                return int(IDOK);
            }
            shown << DialogName(r.dialog);
            return handler ? handler(r.dialog) : int(IDCANCEL);
        });
    }
    static void Shift(bool held)
    {
        Main::SetHeldModifiers([held] { return held ? Qt::ShiftModifier : Qt::NoModifier; });
    }
    // The records written or created, as "action id" and the record.
    std::vector<std::pair<QString, XmlElement>> Writes() const
    {
        std::vector<std::pair<QString, XmlElement>> writes;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == u"writeDocument" || r.Action() == u"createDocument")
                writes.emplace_back(r.Action() + u' ' + r.Value(u"id"_s),
                                    XmlElement(QString::fromUtf8(r.request.payload)));
        return writes;
    }
    // The scripts of many documents' properties (the lists send scripts of
    // their own).
    QStringList Scripts() const
    {
        QStringList scripts;
        for (const TestServer::LoggedRequest& r : server.Log()) {
            const QString script = QString::fromUtf8(r.request.payload);
            if (r.Action() == u"quorscript" && script.startsWith(u"<foreach name=x data="_s)) scripts << script;
        }
        return scripts;
    }
    QString Stored(int id, const char* field)
    {
        const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(id));
        if (!text) return u"<unread>"_s;
        return XmlElement(*text).ChildText(QString::fromLatin1(field));
    }
    // A field as the server holds it, elements inside it too.
    QString StoredValue(int id, const QString& field)
    {
        const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(id));
        return text ? Main::FieldValue(XmlElement(*text), field) : u"<unread>"_s;
    }

    QStringList shown;
    int openVersion = 0;  // of the window OpenWindowAt opened last
};

// OK pressed as the user presses it: the button of the sheet, or of the page
// a sheet shows; the sheet's result, or -1 while it stays open.
int PressOk(QDialog* d)
{
    d->show();
    QCoreApplication::processEvents();
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
        if (XWin::Id(b) != IDOK || !b->isVisibleTo(d) || !b->isEnabled()) continue;
        int code = -1;
        const auto c = QObject::connect(d, &QDialog::finished, d, [&](int r) { code = r; });
        b->click();
        QObject::disconnect(c);
        return code;
    }
    return -1;
}

std::vector<DocumentKey> Keys(std::initializer_list<int> ids)
{
    std::vector<DocumentKey> keys;
    for (int id : ids) keys.push_back(ServerKey(id));
    return keys;
}

// ---------------------------------------------------------------- which dialog

TEST_F(PropertiesTest, TheFocusTheVersionTheKeysAndShiftChooseTheDialog)
{
    enum Where { Tree, List, Bus };
    struct Case {
        const char* name;
        int version;
        Where focus;
        int folder;             // selected, and the bus command's folder
        std::vector<int> keys;  // the list's selection or the bus command's ids
        bool shift;
        const char* dialog;  // empty: nothing shown; a box as "message:" and its text
    };
    // clang-format off
    const Case cases[] = {
        {"two documents, old server",           104, List, 730,  {731, 732}, false, "mass"},
        {"one document with Shift, old server", 104, List, 730,  {731},      true,  "mass"},
        {"one document, old server",            104, List, 730,  {731},      false, "document sheet"},
        {"a folder in the list, old server",    104, List, 730,  {734},      false, "folder sheet"},
        {"no key",                              104, List, 730,  {},         false, "message:error_document_not_selected"},
        {"the tree's folder, old server",       104, Tree, 730,  {},         false, "folder sheet"},
        {"the tree's folder with Shift",        104, Tree, 730,  {},         true,  "mass"},
        {"a type, old server",                  104, List, 1010, {1003},     false, "document sheet"},
        {"bus: two documents, old server",      104, Bus,  730,  {731, 732}, false, "mass"},
        {"bus: a type, old server",             104, Bus,  1010, {1003},     false, "type"},
        {"bus: one with Shift, old server",     104, Bus,  730,  {731},      true,  "mass"},
        {"two documents",                       105, List, 730,  {731, 732}, false, "message:error_properties_one_document"},
        {"two documents with Shift",            105, List, 730,  {731, 732}, true,  "message:error_properties_one_document"},
        {"one document",                        105, List, 730,  {731},      false, "properties"},
        {"one document with Shift",             105, List, 730,  {731},      true,  "properties"},
        {"a folder in the list",                105, List, 730,  {734},      false, "properties"},
        {"a type in the list",                  105, List, 1010, {1003},     false, "type"},
        {"the tree's folder",                   105, Tree, 730,  {},         false, "properties"},
        {"the tree's types folder",             105, Tree, 1010, {},         false, "type"},
        {"bus: two documents",                  105, Bus,  730,  {731, 732}, false, ""},
        {"bus: one document",                   105, Bus,  730,  {731},      false, "properties"},
        {"bus: a type",                         105, Bus,  1010, {1003},     false, "type"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindowAt(c.version);
        Select(ServerKey(c.folder));
        std::vector<DocumentKey> keys;
        for (int id : c.keys) keys.push_back(ServerKey(id));
        if (c.focus == List) Choose(keys);
        if (c.focus == Tree) Focus(frame->Tree().View());
        Shift(c.shift);
        ClearRecords();
        if (c.focus == Bus) {
            std::vector<std::int32_t> ids(c.keys.begin(), c.keys.end());
            DataStruct d = MakeCommand(u"EditDocumentProperties");
            d.value = c.folder;
            d.payload = &ids;
            DataStruct reply = d;
            reply.value = 0;
            HostBus::BusSend(frame->OwnHandle(), &d, &reply);
            EXPECT_EQ(reply.value, 1);
        } else {
            frame->Commands().RunHost(CmdProperties);
        }
        EXPECT_EQ(shown.join(u','), QString::fromLatin1(c.dialog));
        EXPECT_TRUE(Writes().empty()) << "a cancelled dialog writes nothing";
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

// ---------------------------------------------------------------- by keys alone

// What a person working by keys alone meets in a tabbed dialog, walked in the
// real dialog shown: its first focus on a control, Tab round every tab stop (the strip and the closing
// buttons among them) and Shift+Tab back the same way; the page keys through
// every page of the strip and back round the ends; then Tab to OK (a sheet
// without one: its Close) and Space.
struct KeyWalk {
    QStringList problems;
    int pages = 0;         // of the strip paged
    int pagesReached = 0;  // shown by the page keys, each with its own fields
    int result = -1;       // what the dialog ended with
};

void PressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, mods);
}

// The tab stop that is the button id (a sheet's pages have their own).
QWidget* StopWithId(const QList<QWidget*>& stops, int id)
{
    for (QWidget* w : stops)
        if (XWin::Id(w) == id) return w;
    return nullptr;
}

int WalkByKeys(QDialog* d, KeyWalk& walk)
{
    auto* dialog = qobject_cast<XDialog*>(d);
    if (!dialog) return int(IDCANCEL);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; })) walk.problems << u"not active"_s;
    const QList<QWidget*> stops = dialog->TabStops();
    if (!QTest::qWaitFor([&stops] { return stops.contains(QApplication::focusWidget()); }, 2000))
        walk.problems << u"the first focus stands on no control"_s;
    XTabWindow* strip = nullptr;
    for (QWidget* w : stops)
        if (auto* t = qobject_cast<XTabWindow*>(w); t && !strip) strip = t;
    if (!strip) walk.problems << u"no strip among the tab stops"_s;
    if (!StopWithId(stops, IDCANCEL)) walk.problems << u"Cancel out of Tab's reach"_s;
    if (!strip) return int(IDCANCEL);

    // Tab round and back.
    stops.front()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> forth{QApplication::focusWidget()};
    for (qsizetype i = 0; i < stops.size(); ++i) {
        PressKey(Qt::Key_Tab);
        forth << QApplication::focusWidget();
    }
    if (forth.mid(0, stops.size()) != stops || forth.last() != stops.front())
        walk.problems << u"Tab did not walk every tab stop in order and back to the first"_s;
    QList<QWidget*> back{QApplication::focusWidget()};
    for (qsizetype i = 0; i < stops.size(); ++i) {
        PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(QApplication::focusWidget());
    }
    if (back != forth) walk.problems << u"Shift+Tab did not walk the same way back"_s;

    // Every page by the page keys, from the strip, and back round the ends.
    walk.pages = strip->GetItemCount();
    strip->SetCurSel(0);
    strip->setFocus(Qt::TabFocusReason);
    for (int k = 1; k <= walk.pages; ++k) {
        if (walk.pages > 1) PressKey(k % 2 ? Qt::Key_PageDown : Qt::Key_Tab, Qt::ControlModifier);
        const int shown = strip->GetCurSel();
        if (shown != k % walk.pages) walk.problems << u"page key %1 showed page %2"_s.arg(k).arg(shown);
        if (QApplication::focusWidget() != strip) walk.problems << u"the strip lost the focus on page %1"_s.arg(shown);
        const QList<QWidget*> now = dialog->TabStops();
        const qsizetype at = now.indexOf(strip);
        if (at >= 0 && at + 1 < now.size() && strip->LiesOnPage(now[at + 1])) ++walk.pagesReached;
    }
    if (walk.pages > 2) {
        PressKey(Qt::Key_PageUp, Qt::ControlModifier);
        if (strip->GetCurSel() != walk.pages - 1) walk.problems << u"Ctrl+PgUp did not go round to the last page"_s;
        PressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        if (strip->GetCurSel() != walk.pages - 2) walk.problems << u"Ctrl+Shift+Tab did not go back a page"_s;
    }

    // OK by keys: Tab to it, Space.
    const QList<QWidget*> last = dialog->TabStops();
    QWidget* end = StopWithId(last, IDOK) ? StopWithId(last, IDOK) : StopWithId(last, IDCANCEL);
    for (qsizetype i = 0; end && i < last.size() && QApplication::focusWidget() != end; ++i) PressKey(Qt::Key_Tab);
    if (!end || QApplication::focusWidget() != end) {
        walk.problems << u"Tab never reached OK"_s;
        return int(IDCANCEL);
    }
    const auto ended = QObject::connect(dialog, &QDialog::finished, dialog, [&walk](int r) { walk.result = r; });
    PressKey(Qt::Key_Space);
    QObject::disconnect(ended);
    return walk.result;
}

TEST_F(PropertiesTest, EveryTabbedDialogIsWorkedByKeysAlone)
{
    enum Open { Properties, TreeProperties, UserSheet, AdminSheet };
    struct Case {
        const char* name;
        int version;
        Open open;
        int folder;
        int key;
        const char* dialog;
        int pages;
        int end;  // what the last button reached ends it with
    };
    // clang-format off
    const Case cases[] = {
        {"document properties",        106, Properties,     730,  731,  "properties",               4, IDOK},
        {"folder properties",          106, TreeProperties, 730,  0,    "properties",               4, IDOK},
        {"type properties",            106, Properties,     1010, 1003, "type",                     4, IDOK},
        {"document sheet, old server", 104, Properties,     730,  731,  "document sheet",           2, IDOK},
        {"folder sheet, old server",   104, TreeProperties, 730,  0,    "folder sheet",             4, IDOK},
        {"the user sheet",             106, UserSheet,      0,    2,    "IDD_MAIN_USER_PROPERTIES", 2, IDOK},
        // One page, and Close in the place of OK and Cancel.
        {"the administration sheet",   106, AdminSheet,     0,    0,    "IDD_MAIN_PROPERTIES",      1, IDCANCEL},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindowAt(c.version);
        KeyWalk walk;
        Answer([&walk](QDialog* d) { return WalkByKeys(d, walk); });
        // The window is the active one again after the dialog before.
        QApplication::setActiveWindow(frame.get());
        if (c.folder) Select(ServerKey(c.folder));
        if (c.open == Properties) Choose({ServerKey(c.key)});
        if (c.open == TreeProperties) Focus(frame->Tree().View());
        ClearRecords();
        switch (c.open) {
        case Properties:
        case TreeProperties: frame->Commands().RunHost(CmdProperties); break;
        case UserSheet: {
            CUserProperties sheet(frame.get());
            sheet.sessionHandle = frame->Session().Handle();
            sheet.frameHandle = frame->OwnHandle();
            sheet.groups = {{10, u"Editors"_s}, {11, u"Reviewers"_s}};
            sheet.recordId = c.key;
            sheet.DoModal();
            break;
        }
        case AdminSheet: frame->WindowCommands().OnSettings(); break;
        }
        EXPECT_EQ(shown.join(u',').toStdString(), c.dialog);
        EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(u"; "_s).toStdString();
        EXPECT_EQ(walk.pages, c.pages);
        EXPECT_EQ(walk.pagesReached, c.pages) << "every page shows fields the keys reach";
        EXPECT_EQ(walk.result, c.end);
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

TEST_F(PropertiesTest, EachSettingsFolderOpensItsRecordInItsOwnDialog)
{
    OpenWindow(106);
    struct Case {
        int folder, key;
        const char* dialog;
    };
    // clang-format off
    const Case cases[] = {
        {1017, 721,  "publish point"},
        {1016, 1070, "role map"},
        {1018, 720,  "links"},
        {1010, 1003, "type"},
        {1011, 722,  "picture"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        ClearRecords();
        EXPECT_EQ(frame->OpenInsert().OpenDocument(0, nullptr, FrameOpenInsert::InsertDocument, ServerKey(c.key),
                                                   ServerKey(c.folder)),
                  1);
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.dialog)});
        EXPECT_TRUE(Writes().empty());
    }
}

// ---------------------------------------------------------------- many documents

TEST_F(PropertiesTest, ManyDocumentsGetTheirValuesInOneScript)
{
    const QString url = u"a\"b\\c#>"_s;
    struct Case {
        const char* name;
        int recursive;
        std::vector<int> listed;
        QString script;
        std::vector<int> changed, unchanged;
    };
    const QString assign = uR"(<#_ctpl_id=7#><#_url="a\"b\\c#>"#><#_file="a\"b\\c#>"#>)"_s;
    // The second row starts after the first: its listed document 732 and
    // the folder's children were left alone by the first.
    const Case cases[] = {
        {"the listed ones",
         0,
         {731, 734},
         uR"(<foreach name=x data="731,734"><base[<foreach[x]._value>]>)"_s + assign + u"</foreach>"_s,
         {731, 734},
         {732, 733, 735, 736}},
        {"and everything below them",
         1,
         {732, 734},
         uR"(<foreach name=x data="732,734"><base[<foreach[x]._value>]>)"_s + assign +
             uR"(<foreach name=i path=<foreach[x]._value>~".*"><base[<foreach[i]._id>]>)"_s + assign +
             u"</foreach></foreach>"_s,
         {732, 734, 735, 736},
         {733}},
    };
    OpenWindow(104);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DocumentKey> listed;
        for (int id : c.listed) listed.push_back(ServerKey(id));
        Select(ServerKey(730));
        Choose(listed);
        ClearRecords();
        Answer([&](QDialog* d) {
            auto* mass = dynamic_cast<CDocumentPropertiesMass*>(d);
            if (!mass) return int(IDCANCEL);
            mass->contentTemplateId = 7;
            mass->url = url;
            mass->recursive = c.recursive;
            return int(IDOK);
        });
        frame->Properties().OnProperties();
        EXPECT_EQ(shown, QStringList{u"mass"_s});
        ASSERT_EQ(Scripts().size(), 1);
        EXPECT_EQ(Scripts().front().toStdString(), c.script.toStdString());
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        for (int id : c.changed) {
            SCOPED_TRACE(id);
            EXPECT_EQ(Stored(id, "_ctpl_id"), u"7"_s);
            EXPECT_EQ(Stored(id, "_url"), url);
            EXPECT_EQ(Stored(id, "_file"), url);
        }
        for (int id : c.unchanged) {
            SCOPED_TRACE(id);
            EXPECT_NE(Stored(id, "_ctpl_id"), u"7"_s);
            EXPECT_NE(Stored(id, "_url"), url);
        }
    }
}

TEST_F(PropertiesTest, ARefusedScriptIsShownAndTheListIsShownAgain)
{
    OpenWindow(104);
    Select(ServerKey(730));
    const QPointer<ChosenDocuments> list = Choose(Keys({731, 732}));
    ClearRecords();
    server.EnqueueFor(u"quorscript"_s, TestServer::ReplyPlan::Status(-2, u"no scripts today"_s));
    Answer([](QDialog* d) {
        auto* mass = dynamic_cast<CDocumentPropertiesMass*>(d);
        if (!mass) return int(IDCANCEL);
        mass->codepage = u"utf-8"_s;
        return int(IDOK);
    });
    frame->Properties().OnProperties();
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes.front().endsWith(u"|no scripts today"_s)) << errorBoxes.front().toStdString();
    EXPECT_EQ(errorBoxes.front(), Main::GetTranslation(u"error_execute_script"_s) + u"|no scripts today"_s);
    EXPECT_NE(frame->Panes().CurrentList(), list.data()) << "the folder's list was built again";

    // Cancelled: no script, the list stays.
    Select(ServerKey(730));
    const QPointer<ChosenDocuments> kept = Choose(Keys({731, 732}));
    ClearRecords();
    Answer({});
    frame->Properties().OnProperties();
    EXPECT_EQ(shown, QStringList{u"mass"_s});
    EXPECT_TRUE(Scripts().isEmpty());
    EXPECT_EQ(frame->Panes().CurrentList(), kept.data());
}

// The script of many documents runs from OK: a refusal keeps the dialog open
// with the choices, and the next OK sends the same script.
TEST_F(PropertiesTest, ARefusedScriptKeepsThePropertiesOfManyDocumentsOpen)
{
    OpenWindow(104);
    Select(ServerKey(730));
    Choose(Keys({731, 732}));
    ClearRecords();
    int refused = 0, keptChoice = -1;
    Answer([&](QDialog* d) {
        const QList<QComboBox*> combos = d->findChildren<QComboBox*>();
        if (combos.isEmpty() || combos[0]->count() < 2) return int(IDCANCEL);
        combos[0]->setCurrentIndex(1);  // a content template
        // The dialog's lists are read: the next script is the dialog's own.
        server.EnqueueFor(u"quorscript"_s, TestServer::ReplyPlan::Status(-2, u"busy"_s));
        refused = ModalSeam::PressButton(d, IDOK);
        keptChoice = combos[0]->currentIndex();
        return ModalSeam::PressButton(d, IDOK);
    });
    frame->Properties().OnProperties();
    EXPECT_EQ(refused, -1);
    EXPECT_EQ(keptChoice, 1);
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes.front().endsWith(u"|busy"_s)) << errorBoxes.front().toStdString();
    const QStringList scripts = Scripts();
    ASSERT_EQ(scripts.size(), 2);
    EXPECT_EQ(scripts[0], scripts[1]);
    EXPECT_TRUE(scripts[0].contains(u"_ctpl_id"_s)) << scripts[0].toStdString();
}

// ---------------------------------------------------------------- settings records

TEST_F(PropertiesTest, APictureSavedUnchangedKeepsItsPicturesUnderItsNewName)
{
    OpenWindow(106);
    const QString large = Stored(722, "image48x48"), small = Stored(722, "image16x16");
    ASSERT_FALSE(large.isEmpty());
    bool hadPictures = false;
    Answer([&](QDialog* d) {
        auto* picture = dynamic_cast<CImageTypeDialog*>(d);
        if (!picture) return int(IDCANCEL);
        hadPictures = picture->pictures && picture->pictures->Contains(u"image48x48"_s) &&
                      picture->pictures->Contains(u"image16x16"_s);
        EXPECT_EQ(picture->name, u"Demo picture"_s);
        picture->name = u"Renamed picture"_s;
        return int(IDOK);
    });
    EXPECT_EQ(frame->Properties().EditImageRecord(ServerKey(722), ServerKey(1011)), ServerKey(722));
    EXPECT_TRUE(hadPictures) << "the dialog shows the stored pictures";
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].first, u"writeDocument 722"_s);
    const XmlElement& record = writes[0].second;
    EXPECT_EQ(record.ChildText(u"_name"_s), u"Renamed picture"_s);
    EXPECT_EQ(record.ChildText(u"_type"_s), u"1"_s);
    EXPECT_EQ(record.ChildText(u"image48x48"_s), large);
    EXPECT_EQ(record.ChildText(u"image16x16"_s), small);
    EXPECT_EQ(Stored(722, "_name"), u"Renamed picture"_s);
    EXPECT_EQ(Stored(722, "image48x48"), large);
}

TEST_F(PropertiesTest, ATypesOwnTemplateHeadsBothTemplateLists)
{
    OpenWindow(106);
    struct Case {
        const char* name;
        DocumentKey key;
        int ownId;
        QString newTemplates;  // _dtpl_id and _ctpl_id of the record handed in
    };
    const Case cases[] = {
        {"a new type", DocumentKey(), 1, u"1,1"_s},
        {"an existing type", ServerKey(1003), 1003, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        IdNamePair design, content;
        QString templates;
        Answer([&](QDialog* d) {
            if (auto* e = dynamic_cast<DocumentTypeEdit*>(d)) {
                if (!e->designTemplates.empty()) design = e->designTemplates.front();
                if (!e->contentTemplates.empty()) content = e->contentTemplates.front();
                if (c.key.IsEmpty())
                    templates = e->record.ChildText(u"_dtpl_id"_s) + u',' + e->record.ChildText(u"_ctpl_id"_s);
            }
            return int(IDCANCEL);
        });
        EXPECT_TRUE(frame->Properties().EditDocumentType(c.key, ServerKey(1010)).IsEmpty());
        EXPECT_EQ(shown, QStringList{u"type"_s});
        const IdNamePair own{c.ownId, Main::GetTranslation(u"own_type_template"_s)};
        EXPECT_EQ(design, own);
        EXPECT_EQ(content, own);
        EXPECT_EQ(templates, c.newTemplates);
        EXPECT_TRUE(Writes().empty());
    }
}

TEST_F(PropertiesTest, ANewTypeIsWrittenAsATypeInItsFolder)
{
    OpenWindow(106);
    Answer([](QDialog* d) {
        auto* e = dynamic_cast<DocumentTypeEdit*>(d);
        if (!e) return int(IDCANCEL);
        e->record.Set(u"_name"_s, u"Brochure"_s);
        return int(IDOK);
    });
    const DocumentKey made = frame->Properties().EditDocumentType(DocumentKey(), ServerKey(1010));
    ASSERT_FALSE(made.IsEmpty());
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].first.section(u' ', 0, 0), u"createDocument"_s);
    EXPECT_EQ(writes[0].second.ChildText(u"_type"_s), u"1"_s);
    EXPECT_EQ(writes[0].second.ChildText(u"_parent_id"_s), u"1010"_s);
    EXPECT_EQ(frame->Catalogues().DocumentTypes.count(made.id), 1u) << "the types were read again";
}

TEST_F(PropertiesTest, ALinksRecordIsRebuiltInTheDialogsOrder)
{
    OpenWindow(106);
    using Entries = CLinkPropertiesDialog::LinkEntries;
    Entries offered;
    const Entries edited = {{u"Further reading"_s, u"reading"_s, u"2"_s},
                            {u"Origins"_s, u"origins"_s, u"0"_s},
                            {u"Sources"_s, u"sources"_s, u"1"_s}};
    Answer([&](QDialog* d) {
        auto* links = dynamic_cast<CLinkPropertiesDialog*>(d);
        if (!links) return int(IDCANCEL);
        offered = links->entries;
        links->linkName = u"Demo links, edited"_s;
        links->entries = edited;
        return int(IDOK);
    });
    EXPECT_EQ(frame->Properties().EditLinksRecord(ServerKey(720), ServerKey(1018)), ServerKey(720));
    EXPECT_EQ(offered, (Entries{{u"Sources"_s, u"sources"_s, u"1"_s}, {u"Further reading"_s, u"reading"_s, u"2"_s}}));
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    const XmlElement* links = writes[0].second.Find(u"links"_s);
    ASSERT_TRUE(links);
    ASSERT_EQ(links->children.size(), edited.size());
    for (size_t i = 0; i < edited.size(); ++i) {
        SCOPED_TRACE(i);
        const XmlElement& link = links->children[i];
        EXPECT_EQ(link.name, u"link"_s);
        QStringList names;
        for (const XmlElement& f : link.children) names << f.name;
        EXPECT_EQ(names, (QStringList{u"name"_s, u"code"_s, u"sort"_s}));
        EXPECT_EQ(link.ChildText(u"name"_s), edited[i].name);
        EXPECT_EQ(link.ChildText(u"code"_s), edited[i].code);
        EXPECT_EQ(link.ChildText(u"sort"_s), edited[i].sort);
    }
    EXPECT_EQ(Stored(720, "_name"), u"Demo links, edited"_s);
}

// The seed's link libraries, as a user meets them: the links folder's list
// shows them, and Enter on one opens the links dialog with its name and
// mount points; an OK with nothing changed writes the same record back.
TEST_F(PropertiesTest, TheSeedsLinkLibrariesAreListedAndOpenInTheLinksDialog)
{
    OpenWindow(106);
    using Entries = CLinkPropertiesDialog::LinkEntries;
    struct Case {
        int id;
        QString name;
        Entries entries;
    };
    const Case cases[] = {
        {1090, u"Related"_s, {{u"See also"_s, u"see_also"_s, u"1"_s}}},
        {1091, u"Partners"_s, {{u"Suppliers"_s, u"suppliers"_s, u"2"_s}, {u"Dealers"_s, u"dealers"_s, u"3"_s}}},
    };
    Select(ServerKey(1018));
    CDocumentContainer* list = frame->Panes().CurrentList();
    ASSERT_TRUE(list);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        list->SetCurrentDocument(ServerKey(c.id));
        ASSERT_EQ(list->GetCurrentDocument(), ServerKey(c.id)) << "the list shows the library";
        Focus(list);
        QString name;
        Entries offered;
        Answer([&](QDialog* d) {
            auto* links = dynamic_cast<CLinkPropertiesDialog*>(d);
            if (!links) return int(IDCANCEL);
            name = links->linkName;
            offered = links->entries;
            return int(IDOK);
        });
        ClearRecords();
        frame->OnCommand(CChildFrame::CmdOpenDocument);
        EXPECT_EQ(shown, QStringList{u"links"_s});
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(offered, c.entries);
        // OK on what nobody changed writes nothing, and the library stays as stored.
        EXPECT_TRUE(Writes().empty());
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u'\n').toStdString();
        EXPECT_EQ(Stored(c.id, "_name"), c.name);
        EXPECT_EQ(
            CLinkPropertiesDialog::ReadEntries(XmlElement(*frame->Documents().ReadDocumentText(0, ServerKey(c.id)))),
            c.entries);
    }
}

// A refused write keeps the dialog open with what the user typed: the
// server's words are shown over it, and the next OK writes the same edits.
TEST_F(PropertiesTest, ARefusedWriteKeepsTheDialogOpenWithTheEdits)
{
    OpenWindow(106);
    struct Case {
        const char* name;
        const char* action;  // the refused write
        int nameControl;
        std::function<bool(FrameProperties&)> run;  // true when written
        int stored;                                 // the record read back after; 0: none
    };
    const Case cases[] = {
        {"folder properties (F2)", "writeDocument", DocumentTypeEdit::kName,
         [](FrameProperties& p) { return p.EditFolderProperties(ServerKey(731), ServerKey(730)); }, 0},
        {"links record", "writeDocument", CLinkPropertiesDialog::kNameId,
         [](FrameProperties& p) { return !p.EditLinksRecord(ServerKey(720), ServerKey(1018)).IsEmpty(); }, 720},
        {"publish point", "writeDocument", CPublishPointDialog::kNameId,
         [](FrameProperties& p) { return p.EditPublishPoint(ServerKey(721), ServerKey(1017)); }, 721},
        {"new type", "createDocument", DocumentTypeEdit::kName,
         [](FrameProperties& p) { return !p.EditDocumentType(DocumentKey(), ServerKey(1010)).IsEmpty(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        errorBoxes.clear();
        const QString typed = u"Typed in %1"_s.arg(QLatin1String(c.name));
        server.EnqueueFor(QString::fromLatin1(c.action), TestServer::ReplyPlan::Status(-2, u"locked by editor"_s));
        int refusedPress = 0;
        QString keptAfterRefusal;
        bool stillOpen = false;
        Answer([&](QDialog* d) {
            ModalSeam::SetControlText(d, c.nameControl, typed);
            refusedPress = ModalSeam::PressButton(d, IDOK);
            stillOpen = d->result() == 0;  // never ended
            if (QWidget* w = ModalSeam::Control(d, c.nameControl)) keptAfterRefusal = XWin::Text(w);
            return ModalSeam::PressButton(d, IDOK);  // the server takes it now
        });
        EXPECT_TRUE(c.run(frame->Properties()));
        EXPECT_EQ(refusedPress, -1) << "the refused OK did not close the dialog";
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(keptAfterRefusal, typed);
        ASSERT_EQ(errorBoxes.size(), 1);
        EXPECT_TRUE(errorBoxes.front().endsWith(u"|locked by editor"_s)) << errorBoxes.front().toStdString();
        const auto writes = Writes();
        ASSERT_EQ(writes.size(), 2u) << "the refused write and the one that went through";
        EXPECT_EQ(writes[0].second.ChildText(u"_name"_s), typed);
        EXPECT_EQ(writes[1].second.ChildText(u"_name"_s), typed);
        if (c.stored) {
            EXPECT_EQ(Stored(c.stored, "_name"), typed);
        }
    }
}

// A failure whose reply carries no words still says what went wrong.
TEST_F(PropertiesTest, ARefusalWithoutWordsSaysWhatHappened)
{
    OpenWindow(106);
    struct Case {
        const char* name;
        TestServer::ReplyPlan plan;
        const char* detail;
    };
    TestServer::ReplyPlan noStatus = TestServer::ReplyPlan::Status(1);
    noStatus.status.reset();
    const Case cases[] = {
        {"HTTP 500", TestServer::ReplyPlan::HttpError(500), "500"},
        {"no status", noStatus, "no status"},
        {"a bare refusal", TestServer::ReplyPlan::Status(-7), "-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        errorBoxes.clear();
        server.EnqueueFor(u"writeDocument"_s, c.plan);
        Answer([](QDialog* d) {
            ModalSeam::SetControlText(d, CLinkPropertiesDialog::kNameId, u"Demo links, renamed"_s);
            if (ModalSeam::PressButton(d, IDOK) == IDOK) return int(IDOK);
            return ModalSeam::PressButton(d, IDCANCEL);
        });
        EXPECT_TRUE(frame->Properties().EditLinksRecord(ServerKey(720), ServerKey(1018)).IsEmpty());
        ASSERT_EQ(errorBoxes.size(), 1);
        const QString detail = errorBoxes.front().section(u'|', 1);
        EXPECT_FALSE(detail.trimmed().isEmpty());
        EXPECT_TRUE(detail.contains(QLatin1String(c.detail))) << detail.toStdString();
    }
}

TEST_F(PropertiesTest, APublishPointGoesBackWithItsPasswordAndTheRequesterHearsOfIt)
{
    OpenWindow(106);
    Answer([](QDialog* d) {
        auto* point = dynamic_cast<CPublishPointDialog*>(d);
        if (!point) return int(IDCANCEL);
        EXPECT_EQ(point->host, u"mirror.example"_s);
        point->host = u"mirror2.example"_s;
        return int(IDOK);
    });
    frame->Catalogues().GetList(4);
    ClearRecords();
    EXPECT_EQ(
        frame->OpenInsert().OpenDocument(0, nullptr, FrameOpenInsert::InsertDocument, ServerKey(721), ServerKey(1017)),
        1);
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    QStringList fields;
    for (const XmlElement& f : writes[0].second.children) fields << f.name;
    for (const char* f : {"_name", "host", "port", "html_root", "user", "password", "active", "remove", "method"})
        EXPECT_TRUE(fields.contains(QString::fromLatin1(f))) << f;
    EXPECT_EQ(Stored(721, "host"), u"mirror2.example"_s);
    EXPECT_EQ(Stored(721, "password"), u"demo-secret"_s) << "an untouched password stays";
    EXPECT_EQ(Stored(721, "remove"), u"off"_s);
}

// ---------------------------------------------------------------- type change

TEST_F(PropertiesTest, TheTypeChangeWritesEachDocumentInItsOwnFolder)
{
    OpenWindow(106);
    Select(ServerKey(730));
    struct Case {
        const char* name;
        bool shift;
        bool secondUnreadable;
        std::vector<int> written;
    };
    const Case cases[] = {
        {"the folder's type's subtypes", false, false, {731, 735, 732}},
        {"every type with Shift", true, false, {731, 735, 732}},
        {"the second one unreadable", false, true, {731, 732}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the documents' own type: the last case's
        // change is stored.
        server.WithStore([](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                if (const int id = d.Find(u"id"_s)->text.toInt(); id == 731 || id == 732 || id == 735)
                    d.Set(u"type"_s, u"article"_s);
        });
        Choose(Keys({731, 735, 732}));
        Shift(c.shift);
        const std::optional<QString> first = frame->Documents().ReadDocumentText(0, ServerKey(731));
        ASSERT_TRUE(first);
        ClearRecords();
        std::vector<int> offered;
        int preselected = 0;
        Answer([&](QDialog* d) {
            auto* choice = dynamic_cast<CDocumentTypeSelect*>(d);
            if (!choice) return int(IDCANCEL);
            for (const auto& [id, type] : choice->items) offered.push_back(id);
            preselected = choice->current;
            choice->chosen = {1003};
            // Each record is read again after the choice: the first as it is,
            // the second refused.
            if (c.secondUnreadable) {
                server.EnqueueFor(u"readDocument"_s, TestServer::ReplyPlan::Data(first->toUtf8()));
                server.EnqueueFor(u"readDocument"_s, TestServer::ReplyPlan::Status(-2, u"unreadable"_s));
            }
            return int(IDOK);
        });
        frame->Properties().ChangeDocumentType();
        EXPECT_EQ(shown, QStringList{u"type choice"_s});
        std::vector<int> every;
        for (const auto& [id, type] : frame->Catalogues().DocumentTypes) every.push_back(id);
        EXPECT_EQ(offered, c.shift ? every : (std::vector<int>{1001, 1002}));
        EXPECT_EQ(preselected, 1001) << "the first document's type";
        const auto writes = Writes();
        ASSERT_EQ(writes.size(), c.written.size());
        for (size_t i = 0; i < writes.size(); ++i) {
            const int id = c.written[i];
            SCOPED_TRACE(id);
            EXPECT_EQ(writes[i].first, u"writeDocument "_s + QString::number(id));
            EXPECT_EQ(writes[i].second.ChildText(u"_type"_s), u"1003"_s);
            EXPECT_EQ(writes[i].second.ChildText(u"_parent_id"_s), id == 735 ? u"734"_s : u"730"_s);
        }
        if (c.secondUnreadable) {
            ASSERT_EQ(errorBoxes.size(), 1);
            EXPECT_TRUE(errorBoxes.front().endsWith(u"|735"_s)) << errorBoxes.front().toStdString();
            EXPECT_NE(Stored(735, "_type"), u"1003"_s);
        } else {
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        }
    }
}

// The chooser waits for the user as a sheet does: what another session wrote
// meanwhile stays, and a type it changed too is not written over unasked (the
// box offers no Reload: there is no sheet to open again).
TEST_F(PropertiesTest, TheTypeChangeKeepsWhatAnotherSessionWroteMeanwhile)
{
    OpenWindow(106);
    Select(ServerKey(730));
    const QString other = server.OpenSessionFor(u"admin"_s);
    struct Case {
        const char* name;
        const char* theirs;  // the other's record of 731
        int answer;          // to the conflict box; 0: none shown
        QString type, name731;
    };
    // clang-format off
    const Case cases[] = {
        {"renamed there",             "<root><_name>First, renamed</_name></root>", 0,                        u"1003"_s, u"First, renamed"_s},
        {"its type changed, Cancel",  "<root><_type>1002</_type></root>",           IDCANCEL,                 u"1002"_s, u"First"_s},
        {"its type changed, Overwrite", "<root><_type>1002</_type></root>",         CConflictBox::kOverwrite, u"1003"_s, u"First"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.WithStore([](TestServer::ServerStore& s) {
            for (XmlElement& d : s.Root().Child(u"documents"_s).children)
                if (d.Find(u"id"_s)->text.toInt() == 731) {
                    d.Set(u"type"_s, u"article"_s);
                    d.Set(u"name"_s, u"First"_s);
                }
        });
        Choose(Keys({731}));
        ClearRecords();
        bool offeredReload = true;
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (KeptErrorBox(r)) return int(IDOK);
            shown << DialogName(r.dialog);
            if (auto* box = dynamic_cast<CConflictBox*>(r.dialog)) {
                offeredReload = box->offerReload;
                return c.answer;
            }
            auto* choice = dynamic_cast<CDocumentTypeSelect*>(r.dialog);
            if (!choice) return int(IDCANCEL);
            choice->chosen = {1003};
            // Meanwhile, at another machine.
            EXPECT_EQ(
                server
                    .Act(other, u"writeDocument"_s,
                         {{u"id"_s, u"731"_s}, {u"unblock"_s, u"no"_s}, {u"nocheck"_s, u"yes"_s}}, QByteArray(c.theirs))
                    .status,
                1);
            return int(IDOK);
        });
        frame->Properties().ChangeDocumentType();
        EXPECT_EQ(shown.contains(u"conflict"_s), c.answer != 0);
        if (c.answer != 0) {
            EXPECT_FALSE(offeredReload);
        }
        EXPECT_EQ(Stored(731, "_type"), c.type);
        EXPECT_EQ(Stored(731, "_name"), c.name731);
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

// ---------------------------------------------------------------- failed reads

TEST_F(PropertiesTest, ARecordWhoseReadFailsIsNeverEditedNorWritten)
{
    OpenWindow(106);
    Answer([](QDialog*) { return int(IDOK); });
    struct Case {
        const char* name;
        std::function<bool(FrameProperties&)> edit;  // true: something was written
    };
    const Case cases[] = {
        {"folder properties", [](FrameProperties& p) { return p.EditFolderProperties(ServerKey(730), {}); }},
        {"document properties", [](FrameProperties& p) { return p.EditFolderProperties(ServerKey(731), {}); }},
        {"type", [](FrameProperties& p) { return !p.EditDocumentType(ServerKey(1003), ServerKey(1010)).IsEmpty(); }},
        {"picture", [](FrameProperties& p) { return !p.EditImageRecord(ServerKey(722), ServerKey(1011)).IsEmpty(); }},
        {"links", [](FrameProperties& p) { return !p.EditLinksRecord(ServerKey(720), ServerKey(1018)).IsEmpty(); }},
        {"publish point", [](FrameProperties& p) { return p.EditPublishPoint(ServerKey(721), ServerKey(1017)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        server.EnqueueFor(u"readDocument"_s, TestServer::ReplyPlan::Status(-2, u"not now"_s));
        EXPECT_FALSE(c.edit(frame->Properties()));
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();
        EXPECT_FALSE(Actions().contains(u"writeDocument"_s));
        EXPECT_EQ(errorBoxes.size(), 1) << "the refusal is shown";
    }
    // A record that came back too big, cut or broken is no record either:
    // the dialog over it would save what came over what the server holds.
    for (const HostileReply& h : HostileReplies()) {
        if (!h.fails) continue;
        for (const Case& c : {cases[0], cases[1], cases[4]}) {
            SCOPED_TRACE(std::string(h.name) + ": " + c.name);
            ClearRecords();
            AnswerHostile(server, u"readDocument"_s, h.plan);
            EXPECT_FALSE(c.edit(frame->Properties()));
            server.SetAction(u"readDocument"_s, RealAction(u"readDocument"_s));
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();
            EXPECT_FALSE(Actions().contains(u"writeDocument"_s));
            EXPECT_EQ(errorBoxes.size(), h.told ? 1 : 0) << "a transport failure is shown";
        }
    }
    // Read, changed and saved, the same record is written.
    ClearRecords();
    Answer([](QDialog* d) {
        ModalSeam::SetControlText(d, DocumentTypeEdit::kName, u"First again"_s);
        return PressOk(d);
    });
    EXPECT_TRUE(frame->Properties().EditFolderProperties(ServerKey(731), ServerKey(730)));
    EXPECT_EQ(shown, QStringList{u"properties"_s});
    EXPECT_TRUE(Actions().contains(u"writeDocument"_s));
    EXPECT_EQ(Stored(731, "_name"), u"First again"_s);
    EXPECT_EQ(Stored(731, "_parent_id"), u"730"_s);
}

// ---------------------------------------------------------------- an unchanged OK

// OK on a sheet nobody touched sends nothing, whatever the sheet shows in
// place of what it read: a list template nobody chose, a method named
// otherwise, a switch stored in other words.
TEST_F(PropertiesTest, AnUnchangedOkSendsNothingOnEverySheet)
{
    server.WithStore([](TestServer::ServerStore& s) {
        if (XmlElement* points = FindObject(s.Root().Child(u"objects"_s), 1017))
            points->AddChild(
                XmlElement(u"<document><_id>723</_id><_name>Odd mirror</_name><host>odd.example</host><port></port>"
                           u"<method>sftp</method><html_root>/w</html_root><user>u</user><password>p</password>"
                           u"<active>On</active><remove></remove></document>"_s));
    });
    enum Open { Properties, Type, Picture, Links, PublishPoint, RoleMap, OlderSheet, Mass };
    struct Case {
        const char* name;
        int version;
        Open open;
        int key, folder;
        const char* dialog;
    };
    // clang-format off
    const Case cases[] = {
        {"a folder without a list template",     105, Properties,   734,  730,  "properties"},
        {"a document in it",                     105, Properties,   731,  730,  "properties"},
        {"a document in a folder with one",      105, Properties,   200,  2,    "properties"},
        {"a document type with links",           105, Type,         1004, 1010, "type"},
        {"a picture record",                     105, Picture,      722,  1011, "picture"},
        {"a links record",                       105, Links,        720,  1018, "links"},
        {"a publish point",                      105, PublishPoint, 721,  1017, "publish point"},
        {"a publish point in other words",       105, PublishPoint, 723,  1017, "publish point"},
        {"a role map",                           105, RoleMap,      1070, 1016, "role map"},
        {"a document, older server",             104, OlderSheet,   731,  730,  "document sheet"},
        {"a folder and its defaults, older",     104, OlderSheet,   734,  730,  "folder sheet"},
        {"several documents, older server",      104, Mass,         731,  730,  "mass"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindowAt(c.version);
        Select(ServerKey(c.folder));
        ClearRecords();
        int result = 0;
        Answer([&](QDialog* d) { return result = PressOk(d); });
        FrameProperties& p = frame->Properties();
        const DocumentKey key = ServerKey(c.key), folder = ServerKey(c.folder);
        switch (c.open) {
        case Properties: p.EditFolderProperties(key, folder); break;
        case Type: p.EditDocumentType(key, folder); break;
        case Picture: p.EditImageRecord(key, folder); break;
        case Links: p.EditLinksRecord(key, folder); break;
        case PublishPoint: p.EditPublishPoint(key, folder); break;
        case RoleMap: p.EditRoleMap(key); break;
        case OlderSheet: p.EditDocumentProperties({key}, folder); break;
        case Mass: p.EditMassProperties(Keys({731, 732})); break;
        }
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.dialog)});
        EXPECT_EQ(result, int(IDOK)) << "OK ends the sheet";
        EXPECT_TRUE(Writes().empty()) << Writes().front().first.toStdString() << " "
                                      << Writes().front().second.ToString().toStdString();
        EXPECT_TRUE(Scripts().empty()) << Scripts().join(u',').toStdString();
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

// A folder without a list template shows none chosen, and keeps none when
// the user changes something else: only a template the user picks is written.
TEST_F(PropertiesTest, AFolderWithoutAListTemplateKeepsNoneUntilOneIsPicked)
{
    OpenWindow(105);
    struct Case {
        const char* name;
        int pick;  // the number of the list template to choose; -1: none
        QString gridId;
    };
    const Case cases[] = {{"another field changed", -1, u"<none>"_s}, {"a template picked", 30, u"30"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        QString shownGrid = u"?"_s;
        Answer([&](QDialog* d) {
            auto* e = dynamic_cast<DocumentTypeEdit*>(d);
            if (!e) return int(IDCANCEL);
            auto* grids = e->Page()->Item<QComboBox>(DocumentTypeEditProperties::kGrid);
            shownGrid = grids->currentText();
            ModalSeam::SetControlText(d, DocumentTypeEdit::kName, u"Inner too"_s);
            if (c.pick >= 0) grids->setCurrentIndex(grids->findData(c.pick));
            return PressOk(d);
        });
        EXPECT_TRUE(frame->Properties().EditFolderProperties(ServerKey(734), ServerKey(730)));
        EXPECT_EQ(shownGrid, QString());
        const auto writes = Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].second.ChildText(u"_name"_s), u"Inner too"_s);
        EXPECT_EQ(writes[0].second.ChildText(u"_grid_id"_s, u"<none>"_s), c.gridId);
        // The folder's list shows the template the user picked, or none.
        QString listed = u"<none>"_s;
        server.WithStore([&](TestServer::ServerStore& st) {
            for (const XmlElement& f : st.Root().Child(u"folders"_s).children)
                if (f.ChildText(u"id"_s) == u"734"_s) listed = f.ChildText(u"grid"_s, u"<none>"_s);
        });
        EXPECT_EQ(listed, c.gridId);
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- new records

TEST_F(PropertiesTest, ASettingsFolderMakesItsNewRecordsInItsOwnDialog)
{
    struct Case {
        const char* name;
        int version;
        int folder;
        int mode;
        const char* dialog;
        std::function<void(QDialog*)> fill;  // null: Cancel
        QStringList fields;                  // the new record's fields in order; empty: nothing made
        QString type;
    };
    const Case cases[] = {
        {"a type",
         106,
         1010,
         FrameOpenInsert::InsertDocument,
         "type",
         [](QDialog* d) { dynamic_cast<DocumentTypeEdit*>(d)->record.Set(u"_name"_s, u"Leaflet"_s); },
         {u"_dtpl_id"_s, u"_ctpl_id"_s, u"_name"_s, u"_type"_s, u"_parent_id"_s},
         u"1"_s},
        {"a links record",
         106,
         1018,
         FrameOpenInsert::InsertDocument,
         "links",
         [](QDialog* d) {
             auto* links = dynamic_cast<CLinkPropertiesDialog*>(d);
             links->linkName = u"New links"_s;
             links->entries = {{u"One"_s, u"one"_s, u"1"_s}};
         },
         {u"_type"_s, u"_parent_id"_s, u"_name"_s, u"links"_s},
         u"0"_s},
        {"a publish point",
         106,
         1017,
         FrameOpenInsert::InsertDocument,
         "publish point",
         [](QDialog* d) {
             auto* point = dynamic_cast<CPublishPointDialog*>(d);
             point->name = u"Backup"_s;
             point->host = u"backup.example"_s;
             point->method = u"ftp"_s;
             point->password = u"typed"_s;
             point->active = 1;
         },
         {u"_type"_s, u"_parent_id"_s, u"_name"_s, u"host"_s, u"port"_s, u"html_root"_s, u"user"_s, u"password"_s,
          u"active"_s, u"remove"_s, u"method"_s},
         u"1"_s},
        {"a type, cancelled", 106, 1010, FrameOpenInsert::InsertDocument, "type", nullptr, {}, QString()},
        {"a folder on an old server, cancelled",
         104,
         730,
         FrameOpenInsert::InsertFolder,
         "folder sheet",
         nullptr,
         {},
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindowAt(c.version);
        Select(ServerKey(c.folder));
        Focus(frame->Tree().View());
        // The seed's user may not create in the settings folders; these
        // rows are about the dialogs, the rights have tests of their own.
        frame->Session().Rights()[ServerKey(c.folder)] |= 0x10;
        ClearRecords();
        Answer([&](QDialog* d) {
            if (!c.fill) return int(IDCANCEL);
            c.fill(d);
            return int(IDOK);
        });
        XmlElement data;
        if (c.mode == FrameOpenInsert::InsertFolder) {
            data.SetName(u"root"_s);
            data.Set(u"_type"_s, u"0"_s);
        }
        const bool made = frame->OpenInsert().InsertInto(c.mode, 0, data);
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.dialog)})
            << shown.join(u',').toStdString() << " / " << Kinds().join(u',').toStdString() << " / "
            << Actions().join(u',').toStdString();
        const auto writes = Writes();
        if (c.fields.isEmpty()) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        EXPECT_TRUE(made);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].first.section(u' ', 0, 0), u"createDocument"_s);
        QStringList fields;
        for (const XmlElement& f : writes[0].second.children) fields << f.name;
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(writes[0].second.ChildText(u"_type"_s), c.type);
        EXPECT_EQ(writes[0].second.ChildText(u"_parent_id"_s), QString::number(c.folder));
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

// The list's header names the folder as the tree has it: a folder renamed in
// its properties shows its new name over its list at once.
TEST_F(PropertiesTest, AFolderRenamedInItsPropertiesGivesTheListItsNewName)
{
    struct Case {
        const char* name;
        int version;
        const char* dialog;
        std::function<void(QDialog*, const QString&)> rename;
    };
    const Case cases[] = {
        {"folder sheet, older server", 104, "folder sheet",
         [](QDialog* d, const QString& name) {
             auto* sheet = dynamic_cast<CStripePropertiesDlg*>(d);
             ASSERT_TRUE(sheet);
             // The sheet makes its pages as it is shown.
             sheet->show();
             QCoreApplication::processEvents();
             sheet->mainPage.SetDlgItemText(CStripePropertiesMain::kName, name);
         }},
        {"properties, newer server", 106, "properties",
         [](QDialog* d, const QString& name) {
             EXPECT_TRUE(ModalSeam::SetControlText(d, DocumentTypeEdit::kName, name));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindowAt(c.version);
        Select(ServerKey(730));
        ASSERT_TRUE(frame->Panes().CurrentList());
        ASSERT_TRUE(frame->Panes().ViewTitle()->Title().startsWith(u"Props"_s));  // as named by the row before
        Focus(frame->Tree().View());
        ClearRecords();
        const QString renamed = u"Props, %1"_s.arg(c.version);
        Answer([&](QDialog* d) {
            c.rename(d, renamed);
            return PressOk(d);
        });
        frame->Commands().RunHost(CmdProperties);
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.dialog)});
        ASSERT_EQ(Stored(730, "_name"), renamed) << "the server has the new name";
        EXPECT_EQ(frame->Panes().ViewTitle()->Title(), renamed);
        ASSERT_TRUE(frame->Panes().CurrentList());
        EXPECT_EQ(frame->Panes().CurrentList()->title, renamed) << "what the list paints";
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
    }
}

// ---------------------------------------------------------------- two people on one record

// Two people on one record, as at two machines: while this sheet stands open
// another session writes a field; then this sheet's user changes one and
// presses OK. Another field: both changes stay and nobody is asked. The same
// field: nothing is written over the other's value unseen — the conflict box
// names the field with both values and Cancel keeps the sheet open with what
// was typed, Overwrite writes the typed value, Reload (once the user agreed
// to drop the entry) opens the sheet again over the server's copy.
TEST_F(PropertiesTest, TwoPeopleOnOneRecordLoseNothingUnseen)
{
    const QString other = server.OpenSessionFor(u"admin"_s);
    struct Sheet {
        const char* name;
        int version;
        int id;
        std::function<void(FrameProperties&)> open;
        // Where the user's field lies: the sheet, or one of its pages.
        std::function<QWidget*(QDialog*)> place;
        int control;
        QString field;       // what the user changes
        QString otherField;  // what the other changes when it is not the same
        QString otherValue;  // the other's value of otherField, as written
    };
    const auto self = [](QDialog* d) -> QWidget* { return d; };
    // clang-format off
    const Sheet sheets[] = {
        {"a folder's properties (F2)", 105, 734, [](FrameProperties& p) { p.EditFolderProperties(ServerKey(734), ServerKey(730)); },
         [](QDialog* d) -> QWidget* { return dynamic_cast<DocumentTypeEdit*>(d)->Page(); }, DocumentTypeEditProperties::kUrl,
         u"_url"_s, u"_name"_s, u"Inner, renamed"_s},
        {"a document's properties", 105, 731, [](FrameProperties& p) { p.EditFolderProperties(ServerKey(731), ServerKey(730)); },
         self, DocumentTypeEdit::kName, u"_name"_s, u"_url"_s, u"/elsewhere.html"_s},
        {"a document type", 105, 1004, [](FrameProperties& p) { p.EditDocumentType(ServerKey(1004), ServerKey(1010)); },
         self, DocumentTypeEdit::kName, u"_name"_s, u"_url"_s, u"/types/catalogue.html"_s},
        {"a picture record", 105, 722, [](FrameProperties& p) { p.EditImageRecord(ServerKey(722), ServerKey(1011)); },
         self, CImageTypeDialog::kNameId, u"_name"_s, u"image16x16"_s, QLatin1String(kPicture48)},
        {"a links record", 105, 720, [](FrameProperties& p) { p.EditLinksRecord(ServerKey(720), ServerKey(1018)); },
         self, CLinkPropertiesDialog::kNameId, u"_name"_s, u"links"_s, u"<link><code>more</code><name>More</name><sort>3</sort></link>"_s},
        {"a publish point", 105, 721, [](FrameProperties& p) { p.EditPublishPoint(ServerKey(721), ServerKey(1017)); },
         self, CPublishPointDialog::kHostId, u"host"_s, u"port"_s, u"2222"_s},
        {"a role map", 105, 1070, [](FrameProperties& p) { p.EditRoleMap(ServerKey(1070)); },
         self, CRoleMapEditor::kNameId, u"_name"_s, u"states"_s,
         u"<from status=\"1060\"><to status=\"1061\" role=\"11\"><condition></condition><action></action></to></from>"_s},
        {"a document's sheet, older server", 104, 731, [](FrameProperties& p) { p.EditDocumentProperties({ServerKey(731)}, ServerKey(730)); },
         [](QDialog* d) -> QWidget* { return dynamic_cast<CDocumentPropertiesDlg*>(d)->Page(); }, 1014 /* the URL */,
         u"_url"_s, u"_name"_s, u"Second, renamed"_s},
        {"a folder's sheet, older server", 104, 734, [](FrameProperties& p) { p.EditDocumentProperties({ServerKey(734)}, ServerKey(730)); },
         [](QDialog* d) -> QWidget* { return &dynamic_cast<CStripePropertiesDlg*>(d)->mainPage; }, CStripePropertiesMain::kUrl,
         u"_url"_s, u"_name"_s, u"Inner, renamed"_s},
    };
    // clang-format on
    enum Meanwhile { AnotherField, SameFieldCancel, SameFieldOverwrite, SameFieldReload };
    const char* meanwhileNames[] = {"another field", "the same field, Cancel", "the same field, Overwrite",
                                    "the same field, Reload"};
    int round = 0;
    for (const Sheet& sheet : sheets) {
        for (const Meanwhile meanwhile : {AnotherField, SameFieldCancel, SameFieldOverwrite, SameFieldReload}) {
            SCOPED_TRACE(std::string(sheet.name) + ", " + meanwhileNames[meanwhile]);
            OpenWindowAt(sheet.version);
            ClearRecords();
            ++round;
            const QString mine = u"mine %1"_s.arg(round), theirs = u"theirs %1"_s.arg(round);
            const bool same = meanwhile != AnotherField;
            const QString otherField = same ? sheet.field : sheet.otherField;
            const QString otherValue = same ? theirs : sheet.otherValue;
            const QString before = StoredValue(sheet.id, sheet.field);
            int opened = 0, firstOk = 0;
            QString keptTyped, shownAgain;
            QStringList boxFields, messages;
            ModalSeam::SetResponder([&](ModalRequest& r) {
                if (KeptErrorBox(r)) return int(IDOK);
                if (r.kind == u"message") {
                    messages << r.text;
                    return int(IDYES);  // yes, drop what was typed
                }
                shown << DialogName(r.dialog);
                if (auto* box = dynamic_cast<CConflictBox*>(r.dialog)) {
                    for (const Main::FieldDifference& f : box->fields)
                        boxFields << f.field + u'|' + f.server + u'|' + f.typed.value_or(u"-"_s);
                    return meanwhile == SameFieldOverwrite ? int(CConflictBox::kOverwrite)
                           : meanwhile == SameFieldReload  ? int(CConflictBox::kReload)
                                                           : int(IDCANCEL);
                }
                r.dialog->show();
                QCoreApplication::processEvents();
                QWidget* place = sheet.place(r.dialog);
                if (++opened > 1) {
                    // Opened again after Reload: the server's copy is shown.
                    shownAgain = XWin::Text(XWin::DlgItem(place, sheet.control));
                    return int(IDCANCEL);
                }
                XWin::SetText(XWin::DlgItem(place, sheet.control), mine);
                // Meanwhile, at another machine.
                const QString payload = u"<root><%1>%2</%1></root>"_s.arg(otherField, otherValue);
                EXPECT_EQ(
                    server
                        .Act(other, u"writeDocument"_s,
                             {{u"id"_s, QString::number(sheet.id)}, {u"unblock"_s, u"no"_s}, {u"nocheck"_s, u"yes"_s}},
                             payload.toUtf8())
                        .status,
                    1);
                firstOk = PressOk(r.dialog);
                if (firstOk != -1) return firstOk;
                keptTyped = XWin::Text(XWin::DlgItem(place, sheet.control));
                return int(IDCANCEL);
            });
            sheet.open(frame->Properties());
            const QString expectedOther = Main::FieldValue(XmlElement(u"<r><f>%1</f></r>"_s.arg(otherValue)), u"f"_s);
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
            switch (meanwhile) {
            case AnotherField:
                EXPECT_EQ(shown, QStringList{shown.value(0)}) << "nobody asked";
                EXPECT_EQ(firstOk, int(IDOK));
                EXPECT_EQ(StoredValue(sheet.id, sheet.field), mine) << "this user's change";
                EXPECT_EQ(StoredValue(sheet.id, sheet.otherField), expectedOther) << "the other's change stays";
                break;
            case SameFieldCancel:
                EXPECT_EQ(shown.value(1), u"conflict"_s);
                EXPECT_EQ(boxFields, QStringList{sheet.field + u'|' + theirs + u'|' + mine});
                EXPECT_EQ(firstOk, -1) << "the sheet stays open";
                EXPECT_EQ(keptTyped, mine) << "with what was typed";
                EXPECT_EQ(StoredValue(sheet.id, sheet.field), theirs) << "nothing written over it";
                EXPECT_TRUE(Writes().empty());
                break;
            case SameFieldOverwrite:
                EXPECT_EQ(boxFields, QStringList{sheet.field + u'|' + theirs + u'|' + mine});
                EXPECT_EQ(firstOk, int(IDOK));
                EXPECT_EQ(StoredValue(sheet.id, sheet.field), mine) << "the typed value, on the user's word";
                break;
            case SameFieldReload:
                EXPECT_EQ(boxFields, QStringList{sheet.field + u'|' + theirs + u'|' + mine});
                EXPECT_EQ(messages.size(), 1) << "asked before the entry is dropped";
                EXPECT_EQ(opened, 2) << "the sheet opened again";
                EXPECT_EQ(shownAgain, theirs) << "over the server's copy";
                EXPECT_EQ(StoredValue(sheet.id, sheet.field), theirs);
                EXPECT_TRUE(Writes().empty());
                break;
            }
            EXPECT_NE(before, theirs);
        }
    }
}

// Both changed a publish point's password: the box names the field and shows
// neither password.
TEST_F(PropertiesTest, AConflictOverAPasswordShowsNeitherPassword)
{
    OpenWindow(106);
    const QString other = server.OpenSessionFor(u"admin"_s);
    QStringList boxFields;
    QStringList boxTexts;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        if (KeptErrorBox(r)) return int(IDOK);
        if (auto* box = dynamic_cast<CConflictBox*>(r.dialog)) {
            for (const Main::FieldDifference& f : box->fields)
                boxFields << f.field + (f.hidden ? u"|hidden"_s : u"|shown"_s);
            boxTexts << box->FieldsText();
            return int(IDCANCEL);
        }
        if (!dynamic_cast<CPublishPointDialog*>(r.dialog)) return int(IDCANCEL);
        ModalSeam::SetControlText(r.dialog, CPublishPointDialog::kPasswordId, u"typed-secret"_s);
        EXPECT_EQ(server
                      .Act(other, u"writeDocument"_s,
                           {{u"id"_s, u"721"_s}, {u"unblock"_s, u"no"_s}, {u"nocheck"_s, u"yes"_s}},
                           "<root><password>their-secret</password></root>")
                      .status,
                  1);
        EXPECT_EQ(PressOk(r.dialog), -1);
        return int(IDCANCEL);
    });
    EXPECT_FALSE(frame->Properties().EditPublishPoint(ServerKey(721), ServerKey(1017)));
    EXPECT_EQ(boxFields, QStringList{u"password|hidden"_s});
    ASSERT_FALSE(boxTexts.isEmpty());
    for (const QString& text : boxTexts) {
        EXPECT_FALSE(text.contains(u"secret"_s)) << text.toStdString();
    }
    EXPECT_EQ(Stored(721, "password"), u"their-secret"_s);
}

// The read at OK is a reader of a server reply like any other: one that does
// not come whole writes nothing, says so and keeps the sheet with what was
// typed; one that is only slow is read.
TEST_F(PropertiesTest, AHostileReadAtOkWritesNothingAndKeepsTheSheet)
{
    OpenWindow(106);
    for (const HostileReply& hostile : HostileReplies()) {
        SCOPED_TRACE(hostile.name);
        ClearRecords();
        bool armed = false;
        AnswerHostile(server, u"readDocument"_s, hostile.plan, [&](const TestServer::LoggedRequest&) { return armed; });
        const QString typed = u"/typed/%1.html"_s.arg(QLatin1String(hostile.name));
        int firstOk = 0;
        QString kept;
        Answer([&](QDialog* d) {
            QWidget* page = dynamic_cast<DocumentTypeEdit*>(d)->Page();
            XWin::SetText(XWin::DlgItem(page, DocumentTypeEditProperties::kUrl), typed);
            armed = true;
            firstOk = PressOk(d);
            armed = false;
            kept = XWin::Text(XWin::DlgItem(page, DocumentTypeEditProperties::kUrl));
            return firstOk != -1 ? firstOk : PressOk(d);  // the next OK reads again, whole
        });
        EXPECT_TRUE(frame->Properties().EditFolderProperties(ServerKey(734), ServerKey(730)));
        EXPECT_EQ(Stored(734, "_url"), typed);
        if (hostile.fails) {
            EXPECT_EQ(firstOk, -1) << "the sheet stayed";
            EXPECT_EQ(kept, typed) << "with what was typed";
            ASSERT_EQ(errorBoxes.size(), 1);
            EXPECT_TRUE(errorBoxes.front().startsWith(u"error_document_get|"_s)) << errorBoxes.front().toStdString();
            EXPECT_EQ(Writes().size(), 1u) << "only the second OK wrote";
        } else {
            EXPECT_EQ(firstOk, int(IDOK));
            EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(u',').toStdString();
        }
        server.SetAction(u"readDocument"_s, RealAction(u"readDocument"_s));
    }
}

}  // namespace
