// The four list objects the check reads: the user's address list
// ("email.dat", friends and spammers), the online black list ("black.dat"),
// the user's rules ("filter.dat") and the online rules ("online.dat"). The
// main module creates and loads them at start-up and points these at them; a
// list left unset is a stage that never hits.
#pragma once

class PelorinEmail;
class PelorinFilter;

namespace engine {

inline PelorinEmail* UserEmailList = nullptr;
inline PelorinEmail* OnlineBlackList = nullptr;
inline PelorinFilter* UserFilterList = nullptr;
inline PelorinFilter* OnlineFilterList = nullptr;

}  // namespace engine
