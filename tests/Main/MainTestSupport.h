#pragma once
// Shared pieces of Main's tests: a private profile location per test, and a
// bus with Main registered through its own SetPointers beside a stand-in
// "System" that translates from a small table.
#include "bus/BusApi.h"
#include "bus/CommRecords.h"
#include "QUOR/HostBus.h"
#include "tests/support/TestSupport.h"
#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <mutex>

// Points every QSettings of the process at a fresh folder.
inline QString UseScratchProfile()
{
    const QString dir = TestSupport::ScratchDir();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    return dir;
}

// A built module (bin/DLL/<file>) loaded the way the host loads it and handed
// the test bus, so it registers itself; null when that failed (the failure
// is recorded). The caller dlcloses it.
inline void* LoadBuiltModule(const QString& file)
{
    const QByteArray path = (TestSupport::BinDir() + QStringLiteral("/DLL/") + file).toLocal8Bit();
    void* library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        ADD_FAILURE() << dlerror();
        return nullptr;
    }
    auto setPointers = reinterpret_cast<SetPointersFn>(dlsym(library, "SetPointers"));
    if (!setPointers) {
        ADD_FAILURE() << file.toStdString() << " exports no SetPointers";
        dlclose(library);
        return nullptr;
    }
    setPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    return library;
}

// "System" as far as Main's requests need it.
struct SystemStandIn : ListenCom {
    SystemStandIn() : ListenCom(QStringLiteral("System")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        std::lock_guard lock(mutex);
        commands << in->Command();
        const auto* context = reinterpret_cast<const QString*>(in->context);
        contexts << (context ? *context : QStringLiteral("<none>"));
        payloads << in->payload;
        if (in->Is(u"Translate")) {
            auto* text = static_cast<QString*>(in->payload);
            if (context && *context == u"Main" && translations.contains(*text)) *text = translations[*text];
            return 1;
        }
        if (in->Is(u"TranslateDialog")) {
            auto* w = static_cast<QWidget*>(in->payload);
            dialogTextsAsked << w->windowTitle();
            w->setWindowTitle(translations.value(w->windowTitle(), w->windowTitle()));
            for (auto* b : w->findChildren<QAbstractButton*>()) {
                dialogTextsAsked << b->text();
                b->setText(translations.value(b->text(), b->text()));
            }
            return 1;
        }
        if (in->Is(u"HelpSetPage") || in->Is(u"SetLanguage")) {
            strings << *static_cast<QString*>(in->payload);
            return 1;
        }
        return 0;
    }
    std::mutex mutex;
    QMap<QString, QString> translations;
    QStringList commands;
    QStringList contexts;
    QList<void*> payloads;
    QStringList strings;
    QStringList dialogTextsAsked;
};

// The built Communicator module loaded as the host loads it and registered on
// the test's bus; module and handle stay null when that failed.
inline void LoadCommunicator(void*& module, BusHandle& handle)
{
    module = LoadBuiltModule(QStringLiteral("communicator.so"));
    ASSERT_NE(module, nullptr);
    handle = HostBus::BusFind(u"Communicator");
    ASSERT_NE(handle, 0u);
}

// What a connection window's login leaves: a session of the Communicator to
// host + path, logged in as admin (password admin) for the saved connection
// id. The session's handle (0 when it could not be opened), the login's
// result and the server's message of the login.
struct AdminSession {
    BusHandle handle = 0;
    int login = 0;
    QString status;
};
inline AdminSession OpenAdminSession(BusHandle communicator, const QString& host, const QString& path,
                                     const QString& id, BusHandle parent = 0)
{
    AdminSession session;
    OpenSessionParams params;
    params.host = host;
    params.path = path;
    DataStruct open = MakeCommand(u"OpenSession");
    open.value = int(sizeof params);
    open.payload = &params;
    DataStruct reply = MakeCommand(u"OpenSession");
    reply.handle = 0;
    HostBus::BusSend(communicator, &open, &reply);
    session.handle = reply.handle;
    if (!session.handle) return session;
    if (parent) {
        DataStruct setParent = MakeCommand(u"SetParent");
        setParent.handle = parent;
        HostBus::BusSend(session.handle, &setParent, nullptr);
    }
    QString login = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    QString connection = id;
    LoginParams credentials{&login, &password, &session.status, &connection};
    DataStruct in = MakeCommand(u"Login");
    in.value = int(sizeof credentials);
    in.value2 = 1;
    in.payload = &credentials;
    in.handle = parent;
    reply.value = 0;
    HostBus::BusSend(session.handle, &in, &reply);
    session.login = reply.value;
    return session;
}

// A bus on which the Main linked into the test registered itself.
class MainOnBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        profileDir = UseScratchProfile();
        HostBus::BusClearTables();
        system = std::make_unique<SystemStandIn>();
        HostBus::BusRegister(u"System", system.get());
        SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                    HostBus::BusReleaseHandle);
        main = HostBus::BusFind(u"Main");
        ASSERT_NE(main, 0u);
    }
    void TearDown() override { HostBus::BusClearTables(); }

    QString profileDir;
    std::unique_ptr<SystemStandIn> system;
    BusHandle main = 0;
};

#ifdef QUOR_TEST_PLUGIN_DIR
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
// A scratch program folder whose Plugins/ holds copies of the test plug-in
// under these names (a test plug-in's name is its file's base name); the
// program folder to load them from, in name order.
inline QString TestPluginProgram(const QStringList& names)
{
    const QString program = TestSupport::ScratchDir();
    QDir().mkpath(program + QStringLiteral("/Plugins"));
    for (const QString& name : names)
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUOR_TEST_PLUGIN_DIR "/TestPlugin_full.so"),
                                program + QStringLiteral("/Plugins/") + name + QStringLiteral(".so")))
            << name.toStdString();
    return program;
}
#endif
