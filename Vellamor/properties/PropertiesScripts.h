#pragma once
// The server script of a template control, edited in design mode: one
// multi-line text, the script run after the control's value changes. The
// control's on-save script travels through the dialog untouched, so the
// caller can hand both in and write both back. The dialog can be enlarged:
// the text grows both ways, the buttons keep to the bottom right corner.
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XDialogTemplate.h"
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class CPropertiesScripts : public XDialog {
    Q_OBJECT
public:
    enum : int { kLabelId = 5056, kScriptId = 5023 };

    explicit CPropertiesScripts(QWidget* parent = nullptr);

    static XDialogTemplate Description();

    // In before the run, out after IDOK.
    QString onChangeScript;
    QString onSaveScript;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One window kept at its edges as the dialog's size changes: flags 1 keep
    // the left edge, 2 let the right edge follow the width, 4 keep the top,
    // 8 let the bottom follow the height.
    struct Anchor {
        QPointer<QWidget> control;
        QRect rect;
        unsigned flags = 0;
    };
    void AddAnchor(int id, unsigned flags);
    void ApplyAnchors();

    XButton okButton;
    XButton cancelButton;
    QList<Anchor> anchors;
    QSize anchoredSize;
};
