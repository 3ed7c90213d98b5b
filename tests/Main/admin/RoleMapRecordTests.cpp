// The role map record alone: the written text byte for byte, the loose
// reader over hostile texts, a round trip, the grid rows and choices the
// editor sends, and the checks made before a save.
#include "Main/model/admin/RoleMapRecord.h"
#include <gtest/gtest.h>
#include <limits>

using Main::RoleMapRecord;
using Main::RoleMapRow;
using Main::RoleMapRows;

namespace {
RoleMapRow Row(int from, int to, int role, const char* condition = "", const char* action = "")
{
    RoleMapRow r;
    r.fromStatus = from;
    r.toStatus = to;
    r.role = role;
    r.condition = QString::fromUtf8(condition);
    r.action = QString::fromUtf8(action);
    return r;
}

std::string Describe(const RoleMapRows& rows)
{
    std::string s;
    for (const RoleMapRow& r : rows)
        s += std::to_string(r.fromStatus) + ">" + std::to_string(r.toStatus) + "/" + std::to_string(r.role) + "[" +
             r.condition.toStdString() + "|" + r.action.toStdString() + "] ";
    return s;
}
}  // namespace

TEST(RoleMapRecord, WritesOneFromPerSourceStatusAscendingWithItsRowsInTableOrder)
{
    const RoleMapRecord map{QStringLiteral("M"), {Row(2, 3, 7, "c"), Row(1, 2, 7), Row(2, 4, 8)}};
    EXPECT_EQ(Main::WriteRoleMap(map).toStdString(),
              "<root><_name>M</_name><states>"
              "<from status=\"1\"><to status=\"2\" role=\"7\"><condition></condition><action></action></to></from>"
              "<from status=\"2\"><to status=\"3\" role=\"7\"><condition>c</condition><action></action></to>"
              "<to status=\"4\" role=\"8\"><condition></condition><action></action></to></from>"
              "</states></root>");
    // Source statuses are ordered as numbers, not as text; no rows gives empty states.
    EXPECT_EQ(Main::WriteRoleMap({QStringLiteral("N"), {Row(10, 1, 1), Row(9, 1, 1), Row(-1, 1, 1)}}).toStdString(),
              "<root><_name>N</_name><states>"
              "<from status=\"-1\"><to status=\"1\" role=\"1\"><condition></condition><action></action></to></from>"
              "<from status=\"9\"><to status=\"1\" role=\"1\"><condition></condition><action></action></to></from>"
              "<from status=\"10\"><to status=\"1\" role=\"1\"><condition></condition><action></action></to></from>"
              "</states></root>");
    EXPECT_EQ(Main::WriteRoleMap({}).toStdString(), "<root><_name></_name><states></states></root>");
}

TEST(RoleMapRecord, ScriptsAndNamesSurviveARoundTripGroupedBySource)
{
    const RoleMapRecord map{
        QStringLiteral("A & <B>"),
        {Row(5, 6, 1, "<if x='1'>&amp;</if>", "a\r\nb"), Row(3, 4, 2), Row(5, 3, 2, " ", "\t"), Row(3, 5, 1)}};
    const auto read = Main::ReadRoleMap(Main::WriteRoleMap(map));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, map.name);
    // Reopened: grouped by source status in ascending order, table order within one.
    const RoleMapRows expected{map.rows[1], map.rows[3], map.rows[0], map.rows[2]};
    EXPECT_EQ(Describe(read->rows), Describe(expected));
    EXPECT_EQ(read->rows, expected);
}

TEST(RoleMapRecord, TheReaderTakesAnyNamesAndReadsWhatIsMissingOrBrokenAsZero)
{
    struct Case {
        const char* text;
        const char* name;
        std::string rows;
        size_t kept;  // rows with a 0 among source, target and group
    };
    // clang-format off
    const Case cases[] = {
        {"<root><_name>X</_name><states><a status=\"3\"><b status=\"4\" role=\"5\"><condition>c</condition>"
         "<action>d</action></b></a></states></root>", "X", "3>4/5[c|d] ", 0},
        // Other names at the top too; the order of children does not matter.
        {"<map><states><from status='1'><to role='2' status='3'/></from></states><_name>Y</_name></map>", "Y",
         "1>3/2[|] ", 0},
        // Absent, empty, non-numeric, signed, spaced and too large numbers.
        {"<root><states><from><to status=\"x\" role=\"\"/></from><from status=\" 7z\">"
         "<to status=\"-2\" role=\"9\"/><to status=\"-2\" role=\"99999999999\"/></from></states></root>", "",
         "7>-2/9[|] ", 2},
        // A "from" without rows gives none; no "states" gives no rows.
        {"<root><_name>Z</_name><states><from status=\"1\"/></states></root>", "Z", "", 0},
        {"<root><_name>W</_name></root>", "W", "", 0},
        // Only the first "_name", "condition" and "action" count.
        {"<root><_name>1</_name><_name>2</_name><states><f status=\"1\"><t status=\"2\" role=\"3\">"
         "<condition>a</condition><condition>b</condition></t></f></states></root>", "1", "1>2/3[a|] ", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = Main::ReadRoleMap(QString::fromUtf8(c.text));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name.toStdString(), c.name);
        EXPECT_EQ(Describe(read->rows), c.rows);
        EXPECT_EQ(read->kept.size(), c.kept);
    }
}

// A row the editor does not show goes back exactly as it was read, in its
// own source element, whatever the rows shown around it became.
TEST(RoleMapRecord, KeptRowsAreWrittenBackAsTheyCame)
{
    const std::string hidden =
        "<to status=\"1060\" role=\"0\" note=\"x\"><condition>&lt;#a#&gt;</condition><action></action>"
        "<extra>1</extra></to>";
    struct Case {
        const char* what;
        std::string stored;
        RoleMapRows shown;  // the rows after the edit
        std::string written;
    };
    const std::string empty = "<condition></condition><action></action>";
    // clang-format off
    const Case cases[] = {
        {"beside a shown row of its source: after it",
         "<root><_name>M</_name><states><from status=\"1061\">" + hidden +
         "<to status=\"1060\" role=\"11\">" + empty + "</to></from></states></root>",
         {Row(1061, 1060, 12)},
         "<root><_name>M</_name><states><from status=\"1061\"><to status=\"1060\" role=\"12\">" + empty +
         "</to>" + hidden + "</from></states></root>"},
        {"its source's shown rows all deleted",
         "<root><_name>M</_name><states><from status=\"1061\"><to status=\"1060\" role=\"11\">" + empty +
         "</to>" + hidden + "</from></states></root>",
         {},
         "<root><_name>M</_name><states><from status=\"1061\">" + hidden + "</from></states></root>"},
        {"a source of 0, first by number",
         "<root><_name>M</_name><states><from status=\"5\"><to status=\"6\" role=\"1\">" + empty +
         "</to></from><from status=\"0\">" + hidden + "</from></states></root>",
         {Row(5, 6, 1)},
         "<root><_name>M</_name><states><from status=\"0\">" + hidden + "</from><from status=\"5\">"
         "<to status=\"6\" role=\"1\">" + empty + "</to></from></states></root>"},
        {"a source element with more than its number keeps it",
         "<root><_name>M</_name><states><state status=\"5\" kind=\"old\">" + hidden + "</state></states></root>",
         {Row(5, 6, 1)},
         "<root><_name>M</_name><states><from status=\"5\"><to status=\"6\" role=\"1\">" + empty +
         "</to></from><state status=\"5\" kind=\"old\">" + hidden + "</state></states></root>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = Main::ReadRoleMap(QString::fromStdString(c.stored));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->kept.size(), 1u);
        read->rows = c.shown;
        EXPECT_EQ(Main::WriteRoleMap(*read).toStdString(), c.written);
    }
}

TEST(RoleMapRecord, ATextThatIsNoRecordReadsAsNothing)
{
    for (const char* text : {"", "not xml", "<", "<root", "</root>"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Main::ReadRoleMap(QString::fromUtf8(text)));
    }
    // A big record still reads whole.
    QString big = QStringLiteral("<root><states><from status=\"1\">");
    for (int i = 0; i < 20000; ++i) big += QStringLiteral("<to status=\"%1\" role=\"2\"/>").arg(i + 2);
    big += QStringLiteral("</from></states></root>");
    const auto read = Main::ReadRoleMap(big);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->rows.size(), 20000u);
    EXPECT_EQ(read->rows.back().toStatus, 20001);
}

TEST(RoleMapRecord, ARowIsCompleteOnlyWithSourceTargetAndGroup)
{
    EXPECT_EQ(Main::FirstIncompleteRow({}), -1);
    EXPECT_EQ(Main::FirstIncompleteRow({Row(1, 2, 3), Row(-1, -2, -3)}), -1);
    EXPECT_EQ(Main::FirstIncompleteRow({Row(1, 2, 3), Row(1, 2, 0), Row(0, 2, 3)}), 1);
    EXPECT_EQ(Main::FirstIncompleteRow({Row(1, 0, 3)}), 0);
    EXPECT_EQ(Main::FirstIncompleteRow({Row(1, 2, 3), Row(0, 0, 0)}), 1);
}

TEST(RoleMapRecord, OnlyBlanksTabsAndLineBreaksMakeABlankScript)
{
    struct Case {
        const char16_t* text;
        bool blank;
    };
    // clang-format off
    const Case cases[] = {
        {u"", true}, {u" \t\r\n  \n", true}, {u" x ", false}, {u"\u00a0", false}, {u"\v", false}, {u"\f", false},
        {u"0", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(Main::IsBlankScript(QString::fromUtf16(c.text)), c.blank);
    }
}

TEST(RoleMapRecord, GridRowsShowNamesByIdAndKeyEveryCellByItsRow)
{
    const IdNameList statuses{
        {0, QStringLiteral("(no status)")}, {1, QStringLiteral("Draft")}, {2, QStringLiteral("Published")}};
    const IdNameList groups{{0, QStringLiteral("(no group)")}, {7, QStringLiteral("Editors")}};
    const RoleMapRows rows{Row(1, 2, 7, "c", ""), Row(0, 0, 0, "", "a"), Row(9, 1, 8)};
    const auto grid = Main::RoleMapGridRows(rows, statuses, groups);
    ASSERT_EQ(grid.size(), 3u);
    struct Expect {
        const char* from;
        const char* role;
        const char* to;
        int values[5];
    };
    // clang-format off
    const Expect expected[] = {
        {"Draft",       "Editors",    "Published",   {1, 7, 2, 1, 0}},
        {"(no status)", "(no group)", "(no status)", {0, 0, 0, 0, 1}},
        {"",            "",           "Draft",       {9, 8, 1, 0, 0}},  // unknown ids: empty, id kept
    };
    // clang-format on
    for (size_t i = 0; i < grid.size(); ++i) {
        SCOPED_TRACE(i);
        const GridRow& row = grid[i];
        ASSERT_EQ(row.size(), 5u);
        EXPECT_EQ(row[0].text.toStdString(), expected[i].from);
        EXPECT_EQ(row[1].text.toStdString(), expected[i].role);
        EXPECT_EQ(row[2].text.toStdString(), expected[i].to);
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(row[size_t(c)].sortValue, expected[i].values[c]) << "column " << c;
            EXPECT_EQ(Main::RoleMapRowIndex(row[size_t(c)].key, 3), int(i));
            EXPECT_EQ(row[size_t(c)].background, kSystemColour);
            EXPECT_EQ(row[size_t(c)].imageIndex, 0);
        }
        EXPECT_TRUE(row[3].text.isEmpty() && row[4].text.isEmpty());
    }
}

TEST(RoleMapRecord, TheEmptyKeyAndKeysOutsideTheRowsNameNoRow)
{
    struct Case {
        int id, source, count, index;
    };
    // clang-format off
    const Case cases[] = {
        {0, -1, 3, -1},  // what the grid answers without a current row
        {1, -1, 3, 0}, {3, -1, 3, 2}, {4, -1, 3, -1}, {-5, -1, 3, -1}, {1, -1, 0, -1},
        {std::numeric_limits<int>::min(), -1, 3, -1}, {std::numeric_limits<int>::max(), -1, 3, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DocumentKey key;
        key.id = c.id;
        key.source = c.source;
        EXPECT_EQ(Main::RoleMapRowIndex(key, c.count), c.index);
    }
    EXPECT_TRUE(Main::RoleMapRowKey(-1).IsEmpty());
    EXPECT_FALSE(Main::RoleMapRowKey(0).IsEmpty());
}

TEST(RoleMapRecord, ColumnsAndChoicesOfTheGrid)
{
    const auto columns = Main::RoleMapColumns([](const QString& key) { return QStringLiteral("T:") + key; });
    ASSERT_EQ(columns.size(), 5u);
    struct Expect {
        const char* caption;
        int width, type, alignment;
    };
    // clang-format off
    const Expect expected[] = {
        {"T:role_grid_status_from", 194, kColumnChoice, kAlignLeft},
        {"T:role_grid_role", 193, kColumnChoice, kAlignLeft},
        {"T:role_grid_status_to", 194, kColumnChoice, kAlignLeft},
        {"T:role_grid_condition", 60, kColumnCheckBox, kAlignCentre},
        {"T:role_grid_action", 60, kColumnCheckBox, kAlignCentre},
    };
    // clang-format on
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns[i].caption.toStdString(), expected[i].caption);
        EXPECT_EQ(columns[i].width, expected[i].width);
        EXPECT_EQ(columns[i].type, expected[i].type);
        EXPECT_EQ(columns[i].alignment, expected[i].alignment);
        EXPECT_EQ(columns[i].readOnly, 0);
    }

    const IdNameList statuses{{0, QStringLiteral("none")}, {5, QStringLiteral("Five")}};
    const auto choices = Main::RoleMapChoices(statuses, {});
    ASSERT_EQ(choices.size(), 3u);
    for (int column : {0, 2}) {
        const auto& cells = choices.at(column);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[1].text, QStringLiteral("Five"));
        EXPECT_EQ(cells[1].sortValue, 5);
    }
    EXPECT_TRUE(choices.at(1).empty());  // no groups read: no choice at all
}

TEST(RoleMapRecord, GroupChoicesFollowTheEntryForNoGroup)
{
    const auto groups = Main::ReadGroupChoices(
        QStringLiteral("<root><row><_id>10</_id><_name>Editors</_name></row><g><_name>Odd</_name></g>"
                       "<row><_id>x</_id></row></root>"),
        QStringLiteral("none"));
    const IdNameList expected{
        {0, QStringLiteral("none")}, {10, QStringLiteral("Editors")}, {0, QStringLiteral("Odd")}, {0, QString()}};
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(Main::ReadGroupChoices(QStringLiteral("garbage"), QStringLiteral("none")),
              (IdNameList{{0, QStringLiteral("none")}}));
}
