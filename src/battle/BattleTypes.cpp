// @file Text forms of the battle enumerations.
#include "battle/BattleTypes.h"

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

UnitType strToUnitType(const std::string& text)
{
  static const char* const names[] = {"creep", "tower", "desant", "hero", "airbomb", "unstoppable", "other"};
  for (int i = 0; i < 7; ++i)
    if (text == names[i])
      return static_cast<UnitType>(i);
  return UnitType::other;
}

std::string unitTypeToStr(UnitType type)
{
  static const char* const names[] = {"creep", "tower", "desant", "hero", "airbomb", "unstoppable", "other"};
  const int i = static_cast<int>(type);
  return i >= 0 && i < 7 ? names[i] : "other";
}

BodyType strToBodyType(const std::string& text)
{
  return text == "meat" ? BodyType::meat : BodyType::equipment;
}

std::string bodyTypeToStr(BodyType type)
{
  return type == BodyType::meat ? "meat" : "equipment";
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
