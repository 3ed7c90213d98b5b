#pragma once
// What a client update is made of: the signed manifest (the build it brings
// and, per file, where it goes, its size and its SHA-256) and the rules every
// target must keep. Nothing of a manifest is read before its signature has
// been checked against the configured public key.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace Main::Update {

struct UpdateFile {
    QString target;  // "DLL/<name>" or "Plugins/<name>", relative to the program folder
    qint64 size = 0;
    QByteArray sha256;  // 32 raw bytes
};

struct UpdateManifest {
    int build = 0;
    std::vector<UpdateFile> files;
};

// Largest manifest and largest single file an update may bring.
constexpr qint64 kMaxManifestBytes = 64 * 1024;
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

// True when publicKeyPem is an Ed25519 public key (PEM) that OpenSSL reads.
bool IsUsablePublicKey(const QByteArray& publicKeyPem);
// Ed25519 check of a detached signature over text.
bool VerifySignature(const QByteArray& publicKeyPem, const QByteArray& text, const QByteArray& signature);

// A target the update may write: a bare name matching [A-Za-z0-9_.-]+\.(so|lang)
// in the folder "DLL" or "Plugins", written "<folder>/<name>".
bool IsAllowedTarget(const QString& target);

// The manifest's text:
//   quor-update 1
//   build <decimal>
//   file <target> <size> <sha256 hex>      (one line per file, at least one)
// Anything else, a target that breaks the rules or a file named twice is an
// error (why in *error).
std::optional<UpdateManifest> ParseManifest(const QByteArray& text, QString* error);

QByteArray Sha256(const QByteArray& bytes);

}  // namespace Main::Update
