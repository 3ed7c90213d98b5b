#pragma once
// The records of the workstation's stored connections, as other parts of the
// program read them.
//
// In the local store ("LocalData") they live as XML texts:
//   "connections"       <sessions><session>…</session>…</sessions>
//   "connectionCurrent" index of the last chosen session as decimal text
//   "proxy"             <settings><url/><username/><password/><socksProxy/><useProxy/></settings>
// A stored "password" is never the password itself: it is empty (not
// remembered) or sealed under the user's pass phrase ("enc2:…", see
// ConnectionSecrets.h). The records below, as the connection list hands them
// to the login, carry the password in the clear, in memory only.
#include "xml/XmlElement.h"
#include <QString>
#include <QStringView>
#include <vector>

namespace ConnectionKeys {
inline const QString kSessions = QStringLiteral("sessions");
inline const QString kSession = QStringLiteral("session");
inline const QString kHost = QStringLiteral("host");
inline const QString kPath = QStringLiteral("path");
inline const QString kLogin = QStringLiteral("login");
inline const QString kPassword = QStringLiteral("password");
inline const QString kRememberPass = QStringLiteral("rememberpass");
inline const QString kId = QStringLiteral("id");
// Optional: a PEM file whose certificates this connection trusts besides the system's.
inline const QString kCertFile = QStringLiteral("certfile");

inline const QString kSettings = QStringLiteral("settings");
inline const QString kUrl = QStringLiteral("url");
inline const QString kUserName = QStringLiteral("username");
inline const QString kSocksProxy = QStringLiteral("socksProxy");
inline const QString kUseProxy = QStringLiteral("useProxy");

// Keys of the section "LocalData".
inline const QString kConnections = QStringLiteral("connections");
inline const QString kConnectionCurrent = QStringLiteral("connectionCurrent");
inline const QString kProxy = QStringLiteral("proxy");
// The text of a damaged "connections" as it was before the list was next written.
inline const QString kConnectionsDamaged = QStringLiteral("connectionsDamaged");

// The script path the edit dialog proposes.
inline const QString kDefaultPath = QStringLiteral("/cgi-bin/quor/quorserver");
}  // namespace ConnectionKeys

// One stored connection (an element "session").
struct ConnectionRecord {
    QString host;  // as typed (see LoginHost for what the login gets)
    QString path;
    QString login;
    QString password;      // in the clear: only as handed to the login
    QString rememberpass;  // "on" or empty
    QString id;            // GUID text, lower case, no braces
    QString certfile;      // optional trusted certificate file

    // Missing children read as empty texts.
    static ConnectionRecord FromElement(const XmlElement& session);
    // A "session" element with the children host, path, login, password,
    // rememberpass, id, then certfile when it is not empty.
    XmlElement ToElement() const;
};

// The proxy settings (the element "settings").
struct ProxyRecord {
    QString url;
    QString username;
    QString password;  // in the clear: only as handed to the login
    bool socksProxy = false;
    bool useProxy = false;

    // An element without children reads as no proxy.
    static ProxyRecord FromElement(const XmlElement& settings);
    XmlElement ToElement() const;
};

// A stored list as far as it can be read. The list's reader nests whatever
// follows an element that never closes inside it, so one damaged record
// would swallow every record after it: a list that is not well formed is cut
// into its top-level "session" and "passcheck" elements instead, and each
// of them that is well formed on its own is kept.
struct ConnectionListReading {
    XmlElement list;  // "sessions" with the children that could be read
    bool damaged = false;
    int unreadable = 0;  // pieces that were left out (records, stray text)
};
namespace Main {
ConnectionListReading ReadConnectionList(const QString& plainText);

// True when text is one element (white space around it allowed) whose tags
// all pair up by name, without declarations, comments or stray angle brackets.
bool IsWellFormedElement(QStringView text);

// The host as the login uses it: white space trimmed at both ends and every
// "http://" (exact, lower case) removed; "https://" and other schemes stay.
QString LoginHost(const QString& host);

// The integer at the start of a stored number text, as the C runtime reads
// it: leading blanks, a sign, digits; anything else ends it; 0 when none.
int StoredInt(const QString& text);

// A fresh connection id: GUID text, lower-case hexadecimal 8-4-4-4-12.
QString NewConnectionId();

// UTF-16 to UTF-8 bytes (no terminator); empty for an empty text. A lone
// surrogate becomes U+FFFD.
std::vector<char> WideToNarrow(const QString& text);
// Exactly count bytes of UTF-8 to text; invalid sequences become U+FFFD.
QString NarrowToWide(const char* bytes, long long count);
}  // namespace Main
