#include "Main/model/admin/RoleMapRecord.h"
#include "Main/model/admin/AdminRecords.h"
#include "xml/XmlElement.h"
#include <map>
#include <unordered_map>

namespace {
std::int32_t NumberAttribute(const XmlElement& e, const QString& name)
{
    return Main::DecimalValue(e.GetAttribute(name));
}

std::unordered_map<int, QString> NamesById(const IdNameList& list)
{
    std::unordered_map<int, QString> names;
    for (const IdNamePair& p : list) names.emplace(p.id, p.name);
    return names;
}

QString NameOf(const std::unordered_map<int, QString>& names, int id)
{
    const auto it = names.find(id);
    return it == names.end() ? QString() : it->second;
}

// A source element as it stands without its rows.
XmlElement Shell(const XmlElement& from)
{
    XmlElement shell;
    shell.SetName(from.name);
    shell.attributes = from.attributes;
    return shell;
}

// The source element the editor writes for a status.
XmlElement SourceElement(std::int32_t status)
{
    XmlElement from;
    from.SetName(QStringLiteral("from"));
    from.SetAttribute(QStringLiteral("status"), QString::number(status));
    return from;
}

std::vector<GridCell> Choices(const IdNameList& list)
{
    std::vector<GridCell> cells;
    cells.reserve(list.size());
    for (const IdNamePair& p : list) {
        GridCell c;
        c.text = p.name;
        c.sortValue = p.id;
        cells.push_back(std::move(c));
    }
    return cells;
}
}  // namespace

std::optional<Main::RoleMapRecord> Main::ReadRoleMap(const QString& text)
{
    const XmlElement root(text);
    if (root.name.isEmpty()) return std::nullopt;
    RoleMapRecord record;
    record.name = root.ChildText(QStringLiteral("_name"));
    const XmlElement* states = root.Find(QStringLiteral("states"));
    if (!states) return record;
    const QString status = QStringLiteral("status");
    for (const XmlElement& from : states->children) {
        const std::int32_t source = NumberAttribute(from, status);
        std::optional<XmlElement> shell;
        for (const XmlElement& to : from.children) {
            RoleMapRow row;
            row.fromStatus = source;
            row.toStatus = NumberAttribute(to, status);
            row.role = NumberAttribute(to, QStringLiteral("role"));
            row.condition = to.ChildText(QStringLiteral("condition"));
            row.action = to.ChildText(QStringLiteral("action"));
            if (row.IsComplete()) {
                record.rows.push_back(std::move(row));
            } else {
                if (!shell) shell = Shell(from);
                record.kept.push_back({*shell, to});
            }
        }
    }
    return record;
}

QString Main::WriteRoleMap(const RoleMapRecord& record)
{
    XmlElement root;
    root.SetName(QStringLiteral("root"));
    root.Add(QStringLiteral("_name"), record.name);
    // Ascending by source status; the element of a number first, then the
    // kept rows' own source elements that carried more than it.
    std::map<std::pair<std::int32_t, QString>, XmlElement> froms;
    for (const RoleMapRow& row : record.rows) {
        XmlElement& from = froms.try_emplace({row.fromStatus, QString()}, SourceElement(row.fromStatus)).first->second;
        XmlElement to;
        to.SetName(QStringLiteral("to"));
        to.SetAttribute(QStringLiteral("status"), QString::number(row.toStatus));
        to.SetAttribute(QStringLiteral("role"), QString::number(row.role));
        to.Add(QStringLiteral("condition"), row.condition);
        to.Add(QStringLiteral("action"), row.action);
        from.AddChild(to);
    }
    for (const RoleMapKeptRow& kept : record.kept) {
        const std::int32_t source = NumberAttribute(kept.from, QStringLiteral("status"));
        const QString shell = kept.from.ToString();
        const QString own = shell == SourceElement(source).ToString() ? QString() : shell;
        froms.try_emplace({source, own}, kept.from).first->second.AddChild(kept.row);
    }
    XmlElement states;
    states.SetName(QStringLiteral("states"));
    for (const auto& [status, from] : froms) states.AddChild(from);
    root.AddChild(states);
    return root.ToString();
}

int Main::FirstIncompleteRow(const RoleMapRows& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].IsComplete()) return int(i);
    return -1;
}

bool Main::IsBlankScript(const QString& script)
{
    for (QChar c : script)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    return true;
}

std::vector<ColumnDef> Main::RoleMapColumns(const std::function<QString(const QString&)>& translate)
{
    struct ColumnShape {
        const char* caption;
        std::int32_t width, type, alignment;
    };
    // clang-format off
    static constexpr ColumnShape kShapes[] = {
        {"role_grid_status_from", 194, kColumnChoice,   kAlignLeft},
        {"role_grid_role",        193, kColumnChoice,   kAlignLeft},
        {"role_grid_status_to",   194, kColumnChoice,   kAlignLeft},
        {"role_grid_condition",    60, kColumnCheckBox, kAlignCentre},
        {"role_grid_action",       60, kColumnCheckBox, kAlignCentre},
    };
    // clang-format on
    std::vector<ColumnDef> columns;
    for (const ColumnShape& s : kShapes) {
        ColumnDef d;
        d.width = s.width;
        d.caption = translate ? translate(QString::fromLatin1(s.caption)) : QString::fromLatin1(s.caption);
        d.type = s.type;
        d.alignment = s.alignment;
        columns.push_back(std::move(d));
    }
    return columns;
}

DocumentKey Main::RoleMapRowKey(int index)
{
    DocumentKey key;
    key.id = index + 1;
    return key;
}

int Main::RoleMapRowIndex(const DocumentKey& key, int count)
{
    const std::int64_t index = std::int64_t(key.id) - 1;
    return index >= 0 && index < count ? int(index) : -1;
}

std::vector<GridRow> Main::RoleMapGridRows(const RoleMapRows& rows, const IdNameList& statuses,
                                           const IdNameList& groups)
{
    const auto statusNames = NamesById(statuses);
    const auto groupNames = NamesById(groups);
    std::vector<GridRow> grid;
    grid.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const RoleMapRow& r = rows[i];
        GridRow cells(5);
        for (GridCell& c : cells) c.key = RoleMapRowKey(int(i));
        cells[kFromColumn].text = NameOf(statusNames, r.fromStatus);
        cells[kFromColumn].sortValue = r.fromStatus;
        cells[kRoleColumn].text = NameOf(groupNames, r.role);
        cells[kRoleColumn].sortValue = r.role;
        cells[kToColumn].text = NameOf(statusNames, r.toStatus);
        cells[kToColumn].sortValue = r.toStatus;
        cells[kConditionColumn].sortValue = r.condition.isEmpty() ? 0 : 1;
        cells[kActionColumn].sortValue = r.action.isEmpty() ? 0 : 1;
        grid.push_back(std::move(cells));
    }
    return grid;
}

ComboControlMap Main::RoleMapChoices(const IdNameList& statuses, const IdNameList& groups)
{
    ComboControlMap map;
    map[kFromColumn] = Choices(statuses);
    map[kRoleColumn] = Choices(groups);
    map[kToColumn] = Choices(statuses);
    return map;
}

IdNameList Main::ReadGroupChoices(const QString& reply, const QString& noGroupLabel)
{
    IdNameList groups;
    groups.push_back({0, noGroupLabel});
    const XmlElement root(reply);
    for (const XmlElement& g : root.children)
        groups.push_back({DecimalValue(g.ChildText(QStringLiteral("_id"))), g.ChildText(QStringLiteral("_name"))});
    return groups;
}
