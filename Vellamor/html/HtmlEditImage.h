#pragma once
// The image dialog of the HTML editor: the attributes of an IMG element,
// all as texts. The alignment is chosen from a fixed table; a value outside
// it (from a page written elsewhere) is shown as no choice and kept.
#include "Vellamor/html/HtmlChoices.h"
#include "xcontrols/XDialog.h"
#include <vector>

class CHTMLEditImage : public XDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        kBrowse = 5004,
        kSource = 5017,
        kAlternate = 5018,
        kBorder = 5019,
        kHorizontalSpace = 5020,
        kVerticalSpace = 5021,
        kAlignment = 5022,
        kWidth = 5023,
        kHeight = 5024
    };
    static const std::vector<HtmlChoice>& Alignments();

    explicit CHTMLEditImage(QWidget* owner = nullptr);
    static XDialogTemplate Description();

    QString source;
    QString alternate;
    QString alignment;
    QString border;
    QString horizontalSpace;
    QString verticalSpace;
    QString width;
    QString height;

    bool OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;

private:
    void Browse();
};
