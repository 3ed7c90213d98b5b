#include "Main/dialogs/StripePluginsPage.h"

XDialogTemplate CMainStripePropertiesPlugins::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_STRIPE_PROPERTIES_PLUGINS"), QString(), 300, 232, XT::kPage);
    const std::uint32_t list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // clang-format off
    const struct { const char* label; int combo; int button; } rows[] = {
        {"plugin_tree", kTreePlugin, kTreeSettings},
        {"plugin_grid", kGridPlugin, kGridSettings},
        {"plugin_view", kViewPlugin, kViewSettings},
        {"plugin_editor", kEditPlugin, kEditSettings},
    };
    // clang-format on
    d.controls = {XT::GroupBox(QStringLiteral("plugins"), -1, 7, 7, 286, 98)};
    int y = 21;
    for (const auto& row : rows) {
        d.controls.append(XT::LText(QString::fromLatin1(row.label), -1, 14, y + 2, 80, 8));
        d.controls.append(XT::ComboBox(row.combo, 98, y, 128, 120, list));
        d.controls.append(XT::PushButton(QStringLiteral("plugin_settings"), row.button, 230, y - 1, 56, 14));
        y += 20;
    }
    return d;
}

CMainStripePropertiesPlugins::CMainStripePropertiesPlugins(QWidget* parent)
    : XDialog(Description(), parent),
      plugins({kTreePlugin, kGridPlugin, kViewPlugin, kEditPlugin},
              {kTreeSettings, kGridSettings, kViewSettings, kEditSettings})
{}

void CMainStripePropertiesPlugins::SetRecord(const XmlElement& plugin)
{
    plugins.record = plugin;
    plugins.record.SetName(QStringLiteral("_plugin"));
}

bool CMainStripePropertiesPlugins::OnInitDialog()
{
    XDialog::OnInitDialog();
    plugins.Find(frame);
    plugins.FillCombos(*this);
    return true;
}

bool CMainStripePropertiesPlugins::OnCommand(int id, int code, QWidget* control)
{
    if (plugins.OnCommand(*this, frame, id, code)) return true;
    return XDialog::OnCommand(id, code, control);
}
