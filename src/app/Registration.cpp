// @file The game's type names, as description files write them.
#include "app/Registration.h"

#include "app/ScreenRegistry.h"
#include "battle/BattleEvents.h"
#include "battle/UnitRegistration.h"
#include "campaign/laboratory/LaboratoryTowerItem.h"
#include "framework/Factory.h"

void registration()
{
  Factory& factory = Factory::shared();
  registerUnitClasses(factory);
  registerBattleEvents(factory);
  factory.book<LaboratoryTowerItem>("laboratorytoweritem");
  registerScreenOpeners();
}
