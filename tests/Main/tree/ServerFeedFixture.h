#pragma once
// The feed against the fake content server through the built Communicator
// module, loaded over the test bus the way the host loads it; the session is
// opened and logged in as a connection window does before its layout.
#include "bus/CommRecords.h"
#include "testserver/FakeServer.h"
#include "tests/Main/tree/TreeTestSupport.h"

class ServerFeedFixture : public FeedFixture {
protected:
    void SetUp() override
    {
        FeedFixture::SetUp();
        ASSERT_TRUE(server.LoadSeedFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        communicatorLibrary = LoadBuiltModule(QStringLiteral("communicator.so"));
        ASSERT_NE(communicatorLibrary, nullptr);
        communicator = HostBus::BusFind(u"Communicator");
        ASSERT_NE(communicator, 0u);
        windowHandle = HostBus::BusRegister(u"Window", &window);
    }
    void TearDown() override
    {
        CloseSession();
        if (communicator) {
            DataStruct exit = MakeCommand(u"Exit");
            HostBus::BusSend(communicator, &exit, nullptr);
        }
        FeedFixture::TearDown();
        if (communicatorLibrary) {
            EXPECT_EQ(dlclose(communicatorLibrary), 0);
        }
        server.Stop();
    }

    // A session to a server of that version, logged in; the window's session
    // handle and server version as the login leaves them.
    void Connect(int version)
    {
        CloseSession();
        server.SetServerInfo({version, 1000, QString()});
        const AdminSession opened =
            OpenAdminSession(communicator, server.Host(), server.ScriptPath(), sources.connectionId, windowHandle);
        ASSERT_NE(opened.handle, 0u);
        sources.session = opened.handle;
        ASSERT_EQ(opened.login, 1) << opened.status.toStdString();

        DataStruct reply;
        DataStruct ask = MakeCommand(u"GetServerVersion");
        ASSERT_EQ(HostBus::BusSend(sources.session, &ask, &reply), 1);
        sources.serverVersion = reply.value;
    }

    void CloseSession()
    {
        if (!sources.session) return;
        DataStruct close = MakeCommand(u"CloseSession");
        close.value = 1;  // no logout request
        HostBus::BusSend(sources.session, &close, nullptr);
        sources.session = 0;
    }

    // The "id" lines of every tree request the server received.
    QList<QStringList> TreeRequestIds() const
    {
        QList<QStringList> ids;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == QLatin1String("readTreeXml")) ids << r.request.Values(QStringLiteral("id"));
        return ids;
    }
    DocumentKey KeyOfName(const QString& name) const
    {
        for (const FolderNode& n : feed.Folders())
            if (n.name == name) return n.key;
        ADD_FAILURE() << "no folder " << name.toStdString();
        return DocumentKey();
    }

    TestServer::FakeServer server;
    void* communicatorLibrary = nullptr;
    BusHandle communicator = 0;
    ListenCom window;  // hears the session's notifications
    BusHandle windowHandle = 0;
};
