// Where a session stands: 0 not authenticated, 1 authenticated, 2 selected,
// and the store that the selected state works on.
#pragma once

namespace pelorin {

class MailStore;

enum SessionStage { kNotAuthenticated = 0, kAuthenticated = 1, kSelected = 2 };

struct SessionState {
    MailStore* selected = nullptr;
    int stage = kNotAuthenticated;
};

}  // namespace pelorin
