// The built bin/DLL/Main.so loaded as the host loads it, under the host's bus
// operations, with stand-ins for the modules "Exit" is forwarded to.
#include "bus/BusApi.h"
#include "bus/ChildFrameInfo.h"
#include "QUOR/HostBus.h"
#include "bus/ConfigRecords.h"
#include "tests/support/TestSupport.h"
#include "xml/XmlElement.h"
#include <QFile>
#include <QSettings>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file's permission bits as the system keeps them.
unsigned ModeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return ~0u;
    return unsigned(st.st_mode) & 07777u;
}

struct StandIn : ListenCom {
    StandIn(const QString& name, QStringList& into) : ListenCom(name), log(into) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        log << moduleName + u':' + in->Command();
        return 1;
    }
    QStringList& log;
};

TEST(MainModule, LoadsRegistersAnswersAndForwardsExit)
{
    const QString profile = TestSupport::ScratchDir();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile);
    HostBus::BusClearTables();

    QStringList log;
    StandIn system(QStringLiteral("System"), log), communicator(QStringLiteral("Communicator"), log),
        grid(QStringLiteral("Grid"), log), tree(QStringLiteral("Tree"), log);
    HostBus::BusRegister(u"System", &system);

    const QByteArray path = QByteArray(MAIN_TEST_BIN_DIR) + "/DLL/Main.so";
    void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(lib, "SetPointers"));
    ASSERT_NE(setPointers, nullptr);
    setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    const BusHandle main = HostBus::BusFind(u"Main");
    ASSERT_NE(main, 0u);
    HostBus::BusRegister(u"Tree", &tree);
    HostBus::BusRegister(u"Communicator", &communicator);
    HostBus::BusRegister(u"Grid", &grid);

    DataStruct d = MakeCommand(u"Init");
    EXPECT_EQ(HostBus::BusSend(main, &d, &d), 1);

    ConfigValueRecord value{QStringLiteral("LocalData"), QStringLiteral("proxy"), QStringLiteral("<settings/>")};
    d = MakeCommand(u"SetConfigValue");
    d.payload = &value;
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);

    ConfigMap values{{QStringLiteral("connectionCurrent"), QStringLiteral("1")}};
    ConfigArrayRecord array{QStringLiteral("LocalData"), &values};
    d = MakeCommand(u"SetConfigArray");
    d.payload = &array;
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);

    ConfigValueRecord ask{QStringLiteral("LocalData"), QStringLiteral("connectionCurrent"), QString()};
    ConfigValueRecord answer;
    d = MakeCommand(u"GetConfigValue");
    d.payload = &ask;
    EXPECT_EQ(HostBus::BusSend(main, &d, &answer), 1);
    EXPECT_EQ(answer.value, QStringLiteral("1"));

    ConfigMap section;
    ConfigArrayRecord read{QStringLiteral("LocalData"), &section};
    d = MakeCommand(u"GetConfigArray");
    d.payload = &read;
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);
    EXPECT_EQ(section, ConfigMap({{"connectionCurrent", "1"}, {"proxy", "<settings/>"}}));

    d = MakeCommand(u"FlushConfigLocalData");
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);
    const QString file = QSettings(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR")).fileName();
    EXPECT_TRUE(file.startsWith(profile));
    EXPECT_EQ(ModeOf(file), 0600u);
    XmlElement stored;
    stored.Parse(QSettings(QStringLiteral("QUOR Solutions"), QStringLiteral("QUOR"))
                     .value(QStringLiteral("settings"))
                     .toString());
    EXPECT_EQ(stored.name, QStringLiteral("config"));
    EXPECT_EQ(stored.ChildCount(), 2);

    QString name = QStringLiteral("ChildFrame");
    ChildFrameInfo info;
    d = MakeCommand(u"GetRuntimeClass");
    d.payload = &name;
    EXPECT_EQ(HostBus::BusSend(main, &d, &info), 1);
    EXPECT_NE(info.create, nullptr);
    EXPECT_EQ(QString::fromUtf16(info.menuName), QStringLiteral("IDR_MAIN_MAINWINDOW"));

    log.clear();
    d = MakeCommand(u"Exit");
    EXPECT_EQ(HostBus::BusSend(main, &d, nullptr), 1);
    EXPECT_EQ(log, QStringList({"Communicator:Exit", "Grid:Exit", "Tree:Exit", "System:Exit"}));

    HostBus::BusClearTables();
    EXPECT_EQ(dlclose(lib), 0);
}

TEST(MainModule, ShipsItsTexts)
{
    QFile lang(QStringLiteral(MAIN_TEST_BIN_DIR "/DLL/Main.lang"));
    ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
    const QByteArray bytes = lang.readAll();
    ASSERT_GE(bytes.size(), 2);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    XmlElement tree(text);
    for (const char* code : {"en", "ru"}) {
        const XmlElement* language = tree.Find(QString::fromLatin1(code));
        ASSERT_NE(language, nullptr) << code;
        const XmlElement* context = language->Find(QStringLiteral("Main"));
        ASSERT_NE(context, nullptr) << code;
        for (const char* key : {"error", "cancel"}) {
            const XmlElement* entry = context->Find(QString::fromLatin1(key));
            ASSERT_NE(entry, nullptr) << code << " " << key;
            EXPECT_FALSE(entry->text.isEmpty());
        }
    }
}

}  // namespace
