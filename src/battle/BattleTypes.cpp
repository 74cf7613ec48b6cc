// @file Text forms of the battle enumerations.
#include "battle/BattleTypes.h"

// Maps unit and body types to and from text; both unit name tables are indexed by enum number, so
// their order must follow UnitType.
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
  // A value outside 0 to 6 gives "other" instead of reading past the table.
  return i >= 0 && i < 7 ? names[i] : "other";
}

BodyType strToBodyType(const std::string& text)
{
  // Case matters: "Meat" gives equipment.
  return text == "meat" ? BodyType::meat : BodyType::equipment;
}

std::string bodyTypeToStr(BodyType type)
{
  return type == BodyType::meat ? "meat" : "equipment";
}
