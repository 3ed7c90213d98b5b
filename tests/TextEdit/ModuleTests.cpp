// The built module (bin/DLL/TextEdit.so) under the host's bus operations,
// driven the way the connection window drives a design template editor and
// the HTML field its source view: factory, handle, owner, text, and the
// reports coming back.
#include "bus/BusApi.h"
#include "bus/ChildFrameInfo.h"
#include "QUOR/HostBus.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPointer>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <memory>
#include <vector>

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// One report, copied out of the bus record while the call is still running, because the payload
// pointer belongs to the sender and may be gone when a test looks at it. The sender is the handle
// written inside the record, which the tests compare with the editor's own handle.
struct Heard {
    QString command;
    BusHandle sender = 0;
    QString text;
    bool hasText = false;
};

// The stand-in connection window: records the reports and answers each with
// the value set for it.
struct Owner : ListenCom {
    // Records the report before answering, so a refused one is still seen. The payload is cast to
    // a QString whatever the command is, so a report with a payload of another type would need its
    // own branch here.
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        Heard h{in->Command(), in->handle, {}, in->payload != nullptr};
        if (in->payload) h.text = *static_cast<const QString*>(in->payload);
        heard.push_back(h);
        if (out) {
            // The reply starts as a copy of the request, so value is the one field that differs.
            // With saveAnswer 0, a "TextEditSaveTemplate" comes back unchanged except for value 0.
            DataStruct reply = *in;
            reply.value = in->Is(u"TextEditSaveTemplate")      ? saveAnswer
                          : in->Is(u"TextEditPublishDocument") ? publishAnswer
                                                               : 1;
            *static_cast<DataStruct*>(out) = reply;
        }
        // The return code says that the command was handled; a refusal travels in reply.value, so
        // this stays 1 even when saveAnswer is 0.
        return 1;
    }
    // The names in order of arrival. Comparing the whole vector checks the order and the number of
    // reports as well, so an extra report fails a test too.
    std::vector<QString> Commands() const
    {
        std::vector<QString> c;
        for (const Heard& h : heard) c.push_back(h.command);
        return c;
    }
    std::vector<Heard> heard;
    int saveAnswer = 1;
    int publishAnswer = 1;
};

// Handle is the receiver, while field and value are carried inside the record. Send(editor,
// u"AllowPublishing", nullptr, nullptr, 0, 1) therefore goes to the editor with value 1, and
// "SetParentHObject" carries the owner's handle in field. A null out asks for no reply.
int Send(BusHandle handle, const char16_t* command, void* payload = nullptr, DataStruct* out = nullptr,
         BusHandle field = 0, int value = 0)
{
    DataStruct d = MakeCommand(command);
    d.payload = payload;
    d.handle = field;
    d.value = value;
    return HostBus::BusSend(handle, &d, out);
}

QString TextOf(BusHandle handle)
{
    // Starts with a text that no test expects, so a "GetText" that returns 1 without writing
    // anything cannot pass for an empty document.
    QString text = QStringLiteral("stale");
    EXPECT_EQ(Send(handle, u"GetText", &text), 1);
    return text;
}

int Modified(BusHandle handle)
{
    DataStruct reply = MakeCommand(u"IsModified");
    // Neither 0 nor 1, so a reply that was never filled in fails a comparison with either state.
    reply.value = -1;
    EXPECT_EQ(Send(handle, u"IsModified", nullptr, &reply), 1);
    return reply.value;
}

// Looks an action up by its shortcut, since the captions change with the language. It sees the
// actions added to the window itself, not those of its children, and returns null when none
// matches; window must not be null.
QAction* ActionWithKey(QWidget* window, const QKeySequence& keys)
{
    for (QAction* a : window->actions())
        if (a->shortcut() == keys) return a;
    return nullptr;
}

// Types into the editor as the user would, so the document marks itself modified.
void Type(QPlainTextEdit* edit, const QString& text)
{
    // The key code stays Key_A whatever is typed; the characters to insert travel in the event's
    // text. They go in at the cursor, so a test that cares about the place must move the cursor
    // first.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

// Loads the module once for the suite and gives each test fresh bus tables, a new owner and an
// empty MDI area. Make creates a window through the bus, and MakeEditor builds on it to set frame
// and sub, which Edit and the tests then use.
class TextEditModule : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QByteArray path = QByteArray(TEXTEDIT_TEST_BIN_DIR) + "/DLL/TextEdit.so";
        // RTLD_NOW resolves the functions at load time, so an unresolved one is reported here by
        // dlerror and not in the middle of a test. If the load fails, lib stays null and SetUp
        // stops on it.
        lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
    }

    void SetUp() override
    {
        ASSERT_NE(lib, nullptr);
        // The tables are emptied before anything is registered, so no handle of an earlier test
        // survives. The module must then receive the bus operations again before it is looked up
        // by name below.
        HostBus::BusClearTables();
        auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
        ASSERT_NE(setPointers, nullptr);
        setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        ownerHandle = HostBus::BusRegister(u"Owner", &owner);
        module = HostBus::BusFind(u"TextEdit");
        ASSERT_NE(module, 0u);
        // Answers the module's questions without a user: the text is kept in asked and the current
        // value of answer is returned, so a test can change answer between two closes. The lambda
        // holds this, so TearDown has to remove it.
        ModalSeam::SetResponder([this](ModalRequest& r) {
            asked.push_back(r.text);
            return answer;
        });
        area = std::make_unique<QMdiArea>();
        area->resize(800, 600);
        area->show();
    }

    void TearDown() override
    {
        // The windows go first, while the bus tables and the owner still exist, because a closing
        // editor may still use both. Clearing the tables comes last for the same reason.
        area.reset();
        // No event loop runs here, so objects waiting in deleteLater are destroyed by this
        // explicit flush.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModalSeam::SetResponder({});
        HostBus::BusClearTables();
    }

    // A window of the module made the way its users make one; its handle.
    BusHandle Make(const char16_t* runtimeClass, QWidget** made, QWidget* parent = nullptr)
    {
        ChildFrameInfo info;
        // For the runtime class commands the out pointer leads to a ChildFrameInfo, not to a
        // DataStruct, hence the cast. A return other than 1 or an empty create function ends in
        // handle 0, and made is left untouched.
        if (Send(module, runtimeClass, nullptr, reinterpret_cast<DataStruct*>(&info)) != 1 || !info.create) return 0;
        QWidget* window = info.create(parent);
        if (!window) return 0;
        *made = window;
        DataStruct reply;
        // The window pointer is the payload and the handle comes back in the reply. A window that
        // the module does not know gives handle 0, the same value that reports a failure here.
        if (Send(module, u"GetHObjectByCWnd", window, &reply) != 1) return 0;
        return reply.handle;
    }

    // A design template editor in an MDI sub-window, publishing allowed when
    // asked, owned by the stand-in, holding text.
    BusHandle MakeEditor(const QString& text, bool publishing = true)
    {
        QWidget* window = nullptr;
        const BusHandle editor = Make(u"GetRuntimeClass", &window);
        if (!editor) return 0;
        // Kept before the remaining commands are sent, since Edit searches below frame. A second
        // call in the same test points frame and sub at the newer editor; the older one stays in
        // the area until it is closed or the area goes.
        frame = window;
        // The sub-window becomes the parent of the editor window and belongs to the area, so
        // resetting the area deletes both.
        sub = area->addSubWindow(window);
        sub->show();
        if (publishing) Send(editor, u"AllowPublishing", nullptr, nullptr, 0, 1);
        Send(editor, u"SetParentHObject", nullptr, nullptr, ownerHandle);
        // The payload is a pointer to non-const data, so the const argument is copied into a local
        // that lives through the call.
        QString t = text;
        Send(editor, u"SetText", &t);
        return editor;
    }

    // Searches anew at each call instead of keeping a pointer, so it gives null once the window
    // has been deleted.
    QPlainTextEdit* Edit() const { return frame ? frame->findChild<QPlainTextEdit*>() : nullptr; }

    static inline void* lib = nullptr;
    Owner owner;
    BusHandle ownerHandle = 0;
    BusHandle module = 0;
    std::unique_ptr<QMdiArea> area;
    // Turns null when Qt deletes the window, which is how the close tests tell a closed editor
    // from one that stayed.
    QPointer<QWidget> frame;
    QPointer<QMdiSubWindow> sub;
    int answer = IDYES;
    QStringList asked;
};

TEST_F(TextEditModule, AnswersBothFactoriesAndFindsEachWindowsHandle)
{
    // clang-format off
    struct Case { const char16_t* runtimeClass; bool isTheTextArea; };
    const Case cases[] = {{u"GetRuntimeClass", false}, {u"GetRuntimeClassView", true}};
    // clang-format on
    for (const auto& [runtimeClass, isTheTextArea] : cases) {
        SCOPED_TRACE(QString::fromUtf16(runtimeClass).toStdString());
        EXPECT_EQ(Send(module, runtimeClass), 1);  // no reply record: nothing written
        ChildFrameInfo info;
        ASSERT_EQ(Send(module, runtimeClass, nullptr, reinterpret_cast<DataStruct*>(&info)), 1);
        EXPECT_NE(info.instance, nullptr);
        ASSERT_NE(info.create, nullptr);
        QWidget* window = nullptr;
        const BusHandle handle = Make(runtimeClass, &window);
        // Made without a parent, so the test owns the window and deletes it at the end of each
        // round.
        std::unique_ptr<QWidget> owned(window);
        EXPECT_NE(handle, 0u);
        EXPECT_EQ(BusModuleOf(handle), module);
        // The view kind is the text area itself; the frame holds one.
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(window) != nullptr, isTheTextArea);
        if (!isTheTextArea) {
            EXPECT_NE(window->findChild<QPlainTextEdit*>(), nullptr);
        }
    }
    QWidget stranger;
    DataStruct reply;
    // A value that must be overwritten: the 0 expected below then proves that the module wrote "no
    // handle" and did not merely leave the reply alone.
    reply.handle = 77;
    ASSERT_EQ(Send(module, u"GetHObjectByCWnd", &stranger, &reply), 1);
    EXPECT_EQ(reply.handle, 0u);
    EXPECT_EQ(Send(module, u"Exit"), 1);
    EXPECT_EQ(Send(module, u"NoSuchCommand"), 0);
}

// The text commands read and write the same state on the embedded view and
// on a frame; the modified flag follows typing, a fresh text and the caller.
TEST_F(TextEditModule, TextCommandsOnViewAndFrame)
{
    for (const char16_t* runtimeClass : {u"GetRuntimeClassView", u"GetRuntimeClass"}) {
        SCOPED_TRACE(QString::fromUtf16(runtimeClass).toStdString());
        QWidget* window = nullptr;
        const BusHandle handle = Make(runtimeClass, &window, area.get());
        // The window also has the area as parent. Deleting it here first takes it out of the
        // area's children, so it is not deleted a second time in TearDown.
        std::unique_ptr<QWidget> owned(window);
        ASSERT_NE(handle, 0u);
        auto* edit = qobject_cast<QPlainTextEdit*>(window);
        if (!edit) edit = window->findChild<QPlainTextEdit*>();
        ASSERT_NE(edit, nullptr);

        EXPECT_EQ(TextOf(handle), "");
        EXPECT_EQ(Modified(handle), 0);
        QString text = QStringLiteral("<html>\n  <body>ä€</body>\n</html>");
        ASSERT_EQ(Send(handle, u"SetText", &text), 1);
        // Changing the sender's string after the call shows that the module kept its own copy and
        // not the pointer.
        text = QStringLiteral("changed by the sender afterwards");
        EXPECT_EQ(TextOf(handle), "<html>\n  <body>ä€</body>\n</html>");
        EXPECT_EQ(Modified(handle), 0);

        Type(edit, QStringLiteral("x"));
        EXPECT_EQ(Modified(handle), 1);
        EXPECT_TRUE(TextOf(handle).contains('x'));
        EXPECT_EQ(Send(handle, u"SetModified", nullptr, nullptr, 0, 0), 1);
        EXPECT_EQ(Modified(handle), 0);
        EXPECT_EQ(Send(handle, u"SetModified", nullptr, nullptr, 0, 1), 1);
        EXPECT_EQ(Modified(handle), 1);
        // A new text starts unmodified again; no payload is an empty text.
        EXPECT_EQ(Send(handle, u"SetText"), 1);
        EXPECT_EQ(TextOf(handle), "");
        EXPECT_EQ(Modified(handle), 0);
        // GetText without a place for the answer is harmless.
        EXPECT_EQ(Send(handle, u"GetText"), 1);
        EXPECT_EQ(Send(handle, u"NoSuchCommand"), 0);
    }
}

// A key press that a widget does not accept is passed on by Qt to its parent, so skip 1 is what
// lets an embedder see Escape. The third case goes back to 0 to show that the setting can be
// withdrawn.
TEST_F(TextEditModule, EscapeStaysInTheViewUnlessTheEmbedderTakesIt)
{
    QWidget* window = nullptr;
    const BusHandle view = Make(u"GetRuntimeClassView", &window, area.get());
    std::unique_ptr<QWidget> owned(window);
    ASSERT_NE(view, 0u);
    ASSERT_EQ(Send(view, u"SetParentHObject", nullptr, nullptr, ownerHandle), 1);
    // clang-format off
    struct Case { int skip; bool accepted; };
    const Case cases[] = {{0, true}, {1, false}, {0, true}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        ASSERT_EQ(Send(view, u"SkipEscape", nullptr, nullptr, 0, c.skip), 1);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        esc.setAccepted(false);
        QCoreApplication::sendEvent(window, &esc);
        EXPECT_EQ(esc.isAccepted(), c.accepted);
    }
    EXPECT_TRUE(owner.heard.empty());  // the view reports nothing
}

TEST_F(TextEditModule, SaveReportsTheTextAndClearsTheFlagOnlyOnSuccess)
{
    const BusHandle editor = MakeEditor(QStringLiteral("<p>one</p>"));
    ASSERT_NE(editor, 0u);
    QAction* save = ActionWithKey(frame, QKeySequence::Save);
    ASSERT_NE(save, nullptr);
    // The refusal comes first: its "z" stays in the document and the flag stays 1. The second
    // round adds another "z" to the same editor, and the accepted save sends both and clears the
    // flag.
    for (const int serverAnswer : {0, 1}) {
        SCOPED_TRACE(serverAnswer);
        owner.heard.clear();
        owner.saveAnswer = serverAnswer;
        Type(Edit(), QStringLiteral("z"));
        save->trigger();
        ASSERT_EQ(owner.Commands(), std::vector<QString>{"TextEditSaveTemplate"});
        EXPECT_EQ(owner.heard[0].sender, editor);
        EXPECT_EQ(owner.heard[0].text, Edit()->toPlainText());
        // A refused save keeps the text and its modification.
        EXPECT_EQ(Modified(editor), serverAnswer ? 0 : 1);
        EXPECT_TRUE(Edit()->toPlainText().contains('z'));
    }
}

// A template kept with CR LF line ends goes back with them after one letter
// typed (the text area ends every line with LF alone), by GetText and by
// Save alike; one kept with LF keeps LF.
TEST_F(TextEditModule, ATextKeepsTheLineEndsItCameWith)
{
    struct Case {
        const char* what;
        QString text;
        QString typed;  // after "z" typed at its start
    };
    // clang-format off
    const Case cases[] = {
        {"CR LF", QStringLiteral("<html>\r\n<body/>\r\n</html>\r\n"), QStringLiteral("z<html>\r\n<body/>\r\n</html>\r\n")},
        {"LF",    QStringLiteral("<html>\n<body/>\n</html>\n"),       QStringLiteral("z<html>\n<body/>\n</html>\n")},
        {"one line", QStringLiteral("<p>one</p>"),                    QStringLiteral("z<p>one</p>")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BusHandle editor = MakeEditor(c.text);
        ASSERT_NE(editor, 0u);
        // Read before any edit, so a text that merely passes through must come back with its line
        // ends unchanged.
        EXPECT_EQ(TextOf(editor), c.text) << "as it came, untouched";
        QTextCursor start = Edit()->textCursor();
        // Type inserts at the cursor, and the expected texts have the "z" in front: "<p>one</p>"
        // must become "z<p>one</p>".
        start.movePosition(QTextCursor::Start);
        Edit()->setTextCursor(start);
        Type(Edit(), QStringLiteral("z"));
        EXPECT_EQ(TextOf(editor), c.typed);
        owner.heard.clear();
        owner.saveAnswer = 1;
        QAction* save = ActionWithKey(frame, QKeySequence::Save);
        ASSERT_NE(save, nullptr);
        save->trigger();
        ASSERT_EQ(owner.Commands(), std::vector<QString>{"TextEditSaveTemplate"});
        // The payload of the save is compared with the same string as "GetText" above, so both
        // ways out have to restore CR LF.
        EXPECT_EQ(owner.heard[0].text, c.typed) << "saved with its own line ends";
    }
}

TEST_F(TextEditModule, PublishIsOfferedOnlyWhenAllowedAndSavesAnEditFirst)
{
    const BusHandle plain = MakeEditor(QStringLiteral("t"), false);
    ASSERT_NE(plain, 0u);
    QAction* publish = ActionWithKey(frame, QKeySequence(Qt::CTRL | Qt::Key_P));
    ASSERT_NE(publish, nullptr);
    EXPECT_FALSE(publish->isVisible());
    // Triggered directly, past the hidden button, so the check covers the command itself and not
    // just what is shown.
    publish->trigger();
    EXPECT_TRUE(owner.heard.empty());

    ASSERT_EQ(Send(plain, u"AllowPublishing", nullptr, nullptr, 0, 1), 1);
    EXPECT_TRUE(publish->isVisible());
    publish->trigger();
    // The text has not been edited yet, so no save comes before the publishing.
    EXPECT_EQ(owner.Commands(), std::vector<QString>{"TextEditPublishDocument"});
    EXPECT_EQ(owner.heard[0].sender, plain);

    // clang-format off
    struct Case { int saveAnswer; std::vector<QString> reports; };
    const Case cases[] = {
        {1, {"TextEditSaveTemplate", "TextEditPublishDocument"}},
        {0, {"TextEditSaveTemplate"}},  // the server still holds the old text: no publishing
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveAnswer);
        owner.heard.clear();
        owner.saveAnswer = c.saveAnswer;
        // Makes the text modified again in each round. In the first round the save is accepted,
        // the flag clears and publishing follows; in the second the save answers 0 and the chain
        // stops after one report.
        Type(Edit(), QStringLiteral("q"));
        publish->trigger();
        EXPECT_EQ(owner.Commands(), c.reports);
    }
    ASSERT_EQ(Send(plain, u"AllowPublishing", nullptr, nullptr, 0, 0), 1);
    EXPECT_FALSE(publish->isVisible());
}

// Closing reports the exit once; a modified text is offered for saving first.
TEST_F(TextEditModule, CloseAsksForAModifiedTextAndReportsTheExit)
{
    // clang-format off
    struct Case { bool modified; int answer; int saveAnswer; bool closed; std::vector<QString> reports; };
    const Case cases[] = {
        {false, IDYES,    1, true,  {"TextEditExit"}},
        {true,  IDNO,     1, true,  {"TextEditExit"}},
        {true,  IDYES,    1, true,  {"TextEditSaveTemplate", "TextEditExit"}},
        {true,  IDYES,    0, false, {"TextEditSaveTemplate"}},  // refused save: window and text stay
        {true,  IDCANCEL, 1, false, {}},
    };
    // clang-format on
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const BusHandle editor = MakeEditor(QStringLiteral("text"));
        ASSERT_NE(editor, 0u);
        if (c.modified) Type(Edit(), QStringLiteral("m"));
        // Cleared after the editor is set up, so the comparison below covers the reports of the
        // close alone.
        owner.heard.clear();
        owner.saveAnswer = c.saveAnswer;
        asked.clear();
        answer = c.answer;
        sub->close();
        // The closed window is destroyed later through a posted event. Without this flush frame
        // would still be set and the closed cases would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An unmodified text must close without a question, a modified one with exactly one, also
        // when the save is then refused.
        EXPECT_EQ(asked.size(), c.modified ? 1 : 0);
        EXPECT_EQ(owner.Commands(), c.reports);
        for (const Heard& h : owner.heard) EXPECT_EQ(h.sender, editor);
        EXPECT_EQ(frame.isNull(), c.closed);
        if (c.closed) {
            // The handle went with the window.
            EXPECT_EQ(Send(editor, u"GetText"), 0);
            continue;
        }
        EXPECT_TRUE(Edit()->toPlainText().contains('m'));
        EXPECT_EQ(Modified(editor), 1);
        // The window survived a refusal or a cancel. Answering No discards the edit and closes it
        // without a save, so the next case does not start with a leftover editor.
        answer = IDNO;
        sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(frame.isNull());
    }
}

// The module's texts in one language of its installed language file, as
// "System" hands them out: keyed by the asking module's name.
struct LanguageSystem : ListenCom {
    LanguageSystem() : ListenCom(QStringLiteral("System")) {}
    // Walks from the language to the "TextEdit" section and takes each child's name as the key and
    // its content as the translation. The map is emptied first, so a missing language or section
    // leaves no texts of the previous one behind.
    void Use(const XmlElement& file, const QString& language)
    {
        known.clear();
        if (const XmlElement* texts = file.Find(language))
            if (const XmlElement* own = texts->Find(QStringLiteral("TextEdit")))
                for (const XmlElement& text : own->children) known.insert(text.name, text.text);
    }
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        // The string to translate is both input and output in the payload, and context carries a
        // pointer to the asking module's name. Without either of them there is nothing to do, and
        // 0 says the command was not handled.
        if (!in->Is(u"Translate") || !in->payload || !in->context) return 0;
        const QString& module = *reinterpret_cast<const QString*>(in->context);
        auto* text = static_cast<QString*>(in->payload);
        // Noted before the text is replaced, so the list holds the key that was asked for, as
        // "TextEdit|" and the key.
        asked.push_back(module + u'|' + *text);
        // A key that is not in the file stays as it is, yet the call still returns 1; the caption
        // checks are what reveal a missing entry.
        if (module == u"TextEdit" && known.contains(*text)) *text = known.value(*text);
        return 1;
    }
    QHash<QString, QString> known;
    QStringList asked;
};

// Every text the window shows comes from the module's language file, in
// both languages: the buttons, and the question when a changed template closes.
TEST_F(TextEditModule, ItsTextsComeFromItsLanguageFileInEachLanguage)
{
    QFile file(QByteArray(TEXTEDIT_TEST_BIN_DIR) + "/DLL/TextEdit.lang");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file holds 16-bit units, so the byte count is halved: 400 bytes make 200 units.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    // A byte order mark left in front would stand before the first tag when the text is parsed.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    XmlElement languages;
    ASSERT_TRUE(languages.Parse(text));
    LanguageSystem system;
    HostBus::BusRegister(u"System", &system);

    // clang-format off
    struct Case { QString language; QString save; QString publish; QString question; };
    const Case cases[] = {
        {"ru", "Сохранить", "Опубликовать", "Шаблон изменён. Сохранить его?"},
        {"en", "Save",      "Publish",      "The template has changed. Save it?"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        // Must come before MakeEditor, because the captions are compared right after the window is
        // made and nothing asks it to translate them again.
        system.Use(languages, c.language);
        system.asked.clear();
        const BusHandle editor = MakeEditor(QStringLiteral("t"));
        ASSERT_NE(editor, 0u);
        QAction* save = ActionWithKey(frame, QKeySequence::Save);
        QAction* publish = ActionWithKey(frame, QKeySequence(Qt::CTRL | Qt::Key_P));
        ASSERT_TRUE(save && publish);
        EXPECT_EQ(save->text(), c.save);
        EXPECT_EQ(publish->text(), c.publish);
        Type(Edit(), QStringLiteral("m"));
        asked.clear();
        answer = IDNO;
        sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This is the fixture's list of questions put to the user; system.asked is the separate
        // list of texts looked up.
        EXPECT_EQ(asked, QStringList{c.question});
        // Two button captions and the closing question, each looked up once per editor; the list
        // was emptied at the start of the round.
        EXPECT_EQ(system.asked.size(), 3);
        for (const QString& a : system.asked) EXPECT_TRUE(a.startsWith(u"TextEdit|")) << a.toStdString();
    }
}

TEST_F(TextEditModule, AnEditorWithoutOwnerClosesQuietly)
{
    QWidget* window = nullptr;
    const BusHandle editor = Make(u"GetRuntimeClass", &window);
    ASSERT_NE(editor, 0u);
    // Make does not set frame, and Edit needs it to find the text area.
    frame = window;
    QString text = QStringLiteral("x");
    Send(editor, u"SetText", &text);
    Type(Edit(), QStringLiteral("y"));
    QAction* save = ActionWithKey(window, QKeySequence::Save);
    ASSERT_NE(save, nullptr);
    save->trigger();
    // With no owner set there is no answer that accepts the save, so the edit must still count as
    // modified.
    EXPECT_EQ(Modified(editor), 1);  // nobody took the save
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    // The text is modified, yet no question is put, since there is no owner that could save it.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(owner.heard.empty());
}

}  // namespace
