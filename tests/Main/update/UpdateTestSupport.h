#pragma once
// An update host for the update tests: the fake server over HTTPS with a
// certificate made for this run, an Ed25519 key pair made for this run, and
// a program folder whose module files the update would replace.
#include "Main/update/ClientUpdate.h"
#include "Main/model/update/UpdateManifest.h"
#include "testserver/FakeServer.h"
#include "testserver/TestCertificate.h"
#include "tests/support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <map>
#include <memory>

namespace UpdateTest {

// A key pair made with OpenSSL for this run; never stored.
class SigningKey {
public:
    SigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
    ~SigningKey() { EVP_PKEY_free(m_key); }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;
    QByteArray PublicPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, int(n));
        BIO_free(bio);
        return pem;
    }
    QByteArray Sign(const QByteArray& text) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        unsigned char sig[64];
        size_t length = sizeof sig;
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(ctx, sig, &length, reinterpret_cast<const unsigned char*>(text.constData()),
                       size_t(text.size()));
        EVP_MD_CTX_free(ctx);
        return QByteArray(reinterpret_cast<const char*>(sig), int(length));
    }

private:
    EVP_PKEY* m_key;
};

// What the update host publishes; the test changes it before publishing.
struct Release {
    int versionFile = 0;                   // the build "/version.txt" names
    int manifestBuild = 0;                 // the build the manifest names
    std::map<QString, QByteArray> files;   // target -> bytes
    QByteArray manifest;                   // made by Publish from the above unless set
    QByteArray signature;                  // made by Publish unless set
    std::map<QString, QByteArray> served;  // target -> bytes served instead
};

class UpdateHost {
public:
    UpdateHost()
    {
        cert = TestServer::MakeTestCertificate(TestSupport::ScratchDir());
        TestServer::FakeServer::Options o;
        o.tls = true;
        o.certFile = cert.certFile;
        o.keyFile = cert.keyFile;
        server = std::make_unique<TestServer::FakeServer>(o);
    }
    bool Start() { return cert.ok() && server->Start(); }

    static QByteArray ManifestOf(const Release& r)
    {
        QByteArray m = "quor-update 1\nbuild " + QByteArray::number(r.manifestBuild) + '\n';
        for (const auto& [target, bytes] : r.files)
            m += "file " + target.toUtf8() + ' ' + QByteArray::number(bytes.size()) + ' ' +
                 Main::Update::Sha256(bytes).toHex() + '\n';
        return m;
    }
    void Publish(Release r, const SigningKey& key)
    {
        if (r.manifest.isNull()) r.manifest = ManifestOf(r);
        if (r.signature.isNull()) r.signature = key.Sign(r.manifest);
        server->WithStore([&](TestServer::ServerStore& s) {
            s.SetFile(Main::Update::kVersionPath, {QByteArray::number(r.versionFile) + "\n"});
            s.SetFile(Main::Update::kManifestPath, {r.manifest});
            s.SetFile(Main::Update::kSignaturePath, {r.signature});
            for (const auto& [target, bytes] : r.files) {
                const auto served = r.served.find(target);
                s.SetFile(u'/' + target, {served == r.served.end() ? bytes : served->second});
            }
        });
    }
    // The paths asked for, in order.
    QStringList Paths() const
    {
        QStringList paths;
        for (const TestServer::LoggedRequest& l : server->Log()) paths << QString::fromUtf8(l.path);
        return paths;
    }

    TestServer::TestCertificate cert;
    std::unique_ptr<TestServer::FakeServer> server;
};

// A program folder with "DLL/Probe.so" and "Plugins/x.lang" as the old files.
inline QString ProgramFolder()
{
    const QString folder = TestSupport::ScratchDir();
    QDir(folder).mkpath(QStringLiteral("DLL"));
    QDir(folder).mkpath(QStringLiteral("Plugins"));
    for (const auto& [name, bytes] :
         {std::pair{"DLL/Probe.so", "old probe"}, std::pair{"Plugins/x.lang", "old texts"}}) {
        QFile f(folder + u'/' + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    return folder;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace UpdateTest
