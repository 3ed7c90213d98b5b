// Hostile answers for the window's readers of server replies: each turns the
// real answer into one too big to unpack, one cut short, one that trickles
// in, or one that is not a reply or not a whole record. A reader must show a
// clear error or nothing, never keep or write what it could not read.
#pragma once

#include "testserver/FakeServer.h"
#include "testserver/ServerActions.h"
#include "testserver/ServerWire.h"
#include <functional>
#include <map>
#include <vector>

namespace FrameTest {

struct HostileReply {
    const char* name;
    std::function<TestServer::ReplyPlan(TestServer::ReplyPlan)> plan;
    bool fails;  // false: slow but whole, read as the real answer
    bool told;   // the transport failed: the reader's error box says so
};

inline const std::vector<HostileReply>& HostileReplies()
{
    using TestServer::ReplyPlan;
    // clang-format off
    static const std::vector<HostileReply> replies = {
        {"too big to unpack",        [](ReplyPlan) { return ReplyPlan::Bomb(qint64(3) << 30); },                      true,  true},
        {"cut short on the wire",    [](ReplyPlan p) {
             return ReplyPlan::Cut(p, qint64(TestServer::BuildReplyBody(p).size() / 2)); },                           true,  true},
        {"not a bzip2 payload",      [](ReplyPlan p) { p.corruptPayload = true; return p; },                          true,  true},
        {"not a reply",              [](ReplyPlan) { return ReplyPlan::Raw("\x01\x02 <html>Gateway</html>\xff"); },   true,  true},
        {"an HTTP error page",       [](ReplyPlan) { return ReplyPlan::HttpError(502); },                             true,  true},
        // The server says all is well but hands over half a record.
        {"a record cut in half",     [](ReplyPlan p) { p.payload.truncate(p.payload.size() / 2); return p; },         true,  false},
        {"trickling in",             [](ReplyPlan p) { return ReplyPlan::Drip(p, 1); },                               false, false},
    };
    // clang-format on
    return replies;
}

// The fake server's own answer to an action of its store.
inline TestServer::FakeServer::ActionHandler RealAction(const QString& action)
{
    std::map<QString, TestServer::FakeServer::ActionHandler> actions;
    TestServer::AddContentActions(actions);
    actions[QStringLiteral("readProfile")] = [](const TestServer::LoggedRequest&, TestServer::ServerStore& s) {
        return TestServer::ReplyPlan::Data(s.Profile().toUtf8());
    };
    return actions.at(action);
}

// Answers action on s with real's answer turned by plan for the requests
// pick takes (all when none is given).
inline void AnswerHostile(TestServer::FakeServer& s, const QString& action, TestServer::FakeServer::ActionHandler real,
                          std::function<TestServer::ReplyPlan(TestServer::ReplyPlan)> plan,
                          std::function<bool(const TestServer::LoggedRequest&)> pick = {})
{
    s.SetAction(action, [=](const TestServer::LoggedRequest& r, TestServer::ServerStore& store) {
        TestServer::ReplyPlan p = real(r, store);
        return !pick || pick(r) ? plan(p) : p;
    });
}
inline void AnswerHostile(TestServer::FakeServer& s, const QString& action,
                          std::function<TestServer::ReplyPlan(TestServer::ReplyPlan)> plan,
                          std::function<bool(const TestServer::LoggedRequest&)> pick = {})
{
    AnswerHostile(s, action, RealAction(action), std::move(plan), std::move(pick));
}

}  // namespace FrameTest
