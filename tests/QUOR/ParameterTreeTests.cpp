// The command line as the parameter tree, including "quor:" links.
#include "QUOR/ParameterTree.h"
#include <gtest/gtest.h>

namespace {
struct ArgsCase {
    const char* name;
    QStringList args;  // after the program name
    const char* tree;
};
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class ParameterTreeTable : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(ParameterTreeTable, SerialisesAsExpected)
{
    const ArgsCase& c = GetParam();
    const XmlElement tree = ParameterTree::Build(QStringList{QStringLiteral("/opt/quor/QUOR")} + c.args);
    EXPECT_EQ(tree.ToString().toStdString(), c.tree);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParameterTreeTable,
    ::testing::Values(
        ArgsCase{"NoArgument", {}, "<root></root>"},
        ArgsCase{"PlainThenLink",
                 {"a", "quor://h/p"},
                 "<root><param>a</param><quor><host>h</host><login></login><value>p</value></quor></root>"},
        ArgsCase{"LoginBeforeHost",
                 {"quor://user@h/p"},
                 "<root><quor><host>h</host><login>user</login><value>p</value></quor></root>"},
        // With nothing after the host there is no host: the host text is a path segment.
        ArgsCase{"HostWithoutSlash", {"quor://h"}, "<root><quor><value>h</value></quor></root>"},
        ArgsCase{"OtherLetterCase", {"QUOR://h/p"}, "<root><param>QUOR://h/p</param></root>"},
        // A repeated name keeps its first position and takes the last value.
        ArgsCase{"RepeatedName",
                 {"quor://h/id=1/x/id=42"},
                 "<root><quor><host>h</host><login></login><id>42</id><value>x</value></quor></root>"},
        ArgsCase{"PathSegments",
                 {"quor://server1/news/id=42/latest"},
                 "<root><quor><host>server1</host><login></login><value>news</value><id>42</id>"
                 "<value>latest</value></quor></root>"},
        ArgsCase{"EmptySegmentsSkipped",
                 {"quor://h//a///b/"},
                 "<root><quor><host>h</host><login></login><value>a</value><value>b</value></quor></root>"},
        ArgsCase{"NoDoubleSlash", {"quor:h/p"}, "<root><quor></quor></root>"},
        // "@" at the very start is not a login separator.
        ArgsCase{
            "AtFirst", {"quor://@h/p"}, "<root><quor><host>@h</host><login></login><value>p</value></quor></root>"},
        // Nothing is unescaped: the text stays what was typed.
        ArgsCase{"NoDecoding",
                 {"quor://h/a%20b/n=%2F"},
                 "<root><quor><host>h</host><login></login><value>a%20b</value><n>%2F</n></quor></root>"}),
    [](const ::testing::TestParamInfo<ArgsCase>& i) { return std::string(i.param.name); });
}  // namespace
