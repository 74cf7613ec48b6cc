// @file The game's type names, as description files write them.
#include "app/Registration.h"

#include "app/ScreenRegistry.h"
#include "battle/BattleEvents.h"
#include "battle/GameBoard.h"
#include "battle/UnitRegistration.h"
#include "campaign/laboratory/LaboratoryTowerItem.h"
#include "campaign/map/HeroesSquadNode.h"
#include "campaign/rewards/RouleteLayer.h"
#include "framework/Factory.h"
#include "platform/Leaderboard.h"

// Books the type names of units, battle events and campaign nodes with the shared factory, has the
// screen openers booked as well, and connects the board to the leaderboard.
void registration()
{
  Factory& factory = Factory::shared();
  registerUnitClasses(factory);
  registerBattleEvents(factory);
  factory.book<LaboratoryTowerItem>("laboratorytoweritem");
  factory.book<HeroesSquadNode>("heroessquad");
  registerScreenOpeners();
  factory.book<RouleteActivatorNode>("rouleteactivator");
  // The board reports a level and its score through this hook, so the link to the leaderboard is
  // made here.
  GameBoard::setLeaderboardHook([](int level, int score) { Leaderboard::submitScore(level, score); });
}
