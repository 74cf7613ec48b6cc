// @file The small enumerations of the battle model and their text forms, kept light for cheap inclusion.
#pragma once

#include <string>

/// Which kind of board unit; the numbers are stored in descriptions and must not change.
enum class UnitType { creep = 0, tower = 1, desant = 2, hero = 3, airbomb = 4, unstoppable = 5, other = 6 };

/// The layer a unit moves on and a route serves.
enum class UnitLayer { earth = 0, sky = 1, sea = 2, any = 3 };

/// Which of a route's three polylines a creep walks; random draws one.
enum class RouteSubType { random = -1, main = 0, left = 1, right = 2 };

/// What a unit leaves when it dies: equipment explodes, meat leaves a cloud.
enum class BodyType { equipment = 0, meat = 1 };

/// The battle's mode; also the suffix of level sections and level event names.
enum class GameMode { normal = 1, hard = 2, survival = 3 };

/// Unknown text gives earth.
UnitLayer strToUnitLayer(const std::string& text);
std::string unitLayerToStr(UnitLayer layer);

/// Unknown text (and "-1") gives random.
RouteSubType strToRouteSubType(const std::string& text);
std::string routeSubTypeToStr(RouteSubType subType);

/// Unknown text gives other.
UnitType strToUnitType(const std::string& text);
std::string unitTypeToStr(UnitType type);

/// Unknown text gives equipment.
BodyType strToBodyType(const std::string& text);
std::string bodyTypeToStr(BodyType type);

/// "normal", "hard" or "survival": the one mapping used for level section names and level event names
/// alike. Unknown text gives normal.
std::string gameModeToStr(GameMode mode);
GameMode strToGameMode(const std::string& text);
