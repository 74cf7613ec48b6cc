// @file Shared set-up of the unit tests: the fixture resource folder and a board with a recording view.
#pragma once

#include "FakeBattleView.h"
#include "battle/GameBoard.h"
#include "battle/GameData.h"
#include "battle/Targeting.h"
#include "battle/TripleRoute.h"
#include "battle/Unit.h"
#include "engine/core/FileUtils.h"
#include "progress/ScoreCounter.h"

#include <gtest/gtest.h>

inline void useUnitFixtures()
{
  eng::FileUtils::getInstance().setResourceRoot(BG_FIXTURES_DIR "/battle/units");
  eng::FileUtils::getInstance().setSearchPaths({""});
}

/// A board on one horizontal earth road from (100, 400) to (900, 400), reporting to a fake view.
struct UnitsBoard : ::testing::Test {
  FakeBattleView view;
  GameBoard board;

  void SetUp() override
  {
    useUnitFixtures();
    resetGameData();
    TargetingMetrics::setCurrent(TargetingMetrics::fromConfig());
    board.setView(&view);
    view.recordObjects = false;
    // Lives above 0, or the board ends the battle on its first frame and stops targeting.
    ScoreCounter::shared().setMoney(Counter::lives, 20, false);
    TripleRoute road;
    road.main = {{100, 400}, {500, 400}, {900, 400}};
    road.left = road.main;
    road.right = road.main;
    board.setCreepsRoutes({road});
    // A creep outside the playing area: never a target, but the battle is not over while it stands.
    keeper = add("creep.xml", {5, 5});
  }

  UnitPtr keeper;

  UnitPtr add(const std::string& file, eng::Vec2 at)
  {
    UnitPtr u = Unit::create("ini/units", file);
    EXPECT_TRUE(u) << file;
    if (!u)
      return nullptr;
    u->placeAt(at);
    board.addUnit(u);
    return u;
  }

  /// Runs whole board frames of 1/60 s.
  void run(float seconds)
  {
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i)
      board.update(1.f / 60);
  }
};
