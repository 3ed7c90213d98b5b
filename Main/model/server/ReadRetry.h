#pragma once
// A read that meets an expired session key is asked once more.
#include <QString>
#include <functional>

namespace Main {
// One try of a read: sends text (the request's text, replaced by the reply
// or the server's words) and gives the session's status.
using ReadTry = std::function<int(QString& text)>;

// Sends a request that only reads. When the key had expired (-3) the session
// has logged in again before answering, so the same request goes out once
// more under the new key, with the text it first carried; a second -3 is the
// answer (a key that keeps expiring must not loop). A write is never sent
// through here: the server may have done it before the key was found stale.
// Returns the status of the last try, text holding its reply.
int ReadRetryingExpiredKey(const ReadTry& send, QString& text);
}  // namespace Main
