// @file Text forms of the level file's enumerations.
#include "progress/LevelTypes.h"

// Converts the level file's enumerations to text and back by exact, case-sensitive comparison.
// Parsing never fails: an unlisted word such as "Sky" falls back to a default, so a reader that
// wants to report it has to ask isUnitLayerText() or isRouteSubTypeText() first.
UnitLayer strToUnitLayer(const std::string& text)
{
  if (text == "sky")
    return UnitLayer::sky;
  if (text == "sea")
    return UnitLayer::sea;
  if (text == "any")
    return UnitLayer::any;
  return UnitLayer::earth;
}

std::string unitLayerToStr(UnitLayer layer)
{
  switch (layer) {
  case UnitLayer::earth: return "earth";
  case UnitLayer::sky: return "sky";
  case UnitLayer::sea: return "sea";
  case UnitLayer::any: return "any";
  }
  // Reached only by a value outside the enumeration, such as one cast from an int; it matches the
  // parser's default.
  return "earth";
}

RouteSubType strToRouteSubType(const std::string& text)
{
  if (text == "main")
    return RouteSubType::main;
  if (text == "left")
    return RouteSubType::left;
  if (text == "right")
    return RouteSubType::right;
  return RouteSubType::random;
}

std::string routeSubTypeToStr(RouteSubType subType)
{
  switch (subType) {
  case RouteSubType::main: return "main";
  case RouteSubType::left: return "left";
  case RouteSubType::right: return "right";
  case RouteSubType::random: return "random";
  }
  return "random";
}

bool isUnitLayerText(const std::string& text)
{
  return text == "earth" || text == "sky" || text == "sea" || text == "any";
}

bool isRouteSubTypeText(const std::string& text)
{
  // Empty text and "-1", the numeric value of RouteSubType::random, are accepted because
  // strToRouteSubType() turns both into random.
  return text.empty() || text == "main" || text == "left" || text == "right" || text == "random" ||
         text == "-1";
}

std::string gameModeToStr(GameMode mode)
{
  switch (mode) {
  case GameMode::normal: return "normal";
  case GameMode::hard: return "hard";
  case GameMode::survival: return "survival";
  }
  return "normal";
}

GameMode strToGameMode(const std::string& text)
{
  if (text == "hard")
    return GameMode::hard;
  if (text == "survival")
    return GameMode::survival;
  return GameMode::normal;
}
