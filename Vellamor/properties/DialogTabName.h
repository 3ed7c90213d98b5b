#pragma once
// The caption of a tab of the edited template, asked when a tab is added or
// renamed. Any text is taken, an empty one too.
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XDialogTemplate.h"
#include <QString>

class CDialogTabName : public XDialog {
    Q_OBJECT
public:
    enum : int { kNameId = 5000 };

    explicit CDialogTabName(QWidget* parent = nullptr);

    static XDialogTemplate Description();

    // Preset before the run, the typed caption after IDOK.
    QString name;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;

private:
    XButton okButton;
    XButton cancelButton;
};
