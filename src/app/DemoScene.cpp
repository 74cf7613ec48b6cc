// @file The engine demo scene: a walking creep from its atlas, labels, a reacting button, a progress bar.
#include "app/DemoScene.h"

#include "engine/core/Actions.h"
#include "engine/core/Animation.h"
#include "engine/core/Director.h"
#include "engine/core/Easing.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/Menu.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"

#include <memory>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Builds a scene that runs by itself: creeps patrolling along the bottom, a pulsing title, a
// ticking counter, a looping bar and a button that counts its presses. createDemoScene makes the
// nodes and adds them to the scene; after that, actions and scheduled callbacks do the moving.
// addWalker gets its pictures through walkAnimation from the shared frame cache, so the atlas has
// to be loaded before it is called. Walkers, counter and bar are left out when their frames, font
// or picture are missing.
constexpr Color4B kSoot{34, 37, 43, 255};
constexpr Color4B kBrass{200, 160, 67, 255};
constexpr Color4B kSteam{233, 236, 239, 255};

// Frame numbers start at 1: "runner_walk0_" with 6 frames looks up runner_walk0_1.png to
// runner_walk0_6.png. A missing frame is skipped and shortens the cycle; the result is null only
// when none was found.
IntrusivePtr<Animation> walkAnimation(const std::string& prefix, int frames, float delay)
{
  std::vector<IntrusivePtr<SpriteFrame>> list;
  auto& cache = SpriteFrameCache::getInstance();
  for (int i = 1; i <= frames; ++i)
    if (SpriteFrame* frame = cache.getSpriteFrameByName(prefix + std::to_string(i) + ".png"))
      list.emplace_back(frame);
  return list.empty() ? nullptr : Animation::create(list, delay);
}

/// A creep walking back and forth along the bottom of the screen, facing where it goes.
void addWalker(Node& parent, const Size& size, float y, float delay)
{
  auto right = walkAnimation("runner_walk0_", 6, 0.1f);
  auto left = walkAnimation("runner_walk180_", 6, 0.1f);
  if (!right || !left)
    return;
  // front() is valid here because walkAnimation returns null instead of an animation without
  // frames.
  auto sprite = Sprite::createWithSpriteFrame(right->getFrames().front().frame);
  sprite->setPosition(80, y);
  sprite->setScale(1.5f);
  parent.addChild(sprite, 2);
  // The walk starts at x = 80 and turns 80 short of the right edge. At a width of 1366 that is
  // 1206 units, about 10 seconds per leg at 120 units a second.
  const float distance = size.width - 160;
  auto leg = [&](const IntrusivePtr<Animation>& animation, float dx) {
    const float seconds = distance / 120;
    auto walk = RepeatForever::create(Animate::create(animation));
    // The endless walk cycle is started from a callback because, as a step of the sequence, it
    // would never finish and the move would never begin.
    return Sequence::createWith(CallFuncN::create([walk](Node* n) {
                                  // Tag 7 marks the running walk cycle. The cycle of the previous
                                  // direction has to stop first, or both would keep setting the
                                  // sprite's frame.
                                  n->stopActionByTag(7);
                                  // The callback runs again on every round of the patrol, so each
                                  // start gets its own copy and the captured action stays a
                                  // template.
                                  auto action = walk->clone();
                                  action->setTag(7);
                                  n->runAction(action);
                                }),
                                MoveBy::create(seconds, Vec2{dx, 0}));
  };
  auto patrol = RepeatForever::create(Sequence::createWith(leg(right, distance), leg(left, -distance)));
  // The callback is kept by the sprite itself, so it holds a plain pointer; an owning one would
  // keep the sprite alive forever. The delay spaces the creeps: 1.3 seconds puts the second one
  // 156 units behind.
  sprite->scheduleOnce([sprite = sprite.get(), patrol](float) { sprite->runAction(patrol); }, delay, "patrol");
}

} // namespace

IntrusivePtr<Scene> createDemoScene()
{
  auto scene = Scene::create();
  const Size size = Director::getInstance().getWinSize();

  scene->addChild(LayerColor::create(kSoot), -1);
  auto plate = LayerColor::create(Color4B{74, 78, 87, 255});
  plate->setContentSize(Size(size.width, 160));
  scene->addChild(plate, 0);

  // A failed load is only logged: addWalker then finds no frames and returns without adding
  // anything.
  if (!SpriteFrameCache::getInstance().addSpriteFramesWithFile("images/creeps/runner.plist"))
    eng::log("demo: images/creeps/runner.plist: atlas not found, no walkers");
  addWalker(*scene, size, 90, 0);
  addWalker(*scene, size, 130, 1.3f);

  auto title = Label::createWithSystemFont("Brassguard", "DejaVuSans-Bold", 72);
  title->setTextColor(kBrass);
  title->enableOutline(Color4B{0, 0, 0, 255}, 3);
  title->setPosition(size.width / 2, size.height - 120);
  title->setAnchorPoint(Vec2{0.5f, 0.5f});
  scene->addChild(title, 1);
  // Each round ends at scale 1.0, where the next begins, so the pulse repeats without a jump.
  title->runAction(RepeatForever::create(Sequence::createWith(EaseSineInOut::create(ScaleTo::create(1.2f, 1.05f)),
                                                              EaseSineInOut::create(ScaleTo::create(1.2f, 1.0f)))));

  auto subtitle = Label::createWithSystemFont("The engine is running. The battle screen comes next.", "DejaVuSans", 24);
  subtitle->setTextColor(kSteam);
  subtitle->setAnchorPoint(Vec2{0.5f, 0.5f});
  subtitle->setPosition(size.width / 2, size.height - 200);
  scene->addChild(subtitle, 1);

  const std::string fnt = "fonts/brass_numbers.fnt";
  if (FileUtils::getInstance().isFileExist(fnt)) {
    auto counter = Label::createWithBMFont(fnt, "0");
    counter->setAnchorPoint(Vec2{0.5f, 0.5f});
    counter->setPosition(size.width / 2, size.height / 2 + 40);
    scene->addChild(counter, 1);
    // The count is shared with the callback because it must outlive this function.
    auto ticks = std::make_shared<int>(0);
    counter->schedule(
        [counter = counter.get(), ticks](float) {
          ++*ticks;
          counter->setString(std::to_string(*ticks));
        },
        "count", 0.25f, kRepeatForever, 0);
  }

  // A bar that fills and empties forever.
  auto barSprite = Sprite::create("images/square.png");
  // The width is a divisor in the scale below, so an empty picture must not get that far.
  if (barSprite && barSprite->getContentSize().width > 0) {
    auto bar = ProgressTimer::create(barSprite);
    bar->setType(ProgressTimer::Type::Bar);
    // With the midpoint at the left edge and a change rate in x only, the bar grows from left to
    // right at full height.
    bar->setMidpoint(Vec2{0, 0.5f});
    bar->setBarChangeRate(Vec2{1, 0});
    // The scales stretch the picture to 400 by 24 whatever its own size: one 100 wide gets a
    // factor of 4.
    bar->setScaleX(400 / barSprite->getContentSize().width);
    bar->setScaleY(24 / barSprite->getContentSize().height);
    bar->setColor(Color3B{184, 107, 58});
    bar->setAnchorPoint(Vec2{0.5f, 0.5f});
    bar->setPosition(size.width / 2, size.height / 2 - 40);
    scene->addChild(bar, 1);
    bar->runAction(RepeatForever::create(
        Sequence::createWith(ProgressFromTo::create(2, 0, 100), ProgressFromTo::create(2, 100, 0))));
  }

  // A button that answers: pressing flashes it, releasing counts the presses.
  auto caption = Label::createWithSystemFont("Press me", "DejaVuSans-Bold", 30);
  caption->setTextColor(kSoot);
  auto item = MenuItemLabel::create(caption);
  auto presses = std::make_shared<int>(0);
  item->setCallback([caption = caption.get(), presses](Ref*) {
    ++*presses;
    caption->setString("Pressed " + std::to_string(*presses) + (*presses == 1 ? " time" : " times"));
  });
  auto back = LayerColor::create(kBrass);
  back->setContentSize(Size(300, 64));
  // The plate is placed by its lower left corner. Being 64 high and starting at 160 below the
  // middle, it has its centre at 128 below, which is where the menu goes.
  back->setPosition(size.width / 2 - 150, size.height / 2 - 160);
  scene->addChild(back, 1);
  auto menu = Menu::createWithItems({item});
  menu->setPosition(size.width / 2, size.height / 2 - 128);
  scene->addChild(menu, 2);
  return scene;
}
