#pragma once
// Which loaded plug-in serves each role of a document type or a folder
// ("tree", "grid", "view", "edit"), and that plug-in's own settings: the
// "_plugin" element with one child per role, each holding "_name" and the
// plug-in's settings. Both plug-in pages (the type editor's and the folder
// sheet's) keep one of these; they differ only in their control ids.
#include "Main/model/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "xml/XmlElement.h"
#include <QString>
#include <array>

class PluginHost;
class QComboBox;
class XDialog;

class PluginRoles {
public:
    static constexpr int kRoleCount = 4;
    // The roles in the order the pages fill their combos.
    static const std::array<QString, kRoleCount>& RoleNames();

    // Combo and settings button ids per role, in the order of RoleNames().
    PluginRoles(std::array<int, kRoleCount> comboIds, std::array<int, kRoleCount> buttonIds);

    XmlElement record;  // named "_plugin"
    // The plug-ins offered per role: number = index in the window's plug-in
    // table, name = its answer to "GetName". The editor role is never
    // offered a plug-in: no plug-in can be asked whether it edits.
    std::array<IdNameList, kRoleCount> offered;
    PluginHost* table = nullptr;  // the window's, as "GetPlugins" answered; not owned

    // "GetPlugins" to the window, then every plug-in is asked "GridData",
    // "GridView" and "Tree"; each "yes" ("result" child) offers it, under its
    // "GetName" answer, for "grid", "view" or "tree".
    void Find(BusHandle frame);
    // Fills the four combos of page: "plugin_not_defined" (data -1) first,
    // then the offered names (data = position), the last one named like the
    // role's "_name" selected, else the first entry.
    void FillCombos(XDialog& page);
    // A page's notification: a combo's selection change sets the role's
    // "_name", a settings button configures the role's plug-in. True when
    // the control was one of the roles'.
    bool OnCommand(XDialog& page, BusHandle frame, int id, int code);

    // The role's plug-in changed to the combo's selection: position 0 or no
    // selection empties "_name"; the rest of the role's settings stay.
    void Changed(int role, const QComboBox* combo);
    // Hands the role's settings (with "_type" = the role) to the chosen
    // plug-in's "Configure"; an answer replaces them, without "_type". A
    // plug-in that declines, or answers no XML, changes nothing.
    void Configure(int role, const QComboBox* combo, BusHandle frame);

private:
    XmlElement& RoleElement(int role);

    std::array<int, kRoleCount> m_combos;
    std::array<int, kRoleCount> m_buttons;
};

namespace Main {
// The connection window's plug-in table ("GetPlugins"); null when the window
// does not answer.
PluginHost* FramePlugins(BusHandle frame);
}  // namespace Main
