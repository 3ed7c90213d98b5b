#include "Main/model/lists/GridTemplate.h"
#include "xml/XmlElement.h"
#include <QStringList>

namespace {

const QString kCustom = QStringLiteral("custom");
const QString kDateTime = QStringLiteral("datetime");
const QString kSelect = QStringLiteral("select");

// Where a column's format goes in the written header: it depends on the type.
QString FormatTag(const QString& type)
{
    if (type == kDateTime) return QStringLiteral("dateformat");
    if (type == kSelect) return QStringLiteral("script");
    return QStringLiteral("fill");
}

// The header row's children this editor reads and writes itself; any other
// is kept as it came.
bool EditedHere(const QString& name)
{
    static const QStringList own = {QStringLiteral("name"),       QStringLiteral("data"),
                                    QStringLiteral("desc"),       QStringLiteral("predef"),
                                    QStringLiteral("type"),       QStringLiteral("fieldname"),
                                    QStringLiteral("readonly"),   QStringLiteral("dateformat"),
                                    QStringLiteral("script"),     QStringLiteral("fill"),
                                    QStringLiteral("hint"),       QStringLiteral("width"),
                                    QStringLiteral("text_color"), QStringLiteral("text_color_background"),
                                    QStringLiteral("text_style")};
    return own.contains(name);
}

// The expression of a row that carries none: a predefined element's own,
// else the document field the server fills the column from ("fieldname",
// else the column's "name"), so the column is never written back empty.
QString ExpressionOf(XmlElement& row, const QString& predef)
{
    for (const PredefinedElement& e : GridTemplate::Elements())
        if (e.predef == predef && !e.data.isEmpty()) return e.data;
    for (const char* name : {"fieldname", "name"}) {
        const QString field = row.Value(QString::fromLatin1(name)).trimmed();
        const QString expression = QStringLiteral("<#%1#>").arg(field);
        if (!field.isEmpty() && GridTemplate::FieldName(expression) == field) return expression;
    }
    return {};
}

// Fields are read with Value, as the element library reads them (an element
// written unescaped inside counts as its text); `row` is a copy, so the reply
// stays untouched.
TemplateColumn ReadColumn(XmlElement row)
{
    // Taken before reading: a read adds the children it asks for.
    QStringList others;
    for (const XmlElement& child : row.children)
        if (!EditedHere(child.name)) others << child.name;
    TemplateColumn c;
    c.name = row.Value("desc");
    c.predef = row.Value("predef");
    if (c.predef.isEmpty()) c.predef = kCustom;
    c.data = row.Find(QStringLiteral("data")) ? row.Value("data") : ExpressionOf(row, c.predef);
    c.type = row.Value("type");
    const QString readOnly = row.Value("readonly");
    c.allowEdit = (!readOnly.isEmpty() && readOnly.trimmed().toInt() == 0) ? 1 : 0;
    // The format lies where the writer puts it for the type, so that a
    // template read and saved unchanged keeps a number column's "fill" too.
    c.format = row.Value(FormatTag(c.type));
    c.width = row.Value("width");
    c.textColor = row.Value("text_color");
    c.backgroundColor = row.Value("text_color_background");
    c.textStyle = row.Value("text_style");
    c.hint = row.Value("hint");
    c.customType = c.type;
    c.customData = c.data;
    c.customName = c.name;
    c.customFormat = c.format;
    for (const QString& other : others) c.kept.emplace_back(other, row.Value(other));
    return c;
}

void SetIfAny(XmlElement& e, const char* attribute, const QString& value)
{
    if (!value.isEmpty()) e.SetAttribute(QString::fromLatin1(attribute), value);
}

bool IsFieldCharacter(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-' ||
           u == u'>';
}

}  // namespace

namespace GridTemplate {

const std::vector<PredefinedElement>& Elements()
{
    static const QString date = QStringLiteral("%dd.%mm.%yy %hh:%ii");
    // clang-format off
    static const std::vector<PredefinedElement> elements = {
        {QStringLiteral("grid_list_template_column_type_user"),         true,  QString(),                       kCustom,                         QStringLiteral("text"), QString()},
        {QStringLiteral("ID"),                                          false, QStringLiteral("<#_id#>"),          QStringLiteral("_id"),           QStringLiteral("text"), QString()},
        {QStringLiteral("grid_list_template_column_type_name"),         true,  QStringLiteral("<#_name#>"),        QStringLiteral("_name"),         QStringLiteral("text"), QString()},
        {QStringLiteral("URL"),                                         false, QStringLiteral("<#_url#>"),         QStringLiteral("_url"),          QStringLiteral("text"), QString()},
        {QStringLiteral("grid_list_template_column_type_create_time"),  true,  QStringLiteral("<#_create_time#>"), QStringLiteral("_create_time"),  kDateTime,              date},
        {QStringLiteral("grid_list_template_column_type_publish_time"), true,  QStringLiteral("<#_publish_time#>"),QStringLiteral("_publish_time"), kDateTime,              date},
        {QStringLiteral("grid_list_template_column_type_sort"),         true,  QStringLiteral("<#_sort#>"),        QStringLiteral("_sort"),         QStringLiteral("text"), QString()},
    };
    // clang-format on
    return elements;
}

const std::vector<ElementType>& Types()
{
    // clang-format off
    static const std::vector<ElementType> types = {
        {QStringLiteral("grid_list_template_column_element_type_text"),     QStringLiteral("text")},
        {QStringLiteral("grid_list_template_column_element_type_number"),   QStringLiteral("number")},
        {QStringLiteral("grid_list_template_column_element_type_time"),     kDateTime},
        {QStringLiteral("grid_list_template_column_element_type_list"),     kSelect},
        {QStringLiteral("grid_list_template_column_element_type_checkbox"), QStringLiteral("checkbox")},
        {QStringLiteral("grid_list_template_column_element_type_image"),    QStringLiteral("image")},
    };
    // clang-format on
    return types;
}

GridTemplateData Read(const QString& text)
{
    GridTemplateData out;
    const XmlElement root(text);
    for (const XmlElement& child : root.children) {
        if (child.name == u"row") {
            out.columns.push_back(ReadColumn(child));
        } else if (child.name == u"filters") {
            for (XmlElement f : child.children) out.filters.push_back({f.Value("name"), f.Value("data")});
        } else if (child.name == u"filter") {
            XmlElement copy = child;
            out.filterScript = copy.text.isEmpty() && !copy.children.empty() ? copy.ToString() : copy.text;
        }
    }
    return out;
}

QString Write(const GridTemplateData& grid, const QString& name, int serverVersion)
{
    XmlElement root;
    XmlElement& header = root.ChildAt(root.Add(QStringLiteral("header"), QString()));
    XmlElement& filters = header.ChildAt(header.Add(QStringLiteral("filters"), QString()));
    for (const GridFilter& f : grid.filters) {
        XmlElement& e = filters.ChildAt(filters.Add(QStringLiteral("filter"), QString()));
        e.Add(QStringLiteral("name"), f.name);
        e.Add(QStringLiteral("data"), f.data);
    }
    header.Add(QStringLiteral("filter"), grid.filterScript);

    XmlElement data;
    data.SetName(QStringLiteral("data"));
    XmlElement& cells = data.ChildAt(data.Add(QStringLiteral("row"), QString()));
    for (size_t i = 0; i < grid.columns.size(); ++i) {
        const TemplateColumn& c = grid.columns[i];
        const QString key = QStringLiteral("c%1").arg(i);
        XmlElement& row = header.ChildAt(header.Add(QStringLiteral("row"), QString()));
        row.Add(QStringLiteral("name"), key);
        row.Add(QStringLiteral("data"), c.data);
        row.Add(QStringLiteral("desc"), c.name);
        row.Add(QStringLiteral("predef"), c.predef);
        row.Add(QStringLiteral("type"), c.type);
        row.Add(QStringLiteral("fieldname"), FieldName(c.data));
        row.AddInt(QStringLiteral("readonly"), 1 - c.allowEdit);
        row.Add(FormatTag(c.type), c.format);
        row.Add(QStringLiteral("hint"), c.hint);
        row.Add(QStringLiteral("width"), c.width);
        row.Add(QStringLiteral("text_color"), c.textColor);
        row.Add(QStringLiteral("text_color_background"), c.backgroundColor);
        row.Add(QStringLiteral("text_style"), c.textStyle);
        for (const auto& [tag, value] : c.kept) row.Add(tag, value);

        XmlElement& cell = cells.ChildAt(cells.Add(key, c.data));
        SetIfAny(cell, "color", c.textColor);
        SetIfAny(cell, "bgcolor", c.backgroundColor);
        SetIfAny(cell, "style", c.textStyle);
        SetIfAny(cell, "hint", c.hint);
    }
    cells.Add(QStringLiteral("_id"), QStringLiteral("<#_id#>"));
    cells.Add(QStringLiteral("_type"), QStringLiteral("<#_type#>"));
    if (serverVersion >= 105) cells.Add(QStringLiteral("_image"), QStringLiteral("<#_image#>"));
    root.AddChild(data);
    root.Add(QStringLiteral("name"), name);
    return root.ToString();
}

QString FieldName(const QString& expression)
{
    const QString t = expression.trimmed();
    if (t.size() < 4 || !t.startsWith(QStringLiteral("<#")) || !t.endsWith(QStringLiteral("#>"))) return {};
    const QString inner = t.mid(2, t.size() - 4);
    for (QChar ch : inner)
        if (!IsFieldCharacter(ch)) return {};
    return inner;
}

TemplateColumn NewColumn(const QString& name)
{
    TemplateColumn c;
    c.name = name;
    c.predef = kCustom;
    c.type = QStringLiteral("text");
    c.width = QStringLiteral("80");
    c.allowEdit = 0;
    return c;
}

bool TypeHasFormat(const QString& type) { return type == kDateTime || type == kSelect; }

}  // namespace GridTemplate
