// @file The screens the game can open by name, booked in one place.
#include "app/ScreenRegistry.h"

#include "campaign/Laboratory.h"
#include "campaign/heroes/HeroRoom2.h"
#include "campaign/heroes/SelectHero.h"
#include "campaign/laboratory/Laboratory2.h"
#include "campaign/rewards/DailyReward.h"
#include "campaign/rewards/RouleteLayer.h"
#include "campaign/rewards/SlotMachineLayer.h"
#include "campaign/shop/ItemShop.h"
#include "campaign/shop/ShopOpeners.h"
#include "campaign/survival/BestScoresLayer.h"
#include "campaign/survival/SurvivalLayer.h"
#include "framework/ScreenOpeners.h"
#include "scene/BattleDialogs.h"
#include "scene/herotrial/HeroTestDriveLayer.h"

// Fills the shared ScreenOpeners registry with pairs of a name and the function that opens that
// screen, so that a caller needs the name and not the screen's class. Nothing is opened here.
void registerScreenOpeners()
{
  ScreenOpeners& openers = ScreenOpeners::shared();
  openers.set("laboratory", &Laboratory::open);
  // A separate screen from "laboratory", with its own class; "heroes" and "heroes2" are split the
  // same way.
  openers.set("laboratory2", &Laboratory2::open);
  openers.set("shop", &shop::openShop);
  openers.set("itemshop", &ItemShop::open);
  openers.set("video", &shop::openVideo);
  openers.set("settings", &GamePauseLayer::openSettings);
  openers.set("heroes", &SelectHero::open);
  openers.set("heroes2", &HeroRoom2::open);
  openers.set("herotrial", &HeroTestDriveLayer::open);
  // This name and "daily_reward" lead to different classes. The string is the key, so its
  // spelling, underscore included, has to match what callers ask for.
  openers.set("dailyrewardinstant", &DailyRewardInstant::open);
  openers.set("daily_reward", &DailyRewardRoulette::open);
  openers.set("roulete", &RouleteLayer::open);
  openers.set("slotmachine", &SlotMachineLayer::open);
  openers.set("survival", &SurvivalLayer::open);
  openers.set("leaderboard", &BestScoresLayer::open);
}
