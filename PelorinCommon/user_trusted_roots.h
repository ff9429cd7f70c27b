// The user's own trusted root certificates, the stand-in for a user's
// certificate store: PEM certificates in "<PELORIN_HOME>/certificates/roots.pem"
// are trusted for https besides the system's authorities (a company's own
// authority, or a test's). Only the user can write there, so it adds no trust
// that the user's own programs could not add anyway.
#pragma once

#include <QSslConfiguration>

// `config` with the user's roots added (and the system's kept); `config`
// unchanged when the user has none.
QSslConfiguration WithUserTrustedRoots(QSslConfiguration config);
