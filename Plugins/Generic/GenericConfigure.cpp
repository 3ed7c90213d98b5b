#include "Plugins/Generic/GenericConfigure.h"
#include "bus/PluginSide.h"

XDialogTemplate CGenericConfigure::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_GENERIC_CONFIGURE"), QStringLiteral("generic_settings"), 186, 90);
    // clang-format off
    d.controls = {
        XT::LText(QStringLiteral("generic_script_question"), kQuestion, 7, 7, 172, 8),
        XT::EditText(kScriptEdit, 7, 17, 172, 12, ES_AUTOHSCROLL),
        XT::DefPushButton(QStringLiteral("generic_ok"), IDOK, 75, 69, 50, 14),
        XT::PushButton(QStringLiteral("generic_cancel"), IDCANCEL, 129, 69, 50, 14),
    };
    // clang-format on
    return d;
}

QString CGenericConfigure::Translate(const QString& key)
{
    // Main answers from the plug-in's own language file; without an answer
    // the key stays.
    const QString text = PluginSide::MasterCommand(QStringLiteral("Translate"), key);
    return text.isEmpty() ? key : text;
}

// The plug-in has no bus: its texts come through Main (Translate).
CGenericConfigure::CGenericConfigure(QWidget* parent) : XDialog(Description(), parent, XTranslation())
{
    setWindowTitle(Translate(QStringLiteral("generic_settings")));
    for (const int id : {int(kQuestion), int(IDOK), int(IDCANCEL)}) SetDlgItemText(id, Translate(GetDlgItemText(id)));
}

void CGenericConfigure::DoDataExchange(XDataExchange& dx) { DDX_Text(dx, kScriptEdit, script); }
