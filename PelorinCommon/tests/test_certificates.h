// Certificates for tests that talk https to a peer on 127.0.0.1: a test
// certificate authority of their own, a server certificate it signed, and a
// second authority nobody trusts (a man in the middle). Made with the openssl
// command in a temporary folder; the authority is trusted by this process only
// while a TrustTestAuthority lives.
#pragma once

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "PelorinCommon/tests/peer_process.h"

namespace testpeer {

class TestCertificates {
public:
    TestCertificates() {
        ok_ = dir_.isValid() && makeAuthority("ca", "Pelorin Test CA") &&
              makeServer("server", "ca") && makeAuthority("rogue-ca", "Pelorin Test CA") &&
              makeServer("rogue", "rogue-ca");
    }
    bool ok() const { return ok_; }
    QString caPath() const { return path("ca.pem"); }
    // Signed by the test authority, for 127.0.0.1.
    QString serverCert() const { return path("server.pem"); }
    QString serverKey() const { return path("server.key"); }
    // Same names, signed by an authority nobody trusts.
    QString rogueCert() const { return path("rogue.pem"); }
    QString rogueKey() const { return path("rogue.key"); }

private:
    QString path(const QString& name) const { return dir_.filePath(name); }

    bool openssl(const QStringList& arguments) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), arguments);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning("openssl %s failed: %s", qPrintable(arguments.join(u' ')),
                     p.readAll().constData());
            return false;
        }
        return true;
    }

    bool makeAuthority(const QString& name, const QString& commonName) {
        return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "3650",
                        "-subj", "/CN=" + commonName, "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"});
    }

    bool makeServer(const QString& name, const QString& authority) {
        QFile ext(path(name + ".ext"));
        if (!ext.open(QIODevice::WriteOnly)) return false;
        ext.write(
            "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
            "extendedKeyUsage=serverAuth\n");
        ext.close();
        return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
                        "/CN=127.0.0.1"}) &&
               openssl({"x509", "-req", "-in", name + ".csr", "-CA", authority + ".pem", "-CAkey",
                        authority + ".key", "-CAcreateserial", "-out", name + ".pem", "-days",
                        "3650", "-extfile", name + ".ext"});
    }

    QTemporaryDir dir_;
    bool ok_ = false;
};

// Adds the authority to the default TLS configuration of this process and
// puts the previous configuration back when it goes.
class TrustTestAuthority {
public:
    explicit TrustTestAuthority(const QString& caPath)
        : previous_(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration config = previous_;
        config.addCaCertificates(QSslCertificate::fromPath(caPath));
        QSslConfiguration::setDefaultConfiguration(config);
    }
    ~TrustTestAuthority() { QSslConfiguration::setDefaultConfiguration(previous_); }
    TrustTestAuthority(const TrustTestAuthority&) = delete;
    TrustTestAuthority& operator=(const TrustTestAuthority&) = delete;

private:
    QSslConfiguration previous_;
};

// A peer script of PelorinCommon/tests (https_peer.py, nginx_peer.py)
// serving the files of `root` over https with the test server certificate.
inline std::unique_ptr<Peer> startHttpsPeer(const QString& script, const QString& root,
                                            const TestCertificates& certificates) {
    return std::make_unique<Peer>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{sourceDir() + QStringLiteral("/PelorinCommon/tests/") + script, root,
                    certificates.serverCert(), certificates.serverKey()});
}

}  // namespace testpeer
