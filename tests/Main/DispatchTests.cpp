// Main's bus listener: routing by sub-handle, the module commands, "Exit"
// forwarding, the login of a saved connection and the request helpers.
#include "bus/ChildFrameInfo.h"
#include "Main/LocalDataStore.h"
#include "Main/MainApp.h"
#include "Main/MainBus.h"
#include "tests/Main/MainTestSupport.h"
#include "xml/XmlElement.h"
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QString kLocal = QStringLiteral("LocalData");

// A receiver that answers a fixed result and remembers what reached it.
struct Receiver : QObject, CCatcher {
    explicit Receiver(int fixedAnswer = 1) : answer(fixedAnswer) {}
    int OnBusCommand(BusHandle handle, const DataStruct* in, void*) override
    {
        ++calls;
        lastHandle = handle;
        lastCommand = in->Command();
        return answer;
    }
    int answer;
    std::atomic<int> calls{0};
    BusHandle lastHandle = 0;
    QString lastCommand;
};

// A connection window: its receiver knows "WindowOnly", its second list
// knows "FrameListCommand" (answering 7); everything else falls through.
struct ConnectionWindow : QObject, CCatcher, CFrameCommands {
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override { return in->Is(u"WindowOnly") ? 1 : 0; }
    bool OnFrameCommand(BusHandle, const DataStruct& command, const DataStruct*, void*, int& result) override
    {
        ++listCalls;
        if (!command.Is(u"FrameListCommand")) return false;
        result = 7;
        return true;
    }
    int listCalls = 0;
};

DataStruct SetConfig(ConfigValueRecord& r)
{
    DataStruct d = MakeCommand(u"SetConfigValue");
    d.payload = &r;
    return d;
}

using Routing = MainOnBus;

TEST_F(Routing, CommandForASubHandleReachesItsObject)
{
    Receiver r;
    const BusHandle h = Bus::RegisterWindow(&r, &r);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(BusModuleOf(h), main);
    EXPECT_EQ(Bus::FindWindowHandle(&r), h);
    const DataStruct d = MakeCommand(u"Anything");
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 1);
    EXPECT_EQ(r.lastHandle, h);
    EXPECT_EQ(r.lastCommand, QStringLiteral("Anything"));
    Bus::UnregisterWindowOf(&r);
}

TEST_F(Routing, OtherObjectsAnswerThroughTheirReceiverAlone)
{
    Receiver view(0);
    const BusHandle h = Bus::RegisterWindow(&view, &view);
    ConfigValueRecord r{kLocal, QStringLiteral("routingProbe"), QStringLiteral("set")};
    const DataStruct d = SetConfig(r);
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 0);
    EXPECT_EQ(view.calls, 1);
    EXPECT_NE(Main::LocalDataGetValue(kLocal, QStringLiteral("routingProbe")), QStringLiteral("set"));
    Bus::UnregisterWindowOf(&view);
}

TEST_F(Routing, ConnectionWindowFallsThroughToModuleCommands)
{
    ConnectionWindow w;
    const BusHandle h = Bus::RegisterWindow(&w, &w);

    const DataStruct own = MakeCommand(u"WindowOnly");
    EXPECT_EQ(HostBus::BusSend(h, &own, nullptr), 1);
    EXPECT_EQ(w.listCalls, 0) << "the window's own receiver took it";

    const DataStruct listed = MakeCommand(u"FrameListCommand");
    EXPECT_EQ(HostBus::BusSend(h, &listed, nullptr), 7);

    ConfigValueRecord r{kLocal, QStringLiteral("fallThrough"), QStringLiteral("yes")};
    const DataStruct d = SetConfig(r);
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 1);
    EXPECT_EQ(Main::LocalDataGetValue(kLocal, QStringLiteral("fallThrough")), QStringLiteral("yes"));

    const DataStruct unknown = MakeCommand(u"NoSuchCommand");
    EXPECT_EQ(HostBus::BusSend(h, &unknown, nullptr), 0);
    Bus::UnregisterWindowOf(&w);
}

TEST_F(Routing, ReleasedHandleAnswersZeroAndTouchesNothing)
{
    auto* r = new Receiver;
    const BusHandle h = Bus::RegisterWindow(r, r);
    const size_t inUse = HostBus::BusHandlesInUse();
    Bus::UnregisterWindowOf(r);
    EXPECT_EQ(Bus::FindWindowHandle(r), 0u);
    delete r;  // freed: a stray call would be a use after free
    EXPECT_EQ(HostBus::BusHandlesInUse(), inUse - 1);
    const DataStruct d = MakeCommand(u"Init");
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 0) << "not even a module command";
}

TEST_F(Routing, UnknownObjectsAndAnUnregisteredModule)
{
    Receiver never;
    EXPECT_EQ(Bus::FindWindowHandle(&never), 0u);
    const size_t inUse = HostBus::BusHandlesInUse();
    Bus::UnregisterWindowOf(&never);
    EXPECT_EQ(HostBus::BusHandlesInUse(), inUse);
    EXPECT_EQ(Bus::FindWindowHandle(nullptr), 0u);

    // Before Main is registered there is no handle to give.
    const BusHandle own = Main::TheMainApp().moduleHandle;
    Main::TheMainApp().moduleHandle = 0;
    EXPECT_EQ(Bus::RegisterWindow(&never, &never), 0u);
    Main::TheMainApp().moduleHandle = own;
    EXPECT_EQ(Bus::FindWindowHandle(&never), 0u);
}

TEST_F(Routing, ObjectMayUnregisterItselfWhileAnswering)
{
    struct SelfRemoving : QObject, CCatcher {
        int OnBusCommand(BusHandle, const DataStruct*, void*) override
        {
            Bus::UnregisterWindowOf(this);
            return 1;
        }
    } object;
    const BusHandle h = Bus::RegisterWindow(&object, &object);
    const DataStruct d = MakeCommand(u"Close");
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 1);
    EXPECT_EQ(Bus::FindWindowHandle(&object), 0u);
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 0);
}

// Sleeps inside each call so that calls overlap the unregistering.
struct Slow : QObject, CCatcher {
    int OnBusCommand(BusHandle, const DataStruct*, void*) override
    {
        inside.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (gone.load()) lateCalls.fetch_add(1);
        value.fetch_add(1);  // touches the object's memory
        inside.fetch_sub(1);
        return 1;
    }
    std::atomic<int> inside{0};
    std::atomic<int> value{0};
    static inline std::atomic<bool> gone{false};
    static inline std::atomic<int> lateCalls{0};
};

// Worker threads keep sending to an object while the GUI thread takes it out
// and frees it: once UnregisterCatcher returns no call is inside the object,
// and none starts later.
TEST_F(Routing, UnregisterWaitsForCallsInFlightOnOtherThreads)
{
    for (int round = 0; round < 20; ++round) {
        auto* object = new Slow;
        const BusHandle h = Bus::RegisterWindow(object, object);
        std::atomic<bool> stop{false};
        std::atomic<int> answered{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i)
            workers.emplace_back([&] {
                const DataStruct d = MakeCommand(u"AsyncLoadImage");
                while (!stop.load()) answered += HostBus::BusSend(h, &d, nullptr);
            });
        while (answered.load() < 4) std::this_thread::yield();
        Bus::UnregisterWindowOf(object);
        EXPECT_EQ(object->inside.load(), 0);
        Slow::gone = true;
        delete object;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stop = true;
        for (auto& t : workers) t.join();
        Slow::gone = false;
    }
    EXPECT_EQ(Slow::lateCalls.load(), 0);
}

using ModuleCommands = MainOnBus;

TEST_F(ModuleCommands, InitAnswersOne)
{
    const DataStruct d = MakeCommand(u"Init");
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);
    const DataStruct lower = MakeCommand(u"init");
    EXPECT_EQ(HostBus::BusSend(main, &lower, nullptr), 0) << "names compare case-sensitively";
}

TEST_F(ModuleCommands, GetRuntimeClassOfTheConnectionWindow)
{
    QString name = QStringLiteral("ChildFrame");
    DataStruct d = MakeCommand(u"GetRuntimeClass");
    d.payload = &name;
    ChildFrameInfo info;
    int unusedMarker = 0;
    info.unused = &unusedMarker;
    EXPECT_EQ(HostBus::BusSend(main, &d, &info), 1);
    EXPECT_NE(info.instance, nullptr);
    EXPECT_EQ(info.unused, &unusedMarker) << "the second word is not set";
    EXPECT_NE(info.create, nullptr) << "the connection window's factory";
    EXPECT_EQ(QString::fromUtf16(info.menuName), QStringLiteral("IDR_MAIN_MAINWINDOW"));
    EXPECT_EQ(QString::fromUtf16(info.acceleratorName), QStringLiteral("IDR_MAIN_MAINWINDOW"));
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1) << "a null out record is tolerated";

    name = QStringLiteral("ChildFrameView");
    EXPECT_EQ(HostBus::BusSend(main, &d, &info), 0);
    d.payload = nullptr;
    EXPECT_EQ(HostBus::BusSend(main, &d, &info), 0);
}

TEST_F(ModuleCommands, ConfigurationCommands)
{
    ConfigValueRecord set{kLocal, QStringLiteral("proxy"), QStringLiteral("<settings><url>p:1</url></settings>")};
    DataStruct d = SetConfig(set);
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);

    ConfigValueRecord ask{kLocal, QStringLiteral("proxy"), QString()};
    ConfigValueRecord answer;
    d = MakeCommand(u"GetConfigValue");
    d.payload = &ask;
    EXPECT_EQ(HostBus::BusSend(main, &d, &answer), 1);
    EXPECT_EQ(answer.GetSection(), kLocal);
    EXPECT_EQ(answer.GetKey(), QStringLiteral("proxy"));
    EXPECT_EQ(answer.GetValue(), set.value);
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);
    EXPECT_EQ(HostBus::BusSend(main, &d, &ask), 1) << "payload and out may be one record";
    EXPECT_EQ(ask.value, set.value);

    ConfigMap values{{QStringLiteral("connectionCurrent"), QStringLiteral("3")},
                     {QStringLiteral("treeState"), QStringLiteral("1,2")}};
    ConfigArrayRecord array{kLocal, &values};
    d = MakeCommand(u"SetConfigArray");
    d.payload = &array;
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);

    ConfigMap got{{QStringLiteral("stale"), QStringLiteral("x")}};
    ConfigArrayRecord read{kLocal, &got};
    d = MakeCommand(u"GetConfigArray");
    d.payload = &read;
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);
    EXPECT_EQ(got.count(QStringLiteral("stale")), 0u) << "the map is replaced";
    EXPECT_EQ(got.at(QStringLiteral("connectionCurrent")), QStringLiteral("3"));
    EXPECT_EQ(got.at(QStringLiteral("proxy")), set.value);

    d = MakeCommand(u"FlushConfigLocalData");
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);
    XmlElement stored;
    stored.Parse(LocalDataStore::StoredText());
    EXPECT_EQ(stored.Find(QStringLiteral("treeState"))->text, QStringLiteral("1,2"));

    for (const char16_t* name : {u"SetConfigValue", u"GetConfigValue", u"SetConfigArray", u"GetConfigArray"}) {
        DataStruct empty = MakeCommand(name);
        EXPECT_EQ(HostBus::BusSend(main, &empty, &answer), 0) << QString::fromUtf16(name).toStdString();
    }
}

// Stand-ins for the modules "Exit" goes to; each scribbles over the record.
struct ExitListener : ListenCom {
    ExitListener(QString name, QStringList& into) : ListenCom(std::move(name)), log(into) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        log << moduleName + u':' + in->Command();
        if (out) static_cast<DataStruct*>(out)->SetCommand(u"Scribbled");
        return 1;
    }
    QStringList& log;
};

TEST_F(ModuleCommands, ExitGoesToEachModuleInOrderSkippingMissingOnes)
{
    QStringList log;
    ExitListener communicator(QStringLiteral("Communicator"), log);
    ExitListener grid(QStringLiteral("Grid"), log);
    ExitListener systemListener(QStringLiteral("System"), log);
    HostBus::BusClearTables();
    HostBus::BusRegister(u"Grid", &grid);
    HostBus::BusRegister(u"System", &systemListener);
    HostBus::BusRegister(u"Communicator", &communicator);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    const DataStruct d = MakeCommand(u"Exit");
    EXPECT_EQ(HostBus::BusSend(HostBus::BusFind(u"Main"), &d, nullptr), 1);
    EXPECT_EQ(log, QStringList({"Communicator:Exit", "Grid:Exit", "System:Exit"}));
}

// "ChangeLoginConfig" before and after the server's answer.
class LoginConfig : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        XmlElement sessions;
        sessions.SetName(QStringLiteral("sessions"));
        for (auto [id, login, password] :
             {std::tuple{"7", "first", ""}, std::tuple{"7", "second", "saved"}, std::tuple{"8", "other", "kept"}}) {
            XmlElement s;
            s.SetName(QStringLiteral("session"));
            s.Add(QStringLiteral("host"), QStringLiteral("h"));
            s.Add(QStringLiteral("login"), QString::fromLatin1(login));
            s.Add(QStringLiteral("password"), QString::fromLatin1(password));
            s.Add(QStringLiteral("id"), QString::fromLatin1(id));
            sessions.AddChild(s);
        }
        Main::LocalDataSetValue(kLocal, QStringLiteral("connections"), sessions.ToString());
        windowHandle = Bus::RegisterWindow(&window, &window);
    }
    void TearDown() override
    {
        Main::TheMainApp().DropLoginConfig(windowHandle);
        Bus::UnregisterWindowOf(&window);
        MainOnBus::TearDown();
    }
    int Send(const QString& id, const QString& login, const QString& password)
    {
        XmlElement e;
        e.Add(QStringLiteral("login"), login);
        e.Add(QStringLiteral("password"), password);
        e.Add(QStringLiteral("id"), id);
        DataStruct d = MakeCommand(u"ChangeLoginConfig");
        d.payload = &e;
        return HostBus::BusSend(windowHandle, &d, nullptr);
    }
    // login of each stored connection, in order.
    static QStringList StoredLogins()
    {
        XmlElement config;
        config.Parse(LocalDataStore::StoredText());
        XmlElement sessions;
        sessions.Parse(config.Find(QStringLiteral("connections"))->text);
        QStringList logins;
        for (const XmlElement& s : sessions.children) logins << s.Find(QStringLiteral("login"))->text;
        return logins;
    }
    ConnectionWindow window;
    BusHandle windowHandle = 0;
};

TEST_F(LoginConfig, NothingIsStoredBeforeTheServerAcceptedTheLogin)
{
    EXPECT_EQ(Send("7", "typed", "n3w-secret"), 1);
    EXPECT_TRUE(Main::TheMainApp().HasPendingLogin(windowHandle));
    EXPECT_EQ(StoredLogins(), QStringList({"first", "second", "other"}));
    Main::TheMainApp().DropLoginConfig(windowHandle);  // refused
    Main::TheMainApp().CommitLoginConfig(windowHandle);
    EXPECT_EQ(StoredLogins(), QStringList({"first", "second", "other"}));
}

TEST_F(LoginConfig, AcceptedLoginGoesToTheFirstConnectionWithASavedPasswordButNeverThePassword)
{
    EXPECT_EQ(Send("7", "typed", "n3w-secret"), 1);
    Main::TheMainApp().CommitLoginConfig(windowHandle);
    EXPECT_FALSE(Main::TheMainApp().HasPendingLogin(windowHandle));
    EXPECT_EQ(StoredLogins(), QStringList({"first", "typed", "other"}));
    QFile stored(LocalDataStore::StoredFilePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("n3w-secret"));
}

TEST_F(LoginConfig, ClosedWindowForgetsItsLogin)
{
    EXPECT_EQ(Send("7", "typed", "pw"), 1);
    Bus::UnregisterWindowOf(&window);
    EXPECT_FALSE(Main::TheMainApp().HasPendingLogin(windowHandle));
    Main::TheMainApp().CommitLoginConfig(windowHandle);
    EXPECT_EQ(StoredLogins(), QStringList({"first", "second", "other"}));
}

TEST_F(LoginConfig, UnknownIdStoresNothing)
{
    EXPECT_EQ(Send("99", "typed", "pw"), 1);
    Main::TheMainApp().CommitLoginConfig(windowHandle);
    EXPECT_EQ(StoredLogins(), QStringList({"first", "second", "other"}));
}

TEST_F(LoginConfig, ADamagedListIsNotRewrittenByAnAcceptedLogin)
{
    // The second record never closes its "path": written back through the
    // list's reader, the third would end up inside it.
    const QString damaged = QStringLiteral(
        "<sessions><session><host>h</host><login>a</login><password>s</password><id>7</id></session>"
        "<session><host>h</host><path>/p<login>b</login><id>8</id></session>"
        "<session><host>h</host><login>c</login><password>s</password><id>9</id></session></sessions>");
    Main::LocalDataSetValue(kLocal, QStringLiteral("connections"), damaged);
    EXPECT_EQ(Send("7", "typed", "pw"), 1);
    Main::TheMainApp().CommitLoginConfig(windowHandle);
    XmlElement config(LocalDataStore::StoredText());
    EXPECT_EQ(config.Find(QStringLiteral("connections"))->text, damaged);
}

using RequestHelpers = MainOnBus;

TEST_F(RequestHelpers, TranslationsAreAskedInMainsContext)
{
    system->translations[QStringLiteral("error")] = QStringLiteral("Error");
    EXPECT_EQ(Main::GetTranslation(QStringLiteral("error")), QStringLiteral("Error"));
    EXPECT_EQ(system->contexts.last(), QStringLiteral("Main"));
    EXPECT_EQ(Main::GetTranslation(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("error"));
    Main::TranslateDialogTexts(&dialog);
    EXPECT_EQ(system->payloads.last(), static_cast<void*>(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Error"));

    Main::SetHelpPage(QStringLiteral("/doc/users/core/operations/documents/index.htm"));
    Main::SwitchLanguage(QStringLiteral("ru"));
    EXPECT_EQ(system->strings, QStringList({"/doc/users/core/operations/documents/index.htm", "ru"}));
    EXPECT_EQ(system->commands.mid(system->commands.size() - 2), QStringList({"HelpSetPage", "SetLanguage"}));

    HostBus::BusClearTables();  // nobody answers: the key comes back
    EXPECT_EQ(Main::GetTranslation(QStringLiteral("error")), QStringLiteral("error"));
}

TEST_F(RequestHelpers, MainWindowIsTheHostsFrame)
{
    EXPECT_EQ(Main::GetMainWindow(), nullptr);
    QMainWindow frame;
    EXPECT_EQ(Main::GetMainWindow(), &frame);
    QWidget* fromWorker = &frame;
    std::thread([&] { fromWorker = Main::GetMainWindow(); }).join();
    EXPECT_EQ(fromWorker, nullptr);
}

}  // namespace
