#pragma once
// A role map: the status changes of documents that members of a group may
// make, each with a condition and an action script. The record's XML text,
// the grid rows and choice lists the role map editor shows, and the checks it
// makes before a save, apart from the dialog so they can be tested alone.
#include "Main/model/server/ServerRecords.h"
#include "bus/GridCells.h"
#include "xml/XmlElement.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Main {

struct RoleMapRow {
    std::int32_t role = 0;  // the group whose members may make the change; 0: none chosen
    std::int32_t fromStatus = 0;
    std::int32_t toStatus = 0;
    QString condition;
    QString action;

    bool operator==(const RoleMapRow& o) const = default;
    // A row the server can use: source, target and group all chosen.
    bool IsComplete() const { return role != 0 && fromStatus != 0 && toStatus != 0; }
};
using RoleMapRows = std::vector<RoleMapRow>;

// A stored row that is no part of the server's map (its source, target or
// group is 0, absent or no number): the editor neither shows nor changes it,
// and writes it back as it came.
struct RoleMapKeptRow {
    XmlElement from;  // the source element it stood in, without its rows
    XmlElement row;   // the row's element as read
};

struct RoleMapRecord {
    QString name;
    RoleMapRows rows;                    // the complete rows, in reading order
    std::vector<RoleMapKeptRow> kept{};  // the others
};

// Reads "_name" and every child of "states" (whatever its element name) with
// its "status", and every child of that as one row ("status", "role",
// "condition", "action"). Absent or non-numeric numbers read as 0; a row
// with a 0 among its source, target and group is kept aside as read. Null
// for a text that is no XML element: nothing was read, so nothing may be
// written back.
std::optional<RoleMapRecord> ReadRoleMap(const QString& text);

// <root><_name/><states><from status=…><to status=… role=…><condition/>
// <action/></to>…</from>…</states></root>: one "from" per source status in
// ascending order, its rows in table order, then the kept rows of that
// source as they were read. A kept row whose source element carried more
// than its number keeps that element too, after the one of its number.
QString WriteRoleMap(const RoleMapRecord& record);

// The first row that is not complete; -1 when every row is.
int FirstIncompleteRow(const RoleMapRows& rows);

// A script of nothing but blanks, tabs and line breaks counts as none.
bool IsBlankScript(const QString& script);

// The grid's columns and cells. A row's key is the empty key with its id set
// to the row's index + 1, so the empty key the grid answers when no row is
// current names no row.
enum RoleMapColumn : std::int32_t { kFromColumn = 0, kRoleColumn, kToColumn, kConditionColumn, kActionColumn };
std::vector<ColumnDef> RoleMapColumns(const std::function<QString(const QString&)>& translate);
DocumentKey RoleMapRowKey(int index);
// The row index a cell's key names; -1 when it names none of count rows.
int RoleMapRowIndex(const DocumentKey& key, int count);
// Names looked up by id; an id the list lacks gives an empty cell.
std::vector<GridRow> RoleMapGridRows(const RoleMapRows& rows, const IdNameList& statuses, const IdNameList& groups);
// Columns 0 and 2 choose among the statuses, column 1 among the groups.
ComboControlMap RoleMapChoices(const IdNameList& statuses, const IdNameList& groups);

// The groups of a "ReadAllGroups" reply ("_id" and "_name" of each child of
// the root), after the entry for no group (id 0, noGroupLabel).
IdNameList ReadGroupChoices(const QString& reply, const QString& noGroupLabel);

}  // namespace Main
