// The plug-in host: loading the "Plugins" folder, plug-in numbering, calls
// in both directions, language files and broken libraries.
#include "xcontrols/ModalSeam.h"
#include "Main/plugins/PluginHost.h"
#include "tests/Main/plugins/PluginTestSupport.h"
#include "xml/XmlElement.h"
#include <QDir>
#include <QFile>
#include <QObject>
#include <dlfcn.h>
#include <map>
#include <vector>

namespace {

// The values index the file names in BuiltPlugin, so the order here and there must stay the same.
enum class Variant { Full, NoMaster, NoCommand };

QString BuiltPlugin(Variant v)
{
    // One built library per Variant, in the order of the enum: Full is 0, NoMaster 1, NoCommand 2.
    static const char* names[] = {"TestPlugin_full.so", "TestPlugin_nomaster.so", "TestPlugin_nocommand.so"};
    return QStringLiteral(QUOR_TEST_PLUGIN_DIR "/") + QLatin1String(names[int(v)]);
}

// The connection window as its plug-ins see it.
class FrameStandIn {
public:
    // What arrived with a call, held as strings of its own, so tests can look at it after the
    // sender has freed its buffers.
    struct Call {
        int number;
        QString command;
        QString text;
    };
    int OnPluginCommand(int pluginNumber, PluginDataStruct* in, PluginDataStruct* out)
    {
        calls.push_back({pluginNumber, in->Command(), in->GetText()});
        // The text names the command, so a test can tell which call an answer belongs to. The
        // returned number is set apart from it, because the host must not pass that number on to
        // the plug-in.
        out->SetText(QStringLiteral("answer to ") + in->Command());
        return answer;
    }
    // What the window hands its host.
    PluginHost::CommandHandler Answers()
    {
        // The handler holds a pointer to this object, so a frame has to outlive the host it is
        // given to. The tests declare the frame before the host for that reason.
        return [this](int pluginNumber, PluginDataStruct* in, PluginDataStruct* out) {
            return OnPluginCommand(pluginNumber, in, out);
        };
    }
    int answer = 1;
    std::vector<Call> calls;
};

// Sends a command with a text to a plug-in and reads its answer.
struct Exchange {
    int result = 0;
    QString text;
};
// Makes one complete call: both records are prepared, the text goes in, the host forwards the
// call, and the answer is copied out before the buffers are freed. An index without a plug-in
// gives result 0.
Exchange Send(const PluginHost& host, int index, const QString& command, const QString& text = QString())
{
    PluginDataStruct in;
    PluginDataStruct out;
    in.Prepare(command);
    // Prepared with an empty command, so a plug-in that writes no answer leaves an empty text to
    // read.
    out.Prepare(QString());
    in.SetText(text);
    Exchange e;
    e.result = host.Call(index, &in, &out);
    // Has to be read before FreeBuffers, which releases the answer's text.
    e.text = out.GetText();
    in.FreeBuffers();
    out.FreeBuffers();
    return e;
}

// Default for ChildText that tells an absent element from an empty one. Where a number is read,
// toInt turns it into 0, which matches none of the expected plug-in numbers, as those start at 1.
const QString kMissing = QStringLiteral("<missing>");

class PluginHostTest : public MainBusFixture {
protected:
    void SetUp() override
    {
        MainBusFixture::SetUp();
        program = TestSupport::ScratchDir();
        // Answers each message box with OK at once; otherwise the "Load Failed!" box would wait
        // for a user.
        ModalSeam::SetResponder([](ModalRequest&) { return int(IDOK); });
        // Drops boxes recorded by earlier tests, since several tests count what was shown or
        // expect nothing.
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        // The responder is global, so it is taken out again before the next test.
        ModalSeam::SetResponder({});
        MainBusFixture::TearDown();
    }
    QString PluginsDir() const { return program + QStringLiteral("/Plugins"); }
    // A copy of a built test plug-in under Plugins/<name>.so.
    void AddPlugin(const QString& name, Variant v = Variant::Full)
    {
        QDir().mkpath(PluginsDir());
        // The copy's file name matters: the tests expect a plug-in to answer "GetName" with the
        // name its file was given. QFile::copy does not overwrite, so using one name twice in a
        // test fails here.
        ASSERT_TRUE(QFile::copy(BuiltPlugin(v), PluginsDir() + u'/' + name + QStringLiteral(".so")))
            << qPrintable(name);
    }
    void AddFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(PluginsDir());
        QFile f(PluginsDir() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f goes out of scope, before the host looks at the
        // folder.
        f.write(bytes);
    }
    // Stands for the program folder that LoadAll is given; "Plugins" below it does not exist until
    // AddPlugin or AddFile creates it.
    QString program;
};

// ---------------------------------------------------------------- numbering

struct NumberingCase {
    // Spaces are allowed here; the name function of the suite turns them into underscores.
    const char* label;
    std::vector<std::pair<QString, Variant>> files;  // loaded in name order
    QStringList pluginsByIndex;                      // names of the named plug-ins, by index
    std::map<QString, int> numbersGiven;             // SetMasterPointer's number per file
    // Counts nameless libraries too, so it can be larger than the number of plug-ins.
    int libraries;
};
void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.label; }

class PluginNumbering : public PluginHostTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(PluginNumbering, IndexesCountOnlyNamedPluginsAndNumbersAreIndexPlusOne)
{
    const NumberingCase& c = GetParam();
    for (const auto& [name, variant] : c.files) AddPlugin(name, variant);
    PluginHost host;
    host.LoadAll(program);

    EXPECT_EQ(host.LibraryCount(), c.libraries);
    // Asserted because the loop below uses these indexes.
    ASSERT_EQ(host.PluginCount(), c.pluginsByIndex.size());
    for (int i = 0; i < c.pluginsByIndex.size(); ++i) {
        // Checked both ways: name to index and index to name have to agree.
        EXPECT_EQ(host.FindIndex(c.pluginsByIndex[i]), i);
        EXPECT_EQ(host.GetName(i), c.pluginsByIndex[i]);
        // The plug-in reports the host id and number it was last given through SetMasterPointer,
        // which shows what really reached the library and not just what the host has noted.
        const Exchange master = Send(host, i, QStringLiteral("GetMaster"));
        EXPECT_EQ(XmlElement(master.text).ChildText(QStringLiteral("host"), kMissing).toInt(), host.HostId());
        EXPECT_EQ(XmlElement(master.text).ChildText(QStringLiteral("number"), kMissing).toInt(),
                  c.numbersGiven.at(c.pluginsByIndex[i]));
    }
    // A library without a name or without the command export is no loading failure, so no message
    // box may appear.
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
}

// Worked case "nameless between two": Alpha, Nameless and Zeta make 3 libraries but 2 plug-ins.
// Alpha has index 0 and number 1; Zeta, though third in the folder, has index 1 and number 2. A
// library's number therefore depends on the named ones before it.
INSTANTIATE_TEST_SUITE_P(
    Libraries, PluginNumbering,
    ::testing::Values(
        NumberingCase{"two named",
                      {{"Alpha", Variant::Full}, {"Beta", Variant::Full}},
                      {"Alpha", "Beta"},
                      {{"Alpha", 1}, {"Beta", 2}},
                      2},
        // The first answers an empty name: the second still gets index 0
        // and was told number 1.
        NumberingCase{
            "first nameless", {{"Nameless", Variant::Full}, {"Zeta", Variant::Full}}, {"Zeta"}, {{"Zeta", 1}}, 2},
        NumberingCase{"first refuses its name",
                      {{"Refusing", Variant::Full}, {"Zeta", Variant::Full}},
                      {"Zeta"},
                      {{"Zeta", 1}},
                      2},
        NumberingCase{"first without a command export",
                      {{"Aplain", Variant::NoCommand}, {"Beta", Variant::Full}},
                      {"Beta"},
                      {{"Beta", 1}},
                      2},
        NumberingCase{"nameless between two",
                      {{"Alpha", Variant::Full}, {"Nameless", Variant::Full}, {"Zeta", Variant::Full}},
                      {"Alpha", "Zeta"},
                      {{"Alpha", 1}, {"Zeta", 2}},
                      3}),
    [](const auto& test) {
        // GoogleTest accepts letters, digits and underscores in a test name, so "two named"
        // becomes "two_named".
        QString s = QString::fromLatin1(test.param.label);
        s.replace(u' ', u'_');
        return s.toStdString();
    });

TEST_F(PluginHostTest, BadIndexGivesZeroAndEmptyName)
{
    AddPlugin(QStringLiteral("Alpha"));
    PluginHost host;
    host.LoadAll(program);
    ASSERT_EQ(host.PluginCount(), 1);
    // With one plug-in loaded, 0 is the valid index: -1 lies just below it, 1 just past the end
    // and 1000 far outside.
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(host.GetName(index), QString()) << index;
        EXPECT_EQ(Send(host, index, QStringLiteral("GetName")).result, 0) << index;
    }
    EXPECT_EQ(host.FindIndex(QStringLiteral("Unknown")), -1);
    // An empty name must not match anything, as nameless libraries have no index.
    EXPECT_EQ(host.FindIndex(QString()), -1);
}

TEST_F(PluginHostTest, CommandsCarryTextBothWays)
{
    AddPlugin(QStringLiteral("Alpha"));
    PluginHost host;
    host.LoadAll(program);
    ASSERT_EQ(host.PluginCount(), 1);

    // Result and answer text are checked apart, because a command may succeed with an empty text:
    // key 70 gives 1 and key 71 gives 0, both without text.
    struct Row {
        const char* command;
        const char* text;
        int result;
        const char* answerChild;  // child of the answer to look at, or null for the whole text
        const char* answer;
    };
    // clang-format off
    const Row rows[] = {
        {"TranslateMessage", "<root><type>keyboard</type><key>70</key></root>", 1, nullptr, ""},
        {"TranslateMessage", "<root><type>keyboard</type><key>71</key></root>", 0, nullptr, ""},
        {"GetContextMenu", "<root><id>12</id></root>", 1, "Check", "check:12"},
        {"ReadDocument", "<root><id>7</id><_plugin/></root>", 1, nullptr, "text of 7"},
        {"SaveDocument", "<root><id>9</id><data/></root>", 1, "result", "yes"},
        {"DeleteDocument", "<root><id>0</id></root>", 0, nullptr, ""},
        {"DeleteDocument", "<root><id>5</id></root>", 1, nullptr, ""},
        {"GetTree", "<root/>", 0, nullptr, ""},
        {"NoSuchCommand", "", 0, nullptr, ""},
    };
    // clang-format on
    for (const Row& r : rows) {
        // EXPECT is used throughout the loop, so one failing row does not hide the rows after it.
        const Exchange e = Send(host, 0, QString::fromLatin1(r.command), QString::fromLatin1(r.text));
        EXPECT_EQ(e.result, r.result) << r.command << " " << r.text;
        const QString answer =
            r.answerChild ? XmlElement(e.text).ChildText(QString::fromLatin1(r.answerChild), kMissing) : e.text;
        // Without an answerChild the whole text is compared, so rows with "" also prove that the
        // plug-in wrote nothing.
        EXPECT_EQ(answer, QString::fromUtf8(r.answer)) << r.command;
    }
}

// ---------------------------------------------------------------- calls back

TEST_F(PluginHostTest, ExecuteMasterCommandAnswersOneForAKnownHostWhateverTheWindowSaid)
{
    AddPlugin(QStringLiteral("Alpha"));
    AddPlugin(QStringLiteral("Beta"));
    FrameStandIn frame;
    PluginHost host(frame.Answers());
    host.LoadAll(program);
    // Two plug-ins are needed: calls come from Beta, whose index 1 and number 2 differ from those
    // of the first plug-in.
    ASSERT_EQ(host.PluginCount(), 2);

    // A plug-in that read the window's 0 as "host gone" would stop calling
    // back: the outcome of the command is in the answer's text alone.
    struct Row {
        const char* command;
        int windowAnswer;
    };
    // The window says 1, 0 and 7 in turn, yet the plug-in is expected to read 1 for each of them.
    const Row rows[] = {
        {"ReloadTree", 1}, {"Refresh", 0}, {"WriteProfile", 0}, {"ReadDocument", 7}, {"NoSuchCommand", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        const QString command = QString::fromLatin1(r.command);
        frame.answer = r.windowAnswer;
        // Emptied per row, so the counts below belong to this command alone.
        frame.calls.clear();
        // Through the plug-in, as an outside plug-in calls back.
        const Exchange e = Send(host, 1, QStringLiteral("CallMaster"), command);
        // This is the plug-in's own result for "CallMaster". What ExecuteMasterCommand returned to
        // it is in the "result" child of its answer.
        ASSERT_EQ(e.result, 1);
        EXPECT_EQ(XmlElement(e.text).ChildText(QStringLiteral("result"), kMissing), QStringLiteral("1"));
        EXPECT_EQ(XmlElement(e.text).ChildText(QStringLiteral("text"), kMissing),
                  QStringLiteral("answer to ") + command);
        ASSERT_EQ(frame.calls.size(), 1u);
        EXPECT_EQ(frame.calls[0].number, 2);  // Beta: index 1
        EXPECT_EQ(frame.calls[0].command, command);
        // The text the plug-in sent along names the sender, so text also travels intact from
        // plug-in to window.
        EXPECT_EQ(XmlElement(frame.calls[0].text).ChildText(QStringLiteral("from"), kMissing), QStringLiteral("Beta"));

        // And called directly.
        PluginDataStruct in;
        PluginDataStruct out;
        in.Prepare(command);
        out.Prepare(QString());
        EXPECT_EQ(ExecuteMasterCommand(host.HostId(), 1, &in, &out), 1);
        EXPECT_EQ(out.GetText(), QStringLiteral("answer to ") + command);
        // One call came through the plug-in and one was made directly.
        EXPECT_EQ(frame.calls.size(), 2u);
        in.FreeBuffers();
        out.FreeBuffers();
    }
}

TEST_F(PluginHostTest, CallBackWithoutAWindowThatTakesPluginCommandsIsStillAKnownHost)
{
    AddPlugin(QStringLiteral("Alpha"));
    // A plain QObject has no handler for plug-in commands, so the call finds an owner but nobody
    // to answer.
    QObject window;  // owns the host but answers no plug-in commands
    PluginHost host;
    host.SetOwner(&window);
    host.LoadAll(program);
    const Exchange e = Send(host, 0, QStringLiteral("CallMaster"), QStringLiteral("Refresh"));
    // The answer 1 means that the host id is known; it does not say that a window dealt with the
    // command.
    EXPECT_EQ(XmlElement(e.text).ChildText(QStringLiteral("result"), kMissing), QStringLiteral("1"));
    EXPECT_EQ(XmlElement(e.text).ChildText(QStringLiteral("text"), kMissing), QString()) << "nobody answered";

    PluginHost ownerless;
    ownerless.LoadAll(program);
    PluginDataStruct in;
    PluginDataStruct out;
    in.Prepare(QStringLiteral("Refresh"));
    out.Prepare(QString());
    // The same holds with no owner and no handler at all: LoadAll has made the id known, and that
    // is enough for 1.
    EXPECT_EQ(ExecuteMasterCommand(ownerless.HostId(), 1, &in, &out), 1);
    EXPECT_EQ(out.GetText(), QString());
}

TEST_F(PluginHostTest, HostIdsReachTheirWindowUntilItIsGone)
{
    FrameStandIn first;
    FrameStandIn second;
    first.answer = 0;  // what the window says is no sign of life
    second.answer = 22;
    // Held by pointer so that it can be destroyed in the middle of the test while host2 lives on.
    auto host1 = std::make_unique<PluginHost>(first.Answers());
    host1->LoadAll(program);  // no Plugins folder: nothing loaded, still registered
    PluginHost host2(second.Answers());
    host2.LoadAll(program);
    // Ids go up by one from host to host, in the order they were built.
    EXPECT_EQ(host2.HostId(), host1->HostId() + 1);

    PluginDataStruct in;
    PluginDataStruct out;
    in.Prepare(QStringLiteral("Refresh"));
    out.Prepare(QString());
    EXPECT_EQ(ExecuteMasterCommand(host1->HostId(), 1, &in, &out), 1);
    // Frees the answer so that out can take the next one; in is unchanged and serves all the
    // calls.
    out.FreeBuffers();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(ExecuteMasterCommand(host2.HostId(), 1, &in, &out), 1);
    out.FreeBuffers();
    EXPECT_EQ(second.calls.size(), 1u);

    // The id is copied first, because host1 is null after the reset.
    const int gone = host1->HostId();
    host1.reset();
    EXPECT_EQ(ExecuteMasterCommand(gone, 1, &in, &out), 0);
    EXPECT_EQ(first.calls.size(), 1u);
    // An id that was not handed out is answered like that of a destroyed host: 0, and no window is
    // called.
    EXPECT_EQ(ExecuteMasterCommand(host2.HostId() + 100, 1, &in, &out), 0);
    EXPECT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(ExecuteMasterCommand(host2.HostId(), 1, &in, &out), 1);
    out.FreeBuffers();
    EXPECT_EQ(second.calls.size(), 2u);
}

TEST_F(PluginHostTest, AHostBuiltButNeverLoadedTakesNoCalls)
{
    FrameStandIn frame;
    PluginHost host(frame.Answers());
    PluginDataStruct in;
    PluginDataStruct out;
    in.Prepare(QStringLiteral("Refresh"));
    out.Prepare(QString());
    // LoadAll is what registers a host, not its constructor. Even with a handler in place the
    // answer is 0 until then, whereas a host that loaded nothing from a missing folder already
    // answers 1.
    EXPECT_EQ(ExecuteMasterCommand(host.HostId(), 1, &in, &out), 0);
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(PluginHostTest, PluginWithoutSetMasterPointerIsCalledButCannotCallBack)
{
    AddPlugin(QStringLiteral("Gamma"), Variant::NoMaster);
    FrameStandIn frame;
    PluginHost host(frame.Answers());
    host.LoadAll(program);
    ASSERT_EQ(host.PluginCount(), 1);
    EXPECT_EQ(host.GetName(0), QStringLiteral("Gamma"));
    // The library did not receive a master to call, so its "CallMaster" reports 0 and the window
    // hears nothing.
    EXPECT_EQ(Send(host, 0, QStringLiteral("CallMaster"), QStringLiteral("Refresh")).result, 0);
    // "calls" counts how often SetMasterPointer reached the library; this variant does not export
    // it, so the count stays 0.
    EXPECT_EQ(XmlElement(Send(host, 0, QStringLiteral("GetMaster")).text).ChildText(QStringLiteral("calls"), kMissing),
              QStringLiteral("0"));
    EXPECT_TRUE(frame.calls.empty());
}

TEST_F(PluginHostTest, WindowsSharingALibraryEachTakeTheirOwnCallsBack)
{
    AddPlugin(QStringLiteral("Alpha"));
    AddPlugin(QStringLiteral("Beta"));
    FrameStandIn first;
    FrameStandIn second;
    PluginHost host1(first.Answers());
    host1.LoadAll(program);
    PluginHost host2(second.Answers());
    host2.LoadAll(program);

    // One library in the process, and it keeps one set of master values: the
    // second window announced itself last at loading, so the first window
    // announces itself again before it calls.
    const Exchange state = Send(host1, 1, QStringLiteral("GetMaster"));
    EXPECT_EQ(XmlElement(state.text).ChildText(QStringLiteral("host"), kMissing).toInt(), host1.HostId());
    // Three announcements to Beta so far: host1 at loading, host2 at loading, and host1 again just
    // before this command.
    EXPECT_EQ(XmlElement(state.text).ChildText(QStringLiteral("calls"), kMissing), QStringLiteral("3"));
    Send(host1, 1, QStringLiteral("CallMaster"), QStringLiteral("Refresh"));
    Send(host2, 1, QStringLiteral("CallMaster"), QStringLiteral("Refresh"));
    Send(host2, 1, QStringLiteral("CallMaster"), QStringLiteral("Refresh"));
    // The first of the three calls went to the first window without a new announcement. The second
    // made host2 announce itself, the fourth time in all, and the third call needed nothing more.
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].number, 2);
    EXPECT_EQ(second.calls.size(), 2u);
    // Calls in a row from one window announce nothing more.
    EXPECT_EQ(XmlElement(Send(host2, 1, QStringLiteral("GetMaster")).text).ChildText(QStringLiteral("calls"), kMissing),
              QStringLiteral("4"));

    // Once a window is gone, the other's calls still reach it.
    {
        // Loading makes host3 the last to announce itself, so when it is gone the library still
        // holds the id of a dead host. The next call through host1 has to replace it, or the call
        // back would be answered 0.
        FrameStandIn third;
        PluginHost host3(third.Answers());
        host3.LoadAll(program);
    }
    Send(host1, 1, QStringLiteral("CallMaster"), QStringLiteral("Refresh"));
    EXPECT_EQ(first.calls.size(), 2u);
}

TEST_F(PluginHostTest, DestructionUnloadsTheLibraries)
{
    AddPlugin(QStringLiteral("Alpha"));
    // dlopen takes the path in the file system's encoding, not as a QString.
    const QByteArray path = QFile::encodeName(PluginsDir() + QStringLiteral("/Alpha.so"));
    {
        PluginHost host;
        host.LoadAll(program);
        // RTLD_NOLOAD gives a handle if the library is already in the process and null if not, and
        // does not load it. So this looks at what the host did without changing it.
        void* loaded = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(loaded, nullptr);
        // Even a handle got with RTLD_NOLOAD adds a reference. Without this dlclose the library
        // would stay loaded and the check after the block would fail.
        dlclose(loaded);
    }
    EXPECT_EQ(dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// ---------------------------------------------------------------- failures and language files

TEST_F(PluginHostTest, BrokenLibraryShowsLoadFailedAndLoadingGoesOn)
{
    // "Broken" comes before "Zeta" in name order, so finding Zeta later proves that loading went
    // on after the failure.
    AddFile(QStringLiteral("Broken.so"), QByteArray("this is no shared library\n"));
    AddPlugin(QStringLiteral("Zeta"));
    FrameStandIn frame;
    PluginHost host(frame.Answers());
    host.LoadAll(program);

    const QList<ModalRequest> shown = ModalSeam::Shown();
    // Asserted because the checks below read the first entry.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, QStringLiteral("message"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Load Failed!"));
    EXPECT_EQ(shown[0].caption, PluginsDir() + QStringLiteral("/Broken.so"));
    // The style also carries other bits, such as the buttons; the mask leaves the icon to compare.
    EXPECT_EQ(shown[0].style & MB_ICONMASK, unsigned(MB_ICONWARNING));
    EXPECT_EQ(host.LibraryCount(), 1);
    // The broken file takes no index, so Zeta gets 0.
    EXPECT_EQ(host.FindIndex(QStringLiteral("Zeta")), 0);
}

TEST_F(PluginHostTest, LanguageFilesGoToSystemEvenWithoutLibraries)
{
    // Beta is written before Alpha, so the expected list shows that the files are passed on by
    // name and not in the order they were made.
    AddFile(QStringLiteral("Beta.lang"), QByteArray("<x/>"));
    AddFile(QStringLiteral("Alpha.lang"), QByteArray("<x/>"));
    AddFile(QStringLiteral("notes.txt"), QByteArray("not a language file"));
    PluginHost host;
    host.LoadAll(program);
    EXPECT_EQ(host.LibraryCount(), 0);
    EXPECT_EQ(system->languageFiles,
              QStringList({PluginsDir() + QStringLiteral("/Alpha.lang"), PluginsDir() + QStringLiteral("/Beta.lang")}));
    // One entry per language file: two files, two contexts of 0.
    EXPECT_EQ(system->languageContexts, QList<std::intptr_t>({0, 0}));
    // Neither the language files nor the text file may be tried as a library, which would have
    // shown a failure box.
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
}

TEST_F(PluginHostTest, NoPluginsFolderLoadsNothingQuietly)
{
    PluginHost host;
    // No helper has created the folder here, so this is the case of an installation without any
    // plug-ins; it must pass without a message.
    host.LoadAll(program);
    EXPECT_EQ(host.LibraryCount(), 0);
    EXPECT_EQ(host.PluginCount(), 0);
    EXPECT_TRUE(system->languageFiles.isEmpty());
    EXPECT_TRUE(ModalSeam::Shown().isEmpty());
}

}  // namespace
