// @file registration(): books the game's own classes with the factory at start-up.
#pragma once

/// The framework books its own names on first use; this adds the names of the battle, the screens and
/// the campaign. Calling it twice is harmless (a booking replaces the previous one).
void registration();
