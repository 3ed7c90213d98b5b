// The address of a published page on the connection's own server.
#include "Main/model/PublishRules.h"
#include <gtest/gtest.h>

namespace {

TEST(WindowCommandRules, OnlyAPathOnTheConnectionsOwnServerBecomesAnAddress)
{
    struct Case {
        const char* name;
        const char* host;
        const char* reply;
        const char* address;  // "" = nothing opened
    };
    // clang-format off
    const Case cases[] = {
        {"a bare host is http",         "127.0.0.1:8580",            "/news/a.html",        "http://127.0.0.1:8580/news/a.html"},
        {"https stays https",           "https://cms.example.org",   "/news/a.html",        "https://cms.example.org/news/a.html"},
        {"a port is kept",              "https://cms.example.org:8443", "/a.html",          "https://cms.example.org:8443/a.html"},
        {"credentials of the host go",  "http://u:p@cms.example.org/x?y#z", "/a.html",      "http://cms.example.org/a.html"},
        {"a query is kept",             "cms.example.org",           "/find?q=1&r=2",       "http://cms.example.org/find?q=1&r=2"},
        {"an error text",               "cms.example.org",           "error: no _url",      ""},
        {"another host by user info",   "cms.example.org",           "@evil.example/x",     ""},
        {"another host by //",          "cms.example.org",           "//evil.example/x",    ""},
        {"a backslash",                 "cms.example.org",           "/\\evil.example/x",   ""},
        {"a blank",                     "cms.example.org",           "/news/a b.html",      ""},
        {"a trailing line end",         "cms.example.org",           "/news/a.html\n",      ""},
        {"a tab",                       "cms.example.org",           "/news\t/a.html",      ""},
        {"empty",                       "cms.example.org",           "",                    ""},
        {"only blanks",                 "cms.example.org",           " ",                   ""},
        {"a host of another scheme",    "ftp://cms.example.org",     "/a.html",             ""},
        {"no host at all",              "",                          "/a.html",             ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = Main::PublishedAddress(QString::fromUtf8(c.host), QString::fromUtf8(c.reply));
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.address));
    }
}
}  // namespace
