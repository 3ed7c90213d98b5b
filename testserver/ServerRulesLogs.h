#pragma once
// Server rules per document or folder, and the audit log, over the store:
// "readRules" (the rules of "document_id"), "writeRules" (rows without
// "_id" are created with an id, rows with "_deleted" 1 removed, others
// replaced) and "readLogs" (entries filtered by the query's "fromTime",
// "toTime", "userId", "event" and "documentId"). Rules need the rights bit 4
// of the session's user, logs the bit 16.
#include "testserver/FakeServer.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

namespace TestServer {

// The login a request's session key belongs to; empty for none.
using SessionLogin = std::function<QString(const LoggedRequest&)>;
// Whether the user with that login holds the rights bit.
bool HasRight(ServerStore& s, const QString& login, int bit);
void AddRuleAndLogActions(std::map<QString, FakeServer::ActionHandler>& actions, SessionLogin loginOf);

// One log entry as the store keeps it ("logs" → "entry").
struct LogEntry {
    std::int64_t time = 0;
    int userId = 0;
    QString userName;
    QString event;
    int documentId = 0;
    QString documentName;
    QString fields;
};
void AddLogEntry(ServerStore& store, const LogEntry& entry);

// The audit log of what sessions do: what a request will change, noted
// before it runs (a deleted document's name is gone after), written into
// the log only when the answer is a success.
struct AuditNote {
    QString event;  // empty: nothing to log
    QList<int> ids;
    QStringList names;
    QString fields;
};
AuditNote NoteAudit(ServerStore& store, const LoggedRequest& r);
void WriteAudit(ServerStore& store, const LoggedRequest& r, AuditNote note, const ReplyPlan& answer);
// A test control: n entries, one a second from firstTime on, by the users
// 1 and 2 in turn, about documents 12 and 13 in turn, with changing events.
void AddGeneratedLogEntries(ServerStore& store, int n, std::int64_t firstTime);

}  // namespace TestServer
