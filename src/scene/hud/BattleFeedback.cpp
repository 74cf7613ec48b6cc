// @file BattleFeedback: the battle's small animations, built in code from the shipped effect frames.
#include "scene/hud/BattleFeedback.h"

#include "battle/Bullet.h"
#include "battle/Unit.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Easing.h"
#include "foundation/ImageManager.h"
#include "framework/xmlLoader.h"
#include "scene/GameGS.h"
#include "scene/HudCommon.h"
#include "scene/ScoresNode.h"
#include "scene/ShootsEffects.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace battlefeedback {

namespace {

/// The eleven frames of the shipped blast, over `seconds`.
eng::IntrusivePtr<eng::Action> blastFrames(float seconds)
{
  std::string frames;
  for (const std::string& name : shotEffects::kSplash.names())
    frames += (frames.empty() ? "" : ",") + name;
  return xmlLoader::load_action("Animate[" + std::to_string(seconds) + ",[frames:" + frames + "]]");
}

/// A blast picture at a map point, removed when its frames are over; null without the blast frames.
eng::Sprite* addBlast(GameGS& screen, const eng::Vec2& mapPoint, float scale, eng::Color3B tint,
                      float seconds)
{
  eng::Node* layer = screen.getObjectsLayer();
  // A battle started without the loading screen has not preloaded the blast yet.
  if (!ImageManager::shared().spriteFrame(shotEffects::kSplash.names().front()))
    ImageManager::shared().load_plist("images/effects/splash.plist");
  auto frames = blastFrames(seconds);
  auto sprite = ImageManager::shared().sprite(shotEffects::kSplash.names().front());
  auto* finite = dynamic_cast<eng::FiniteTimeAction*>(frames.get());
  if (!layer || !sprite || !finite)
    return nullptr;
  sprite->setPosition(mapPoint);
  sprite->setScale(scale);
  sprite->setColor(tint);
  sprite->runAction(
      eng::Sequence::createWith(eng::IntrusivePtr<eng::FiniteTimeAction>(finite), eng::RemoveSelf::create()));
  // Above the units standing at that height.
  layer->addChild(sprite, -static_cast<int>(mapPoint.y) + 50);
  return sprite.get();
}

bool canBeHurt(const Unit* unit)
{
  if (!unit || dynamic_cast<const Bullet*>(unit))
    return false;
  return unit->getType() == UnitType::creep || unit->getType() == UnitType::hero ||
         unit->getType() == UnitType::desant;
}

std::uint64_t listenerKey()
{
  // One listener per unit; the key only has to differ from the hero icons' own.
  return 0xfeed0001u;
}

const std::string kSkin = "skin";

/// Named "skin": against a name of known length, the compiler compares in place.
bool isSkin(const eng::Node& node)
{
  const std::string& name = node.getName();
  return name.size() == 4 && std::memcmp(name.data(), "skin", 4) == 0;
}

/// Red and back to `own`, the picture's own colour (effect colours sit on the unit and are multiplied in).
eng::IntrusivePtr<eng::Sequence> flashBackTo(eng::Color3B own)
{
  auto flashAction = eng::Sequence::createWith(eng::TintTo::create(0.04f, 255, 150, 130),
                                               eng::TintTo::create(0.12f, own.r, own.g, own.b));
  flashAction->setTag(kFlashTag);
  return flashAction;
}

/// The health listener that flashes a unit when it is hit. A burning creep is hit every frame: the picture
/// and the flash of the last hit are kept, and a flash that has finished runs again, so a hit while the
/// flash runs looks nothing up and a new flash builds nothing, unless the picture or its own colour changed.
class HitFlash {
public:
  explicit HitFlash(Unit* unit) : _unit(unit), _last(unit->getCurrentHealth()) {}

  void operator()(float current, float)
  {
    if (current < _last && current > 0)
      hit();
    _last = current;
  }

private:
  /// The child getChildByName("skin") finds: the first one of that name.
  eng::Node* skin()
  {
    if (_skin && _skin->getParent() == _unit && isSkin(*_skin))
      for (const auto& child : _unit->getOwnChildren()) {
        if (child == _skin)
          return _skin.get();
        if (isSkin(*child))
          break;
      }
    _skin = _unit->getChildByName(kSkin);
    return _skin.get();
  }

  void hit()
  {
    eng::Node* picture = skin();
    if (!picture)
      return;
    // The action manager holds the flash while it runs and lets go of it when it ends or is stopped.
    const bool ownRunning = _flash && _flash->referenceCount() > 1;
    if ((ownRunning && _flash->getTarget() == picture) || picture->getActionByTag(kFlashTag))
      return;
    const eng::Color3B own = picture->getColor();
    if (!_flash || ownRunning || own != _own) {
      _flash = flashBackTo(own);
      _own = own;
    }
    picture->runAction(_flash);
  }

  Unit* _unit;
  float _last;
  eng::IntrusivePtr<eng::Node> _skin;
  eng::IntrusivePtr<eng::Sequence> _flash;
  eng::Color3B _own;
};

} // namespace

void flash(Unit* unit)
{
  eng::Node* skin = unit ? unit->getChildByName(kSkin) : nullptr;
  if (!skin || skin->getActionByTag(kFlashTag))
    return;
  skin->runAction(flashBackTo(skin->getColor()));
}

void onCreateUnit(GameGS& screen, Unit* unit)
{
  if (!unit)
    return;
  if (unit->getType() == UnitType::tower && !dynamic_cast<Bullet*>(unit)) {
    // Rises out of its place; the board plays the build sound.
    const float sx = unit->getScaleX(), sy = unit->getScaleY();
    unit->setScale(sx * 0.3f, sy * 0.3f);
    unit->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, sx, sy)));
    addBlast(screen, unit->getPosition() + eng::Vec2{0, 10}, 1.6f, {235, 235, 230}, 0.45f);
    return;
  }
  if (!canBeHurt(unit))
    return;
  unit->addHealthListener(listenerKey(), HitFlash(unit));
}

void onDeathUnit(GameGS& screen, Unit* unit)
{
  if (!unit || unit->getType() != UnitType::creep)
    return;
  if (unit->getDefaultHealth() >= kBossHealth)
    screen.shake(1.5f);
  const int reward = static_cast<int>(unit->getCost());
  eng::Node* interface = screen.getInterface();
  eng::Node* layer = screen.getObjectsLayer();
  if (reward <= 0 || !interface || !layer)
    return;
  const eng::Vec2 from = layer->convertToWorldSpace(unit->getPosition() + eng::Vec2{0, 30});
  eng::Vec2 to = from + eng::Vec2{0, 80};
  if (ScoresNode* scores = screen.getScoresNode())
    if (eng::Node* gears = scores->getGoldLabel())
      if (gears->getParent())
        to = gears->getParent()->convertToWorldSpace(gears->getPosition()) - eng::Vec2{24, 0};
  auto node = eng::Node::create();
  node->setName(kFlyingGears);
  node->setPosition(from);
  auto icon = hud::sprite(hud::folder() + hud::pictures::kGearsIcon);
  icon->setScale(0.6f);
  node->addChild(icon);
  auto label = hud::label("+" + std::to_string(reward), 18, {255, 220, 90});
  label->setPosition({22, 0});
  label->setAnchorPoint({0, 0.5f});
  node->addChild(label);
  node->runAction(eng::Sequence::createWith(
      eng::EaseSineIn::create(eng::MoveTo::create(0.7f, to)),
      eng::Spawn::createWith(eng::ScaleTo::create(0.1f, 0.5f), eng::FadeOut::create(0.1f)),
      eng::RemoveSelf::create()));
  interface->addChild(node, 150);
}

void explosion(GameGS& screen, const eng::Vec2& mapPoint)
{
  addBlast(screen, mapPoint, 2.0f, {255, 255, 255}, 0.5f);
}

void cloud(GameGS& screen, const eng::Vec2& mapPoint)
{
  if (eng::Sprite* puff = addBlast(screen, mapPoint + eng::Vec2{0, 12}, 1.1f, {200, 205, 210}, 0.5f))
    puff->setOpacity(200);
}

void floatingPrice(GameGS& screen, int amount, const eng::Vec2& mapPoint)
{
  eng::Node* interface = screen.getInterface();
  eng::Node* layer = screen.getObjectsLayer();
  if (amount == 0 || !interface || !layer)
    return;
  auto label = hud::label((amount > 0 ? "+" : "") + std::to_string(amount), 22,
                          amount > 0 ? eng::Color3B{255, 220, 90} : eng::Color3B{255, 120, 100});
  label->setName(kFloatingPrice);
  label->setPosition(layer->convertToWorldSpace(mapPoint + eng::Vec2{0, 40}));
  label->runAction(
      eng::Sequence::createWith(eng::Spawn::createWith(eng::MoveBy::create(0.9f, {0, 40}),
                                                       eng::Sequence::createWith(eng::DelayTime::create(0.5f),
                                                                                 eng::FadeOut::create(0.4f))),
                                eng::RemoveSelf::create()));
  interface->addChild(label, 150);
}

} // namespace battlefeedback
