#include "PelorinCommon/user_trusted_roots.h"

#include <QFile>
#include <QSslCertificate>

#include "platform/core/paths.h"

QSslConfiguration WithUserTrustedRoots(QSslConfiguration config) {
    const auto path = platform::paths::homeLocation() / "certificates" / "roots.pem";
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return config;
    // The file is small; a huge one is not a list of roots.
    if (file.size() > 1024 * 1024) return config;
    const QList<QSslCertificate> roots = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (roots.isEmpty()) return config;
    // Adding certificates stops the system's from being loaded on demand,
    // so they are added as well.
    QList<QSslCertificate> all = config.caCertificates();
    all += QSslConfiguration::systemCaCertificates();
    all += roots;
    config.setCaCertificates(all);
    return config;
}
