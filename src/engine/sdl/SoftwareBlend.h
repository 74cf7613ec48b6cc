// @file Alpha blending of straight-alpha ABGR8888 pixels onto an ARGB8888 screen with the very bytes SDL's
// software blit gives in its blend mode, done here because SDL's generic loop is most of a busy frame.
#pragma once

#include "engine/core/Types.h"

#include <cstdint>

namespace eng::sdl {

/// Blends `w` x `h` pixels of `src` onto `dst` (pitches in bytes) as SDL_BlitSurface does with
/// SDL_BLENDMODE_BLEND and the colour and alpha modulation `mod`.
void blendAbgrOntoArgb(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h,
                       Color4B mod);

/// The widest vector instructions the blend may use; by default the best the processor has. Every one gives
/// the same bytes: the tests run each, whichever processor they run on.
enum class BlendVectors { None, Sse2, Best };
void setBlendVectors(BlendVectors use);

} // namespace eng::sdl
