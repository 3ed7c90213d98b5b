#pragma once
// Shared pieces of the page bridge's tests: an owner registered on a test
// bus that records the page's calls and answers from a table, a window whose
// calls go to it, helpers that wait for pages, and a small HTTP server on
// 127.0.0.1 for pages of other origins.
#include "xcontrols/web/HTML.h"
#include "QUOR/HostBus.h"
#include "xcontrols/ModalSeam.h"
#include <QEventLoop>
#include <QMap>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The owner of a page: answers "ExecuteCommand" by the call's function name.
struct PageOwner : ListenCom {
    PageOwner() : ListenCom(QStringLiteral("PageOwner")) {}
    int OnBusCommand(BusHandle, const DataStruct* in, void* out) override
    {
        if (!in->Is(u"ExecuteCommand")) return 0;
        const auto* call = static_cast<const PluginDataStruct*>(in->payload);
        texts << call->GetText();
        commands << call->Command();
        values << in->value;
        const XmlElement root(call->GetText());
        const XmlElement* function = root.Find(QStringLiteral("function"));
        const QString name = function ? function->text : QString();
        if (onCall) onCall(name);
        const auto it = answers.constFind(name);
        if (it == answers.cend()) return 0;
        static_cast<PluginDataStruct*>(out)->SetText(*it);
        return 1;
    }
    QMap<QString, QString> answers;  // function -> answer text ("" answers 1 with no text)
    std::function<void(const QString&)> onCall;
    QStringList texts;     // the XML of each call, in order
    QStringList commands;  // the record's command of each call
    QList<int> values;
};

// Waits for a page's script result, at most ten seconds.
inline QVariant Eval(QWebEnginePage* page, const QString& script)
{
    const std::optional<QVariant> result = BridgePage::Evaluate(page, script, 10000);
    EXPECT_TRUE(result.has_value()) << "no answer to: " << script.toStdString();
    return result.value_or(QVariant());
}

// Lets the event loop run for a while (pages report through it).
inline void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until cond holds or ms pass.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 10000)
{
    for (int i = 0; i < ms / 10 && !cond(); ++i) Spin(10);
    return cond();
}

// Plain HTTP on 127.0.0.1: serves the bodies it holds by path, redirects
// (302) the paths it has a location for, 404 otherwise; logs each request's path.
class LocalHttpServer : public QTcpServer {
public:
    LocalHttpServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // http://<host>:<port><path>
    QUrl Url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const
    {
        return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(serverPort()).arg(path));
    }
    // "127.0.0.1:<port>": the server as a connection names it.
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
    QMap<QString, QByteArray> pages;
    QMap<QString, QUrl> redirects;
    QStringList requested;

private:
    void Serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        m_buffers.remove(socket);
        requested << path;
        if (redirects.contains(path)) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + redirects.value(path).toEncoded() +
                          "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const bool found = pages.contains(path);
        const QByteArray body = pages.value(path, "not found");
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Content-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: ") +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

// A page window whose calls go over a test bus to a recording owner. Dialogs
// are answered by a responder that cancels them.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostBus::BusClearTables();
        ownerHandle = HostBus::BusRegister(u"PageOwner", &owner);
        ASSERT_NE(ownerHandle, 0u);
        html = std::make_unique<HTML>(nullptr, &HostBus::BusSend);
        html->SetOwner(ownerHandle);
        html->resize(400, 300);
        ModalSeam::SetResponder([](ModalRequest&) { return int(IDCANCEL); });
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        html.reset();
        ModalSeam::SetResponder({});
        HostBus::BusClearTables();
    }

    // Runs start, then waits for the page's load to finish; its success.
    bool LoadBy(const std::function<void()>& start) { return LoadBy(html->Page(), start); }
    bool Show(const QString& body)
    {
        return LoadBy([&] { html->ShowHTML(body); });
    }
    // Runs start, then waits for page's load to finish; its success.
    static bool LoadBy(QWebEnginePage* page, const std::function<void()>& start)
    {
        QSignalSpy spy(page, &QWebEnginePage::loadFinished);
        start();
        // A page of megabytes takes long on a loaded machine: a data URL of
        // 2 MB took the engine over half a minute on two busy cores. A load
        // that fails says so at once; the bound only ends a hang.
        if (!spy.wait(180000)) return false;
        return spy.takeFirst().value(0).toBool();
    }
    bool Load(const QUrl& url)
    {
        return LoadBy([&] { html->Navigate(url); });
    }
    QVariant Eval(const QString& script) { return ::Eval(html->Page(), script); }
    // The page's private marker, read from its injected script: what a frame
    // or a foreign page would send if the marker ever leaked.
    QString LeakedMarker() const
    {
        const auto scripts = html->Page()->scripts().find(QStringLiteral("quor-bridge"));
        if (scripts.isEmpty()) return QString();
        const QString source = scripts.first().sourceCode();
        const qsizetype at = source.indexOf(QStringLiteral("quor-bridge:"));
        return at < 0 ? QString() : source.mid(at, source.indexOf(u'\'', at) - at);
    }

    PageOwner owner;
    BusHandle ownerHandle = 0;
    std::unique_ptr<HTML> html;
};
