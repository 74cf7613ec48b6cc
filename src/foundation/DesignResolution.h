// @file The design resolution W x H that positions in descriptions and prefixed point texts refer to.
#pragma once

#include "engine/core/Types.h"

/// The current design size (the director's; 1024 x 768 until start-up sets it).
eng::Size getDesignSize();
void setDesignSize(eng::Size size);

/// The design size for a frame of w x h pixels: "byheight" keeps the height at 768, otherwise the
/// width is 1024, the frame width or 1136 and the height follows the frame's aspect. A frame with
/// a zero side gives 1024 x 768.
eng::Size computeDesignResolution(eng::Size frame, bool byHeight);
