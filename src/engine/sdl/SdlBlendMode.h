// @file How our blend functions map onto SDL blend modes. Backend-internal: it includes SDL.
#pragma once

#include "engine/core/Types.h"

#include <SDL.h>

namespace eng::sdl {

/// The SDL mode that does exactly what `blend` asks, when SDL has a standard one.
bool standardBlendMode(BlendFunc blend, SDL_BlendMode& mode);
/// A composed mode with the same factors (accelerated renderers take it, the software renderer does not).
SDL_BlendMode customBlendMode(BlendFunc blend);
/// The closest standard mode, for renderers that refuse composed ones.
SDL_BlendMode nearestStandardBlendMode(BlendFunc blend);

} // namespace eng::sdl
