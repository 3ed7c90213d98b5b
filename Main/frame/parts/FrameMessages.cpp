#include "Main/frame/parts/FrameMessages.h"
#include "bus/ServerWait.h"
#include "bus/BusGlue.h"
#include "Main/model/connections/ConnectionRecords.h"
#include "Main/frame/parts/ConnectionSession.h"
#include "Main/frame/FrameCommandTable.h"
#include "Main/MainBus.h"
#include "bus/SystemRecords.h"
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {
// How often a waiting reload looks whether the list still loads.
constexpr int kListWaitMs = 10;

// Runs work on the GUI thread: at once when called there, else queued to the
// window (and dropped with it). Without a window (a part on its own) only
// work on the GUI thread itself is done.
template <class F>
void OnWindowThread(QWidget* window, F work)
{
    if (!window) {
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) work();
        return;
    }
    QMetaObject::invokeMethod(
        window, std::move(work),
        window->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::QueuedConnection);
}
}  // namespace

FrameMessages::FrameMessages(const FrameServices& services, const FrameSelection& selection, const ListPanes& panes,
                             const FrameCommandTable& table)
    : m_context(services.context),
      m_session(services.connection),
      m_selection(selection),
      m_panes(panes),
      m_table(table),
      m_waitForList(std::make_unique<QTimer>())
{
    m_waitForList->setSingleShot(true);
    m_waitForList->setInterval(kListWaitMs);
    QObject::connect(m_waitForList.get(), &QTimer::timeout, [this] { RunWaitingReload(); });
}

FrameMessages::~FrameMessages() = default;

void FrameMessages::OnServerMessage(const QString& message)
{
    if (message.isEmpty()) return;
    // What a message changes in the window happens on the GUI thread; the
    // tray message goes at once.
    const XmlElement m(message);
    if (m.ChildText(QStringLiteral("type")) == u"refreshGrid") {
        DocumentKey folder;
        folder.id = Main::StoredInt(m.ChildText(QStringLiteral("text")));
        OnWindowThread(m_context.window, [this, folder] {
            if (folder == m_selection.SelectedFolder() && m_panes.CurrentList())
                AskReload(false);
            else
                m_session.ForgetCachedFolder(folder);
        });
        return;
    }
    const XmlElement fields(QStringLiteral("<root>") + m.ChildText(QStringLiteral("text")) + QStringLiteral("</root>"));
    if (fields.ChildText(QStringLiteral("event")) == u"UpdateDocument") {
        DocumentKey document;
        document.id = Main::StoredInt(fields.ChildText(QStringLiteral("id")));
        OnDocumentUpdated(document);
    }
    TrayMessageRecord record;
    record.id = Main::StoredInt(m.ChildText(QStringLiteral("id")));
    record.sender = m_context.ownHandle;
    record.title = fields.ChildText(QStringLiteral("title"));
    record.text = fields.ChildText(QStringLiteral("text"));
    record.action = fields.ChildText(QStringLiteral("action"));
    DataStruct tray = MakeCommand(u"TrayMessage");
    tray.payload = &record;
    Bus::SendTo(QStringLiteral("System"), &tray, nullptr);
}

void FrameMessages::OnDocumentUpdated(const DocumentKey&)
{
    // Any document may show in any list or cached reply: all of the
    // session's cached data goes, on the GUI thread, where the caches live.
    AskReload(true);
}

void FrameMessages::AskReload(bool dropCaches)
{
    // The caches' flag first: a reload that takes the ask takes the drop.
    if (dropCaches) m_dropCaches.store(true);
    m_reloadAsked.store(true);
    if (m_runPosted.exchange(true)) return;  // one run is on its way already
    OnWindowThread(m_context.window, [this] { RunWaitingReload(); });
}

void FrameMessages::RunWaitingReload()
{
    m_runPosted.store(false);
    if (!m_reloadAsked.load()) return;
    if (m_panes.ListLoading() || ServerWait::Underway()) {
        // Everything asked meanwhile waits as this one reload; so does one
        // asked while a command of the window still waits for the server,
        // which must not see its list replaced halfway.
        if (!m_waitForList->isActive()) m_waitForList->start();
        return;
    }
    // The ask is taken before the caches' flag: a message that comes in
    // between either rides on this reload or asks for the next one.
    m_reloadAsked.store(false);
    if (m_dropCaches.exchange(false)) ConnectionSession::ForgetSessionCaches(m_session.Handle());
    ++m_reloadsRun;
    m_table.RunHost(CmdRefreshList);
}

void FrameMessages::HandPendingMessages(const QString& reply)
{
    const XmlElement messages(reply);
    for (const XmlElement& child : messages.children)
        if (child.name == u"message") OnServerMessage(child.ToString());
}

void FrameMessages::Register(FrameCommandTable& table)
{
    using Stage = FrameCommandTable::Stage;
    table.AddBus(Stage::Receiver, u"DeleteTrayMessage", [this](const DataStruct& in, void*) {
        const auto* given = static_cast<const QString*>(in.payload);
        QString ids = given ? *given : QString();
        DataStruct del = MakeCommand(u"DeleteMessages");
        del.payload = &ids;
        Bus::Send(m_session.Handle(), &del, nullptr);
        return 1;
    });
    table.AddBus(Stage::FrameList, u"CommunicatorMessage", [this](const DataStruct& in, void*) {
        if (const auto* text = static_cast<const QString*>(in.payload)) OnServerMessage(*text);
        return 1;
    });
}
