#pragma once
// The script object of a template control (and of the editor view): named
// members that scripts read, write and call. A member is served by a handler
// function, or bound to a text, integer or double of its owner, or holds a
// value a script stored itself (a number, a boolean, a text, or a script
// function). Names are case-sensitive; a name a script uses for the first
// time becomes a new member. Dispatch ids come from one counter for the
// whole module, so no two members of any two objects share one.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <map>

class JScriptDispatchEx;

// The answers of the script object, as the script host knows them.
enum class ScriptResult {
    S_OK,
    E_NOTIMPL,
    DISP_E_TYPEMISMATCH,
    DISP_E_UNKNOWNNAME,
    DISP_E_MEMBERNOTFOUND,
    DISP_E_BADINDEX,
    E_INVALIDARG,
    E_NOINTERFACE
};

// Call kinds; a call may carry both get and put.
enum : unsigned { DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4 };

// A script function a script stored in a member: called with the object as
// "this" and the arguments; its answer goes to the caller's result slot.
struct ScriptFunction {
    std::function<QVariant(JScriptDispatchEx* self, const QVariantList& args)> call;
};
Q_DECLARE_METATYPE(ScriptFunction)

using ScriptHandler = ScriptResult (*)(JScriptDispatchEx* self, int id, unsigned flags, const QVariantList& args,
                                       QVariant* result);

struct JScriptMember {
    int dispId = 0;
    int* boundInt = nullptr;
    double* boundDouble = nullptr;
    QVariant value;  // empty until a script stores one
    QString* boundString = nullptr;
    ScriptHandler handler = nullptr;
};

class JScriptDispatchEx {
public:
    JScriptDispatchEx() = default;
    virtual ~JScriptDispatchEx() = default;
    JScriptDispatchEx(const JScriptDispatchEx&) = delete;
    JScriptDispatchEx& operator=(const JScriptDispatchEx&) = delete;

    // The member's id; a missing name becomes a new member (never fails).
    virtual ScriptResult GetDispID(const QString& name, unsigned flags, int* id);
    // Get, put or call the member with that id; result may be null.
    virtual ScriptResult InvokeEx(int id, unsigned flags, const QVariantList& args, QVariant* result);
    // Calls the script function stored under name with this object and the
    // text "Oiwei"; false (result untouched) when the member does not hold one.
    bool FireEvent(const QString& name, QVariant* result);

    // Owners bind their fixed members in their constructors.
    void BindString(const QString& name, QString* field);
    void BindInt(const QString& name, int* field);
    void BindDouble(const QString& name, double* field);
    void BindHandler(const QString& name, ScriptHandler handler);

    const std::map<QString, JScriptMember>& Members() const { return m_members; }

private:
    JScriptMember& Member(const QString& name);

    std::map<QString, JScriptMember> m_members;
};

// A script object handed to a script (the editor's object answers its
// controls' objects so).
Q_DECLARE_METATYPE(JScriptDispatchEx*)
