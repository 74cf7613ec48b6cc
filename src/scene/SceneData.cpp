// @file SceneData: the reset of the process-wide data of the battle screen.
#include "scene/SceneData.h"

#include "battle/GameData.h"
#include "scene/ShootsEffects.h"
#include "scene/TowerMenus.h"
#include "scene/tutorial/TutorialManager.h"

void resetSceneData()
{
  TutorialManager::shared().forget();
  TowerMenuBase::dropRange();
  shotEffects::forgetAnimations();
  // The layer below last: making the singletons above may read files and log once.
  resetGameData();
}
