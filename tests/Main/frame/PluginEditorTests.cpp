// The editors of plug-in documents on a logged-in window: a recording
// stand-in "Vellamor" makes the editor windows, a copy of the test plug-in
// answers "OpenDocument" and "SaveDocument" through the window's
// "ExecutePlugin", and the server hears nothing of either.
#include "tests/Main/frame/FrameTestSupport.h"
#include "tests/Main/MainTestSupport.h"
#include "bus/PluginApi.h"
#include "Main/frame/parts/EditorManager.h"

using namespace FrameTest;

namespace {

// "Vellamor" of the bus: hands out plain windows and records what each
// editor handle is sent.
class RecordingEditor : public ListenCom {
public:
    RecordingEditor() : ListenCom(QStringLiteral("Vellamor")) {}
    // Deletes the windows this module made that are still alive. A window that Qt already deleted
    // along with its parent has turned its QPointer null, and deleting null does nothing, so no
    // window is freed twice.
    ~RecordingEditor() override
    {
        for (QPointer<QWidget>& w : windows) delete w.data();
    }

    // Static, so that its address fits the plain function pointer in ChildFrameInfo. The parent
    // owns the widget from then on.
    static QWidget* Create(QWidget* parent) { return new QWidget(parent); }

    // Serves two kinds of receiver. Commands to the module's own handle are questions about making
    // an editor and are answered here; commands to any other handle are meant for one editor and
    // are only recorded, with 1 as the answer.
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override
    {
        if (handle == moduleHandle) {
            if (in->Is(u"GetRuntimeClass")) {
                ChildFrameInfo info;
                info.create = &RecordingEditor::Create;
                // The reply buffer is untyped, so the caller has to provide room for a whole
                // ChildFrameInfo.
                std::memcpy(out, &info, sizeof info);
                return 1;
            }
            if (in->Is(u"GetHObjectByCWnd")) {
                // Starting from a copy of the request keeps its other fields in the reply; only
                // the handle is new.
                DataStruct reply = *in;
                // The new handle differs from moduleHandle, which is what sends later commands for
                // this editor past this branch and into the recording below.
                reply.handle = HostBus::BusAllocateHandle(moduleHandle);
                // windows and handles grow together, so the same index, or back() on both, names
                // one editor. The tests rely on this pairing.
                windows.push_back(static_cast<QWidget*>(in->payload));
                handles.push_back(reply.handle);
                Bus::CopyReply(reply, out);
                return 1;
            }
            return 0;
        }
        // The first command to a handle creates its list, and later ones are appended, so the list
        // also shows the order in which the commands came.
        heard[handle] << in->Command();
        // Keeps a copy of the form, so a test can read it after the call that brought it has
        // returned. A second form for the same handle replaces the first.
        if (in->Is(u"LoadContentTemplate") && in->payload) forms[handle] = *static_cast<const XmlElement*>(in->payload);
        return 1;
    }

    std::vector<QPointer<QWidget>> windows;
    std::vector<BusHandle> handles;
    std::map<BusHandle, QStringList> heard;
    std::map<BusHandle, XmlElement> forms;
};

// Plays the opener of a document. Its handle is passed to Open as the one to notify, and the tests
// read from heard whether and when a "Refresh" reached it.
class Requester : public ListenCom {
public:
    Requester() : ListenCom(QStringLiteral("Requester")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        heard << in->Command();
        return 1;
    }
    QStringList heard;
};

// Builds the key of a document or folder that belongs to a plug-in. An id of 0 stands for a
// document not yet saved; source 1 goes with the fixture's only plug-in, which PluginCall reaches
// by index 0.
DocumentKey PluginKey(int id, int plugin = 1)
{
    DocumentKey k;
    k.id = id;
    k.source = plugin;
    return k;
}

// Folder settings as a plug-in document is opened with. The script text is put in unescaped, so it
// must not contain XML markup characters.
XmlElement Settings(const QString& script)
{
    return XmlElement(
        QStringLiteral("<_plugin><edit><_name>Alpha</_name><script>%1</script></edit></_plugin>").arg(script));
}

class PluginEditorTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        // Both modules go on the bus before the window opens. The flag is read here, so a derived
        // fixture has to set it in its constructor.
        if (withEditorModule) editor.moduleHandle = HostBus::BusRegister(u"Vellamor", &editor);
        requester.moduleHandle = HostBus::BusRegister(u"Requester", &requester);
        frame = Open();
        ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
        frame->Plugins().LoadAll(TestPluginProgram({QStringLiteral("Alpha")}));
        ASSERT_EQ(frame->Plugins().PluginCount(), 1);
        // Opening the window has already produced server requests and possibly dialogs. Both
        // records are emptied so that the tests' checks of Actions() and Kinds() see only what the
        // test itself caused.
        server.ClearLog();
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        // The window must go before the base class takes down what it runs on. Left to the
        // member's destructor, it would outlive FrameOnBus::TearDown.
        frame.reset();
        FrameOnBus::TearDown();
    }

    EditorManager& Editors() { return frame->PluginEditors(); }

    // Runs one command of the plug-in directly, past the editors, and returns its text answer.
    // Used for the test plug-in's own commands that script it and read back its record.
    QString PluginCall(const QString& command, const QString& text = QString())
    {
        PluginDataStruct in{};
        PluginDataStruct out{};
        in.Prepare(command);
        out.Prepare(command);
        if (!text.isEmpty()) in.SetText(text);
        frame->Plugins().Call(0, &in, &out);
        // The answer is taken as a QString before FreeBuffers releases the memory it was read
        // from.
        const QString answer = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return answer;
    }
    // Sets how the plug-in will answer and starts its request record afresh. A test that counts
    // requests therefore scripts the plug-in just before the step it counts.
    void ScriptPlugin(const QString& answers) { PluginCall(QStringLiteral("SetEditorAnswers"), answers); }
    // What the plug-in was asked since it was scripted, as "command|text".
    QStringList PluginRequests()
    {
        QStringList requests;
        // Each child of the answer holds one request as text. Reading does not empty the record: a
        // test can read one request, do something that asks nothing, and still find one.
        for (const XmlElement& r : XmlElement(PluginCall(QStringLiteral("GetEditorRequests"))).children)
            requests << r.text;
        return requests;
    }

    // Sends the window a report as the editor with handle from would, and returns the window's
    // reply. The payload is passed as a bare pointer, so it must live until this returns.
    DataStruct Report(const char16_t* name, BusHandle from, int value = 0, void* payload = nullptr)
    {
        DataStruct in = MakeCommand(name);
        in.handle = from;
        in.value = value;
        in.payload = payload;
        DataStruct reply = Bus::FreshReply();
        // A value no handler is expected to give, so a reply of 0 can be told from a reply nobody
        // wrote.
        reply.value = -99;
        HostBus::BusSend(frame->OwnHandle(), &in, &reply);
        return reply;
    }

    // Opens a document with no form of the opener's, so the plug-in has to supply it. Gives 1 when
    // a new editor was made and 0 when none was, either because one is already open for this
    // document and folder or because the plug-in gave no usable form.
    int OpenPlain(const DocumentKey& key, const DocumentKey& parent, const XmlElement& precreate = XmlElement())
    {
        return Editors().Open(requester.moduleHandle, key, parent, Settings(QStringLiteral("s")), XmlElement(),
                              precreate);
    }

    bool withEditorModule = true;
    RecordingEditor editor;
    Requester requester;
    // Declared after the two modules and so destroyed before them, should TearDown not have
    // released it already.
    std::unique_ptr<CChildFrame> frame;
};

// ---------------------------------------------------------------- opening

TEST_F(PluginEditorTest, OneEditorPerDocumentAndFolderSetUpAsAServerDocumentsEditor)
{
    ScriptPlugin(QStringLiteral("<root><type>1001</type></root>"));
    ASSERT_EQ(OpenPlain(PluginKey(5), PluginKey(90)), 1);
    ASSERT_EQ(editor.handles.size(), 1u);
    const BusHandle first = editor.handles[0];
    // The whole sequence is compared, so an added, dropped or reordered command fails here. The
    // form comes before the title because the title is made from the form's _name, as the next
    // checks show.
    EXPECT_EQ(editor.heard[first].join(u','),
              QStringLiteral("SetHost,SetDocumentId,LoadContentTemplate,SetBitmap,SetTitle,SetEditMode"));
    EXPECT_EQ(editor.forms[first].Find(QStringLiteral("_name"))->text, QStringLiteral("Document 5"));
    EXPECT_TRUE(editor.windows[0]->windowTitle().contains(QStringLiteral("\"Document 5\"")));
    const EditorManager::PluginDocumentEditor* e = Editors().Find(first);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, 1001);
    EXPECT_EQ(e->refreshTarget, requester.moduleHandle);
    // A recorded request reads "command|text". Taking everything from the first bar on keeps the
    // text whole even if it contains bars itself.
    const XmlElement asked(PluginRequests().value(0).section(u'|', 1));
    EXPECT_EQ(asked.Find(QStringLiteral("id"))->text, QStringLiteral("5"));
    ASSERT_NE(asked.Find(QStringLiteral("_plugin")), nullptr);
    EXPECT_EQ(asked.Find(QStringLiteral("_plugin"))->ToString(), Settings(QStringLiteral("s")).ToString());

    // The same document from the same folder: fronted, the plug-in not asked again.
    EXPECT_EQ(OpenPlain(PluginKey(5), PluginKey(90)), 0);
    EXPECT_EQ(Editors().Count(), 1);
    EXPECT_EQ(PluginRequests().size(), 1);
    // From another folder: an editor of its own.
    EXPECT_EQ(OpenPlain(PluginKey(5), PluginKey(91)), 1);
    // Only the folder differs, 90 against 91, so the folder is part of what identifies an editor.
    EXPECT_EQ(Editors().Count(), 2);
    EXPECT_TRUE(Actions().isEmpty());
}

TEST_F(PluginEditorTest, APluginWithoutAFormOpensNothing)
{
    // clang-format off
    struct Case { const char* answers; bool givenForm; int result; int asked; };
    // asked is the number of requests the plug-in should have recorded for the row, and result is
    // both the answer of Open and the number of editors added.
    const Case cases[] = {
        {"<root><open>decline</open></root>", false, 0, 1},
        {"<root><open>noform</open></root>",  false, 0, 1},
        {"<root><open>decline</open></root>", true,  1, 0},  // the opener's form: the plug-in is not asked
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        ScriptPlugin(QString::fromLatin1(c.answers));
        const XmlElement form(QStringLiteral("<root><0><type>1</type></0><_name>Given</_name></root>"));
        const int before = Editors().Count();
        // The rows can share document 7 in folder 90 because the first two leave no editor behind.
        // The row that succeeds has to come last: after it, the same key would only front the open
        // editor and give 0.
        EXPECT_EQ(Editors().Open(requester.moduleHandle, PluginKey(7), PluginKey(90), XmlElement(),
                                 c.givenForm ? form : XmlElement(), XmlElement()),
                  c.result);
        EXPECT_EQ(Editors().Count(), before + c.result);
        EXPECT_EQ(PluginRequests().size(), c.asked);
    }
}

class PluginEditorWithoutModule : public PluginEditorTest {
protected:
    // The constructor runs before SetUp, which is where the flag decides whether the module is
    // registered.
    PluginEditorWithoutModule() { withEditorModule = false; }
};

TEST_F(PluginEditorWithoutModule, TheBoxAndNoEditor)
{
    // Open gives 1 here although no editor was made, so its result alone does not prove that one
    // exists; the next line checks that.
    EXPECT_EQ(OpenPlain(PluginKey(5), PluginKey(90)), 1);
    EXPECT_TRUE(Editors().Empty());
    EXPECT_TRUE(Kinds().contains(QStringLiteral("message:Vellamor module error!")));
}

// ---------------------------------------------------------------- saving

TEST_F(PluginEditorTest, SavingSendsTheValuesThroughThePluginAndANewDocumentTakesItsId)
{
    ScriptPlugin(QStringLiteral("<root><save>yes</save><saveId>17</saveId></root>"));
    // A folder key with a second id and source. The save expected below carries only folder 90, so
    // the second pair, 11 and 2, must not leak into what the plug-in is sent.
    DocumentKey grafted = PluginKey(90);
    grafted.id2 = 11;
    grafted.source2 = 2;
    ASSERT_EQ(OpenPlain(PluginKey(0), grafted, XmlElement(QStringLiteral("<given><x>1</x></given>"))), 1);
    const BusHandle ed = editor.handles.back();

    XmlElement values(QStringLiteral("<root><title>T</title></root>"));
    // Dropped so that the one "Refresh" checked below can only come from the save.
    requester.heard.clear();
    DataStruct reply = Report(u"VellamorSaveDocument", ed, 0, &values);
    EXPECT_EQ(reply.value, 1);
    // The document was opened with id 0; the reply carries the 17 the plug-in answered with, while
    // the source stays that of the plug-in.
    EXPECT_EQ(reply.key.id, 17);
    EXPECT_EQ(requester.heard, QStringList{QStringLiteral("Refresh")}) << "the list shows the saved values at once";
    EXPECT_EQ(reply.key.source, 1);
    QStringList asked = PluginRequests();
    ASSERT_EQ(asked.size(), 2);  // the form, then the save
    // The expected text is parsed and written out again, so both sides have the same formatting.
    // The root names of the two inputs are gone: title from the values sits in the inner data, and
    // x from the opener's data sits in _precreate beside it.
    EXPECT_EQ(asked[1], QStringLiteral("SaveDocument|") +
                            XmlElement(QStringLiteral("<root><id>0</id><folder>90</folder><data><data><title>T</title>"
                                                      "</data><_precreate><x>1</x></_precreate></data>"
                                                      "<_plugin><edit><_name>Alpha</_name><script>s</script></edit>"
                                                      "</_plugin></root>"))
                                .ToString());

    // The next save names the id the plug-in gave.
    reply = Report(u"VellamorSaveDocument", ed, 0, &values);
    EXPECT_EQ(reply.value, 1);
    EXPECT_EQ(XmlElement(PluginRequests().back().section(u'|', 1)).Find(QStringLiteral("id"))->text,
              QStringLiteral("17"));
    // The editor's own key has moved from 0 to 17. Without that, a second save would ask for
    // another new document.
    EXPECT_EQ(Editors().Find(ed)->documentKey.id, 17);
    EXPECT_TRUE(Actions().isEmpty());
}

// A plug-in document's tab follows it as a server document's does: named by
// its form or by a save that names it; one without a name is new until the
// plug-in gives it an id, then called by its type and that id.
TEST_F(PluginEditorTest, TheTabFollowsTheDocumentItsSavesMake)
{
    // The captions are set here so the expected titles are fixed. With %1 as the type's name and
    // %2 as the id, type 1001 and id 17 give "Article (17)".
    system->translations[QStringLiteral("document_new_caption")] = QStringLiteral("%1 (new)");
    system->translations[QStringLiteral("document_id_caption")] = QStringLiteral("%1 (%2)");
    system->translations[QStringLiteral("document")] = QStringLiteral("Document");
    // A form with a _type but no _name, which leaves the tab to be called by its type.
    const QString unnamed = QStringLiteral(
        "<root><0><type>1</type><code>title</code><x>0</x><y>8</y><width>100</width><height>24</height></0>"
        "<_type>1001</_type></root>");
    struct Case {
        const char* name;
        bool namedForm;  // the plug-in's form names the document
        int id;
        const char* save;  // the plug-in's answer
        const char* values;
        QString opened, after;
    };
    // clang-format off
    const Case cases[] = {
        {"named by its form, saved",        true,  0, "yes", "<root><title>T</title></root>",
         QStringLiteral("Document \"Document 0\" "), QStringLiteral("Document \"Document 0\" ")},
        {"new, saved",                      false, 0, "yes", "<root><title>T</title></root>",
         QStringLiteral("Article (new)"), QStringLiteral("Article (17)")},
        {"new, saved with a name",          false, 0, "yes", "<root><title>T</title><_name>Plan</_name></root>",
         QStringLiteral("Article (new)"), QStringLiteral("Document \"Plan\" ")},
        {"new, its save refused",           false, 0, "no",  "<root><title>T</title></root>",
         QStringLiteral("Article (new)"), QStringLiteral("Article (new)")},
        {"an existing one renamed",         true,  5, "yes", "<root><title>T</title><_name>Plan</_name></root>",
         QStringLiteral("Document \"Document 5\" "), QStringLiteral("Document \"Plan\" ")},
    };
    // clang-format on
    int folder = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The form is escaped because it travels as text inside another XML document; unescaped,
        // its elements would become part of the script itself.
        ScriptPlugin(QStringLiteral("<root><save>%1</save><saveId>17</saveId><openRaw>%2</openRaw></root>")
                         .arg(QString::fromLatin1(c.save), c.namedForm ? QString() : unnamed.toHtmlEscaped()));
        // A folder of its own for each row. Several rows open document 0, and in a shared folder
        // the second of them would meet the editor of the first and give 0.
        ASSERT_EQ(OpenPlain(PluginKey(c.id), PluginKey(folder++)), 1);
        QWidget* window = editor.windows.back();
        EXPECT_EQ(window->windowTitle(), c.opened);
        XmlElement values(QString::fromLatin1(c.values));
        Report(u"VellamorSaveDocument", editor.handles.back(), 0, &values);
        // The same window is read again after the save: its title must change in place, or, for
        // the refused save, stay as it was.
        EXPECT_EQ(window->windowTitle(), c.after);
    }
}

TEST_F(PluginEditorTest, ASaveThatIsNotAYesAnswersZeroSilently)
{
    // clang-format off
    struct Case { const char* answers; const char* values; int sent; };
    // sent is the number of requests that should reach the plug-in. A refusal costs one; empty
    // values are stopped before the plug-in is called.
    const Case cases[] = {
        {"<root><save>no</save></root>",      "<root><a>1</a></root>", 1},
        {"<root><save>decline</save></root>", "<root><a>1</a></root>", 1},
        {"<root/>",                           "<root/>",               0},  // empty values: nothing sent
    };
    // clang-format on
    ASSERT_EQ(OpenPlain(PluginKey(0), PluginKey(90)), 1);
    const BusHandle ed = editor.handles.back();
    // One editor serves all rows, which also shows that a failed save leaves it open and able to
    // report again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        ScriptPlugin(QString::fromLatin1(c.answers));
        XmlElement values{QString::fromLatin1(c.values)};
        requester.heard.clear();
        const DataStruct reply = Report(u"VellamorSaveDocument", ed, 0, &values);
        EXPECT_EQ(reply.value, 0);
        // The document still has no id after a failed save, so the reply must not name one.
        EXPECT_EQ(reply.key.id, 0);
        EXPECT_EQ(PluginRequests().size(), c.sent);
        EXPECT_TRUE(requester.heard.isEmpty()) << "nothing saved, nothing to show again";
    }
    EXPECT_TRUE(Kinds().isEmpty());
}

// A plug-in's answer cut short is no answer: half a form would be edited and
// saved as if it were the whole, and half an id names another document.
TEST_F(PluginEditorTest, AnAnswerCutShortOpensNothingAndSavesNothing)
{
    // clang-format off
    const char* const forms[] = {
        "<root><0><type>1</type><code>title</code><x>0</x><y>8</y><width>100</width><height>24</height></0><1><ty",
        "<root><0><type>1</type><code>title</code><x>0</x><y>8</y><width>100</width><height>24</height></0>",
    };
    // clang-format on
    int id = 5;
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        XmlElement answers;
        // Added as text, the broken form is escaped by ToString, so the script stays well-formed
        // and the cut reaches the editor side exactly as written here.
        answers.Add(QStringLiteral("openRaw"), QString::fromLatin1(form));
        ScriptPlugin(answers.ToString());
        EXPECT_EQ(OpenPlain(PluginKey(id++), PluginKey(90)), 0);
        EXPECT_TRUE(editor.handles.empty());
    }

    // Takes the cut form out of the script, so that the next open gets a usable one.
    ScriptPlugin(QStringLiteral("<root/>"));
    ASSERT_EQ(OpenPlain(PluginKey(0), PluginKey(90)), 1);
    const BusHandle ed = editor.handles.back();
    // The first answer breaks off inside the id, where 1 could be the start of a longer number. In
    // the second the id is complete and only the closing root tag is missing, yet it counts as no
    // answer too.
    for (const char* saved : {"<root><result>yes</result><id>1", "<root><result>yes</result><id>1234</id>"}) {
        SCOPED_TRACE(saved);
        XmlElement answers;
        answers.Add(QStringLiteral("saveRaw"), QString::fromLatin1(saved));
        ScriptPlugin(answers.ToString());
        XmlElement values(QStringLiteral("<root><title>T</title></root>"));
        const DataStruct reply = Report(u"VellamorSaveDocument", ed, 0, &values);
        EXPECT_EQ(reply.value, 0);
        EXPECT_EQ(Editors().Find(ed)->documentKey.id, 0) << "no id of a cut answer";
    }
    ScriptPlugin(QStringLiteral("<root/>"));
}

// ---------------------------------------------------------------- the other reports

TEST_F(PluginEditorTest, TheOtherReportsAreAcknowledgedAndExitRefreshesAfterASave)
{
    ASSERT_EQ(OpenPlain(PluginKey(3), PluginKey(90)), 1);
    const BusHandle ed = editor.handles.back();
    // Scripted after the open, so the request for the form does not count among those checked
    // below.
    ScriptPlugin(QStringLiteral("<root/>"));
    for (const char16_t* name : {u"VellamorPublishDocument", u"VellamorSaveTemplate", u"VellamorCreateDocument"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        // These reports get a 1 but go neither to the plug-in nor to the server, as the two checks
        // after the loop show.
        EXPECT_EQ(Report(name, ed, 1).value, 1);
    }
    EXPECT_TRUE(PluginRequests().isEmpty());
    EXPECT_TRUE(Actions().isEmpty());

    // clang-format off
    struct Case { int refresh; QStringList heard; };
    const Case cases[] = {{0, {}}, {1, {QStringLiteral("Refresh")}}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refresh);
        // Document 4 is opened in the same folder in both rounds. It gives 1 again the second time
        // only because the exit removed the editor of the first.
        ASSERT_EQ(OpenPlain(PluginKey(4), PluginKey(90)), 1);
        requester.heard.clear();
        // The value of an exit report tells whether the opener has to refresh: 0 sends it nothing,
        // 1 sends one "Refresh".
        EXPECT_EQ(Report(u"VellamorExit", editor.handles.back(), c.refresh).value, 1);
        EXPECT_EQ(requester.heard, c.heard);
        EXPECT_EQ(Editors().Find(editor.handles.back()), nullptr);
    }
    EXPECT_TRUE(Actions().isEmpty());  // no unlock: a plug-in document holds no server lock
    // A report of no plug-in editor goes on to the content editors, which do not know it either.
    EXPECT_EQ(Report(u"VellamorExit", editor.handles.back(), 1).value, 0);
}

// ---------------------------------------------------------------- opening from the window

TEST_F(PluginEditorTest, TheWindowOpensPluginObjectsInThePluginEditors)
{
    ScriptPlugin(QStringLiteral("<root/>"));
    // A plug-in's own object: the folder's settings go with it.
    EXPECT_EQ(frame->OpenInsert().OpenDocument(requester.moduleHandle, nullptr, 1, PluginKey(5), PluginKey(90)), 1);
    ASSERT_EQ(Editors().Count(), 1);
    const XmlElement asked(PluginRequests().value(0).section(u'|', 1));
    const XmlElement* settings = asked.Find(QStringLiteral("_plugin"));
    ASSERT_NE(settings, nullptr);
    // The opener passed no settings, so this script can only come from those of folder 90.
    EXPECT_EQ(settings->Find(QStringLiteral("grid"))->Find(QStringLiteral("script"))->text,
              QStringLiteral("demo-grid"));

    // A server object shown in a plug-in folder is offered to the plug-in,
    // with the opener's data, which the editor keeps for its saves.
    ScriptPlugin(QStringLiteral("<root/>"));
    XmlElement data(QStringLiteral("<root><hint>h</hint></root>"));
    // The document's key is a server one; its folder belongs to the plug-in, and that is enough to
    // bring it to the plug-in's editors.
    EXPECT_EQ(frame->OpenInsert().OpenDocument(requester.moduleHandle, &data, 1, ServerKey(100), PluginKey(90)), 1);
    ASSERT_EQ(Editors().Count(), 2);
    // Index 0 is the request for document 100, since scripting again dropped the record of the
    // first open.
    const XmlElement offered(PluginRequests().value(0).section(u'|', 1));
    EXPECT_EQ(offered.Find(QStringLiteral("id"))->text, QStringLiteral("100"));
    ASSERT_NE(offered.Find(QStringLiteral("data")), nullptr);
    EXPECT_EQ(offered.Find(QStringLiteral("data"))->Find(QStringLiteral("hint"))->text, QStringLiteral("h"));
    const EditorManager::PluginDocumentEditor* e = Editors().Find(editor.handles.back());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->documentKey.id, 100);
    // The opener's data is kept in the editor as precreate, the part that a save sends along under
    // _precreate.
    EXPECT_EQ(e->precreate.Find(QStringLiteral("hint"))->text, QStringLiteral("h"));
    EXPECT_TRUE(Actions().isEmpty());
}

}  // namespace
