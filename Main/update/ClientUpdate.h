#pragma once
// The client update offered at login: the settings of the build (where the
// vendor publishes updates, the key its manifests are signed with), the check
// that asks the user, and the staging of a verified update for the host,
// which applies it once no connection window is open.
#include "bus/CommRecords.h"
#include "bus/SystemRecords.h"
#include <QByteArray>
#include <QString>
#include <functional>

class XmlElement;

namespace Main::Update {

// Files beside the program: "update-address" (one line, an https:// address)
// and "update-key.pem" (the Ed25519 public key that signs the manifests);
// optionally "update-ca.pem", a certificate trusted for that address besides
// the system's. Either of the first two missing or unusable: no update check.
struct UpdateSettings {
    QString address;  // "https://host[:port]"
    QByteArray publicKeyPem;
    QString trustedCertFile;
    QString programFolder;  // where "DLL" and "Plugins" are
    bool Usable() const;
};
UpdateSettings LoadUpdateSettings(const QString& programFolder);

// Paths on the update host.
inline const QString kVersionPath = QStringLiteral("/version.txt");
inline const QString kManifestPath = QStringLiteral("/quor-update.manifest");
inline const QString kSignaturePath = QStringLiteral("/quor-update.sig");

// Asks "/version.txt"; when it names a build newer than *knownBuild, asks the
// user. "no" with the box ticked: *declined = that build. "yes": the update is
// downloaded, verified, staged and handed to "System" as "ClientUpdate"; true
// then (the login ends without a window). Any refusal is shown and gives false.
// sessionParams carries the connection's proxy settings.
bool CheckForUpdate(int* declined, const int* knownBuild, const OpenSessionParams& sessionParams,
                    const UpdateSettings& settings);

// Downloads and checks the update of that build and writes its files into
// the host's private temporary folder; the (target, staged file) pairs, or
// false with the reason in *error.
bool StageUpdate(int build, const OpenSessionParams& sessionParams, const UpdateSettings& settings,
                 ClientUpdateList* staged, QString* error);

// The check the login runs: the settings beside the program, the proxy of the
// connection (an XML "proxy" record).
std::function<bool(int knownBuild, int& declined, const XmlElement& proxy)> BuiltUpdateCheck();

}  // namespace Main::Update
