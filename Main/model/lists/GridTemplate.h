#pragma once
// A grid template as the template editor holds it, and its two texts: the
// one the server answers ("ReadGridHeader": "row" columns, "filters",
// "filter") and the one written back whole ("WriteGridHeaderData": "root"
// with "header", "data" and "name"). No widgets here: the editor and the
// tests share these.
#include <QString>
#include <utility>
#include <vector>

// One column of a template. The custom* fields keep what the column had as
// a custom column while one of the predefined elements stands in for it, so
// going back to "user" restores the user's own title and expression.
struct TemplateColumn {
    QString name;    // title ("desc")
    QString type;    // "text", "number", "datetime", "select", "checkbox", "image"
    QString data;    // the expression that fills a cell, such as "<#_id#>"
    QString format;  // date format ("datetime"), list data ("select"), else empty
    QString width;
    QString predef;  // "_id", "_name", … or "custom"
    QString customType;
    QString customData;
    QString customName;
    QString customFormat;
    QString textColor;
    QString backgroundColor;
    QString textStyle;
    QString hint;
    int allowEdit = 0;  // 1: cells of the column may be edited
    // The header row's children this editor does not edit ("align",
    // "sort", "hidden", …), as read: written back after its own, so a
    // save keeps what the server and the lists make of them.
    std::vector<std::pair<QString, QString>> kept;

    bool operator==(const TemplateColumn&) const = default;
};

// A named filter script. The editor shows none of them; they pass through
// from the read to the write unchanged.
struct GridFilter {
    QString name;
    QString data;
    bool operator==(const GridFilter&) const = default;
};

struct GridTemplateData {
    std::vector<TemplateColumn> columns;
    std::vector<GridFilter> filters;
    QString filterScript;
};

// A column a user can pick instead of writing the expression.
struct PredefinedElement {
    QString caption;  // a translation key when translated, else shown as it stands
    bool translated = false;
    QString data;
    QString predef;
    QString type;
    QString format;
};

// A value type offered for a column: caption key and the type's name.
struct ElementType {
    QString captionKey;
    QString value;
};

namespace GridTemplate {
// The predefined elements, "user" (custom) first.
const std::vector<PredefinedElement>& Elements();
const std::vector<ElementType>& Types();

// The template as the server answered it; an unreadable text gives an
// empty template.
GridTemplateData Read(const QString& text);
// The whole template text the server stores. Servers from version 105 on
// also fill the rows' picture ("_image").
QString Write(const GridTemplateData& grid, const QString& name, int serverVersion);
// The field an expression shows when it is one plain "<#field#>", else "".
QString FieldName(const QString& expression);
// A fresh custom column named name.
TemplateColumn NewColumn(const QString& name);
// Whether a column of that type takes a format (date format or list data).
bool TypeHasFormat(const QString& type);
}  // namespace GridTemplate
