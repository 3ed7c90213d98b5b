#pragma once
// A throw-away self-signed certificate for the fake server's HTTPS, made on
// the spot (never stored in the source tree). It names only the address
// 127.0.0.1, so a client that checks host names accepts it for that address
// and for nothing else.
#include <QString>

namespace TestServer {

struct TestCertificate {
    QString certFile;  // PEM certificate: what a client names as its trusted certificate
    QString keyFile;   // PEM private key (0600)
    QString error;     // set when making it failed
    bool ok() const { return error.isEmpty(); }
};

// Writes "quor-test-cert.pem" and "quor-test-key.pem" into dir.
TestCertificate MakeTestCertificate(const QString& dir);

}  // namespace TestServer
