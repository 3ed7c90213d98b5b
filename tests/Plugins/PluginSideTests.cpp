// The plug-in side of the plug-in exports: command names, the master values
// and the one way back into Main.
#include "bus/PluginSide.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Main as the plug-in sees it: records every call and answers text (with a
// data block too, which the plug-in must free with the record).
struct MasterCall {
    int hostId;
    int number;
    QString command;
    QString text;
    // True when Main was handed an answer record without text, length, data block or window, and a
    // request record without a data block.
    bool answerWasEmpty;
};
// The master is a plain function pointer with no room for a context argument, so what it saw and
// what it shall answer stand in globals that SetUp clears.
std::vector<MasterCall> g_calls;
QString g_answer;
int g_result = 1;

int RecordingMaster(int hostId, int number, PluginDataStruct* in, PluginDataStruct* out)
{
    // Recorded before the answer is written below; afterwards the out record would no longer look
    // empty.
    g_calls.push_back({hostId, number, in->Command(), in->GetText(),
                       !out->text && out->textLength == 0 && !out->data && !out->hwnd && !in->data});
    out->SetText(g_answer);
    out->data = std::malloc(16);
    out->dataLength = 16;
    return g_result;
}

class PluginSideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The master pointer is kept inside PluginSide and outlives a test, so it is taken away
        // both before and after each one.
        PluginSide::SetMasterPointer(nullptr, 0, 0);
        g_calls.clear();
        g_answer.clear();
        g_result = 1;
    }
    void TearDown() override { PluginSide::SetMasterPointer(nullptr, 0, 0); }
};

// Fills the record by hand instead of through Prepare, so that all 64 units can be used. The
// zeroed rest ends a shorter name; a name of 64 units or more leaves no end mark at all.
PluginDataStruct Named(const std::u16string& units)
{
    PluginDataStruct r;
    std::memset(static_cast<void*>(&r), 0, sizeof(r));
    std::memcpy(r.command, units.data(), std::min<size_t>(units.size(), 64) * sizeof(char16_t));
    return r;
}

TEST_F(PluginSideTest, CommandNamesMatchExactlyOverAtMost64Units)
{
    const std::u16string full64(64, u'A');
    struct Row {
        const char* label;
        std::u16string command;  // as it stands in the record (cut at 64 units)
        std::u16string name;
        bool matches;
    };
    // clang-format off
    const Row rows[] = {
        {"same",                   u"GetName",        u"GetName",        true},
        {"other case",             u"getname",        u"GetName",        false},
        {"longer command",         u"GetNameX",       u"GetName",        false},
        {"shorter command",        u"GetNam",         u"GetName",        false},
        {"empty command",          u"",               u"GetName",        false},
        {"64 units, no end mark",  full64,            full64,            true},
        {"64 units against 63",    full64,            full64.substr(1),  false},
        {"name past the record",   full64,            full64 + u"B",     true},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // The comparison stops at the record's 64 units. That is why 64 units match a name of 65
        // (its last unit is never compared), while 64 against 63 differ within that range.
        EXPECT_EQ(PluginSide::CommandIs(Named(r.command), r.name), r.matches);
    }
}

TEST_F(PluginSideTest, NothingGoesToMainBeforeSetMasterPointer)
{
    PluginDataStruct in;
    PluginDataStruct out;
    in.Prepare(QStringLiteral("ExecuteScript"));
    out.Prepare(QString());
    // Without a master the call gives 0 and leaves the answer record as Prepare made it, so a
    // caller finds no text there instead of an old one.
    EXPECT_EQ(PluginSide::CallMaster(&in, &out), 0);
    EXPECT_EQ(PluginSide::MasterCommand(QStringLiteral("ExecuteScript"), QStringLiteral("<x/>")), QString());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(out.text, nullptr);
}

TEST_F(PluginSideTest, AMasterCommandCarriesNameAndTextAndALaterSetMasterPointerReplacesAllThree)
{
    EXPECT_EQ(PluginSide::SetMasterPointer(&RecordingMaster, 7, 2), 1);
    g_answer = QStringLiteral("<root>answer</root>");
    // MasterCommand builds and frees both records itself; the caller only sees the answer's text.
    EXPECT_EQ(PluginSide::MasterCommand(QStringLiteral("RequestServerPlugin"), QStringLiteral("<root>q</root>")),
              g_answer);

    EXPECT_EQ(PluginSide::SetMasterPointer(&RecordingMaster, 9, 4), 1);
    g_result = 0;  // Main's result is not read: the text decides
    g_answer.clear();
    EXPECT_EQ(PluginSide::MasterCommand(QStringLiteral("ExecuteScript"), QString()), QString());

    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].hostId, 7);
    EXPECT_EQ(g_calls[0].number, 2);
    EXPECT_EQ(g_calls[0].command, QStringLiteral("RequestServerPlugin"));
    EXPECT_EQ(g_calls[0].text, QStringLiteral("<root>q</root>"));
    EXPECT_EQ(g_calls[1].hostId, 9);
    EXPECT_EQ(g_calls[1].number, 4);
    EXPECT_EQ(g_calls[1].text, QString());
    for (const MasterCall& c : g_calls) EXPECT_TRUE(c.answerWasEmpty) << "Main gets a cleared answer record";

    // Taking the master away stops the calls again.
    EXPECT_EQ(PluginSide::SetMasterPointer(nullptr, 1, 1), 0);
    // The ids 1 and 1 given with the null pointer do not matter: the pointer alone decides whether
    // a call goes out, so the count stays at the two calls from before.
    PluginSide::MasterCommand(QStringLiteral("ExecuteScript"), QStringLiteral("x"));
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(PluginSideTest, ACommandNameLongerThanTheRecordIsCutAt64Units)
{
    PluginSide::SetMasterPointer(&RecordingMaster, 1, 1);
    // Six units more than the record holds: the first 64 arrive, the last six are dropped without
    // an error.
    const QString longName(70, u'n');
    PluginSide::MasterCommand(longName, QString());
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].command, longName.left(64));
}

TEST_F(PluginSideTest, RequestTextsAreReadAsXmlAndAnythingElseIsAnEmptyElement)
{
    struct Row {
        const char* text;
        const char* name;  // of the element read
        // Direct child elements only: the first row has "id" and "filter", and the text 5 inside
        // "id" does not count.
        int children;
    };
    // clang-format off
    const Row rows[] = {
        {"<root><id>5</id><filter/></root>", "root", 2},
        {"<grid><script>x</script></grid>",  "grid", 1},
        {"",                                  "",     0},
        {"plain words",                       "",     0},
        {"yes",                               "",     0},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        PluginDataStruct in;
        in.Prepare(QStringLiteral("GetDirectoryList"));
        in.SetText(QString::fromUtf8(r.text));
        const XmlElement e = PluginSide::RequestElement(in);
        EXPECT_EQ(e.name, QString::fromLatin1(r.name));
        EXPECT_EQ(e.ChildCount(), r.children);
        if (e.name.isEmpty()) {
            // A text that is no XML still gives an element that can be searched; a lookup in it
            // finds nothing.
            EXPECT_EQ(e.Find(QStringLiteral("id")), nullptr);
        }
        // The buffer SetText made is released by hand, as each row uses a fresh record.
        in.FreeBuffers();
    }
}

TEST_F(PluginSideTest, NumbersAreReadFromTheirLeadingDigits)
{
    struct Row {
        const char* text;
        int value;
    };
    // clang-format off
    const Row rows[] = {
        {"17", 17}, {"  -5x", -5}, {"+3", 3}, {"\t42", 42}, {"4 2", 4}, {"- 4", 0},
        {"abc", 0}, {"", 0}, {"0017", 17},
        {"2147483647", INT_MAX}, {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // White space and one sign may come first, then digits up to the first other character: "4
        // 2" gives 4. A sign must touch its digits, so "- 4" gives 0. Leading zeros do not mean
        // octal, and a number out of range stops at the nearest int limit instead of wrapping
        // round.
        EXPECT_EQ(PluginSide::LeadingInt(QString::fromUtf8(r.text)), r.value);
    }
}

}  // namespace
