// @file CampaignData: the top reset of the process-wide game data.
#include "campaign/CampaignData.h"

#include "campaign/LoadLevelScene.h"
#include "campaign/MapLayer.h"
#include "campaign/heroes/HeroRoomRules.h"
#include "campaign/shop/ShopRewards.h"
#include "scene/SceneData.h"

void resetCampaignData()
{
  ShopProducts::shared().clear();
  RewardedVideo::cancel();
  heroroom::VideoRequest::shared().clear();
  MapLayer::resetDailyRewardCount();
  LoadLevelScene::setBattleFactory({});
  // The layer below last: making the singletons above may read files and log once.
  resetSceneData();
}
