#pragma once
// The anchor dialog of the HTML editor: the name of a named anchor.
#include "xcontrols/XDialog.h"

class CHTMLEditAnchor : public XDialog {
    Q_OBJECT
public:
    static constexpr int kNameEdit = 5017;

    explicit CHTMLEditAnchor(QWidget* owner = nullptr);
    static XDialogTemplate Description();

    QString name;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
};
