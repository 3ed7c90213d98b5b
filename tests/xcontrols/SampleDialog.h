#pragma once
// A sample dialog using each kind of control of the library, for looking at.
#include "xcontrols/XComboBox.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XTabCtrl.h"

class SampleDialog : public XDialog {
public:
    explicit SampleDialog(QWidget* parent = nullptr);
    XTabCtrl tabs;
    XComboBox address;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
};
