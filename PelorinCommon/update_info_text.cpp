/*
 * Turns the server's update-info text into a notice key and a latest version, and ranks versions
 * by plain text order; both functions are pure and keep no state.
 */
#include "PelorinCommon/update_info_text.h"

#include <QStringList>

#include "platform/vb/vb.h"

std::optional<UpdateInfo> ParseUpdateInfoText(const QString& text) {
    const QStringList lines = text.split(vb::vbCrLf);
    if (lines.size() < 4) return std::nullopt;
    if (lines[0] != QLatin1String("[PELORIN]")) return std::nullopt;
    if (!lines[1].startsWith(QLatin1String("MEMBER_NOTICE"))) return std::nullopt;
    if (!lines[2].startsWith(kUpdateInfoSecondNoticeWord)) return std::nullopt;
    if (!lines[3].startsWith(QLatin1String("OUTLOOK"))) return std::nullopt;
    // Both values start one past the word and its one separator character, counted from 1:
    // "MEMBER_NOTICE" is 13 characters, giving 15, and "OUTLOOK" is 7, giving 9.
    UpdateInfo info{vb::Mid(lines[1], 15), vb::Mid(lines[3], 9)};
    if (info.NoticeKey.size() > kMaxVersionLength || info.LatestVersion.size() > kMaxVersionLength)
        return std::nullopt;
    return info;
}

bool IsNewerVersion(const QString& candidate, const QString& current) {
    // Characters are compared by code, so "1.9" is newer than "1.10" because '9' is greater than
    // '1' at the third position.
    return vb::StrComp(candidate, current, vb::Compare::Binary) > 0;
}
