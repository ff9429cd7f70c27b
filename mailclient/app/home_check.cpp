/*
 * Checks a home directory and its mail profile on disk without creating anything, and turns the
 * result into a user message. hasMailFolders looks two levels down: each validly named directory
 * in the profile is a store, and any validly named maildir inside a store counts. checkHome looks
 * at the profile only when the home exists, so a missing home reports Missing, never
 * NoMailFolders.
 */
#include "mailclient/app/home_check.h"

#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/profile.h"

namespace mailclient::app {

namespace fs = std::filesystem;

bool hasMailFolders(const fs::path& profile) {
    std::error_code ec;
    // An error ends the scan silently, so an unreadable profile counts as having no mail folders.
    for (fs::directory_iterator store(profile, ec), end; !ec && store != end; store.increment(ec)) {
        std::error_code entryError;
        // If the entry can't be examined, is_directory reports false and the entry is skipped.
        if (!store->is_directory(entryError) ||
            !store::isValidFolderName(store->path().filename().string()))
            continue;
        std::error_code inner;
        // An error inside one store ends only that store's scan.
        for (fs::directory_iterator folder(store->path(), inner), last; !inner && folder != last;
             folder.increment(inner))
            if (store::isValidFolderName(folder->path().filename().string()) &&
                store::maildir::isMaildir(folder->path()))
                return true;
    }
    return false;
}

HomeCheck checkHome(const fs::path& home, const fs::path& profile) {
    HomeCheck check{HomeState::Ready, home, profile};
    std::error_code ec;
    if (!fs::is_directory(home, ec))
        check.state = HomeState::Missing;
    else if (!hasMailFolders(profile))
        check.state = HomeState::NoMailFolders;
    return check;
}

QString homeProblemText(const HomeCheck& check) {
    const QString home = QString::fromStdString(check.home.string());
    const QString profile = QString::fromStdString(check.profile.string());
    QString problem;
    switch (check.state) {
        case HomeState::Ready:
            return {};
        case HomeState::Missing:
            problem = QStringLiteral("펠로린 홈 폴더 %1이(가) 없습니다.").arg(home);
            break;
        case HomeState::NoMailFolders:
            problem = QStringLiteral("펠로린 홈 %1에 메일 폴더가 없습니다 (메일 프로필: %2).")
                          .arg(home, profile);
            break;
    }
    // QString::arg fills every %1, so the home path appears in each of the instruction sentences.
    return problem + QLatin1Char('\n') +
           QStringLiteral(
               "데모 메일함으로 시작하려면 소스 폴더에서 ./run을 실행하십시오.\n"
               "새 메일 프로필을 만들려면 pelorin-profile create %1을(를) 실행한 뒤 "
               "pelorin-mailclient --home %1(으)로 시작하십시오 (--demo를 붙이면 데모 "
               "메일함을 만듭니다).")
               .arg(home);
}

}  // namespace mailclient::app
