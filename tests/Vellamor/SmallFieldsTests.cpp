// The colour field, the nested template field, the grid field, the group
// box and the rights field in a real editor view: what each shows, its value
// and change flag, the colour dialog through the modal seam, the template
// names asked of the owner and the template opened there, the built Grid
// module's empty view (and none without the module), and a document saved
// with all five.
#include "QUOR/HostBus.h"
#include "Vellamor/controls/TColorControl.h"
#include "Vellamor/controls/TGridControl.h"
#include "Vellamor/controls/TGroupBox.h"
#include "Vellamor/controls/TRights.h"
#include "Vellamor/controls/TVellamor.h"
#include "Vellamor/widgets/JButton.h"
#include "Vellamor/widgets/JEdit.h"
#include "Vellamor/widgets/JStatic.h"
#include "bus/BusApi.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "tests/Vellamor/FocusRecorder.h"
#include "tests/Vellamor/ValuesFixture.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XColorDialog.h"
#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QXmlStreamReader>
#include <QFile>
#include <dlfcn.h>

namespace {

// The module is loaded on the first call and kept for the rest of the program. A failed load is
// reported once here, and later calls return nullptr without trying again.
void* GridLibrary()
{
    static void* lib = [] {
        void* l = dlopen(SMALL_FIELDS_BIN_DIR "/DLL/Grid.so", RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(l, nullptr) << dlerror();
        return l;
    }();
    return lib;
}

// The window's side of the nested template field: the content templates it
// hands out and the templates it is asked to open.
struct TemplatesOwner : ListenCom {
    // The list is copied into the sender's own object, and a request without one is still counted.
    // Other commands get 0, meaning they were not handled here.
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in->Is(u"GetContentTemplates")) {
            ++asked;
            if (auto* list = static_cast<IdNameList*>(in->payload)) *list = templates;
            return 1;
        }
        if (in->Is(u"EditContentTemplate")) {
            // Keeps a copy of the command, so its key and values can be checked after the sender
            // has returned.
            opened.push_back(*in);
            return 1;
        }
        return 0;
    }
    IdNameList templates;
    // Tells a list that was kept from one that was fetched again.
    int asked = 0;
    std::vector<DataStruct> opened;
};

// Lists the children of the root as name=text in their order, so a saved document can be compared
// in one line, as with "tint=#FF0000".
QStringList Fields(const QString& xml)
{
    QStringList fields;
    for (const XmlElement& c : XmlElement(xml).children) fields << c.name + u'=' + c.text;
    return fields;
}

// Builds the record of one field. The description is the code in capitals, so a field "named" is
// titled "NAMED" and a title can be told from a code.
XmlElement Field(const char* type, const char* code, const QString& value = QString(), const char* height = "40",
                 std::initializer_list<std::pair<const char*, QString>> more = {})
{
    XmlElement r = ControlRecord({{"type", QString::fromLatin1(type)},
                                  {"code", QString::fromLatin1(code)},
                                  {"description", QString::fromLatin1(code).toUpper()},
                                  {"value", value},
                                  {"x", QStringLiteral("0")},
                                  {"width", QStringLiteral("100")},
                                  {"height", QString::fromLatin1(height)}});
    for (const auto& [name, text] : more) r.Set(QString::fromLatin1(name), text);
    return r;
}

// The colour of the edit box's face, away from its text and frame.
QColor FaceOf(CTColorControl& c)
{
    // grab() paints the box into a picture, so the test sees the colour really drawn and not just
    // one set in a palette. A box 90 wide and 20 high is read at x 84, y 10.
    QWidget* editor = c.Edit()->Editor();
    const QImage shot = editor->grab().toImage();
    return shot.pixelColor(shot.width() - 6, shot.height() / 2);
}

// "System" answering "Translate" with the editor's texts in one language of
// its language file, as the host does once that language is chosen.
struct LanguageSystem : ListenCom {
    explicit LanguageSystem(const char* language) : ListenCom(QStringLiteral("System")) { Load(language); }
    void Load(const char* language)
    {
        // Emptied first, so that a second Load leaves no text of the former language behind. If
        // the file does not open, the table stays empty.
        texts.clear();
        QFile file(QStringLiteral(VELLAMOR_SOURCE_DIR "/Vellamor/Vellamor.lang"));
        if (!file.open(QIODevice::ReadOnly)) return;
        QXmlStreamReader xml(&file);
        // The root has depth 1, the languages depth 2 and the texts depth 4. The elements at depth
        // 3 only group them.
        int depth = 0;
        bool wanted = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                // Decided anew at each language element, so the texts of the next language are
                // left out without watching for the end of the wanted one.
                if (depth == 2) wanted = xml.name() == QLatin1String(language);
                if (depth == 4 && wanted) {
                    // The name has to be copied before readElementText moves the reader on.
                    const QString key = xml.name().toString();
                    texts[key] = xml.readElementText();
                    --depth;  // the end element is read with the text
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
    }
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in->Is(u"Translate")) {
            const QString key = Bus::PayloadText(*in);
            // A key without a text is sent back as it came. Every command is answered with 1, also
            // those that are no translation.
            Bus::SetPayloadText(*in, texts.value(key, key));
        }
        return 1;
    }
    QHash<QString, QString> texts;
};

class SmallFields : public ValuesTest {
protected:
    void TearDown() override
    {
        // The view goes first, while the owner and the bus that its controls work with are still
        // there. The dialog factory is reset so that GroupDialog does not reach other tests.
        view.reset();
        TPropertyDialogs::SetFactory<CPropertiesGroupBox>({});
        ValuesTest::TearDown();
    }

    void AttachGrid()
    {
        void* lib = GridLibrary();
        ASSERT_NE(lib, nullptr);
        // The module has pointers of its own to the bus functions and sees the host's tables only
        // after this call. It has to run before the view is opened, because a grid field that
        // finds no module says so as soon as it is made.
        reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"))(HostBus::BusSend, HostBus::BusRegister,
                                                                   HostBus::BusFind, HostBus::BusAllocateHandle,
                                                                   HostBus::BusReleaseHandle);
    }

    // Opens a view with this one control and returns it, or nullptr if there is none or it is of
    // another type. Each call replaces the view, so a control from an earlier call must not be
    // used any more.
    template <typename T>
    T* One(const XmlElement& record, DocumentKey key = {})
    {
        view = Open(Template({{QStringLiteral("0"), record}}), key);
        view->show();
        return view->controls.empty() ? nullptr : dynamic_cast<T*>(view->controls.front());
    }

    std::unique_ptr<CContentView> view;
};

// ------------------------------------------------------------------ colour

TEST_F(SmallFields, TheColourFieldPaintsItsTextOnTheColourItNames)
{
    struct Case {
        QString value;
        QColor face;
        // Green counts double in the sum. "#FF0000" gives 255 / 765 = 0.33 and white text,
        // "#00ff00" gives 510 / 765 = 0.67 and black. For "#12zz" the digits read are 12, which
        // land in the lowest byte, blue, and 18 / 765 is dark enough for white.
        bool blackText;
    };
    // clang-format off
    const Case cases[] = {
        {"#FF0000",  QColor(255, 0, 0),     false},  // (255 + 0 + 0) / 765 = 0.33
        {"#FFFF00",  QColor(255, 255, 0),   true},   // (255 + 510 + 0) / 765 = 1
        {"#ff00ff",  QColor(255, 0, 255),   true},   // stays as typed; 510 / 765 = 0.67
        {"#00ff00",  QColor(0, 255, 0),     true},   // 510 / 765 = 0.67
        {"red",      QColor(0, 0, 0),       false},  // no "#": black
        {"#",        QColor(0, 0, 0),       false},
        {"#12zz",    QColor(0, 0, 0x12),    false},  // as far as the digits go
        {"#1FFFFFF", QColor(255, 255, 255), true},   // the low 24 bits count
        {"#\u0661\u0662", QColor(0, 0, 0),    false},  // only Latin digits are hexadecimal
    };
    // clang-format on
    auto* c = One<CTColorControl>(Field("17", "tint"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->IsModified(), 0);
    c->SetValue(QStringLiteral("#000001"));
    EXPECT_EQ(c->IsModified(), 1) << "a value set is a change";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value.toStdString());
        c->SetValue(k.value);
        QString v;
        c->GetValue(v);
        // The text is kept just as it was given, even when it names no colour. Only the painting
        // falls back to black.
        EXPECT_EQ(v, k.value);
        EXPECT_EQ(FaceOf(*c), k.face);
        EXPECT_EQ(c->Edit()->Editor()->palette().color(QPalette::Text),
                  k.blackText ? QColor(Qt::black) : QColor(Qt::white));
    }
    // Typed by the user: painted the same way, and a change.
    c->SetModified(0);
    QLineEdit* line = c->Edit()->LineEdit();
    ASSERT_NE(line, nullptr);
    // Selecting the old text lets the first key replace it. The box passes through "#", "#f" and
    // so on, and the colour checked is that of the finished text.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("#ff00ff"));
    EXPECT_EQ(FaceOf(*c), QColor(255, 0, 255));
    EXPECT_EQ(c->IsModified(), 1);
}

TEST_F(SmallFields, TheColourDialogWritesAChosenColourAsAChange)
{
    auto* c = One<CTColorControl>(Field("17", "tint", QStringLiteral("#00FF00")));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->IsModified(), 0) << "the value a field is made with is no change";

    // The responder holds pick by reference, so each row chooses its colour just by assigning it.
    QColor pick;
    QColor shownAtOpen;
    // The responder answers in place of a user, so the dialog does not block the test. A dialog of
    // another kind is cancelled.
    ModalSeam::SetResponder([&](ModalRequest& r) {
        auto* dialog = qobject_cast<QColorDialog*>(r.dialog);
        if (!dialog) return int(IDCANCEL);
        // Has to be read before setCurrentColor replaces it, since it shows which colour the field
        // opened the dialog with.
        shownAtOpen = dialog->currentColor();
        dialog->setCurrentColor(pick);
        return int(QDialog::Accepted);
    });
    struct Case {
        QColor pick;
        QString value;
        int modified;
    };
    // clang-format off
    const Case cases[] = {
        {QColor(0, 255, 0),    "#00FF00", 0},  // the colour already shown: no change
        {QColor(255, 0, 0),    "#FF0000", 1},
        {QColor(18, 52, 86),   "#123456", 1},
    };
    // clang-format on
    for (const Case& k : cases) {
        // The rows build on each other: the field starts at #00FF00, so choosing the same green is
        // no change, and the third row opens on the red of the second. 18, 52, 86 are 12, 34, 56
        // in hexadecimal, which gives #123456.
        SCOPED_TRACE(k.value.toStdString());
        c->SetModified(0);
        QString before;
        c->GetValue(before);
        pick = k.pick;
        // The button opens the dialog on the present colour.
        QTest::mouseClick(c->OpenButton()->GetSafeHwnd(), Qt::LeftButton);
        // Both sides are brought to the same number form, since the field holds a text and the
        // dialog a QColor.
        EXPECT_EQ(XColorDialog::FromQColor(shownAtOpen), c->ParseColour(before));
        QString v;
        c->GetValue(v);
        EXPECT_EQ(v, k.value);
        EXPECT_EQ(c->IsModified(), k.modified);
    }
    // For #123456 the sum is 18 + 2 * 52 + 86 = 208, and 208 / 765 = 0.27 is dark enough for white
    // text.
    EXPECT_EQ(c->Edit()->Editor()->palette().color(QPalette::Text), QColor(Qt::white));

    // Cancelled: nothing changes.
    ModalSeam::SetResponder([](ModalRequest&) { return int(QDialog::Rejected); });
    // Clears the mark left by the last row, so that a cancelled dialog which still wrote something
    // would be noticed.
    c->SetModified(0);
    c->OpenColourDialog();
    QString v;
    c->GetValue(v);
    EXPECT_EQ(v, "#123456");
    EXPECT_EQ(c->IsModified(), 0);
}

// ------------------------------------------------------------------ nested

TEST_F(SmallFields, TheNestedFieldShowsTheTemplatesNameAndOpensIt)
{
    TemplatesOwner window;
    const BusHandle windowHandle = HostBus::BusRegister(u"Window", &window);
    view = MakeView();
    view->show();
    DataStruct load = MakeCommand(u"LoadContentTemplate");
    // The field sends its requests to the window named here, so the view is loaded by hand with
    // this handle instead of through Open.
    load.handle = windowHandle;
    // The code "12" is the id of the nested template. The value plays no part, which is why it can
    // say "ignored".
    XmlElement tmpl = Template({{QStringLiteral("0"), Field("14", "12", QStringLiteral("ignored"), "60")}});
    load.payload = &tmpl;

    // An empty answer is asked again at the next resize.
    ASSERT_EQ(view->OnLoadContentTemplate(load), 1);
    auto* nested = dynamic_cast<CTVellamor*>(view->controls.front());
    ASSERT_NE(nested, nullptr);
    // How often the field asks while it loads is left open, so the later counts are measured from
    // here.
    const int firstAsks = window.asked;
    EXPECT_GE(firstAsks, 1);
    EXPECT_EQ(nested->ShownName(), "");
    window.templates = {
        {11, QStringLiteral("Eleven")}, {12, QStringLiteral("Article form")}, {13, QStringLiteral("X")}};
    // One pixel more is enough to cause a resize. The width comes from QWidget:: because the
    // controls have size members of their own.
    nested->resize(nested->QWidget::width() + 1, nested->QWidget::height());
    QApplication::sendPostedEvents();
    EXPECT_EQ(window.asked, firstAsks + 1);
    EXPECT_EQ(nested->ShownName(), "Article form");
    EXPECT_EQ(nested->Label()->text(), "Article form");
    EXPECT_EQ(nested->Label()->readOnly, 1) << "hatched";
    nested->resize(nested->QWidget::width() + 1, nested->QWidget::height());
    EXPECT_EQ(window.asked, firstAsks + 1) << "the list is kept";

    // No value, never a change.
    QString v = QStringLiteral("x");
    nested->GetValue(v);
    EXPECT_EQ(v, "");
    // 0 says that the value was not taken, and the change mark set next is ignored too, so the
    // field adds nothing to a saved document.
    EXPECT_EQ(nested->SetValue(QStringLiteral("5")), 0);
    nested->SetModified(1);
    EXPECT_EQ(nested->IsModified(), 0);

    // The menu item opens the template in the window.
    QMenu menu;
    nested->AddContextMenuItems(&menu);
    ASSERT_EQ(menu.actions().size(), 1);
    // The item carries 30 as its data, and the same number has to come back to
    // OnContextMenuCommand. Another number, like the 7 below, returns 0 and opens nothing.
    EXPECT_EQ(menu.actions().front()->data().toInt(), 30);
    EXPECT_EQ(nested->OnContextMenuCommand(7, windowHandle), 0);
    EXPECT_TRUE(window.opened.empty());
    nested->OnContextMenuCommand(30, windowHandle);
    ASSERT_EQ(window.opened.size(), 1u);
    const DataStruct& d = window.opened.front();
    // The id 12 comes from the field's code. The other parts of the key hold the same values as in
    // the key of a plain document, and the id is repeated in value and value2.
    EXPECT_EQ((std::array<int, 6>{d.key.id, d.key.source, d.key.extra, d.key.id2, d.key.source2, d.key.extra2}),
              (std::array<int, 6>{12, -1, 0, 0, -1, 0}));
    EXPECT_EQ(d.value, 12);
    EXPECT_EQ(d.value2, 12);
}

// -------------------------------------------------------------------- grid

TEST_F(SmallFields, TheGridFieldShowsAnEmptyGridViewAndNeverAChange)
{
    AttachGrid();
    auto* grid = One<CTGridControl>(Field("15", "table", QStringLiteral("old"), "120"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->HasWindows());
    ASSERT_NE(grid->GridView(), nullptr);
    // The module's view has to sit inside the field's frame, so that it moves and disappears with
    // it.
    EXPECT_EQ(grid->GridView()->parentWidget(), grid->Frame());
    EXPECT_TRUE(grid->Frame()->isVisibleTo(grid));
    EXPECT_TRUE(Shown().isEmpty());
    // Starts as "x" so that the empty text must come from GetValue, which also drops the "old" of
    // the record.
    QString v = QStringLiteral("x");
    grid->GetValue(v);
    EXPECT_EQ(v, "");
    // With the module SetValue answers 1, without it 0. In both cases there is no value to read
    // back and no change to save.
    EXPECT_EQ(grid->SetValue(QStringLiteral("y")), 1);
    EXPECT_EQ(grid->IsModified(), 0);
}

// The grid field hands its focus on to the grid's frame with the reason it
// got it for, and becomes the view's current control.
TEST_F(SmallFields, TheGridFieldHandsItsFocusToTheGrid)
{
    AttachGrid();
    auto* grid = One<CTGridControl>(Field("15", "table", QString(), "120"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->Frame(), nullptr);
    // Qt names a focus widget only in the active window, so the view has to be active before the
    // focus is given.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    FocusRecorder last;
    // -1 is no control's position, so the index found afterwards must have been set by the focus
    // change.
    view->currentControl = -1;
    last.Give(grid, Qt::BacktabFocusReason);
    EXPECT_EQ(view->currentControl, grid->index);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // The grid may pass the focus on to a widget inside itself, so a descendant of the frame is
    // accepted too.
    EXPECT_TRUE(focused == grid->Frame() || grid->Frame()->isAncestorOf(focused));
    EXPECT_EQ(last.widget, focused);
    EXPECT_EQ(last.reason, Qt::BacktabFocusReason);
}

TEST_F(SmallFields, WithoutTheGridModuleTheGridFieldSaysSoOnceAndHasNoWindows)
{
    auto* grid = One<CTGridControl>(Field("15", "table", QString(), "120"));
    ASSERT_NE(grid, nullptr);
    // The whole list is compared, so a second message would fail the test.
    EXPECT_EQ(Shown(), QStringList{"QUOR|Vellamor module error!"});
    EXPECT_FALSE(grid->HasWindows());
    EXPECT_EQ(grid->Frame(), nullptr);
    EXPECT_EQ(grid->Label(), nullptr);
    EXPECT_EQ(grid->SetValue(QStringLiteral("y")), 0);
    // With the frame and the label both nullptr, the caption, the colour and the resize must each
    // do without a window. The test only asks that they get through.
    grid->SetCaption(QStringLiteral("still fine"));
    grid->SetBackColor(0xC8F0F0);
    grid->resize(300, 100);
    QString v;
    grid->GetValue(v);
    EXPECT_EQ(v, "");
}

// --------------------------------------------------------------- group box

struct GroupDialog : CPropertiesGroupBox {
    // Fills in what a user would type and accepts at once, without showing anything. It leaves the
    // code alone, so a "-" found afterwards was put there by the group box.
    int DoModal() override
    {
        description = QStringLiteral("Contacts");
        acl = QStringLiteral("3:1");
        return IDOK;
    }
};

TEST_F(SmallFields, TheGroupBoxHasTheCodeDashOnEveryRoad)
{
    TPropertyDialogs::SetFactory<CPropertiesGroupBox>(
        [](QWidget*) { return std::unique_ptr<CPropertiesGroupBox>(new GroupDialog); });
    auto* box = One<CTGroupBox>(Field("12", "named", QStringLiteral("v")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->code, "-") << "from a record";
    EXPECT_EQ(box->Frame()->title(), "NAMED");
    // Overwritten on purpose: if editing did not set the dash again, "changed" would remain.
    box->code = QStringLiteral("changed");
    EXPECT_EQ(box->EditProperties(), 1);
    EXPECT_EQ(box->code, "-") << "edited";
    EXPECT_EQ(box->Frame()->title(), "Contacts");
    EXPECT_EQ(view->AddControl(CT_GROUPBOX, nullptr), 1);
    ASSERT_EQ(view->controls.size(), 2u);
    EXPECT_EQ(view->controls.back()->code, "-") << "made in the dialog";
    EXPECT_EQ(view->controls.back()->acl, "3:1");
    QString v = QStringLiteral("x");
    box->GetValue(v);
    EXPECT_EQ(v, "");
    EXPECT_EQ(box->SetValue(QStringLiteral("1")), 0);
    EXPECT_EQ(box->IsModified(), 0);
}

// ------------------------------------------------------------------ rights

TEST_F(SmallFields, TheRightsFieldShowsItsValueEditableOnOneLineOnly)
{
    struct Case {
        const char* height;
        bool readOnly;
    };
    // Must be on the bus before a field is made, because the pickers take their captions while
    // they are built.
    LanguageSystem russian("ru");
    HostBus::BusRegister(u"System", &russian);
    // 36 and 37 lie on the two sides of the limit: 36 is still one line, 37 already counts as more
    // and makes the box read-only.
    for (const Case& k : {Case{"36", false}, Case{"37", true}, Case{"200", true}}) {
        SCOPED_TRACE(k.height);
        // The field's height in lines decides the box: one line, or more.
        auto* rights = One<CTRights>(Field("10", "access", QStringLiteral("Roles: B"), k.height));
        ASSERT_NE(rights, nullptr);
        EXPECT_EQ(rights->height > rights->HeightForLines(1), k.readOnly);
        QString v;
        rights->GetValue(v);
        EXPECT_EQ(v, "Roles: B") << "the value, no sample text";
        // Marked as changed first, to show that SetValue clears the mark here. The colour field
        // does the opposite and sets it.
        rights->SetModified(1);
        EXPECT_EQ(rights->SetValue(QStringLiteral("Roles: A")), 1);
        rights->GetValue(v);
        EXPECT_EQ(v, "Roles: A");
        EXPECT_EQ(rights->IsModified(), 0);
        // LineEdit() is nullptr when the box has several lines, so the widget itself chooses the
        // branch, and the row's readOnly then confirms the choice.
        if (QLineEdit* line = rights->Edit()->LineEdit()) {
            EXPECT_FALSE(k.readOnly);
            EXPECT_FALSE(line->isReadOnly());
            line->setFocus();
            // The keys go in behind the text already there, so "Roles: A" becomes "Roles: A, C".
            // Typing counts as a change, unlike SetValue.
            QTest::keyClicks(line, QStringLiteral(", C"));
            rights->GetValue(v);
            EXPECT_EQ(v, "Roles: A, C");
            EXPECT_EQ(rights->IsModified(), 1);
        } else {
            ASSERT_NE(rights->Edit()->TextEdit(), nullptr);
            EXPECT_TRUE(k.readOnly);
            EXPECT_TRUE(rights->Edit()->TextEdit()->isReadOnly());
        }
        // The pickers: their captions, and nothing when clicked.
        QStringList captions;
        // Forgets the commands sent while the view was opened, so whatever is recorded below comes
        // from the clicks.
        owner.Clear();
        rights->SetModified(0);
        for (QPushButton* b : rights->Buttons()) {
            // The tooltip holds the whole caption, while the text on the button may be shortened.
            captions << b->toolTip();
            QTest::mouseClick(b, Qt::LeftButton);
        }
        EXPECT_EQ(captions, (QStringList{QString::fromUtf8("География"), QString::fromUtf8("Направления деятельности"),
                                         QString::fromUtf8("Роли"), QString::fromUtf8("Пользователи")}));
        EXPECT_TRUE(owner.commands.empty());
        EXPECT_EQ(rights->IsModified(), 0);
        EXPECT_TRUE(Shown().isEmpty());
    }
}

// The pickers' captions come from the language file: in the English
// interface they are English, in the Russian one what they always were.
TEST_F(SmallFields, TheRightsPickersSpeakTheInterfacesLanguage)
{
    struct Case {
        const char* language;
        QStringList captions;
    };
    const Case cases[] = {
        {"en",
         {QStringLiteral("Geography"), QStringLiteral("Fields of activity"), QStringLiteral("Roles"),
          QStringLiteral("Users")}},
        {"ru",
         {QString::fromUtf8("География"), QString::fromUtf8("Направления деятельности"), QString::fromUtf8("Роли"),
          QString::fromUtf8("Пользователи")}},
    };
    LanguageSystem system("en");
    HostBus::BusRegister(u"System", &system);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The same object stays on the bus and only its texts change. The field is made after
        // that, so it is built with the new language.
        system.Load(c.language);
        // Without texts each key would stand for itself, and the captions would fail for a reason
        // hard to see.
        ASSERT_FALSE(system.texts.isEmpty());
        auto* rights = One<CTRights>(Field("10", "access", QString(), "36"));
        ASSERT_NE(rights, nullptr);
        // Wide enough for the four captions, so that the texts on the buttons can be compared with
        // them unshortened.
        rights->QWidget::resize(900, rights->QWidget::height());
        QStringList shown, tips;
        for (QPushButton* b : rights->Buttons()) {
            shown << b->text();
            tips << b->toolTip();
        }
        EXPECT_EQ(shown, c.captions);
        EXPECT_EQ(tips, c.captions);
    }
}

// The four pickers are as wide as their captions; in a field too narrow for
// them they share its width and end their captions in "…", never overlap and
// never show a caption cut without a mark.
TEST_F(SmallFields, TheRightsPickersShowTheirCaptionsWholeOrEndedInAnEllipsis)
{
    auto* rights = One<CTRights>(Field("10", "access", QString(), "36"));
    ASSERT_NE(rights, nullptr);
    for (const int width : {700, 240}) {
        SCOPED_TRACE(width);
        rights->QWidget::resize(width, rights->QWidget::height());
        int elided = 0;
        // -1 lets the first button begin at 0. After that each button has to start to the right of
        // the one before.
        int previousRight = -1;
        for (QPushButton* b : rights->Buttons()) {
            const QString caption = b->toolTip();
            const QFontMetrics fm(b->font());
            EXPECT_GT(b->x(), previousRight) << caption.toStdString();
            EXPECT_LE(b->geometry().right(), width) << caption.toStdString();
            previousRight = b->geometry().right();
            // The text shown must fit together with the padding on both sides. A caption that is
            // merely cut off by the edge of its button fails here.
            EXPECT_LE(fm.horizontalAdvance(b->text()) + 2 * CTRights::kCaptionPadding, b->width())
                << b->text().toStdString();
            if (b->text() == caption) continue;
            ++elided;
            EXPECT_TRUE(b->text().endsWith(QChar(0x2026))) << b->text().toStdString();
            // Without its last character, the ellipsis, the text must be the beginning of the
            // caption.
            EXPECT_TRUE(caption.startsWith(b->text().chopped(1))) << b->text().toStdString();
        }
        // At 700 no caption may be shortened, and at 240 at least one must be.
        EXPECT_EQ(elided > 0, width < 400);
    }
}

// ------------------------------------------------------------------ saving

TEST_F(SmallFields, SavingStoresTheColourOnlyWhenItChangedAndNothingForTheOthers)
{
    AttachGrid();
    // A key with an id stands for a document that exists already, so saving sends only the fields
    // that changed.
    const DocumentKey existing{5, -1, 0, 0, -1, 0};
    view = Open(Template({{QStringLiteral("0"), Field("17", "tint", QStringLiteral("#112233"))},
                          {QStringLiteral("1"), Field("14", "12", QString(), "60")},
                          {QStringLiteral("2"), Field("15", "table", QStringLiteral("kept"), "120")},
                          {QStringLiteral("3"), Field("12", "frame", QStringLiteral("v"))},
                          {QStringLiteral("4"), Field("10", "access", QStringLiteral("Roles: B"), "200")}}),
                existing);
    view->show();
    view->Save();
    EXPECT_EQ(view->saveResult, 0);
    EXPECT_EQ(owner.Count("VellamorSaveDocument"), 0) << "nothing changed, nothing stored";

    ControlOf(*view, QStringLiteral("tint"))->SetValue(QStringLiteral("#FF0000"));
    // Clears the record of the first save, so that the payload read below belongs to the second.
    owner.Clear();
    view->Save();
    EXPECT_EQ(view->saveResult, 0);
    // The grid, the group box and the rights field were loaded with values too, yet only the
    // changed colour is in the payload.
    EXPECT_EQ(Fields(LastPayload("VellamorSaveDocument")), QStringList{"tint=#FF0000"});
    // Saving clears the change marks, so another save would again store nothing.
    for (CTControl* c : view->controls) EXPECT_EQ(c->IsModified(), 0) << c->code.toStdString();
}

}  // namespace
