// @file TutorialManager: the event entry point every screen calls.
#include "scene/tutorial/TutorialManager.h"

TutorialManager& TutorialManager::shared()
{
  static TutorialManager instance;
  return instance;
}

bool TutorialManager::dispatch(const std::string&)
{
  // No tutorial list is read yet: no event opens a hint.
  return false;
}
