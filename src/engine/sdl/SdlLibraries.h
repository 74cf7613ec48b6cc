// @file Process-wide start and stop of SDL and its companion libraries, shared by every backend.
#pragma once

#include <cstdint>

namespace eng::sdl {

/// Loads the PNG and JPG codecs once (SDL2_image would otherwise load them lazily, racing on worker threads).
void initImageLibrary();

/// SDL subsystems are reference counted by SDL itself; this adds the count of live backends so that the
/// last one to shut down also quits SDL2_image, SDL2_mixer and SDL. Returns false (SDL_GetError set) when
/// the subsystems cannot start.
bool acquireSdl(std::uint32_t subsystems);
void releaseSdl(std::uint32_t subsystems);

/// SDL_InitSubSystem and SDL_QuitSubSystem under the lock acquireSdl takes: SDL's counts of started
/// subsystems are not safe across threads, and the sound output is opened on a worker thread.
bool startSubsystem(std::uint32_t subsystems);
void stopSubsystem(std::uint32_t subsystems);

} // namespace eng::sdl
