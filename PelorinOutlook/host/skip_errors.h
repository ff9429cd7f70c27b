// The host's name for the one go-on guard (platform/vb/skip_errors.h).
#pragma once

#include "platform/vb/skip_errors.h"

namespace host {

using vb::SkipErrors;

}  // namespace host
