// A read that meets an expired key: asked once more with the text it first
// carried, and never a third time.
#include "Main/model/server/ReadRetry.h"
#include "bus/CommRecords.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(ReadRetryingExpiredKey, AsksOnceMoreOnlyAfterAnExpiredKey)
{
    struct Case {
        const char* name;
        std::vector<int> statuses;  // what the session answers, try by try
        int tries;
        int status;
    };
    const Case cases[] = {
        {"read at once", {CommStatus::Success}, 1, CommStatus::Success},
        {"refused: not repeated", {-1}, 1, -1},
        {"nobody answers: not repeated", {0}, 1, 0},
        {"expired, then read", {CommStatus::KeyExpired, CommStatus::Success}, 2, CommStatus::Success},
        {"expired, then refused", {CommStatus::KeyExpired, -1}, 2, -1},
        {"expired twice: no third try",
         {CommStatus::KeyExpired, CommStatus::KeyExpired, CommStatus::Success},
         2,
         CommStatus::KeyExpired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> sent;
        QString text = QStringLiteral("all");
        const int status = Main::ReadRetryingExpiredKey(
            [&](QString& t) {
                sent.push_back(t);
                const int answer = c.statuses[sent.size() - 1];
                t = QStringLiteral("reply %1").arg(sent.size());
                return answer;
            },
            text);
        EXPECT_EQ(status, c.status);
        ASSERT_EQ(int(sent.size()), c.tries);
        // The second try carries the request's text, not the first try's answer.
        for (const QString& s : sent) EXPECT_EQ(s, QStringLiteral("all"));
        EXPECT_EQ(text, QStringLiteral("reply %1").arg(c.tries)) << "the last try's reply";
    }
}

}  // namespace
