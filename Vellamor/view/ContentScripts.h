#pragma once
// The editor view's control scripts: the values of other controls put into
// a script, the script run by the server through the owner, the directives
// of its answer carried out, and the data scripts of dependent controls run
// again when a control changes.
#include <QString>
#include <vector>

class ContentForm;

class ContentScripts {
public:
    explicit ContentScripts(ContentForm& form) : m_form(form) {}

    void PrepareScript(QString& script);
    void ExecuteScript(QString& script);
    void ApplyScriptResult(const QString& answer);
    // After a change or click (empty mode) or a "refresh" directive: the
    // control's own scripts, then the data scripts of its dependents ("self":
    // its own data script instead; "view": an HTML view takes its new page
    // without running it).
    void RunChangeScript(int index, const QString& mode);

private:
    void ApplyDoDirectives(const QString& answer);
    // Hands the script, the edited document's base put before it, to the
    // owner to run; the script becomes the answer. The reply's value (1: run).
    int SendScript(QString& script);

    ContentForm& m_form;
    // The controls whose scripts are running: a script answer that reaches
    // one of them again stops there instead of going round for ever.
    std::vector<int> m_runningScripts;
};
