// Button pictures drawn in code, so the demo needs no picture files.
#pragma once

#include "PelorinControl/picture.h"

#include <QColor>
#include <QSize>

namespace demo {

enum class ArtState { Up, Down, Disabled };

// A rounded, shaded button face in the given base colour.
PelorinControl::Picture::Ptr drawButtonArt(QSize size, QColor base, ArtState state);

}  // namespace demo
