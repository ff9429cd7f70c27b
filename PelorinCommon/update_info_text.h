// The update-info text of the product's web server: the key of the current
// server notice and the latest version of the add-in. Read by the add-in and
// by the update manager.
//
//   [PELORIN]
//   MEMBER_NOTICE=<notice key>
//   EVENT_NOTICE=<ignored>
//   OUTLOOK=<latest version>
//
// Lines are separated by CR LF; the first four are read by position (the
// separator character after each word is not tested), further lines are ignored.
#pragma once

#include <QString>
#include <optional>

struct UpdateInfo {
    QString NoticeKey;
    QString LatestVersion;
};

// The longest notice key or version taken from the server (and stored): real
// ones are a few characters; a longer one is not a version.
inline constexpr int kMaxVersionLength = 64;

// The second notice key word that line 3 must start with (12 characters).
inline const QString kUpdateInfoSecondNoticeWord = QStringLiteral("EVENT_NOTICE");

// Both values when all four lines match; nothing otherwise (an empty body, a
// first line in another case, fewer than four lines, a value longer than
// kMaxVersionLength).
std::optional<UpdateInfo> ParseUpdateInfoText(const QString& text);

// "Newer" as the product compares versions and notice keys: binary text
// comparison, so "2" is newer than "10" and "" is never newer than anything.
bool IsNewerVersion(const QString& candidate, const QString& current);
