/*
 * Turns the damage reports found at start into the multi-line notices shown to the user.
 * hiveDamageText builds one line per fact: the hive and its file, lost lines with their keys, a
 * cut file, the advice to set lost settings again, and where the damaged file went. It then joins
 * those lines with newlines. rebuiltProfileText fills one fixed text with the profile folder, the
 * folder and message counts, and the path of the kept database.
 */
#include "mailclient/app/start_up_notices.h"

#include "platform/core/codepage.h"

#include <QStringList>

namespace mailclient::app {
namespace {

QString fromPath(const std::string& path) {
    return QString::fromStdString(path);
}

// Key names arrive in CP949 and are converted to UTF-8. An empty name is shown as a placeholder
// saying that the key's name cannot be read.
QString keyName(const std::string& cp949) {
    if (cp949.empty()) return QStringLiteral("이름을 읽을 수 없는 키");
    return QString::fromStdString(platform::codepage::cp949ToUtf8(cp949));
}

}  // namespace

QString hiveDamageText(const platform::registry::HiveDamage& damage) {
    QStringList lines;
    // Paths stand on lines of their own, with nothing glued to them: a box
    // wraps them only where they are longer than a line, after a '/'.
    lines << QStringLiteral("설정 파일(레지스트리 %1)이 손상되어 읽을 수 있는 설정만 읽었습니다:")
                 .arg(QString::fromStdString(damage.hive))
          << fromPath(damage.file);
    if (damage.unreadableLines > 0) {
        QStringList keys;
        for (const std::string& key : damage.damagedKeys) keys << keyName(key);
        lines << QStringLiteral("읽지 못한 설정 %1줄을 잃었습니다 (키: %2).")
                     .arg(damage.unreadableLines)
                     .arg(keys.join(QStringLiteral(", ")));
    }
    if (damage.cut) {
        // An empty lastKey means the file was cut before any key, so nothing was read. Otherwise
        // the notice names the key after which settings were lost.
        if (damage.lastKey.empty())
            lines << QStringLiteral(
                "파일이 처음 부분에서 잘려 있어 설정을 하나도 읽지 못했습니다.");
        else
            lines << QStringLiteral(
                         "파일이 끝까지 쓰이지 않고 잘려 있어, 키 %1 뒤에 있던 설정은 "
                         "잃었습니다.")
                         .arg(keyName(damage.lastKey));
    }
    lines << QStringLiteral("잃은 설정(추가 기능 등록, 펠로린 옵션 등)은 다시 지정하십시오.");
    // An empty keptAs means the damaged file could not be moved and was left where it was.
    if (damage.keptAs.empty())
        lines << QStringLiteral("손상된 파일은 옮기지 못해 그대로 두었습니다.");
    else
        lines << QStringLiteral("손상된 파일은 다음 이름으로 보관했습니다:")
              << fromPath(damage.keptAs);
    return lines.join(QLatin1Char('\n'));
}

QString rebuiltProfileText(const store::RebuiltProfile& rebuilt) {
    return QStringLiteral(
               "메일 프로필이 손상되었습니다:\n%1\n"
               "메일은 메일 폴더의 파일에 그대로 있어, 폴더 %2개와 메일 %3통의 목록을 다시 "
               "만들었습니다.\n"
               "데이터베이스에만 있던 정보(메일의 검사 표시와 사용자 속성, 연락처 폴더 밖의 폴더 "
               "종류)는 "
               "잃었으므로 받은 편지함의 메일은 다시 검사됩니다.\n"
               "손상된 데이터베이스는 다음 이름으로 보관했습니다:\n%4")
        .arg(QString::fromStdString(rebuilt.dir.string()))
        .arg(rebuilt.folders)
        .arg(rebuilt.messages)
        .arg(QString::fromStdString(rebuilt.keptAs.string()));
}

}  // namespace mailclient::app
