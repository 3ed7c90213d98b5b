#pragma once
// The "plugins" page of the folder properties sheet: per role, which loaded
// plug-in shows or edits the folder's content, configured through the
// plug-in itself. The same rules as the document type editor's plug-ins tab
// (PluginRoles), with the page's own control ids.
#include "Main/dialogs/PluginRoles.h"
#include "xcontrols/XDialog.h"

class CMainStripePropertiesPlugins : public XDialog {
public:
    enum : int {
        kTreePlugin = 1029,
        kViewPlugin = 1030,
        kEditPlugin = 1032,
        kGridPlugin = 1033,
        kTreeSettings = 1006,
        kViewSettings = 1007,
        kEditSettings = 1009,
        kGridSettings = 1010,
    };
    explicit CMainStripePropertiesPlugins(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    // Set by the owner before Create: its window's handle and a copy of the
    // folder record's "_plugin" (SetRecord names it so).
    BusHandle frame = 0;
    void SetRecord(const XmlElement& plugin);
    // The settings to append to the folder record written.
    XmlElement GetRecord() const { return plugins.record; }

    PluginRoles plugins;

    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
};
