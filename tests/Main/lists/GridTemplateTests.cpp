// The grid template's texts on their own: what the server answers, read;
// the whole template, written; and the field name of an expression.
#include "Main/model/lists/GridTemplate.h"
#include "tests/Main/lists/GridTemplateFixture.h"
#include "xml/XmlElement.h"
#include <QStringList>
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

// A row without "data" is never read as an empty expression: it would be
// written back empty and every list of the template would show it empty.
TEST(GridTemplateText, ARowWithoutDataTakesTheExpressionItIsFilledFrom)
{
    struct Case {
        const char* row;
        const char* data;
        const char* predef;
    };
    // clang-format off
    const Case cases[] = {
        {"<row><desc>A</desc><data></data></row>",                                     "",             "custom"},
        {"<row><desc>A</desc><data>&lt;#a#&gt;</data><fieldname>b</fieldname></row>", "<#a#>",        "custom"},
        {"<row><desc>A</desc><predef>_name</predef></row>",                            "<#_name#>",    "_name"},
        {"<row><desc>A</desc><predef>_sort</predef><fieldname>x</fieldname></row>",    "<#_sort#>",    "_sort"},
        {"<row><desc>A</desc><name>c</name><fieldname>price</fieldname></row>",        "<#price#>",    "custom"},
        {"<row><desc>A</desc><name>top</name><fieldname></fieldname></row>",           "<#top#>",      "custom"},
        {"<row><desc>A</desc><name>_id</name></row>",                                  "<#_id#>",      "custom"},
        {"<row><desc>A</desc><name>a b</name></row>",                                  "",             "custom"},
        {"<row><desc>A</desc><predef>_owner</predef><fieldname>o</fieldname></row>",   "<#o#>",        "_owner"},
        {"<row><desc>A</desc><type>text</type></row>",                                 "",             "custom"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const GridTemplateData grid = GridTemplate::Read(QStringLiteral("<root>%1</root>").arg(QLatin1String(c.row)));
        ASSERT_EQ(grid.columns.size(), 1u);
        EXPECT_EQ(grid.columns[0].data, QString::fromUtf8(c.data));
        EXPECT_EQ(grid.columns[0].customData, grid.columns[0].data);
        EXPECT_EQ(grid.columns[0].predef, QString::fromUtf8(c.predef));
    }
}

// What the editor does not edit ("align", "sort", "hidden" and whatever else
// a server keeps in a row) goes back with the row, after the editor's own
// children; what it edits is never doubled.
TEST(GridTemplateText, ARowsOtherChildrenAreWrittenBackAsTheyCame)
{
    const GridTemplateData grid = GridTemplate::Read(QStringLiteral(
        "<root><row><name>_id</name><align>right</align><fieldname>_id</fieldname><data>&lt;#_id#&gt;</data>"
        "<predef>_id</predef><desc>Id</desc><type>number</type><width>50</width><sort>desc</sort>"
        "<hidden>1</hidden><fill>%d</fill><script>x</script><dateformat>y</dateformat><readonly>1</readonly>"
        "<align_note>a&lt;b</align_note></row>"
        "<row><desc>Plain</desc><data></data></row></root>"));
    ASSERT_EQ(grid.columns.size(), 2u);
    using Kept = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(grid.columns[0].kept, (Kept{{QStringLiteral("align"), QStringLiteral("right")},
                                          {QStringLiteral("sort"), QStringLiteral("desc")},
                                          {QStringLiteral("hidden"), QStringLiteral("1")},
                                          {QStringLiteral("align_note"), QStringLiteral("a<b")}}));
    EXPECT_TRUE(grid.columns[1].kept.empty());
    const XmlElement written(GridTemplate::Write(grid, QStringLiteral("T"), 105));
    const XmlElement& header = *written.Find(QStringLiteral("header"));
    QStringList tags;
    for (const XmlElement& c : header.children[2].children) tags << c.name;
    EXPECT_EQ(tags, (QStringList{"name", "data", "desc", "predef", "type", "fieldname", "readonly", "fill", "hint",
                                 "width", "text_color", "text_color_background", "text_style", "align", "sort",
                                 "hidden", "align_note"}));
    EXPECT_EQ(header.children[2].Find(QStringLiteral("fill"))->text, QStringLiteral("%d"));
    EXPECT_EQ(header.children[2].Find(QStringLiteral("align_note"))->text, QStringLiteral("a<b"));
    // Read again, the written template is the same: a second save sends the same text.
    XmlElement again = header;
    const GridTemplateData reread = GridTemplate::Read(again.ToString());
    EXPECT_EQ(reread.columns, grid.columns);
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
