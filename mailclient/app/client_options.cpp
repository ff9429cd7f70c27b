#include "mailclient/app/client_options.h"

namespace mailclient::app {

std::optional<ClientOptions> parseClientOptions(const QStringList& args, QString* error) {
    ClientOptions options;
    auto fail = [error](const QString& text) -> std::optional<ClientOptions> {
        if (error) *error = text;
        return std::nullopt;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&](QString* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        QString text;
        if (arg == QLatin1String("--home")) {
            if (!value(&options.home) || options.home.isEmpty())
                return fail(QStringLiteral("--home needs a directory"));
        } else if (arg == QLatin1String("--demo")) {
            options.demo = true;
        } else if (arg == QLatin1String("--headless")) {
            options.headless = true;
        } else if (arg == QLatin1String("--quit-after")) {
            bool ok = false;
            if (value(&text)) options.quitAfter = text.toDouble(&ok);
            if (!ok || options.quitAfter < 0)
                return fail(QStringLiteral("--quit-after needs a number of seconds"));
        } else if (arg == QLatin1String("--screenshot")) {
            if (!value(&options.screenshot) || options.screenshot.isEmpty())
                return fail(QStringLiteral("--screenshot needs a file name"));
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else {
            return fail(QStringLiteral("unknown argument: %1").arg(arg));
        }
    }
    return options;
}

QString clientUsage() {
    return QStringLiteral(
        "usage: pelorin-mailclient [--home DIR] [--demo] [--headless] [--quit-after SECONDS]\n"
        "                          [--screenshot FILE]\n"
        "  --home DIR          the Pelorin home (default $PELORIN_HOME); the mail profile is\n"
        "                      DIR/mail unless the registry names another\n"
        "  --demo              create the demo mailbox when the home has no profile yet\n"
        "  --headless          run without windows (chosen by itself without a display)\n"
        "  --quit-after SECS   shut down after that many seconds\n"
        "  --screenshot FILE   save a picture of the first explorer window once started\n"
        "SIGINT and SIGTERM shut the client down in order.\n");
}

}  // namespace mailclient::app
