// Generic loaded by the real plug-in host from bin/Plugins, with a stand-in
// connection window that answers its "RequestServerPlugin" calls: command
// names, the request each command sends, how each answer is read, the
// settings dialog, and the master values.
#include "tests/Plugins/Generic/GenericTestSupport.h"
#include "tests/Main/plugins/PluginTestSupport.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XDialog.h"
#include "xml/XmlElement.h"
#include <QMap>
#include <deque>
#include <dlfcn.h>
#include <vector>

using namespace GenericTesting;

namespace {

// The connection window as Generic sees it: every call back is kept, and
// "RequestServerPlugin" is answered with the next queued text (empty when
// none is queued, as after a failed request).
class FrameStandIn {
public:
    struct Call {
        int number;
        QString command;
        QString text;
    };
    int OnPluginCommand(int pluginNumber, PluginDataStruct* in, PluginDataStruct* out)
    {
        // Texts, as Main answers them from the plug-in's language file.
        if (in->Command() == u"Translate") {
            out->SetText(translations.value(in->GetText()));
            return 1;
        }
        calls.push_back({pluginNumber, in->Command(), in->GetText()});
        QString answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        out->SetText(answer);
        return 1;
    }
    std::vector<Call> calls;
    std::deque<QString> answers;
    QMap<QString, QString> translations;  // key → text; an unknown key gets no answer
    // What the window hands its host.
    PluginHost::CommandHandler Answers()
    {
        return [this](int pluginNumber, PluginDataStruct* in, PluginDataStruct* out) {
            return OnPluginCommand(pluginNumber, in, out);
        };
    }
};

class GenericTest : public MainBusFixture {
protected:
    void SetUp() override
    {
        MainBusFixture::SetUp();
        ASSERT_TRUE(QFile::exists(BuiltGeneric()));
        host.LoadAll(ProgramFolder());
        index = host.FindIndex(QStringLiteral("Generic"));
        ASSERT_GE(index, 0);
    }
    void TearDown() override
    {
        ModalSeam::SetResponder({});
        ModalSeam::ClearShown();
        MainBusFixture::TearDown();
    }
    Exchange Ask(const QString& command, const QString& text = QString()) { return Send(host, index, command, text); }

    FrameStandIn frame;
    PluginHost host{frame.Answers()};
    int index = -1;
};

QString ServerRequest(const QString& program, const QString& inner)
{
    return QStringLiteral("<root><program>") + program + QStringLiteral("</program><arguments></arguments><text>") +
           inner + QStringLiteral("</text></root>");
}

// ---------------------------------------------------------------- names

TEST_F(GenericTest, AnswersItsNameAndNoOtherSpellingOfACommand)
{
    const Exchange name = Ask(QStringLiteral("GetName"));
    EXPECT_EQ(name.result, 1);
    EXPECT_EQ(name.text, QStringLiteral("Generic"));

    for (const char* wrong :
         {"getname", "GetNameX", "GetNam", "GETNAME", "Generic", "", "getDirectoryList", "IsGridEditable ", "Tree",
          "Menu", "DropGridCache", "CreateView", "ShowData", "GridView", "RightClick", "RequestPlugin"}) {
        SCOPED_TRACE(wrong);
        const Exchange e = Ask(QString::fromLatin1(wrong), QStringLiteral("<root><id>1</id></root>"));
        EXPECT_EQ(e.result, 0);
        EXPECT_TRUE(e.answerUntouched);
    }
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(GenericTest, LocalAnswersSendNothing)
{
    struct Row {
        const char* command;
        int result;
        const char* answer;
    };
    // clang-format off
    const Row rows[] = {
        {"IsGridEditable",   1, "yes"},
        {"GridData",         1, "<root><result>yes</result></root>"},
        {"InsertDocument",   1, "<root><result>yes</result></root>"},
        {"TranslateMessage", 0, ""},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        const Exchange e = Ask(QString::fromLatin1(r.command), QStringLiteral("<root><id>4</id>") + kSettings +
                                                                   QStringLiteral("<type>keyboard</type></root>"));
        EXPECT_EQ(e.result, r.result);
        EXPECT_EQ(e.text, QString::fromLatin1(r.answer));
    }
    EXPECT_TRUE(frame.calls.empty());
}

// ---------------------------------------------------------------- requests

TEST_F(GenericTest, EachServerBackedCommandSendsItsRequestElement)
{
    const QString filter = QStringLiteral("<filter><folder><limit>0,500</limit><custom></custom></folder></filter>");
    struct Row {
        const char* label;
        QString command;
        QString request;
        QString sent;  // the "RequestServerPlugin" text
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"list of folder 17", "GetDirectoryList",
         "<root><id>17</id>" + kSettings + filter + "</root>",
         ServerRequest("demo-grid", "<text><id>17</id>" + kSettingsAsData + filter +
                                    "<command>GetDirectoryList</command></text>")},
        {"header", "GetGridHeader",
         "<root><id>17</id>" + kSettings + filter + "</root>",
         ServerRequest("demo-grid", "<text><id>17</id><command>GetGridHeader</command>" + kSettingsAsData + filter +
                                    "</text>")},
        {"edited cell", "UpdateItem",
         "<root><id>2</id><col>1</col><row>1</row><value>new title</value>" + kSettings + "</root>",
         ServerRequest("demo-grid", "<text><id>2</id><col>1</col><value>new title</value>"
                                    "<command>UpdateItem</command>" + kSettingsAsData + "</text>")},
        {"delete keeps the id text", "DeleteDocuments",
         "<root><id> 5,6 </id>" + kSettings + "</root>",
         ServerRequest("demo-grid", "<text><id> 5,6 </id><command>DeleteDocument</command>" + kSettingsAsGrid +
                                    "</text>")},
        {"open", "OpenDocument",
         "<root><id>2</id><folder>90</folder><data><title>T</title></data>" + kSettings + "</root>",
         ServerRequest("demo-grid", "<text><id>2</id><folder>90</folder><command>OpenDocument</command>" +
                                    kSettingsAsGrid + "<data><title>T</title></data></text>")},
        {"save", "SaveDocument",
         "<root><id>2</id><folder>90</folder><data><title>T</title></data>" + kSettings + "</root>",
         ServerRequest("demo-grid", "<text><id>2</id><folder>90</folder><command>SaveDocument</command>" +
                                    kSettingsAsGrid + "<data><title>T</title></data></text>")},
        // Numbers go out as the number read; nothing of the incoming text rides along.
        {"numbers read from their leading digits", "UpdateItem",
         "<root><id> 12abc</id><col>x1</col><value></value>" + kSettings + "</root>",
         ServerRequest("demo-grid", "<text><id>12</id><col>0</col><value></value>"
                                    "<command>UpdateItem</command>" + kSettingsAsData + "</text>")},
        {"too big a number saturates", "OpenDocument",
         "<root><id>99999999999999</id><folder>-7</folder>" + kSettings + "</root>",
         ServerRequest("demo-grid", "<text><id>2147483647</id><folder>-7</folder><command>OpenDocument</command>" +
                                    kSettingsAsGrid + "<data></data></text>")},
        {"markup in a value stays text", "UpdateItem",
         "<root><id>2</id><col>2</col><value>&lt;/value&gt;&lt;command&gt;DeleteDocument&lt;/command&gt; &amp;</value>" +
             kSettings + "</root>",
         ServerRequest("demo-grid", "<text><id>2</id><col>2</col>"
                                    "<value>&lt;/value&gt;&lt;command&gt;DeleteDocument&lt;/command&gt; &amp;</value>"
                                    "<command>UpdateItem</command>" + kSettingsAsData + "</text>")},
        {"no settings: no program", "GetDirectoryList",
         "<root><id>3</id></root>",
         ServerRequest("", "<text><id>3</id><data></data><filter></filter><command>GetDirectoryList</command></text>")},
        {"no XML at all", "GetGridHeader", "not xml",
         ServerRequest("", "<text><id>0</id><command>GetGridHeader</command><data></data><filter></filter></text>")},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        frame.calls.clear();
        const Exchange e = Ask(r.command, r.request);
        EXPECT_EQ(e.result, 1);
        ASSERT_EQ(frame.calls.size(), 1u);
        EXPECT_EQ(frame.calls[0].command, QStringLiteral("RequestServerPlugin"));
        EXPECT_EQ(frame.calls[0].number, index + 1);
        EXPECT_EQ(frame.calls[0].text, r.sent);
    }
}

// ---------------------------------------------------------------- answers

TEST_F(GenericTest, EachCommandReadsTheProgramsAnswerItsOwnWay)
{
    const QString empty = XmlElement(QString()).ToString();
    struct Row {
        const char* label;
        const char* command;
        QString program;  // the program's answer as Main hands it on; empty after a failure
        QString answer;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"list as received",     "GetDirectoryList", "<data><row><_id>1</_id></row></data>", "<data><row><_id>1</_id></row></data>"},
        {"list after a failure", "GetDirectoryList", "",                                      ""},
        {"header as received",   "GetGridHeader",    "<header total=\"3\"/>",                 "<header total=\"3\"/>"},
        {"update accepted",      "UpdateItem",       "<root><result>yes</result></root>",     "yes"},
        {"update: Yes is no",    "UpdateItem",       "<root><result>Yes</result></root>",     "no"},
        {"update: yes as text",  "UpdateItem",       "yes",                                   "no"},
        {"update failed",        "UpdateItem",       "",                                      "no"},
        {"delete accepted",      "DeleteDocuments",  "<root><result>yes</result></root>",     "<root><result>yes</result></root>"},
        {"delete refused",       "DeleteDocuments",  "<root><result>no</result></root>",      "<root><result>no</result></root>"},
        {"delete failed",        "DeleteDocuments",  "",                                      "<root><result>no</result></root>"},
        {"open round trip",      "OpenDocument",     "<root><_name>A</_name><x>1</x></root>", "<root><_name>A</_name><x>1</x></root>"},
        {"open failed",          "OpenDocument",     "",                                      empty},
        {"save round trip",      "SaveDocument",     "<root><result>yes</result></root>",     "<root><result>yes</result></root>"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        frame.calls.clear();
        frame.answers = {r.program};
        const Exchange e = Ask(QString::fromLatin1(r.command),
                               QStringLiteral("<root><id>2</id>") + kSettings + QStringLiteral("</root>"));
        EXPECT_EQ(e.result, 1);
        EXPECT_EQ(e.text, r.answer);
        EXPECT_EQ(frame.calls.size(), 1u);
    }
}

// ---------------------------------------------------------------- the settings dialog

TEST_F(GenericTest, ConfigureChangesOnlyTheScriptOnOkAndNothingOnCancel)
{
    const QString settings = QStringLiteral(
        "<grid><_name>Generic</_name><_type>grid</_type><script>old-program</script><extra>7</extra></grid>");
    frame.translations = {{QStringLiteral("generic_settings"), QStringLiteral("Настройки")},
                          {QStringLiteral("generic_script_question"), QStringLiteral("Какой скрипт будем запускать?")},
                          {QStringLiteral("generic_ok"), QStringLiteral("OK")},
                          {QStringLiteral("generic_cancel"), QStringLiteral("Отмена")}};
    QString shownScript;
    QStringList shownTexts;
    for (const int button : {int(IDOK), int(IDCANCEL)}) {
        SCOPED_TRACE(button);
        ModalSeam::ClearShown();
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (auto* edit = ModalSeam::Control(r.dialog, 3000)) shownScript = edit->property("text").toString();
            shownTexts = r.texts;
            ModalSeam::SetControlText(r.dialog, 3000, QStringLiteral("demo-grid"));
            return ModalSeam::PressButton(r.dialog, button);
        });
        const Exchange e = Ask(QStringLiteral("Configure"), settings);
        const QList<ModalRequest> shown = ModalSeam::Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, QStringLiteral("IDD_GENERIC_CONFIGURE"));
        EXPECT_EQ(shown[0].caption, QStringLiteral("Настройки"));
        EXPECT_TRUE(shownTexts.contains(QStringLiteral("Какой скрипт будем запускать?")))
            << shownTexts.join(u'|').toStdString();
        EXPECT_EQ(shownScript, QStringLiteral("old-program"));
        if (button == IDOK) {
            EXPECT_EQ(e.result, 1);
            EXPECT_EQ(e.text, QStringLiteral("<grid><_name>Generic</_name><_type>grid</_type><script>demo-grid</script>"
                                             "<extra>7</extra></grid>"));
        } else {
            EXPECT_EQ(e.result, 0);
            EXPECT_TRUE(e.answerUntouched);
        }
    }
    // A key Main gives no text for stays as it is.
    frame.translations.clear();
    ModalSeam::SetResponder([&](ModalRequest& r) {
        shownTexts = r.texts;
        return ModalSeam::PressButton(r.dialog, IDCANCEL);
    });
    ModalSeam::ClearShown();
    Ask(QStringLiteral("Configure"), settings);
    ASSERT_EQ(ModalSeam::Shown().size(), 1);
    EXPECT_EQ(ModalSeam::Shown()[0].caption, QStringLiteral("generic_settings"));
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("generic_script_question"))) << shownTexts.join(u'|').toStdString();
    // Settings without a script get one.
    ModalSeam::SetResponder(
        ModalSeam::Pressing(IDOK, [](QDialog* d) { ModalSeam::SetControlText(d, 3000, QStringLiteral("echo")); }));
    EXPECT_EQ(Ask(QStringLiteral("Configure"), QStringLiteral("<grid><_name>Generic</_name></grid>")).text,
              QStringLiteral("<grid><_name>Generic</_name><script>echo</script></grid>"));
    EXPECT_EQ(Ask(QStringLiteral("Configure"), QStringLiteral("no settings")).text,
              QStringLiteral("<root><script>echo</script></root>"));
    EXPECT_TRUE(frame.calls.empty());
}

// ---------------------------------------------------------------- master values

// Main as seen by a copy of the library loaded without a host.
struct RawCall {
    int hostId;
    int number;
    char which;
};
std::vector<RawCall> g_rawCalls;
int MasterA(int hostId, int number, PluginDataStruct*, PluginDataStruct* out)
{
    g_rawCalls.push_back({hostId, number, 'A'});
    out->SetText(QStringLiteral("<root><result>yes</result></root>"));
    return 1;
}
int MasterB(int hostId, int number, PluginDataStruct*, PluginDataStruct* out)
{
    g_rawCalls.push_back({hostId, number, 'B'});
    out->SetText(QStringLiteral("<root><result>yes</result></root>"));
    return 1;
}

TEST(GenericLibrary, BeforeSetMasterPointerRequestsAnswerEmptyAndALaterCallReplacesHostAndNumber)
{
    // A copy of its own: a library instance no host has told anything yet.
    const QString copy = TestSupport::ScratchDir() + QStringLiteral("/GenericCopy.so");
    ASSERT_TRUE(QFile::copy(BuiltGeneric(), copy));
    void* library = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto setMaster = reinterpret_cast<SetMasterPointerFn>(dlsym(library, kSetMasterPointerName));
    auto execute = reinterpret_cast<ExecutePluginCommandFn>(dlsym(library, kExecutePluginCommandName));
    ASSERT_TRUE(setMaster && execute);

    auto ask = [&](const char* command) {
        PluginDataStruct in;
        PluginDataStruct out;
        in.Prepare(QString::fromLatin1(command));
        out.Prepare(QString());
        in.SetText(QStringLiteral("<root><id>1</id>") + kSettings + QStringLiteral("</root>"));
        Exchange e;
        e.result = execute(&in, &out);
        e.text = out.GetText();
        in.FreeBuffers();
        out.FreeBuffers();
        return e;
    };
    g_rawCalls.clear();
    EXPECT_EQ(ask("GetDirectoryList").text, QString());
    EXPECT_EQ(ask("GetDirectoryList").result, 1);
    EXPECT_EQ(ask("UpdateItem").text, QStringLiteral("no"));
    EXPECT_TRUE(g_rawCalls.empty());

    EXPECT_NE(setMaster(&MasterA, 11, 1), 0);
    EXPECT_EQ(ask("UpdateItem").text, QStringLiteral("yes"));
    setMaster(&MasterB, 12, 3);
    ask("DeleteDocuments");
    ASSERT_EQ(g_rawCalls.size(), 2u);
    EXPECT_EQ(g_rawCalls[0].which, 'A');
    EXPECT_EQ(g_rawCalls[0].hostId, 11);
    EXPECT_EQ(g_rawCalls[0].number, 1);
    EXPECT_EQ(g_rawCalls[1].which, 'B');
    EXPECT_EQ(g_rawCalls[1].hostId, 12);
    EXPECT_EQ(g_rawCalls[1].number, 3);
    dlclose(library);
}

// ---------------------------------------------------------------- two windows, many calls

TEST_F(GenericTest, EachHostsCallsComeBackToItsOwnWindowWhicheverLoadedLast)
{
    FrameStandIn second;
    PluginHost later(second.Answers());
    later.LoadAll(ProgramFolder());  // the same library: it was told about the later host last
    const int laterIndex = later.FindIndex(QStringLiteral("Generic"));
    ASSERT_GE(laterIndex, 0);

    const QString request = QStringLiteral("<root><id>1</id>") + kSettings + QStringLiteral("</root>");
    const char who[] = {'1', '2', '2', '1', '1', '2'};
    for (char w : who) {
        if (w == '1')
            Ask(QStringLiteral("GetDirectoryList"), request);
        else
            Send(later, laterIndex, QStringLiteral("GetDirectoryList"), request);
    }
    EXPECT_EQ(frame.calls.size(), 3u);
    EXPECT_EQ(second.calls.size(), 3u);
    for (const auto& c : frame.calls) EXPECT_EQ(c.number, index + 1);
    for (const auto& c : second.calls) EXPECT_EQ(c.number, laterIndex + 1);
}

TEST_F(GenericTest, AThousandCommandsFreeEveryBufferOnce)
{
    // Under ASan a buffer freed twice, by the wrong side or never shows up
    // here; the test counts that every request reached the window.
    const QString request = QStringLiteral("<root><id>2</id><col>1</col><value>v</value>") + kSettings +
                            QStringLiteral("<data><title>T</title></data></root>");
    const char* commands[] = {"GetDirectoryList", "GetGridHeader", "UpdateItem",     "DeleteDocuments",
                              "OpenDocument",     "SaveDocument",  "IsGridEditable", "GetName"};
    int sent = 0;
    for (int i = 0; i < 1000; ++i) {
        const char* command = commands[i % 8];
        frame.answers = {QStringLiteral("<root><result>yes</result><n>%1</n></root>").arg(i)};
        const Exchange e = Ask(QString::fromLatin1(command), request);
        ASSERT_EQ(e.result, 1) << command;
        sent += i % 8 < 6;
    }
    EXPECT_EQ(int(frame.calls.size()), sent);
}

}  // namespace
