#pragma once
// The fake server's content: users, groups and folders, seeded from XML and
// kept in memory. Not thread-safe by itself: the server serialises access.
//
// Seed file:
//   <store>
//     <users>
//       <user><id>1</id><login>admin</login><password>secret</password><name>Administrator</name></user>
//       <group><id>10</id><name>Editors</name></group>
//     </users>
//     <folders>
//       <folder><id>1</id><parent>0</parent><name>Site</name></folder>
//     </folders>
//   </store>
#include "XmlElement.h"
#include <QString>
#include <optional>

namespace TestServer {

class ServerStore {
public:
    ServerStore();
    // Replaces the content; false (content unchanged) when the text is not a "store".
    bool Load(const QString& xmlText);
    bool LoadFile(const QString& path);

    XmlElement& Root() { return m_root; }
    const XmlElement& Root() const { return m_root; }

    // type "users" or "groups" selects one kind; anything else lists both.
    // <root><row><id/><name/><login/><type>user|group</type></row>...</root>
    QString UserListXml(const QString& type) const;
    // <root><row><id/><parent/><name/></row>...</root>, in seed order.
    QString TreeXml() const;

    // The password of the user with that login; nullopt when there is none.
    std::optional<QString> PasswordOf(const QString& login) const;

    QString Profile() const { return m_profile; }
    void SetProfile(const QString& text) { m_profile = text; }

private:
    XmlElement m_root;
    QString m_profile;
};

}  // namespace TestServer
