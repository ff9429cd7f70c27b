/*
 * Turns store failures into vb::Error with Korean descriptions for users. translateStoreErrors
 * catches only store::StoreError, and other exceptions pass through unchanged. The error's kind
 * picks the number: kNotFound for NotFound, kOperationFailed for every other kind. describe picks
 * the text by kind and, within a kind, by the prefix of the store's English message, falling back
 * to a general text for that kind.
 */
#include "mailclient/model/model_error.h"

#include "mailclient/model/store/store_error.h"

#include <cerrno>
#include <string_view>

namespace mailclient::model {

namespace {

// A text shorter than the prefix gives a shorter slice, which can't compare equal, so the answer
// is false.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The part of a store message after "<prefix>", e.g. a folder's name.
QString detailAfter(std::string_view text, std::string_view prefix) {
    // Drops prefix.size() characters without checking that they match: "folder exists: Work" with
    // "folder exists: " (15 characters) gives "Work". std::min keeps substr from throwing on a
    // shorter text, which then yields an empty detail.
    return QString::fromUtf8(text.substr(std::min(prefix.size(), text.size())));
}

// Why the disk refused, when the store knows (a full disk is the user's to
// mend, and the most common).
QString describeIo(int cause) {
    // Any errno not listed, 0 included, gets the general read-or-write text.
    switch (cause) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("디스크 공간이 부족합니다.");
        case EACCES:
        case EPERM:
            return QStringLiteral("메일 폴더나 프로필 데이터베이스에 쓸 권한이 없습니다.");
        case EROFS:
            return QStringLiteral("메일 폴더가 있는 디스크가 읽기 전용이라 쓸 수 없습니다.");
        case EBUSY:
            return QStringLiteral("다른 프로그램이 프로필 데이터베이스를 쓰고 있습니다.");
        default:
            return QStringLiteral(
                "디스크의 메일 파일이나 프로필 데이터베이스를 읽거나 쓰지 "
                "못했습니다.");
    }
}

// The store speaks English to its logs; callers show descriptions to users
// in the client's language, so each failure gets its own Korean text.
QString describe(const store::StoreError& e) {
    const std::string_view what = e.what();
    // Within each kind the prefixes are tried in order; a message that matches none gets that
    // kind's general text.
    switch (e.kind()) {
        case store::StoreErrorKind::NotFound:
            if (startsWith(what, "no message")) return QStringLiteral("메일을 찾을 수 없습니다.");
            if (startsWith(what, "no folder") || startsWith(what, "no such folder"))
                return QStringLiteral("폴더를 찾을 수 없습니다.");
            if (startsWith(what, "no such attachment"))
                return QStringLiteral("첨부 파일을 찾을 수 없습니다.");
            return QStringLiteral("개체를 찾을 수 없습니다.");
        case store::StoreErrorKind::Exists:
            return QStringLiteral("같은 이름의 폴더가 이미 있습니다: %1")
                .arg(detailAfter(what, "folder exists: "));
        case store::StoreErrorKind::InvalidName:
            return QStringLiteral("폴더 이름으로 쓸 수 없습니다: %1")
                .arg(detailAfter(what, "invalid folder name: "));
        case store::StoreErrorKind::InvalidInput:
            if (startsWith(what, "a folder can't move into itself"))
                return QStringLiteral("폴더를 그 자신이나 그 안의 폴더로 옮길 수 없습니다.");
            if (startsWith(what, "a store's top folder"))
                return QStringLiteral("메시지 저장소의 맨 위 폴더는 옮기거나 삭제할 수 없습니다.");
            if (startsWith(what, "not a mail message"))
                return QStringLiteral("메일 형식이 아닙니다.");
            return QStringLiteral("요청을 처리할 수 없습니다.");
        case store::StoreErrorKind::Unreadable:
            return QStringLiteral("메일 폴더를 읽지 못했습니다: %1")
                .arg(detailAfter(what, "cannot read folder "));
        case store::StoreErrorKind::Io:
            return describeIo(e.errorNumber());
    }
    // Reached only when kind() holds a value outside the listed cases.
    return QStringLiteral("작업을 하지 못했습니다.");
}

}  // namespace

// Never returns, which lets callers use it as the last statement of a function that returns a
// value.
void raise(int32_t number, const QString& description) {
    throw vb::Error(number, description);
}

void raiseNotSupported(const char* member) {
    raise(kNotSupported,
          QStringLiteral("개체가 이 속성 또는 메서드를 지원하지 않습니다: %1").arg(member));
}

void raiseOutOfBounds(int index, int count) {
    raise(kIndexOutOfBounds,
          QStringLiteral("배열 인덱스가 범위를 벗어났습니다: %1 (개수 %2)").arg(index).arg(count));
}

void translateStoreErrors(const std::function<void()>& call) {
    try {
        call();
    } catch (const store::StoreError& e) {
        // Only the description comes from the message text; the number depends on the kind alone.
        raise(e.kind() == store::StoreErrorKind::NotFound ? kNotFound : kOperationFailed,
              describe(e));
    }
}

}  // namespace mailclient::model
