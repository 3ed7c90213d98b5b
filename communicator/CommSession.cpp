#include "CommSession.h"
#include "BusGlue.h"
#include "CommGui.h"
#include "CommText.h"
#include "ModalSeam.h"

CommSession::CommSession(const OpenSessionParams& params, bool startFeedback)
    : m_host(params.host),
      m_path(QString(params.path).replace(QLatin1Char(' '), QStringLiteral("%20"))),
      m_port(params.port),
      m_useProxy(params.useProxy != 0),
      m_socksProxy(params.socksProxy != 0),
      m_proxyHost(params.proxyHost),
      m_proxyUser(params.proxyUser),
      m_proxyPassword(params.proxyPassword),
      m_trustedCertFile(params.trustedCertFile),
      m_feedbackRequested(startFeedback)
{
}

CommSession::~CommSession() { Shutdown(); }

void CommSession::Shutdown()
{
    std::unique_lock lock(m_slotLock);
    m_alive = false;
    WaitIdle(lock);
    for (ConnectionSlot& slot : m_slots) {
        slot.request.Release();
        slot.configured = false;
    }
}

void CommSession::WaitIdle(std::unique_lock<std::mutex>& lock)
{
    auto idle = [this] {
        for (const ConnectionSlot& s : m_slots)
            if (s.busy) return false;
        return true;
    };
    while (!idle()) {
        if (CommGui::OnGuiThread()) {
            // A request under way may be waiting for the GUI thread (a box,
            // a notification handed over); serve it while we wait.
            lock.unlock();
            CommGui::ServeWorkers(std::chrono::milliseconds(20));
            lock.lock();
            m_slotFreed.wait_for(lock, std::chrono::milliseconds(10), idle);
        } else {
            m_slotFreed.wait(lock, idle);
        }
    }
}

int CommSession::BusySlots() const
{
    std::lock_guard lock(m_slotLock);
    int n = 0;
    for (const ConnectionSlot& s : m_slots) n += s.busy ? 1 : 0;
    return n;
}

QString CommSession::SessionKey() const
{
    std::lock_guard lock(m_fieldLock);
    return m_sessionKey;
}

void CommSession::SetSessionKey(const QString& key)
{
    std::lock_guard lock(m_fieldLock);
    m_sessionKey = key;
}

QString CommSession::CachedProfile() const
{
    std::lock_guard lock(m_fieldLock);
    return m_cachedProfile;
}

void CommSession::SetCachedProfile(const QString& text)
{
    std::lock_guard lock(m_fieldLock);
    m_cachedProfile = text;
}

void CommSession::SetLoginRoutine(LoginRoutine routine)
{
    std::lock_guard lock(m_fieldLock);
    m_loginRoutine = std::move(routine);
}

bool CommSession::HasLoginRoutine() const
{
    std::lock_guard lock(m_fieldLock);
    return bool(m_loginRoutine);
}

void CommSession::Notify(const char16_t* command) const
{
    const BusHandle parent = Parent();
    if (!parent) return;
    DataStruct d = MakeCommand(command);
    Bus::Send(parent, &d, nullptr);
}

CommRequest CommSession::ExecuteRequest(const RequestText& text, const QByteArray& payload, QString* reply,
                                        bool quiet)
{
    if (!m_alive) return CommRequest();
    CommGui::WaitCursor cursor(!quiet);
    if (!quiet) Notify(u"ShowProgressbar");

    ConnectionSlot* slot = nullptr;
    bool alive;
    {
        std::lock_guard lock(m_slotLock);
        alive = m_alive;
        if (alive) {
            for (ConnectionSlot& s : m_slots) {
                if (!s.busy) {
                    s.busy = true;
                    slot = &s;
                    break;
                }
            }
        }
    }
    if (!slot) {
        cursor.End();
        if (!quiet) Notify(u"HideProgressbar");
        if (alive) ModalSeam::MessageBox(nullptr, OutOfConnectionsText(), QString(), MB_OK);
        return CommRequest();
    }

    if (!slot->configured) {
        slot->request = CommRequest(m_host, m_path, m_port);
        if (m_useProxy) slot->request.SetProxy(m_proxyUser, m_proxyPassword, m_proxyHost, m_socksProxy);
        slot->request.SetTrustedCertFile(m_trustedCertFile);
        slot->configured = true;
    }
    CommRequest& request = slot->request;
    request.SendRequestText(text, payload, SessionKey(), Parent(), true);

    if (reply) {
        const int status = request.GetStatus();
        if (status == CommStatus::Success || status == CommStatus::SuccessWithData) {
            *reply = request.GetReplyText();
        } else {
            *reply = request.GetValue(QStringLiteral("status-verbose"));
            if (reply->isEmpty()) *reply = request.GetReplyText();
        }
    }
    if (!quiet) Notify(u"HideProgressbar");
    cursor.End();

    CommRequest result(request);
    {
        // Notified under the lock: once a closer sees the slot free, this
        // request no longer touches the session.
        std::lock_guard lock(m_slotLock);
        slot->busy = false;
        m_slotFreed.notify_all();
    }
    return result;
}

int CommSession::Attempts() const { return HasLoginRoutine() ? 2 : 1; }

bool CommSession::LoginFirst(bool keyExpired)
{
    LoginRoutine routine;
    {
        std::lock_guard lock(m_fieldLock);
        if (!keyExpired && !m_sessionKey.isEmpty()) return true;
        routine = m_loginRoutine;
    }
    if (!routine) return true;
    return routine(*this) != CommStatus::LoginCancelled;
}

int CommSession::RunStatusAction(const RequestText& text, QString& message)
{
    int status = 0;
    message.clear();
    const int attempts = Attempts();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!LoginFirst(status == CommStatus::KeyExpired)) return CommStatus::LoginCancelled;
        const CommRequest r = ExecuteRequest(text, QByteArray(), nullptr, false);
        status = r.GetStatus();
        message = r.GetValue(QStringLiteral("status-verbose"));
        if (status != CommStatus::KeyExpired) break;
    }
    if (status >= 0) message.clear();
    return status;
}

CommRequest CommSession::RunReadAction(RequestText text, int id, QString& reply, bool quiet)
{
    if (id != 0) text.Add(QStringLiteral("id"), id);
    CommRequest r;
    int status = 0;
    const int attempts = Attempts();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!LoginFirst(status == CommStatus::KeyExpired)) {
            r = CommRequest();
            r.SetCancelled();
            return r;
        }
        QString local;
        r = ExecuteRequest(text, QByteArray(), &local, quiet);
        status = r.GetStatus();
        if (status == CommStatus::Success || status == CommStatus::SuccessWithData)
            reply = r.GetReplyText();
        else
            reply = r.GetValue(QStringLiteral("status-verbose"));
        if (status != CommStatus::KeyExpired) break;
    }
    return r;
}

CommRequest CommSession::RunWriteAction(RequestText text, int& id, QString& data)
{
    if (id != 0) text.Add(QStringLiteral("id"), id);
    // The payload is the caller's data as it came in: a repeat sends the same bytes.
    const QByteArray payload = CommText::ToUtf8(data);
    CommRequest r;
    int status = 0;
    const int attempts = Attempts();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!LoginFirst(status == CommStatus::KeyExpired)) {
            r = CommRequest();
            r.SetCancelled();
            return r;
        }
        r = ExecuteRequest(text, payload, nullptr, false);
        id = r.GetInt(QStringLiteral("id"), 0);
        status = r.GetStatus();
        if (status == CommStatus::Success) {
            data = r.GetValue(QStringLiteral("validStatuses"));
            break;
        }
        data = r.GetValue(QStringLiteral("status-verbose"));
        if (status != CommStatus::KeyExpired) break;
    }
    return r;
}

CommRequest CommSession::RunUploadAction(RequestText text, int& id, const QByteArray& bytes)
{
    if (id != 0) text.Add(QStringLiteral("id"), id);
    CommRequest r;
    int status = 0;
    const int attempts = Attempts();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!LoginFirst(status == CommStatus::KeyExpired)) {
            r = CommRequest();
            r.SetCancelled();
            return r;
        }
        r = ExecuteRequest(text, bytes, nullptr, false);
        id = r.GetInt(QStringLiteral("id"), 0);
        status = r.GetStatus();
        if (status != CommStatus::KeyExpired) break;
    }
    return r;
}

CommRequest CommSession::RunExchangeAction(const RequestText& text, const QString& data, QString& reply)
{
    const QByteArray payload = CommText::ToUtf8(data);
    CommRequest r;
    int status = 0;
    const int attempts = Attempts();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!LoginFirst(status == CommStatus::KeyExpired)) {
            r = CommRequest();
            r.SetCancelled();
            return r;
        }
        r = ExecuteRequest(text, payload, &reply, false);
        status = r.GetStatus();
        if (status != CommStatus::KeyExpired) break;
    }
    return r;
}
