#pragma once
// Generic's settings dialog (3000): the name of the server program. Its texts
// are fixed, not translation keys: a plug-in has no bus to translate through.
#include "xcontrols/XDialog.h"

class CGenericConfigure : public XDialog {
    Q_OBJECT
public:
    explicit CGenericConfigure(QWidget* parent = nullptr);

    static XDialogTemplate Description();
    static constexpr int kScriptEdit = 3000;

    QString script;

protected:
    void DoDataExchange(XDataExchange& dx) override;
};
