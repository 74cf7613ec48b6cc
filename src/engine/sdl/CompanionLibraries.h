// @file SDL2_image, SDL2_ttf and SDL2_mixer opened when the process first calls into them, not at exec.
//
// Together they pull in some thirty libraries (codecs, synthesisers, shaping), which the dynamic loader
// would map and relocate before main() even in runs that never decode a picture or play a sound. The
// game calls their functions by their usual names: CompanionLibraries.cpp defines each one we use and
// forwards it to the real library, opened with dlopen on the first call.
#pragma once

#include <cstdint>

namespace eng::sdl {

enum class Companion : std::uint8_t { Image, Text, Mixer };

/// The file opened for `library` (its soname).
const char* companionFile(Companion library);
/// True once `library` is open in this process; never opens it.
bool companionLoaded(Companion library);
/// Opens `library` on the first call; false (logged once, SDL_SetError with the loader's reason) when it
/// cannot be opened. Later calls answer at once.
bool openCompanion(Companion library);

} // namespace eng::sdl
