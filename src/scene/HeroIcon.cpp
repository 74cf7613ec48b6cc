// @file HeroIcon: portrait button of a hero with its health bar.
#include "scene/HeroIcon.h"

#include "battle/Hero.h"
#include "battle/MachineUnit.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/NodeHelpers.h"
#include "framework/xmlLoader.h"
#include "progress/HeroExp.h"
#include "progress/ScoreCounter.h"
#include "scene/DialogLayer.h"
#include "scene/HudCommon.h"

#include <algorithm>
#include <cmath>

// Ties a menu button to one hero and lets the hero's health notices drive the bar, the enabled
// state and the opacity. initIcon builds the pictures, the bar and the optional description;
// setHero then registers the listener under the icon's own address, and the next setHero or the
// destructor removes it by that address. A dead hero disables the button, which can reveal the
// resurrection menu and so lead to resurrect. A revival short of gold leaves a flag that onEnter
// checks when the icon comes back.
HeroIcon::~HeroIcon()
{
  // The listener captures this icon, and the hero may live on, so it has to go before the icon
  // does.
  if (_hero)
    _hero->removeHealthListener(reinterpret_cast<std::uintptr_t>(this));
}

eng::IntrusivePtr<HeroIcon> HeroIcon::create(const std::string& heroName, const MenuCallback& callback)
{
  auto icon = eng::make<HeroIcon>();
  if (!icon->initIcon(heroName, callback))
    return nullptr;
  return icon;
}

bool HeroIcon::initIcon(const std::string& heroName, const MenuCallback& callback)
{
  const std::string f = hud::folder();
  _normal = f + hud::pictures::heroPortrait(heroName, 2);
  _selected = f + hud::pictures::heroPortrait(heroName, 3);
  if (!mlMenuItem::init(_normal, _normal, f + hud::pictures::heroPortrait(heroName, 1), "", "", callback))
    return false;
  auto back = hud::sprite(f + hud::pictures::kHeroTimerBack);
  auto holder = eng::Node::create();
  holder->setName("timer_holder");
  holder->addChild(back);
  _timer = eng::ProgressTimer::create(hud::sprite(f + hud::pictures::kHeroTimer));
  if (_timer) {
    _timer->setType(eng::ProgressTimer::Type::Bar);
    // The midpoint on the left edge and a change along x only make the bar shrink towards the
    // left.
    _timer->setMidpoint({0, 0.5f});
    _timer->setBarChangeRate({1, 0});
    _timer->setPercentage(100);
    _timer->setName("timer");
    holder->addChild(_timer, 1);
  }
  // The negative y hangs the bar below the icon's bottom edge: a back 10 high is placed at -7.
  holder->setPosition({getContentSize().width / 2, -0.7f * back->getContentSize().height});
  addChild(holder, 5);
  if (eng::FileUtils::getInstance().isFileExist(kDescription)) {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, kDescription);
  }
  // Read after the description is loaded, so its parameters can redirect both paths.
  const auto& params = getParamCollection();
  _resurrectionMenu = getNodeByPath(this, params.get("pathto_resurrectionmenu", "resurrectionmenu"));
  if (auto* cost = dynamic_cast<eng::Label*>(
          getNodeByPath(this, params.get("pathto_resurrectioncost", "resurrectioncost"))))
    cost->setString(std::to_string(HeroExp::shared().getCostResurrection()));
  // The menu was unknown while the base was initialised; applying the current state again gives it
  // the right visibility.
  setEnabled(isEnabled());
  return true;
}

bool HeroIcon::setProperty(const std::string& name, const std::string& value)
{
  if (name == "usedialog") {
    _useDialog = strToBool(value) && Config::shared().get<bool>("useDialogs", false);
    return true;
  }
  return NodeExt::setProperty(name, value);
}

MenuCallback HeroIcon::get_callback_by_description(const std::string& name)
{
  if (name == "resurrect")
    return [this](eng::Ref*) { resurrect(true); };
  return NodeExt::get_callback_by_description(name);
}

void HeroIcon::setEnabled(bool enabled)
{
  mlMenuItem::setEnabled(enabled);
  if (_resurrectionMenu)
    _resurrectionMenu->setVisible(!enabled && _useDialog);
}

void HeroIcon::onEnter()
{
  mlMenuItem::onEnter();
  // Back from the shop the dialog offered: the revival that waited for the gold happens now.
  if (_waitingResurrection &&
      ScoreCounter::shared().getMoney(Counter::gold) >= HeroExp::shared().getCostResurrection())
    resurrect(false);
}

bool HeroIcon::resurrect(bool withDialog)
{
  // Only a hero that is dead and not yet on its way back is paid for: a second tap in the same frame,
  // or a tap on a living hero, costs nothing.
  if (!_hero || _hero->current_state_id() != MachineUnit::state_death || _hero->getTimer() <= 0) {
    // There is nothing left to revive, so a revival still waiting is dropped too.
    _waitingResurrection = false;
    return false;
  }
  // A negative price counts as free; subtracting it would add gold.
  const int cost = std::max(0, HeroExp::shared().getCostResurrection());
  ScoreCounter& score = ScoreCounter::shared();
  if (score.getMoney(Counter::gold) < cost) {
    if (withDialog && _useDialog) {
      _waitingResurrection = true;
      DialogLayer::showForShop(kDialog, 2, 1);
    }
    return false;
  }
  if (cost > 0)
    score.subMoney(Counter::gold, cost, true, "Hero_resurrect");
  // Besides ending the wait, a timer of 0 makes the check above refuse another call while the
  // state is still death.
  _hero->setTimer(0);
  _waitingResurrection = false;
  return true;
}

Hero* HeroIcon::getHero() const
{
  return _hero.get();
}

void HeroIcon::setHero(Hero* hero)
{
  // Done before _hero changes, while the old hero is still held. Setting the same hero again
  // leaves one listener.
  if (_hero)
    _hero->removeHealthListener(reinterpret_cast<std::uintptr_t>(this));
  _hero = hero;
  if (hero)
    hero->addHealthListener(reinterpret_cast<std::uintptr_t>(this),
                            [this](float current, float maximum) { listenHeroHealth(current, maximum); });
}

float HeroIcon::healthPercent(float current, float maximum)
{
  // The negated comparison also catches a maximum that is not a number. Otherwise 30 of 120 gives
  // 25, and 150 of 120 is cut from 125 to 100.
  if (!(maximum > 0) || !std::isfinite(current))
    return 0;
  return std::clamp(current / maximum * 100.f, 0.f, 100.f);
}

void HeroIcon::listenHeroHealth(float current, float maximum)
{
  if (_timer)
    _timer->setPercentage(healthPercent(current, maximum));
  const bool alive = _hero && _hero->current_state_id() != MachineUnit::state_death;
  setEnabled(alive);
  setOpacity(alive ? 255 : 128);
}

void HeroIcon::showCancel(bool on)
{
  if (_hero)
    _hero->runEvent(on ? "onselect" : "ondeselect");
  setImageNormal(on ? _selected : _normal);
}
