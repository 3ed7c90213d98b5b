// The grid template's texts on their own: what the server answers, read;
// the whole template, written; and the field name of an expression.
#include "Main/lists/GridTemplate.h"
#include "tests/Main/lists/GridTemplateFixture.h"
#include "xml/XmlElement.h"
#include <gtest/gtest.h>

namespace {

TEST(GridTemplateText, ReadAndWrittenUnchangedGivesTheFixture)
{
    const GridTemplateData grid = GridTemplate::Read(GridFixture::kAnswered);
    ASSERT_EQ(grid.columns.size(), 6u);
    ASSERT_EQ(grid.filters.size(), 2u);
    EXPECT_EQ(grid.filters[1].data, QStringLiteral("_status=1 && x<2"));
    EXPECT_EQ(grid.filterScript, QStringLiteral("<b>f</b>"));
    EXPECT_EQ(GridTemplate::Write(grid, QStringLiteral("Prices"), 104), GridFixture::Written(104));
    EXPECT_EQ(GridTemplate::Write(grid, QStringLiteral("Prices"), 105), GridFixture::Written(105));
    // What was written reads back as the same template.
    const XmlElement written(GridFixture::Written(105));
    XmlElement header = *written.Find(QStringLiteral("header"));
    const GridTemplateData again = GridTemplate::Read(header.ToString());
    EXPECT_EQ(again.columns, grid.columns);
    EXPECT_EQ(again.filters, grid.filters);
    EXPECT_EQ(again.filterScript, grid.filterScript);
}

TEST(GridTemplateText, ColumnsReadAsTheServerMeansThem)
{
    const GridTemplateData grid = GridTemplate::Read(GridFixture::kAnswered);
    struct Case {
        int column;
        const char* predef;
        const char* type;
        const char* format;
        int allowEdit;
    };
    // clang-format off
    const Case cases[] = {
        {0, "_name",        "text",     "",                     0},  // readonly 1
        {1, "custom",       "number",   "%.2f",                 1},  // no predef, readonly 0
        {2, "_create_time", "datetime", "%dd.%mm.%yy %hh:%ii",  0},  // no readonly
        {3, "custom",       "select",   "1:Draft\n2:Published", 0},  // "fill" beside "script" is not its format
        {4, "custom",       "checkbox", "",                     1},
        {5, "custom",       "image",    "",                     0},  // readonly 2
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const TemplateColumn& col = grid.columns[size_t(c.column)];
        EXPECT_EQ(col.predef, QString::fromUtf8(c.predef));
        EXPECT_EQ(col.type, QString::fromUtf8(c.type));
        EXPECT_EQ(col.format, QString::fromUtf8(c.format));
        EXPECT_EQ(col.allowEdit, c.allowEdit);
        EXPECT_EQ(col.customName, col.name);
        EXPECT_EQ(col.customData, col.data);
        EXPECT_EQ(col.customType, col.type);
        EXPECT_EQ(col.customFormat, col.format);
    }
}

TEST(GridTemplateText, AColumnWithoutDataOrPredefIsMarkedUnreadable)
{
    struct Case {
        const char* row;
        bool unreadable;
    };
    const Case cases[] = {
        {"<row><desc>A</desc><type>text</type></row>", true},
        {"<row><desc>A</desc><data></data></row>", false},
        {"<row><desc>A</desc><predef>_name</predef></row>", false},
        {"<row><desc>A</desc><data>&lt;#a#&gt;</data></row>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const GridTemplateData grid = GridTemplate::Read(QStringLiteral("<root>%1</root>").arg(QLatin1String(c.row)));
        ASSERT_EQ(grid.columns.size(), 1u);
        EXPECT_EQ(grid.columns[0].unreadable, c.unreadable);
    }
}

TEST(GridTemplateText, TheFormatGoesWhereTheTypeWantsIt)
{
    struct Case {
        const char* type;
        const char* tag;
    };
    // clang-format off
    const Case cases[] = {
        {"number",   "fill"},
        {"datetime", "dateformat"},
        {"select",   "script"},
        {"text",     "fill"},
        {"checkbox", "fill"},
        {"image",    "fill"},
        {"",         "fill"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        GridTemplateData grid;
        TemplateColumn col = GridTemplate::NewColumn(QStringLiteral("A"));
        col.type = QString::fromUtf8(c.type);
        col.format = QStringLiteral("F");
        grid.columns.push_back(col);
        XmlElement written(GridTemplate::Write(grid, QString(), 104));
        const XmlElement* row = written.Child(QStringLiteral("header")).Find(QStringLiteral("row"));
        ASSERT_NE(row, nullptr);
        int tags = 0;
        for (const char* tag : {"fill", "dateformat", "script"}) tags += row->HasChild(QString::fromUtf8(tag)) ? 1 : 0;
        EXPECT_EQ(tags, 1) << "one place for the format";
        ASSERT_NE(row->Find(QString::fromUtf8(c.tag)), nullptr);
        EXPECT_EQ(row->Find(QString::fromUtf8(c.tag))->text, QStringLiteral("F"));
    }
}

TEST(GridTemplateText, FieldNameOfAnExpression)
{
    struct Case {
        const char* expression;
        const char* field;
    };
    // clang-format off
    const Case cases[] = {
        {"<#_name#>",         "_name"},
        {"  <#price#>\t",     "price"},   // blanks around are trimmed
        {"<# _name#>",        ""},        // a blank inside is no field
        {"<#_name #>",        ""},
        {"<#a-b>c_9#>",       "a-b>c_9"},
        {"<#a.b#>",           ""},
        {"<#a#> <#b#>",       ""},
        {"x<#a#>",            ""},
        {"<#a#",              ""},
        {"<#>",               ""},        // the delimiters overlap
        {"<##>",              ""},
        {"",                  ""},
        {"<#größe#>",         ""},        // letters A-Z and a-z only
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(GridTemplate::FieldName(QString::fromUtf8(c.expression)), QString::fromUtf8(c.field));
    }
}

TEST(GridTemplateText, UnreadableAndEmptyAnswersGiveAnEmptyTemplate)
{
    for (const char* text : {"", "not xml", "<root>", "<root></root>", "<root><other>x</other></root>"}) {
        SCOPED_TRACE(text);
        const GridTemplateData grid = GridTemplate::Read(QString::fromUtf8(text));
        EXPECT_TRUE(grid.columns.empty());
        EXPECT_TRUE(grid.filters.empty());
        EXPECT_TRUE(grid.filterScript.isEmpty());
    }
    // An empty template still writes every part, and the name escaped.
    EXPECT_EQ(GridTemplate::Write({}, QStringLiteral("a<b"), 105),
              QStringLiteral("<root><header><filters></filters><filter></filter></header><data><row>"
                             "<_id>&lt;#_id#&gt;</_id><_type>&lt;#_type#&gt;</_type><_image>&lt;#_image#&gt;</_image>"
                             "</row></data><name>a&lt;b</name></root>"));
}

}  // namespace
