// The setup guide's option block: the 22 values the guide pages read and
// write. The caller fills it before the walk (PelorinUtil::SetOptionValue)
// and reads it back afterwards (GetOptionValue); it lives as long as the
// library. Booleans are -1/0.
#pragma once

#include <cstdint>

namespace DataModule {

struct GuideOptions {
    int16_t Ask = -1;   // show the guide at start
    uint8_t Grade = 1;  // 0 lower, 1 middle, 2 upper
    int16_t Frienduse = -1;
    int16_t Spammer = -1;
    int16_t Online = -1;
    int16_t Block = -1;
    int16_t Pass = -1;
    int16_t OnlyFriend = 0;
    int16_t FriendPass = 0;
    int16_t Process = 0;  // processing code 0 to 3
    int16_t NoKorean = 0;
    int16_t Japanese = 0;
    int16_t English = 0;
    int16_t Chinese = 0;
    int16_t Html = 0;
    int16_t FileExist = 0;
    int16_t NoSubject = 0;
    int16_t NoContent = 0;
    int16_t SpamRead = -1;
    int16_t Manage = 0;  // 0 one spam folder, 1 one per kind
    int16_t Level = 2;   // spam folders under 0 the Inbox, 1 Deleted Items, 2 the top folder
    uint8_t Term = 0;    // days between automatic emptying, 0 never
};

// The one block of the library.
GuideOptions& GuideOption();

}  // namespace DataModule
