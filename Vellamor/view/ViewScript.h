#pragma once
// The editor's own script object: the object scripts reach the editor by.
// It names the template's controls by their codes (ids from 4096 + the
// control's index) and hands out each control's own script object, and it
// knows the fixed method "alert". It lives exactly as long as its view: the
// reference count only counts, a last release destroys nothing.
#include "Vellamor/controls/ScriptDispatch.h"
#include <QStringList>
#include <atomic>
#include <vector>

class CContentView;

class CContentViewScript : public JScriptDispatchEx {
public:
    static constexpr int kFirstControlId = 4096;
    static constexpr int kEndOfControlIds = 8192;
    // The fixed names a script may look up, with their ids.
    enum FixedId { kAlert = 1, kVal = 2, kOmg = 3, kZlo = 4, kUnknown = -1 };
    enum class Interface { Unknown, Dispatch, DispatchEx, Other };

    explicit CContentViewScript(CContentView& view) : m_view(view) {}

    ScriptResult QueryInterface(Interface which, JScriptDispatchEx** out);
    long AddRef() { return ++m_references; }
    long Release() { return --m_references; }
    ScriptResult GetTypeInfoCount(unsigned* count);
    ScriptResult GetTypeInfo(unsigned index, void** out);
    // One id per name, -1 for a name not known; always S_OK.
    ScriptResult GetIDsOfNames(const QStringList& names, std::vector<int>& ids);
    // "alert" with a text: a message box with it.
    ScriptResult Invoke(int id, unsigned flags, const QVariantList& args, QVariant* result);

    // A control's code: 4096 + its index.
    ScriptResult GetDispID(const QString& name, unsigned flags, int* id) override;
    // A property get of a control's id: that control's script object.
    ScriptResult InvokeEx(int id, unsigned flags, const QVariantList& args, QVariant* result) override;
    ScriptResult DeleteMemberByName(const QString&) { return ScriptResult::E_NOTIMPL; }
    ScriptResult DeleteMemberByDispID(int) { return ScriptResult::E_NOTIMPL; }
    ScriptResult GetMemberProperties(int, unsigned, unsigned*) { return ScriptResult::E_NOTIMPL; }
    ScriptResult GetMemberName(int, QString*) { return ScriptResult::E_NOTIMPL; }
    ScriptResult GetNextDispID(unsigned, int, int*) { return ScriptResult::E_NOTIMPL; }
    ScriptResult GetNameSpaceParent(JScriptDispatchEx**) { return ScriptResult::E_NOTIMPL; }

    long References() const { return m_references; }

private:
    CContentView& m_view;
    std::atomic<long> m_references{1};
};
