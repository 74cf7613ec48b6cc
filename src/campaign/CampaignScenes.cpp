// @file CampaignScenes: choosing the first scene.
#include "campaign/CampaignScenes.h"

#include "campaign/MainGS.h"
#include "campaign/SplashScene.h"
#include "engine/core/FileUtils.h"

eng::IntrusivePtr<eng::Scene> createFirstScene()
{
  // The splash needs its description file; if that is absent or create() gives null, the main
  // scene opens.
  if (eng::FileUtils::getInstance().isFileExist(SplashScene::kDescription))
    if (auto splash = SplashScene::create())
      return splash;
  return MainGS::scene();
}
