#pragma once
// The feed against the fake content server through the built Communicator
// module, loaded over the test bus the way the host loads it; the session is
// opened and logged in as a connection window does before its layout.
#include "CommRecords.h"
#include "FakeServer.h"
#include "TreeTestSupport.h"

class ServerFeedFixture : public FeedFixture {
protected:
    void SetUp() override
    {
        FeedFixture::SetUp();
        ASSERT_TRUE(server.LoadSeedFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        communicatorLibrary = LoadBuiltModule(QStringLiteral("communicator.so"));
        ASSERT_NE(communicatorLibrary, nullptr);
        communicator = BusFind(u"Communicator");
        ASSERT_NE(communicator, 0u);
        windowHandle = BusRegister(u"Window", &window);
    }
    void TearDown() override
    {
        CloseSession();
        if (communicator) {
            DataStruct exit = MakeCommand(u"Exit");
            BusSend(communicator, &exit, nullptr);
        }
        FeedFixture::TearDown();
        if (communicatorLibrary) EXPECT_EQ(dlclose(communicatorLibrary), 0);
        server.Stop();
    }

    // A session to a server of that version, logged in; the window's session
    // handle and server version as the login leaves them.
    void Connect(int version)
    {
        CloseSession();
        server.SetServerInfo({version, 1000, QString()});
        OpenSessionParams params;
        params.host = server.Host();
        params.path = server.ScriptPath();
        DataStruct open = MakeCommand(u"OpenSession");
        open.value = int(sizeof params);
        open.payload = &params;
        DataStruct reply;
        ASSERT_EQ(BusSend(communicator, &open, &reply), 1);
        ASSERT_NE(reply.handle, 0u);
        sources.session = reply.handle;
        DataStruct setParent = MakeCommand(u"SetParent");
        setParent.handle = windowHandle;
        BusSend(sources.session, &setParent, nullptr);

        QString login = QStringLiteral("admin");
        QString password = QStringLiteral("admin");
        QString status;
        QString id = sources.connectionId;
        LoginParams credentials{&login, &password, &status, &id};
        DataStruct in = MakeCommand(u"Login");
        in.value = int(sizeof credentials);
        in.value2 = 1;
        in.payload = &credentials;
        in.handle = windowHandle;
        ASSERT_EQ(BusSend(sources.session, &in, &reply), 1);
        ASSERT_EQ(reply.value, 1) << status.toStdString();

        DataStruct ask = MakeCommand(u"GetServerVersion");
        ASSERT_EQ(BusSend(sources.session, &ask, &reply), 1);
        sources.serverVersion = reply.value;
    }

    void CloseSession()
    {
        if (!sources.session) return;
        DataStruct close = MakeCommand(u"CloseSession");
        close.value = 1;  // no logout request
        BusSend(sources.session, &close, nullptr);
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
