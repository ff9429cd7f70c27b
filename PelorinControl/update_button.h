// The updater carries the image button under its own name, unchanged.
#pragma once

#include "PelorinControl/pl_image_button.h"

namespace PelorinControl {
using UpdateButton = PLImageButton;
}  // namespace PelorinControl
