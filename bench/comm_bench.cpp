// Cost of the Communicator's exchange against the fake server on 127.0.0.1:
// small requests over one reused connection slot, next to the same requests
// made with bare libcurl and a reused handle; and bzip2 packing of a 10 MB
// payload.
#include "communicator/CommPacking.h"
#include "communicator/CommSession.h"
#include "testserver/FakeServer.h"
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <random>

namespace {

TestServer::FakeServer& Server()
{
    // Started on first use and shared by both request benchmarks. It is never deleted, so no
    // destructor runs for it at program exit.
    static TestServer::FakeServer* server = [] {
        auto* s = new TestServer::FakeServer();
        s->Start();
        return s;
    }();
    return *server;
}

// 1000 requests in a row, as a list view or image worker would send them.
constexpr int kRequests = 1000;

void BM_SessionSmallRequests(benchmark::State& state)
{
    TestServer::FakeServer& server = Server();
    OpenSessionParams p;
    p.host = server.Host();
    p.path = server.ScriptPath();
    CommSession session(p, false);
    session.SetSessionKey(QStringLiteral("0123456789abcdef"));
    const RequestText text = RequestText(QStringLiteral("echo")).Add(QStringLiteral("id"), 4711);
    for (auto _ : state) {
        // Clearing the log between passes keeps it from growing by 1000 requests each time, and
        // the pause keeps the clearing out of the result.
        state.PauseTiming();
        server.ClearLog();
        state.ResumeTiming();
        for (int i = 0; i < kRequests; ++i) {
            const CommRequest r = session.ExecuteRequest(text, QByteArray(), nullptr, true);
            if (r.GetStatus() != 1) state.SkipWithError("request failed");
        }
    }
    // The reported time is for a whole pass of 1000 requests, so 50 ms means 50 µs a request; the
    // item rate is already per request.
    state.SetItemsProcessed(state.iterations() * kRequests);
}
// Much of a request is spent waiting for the server, which uses no processor time in this thread,
// so rates are taken from elapsed time.
BENCHMARK(BM_SessionSmallRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl may deliver one reply in several pieces, hence the appending. Returning anything but the
// full byte count would make it abort the transfer.
size_t Append(char* data, size_t size, size_t n, void* target)
{
    static_cast<std::string*>(target)->append(data, size * n);
    return size * n;
}

void BM_BareCurlSmallRequests(benchmark::State& state)
{
    TestServer::FakeServer& server = Server();
    const std::string url = server.Url().toStdString();
    // Written out by hand to carry the action, id and key that the session benchmark sets; a
    // change to one has to be made in the other for the times to stay comparable.
    const std::string body = "action=echo\nid=4711\nuserkey=0123456789abcdef";
    CURL* h = curl_easy_init();
    std::string reply;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
    // A header name with nothing after the colon tells libcurl not to send that header at all.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    // libcurl keeps only the pointer to the body, so the string must stay alive and unchanged
    // until the last request is done.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        server.ClearLog();
        state.ResumeTiming();
        for (int i = 0; i < kRequests; ++i) {
            // The callback only appends, so without this the check below would keep seeing the
            // first reply's status.
            reply.clear();
            if (curl_easy_perform(h) != CURLE_OK || reply.rfind("status=1", 0) != 0)
                state.SkipWithError("request failed");
        }
    }
    // The handle refers to this list during every transfer, so it is freed only after the loop.
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_BareCurlSmallRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

// Text that packs about as well as the XML documents the client sends.
const QByteArray& TenMegabytes()
{
    static const QByteArray data = [] {
        static const char* words[] = {"<row>",    "</row>",  "<id>",    "</id>",      "document", "folder", "status",
                                      "template", "Новости", "publish", "2024-05-01", "name",     "value",  "\n"};
        // The fixed seed gives the same bytes on every run, so packed sizes and times can be
        // compared.
        std::mt19937 rng(7);
        QByteArray out;
        // The spare 64 bytes cover the last round's overshoot: a word of at most 14 bytes in
        // UTF-8, three digits and a space make 18, so the buffer never has to grow.
        out.reserve(10 * 1024 * 1024 + 64);
        while (out.size() < 10 * 1024 * 1024) {
            out += words[rng() % (sizeof words / sizeof *words)];
            out += QByteArray::number(int(rng() % 1000));
            out += ' ';
        }
        out.truncate(10 * 1024 * 1024);
        return out;
    }();
    return data;
}

void BM_Pack10MB(benchmark::State& state)
{
    // Fetched before the loop, so generating the text on first use is not timed.
    const QByteArray& raw = TenMegabytes();
    qsizetype packedSize = 0;
    for (auto _ : state) {
        const QByteArray packed = CommPacking::Pack(raw);
        packedSize = packed.size();
        benchmark::DoNotOptimize(packed.constData());
    }
    state.SetBytesProcessed(state.iterations() * raw.size());
    state.counters["packed_MB"] = double(packedSize) / (1024 * 1024);
}
BENCHMARK(BM_Pack10MB)->Unit(benchmark::kMillisecond);

void BM_Unpack10MB(benchmark::State& state)
{
    const QByteArray& raw = TenMegabytes();
    // Packed once up front, so the loop times unpacking alone.
    const QByteArray packed = CommPacking::Pack(raw);
    for (auto _ : state) {
        const QByteArray out = CommPacking::Unpack(packed, raw.size());
        if (out.size() != raw.size()) state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.constData());
    }
    // Counts unpacked bytes, as the packing benchmark does, so the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * raw.size());
}
BENCHMARK(BM_Unpack10MB)->Unit(benchmark::kMillisecond);

}  // namespace
