#include "testserver/ServerStore.h"
#include "testserver/ServerLogin.h"
#include "testserver/script/XmlScriptStore.h"
#include <QFile>
#include <algorithm>

namespace TestServer {

ServerStore::ServerStore()
{
    m_root.SetName(QStringLiteral("store"));
    m_root.Child(QStringLiteral("users"));
    m_root.Child(QStringLiteral("folders"));
}

bool ServerStore::Load(const QString& xmlText)
{
    XmlElement parsed(xmlText);
    if (parsed.name != QLatin1String("store")) return false;
    m_root = std::move(parsed);
    m_root.Child(QStringLiteral("users"));
    m_root.Child(QStringLiteral("folders"));
    if (const XmlElement* profile = m_root.Find(QStringLiteral("profile"))) m_profile = profile->text;
    if (const XmlElement* files = m_root.Find(QStringLiteral("files"))) {
        for (const XmlElement& f : files->children) {
            PlainFile file;
            // Pictures come as base64 text; a "delay" makes a slow file.
            file.bytes = f.GetAttribute(QStringLiteral("encoding")) == u"base64"
                             ? QByteArray::fromBase64(f.text.toLatin1())
                             : f.text.toUtf8();
            file.delayMs = f.GetAttribute(QStringLiteral("delay")).toInt();
            m_files[f.GetAttribute(QStringLiteral("path"))] = file;
        }
    }
    FillFolders();
    m_lastId = 0;
    ScanIds(m_root);
    return true;
}

void ServerStore::ScanIds(const XmlElement& e)
{
    for (const XmlElement& c : e.children) {
        if (c.name == QLatin1String("id")) {
            bool ok = false;
            const int v = c.text.toInt(&ok);
            if (ok && v > m_lastId) m_lastId = v;
        }
        ScanIds(c);
    }
}

namespace {
void FillPlaceholderIn(XmlElement& e, const QString& mark, const QString& value)
{
    if (e.text.contains(mark)) e.text.replace(mark, value);
    for (XmlElement& c : e.children) FillPlaceholderIn(c, mark, value);
}
}  // namespace

void ServerStore::FillPlaceholder(const QString& name, const QString& value)
{
    FillPlaceholderIn(m_root, QStringLiteral("${") + name + u'}', value);
}

int ServerStore::NextId()
{
    if (m_lastId == 0) ScanIds(m_root);
    return ++m_lastId;
}

void ServerStore::SetFile(const QString& path, const PlainFile& file) { m_files[path] = file; }

void ServerStore::RemoveFile(const QString& path) { m_files.erase(path); }

const ServerStore::PlainFile* ServerStore::File(const QString& path) const
{
    const auto it = m_files.find(path);
    return it == m_files.end() ? nullptr : &it->second;
}

bool ServerStore::LoadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return Load(QString::fromUtf8(f.readAll()));
}

QString ServerStore::UserListXml(const QString& type) const
{
    XmlElement out;
    out.SetName(QStringLiteral("root"));
    if (const XmlElement* users = m_root.Find(QStringLiteral("users"))) {
        for (const XmlElement& u : users->children) {
            const bool isGroup = u.name == QLatin1String("group");
            if (type == QLatin1String("users") && isGroup) continue;
            if (type == QLatin1String("groups") && !isGroup) continue;
            XmlElement row;
            row.SetName(QStringLiteral("row"));
            row.Add(QStringLiteral("_id"), u.ChildText(QStringLiteral("id")));
            row.Add(QStringLiteral("_name"), u.ChildText(QStringLiteral("name")));
            row.Add(QStringLiteral("_login"), u.ChildText(QStringLiteral("login")));
            row.Add(QStringLiteral("_type"), isGroup ? QStringLiteral("group") : QStringLiteral("user"));
            out.AddChild(row);
        }
    }
    return out.ToString();
}

namespace {
const XmlElement* UserByLogin(const XmlElement& root, const QString& login)
{
    if (login.isEmpty()) return nullptr;
    if (const XmlElement* users = root.Find(QStringLiteral("users"))) {
        for (const XmlElement& u : users->children)
            if (u.name == QLatin1String("user") && u.ChildText(QStringLiteral("login")) == login) return &u;
    }
    return nullptr;
}
}  // namespace

std::optional<QString> ServerStore::PasswordOf(const QString& login) const
{
    const XmlElement* u = UserByLogin(m_root, login);
    // Without a password of its own, only the digest answers: an empty
    // password must not.
    if (!u || (!u->Find(QStringLiteral("password")) && u->Find(QStringLiteral("digest")))) return std::nullopt;
    return u->ChildText(QStringLiteral("password"));
}

std::optional<QString> ServerStore::PasswordDigestOf(const QString& login) const
{
    const XmlElement* u = UserByLogin(m_root, login);
    if (!u) return std::nullopt;
    if (const XmlElement* digest = u->Find(QStringLiteral("digest"))) return digest->text;
    return ServerMd5OfText(u->ChildText(QStringLiteral("password")));
}

QString ServerStore::TreeXml()
{
    // Every folder of the store, flat or nested, parents before children.
    const Script::XmlScriptStore objects(m_root);
    const auto field = [&objects](Script::ObjectId id, const QString& name) {
        // "_grid", "_access", … or, on a flat folder, "grid", "access", …
        std::optional<QString> text = objects.Field(id, name);
        if (!text) text = objects.Field(id, name.mid(1));
        return text.value_or(QString());
    };
    XmlElement out;
    out.SetName(QStringLiteral("root"));
    // Each row also carries its place in a nested numbering: "sort" as the
    // walk enters the folder, "right" as it leaves it, so the folders below
    // one are those whose "sort" lies between its "sort" and "right".
    // A negative entry on the walk is the leaving of that folder's row.
    std::vector<std::pair<Script::ObjectId, int>> walk;
    int counter = 1;
    const std::vector<Script::ObjectId> top = objects.Children(0);
    for (auto it = top.rbegin(); it != top.rend(); ++it) walk.push_back({*it, -1});
    while (!walk.empty()) {
        const auto [id, leaving] = walk.back();
        walk.pop_back();
        if (leaving >= 0) {
            out.children[leaving].Set(QStringLiteral("right"), QString::number(counter++));
            continue;
        }
        // A folder in the recycle bin is no longer in the tree, nor what lies below it.
        if (!objects.IsFolder(id) || field(id, QStringLiteral("_deleted")) == u"1") continue;
        XmlElement row;
        row.SetName(QStringLiteral("row"));
        row.Add(QStringLiteral("id"), QString::number(id));
        row.Add(QStringLiteral("parent"), field(id, QStringLiteral("_parent_id")));
        row.Add(QStringLiteral("name"), field(id, QStringLiteral("_name")));
        row.Add(QStringLiteral("path"), field(id, QStringLiteral("_path")));
        row.Add(QStringLiteral("type"), field(id, QStringLiteral("_type")));
        row.Add(QStringLiteral("image"), field(id, QStringLiteral("_image")));
        row.Add(QStringLiteral("grid"), field(id, QStringLiteral("_grid")));
        row.Add(QStringLiteral("access"), field(id, QStringLiteral("_access")));
        // Not "links": in the settings that names a folder of link definitions.
        // Link records kept as elements travel as the "_links" element's
        // text, the form clients parse; a links text travels as it is.
        const XmlElement* links = objects.FieldElement(id, QStringLiteral("_links"));
        row.Add(QStringLiteral("$links"), links && !links->children.empty()
                                              ? links->ToString()
                                              : objects.Field(id, QStringLiteral("_links")).value_or(QString()));
        row.Add(QStringLiteral("defaultsubtype"), field(id, QStringLiteral("_default_subtype")));
        row.Add(QStringLiteral("subtypes"), field(id, QStringLiteral("_subtypes")));
        // The roles of the folder's plug-ins travel as child elements.
        row.AddChild(XmlElement(QStringLiteral("<plugin>") + field(id, QStringLiteral("_plugin")) +
                                QStringLiteral("</plugin>")));
        row.Add(QStringLiteral("sort"), QString::number(counter++));
        out.AddChild(row);
        walk.push_back({id, out.ChildCount() - 1});
        const std::vector<Script::ObjectId> children = objects.Children(id);
        for (auto it = children.rbegin(); it != children.rend(); ++it) walk.push_back({*it, -1});
    }
    return out.ToString();
}

void ServerStore::FillFolders()
{
    // A folder's "fill" N stands for N plain documents in it, numbered from
    // 100000 + folder id * 10000: big lists without a big seed.
    XmlElement& documents = m_root.Child(QStringLiteral("documents"));
    // They start in the first status there is.
    const XmlElement* settings = m_root.Find(QStringLiteral("settings"));
    const XmlElement* statuses = settings ? settings->Find(QStringLiteral("statuses")) : nullptr;
    const XmlElement* first =
        statuses && !statuses->children.empty() ? statuses->children[0].Find(QStringLiteral("id")) : nullptr;
    const QString status = first ? first->text : QStringLiteral("1");
    for (const XmlElement& folder : m_root.Child(QStringLiteral("folders")).children) {
        const XmlElement* fill = folder.Find(QStringLiteral("fill"));
        const XmlElement* id = folder.Find(QStringLiteral("id"));
        if (!fill || !id) continue;
        const int count = std::clamp(fill->text.toInt(), 0, 10000);
        const int base = 100000 + id->text.toInt() * 10000;
        for (int i = 1; i <= count; ++i) {
            XmlElement d;
            d.SetName(QStringLiteral("document"));
            d.Add(QStringLiteral("id"), QString::number(base + i));
            d.Add(QStringLiteral("parent"), id->text);
            d.Add(QStringLiteral("type"), QStringLiteral("article"));
            d.Add(QStringLiteral("status"), status);
            d.Add(QStringLiteral("sort"), QString::number(i));
            d.Add(QStringLiteral("name"), QStringLiteral("Item %1").arg(i, 4, 10, QChar(u'0')));
            d.Child(QStringLiteral("fields")).Add(QStringLiteral("price"), QString::number(i * 37 % 1000));
            documents.AddChild(d);
        }
    }
}

}  // namespace TestServer
