// @file The enumerations a level file speaks (route layers, sub-routes, game modes) and their text forms.
// They live below the battle so that everything that reads a level file can name them.
#pragma once

#include <string>

/// The layer a unit moves on and a route serves.
enum class UnitLayer { earth = 0, sky = 1, sea = 2, any = 3 };

/// Which of a route's three polylines a creep walks; random draws one.
enum class RouteSubType { random = -1, main = 0, left = 1, right = 2 };

/// The battle's mode; also the suffix of level sections and level event names.
enum class GameMode { normal = 1, hard = 2, survival = 3 };

/// Unknown text gives earth.
UnitLayer strToUnitLayer(const std::string& text);
std::string unitLayerToStr(UnitLayer layer);
/// True for the four layer names; the readers that want to report an unknown one ask first.
bool isUnitLayerText(const std::string& text);

/// Unknown text (and "-1") gives random.
RouteSubType strToRouteSubType(const std::string& text);
std::string routeSubTypeToStr(RouteSubType subType);
/// True for every text that means a sub-route on purpose: the three names, "random", "-1" and empty.
bool isRouteSubTypeText(const std::string& text);

/// "normal", "hard" or "survival": the one mapping used for level section names and level event names
/// alike. Unknown text gives normal.
std::string gameModeToStr(GameMode mode);
GameMode strToGameMode(const std::string& text);
