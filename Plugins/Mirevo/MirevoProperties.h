#pragma once
// Mirevo's settings dialog (2002): the folder's script. Its texts are fixed,
// not translation keys: a plug-in has no bus to translate through.
#include "xcontrols/XDialog.h"

class CMirevoProperties : public XDialog {
    Q_OBJECT
public:
    explicit CMirevoProperties(QWidget* parent = nullptr);

    static XDialogTemplate Description();
    static constexpr int kCodeEdit = 2000;

    QString code;

protected:
    void DoDataExchange(XDataExchange& dx) override;
};
