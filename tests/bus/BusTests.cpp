#include "tests/bus/BusFixture.h"
#include <cstring>

namespace {
constexpr BusHandle Mod(std::uint32_t n) { return BusHandle(n) << 32; }

TEST(DataStructTest, InitKeepsCommandBytesAndResetsTheRest)
{
    DataStruct d;
    std::memset(static_cast<void*>(&d), 0xAB, sizeof d);  // garbage everywhere, including past the name's terminator
    d.SetCommand(u"GetConfigValue");
    unsigned char before[128];
    std::memcpy(before, d.command, 128);
    InitDataStruct(&d);
    EXPECT_EQ(0, std::memcmp(before, d.command, 128));
    EXPECT_EQ(d.handle, 0u);
    for (const DocumentKey* k : {&d.key, &d.secondKey}) {
        EXPECT_EQ(k->id, 0);
        EXPECT_EQ(k->source, -1);
        EXPECT_EQ(k->extra, 0);
        EXPECT_EQ(k->id2, 0);
        EXPECT_EQ(k->source2, -1);
        EXPECT_EQ(k->extra2, 0);
    }
    EXPECT_EQ(d.value, 0);
    EXPECT_EQ(d.value2, 0);
    EXPECT_EQ(d.context, 0);
    EXPECT_EQ(d.payload, nullptr);
}

TEST(DataStructTest, CommandNamesAreBoundedAndComparedInFull)
{
    struct Case {
        QString set;
        QString ask;
        bool same;
    };
    // clang-format off
    const Case cases[] = {
        {"Init", "Init", true},
        {"Init", "init", false},        // case-sensitive
        {"Init", "Ini", false},         // no prefix match
        {"Ini", "Init", false},
        {"", "", true},
        {QString(70, 'x'), QString(63, 'x'), true},  // bounded copy keeps 63 units and the terminator
        {QString(70, 'x'), QString(70, 'x'), false},
    };
    // clang-format on
    for (const auto& c : cases) {
        DataStruct d = MakeCommand(c.set);
        EXPECT_EQ(d.Is(c.ask), c.same) << c.set.toStdString() << " vs " << c.ask.toStdString();
        EXPECT_EQ(d.command[63], 0);
    }
    EXPECT_EQ(MakeCommand(u"OpenSession").Command(), "OpenSession");
}

TEST_F(FreshBus, FirstRegistrationsGetModuleNumbersInOrder)
{
    CountingListener sys, mainMod;
    EXPECT_EQ(Reg("System", &sys), Mod(1));
    EXPECT_EQ(Reg("Main", &mainMod), Mod(2));
    EXPECT_EQ(Find("System"), Mod(1));
    EXPECT_EQ(Find("Main"), Mod(2));
}

TEST_F(FreshBus, RegisterRules)
{
    CountingListener first, second;
    EXPECT_EQ(Reg("", &first), 0u);
    EXPECT_EQ(HostBus::BusHandlesInUse(), 0u);
    EXPECT_EQ(Find(""), 0u);

    EXPECT_EQ(Find("Grid"), 0u);  // a plain lookup adds nothing
    EXPECT_EQ(HostBus::BusHandlesInUse(), 0u);
    const BusHandle h = Reg("Grid", &first);
    EXPECT_EQ(h, Mod(1));

    // A second registration keeps the first handle and the first listener.
    EXPECT_EQ(Reg("Grid", &second), h);
    DataStruct d = MakeCommand(u"Ping");
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 1);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(Find("grid"), 0u);  // names are case-sensitive
}

TEST_F(FreshBus, SendWithoutListenerReturnsZeroAndAddsNothing)
{
    CountingListener l;
    const BusHandle h = Reg("Main", &l);
    const size_t inUse = HostBus::BusHandlesInUse();
    DataStruct d = MakeCommand(u"Ping");
    for (BusHandle target : {BusHandle(0), Mod(77), Mod(77) | 5u}) {
        EXPECT_EQ(HostBus::BusSend(target, &d, nullptr), 0);
    }
    EXPECT_EQ(HostBus::BusHandlesInUse(), inUse);
    EXPECT_EQ(l.calls, 0);

    HostBus::BusClearTables();
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 0);
    EXPECT_EQ(Find("Main"), 0u);
    EXPECT_EQ(l.calls, 0);
}

TEST_F(FreshBus, SendReachesModuleListenerWithTheHandleAsSent)
{
    CountingListener l(7);
    const BusHandle h = Reg("Main", &l);
    const BusHandle sub = HostBus::BusAllocateHandle(h);
    DataStruct d = MakeCommand(u"SelectItem");
    EXPECT_EQ(HostBus::BusSend(sub, &d, nullptr), 7);
    EXPECT_EQ(l.lastHandle, sub);
    EXPECT_EQ(l.lastCommand, "SelectItem");

    // The sub-handle's object is gone: the module still gets the command.
    HostBus::BusReleaseHandle(sub);
    EXPECT_EQ(HostBus::BusSend(sub, &d, nullptr), 7);
    EXPECT_EQ(l.calls, 2);
}

TEST_F(FreshBus, AllocationFollowsOneSharedCounter)
{
    CountingListener l;
    const BusHandle sys = Reg("System", &l);              // 1
    const BusHandle m = Reg("Main", &l);                  // 2
    const BusHandle sub = HostBus::BusAllocateHandle(m);  // 3 under module 2
    EXPECT_EQ(sub, Mod(2) | 3u);
    EXPECT_NE(sub, m);
    const BusHandle sibling = HostBus::BusAllocateHandle(sub);  // a sub-handle's child is a sibling
    EXPECT_EQ(BusHigh(sibling), 2u);
    EXPECT_EQ(BusLow(sibling), 4u);
    EXPECT_EQ(Reg("Grid", &l), Mod(5));  // module numbers interleave with sub-handles
    (void)sys;

    // A released number is not handed out again before the counter wraps.
    HostBus::BusReleaseHandle(sub);
    const BusHandle next = HostBus::BusAllocateHandle(m);
    EXPECT_EQ(BusLow(next), 6u);
    HostBus::BusReleaseHandle(BusHandle(0xDEAD) << 32);  // unknown: nothing happens
}

TEST_F(FreshBus, ReleasingAModuleHandleDoesNotUnregisterIt)
{
    CountingListener l;
    const BusHandle h = Reg("Main", &l);
    HostBus::BusReleaseHandle(h);
    EXPECT_EQ(Find("Main"), h);
    DataStruct d = MakeCommand(u"Ping");
    EXPECT_EQ(HostBus::BusSend(h, &d, nullptr), 1);
}

TEST_F(FreshBus, CounterWrapsAndSkipsInvalidAndUsedNumbers)
{
    CountingListener l;
    const BusHandle m = Reg("Main", &l);                       // module 1
    const BusHandle firstSub = HostBus::BusAllocateHandle(m);  // 1:2
    ASSERT_EQ(firstSub, Mod(1) | 2u);

    // Near the top: 0xFFFFFFFF under module 0xFFFFFFFF would be all ones.
    HostBus::BusSetCounter(0xFFFFFFFEu);
    EXPECT_EQ(HostBus::BusAllocateHandle(m), Mod(1) | 0xFFFFFFFFu);
    // Wraps to 1 (module 1's own handle is a different value: low half 0), then 2 is in use.
    EXPECT_EQ(HostBus::BusAllocateHandle(m), Mod(1) | 1u);
    EXPECT_EQ(HostBus::BusAllocateHandle(m), Mod(1) | 3u);

    // Module handles: counter at 0xFFFFFFFE gives module 0xFFFFFFFF, low half 0 — allowed.
    HostBus::BusSetCounter(0xFFFFFFFEu);
    EXPECT_EQ(HostBus::BusAllocateHandle(0), Mod(0xFFFFFFFFu));
    // Sub-handle 0xFFFFFFFF under that module would be all ones and is skipped.
    HostBus::BusSetCounter(0xFFFFFFFEu);
    EXPECT_EQ(HostBus::BusAllocateHandle(Mod(0xFFFFFFFFu)), Mod(0xFFFFFFFFu) | 1u);
}

TEST_F(FreshBus, ClearingKeepsTheCounter)
{
    CountingListener l;
    Reg("System", &l);
    Reg("Main", &l);
    HostBus::BusClearTables();
    EXPECT_EQ(Reg("System", &l), Mod(3));  // reload registers with new numbers
}
}  // namespace
