/*
 * Turns the arguments after the program name into ClientOptions in one pass from left to right.
 * The first unknown argument or missing value stops the pass with a message in error. An option
 * given twice keeps its last value.
 */
#include "mailclient/app/client_options.h"

namespace mailclient::app {

std::optional<ClientOptions> parseClientOptions(const QStringList& args, QString* error) {
    ClientOptions options;
    // Writes the message only when the caller passed somewhere to put it.
    auto fail = [error](const QString& text) -> std::optional<ClientOptions> {
        if (error) *error = text;
        return std::nullopt;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so "--home --demo"
        // sets home to "--demo". It returns false only at the end of the list.
        auto value = [&](QString* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        QString text;
        if (arg == QLatin1String("--home")) {
            if (!value(&options.home) || options.home.isEmpty())
                return fail(QStringLiteral("--home 다음에 폴더를 적으십시오"));
        } else if (arg == QLatin1String("--demo")) {
            options.demo = true;
        } else if (arg == QLatin1String("--headless")) {
            options.headless = true;
        } else if (arg == QLatin1String("--quit-after")) {
            bool ok = false;
            if (value(&text)) options.quitAfter = text.toDouble(&ok);
            if (!ok || options.quitAfter < 0)
                return fail(QStringLiteral("--quit-after 다음에 초 수를 적으십시오"));
        } else if (arg == QLatin1String("--screenshot")) {
            if (!value(&options.screenshot) || options.screenshot.isEmpty())
                return fail(QStringLiteral("--screenshot 다음에 파일 이름을 적으십시오"));
        } else if (arg == QLatin1String("--quit-when-shown")) {
            options.quitWhenShown = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Help is only recorded; parsing goes on, and later arguments can still fail.
            options.help = true;
        } else {
            return fail(QStringLiteral("알 수 없는 인수입니다: %1").arg(arg));
        }
    }
    // Also reached with no arguments at all, which gives the defaults.
    return options;
}

QString clientUsage() {
    return QStringLiteral(
        "사용법: pelorin-mailclient [--home 폴더] [--demo] [--headless] [--quit-after 초]\n"
        "                          [--screenshot 파일] [--quit-when-shown]\n"
        "  --home 폴더         펠로린 홈 (기본값 $PELORIN_HOME, 없으면\n"
        "                      ~/.local/share/pelorin). 메일 프로필은 레지스트리가 다른 곳을\n"
        "                      가리키지 않으면 폴더/mail입니다. pelorin-profile create 폴더가\n"
        "                      만드는 홈과 같습니다\n"
        "  --demo              홈에 메일 폴더가 없으면 데모 메일함을 만듭니다\n"
        "  --headless          창 없이 실행합니다 (화면이 없으면 저절로 이렇게 됩니다)\n"
        "  --quit-after 초     그 시간이 지나면 끝냅니다\n"
        "  --screenshot 파일   시작한 뒤 첫 탐색기 창의 그림을 저장합니다\n"
        "  --quit-when-shown   첫 탐색기 창이 폴더와 메일 목록을 그리면 표준 출력에\n"
        "                      \"shown 행수\"를 적고 끝냅니다 (시작 시간 측정용)\n"
        "SIGINT나 SIGTERM을 받으면 차례대로 끝냅니다.\n"
        "끝낼 때의 상태: 0 정상, 1 홈이나 프로필을 열 수 없음, 2 잘못된 인수,\n"
        "3 같은 홈에서 펠로린 메일이 이미 실행 중\n");
}

}  // namespace mailclient::app
