// Every setting back to the value it had when the add-in was loaded (the
// initialisers in settings.h), for tests that must not see what an earlier test
// or a loaded registry left behind. The add-in itself uses the load functions
// and SetDefaultOptions instead.
#pragma once

namespace engine {

void RestoreSettingsStartValues();

}  // namespace engine
