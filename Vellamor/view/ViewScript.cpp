/*
 * Answers script lookups along two paths. A control's code goes through GetDispID to an id, and
 * InvokeEx turns that id back into an index into the view's controls. The fixed names go through
 * GetIDsOfNames, and Invoke carries out "alert" alone.
 */
#include "Vellamor/view/ViewScript.h"
#include "Vellamor/controls/TControl.h"
#include "Vellamor/view/ContentView.h"
#include "xcontrols/ModalSeam.h"

ScriptResult CContentViewScript::QueryInterface(Interface which, JScriptDispatchEx** out)
{
    if (!out) return ScriptResult::E_INVALIDARG;
    if (which == Interface::Other) {
        *out = nullptr;
        return ScriptResult::E_NOINTERFACE;
    }
    // The caller receives a counted reference; for Interface::Other it gets null and the count
    // stays as it is.
    AddRef();
    *out = this;
    return ScriptResult::S_OK;
}

ScriptResult CContentViewScript::GetTypeInfoCount(unsigned* count)
{
    if (!count) return ScriptResult::E_NOTIMPL;
    *count = 0;
    return ScriptResult::S_OK;
}

ScriptResult CContentViewScript::GetTypeInfo(unsigned index, void** out)
{
    if (!out) return ScriptResult::E_INVALIDARG;
    *out = nullptr;
    // Index 0 is answered as not implemented, any other as out of range.
    return index == 0 ? ScriptResult::E_NOTIMPL : ScriptResult::DISP_E_BADINDEX;
}

ScriptResult CContentViewScript::GetIDsOfNames(const QStringList& names, std::vector<int>& ids)
{
    ids.clear();
    // One id is pushed per name, unknown ones included, so ids lines up with names. The comparison
    // is case-sensitive.
    for (const QString& name : names) {
        if (name == QLatin1String("alert"))
            ids.push_back(kAlert);
        else if (name == QLatin1String("Val"))
            ids.push_back(kVal);
        else if (name == QLatin1String("omg"))
            ids.push_back(kOmg);
        else if (name == QLatin1String("zlo"))
            ids.push_back(kZlo);
        else
            ids.push_back(kUnknown);
    }
    return ScriptResult::S_OK;
}

ScriptResult CContentViewScript::Invoke(int id, unsigned, const QVariantList& args, QVariant*)
{
    // The first argument must already be a string: a number is refused, not converted. Further
    // arguments are ignored.
    if (id != kAlert || args.isEmpty() || args.first().metaType().id() != QMetaType::QString)
        return ScriptResult::E_NOTIMPL;
    ModalSeam::MessageBox(&m_view, args.first().toString(), QString(), MB_OK);
    return ScriptResult::S_OK;
}

ScriptResult CContentViewScript::GetDispID(const QString& name, unsigned, int* id)
{
    const auto found = m_view.codeIndex.constFind(name);
    if (found == m_view.codeIndex.constEnd()) return ScriptResult::DISP_E_UNKNOWNNAME;
    // The control at index 3 gets id 4099. A null id still answers S_OK, which tells the caller
    // that the name exists.
    if (id) *id = kFirstControlId + *found;
    return ScriptResult::S_OK;
}

ScriptResult CContentViewScript::InvokeEx(int id, unsigned flags, const QVariantList&, QVariant* result)
{
    // The fixed ids, such as 1 for "alert", end here as not found. The range up to 8191 leaves
    // room for 4096 controls.
    if (id < kFirstControlId) return ScriptResult::DISP_E_MEMBERNOTFOUND;
    if (id >= kEndOfControlIds) return ScriptResult::E_NOTIMPL;
    const int index = id - kFirstControlId;
    if (index >= int(m_view.controls.size()) || !(flags & DISPATCH_PROPERTYGET)) return ScriptResult::E_NOTIMPL;
    // The cast fixes the type stored in the QVariant, which a reader must name exactly to get the
    // pointer back. No reference is added here.
    if (result) *result = QVariant::fromValue(static_cast<JScriptDispatchEx*>(m_view.controls[size_t(index)]));
    return ScriptResult::S_OK;
}
