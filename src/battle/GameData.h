// @file GameData: one reset of the process-wide game data the battle reads, so that runs in one process
// (a content check after another, test after test) do not see each other's catalogues, frames or fonts.
#pragma once

/// Forgets the unit catalogue, waves, parsed unit descriptions, the targeting metrics and the design
/// scale; the tower catalogue and the skill parameters are read again at their next use; then everything
/// resetProgressData() forgets (counters, level and hero parameters, screen openers, configuration,
/// macros, language packs, atlases, frames, fonts, textures, the once-only log memory and the file
/// lookup cache; the progress store is pointed at the default folder again, empty).
void resetGameData();
