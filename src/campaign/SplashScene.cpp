// @file SplashScene: the description, its appearance event and the timed switch to the title.
#include "campaign/SplashScene.h"

#include "campaign/MainGS.h"
#include "engine/core/Action.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "foundation/NativeBridge.h"

eng::IntrusivePtr<SplashScene> SplashScene::create()
{
  auto scene = eng::make<SplashScene>();
  if (!scene->init())
    return nullptr;
  return scene;
}

bool SplashScene::init()
{
  if (!NodeExt::init())
    return false;
  NodeExt::load(kDescription);
  // A store may bring its own opening (its logo first); the market names it.
  const std::string storeEvent = getMarketID() + "_appearance";
  if (!runEvent(storeEvent))
    runEvent("appearance");
  auto delay = eng::dynamic_pointer_cast<eng::FiniteTimeAction>(getAction("delay"));
  if (!delay)
    return true;
  _delay = delay->getDuration();
  runAction(eng::Sequence::createWith(eng::DelayTime::create(_delay), eng::CallFunc::create([] {
                                        if (auto title = MainGS::scene())
                                          eng::Director::getInstance().replaceScene(title);
                                      })));
  return true;
}
