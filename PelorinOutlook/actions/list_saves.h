// What an action on mails changes in the user's lists ("email.dat",
// "filter.dat") is written when the user has confirmed it, not at the next
// hit-count save or the quit: a kill or a crash right after keeps it.
//
// An action opens a ListSaves for its run. When the outermost one ends, each
// list whose entries changed meanwhile is written, and saves that failed are
// told together in one box with their cause (save_failures.h), as a settings
// page's OK does. An action over several mails opens one around all of them,
// so a list is written once for the lot; one that asks the user about each
// mail calls WriteNow before it asks, so that nothing confirmed waits in
// memory while the program waits for an answer. Main thread only.
#pragma once

#include <cstdint>

#include "PelorinCommon/save_failures.h"

namespace actions {

class ListSaves {
public:
    ListSaves();
    ~ListSaves();
    ListSaves(const ListSaves&) = delete;
    ListSaves& operator=(const ListSaves&) = delete;

    // Writes the lists changed so far in the outermost ListSaves open now.
    static void WriteNow();

private:
    void write();

    ListSaves* outer_;
    pelorin::SaveFailureBox failures_;  // ends after the writes of the destructor
    uint64_t emailRevision_ = 0;
    uint64_t filterRevision_ = 0;
};

}  // namespace actions
