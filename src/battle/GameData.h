// @file GameData: one reset of the process-wide game data the battle reads, so that runs in one process
// (a content check after another, test after test) do not see each other's catalogues, frames or fonts.
#pragma once

/// Forgets the unit catalogue, skill parameters, waves, counters and achievements, every loaded atlas
/// and frame, bitmap font and cached texture, the once-only log memory and the file lookup cache. What
/// is read from files is read again on next use (or by the next load()).
void resetGameData();
