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
//     <documents>
//       <document><id>100</id><parent>2</parent><type>article</type><status>1</status><name>Hello</name>
//         <fields><title>Hello</title></fields></document>
//     </documents>
//     <types><type><id>article</id><name>Article</name><_dtpl>5</_dtpl><_ctpl>6</_ctpl></type></types>
//     <settings><statuses><status><id>1</id><name>Draft</name></status></statuses>
//       <designtemplates/> <contenttemplates/> <rolemaps/> <publishpoints/></settings>
//     <templates><template><id>5</id><kind>design</kind><name>Page</name><text>...</text></template></templates>
//     <grids><grid><id>7</id><parent>2</parent><default>1</default><header/><headerData/><columns><row>…</row></columns><filter/></grid></grids>
//     <profile>the profile text</profile>
//     <files><file path="/img/logo.png">text of the file</file></files>
//   </store>
// Actions that change content write into this tree; a missing list is
// created when first needed.
#include "xml/XmlElement.h"
#include <QByteArray>
#include <QString>
#include <map>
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
    // <root><row><_id/><_name/><_login/><_type>user|group</_type></row>...</root>
    QString UserListXml(const QString& type) const;
    // The folder tree as "readTreeXml" answers it: one row per folder, flat
    // ("folders") or nested ("objects"), parents before their children:
    // <root><row><id/><parent/><name/><path/><type/><image/><grid/><access/>
    // <$links/><defaultsubtype/><subtypes/><plugin>roles</plugin></row>…</root>.
    // Fields come from the folder's "_grid", "_access", "_links", "_plugin", …
    // (a flat folder may name all but "_links" without the underscore).
    QString TreeXml();

    // The password of the user with that login; nullopt when there is none
    // (no such user, or one that has only the digest of its password).
    std::optional<QString> PasswordOf(const QString& login) const;
    // The MD5 digits of that user's password: its stored "digest", else the
    // digest of its password; nullopt for no such user.
    std::optional<QString> PasswordDigestOf(const QString& login) const;

    QString Profile() const { return m_profile; }
    void SetProfile(const QString& text) { m_profile = text; }

    // Writes value for every "${name}" in the store's texts: the seed names
    // servers whose addresses are known only once they run ("http", "https").
    void FillPlaceholder(const QString& name, const QString& value);

    // A number no object of the store uses yet.
    int NextId();

    // Plain files served under "/" (outside the script path): pictures for
    // the fetch queues, uploaded files. A file answers after delayMs with its
    // bytes, an empty body, garbage or an HTTP error, or waits for a release
    // (stall); a path without a file answers 404. In a seed a file's text is
    // its bytes, or base64 with encoding="base64"; delay="ms" delays it.
    struct PlainFile {
        QByteArray bytes;
        int delayMs = 0;
        int httpStatus = 200;
        bool garbage = false;  // bytes that are no picture and no reply
        bool stall = false;    // held until the server's ReleaseStalled()
    };
    void SetFile(const QString& path, const PlainFile& file);
    void RemoveFile(const QString& path);
    const PlainFile* File(const QString& path) const;
    // Every plain file answers this much later (on top of its own delay).
    void SetFileLatency(int ms) { m_fileLatencyMs = ms; }
    int FileLatency() const { return m_fileLatencyMs; }

private:
    void FillFolders();
    void ScanIds(const XmlElement& e);

    XmlElement m_root;
    QString m_profile;
    int m_lastId = 0;
    std::map<QString, PlainFile> m_files;
    int m_fileLatencyMs = 0;
};

}  // namespace TestServer
