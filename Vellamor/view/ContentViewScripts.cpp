// Control scripts: the values of other controls put into a script, the
// script run by the server through the owner, and the directives of its
// answer carried out here; and the data scripts of dependent controls run
// again when a control changes.
#include "Vellamor/controls/TControl.h"
#include "Vellamor/controls/TemplateNumbers.h"
#include "Vellamor/view/ContentForm.h"
#include "Vellamor/view/ContentScripts.h"
#include "Vellamor/view/ScriptText.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/ModalSeam.h"
#include <algorithm>

namespace {
// Marks a control's scripts as running for as long as it lives.
class Running {
public:
    // Entries go on and off the shared list like a stack: the destructor removes the last one,
    // whichever index that is. Guards must therefore end in the reverse order of their making, as
    // local variables do.
    Running(std::vector<int>& running, int index) : m_running(running) { m_running.push_back(index); }
    ~Running() { m_running.pop_back(); }
    // A copy would take a second entry off the list when it ended, one it had never put there.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    std::vector<int>& m_running;
};

bool RefreshesDependents(int type)
{
    switch (type) {
    case CT_EDIT:
    case CT_LISTBOX:
    case CT_COMBOBOX:
    case CT_CHECKBOX:
    case CT_TIME:
    case CT_TREE:
    case CT_GRID: return true;
    default: return false;
    }
}

QString BasePrefix(const DocumentKey& key) { return QStringLiteral("<base[%1]>").arg(key.id); }
}  // namespace

void ContentScripts::PrepareScript(QString& script)
{
    // The lookup returns the current value of the first created control with that code. An empty
    // optional means there is no such control, which differs from a control whose value is empty.
    ScriptText::Prepare(script, [this](const QString& name) -> std::optional<QString> {
        for (CTControl* c : m_form.Controls())
            if (c->created && c->code == name) {
                QString value;
                c->GetValue(value);
                return value;
            }
        return std::nullopt;
    });
}

void ContentScripts::ExecuteScript(QString& script)
{
    // Without server syntax the answer would be the script itself: its
    // directives are carried out here.
    if (!ScriptText::HasServerSyntax(script)) return;
    SendScript(script);
}

int ContentScripts::SendScript(QString& script)
{
    const DocumentKey documentKey = m_form.EditedDocument();
    // The prefix names the document being edited: an id of 42 gives <base[42]>. A document without
    // a key yet gets no prefix.
    if (!documentKey.IsEmpty()) script.prepend(BasePrefix(documentKey));
    DataStruct d = MakeCommand(u"VellamorExecuteScript");
    d.handle = m_form.ReportHandle();
    // The caller's own string is handed over, and callers read the answer from that same variable
    // afterwards.
    d.payload = &script;
    DataStruct reply = Bus::FreshReply();
    Bus::Send(m_form.Owner(), &d, &reply);
    return reply.value;
}

void ContentScripts::ApplyScriptResult(const QString& answer)
{
    // A copy: what the directives run may change the text handed in.
    const QString text = answer;
    // Directives run by kind, not in the order they stand in the answer: refreshes, openings,
    // alerts, then do commands. An alert written after a do("close") is still shown first.
    for (const QString& argument : ScriptText::Arguments(text, QStringLiteral("refresh(\""))) {
        // The argument "city,self" gives the code "city" and the mode "self"; without a comma the
        // mode is empty.
        const qsizetype comma = argument.indexOf(u',');
        const QString code = comma < 0 ? argument : argument.left(comma);
        const QString mode = comma < 0 ? QString() : argument.mid(comma + 1);
        const std::vector<CTControl*>& controls = m_form.Controls();
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i]->created && controls[i]->code == code) {
                RunChangeScript(int(i), mode);
                break;
            }
    }
    for (const QString& id : ScriptText::Arguments(text, QStringLiteral("openDocument(\""))) {
        DataStruct d = MakeCommand(u"VellamorOpenDocument");
        d.handle = m_form.ReportHandle();
        d.value = TemplateNumbers::ReadInt(id);
        Bus::Send(m_form.Owner(), &d, nullptr);
    }
    for (const QString& message : ScriptText::Arguments(text, QStringLiteral("alert(\"")))
        ModalSeam::MessageBox(m_form.FormWindow(), message, QString(), MB_OK);
    ApplyDoDirectives(text);
}

void ContentScripts::ApplyDoDirectives(const QString& answer)
{
    for (const QString& command : ScriptText::Arguments(answer, QStringLiteral("do(\""))) {
        // Only the do commands after this one are dropped: earlier ones have run, and so have the
        // answer's refreshes, openings and alerts.
        if (command == QLatin1String("abort")) return;
        if (command == QLatin1String("save"))
            m_form.Save();
        else if (command == QLatin1String("close"))
            m_form.Exit(0);
        else if (command == QLatin1String("saveclose"))
            m_form.ExitAfterSave();
        else if (command.startsWith(QLatin1String("set;"))) {
            // The search starts behind "set;". In "set;city;Oslo;x" the second semicolon is at 8,
            // so the code is "city" and the value "Oslo;x": a value may hold semicolons itself.
            const qsizetype second = command.indexOf(u';', 4);
            if (second < 0) continue;
            const QString code = command.mid(4, second - 4);
            // Only a control the user may change can be set by a script.
            for (CTControl* c : m_form.Controls())
                if (c->code == code && c->access == 3) {
                    c->SetValue(command.mid(second + 1));
                    // The view's GetValues passes over unmodified controls, so without this mark
                    // the value set here would not be saved.
                    c->SetModified(1);
                    break;
                }
        }
    }
}

void ContentScripts::RunChangeScript(int index, const QString& mode)
{
    const std::vector<CTControl*>& controls = m_form.Controls();
    if (index < 0 || index >= int(controls.size())) return;
    // Ends cycles: if the script of A refreshes B and B's answer refreshes A, the second run of A
    // stops here.
    if (std::find(m_runningScripts.begin(), m_runningScripts.end(), index) != m_runningScripts.end()) return;
    const Running guard(m_runningScripts, index);
    // Each step below may send to the owner: the control is looked up again
    // after every one.
    auto control = [&controls](int i) { return i < int(controls.size()) ? controls[size_t(i)] : nullptr; };

    const XmlElement* onChange = controls[size_t(index)]->extra.Find(QStringLiteral("script_onchange"));
    if (onChange && !onChange->text.isEmpty()) {
        // Worked on as a copy, because preparing and sending both write into the string and the
        // control's script is needed again at the next change.
        QString s = onChange->text;
        PrepareScript(s);
        ExecuteScript(s);
        ApplyScriptResult(s);
    }
    CTControl* c = control(index);
    if (!c) return;
    if (c->type == CT_BUTTON) {
        QString s = c->data;
        PrepareScript(s);
        // Saving comes before the script is sent, so SendScript asks for the document's key only
        // after the save.
        if (s.contains(QLatin1String("do(\"save\")"))) m_form.Save();
        ExecuteScript(s);
        ApplyScriptResult(s);
        return;
    }
    if (c->type == CT_HTMLCTRL) {
        QString s = c->data;
        PrepareScript(s);
        ExecuteScript(s);
        ApplyScriptResult(s);
        if (CTControl* page = control(index)) {
            if (mode == QLatin1String("view"))
                page->SetValueQuiet(s);
            else
                page->SetValue(s);
        }
        return;
    }
    if (!RefreshesDependents(c->type)) return;
    // The list is copied, since the scripts run in the loop may replace the controls that own it.
    // Mode "self" reruns only the control's own data script.
    const std::vector<int> targets = mode == QLatin1String("self") ? std::vector<int>{index} : c->dependents;
    for (int t : targets) {
        // The control itself is on the running list already, through the guard above, and must
        // still get through for "self".
        if (t != index && std::find(m_runningScripts.begin(), m_runningScripts.end(), t) != m_runningScripts.end())
            continue;
        CTControl* target = control(t);
        if (!target) continue;
        const Running refreshing(m_runningScripts, t);
        QString s = target->data;
        PrepareScript(s);
        // Any status but 1 ends the whole refresh: this target and those after it keep their
        // present contents.
        if (SendScript(s) != 1) return;
        ApplyScriptResult(s);
        target = control(t);
        if (!target) continue;
        QString old;
        // Read after the directives have run, so a value they set on this target is the one put
        // back.
        target->GetValue(old);
        switch (target->type) {
        case CT_LISTBOX:
        case CT_DOCUMENTS: target->SetItems(s); break;
        case CT_TREE: target->SetTreeData(s); break;
        case CT_COMBOBOX:
            target->SetItems(s);
            // If the old value is "C" and the new items are "A" and "B", "A" is selected and
            // marked modified, so that a save includes the change. With no items nothing is
            // selected.
            if (!target->SetValue(old) && target->ItemCount() > 0) {
                target->SelectFirstItem();
                target->SetModified(1);
            }
            break;
        default: break;
        }
        // A combo box had its value restored, or replaced by the first item, in the switch.
        if (target->type != CT_COMBOBOX) target->SetValue(old);
    }
}
