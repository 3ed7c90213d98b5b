#pragma once
// A connection window's side of a server session for the tests of Main's
// server operations: Main linked into the test on a bus with a translating
// "System", the built Communicator module loaded as the host loads it, and
// the fake server on 127.0.0.1 with the demo store. Error boxes are answered
// through the modal seam and recorded.
#include "bus/CommRecords.h"
#include "Main/ErrorBox.h"
#include "testserver/FakeServer.h"
#include "tests/Main/MainTestSupport.h"
#include "xcontrols/ModalSeam.h"
#include "Main/server/ServerScripts.h"
#include <QPlainTextEdit>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct ErrorBoxSeen {
    QString message;
    QString details;
};

class ServerSessionTest : public MainOnBus {
protected:
    void SetUp() override
    {
        MainOnBus::SetUp();
        system->translations = {{"folder", "Folder"},
                                {"document", "Document"},
                                {"status_absent", "(no status)"},
                                {"error_execute_script", "The script failed"},
                                {"error_read_user", "No users"}};
        ModalSeam::SetResponder([this](ModalRequest& r) {
            const auto* details = qobject_cast<QPlainTextEdit*>(ModalSeam::Control(r.dialog, CErrorBox::kDetailsId));
            boxes.push_back({r.texts.value(0), details ? details->toPlainText() : QString()});
            return IDOK;
        });
        ASSERT_TRUE(server.LoadSeedFile(TestSupport::SourceDir() + QStringLiteral("/testserver/seed.xml")));
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();

        ASSERT_NO_FATAL_FAILURE(LoadCommunicator(module, communicator));
    }
    void TearDown() override
    {
        CloseSession();
        if (communicator) {
            DataStruct exit = MakeCommand(u"Exit");
            HostBus::BusSend(communicator, &exit, nullptr);
        }
        ModalSeam::SetResponder({});
        MainOnBus::TearDown();
        if (module) {
            EXPECT_EQ(dlclose(module), 0);
        }
        server.Stop();
    }

    // Opens a session to a server of that version and logs in, as the
    // window's login does; the session as the window then knows it.
    ServerSession Connect(int version)
    {
        CloseSession();
        server.SetServerInfo({version, 1000, QString()});
        const AdminSession opened =
            OpenAdminSession(communicator, server.Host(), server.ScriptPath(), QStringLiteral("test-connection"));
        session.handle = opened.handle;
        EXPECT_EQ(opened.login, CommStatus::Success) << opened.status.toStdString();

        DataStruct ask = MakeCommand(u"GetServerVersion");
        DataStruct reply = ask;
        HostBus::BusSend(session.handle, &ask, &reply);
        session.serverVersion = reply.value;
        server.ClearLog();
        return session;
    }

    void CloseSession()
    {
        if (!session.handle) return;
        DataStruct close = MakeCommand(u"CloseSession");
        HostBus::BusSend(session.handle, &close, nullptr);
        session = ServerSession();
    }

    // The scripts the server received, in order.
    QStringList ScriptsSent() const
    {
        QStringList scripts;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() == QLatin1String("quorscript")) scripts << QString::fromUtf8(r.request.payload);
        return scripts;
    }
    // Every action the server received, in order, but the Communicator's
    // keep-alive, which runs on its own schedule.
    QStringList Actions() const
    {
        QStringList actions;
        for (const TestServer::LoggedRequest& r : server.Log())
            if (r.Action() != u"keepAlive") actions << r.Action();
        return actions;
    }
    // The next script is answered with this text (status 1) or refused.
    void AnswerNextScript(const QString& reply)
    {
        server.EnqueueFor(QStringLiteral("quorscript"), TestServer::ReplyPlan::Data(reply.toUtf8()));
    }
    void RefuseNextScript(const QString& message)
    {
        server.EnqueueFor(QStringLiteral("quorscript"), TestServer::ReplyPlan::Status(-2, message));
    }

    TestServer::FakeServer server;
    void* module = nullptr;
    BusHandle communicator = 0;
    ServerSession session;
    std::vector<ErrorBoxSeen> boxes;
};
