/*
 * Offers named members of a C++ object to scripts: GetDispID turns a name into a number, and
 * InvokeEx reads, writes or calls the member with that number. A handler answers first, then a
 * bound C++ field, then the member's own stored value. Bound fields are held as plain pointers and
 * must stay alive while scripts can reach them. FireEvent goes the other way and runs the function
 * stored under an event's name.
 */
#include "Vellamor/controls/ScriptDispatch.h"

namespace {
// One counter for every member of every object in the module.
int g_lastDispId = 0;

bool Storable(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QString: return true;
    default: return v.metaType() == QMetaType::fromType<ScriptFunction>();
    }
}
}  // namespace

// Creates an unknown name on first use, so GetDispID succeeds for any name and scripts can add
// members. Numbers start at 1 and are shared by all objects, so one object's number finds nothing
// in another.
JScriptMember& JScriptDispatchEx::Member(const QString& name)
{
    auto it = m_members.find(name);
    if (it == m_members.end()) {
        JScriptMember m;
        m.dispId = ++g_lastDispId;
        it = m_members.emplace(name, std::move(m)).first;
    }
    return it->second;
}

void JScriptDispatchEx::BindString(const QString& name, QString* field) { Member(name).boundString = field; }
void JScriptDispatchEx::BindInt(const QString& name, int* field) { Member(name).boundInt = field; }
void JScriptDispatchEx::BindDouble(const QString& name, double* field) { Member(name).boundDouble = field; }
void JScriptDispatchEx::BindHandler(const QString& name, ScriptHandler handler) { Member(name).handler = handler; }

ScriptResult JScriptDispatchEx::GetDispID(const QString& name, unsigned, int* id)
{
    const int found = Member(name).dispId;
    if (id) *id = found;
    return ScriptResult::S_OK;
}

ScriptResult JScriptDispatchEx::InvokeEx(int id, unsigned flags, const QVariantList& args, QVariant* result)
{
    JScriptMember* m = nullptr;
    for (auto& [name, member] : m_members)
        if (member.dispId == id) {
            m = &member;
            break;
        }
    if (!m) return ScriptResult::E_NOTIMPL;
    if (m->handler) return m->handler(this, id, flags, args, result);

    const bool get = flags & DISPATCH_PROPERTYGET;
    const bool put = (flags & DISPATCH_PROPERTYPUT) && !args.isEmpty();
    if (m->boundString) {
        if (get) {
            if (result) *result = *m->boundString;
            return ScriptResult::S_OK;
        }
        // A string field takes strings only, without conversion, unlike the numeric fields below.
        if (put && args.first().metaType().id() == QMetaType::QString) {
            *m->boundString = args.first().toString();
            return ScriptResult::S_OK;
        }
        return ScriptResult::E_NOTIMPL;
    }
    if (m->boundInt || m->boundDouble) {
        if (get) {
            if (result) *result = m->boundInt ? QVariant(*m->boundInt) : QVariant(*m->boundDouble);
            return ScriptResult::S_OK;
        }
        if (!put) return ScriptResult::E_NOTIMPL;
        // Converting a copy leaves the field untouched on failure: "12" is stored in an int field
        // as 12, while "abc" is refused.
        QVariant copy = args.first();
        if (!copy.isValid() || copy.metaType() == QMetaType::fromType<ScriptFunction>() ||
            !copy.convert(m->boundInt ? QMetaType::fromType<int>() : QMetaType::fromType<double>()))
            return ScriptResult::E_NOTIMPL;
        if (m->boundInt)
            *m->boundInt = copy.toInt();
        else
            *m->boundDouble = copy.toDouble();
        return ScriptResult::S_OK;
    }
    // The member's own value: a put wins over a get.
    if (flags & DISPATCH_PROPERTYPUT) {
        // An invalid QVariant is not storable either, so a put cannot empty a member.
        if (args.isEmpty() || !Storable(args.first())) return ScriptResult::DISP_E_TYPEMISMATCH;
        m->value = args.first();
        return ScriptResult::S_OK;
    }
    if (get) {
        if (result) *result = m->value;
        return ScriptResult::S_OK;
    }
    // Reached only without the get flag: a call flagged as both method and get returns the stored
    // function instead of running it.
    if ((flags & DISPATCH_METHOD) && m->value.metaType() == QMetaType::fromType<ScriptFunction>()) {
        const ScriptFunction f = m->value.value<ScriptFunction>();
        if (f.call) f.call(this, {QStringLiteral("Oiwei")});
        return ScriptResult::S_OK;
    }
    return ScriptResult::E_NOTIMPL;
}

bool JScriptDispatchEx::FireEvent(const QString& name, QVariant* result)
{
    // Looks the name up without Member, so firing an event nobody set creates no entry.
    const auto it = m_members.find(name);
    if (it == m_members.end() || it->second.value.metaType() != QMetaType::fromType<ScriptFunction>()) return false;
    // A copy: the function may replace the member's value while it runs.
    const ScriptFunction f = it->second.value.value<ScriptFunction>();
    // A function object without a call target still counts as fired; its answer is an invalid
    // QVariant.
    QVariant answer = f.call ? f.call(this, {QStringLiteral("Oiwei")}) : QVariant();
    if (result) *result = answer;
    return true;
}
