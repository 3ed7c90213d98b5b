// Sends from many threads while other threads allocate and release
// sub-handles. The ThreadSanitizer build runs this program to show that the
// unlocked send path never races with handle allocation.
#include "tests/bus/BusFixture.h"
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {
// Receivers run on the senders' threads, so this one only counts atomically.
struct AtomicListener : ListenCom {
    int OnBusCommand(BusHandle, const DataStruct*, void*) override
    {
        ++calls;
        return 1;
    }
    std::atomic<long> calls{0};
};

TEST_F(FreshBus, SendsRaceFreeWithAllocation)
{
    AtomicListener l;
    const BusHandle h = Reg("Main", &l);
    constexpr int kSenders = 8, kAllocators = 3, kSends = 20000, kAllocs = 5000;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    std::atomic<long> handled{0};
    for (int t = 0; t < kSenders; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            DataStruct d = MakeCommand(u"Ping");
            d.value = t;
            for (int i = 0; i < kSends; ++i) handled += HostBus::BusSend(h | BusHandle(i % 17 + 1), &d, nullptr);
            // A module that does not exist, and a name lookup, are lock-free too.
            for (int i = 0; i < 100; ++i) {
                EXPECT_EQ(HostBus::BusSend(BusHandle(99) << 32, &d, nullptr), 0);
                EXPECT_EQ(Find("Main"), h);
            }
        });
    std::vector<std::vector<BusHandle>> got(kAllocators);
    for (int t = 0; t < kAllocators; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kAllocs; ++i) {
                const BusHandle s = HostBus::BusAllocateHandle(h);
                got[size_t(t)].push_back(s);
                if (i % 2) HostBus::BusReleaseHandle(s);
            }
        });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(handled.load(), long(kSenders) * kSends);
    EXPECT_EQ(l.calls.load(), long(kSenders) * kSends);

    // No handle was given out twice while held.
    std::set<BusHandle> all;
    for (auto& v : got)
        for (BusHandle s : v) {
            EXPECT_EQ(BusModuleOf(s), h);
            all.insert(s);
        }
    EXPECT_EQ(all.size(), size_t(kAllocators) * kAllocs);  // the counter never goes back
}
}  // namespace
