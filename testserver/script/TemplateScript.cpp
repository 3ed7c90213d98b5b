// Runs a parsed template over a ScriptStore. Internal failures are thrown as
// RunError with a finished message and caught in RunScript, so no exception
// leaves the library.
#include "testserver/script/TemplateScript.h"
#include "testserver/script/ScriptQuery.h"
#include "testserver/script/ScriptSyntax.h"
#include <QHash>
#include <algorithm>
#include <map>

namespace TestServer::Script {
namespace {

// The message already names line and column, because an offset only has meaning against the text
// m_source points to at the time of the throw, and Evaluate changes that pointer.
struct RunError {
    QString message;
};

// What an element gives before it is written out.
struct Value {
    enum Kind {
        None,  // no object (no current object, a reference to nothing)
        Text,
        Object,  // an object of the store
        Item,    // an item of a loop over data: one field, "_value"
    };
    Kind kind = None;
    QString text;
    ObjectId id = 0;

    static Value OfText(QString t) { return {Text, std::move(t), 0}; }
    static Value OfObject(ObjectId i) { return {Object, QString(), i}; }
    static Value OfItem(QString t) { return {Item, std::move(t), 0}; }
};

// These names win over fields after a plain dot: on an object, ".html" escapes its id instead of
// reading a field called "html". Such a field is still reached through the quoted form or "->",
// which Apply handles before it asks here.
bool IsFilter(const QString& name)
{
    return name == QLatin1String("xmlescape") || name == QLatin1String("html") || name == QLatin1String("replace") ||
           name == QLatin1String("eval");
}

// Works character by character, so an ampersand it has just written is not escaped again: "a<b"
// becomes "a&lt;b", 3 characters growing to 6. With apostrophe false, as the html filter calls it,
// a single quote passes unchanged.
QString XmlEscape(const QString& text, bool apostrophe)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'':
            if (apostrophe)
                out += QLatin1String("&apos;");
            else
                out += c;
            break;
        default: out += c; break;
        }
    }
    return out;
}

// Carries one run of a script. Nodes write into the string handed down by reference, while
// variables, running loops, the current object and pending assignments are members shared with
// evaluated texts. A RunError ends the run, so members such as m_loops are not restored on that
// way out.
class Runner {
public:
    Runner(ScriptStore& store, const Limits& limits, const QString& source)
        : m_store(store), m_limits(limits), m_source(&source)
    {}

    void SetBase(ObjectId id) { m_base = id; }

    QString Run(const NodeList& program)
    {
        QString out;
        Exec(program, out);
        return out;
    }

    // RunScript calls this only after Run has returned. Writes go out ordered by object id and
    // field name, not in script order; a field assigned twice is written once, with its last
    // value.
    void Commit()
    {
        for (const auto& [key, value] : m_pending) m_store.SetField(key.first, key.second, value);
    }

private:
    // Every node kind except literal text holds one while it runs, since those recurse through
    // TextOf or Exec; the limit thus bounds the native call stack too. Evaluated text counts on
    // from the depth of the element that runs it.
    struct DepthGuard {
        DepthGuard(Runner& r, qsizetype at) : runner(r)
        {
            if (++runner.m_depth > runner.m_limits.maxDepth)
                runner.Fail(at, QStringLiteral("elements nested deeper than %1").arg(runner.m_limits.maxDepth));
        }
        ~DepthGuard() { --runner.m_depth; }
        Runner& runner;
    };

    [[noreturn]] void Fail(qsizetype at, const QString& message)
    {
        throw RunError{QStringLiteral("%1: %2").arg(Where(*m_source, at), message)};
    }

    // Each node, loop turn and accessor charges at least one unit. The total may reach maxSteps
    // exactly; the next unit fails.
    void Step(qsizetype at, qint64 units = 1)
    {
        m_steps += units;
        if (m_steps > m_limits.maxSteps)
            Fail(at, QStringLiteral("the script was stopped after %1 steps").arg(m_limits.maxSteps));
    }

    void Append(QString& out, QStringView text, qsizetype at)
    {
        if (out.size() + text.size() > m_limits.maxText)
            Fail(at, QStringLiteral("a text of the script grew beyond %1 characters").arg(m_limits.maxText));
        Step(at, text.size() / 256);  // copying long texts is work too
        out += text;
    }
    // Variables and pending assignments together hold at most maxText
    // characters, so a loop cannot pile up copies of a large text.
    void Hold(qsizetype added, qsizetype released, qsizetype at)
    {
        // Replacing a 10-character value of variable "a" by a 4-character one adds 5 and releases
        // 11, so m_held falls by 6.
        m_held += added - released;
        if (m_held > m_limits.maxText)
            Fail(at, QStringLiteral("variables and assignments hold more than %1 characters").arg(m_limits.maxText));
    }
    void CheckSize(const QString& text, qsizetype at)
    {
        if (text.size() > m_limits.maxText)
            Fail(at, QStringLiteral("a text of the script grew beyond %1 characters").arg(m_limits.maxText));
    }

    // -- running nodes ------------------------------------------------------

    void Exec(const NodeList& nodes, QString& out)
    {
        for (const auto& node : nodes) ExecNode(*node, out);
    }

    void ExecNode(const Node& node, QString& out)
    {
        Step(node.pos);
        switch (node.kind) {
        case Node::Text: Append(out, node.text, node.pos); return;
        case Node::Foreach: {
            DepthGuard guard(*this, node.pos);
            Foreach(node, out);
            return;
        }
        case Node::If: {
            DepthGuard guard(*this, node.pos);
            // Only the empty text is false: "0" or a single space runs the body.
            if (!TextOf(node.key).isEmpty()) Exec(node.body, out);
            return;
        }
        case Node::Set: {
            DepthGuard guard(*this, node.pos);
            const QString name = TextOf(node.key);
            if (name.isEmpty()) Fail(node.pos, QStringLiteral("<set> with an empty variable name"));
            QString value = TextOf(node.value);
            // Looked up after both texts are built, because an eval inside them can set variables
            // and move the entries of m_vars. For the same reason the iterator is done with before
            // the insert below.
            const auto old = m_vars.constFind(name);
            Hold(name.size() + value.size(), old == m_vars.constEnd() ? 0 : name.size() + old->size(), node.pos);
            m_vars.insert(name, std::move(value));
            return;
        }
        case Node::Base: {
            DepthGuard guard(*this, node.pos);
            const QString target = TextOf(node.key).trimmed();
            // An empty target is allowed and clears the current object, while a target that names
            // nothing stops the script. m_base is not put back when a loop or an eval ends, so a
            // base set inside one stays in force after it.
            if (target.isEmpty()) {
                m_base = 0;
                return;
            }
            const auto id = Resolve(target);
            if (!id) Fail(node.pos, QStringLiteral("<base[%1]>: there is no such object").arg(target));
            m_base = *id;
            return;
        }
        case Node::Assign: {
            DepthGuard guard(*this, node.pos);
            const QString value = TextOf(node.value);
            if (m_base == 0)
                Fail(node.pos, QStringLiteral("assignment to '%1' without a current object").arg(node.text));
            if (!m_store.CanSetField(m_base, node.text))
                Fail(node.pos, QStringLiteral("field '%1' cannot be assigned").arg(node.text));
            // The first assignment to a field creates an empty slot here, so nothing is released;
            // a later one releases the text it replaces.
            QString& slot = m_pending[{m_base, node.text}];
            Hold(value.size(), slot.size(), node.pos);
            slot = value;
            return;
        }
        case Node::Ref: {
            DepthGuard guard(*this, node.pos);
            Append(out, Stringify(Reference(node)), node.pos);
            return;
        }
        }
    }

    // The text a value (a node list) gives.
    QString TextOf(const NodeList& nodes)
    {
        QString out;
        Exec(nodes, out);
        return out;
    }

    static QString Stringify(const Value& v)
    {
        switch (v.kind) {
        case Value::None: return QString();
        case Value::Text:
        case Value::Item: return v.text;
        case Value::Object: return QString::number(v.id);
        }
        return QString();
    }

    // An id, or a path, or nothing.
    std::optional<ObjectId> Resolve(const QString& textIn) const
    {
        const QString text = textIn.trimmed();
        if (text.isEmpty()) return std::nullopt;
        bool numeric = false;
        const ObjectId id = text.toLongLong(&numeric);
        // Only a text that is a number as a whole is taken as an id, and if no object has that id
        // it is not tried as a path. "42.news" goes to FindByPath unchanged, whereas Select splits
        // it.
        if (numeric) {
            if (m_store.Exists(id)) return id;
            return std::nullopt;
        }
        return m_store.FindByPath(text);
    }

    // Pending assignments come first, so a script reads back what it assigned although the store
    // is still unchanged. Paths and child lists come from the store alone, so an assignment cannot
    // move an object before Commit. A missing field and an empty one look alike here.
    QString FieldOf(const Value& v, const QString& name) const
    {
        switch (v.kind) {
        case Value::Object: {
            const auto pending = m_pending.find({v.id, name});
            if (pending != m_pending.end()) return pending->second;
            return m_store.Field(v.id, name).value_or(QString());
        }
        case Value::Item: return name == QLatin1String("_value") ? v.text : QString();
        case Value::None:
        case Value::Text: return QString();
        }
        return QString();
    }

    Value Reference(const Node& node)
    {
        Value v;
        switch (node.source) {
        case Node::FromLoop: {
            // Searched from the innermost loop outwards, so an inner loop hides an outer one of
            // the same name.
            const auto it =
                std::find_if(m_loops.rbegin(), m_loops.rend(), [&](const auto& l) { return l.first == node.text; });
            if (it == m_loops.rend())
                Fail(node.pos, QStringLiteral("no loop named '%1' is running here").arg(node.text));
            v = it->second;
            break;
        }
        // A variable that was never set reads as empty text.
        case Node::FromVariable: v = Value::OfText(m_vars.value(TextOf(node.key))); break;
        case Node::FromObject: {
            const QString target = TextOf(node.key).trimmed();
            const auto id = Resolve(target);
            // An object named directly must exist, while "->" gives empty text when its target is
            // not found.
            if (!id) Fail(node.pos, QStringLiteral("there is no object '%1'").arg(target));
            v = Value::OfObject(*id);
            break;
        }
        case Node::FromBase: v = m_base ? Value::OfObject(m_base) : Value(); break;
        }
        // Each accessor works on the result of the one before. If "owner" of object 42 holds "7",
        // the field step gives the text "7", and "->name" resolves that to object 7 and reads its
        // name. A plain ".name" would fail at that point, since a text has filters but no fields.
        for (const Accessor& a : node.accessors) v = Apply(v, a);
        return v;
    }

    Value Apply(const Value& v, const Accessor& a)
    {
        Step(a.pos);
        switch (a.kind) {
        case Accessor::Field:
            if (v.kind == Value::Text)
                Fail(a.pos, QStringLiteral("'%1' is a field, but here the value is a text").arg(a.name));
            return Value::OfText(FieldOf(v, a.name));
        case Accessor::Arrow: {
            // Whatever the value is, its text is read as an id or a path, so a data loop over
            // "42,43" can reach the fields of both objects.
            const auto target = Resolve(Stringify(v));
            return Value::OfText(target ? FieldOf(Value::OfObject(*target), a.name) : QString());
        }
        case Accessor::Dot: break;
        }
        if (!IsFilter(a.name)) {
            if (v.kind == Value::Text) Fail(a.pos, QStringLiteral("unknown filter '%1'").arg(a.name));
            return Value::OfText(FieldOf(v, a.name));
        }
        const QString text = Stringify(v);
        if (a.name == QLatin1String("xmlescape")) {
            QString escaped = XmlEscape(text, true);
            CheckSize(escaped, a.pos);
            return Value::OfText(std::move(escaped));
        }
        if (a.name == QLatin1String("html")) {
            QString escaped = XmlEscape(text, false);
            CheckSize(escaped, a.pos);
            return Value::OfText(std::move(escaped));
        }
        if (a.name == QLatin1String("replace")) {
            const QString from = TextOf(a.args[0]);
            const QString to = TextOf(a.args[1]);
            if (from.isEmpty()) return Value::OfText(text);
            // Bound the result before building it.
            const qsizetype hits = text.count(from);
            // A 10-character text with 3 hits of "a" replaced by "bcd" comes to 10 + 3 * 2 = 16.
            // count includes overlapping hits that replace passes over, so for a longer
            // replacement the sum is an upper bound.
            if (text.size() + hits * (to.size() - from.size()) > m_limits.maxText)
                Fail(a.pos, QStringLiteral("a text of the script grew beyond %1 characters").arg(m_limits.maxText));
            QString replaced = text;
            replaced.replace(from, to);
            return Value::OfText(std::move(replaced));
        }
        // eval: the arguments name the variables the evaluated text uses; every
        // variable is visible to it anyway, so they are only evaluated.
        for (const NodeList& arg : a.args) TextOf(arg);
        return Value::OfText(Evaluate(text, a.pos));
    }

    // Runs text as a template of its own but inside this run: it shares variables, loops, the
    // current object, pending assignments and the step and depth counters with the script around
    // it.
    QString Evaluate(const QString& text, qsizetype at)
    {
        if (m_evalDepth >= m_limits.maxEvalDepth)
            Fail(at, QStringLiteral("eval nested deeper than %1").arg(m_limits.maxEvalDepth));
        Step(at, 1 + text.size() / 64);
        NodeList program;
        try {
            // The parser gets just the nesting still free: at depth 30 of 100 it may go 70 deep.
            // It is given at least 1 even when nothing is left.
            program = ParseTemplate(text, std::max(1, m_limits.maxDepth - m_depth));
        } catch (const ParseError& e) {
            // m_source still points to the outer text here, which "at" belongs to; the offset in e
            // belongs to the evaluated text.
            Fail(at, QStringLiteral("in the evaluated text, %1: %2").arg(Where(text, e.pos), e.message));
        }
        const QString* outer = m_source;
        m_source = &text;
        ++m_evalDepth;
        QString out;
        try {
            Exec(program, out);
        } catch (const RunError& e) {
            // Restored before Fail, whose "at" is an offset in the outer text. With nested evals
            // the message gains one place per level, outermost first.
            m_source = outer;
            --m_evalDepth;
            Fail(at, QStringLiteral("in the evaluated text, %1").arg(e.message));
        }
        m_source = outer;
        --m_evalDepth;
        return out;
    }

    // -- loops --------------------------------------------------------------

    void Foreach(const Node& node, QString& out)
    {
        const auto attribute = [&](const char* name) -> const NodeList* {
            const auto it = node.attributes.find(QString::fromLatin1(name));
            return it == node.attributes.end() ? nullptr : &it->second;
        };
        const QString loopName = TextOf(*attribute("name")).trimmed();
        if (loopName.isEmpty()) Fail(node.pos, QStringLiteral("<foreach> with an empty name"));

        // The whole list is built, filtered and sorted before the first turn, so assignments made
        // in the body cannot change which items the loop visits.
        std::vector<Value> items;
        if (const NodeList* data = attribute("data")) {
            for (const QString& piece : SplitList(TextOf(*data))) {
                Step(node.pos);
                items.push_back(Value::OfItem(piece));
            }
        } else {
            for (ObjectId id : Select(node, TextOf(*attribute("path")))) items.push_back(Value::OfObject(id));
        }

        if (const NodeList* type = attribute("type")) {
            const QString kind = TextOf(*type).trimmed();
            const bool folders = kind == QLatin1String("folders");
            const bool documents = kind == QLatin1String("documents");
            if (!folders && !documents && kind != QLatin1String("all"))
                Fail(node.pos, QStringLiteral("unknown type '%1' (documents, folders or all)").arg(kind));
            if (folders || documents)
                std::erase_if(items, [&](const Value& v) { return m_store.IsFolder(v.id) != folders; });
        }

        if (const NodeList* where = attribute("where")) {
            // The condition is expanded and parsed once for the whole loop; what varies from item
            // to item is the fields it names, read through FieldOf with pending assignments
            // included.
            const QString text = TextOf(*where);
            QString error;
            const auto condition = Condition::Parse(text, &error);
            if (!condition) Fail(node.pos, QStringLiteral("bad where-condition \"%1\": %2").arg(text, error));
            std::vector<Value> kept;
            for (Value& v : items) {
                Step(node.pos);
                if (condition->Matches([&](const QString& field) { return FieldOf(v, field); }))
                    kept.push_back(std::move(v));
            }
            items = std::move(kept);
        }

        if (const NodeList* sort = attribute("sort")) Sort(node, TextOf(*sort), items);

        // Entered only now, so the attributes above still see an outer loop of the same name.
        m_loops.emplace_back(loopName, Value());
        for (const Value& v : items) {
            Step(node.pos);
            m_loops.back().second = v;
            Exec(node.body, out);
        }
        m_loops.pop_back();
    }

    std::vector<ObjectId> Select(const Node& node, const QString& pathText)
    {
        QString error;
        const auto loop = ParsePath(pathText, &error);
        if (!loop) Fail(node.pos, QStringLiteral("bad path '%1': %2").arg(pathText.trimmed(), error));

        ObjectId root = 0;
        if (loop->kind != LoopPath::All) {
            const QString& base = loop->base;
            // For "42.news" the head is "42"; if object 42 has the path "settings", the lookup is
            // for "settings.news". "0" stands for the top only when the loop selects what lies
            // below it; as the object itself or before a dot it finds nothing. A head too large
            // for 64 bits is not numeric and is looked up as a path.
            const qsizetype dot = base.indexOf(u'.');
            const QString head = dot < 0 ? base : base.left(dot);
            bool numeric = false;
            const ObjectId id = head.toLongLong(&numeric);
            std::optional<ObjectId> found;
            if (!numeric) {
                found = m_store.FindByPath(base);
            } else if (id == 0 && dot < 0 && loop->kind != LoopPath::Self) {
                found = 0;  // the top of the tree
            } else if (id > 0 && m_store.Exists(id)) {
                found = dot < 0 ? std::optional<ObjectId>(id)
                                : m_store.FindByPath(m_store.Field(id, QStringLiteral("_path")).value_or(QString()) +
                                                     base.mid(dot));
            }
            if (!found)
                Fail(node.pos, QStringLiteral("bad path '%1': there is no object '%2'").arg(pathText.trimmed(), base));
            root = *found;
        }

        std::vector<ObjectId> out;
        switch (loop->kind) {
        case LoopPath::Self: out.push_back(root); return out;
        case LoopPath::Children:
            for (ObjectId id : m_store.Children(root)) {
                Step(node.pos);
                out.push_back(id);
            }
            return out;
        case LoopPath::All:
        case LoopPath::Below: break;
        }
        // Every object below root, in tree order, without recursion.
        std::vector<ObjectId> stack = m_store.Children(root);
        // Reversed because the stack hands out its last element first; kids go in through reverse
        // iterators for the same reason.
        std::reverse(stack.begin(), stack.end());
        while (!stack.empty()) {
            // No record of visited ids is kept: if a store's child lists formed a cycle, the step
            // limit is what would end the walk.
            Step(node.pos);
            const ObjectId id = stack.back();
            stack.pop_back();
            out.push_back(id);
            const std::vector<ObjectId> kids = m_store.Children(id);
            stack.insert(stack.end(), kids.rbegin(), kids.rend());
        }
        return out;
    }

    // Reads every key once up front, so the comparisons do not ask the store again; sorting 100
    // items by 2 fields costs 200 steps.
    void Sort(const Node& node, const QString& sortText, std::vector<Value>& items)
    {
        const QStringList fields = SplitList(sortText);
        for (const QString& f : fields)
            for (QChar c : f)
                if (!(c.isLetterOrNumber() || c == u'_')) Fail(node.pos, QStringLiteral("bad sort field '%1'").arg(f));
        if (fields.isEmpty()) return;
        struct Keyed {
            QStringList keys;
            Value value;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(items.size());
        for (Value& v : items) {
            Step(node.pos, fields.size());
            Keyed k;
            for (const QString& f : fields) k.keys.push_back(FieldOf(v, f));
            k.value = std::move(v);
            keyed.push_back(std::move(k));
        }
        // Stable, so items whose keys are all equal keep the order in which they were selected.
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            for (qsizetype i = 0; i < a.keys.size(); ++i) {
                const int c = CompareForSort(a.keys[i], b.keys[i]);
                if (c != 0) return c < 0;
            }
            return false;
        });
        items.clear();
        for (Keyed& k : keyed) items.push_back(std::move(k.value));
    }

    ScriptStore& m_store;
    const Limits& m_limits;
    const QString* m_source;  // the text the running nodes were parsed from
    ObjectId m_base = 0;
    QHash<QString, QString> m_vars;
    std::vector<std::pair<QString, Value>> m_loops;
    std::map<std::pair<ObjectId, QString>, QString> m_pending;
    qint64 m_steps = 0;
    // Kept by Hold: names and values of the variables plus the values of pending assignments.
    qsizetype m_held = 0;
    int m_depth = 0;
    int m_evalDepth = 0;
};

}  // namespace

ScriptResult RunScript(const QString& script, ScriptStore& store, const RunOptions& options)
{
    ScriptResult result;
    try {
        const NodeList program = ParseTemplate(script, options.limits.maxDepth);
        Runner runner(store, options.limits, script);
        if (options.base != 0) {
            if (!store.Exists(options.base)) {
                result.status = -1;
                result.text = QStringLiteral("the current object %1 does not exist").arg(options.base);
                return result;
            }
            runner.SetBase(options.base);
        }
        result.text = runner.Run(program);
        runner.Commit();
    } catch (const ParseError& e) {
        // Comes only from parsing the script itself, since Evaluate turns its own parse errors
        // into RunError; that is why the offset can be looked up in script.
        result.status = -1;
        result.text = QStringLiteral("%1: %2").arg(Where(script, e.pos), e.message);
    } catch (const RunError& e) {
        result.status = -1;
        result.text = e.message;
    } catch (const std::bad_alloc&) {
        result.status = -1;
        result.text = QStringLiteral("the script needs more memory than there is");
    }
    // The message travels as one line of the reply's head and may quote the
    // script: no line break of the script may start a line of its own there.
    if (result.status != 1) {
        for (QChar& c : result.text)
            if (c == u'\n' || c == u'\r') c = u' ';
    }
    return result;
}

}  // namespace TestServer::Script
