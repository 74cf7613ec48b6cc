// @file The screens the game can open by name, booked in one place.
#include "app/ScreenRegistry.h"

#include "campaign/Laboratory.h"
#include "campaign/laboratory/Laboratory2.h"
#include "campaign/shop/ItemShop.h"
#include "campaign/shop/ShopOpeners.h"
#include "framework/ScreenOpeners.h"
#include "scene/BattleDialogs.h"

void registerScreenOpeners()
{
  ScreenOpeners& openers = ScreenOpeners::shared();
  openers.set("laboratory", &Laboratory::open);
  openers.set("laboratory2", &Laboratory2::open);
  openers.set("shop", &shop::openShop);
  openers.set("itemshop", &ItemShop::open);
  openers.set("video", &shop::openVideo);
  openers.set("settings", &GamePauseLayer::openSettings);
}
