#include "testserver/ServerGrids.h"

namespace TestServer {
namespace {

// The user right that lets a user change grid templates.
constexpr int kGridsRight = 8;

XmlElement& List(ServerStore& s, const char* name) { return s.Root().Child(QString::fromLatin1(name)); }

XmlElement* FindById(XmlElement& list, int id)
{
    for (XmlElement& e : list.children)
        if (e.ChildText("id").toInt() == id) return &e;
    return nullptr;
}

// The last "id" line names the object (the helpers append theirs last).
int IdOf(const LoggedRequest& r)
{
    const QStringList ids = r.request.Values(QStringLiteral("id"));
    return ids.isEmpty() ? 0 : ids.last().toInt();
}

ReplyPlan Ok() { return ReplyPlan::Status(1); }
ReplyPlan Refuse(const QString& why) { return ReplyPlan::Status(-2, why); }
ReplyPlan With(ReplyPlan p, const QString& key, const QString& value)
{
    p.head.push_back({key, value});
    return p;
}
ReplyPlan NoSuchGrid(int id) { return Refuse(QStringLiteral("no such grid: %1").arg(id)); }

// A stored "default" of "0" (or none) is an ordinary template.
bool IsDefault(const XmlElement& grid)
{
    const QString d = grid.ChildText("default").trimmed();
    return !d.isEmpty() && d != u"0";
}

ReplyPlan ReadGridList(const LoggedRequest& r, ServerStore& s)
{
    const int folderId = IdOf(r);
    const QString parent = QString::number(folderId);
    XmlElement out;
    // Without a folder (id 0): every template the server has.
    for (const XmlElement& g : List(s, "grids").children) {
        if (folderId != 0 && g.ChildText("parent") != parent) continue;
        XmlElement& row = out.ChildAt(out.Add(QStringLiteral("row"), QString()));
        row.Add(QStringLiteral("name"), g.ChildText("name"));
        row.Add(QStringLiteral("id"), g.ChildText("id"));
        row.Add(QStringLiteral("default"), IsDefault(g) ? QStringLiteral("1") : QString());
    }
    const XmlElement* folder = FindById(List(s, "folders"), folderId);
    const int current = folder ? folder->ChildText("grid").toInt() : 0;
    return With(ReplyPlan::Data(out.ToString().toUtf8()), QStringLiteral("id"), QString::number(current));
}

// A copy of the template beside it, under the same folder. An id that names
// no template but a folder gives that folder an empty template; no id, an
// empty template that no folder lists.
ReplyPlan CreateGrid(const LoggedRequest& r, ServerStore& s)
{
    XmlElement& grids = List(s, "grids");
    const int source = IdOf(r);
    XmlElement g;
    if (const XmlElement* from = source ? FindById(grids, source) : nullptr) {
        g = *from;
        g.Set(QStringLiteral("name"), from->ChildText("name") + QStringLiteral(" (copy)"));
    } else if (source == 0 || FindById(List(s, "folders"), source)) {
        g.SetName(QStringLiteral("grid"));
        g.SetInt(QStringLiteral("parent"), source);
    } else {
        return NoSuchGrid(source);
    }
    const int id = s.NextId();
    g.SetInt(QStringLiteral("id"), id);
    g.Set(QStringLiteral("default"), QStringLiteral("0"));
    grids.AddChild(g);
    return With(Ok(), QStringLiteral("id"), QString::number(id));
}

// The folders that showed the template show none afterwards.
ReplyPlan DeleteGrid(const LoggedRequest& r, ServerStore& s)
{
    XmlElement& grids = List(s, "grids");
    const int id = IdOf(r);
    for (int i = 0; i < grids.ChildCount(); ++i) {
        if (grids.children[i].ChildText("id").toInt() != id) continue;
        grids.RemoveChildAt(i);
        for (XmlElement& folder : List(s, "folders").children)
            if (folder.ChildText("grid").toInt() == id) folder.RemoveChildren(QStringLiteral("grid"));
        return Ok();
    }
    return NoSuchGrid(id);
}

// The whole template: kept as written; its "header" (filters, filter script,
// rows) is what "readGridHeader" answers from now on, and its rows are the
// columns of the lists that show it.
ReplyPlan WriteGridHeaderData(const LoggedRequest& r, ServerStore& s)
{
    XmlElement* g = FindById(List(s, "grids"), IdOf(r));
    if (!g) return NoSuchGrid(IdOf(r));
    const QString text = QString::fromUtf8(r.request.payload);
    const XmlElement written(text);
    const XmlElement* header = written.Find(QStringLiteral("header"));
    if (!header) return Refuse(QStringLiteral("the template has no header"));
    XmlElement answered = *header;
    answered.SetName(QStringLiteral("root"));
    XmlElement columns;
    columns.SetName(QStringLiteral("columns"));
    for (const XmlElement& row : header->children)
        if (row.name == u"row") columns.AddChild(row);
    g->Set(QStringLiteral("headerData"), text);
    g->Set(QStringLiteral("header"), answered.ToString());
    g->RemoveChildren(QStringLiteral("columns"));
    g->AddChild(columns);
    g->Set(QStringLiteral("filter"), header->ChildText("filter"));
    if (const XmlElement* name = written.Find(QStringLiteral("name"))) g->Set(QStringLiteral("name"), name->text);
    return Ok();
}

}  // namespace

void AddGridTemplateActions(std::map<QString, FakeServer::ActionHandler>& actions, SessionLogin loginOf)
{
    // Every request reaching an action carries a live key, so a user.
    auto guarded = [loginOf](FakeServer::ActionHandler handler) {
        return [loginOf, handler](const LoggedRequest& r, ServerStore& s) {
            if (!HasRight(s, loginOf(r), kGridsRight)) return Refuse(QStringLiteral("Access denied."));
            return handler(r, s);
        };
    };
    actions[QStringLiteral("readGridList")] = &ReadGridList;
    actions[QStringLiteral("createGrid")] = guarded(&CreateGrid);
    actions[QStringLiteral("deleteGrid")] = guarded(&DeleteGrid);
    actions[QStringLiteral("writeGridHeaderData")] = guarded(&WriteGridHeaderData);
    if (auto it = actions.find(QStringLiteral("writeGridHeader")); it != actions.end())
        it->second = guarded(it->second);

    // "_grid_id" on a folder names the template its list shows (0: none).
    const FakeServer::ActionHandler write = actions[QStringLiteral("writeDocument")];
    actions[QStringLiteral("writeDocument")] = [write](const LoggedRequest& r, ServerStore& s) {
        const XmlElement record(QString::fromUtf8(r.request.payload));
        const XmlElement* assigned = record.Find(QStringLiteral("_grid_id"));
        XmlElement* folder = FindById(List(s, "folders"), IdOf(r));
        if (!assigned || !folder) return write(r, s);
        const int grid = assigned->text.trimmed().toInt();
        if (grid != 0 && !FindById(List(s, "grids"), grid)) return NoSuchGrid(grid);
        ReplyPlan p = write(r, s);
        if (p.status != 1) return p;
        folder = FindById(List(s, "folders"), IdOf(r));
        if (!folder) return p;
        folder->RemoveChildren(QStringLiteral("_grid_id"));
        if (grid != 0)
            folder->Set(QStringLiteral("grid"), QString::number(grid));
        else
            folder->RemoveChildren(QStringLiteral("grid"));
        return p;
    };
}

}  // namespace TestServer
