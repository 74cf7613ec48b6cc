// @file The units side's start-up: the factory names of its classes and the board hooks it fills.
#pragma once

class Factory;

/// Books "heromove" (and the unit classes by their description names: "unit", "bullet", "hero",
/// "unitdesant", "unitunstoppable", "unitwithfadeeffects", "airbomb"), and installs the board's hero
/// creator reading the player's squad and the heroes' skill levels from the progress stores.
void registerUnitClasses(Factory& factory);
