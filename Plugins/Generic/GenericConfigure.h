#pragma once
// Generic's settings dialog (3000): the name of the server program. Its texts
// are keys of the plug-in's language file (Generic.lang), which Main
// translates for it ("Translate"): a plug-in has no bus of its own.
#include "xcontrols/XDialog.h"

class CGenericConfigure : public XDialog {
    Q_OBJECT
public:
    explicit CGenericConfigure(QWidget* parent = nullptr);

    static XDialogTemplate Description();
    static constexpr int kQuestion = 3001;
    static constexpr int kScriptEdit = 3000;
    // The key's text in the active language, through Main; the key without an answer.
    static QString Translate(const QString& key);

    QString script;

protected:
    void DoDataExchange(XDataExchange& dx) override;
};
