#include "ServerStore.h"
#include <QFile>

namespace TestServer {
namespace {
QString ChildText(const XmlElement& e, const QString& name)
{
    const XmlElement* c = e.Find(name);
    return c ? c->text : QString();
}
}  // namespace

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
    return true;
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
            row.Add(QStringLiteral("id"), ChildText(u, QStringLiteral("id")));
            row.Add(QStringLiteral("name"), ChildText(u, QStringLiteral("name")));
            row.Add(QStringLiteral("login"), ChildText(u, QStringLiteral("login")));
            row.Add(QStringLiteral("type"), isGroup ? QStringLiteral("group") : QStringLiteral("user"));
            out.AddChild(row);
        }
    }
    return out.ToString();
}

std::optional<QString> ServerStore::PasswordOf(const QString& login) const
{
    if (login.isEmpty()) return std::nullopt;
    if (const XmlElement* users = m_root.Find(QStringLiteral("users"))) {
        for (const XmlElement& u : users->children)
            if (u.name == QLatin1String("user") && ChildText(u, QStringLiteral("login")) == login)
                return ChildText(u, QStringLiteral("password"));
    }
    return std::nullopt;
}

QString ServerStore::TreeXml() const
{
    XmlElement out;
    out.SetName(QStringLiteral("root"));
    if (const XmlElement* folders = m_root.Find(QStringLiteral("folders"))) {
        for (const XmlElement& f : folders->children) {
            XmlElement row;
            row.SetName(QStringLiteral("row"));
            row.Add(QStringLiteral("id"), ChildText(f, QStringLiteral("id")));
            row.Add(QStringLiteral("parent"), ChildText(f, QStringLiteral("parent")));
            row.Add(QStringLiteral("name"), ChildText(f, QStringLiteral("name")));
            out.AddChild(row);
        }
    }
    return out.ToString();
}

}  // namespace TestServer
