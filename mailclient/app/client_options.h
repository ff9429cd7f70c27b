// The command line of pelorin-mailclient.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace mailclient::app {

struct ClientOptions {
    QString home;           // --home DIR; empty: $PELORIN_HOME or its default
    bool demo = false;      // --demo: fill an empty home with the demo mailbox
    bool headless = false;  // --headless (also chosen when there is no display)
    double quitAfter = -1;  // --quit-after SECONDS; negative: run until closed
    QString screenshot;     // --screenshot FILE: grab the first explorer once started
    // --quit-when-shown: print "shown ROWS" on standard output once the first
    // explorer window has painted its filled folder tree and message list
    // (headless: once started), then shut down; for start-up benchmarks.
    bool quitWhenShown = false;
    bool help = false;
};

// Parses the arguments after the program name; nothing and `error` set on a
// bad command line.
std::optional<ClientOptions> parseClientOptions(const QStringList& args, QString* error);

QString clientUsage();

}  // namespace mailclient::app
