#pragma once
// The wire fixture with the module on top: the modal seam answering every
// box, a module object on the bus, users on the server, a parent window that
// keeps the login typed, and a scripted login dialog.
#include "tests/communicator/WireFixture.h"
#include "bus/BusReply.h"
#include "communicator/CommApp.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XWin.h"
#include "xml/XmlElement.h"
#include <QCryptographicHash>
#include <QWidget>

// A connection window as the session's parent: answers "GetCWnd" with its
// widget, the window a worker's wait shows in.
struct ConnectionParent : ParentWindow {
    int OnBusCommand(BusHandle h, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"GetCWnd")) return ParentWindow::OnBusCommand(h, in, out);
        DataStruct reply = Bus::FreshReply();
        reply.payload = window;
        Bus::CopyReply(reply, out);
        return 1;
    }
    QWidget* window = nullptr;
};

// The wire fixture with every box answered OK.
class ServerTest : public WireTest {
protected:
    void SetUp() override
    {
        WireTest::SetUp();
        ModalSeam::SetResponder([](ModalRequest&) { return IDOK; });
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        WireTest::TearDown();
        ModalSeam::SetResponder({});
    }
};

// The login digests worked out here, apart from the client and the server:
// MD5 of the two texts interleaved (ASCII texts only).
inline QString TestMd5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
inline QString TestDigest(const QString& first, const QString& second)
{
    QByteArray mixed;
    const qsizetype n = std::max(first.size(), second.size());
    for (qsizetype i = 0; i < n; ++i) {
        mixed += i < first.size() ? char(first.at(i).unicode()) : ' ';
        mixed += i < second.size() ? char(second.at(i).unicode()) : ' ';
    }
    return TestMd5(mixed);
}
// d2: the password's MD5 digits with the key; d1: the password itself.
inline QString TestD2(const QString& password, const QString& key)
{
    return TestDigest(TestMd5(password.toLatin1()), key);
}
inline QString TestD1(const QString& password, const QString& key) { return TestDigest(password, key); }

// What a login dialog showed and how the script answered it.
struct DialogSeen {
    QString login;
    QString password;
    QString message;
    int loginsBefore = 0;  // "login" requests the server had received
    bool onGuiThread = false;
};

// A module object on the bus with users on the server, a parent window that
// keeps the login typed, and a scripted login dialog.
class AppTest : public ServerTest {
protected:
    struct ParentKeepingLogins : ParentWindow {
        int OnBusCommand(BusHandle h, const DataStruct* in, void* out) override
        {
            if (in->Is(u"ChangeLoginConfig") && in->payload) {
                const auto* e = static_cast<const XmlElement*>(in->payload);
                QStringList fields;
                for (const XmlElement& c : e->children) fields << c.name + QLatin1Char('=') + c.text;
                std::lock_guard lock(m);
                typed << fields;
            }
            return ParentWindow::OnBusCommand(h, in, out);
        }
        QList<QStringList> Typed()
        {
            std::lock_guard lock(m);
            return typed;
        }
        QList<QStringList> typed;
    };

    void SetUp() override
    {
        ServerTest::SetUp();
        CommSession::SetDatagramInterval(std::chrono::milliseconds(40));
        server.WithStore([](TestServer::ServerStore& s) {
            s.Load(
                QStringLiteral("<store><users>"
                               "<user><id>1</id><login>editor</login><password>s3cret</password></user>"
                               "<user><id>2</id><login>typed</login><password>typed-pw</password></user>"
                               "</users></store>"));
        });
        app = std::make_unique<CCommApp>();
        // No keep-alive pass of the module's own: it would add requests to the
        // logs these tests read. Its tests put it back.
        app->SetKeepAliveBody({});
        app->moduleHandle = HostBus::BusRegister(u"Communicator", app.get());
        parentHandle = HostBus::BusRegister(u"Parent", &parent);
    }
    void TearDown() override
    {
        app.reset();
        CommSession::SetDatagramInterval(std::chrono::milliseconds(300));
        ServerTest::TearDown();
    }

    BusHandle Open(bool feedback = false)
    {
        OpenSessionParams p = Params();
        DataStruct in = MakeCommand(u"OpenSession");
        in.value = int(sizeof p);
        in.value2 = feedback ? 1 : 0;
        in.payload = &p;
        DataStruct out;
        HostBus::BusSend(app->moduleHandle, &in, &out);
        DataStruct setParent = MakeCommand(u"SetParent");
        setParent.handle = parentHandle;
        HostBus::BusSend(out.handle, &setParent, nullptr);
        return out.handle;
    }

    struct Outcome {
        int value = 0;
        int value2 = 0;
        bool payloadIsRecord = false;  // the reply hands back the caller's record
        QString statusText;
    };
    Outcome Login(BusHandle h, QString login, QString password, QString id = QStringLiteral("conn-7"),
                  int revision = 4321)
    {
        Outcome o;
        o.statusText = QStringLiteral("untouched");
        LoginParams p{&login, &password, &o.statusText, &id};
        DataStruct in = MakeCommand(u"Login");
        in.value = int(sizeof p);
        in.value2 = revision;
        in.payload = &p;
        in.handle = parentHandle;
        DataStruct out = MakeCommand(u"untouched");
        HostBus::BusSend(h, &in, &out);
        o.value = out.value;
        o.value2 = out.value2;
        o.payloadIsRecord = out.payload == &p;
        return o;
    }

    // Logs the session in as the store's "editor" (the server hands out
    // keys to logged-in sessions only) and forgets the login's requests.
    void LogIn(BusHandle h)
    {
        EXPECT_EQ(Login(h, QStringLiteral("editor"), QStringLiteral("s3cret")).value, 1);
        server.ClearLog();
    }
    QString UserKey(BusHandle h)
    {
        QString key;
        DataStruct in = MakeCommand(u"GetUserKey");
        in.payload = &key;
        HostBus::BusSend(h, &in, nullptr);
        return key;
    }

    QStringList Actions()
    {
        QStringList actions;
        for (const LoggedRequest& r : server.Log()) actions << r.Action();
        return actions;
    }
    int LoginsLogged()
    {
        int n = 0;
        for (const LoggedRequest& r : server.Log()) n += r.Action() == QLatin1String("login") ? 1 : 0;
        return n;
    }

    // Answers each login dialog with the next entry (OK with these texts, or
    // Cancel); records what each dialog showed.
    struct Answer {
        bool ok = true;
        QString login;
        QString password;
    };
    void ScriptDialogs(QList<Answer> answers)
    {
        auto script = std::make_shared<QList<Answer>>(std::move(answers));
        ModalSeam::SetResponder([this, script](ModalRequest& r) -> int {
            if (!r.dialog) return IDOK;
            DialogSeen seen;
            seen.login = XWin::Text(ModalSeam::Control(r.dialog, 3000));
            seen.password = XWin::Text(ModalSeam::Control(r.dialog, 3003));
            seen.message = XWin::Text(ModalSeam::Control(r.dialog, 3005));
            seen.loginsBefore = LoginsLogged();
            seen.onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            {
                std::lock_guard lock(dialogLock);
                dialogs << seen;
            }
            const Answer a = script->isEmpty() ? Answer{false, {}, {}} : script->takeFirst();
            if (!a.ok) return ModalSeam::PressButton(r.dialog, IDCANCEL);
            ModalSeam::SetControlText(r.dialog, 3000, a.login);
            ModalSeam::SetControlText(r.dialog, 3003, a.password);
            return ModalSeam::PressButton(r.dialog, IDOK);
        });
    }
    QList<DialogSeen> Dialogs()
    {
        std::lock_guard lock(dialogLock);
        return dialogs;
    }

    std::unique_ptr<CCommApp> app;
    ParentKeepingLogins parent;
    BusHandle parentHandle = 0;
    std::mutex dialogLock;
    QList<DialogSeen> dialogs;
};
