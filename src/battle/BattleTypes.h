// @file The small enumerations of the battle model and their text forms, kept light for cheap inclusion.
#pragma once

#include "progress/LevelTypes.h"

#include <string>

/// Which kind of board unit; the numbers are stored in descriptions and must not change.
enum class UnitType { creep = 0, tower = 1, desant = 2, hero = 3, airbomb = 4, unstoppable = 5, other = 6 };

/// What a unit leaves when it dies: equipment explodes, meat leaves a cloud.
enum class BodyType { equipment = 0, meat = 1 };

/// Unknown text gives other.
UnitType strToUnitType(const std::string& text);
std::string unitTypeToStr(UnitType type);

/// Unknown text gives equipment.
BodyType strToBodyType(const std::string& text);
std::string bodyTypeToStr(BodyType type);
