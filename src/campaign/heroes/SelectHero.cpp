// @file SelectHero: the one-window hero screen and its callbacks.
#include "campaign/heroes/SelectHero.h"

#include "campaign/heroes/HeroCard.h"
#include "campaign/heroes/HeroRoomRules.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Sprite.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/SmartScene.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "progress/HeroExp.h"
#include "scene/herotrial/HeroPictures.h"
#include "scene/tutorial/TutorialManager.h"

// Puts a window over the running scene that shows one hero and lets the player train skills,
// change the squad, reset points and buy levels. Button names from the layout become callbacks,
// which change the hero through the heroroom functions and then redraw through refresh. The state
// they share is the hero on show and the chosen skill slot, where -1 means none. Choosing a skill
// and training it are two steps: skill stores the slot and train spends the point.
bool SelectHero::open(const std::string& argument)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene)
    return false;
  auto layer = SelectHero::create();
  if (!layer)
    return false;
  UserData::shared().hero_setActiveSlot(heroroom::squadSlot(argument));
  scene->pushLayer(layer, true);
  TutorialManager::shared().dispatch("heroroom_open");
  return true;
}

eng::IntrusivePtr<SelectHero> SelectHero::create()
{
  auto layer = eng::make<SelectHero>();
  if (!layer->init())
    return nullptr;
  return layer;
}

SelectHero::~SelectHero()
{
  // The active slot is kept in UserData and outlives the window, so it is set back to none here.
  UserData::shared().hero_setActiveSlot(-1);
}

bool SelectHero::init()
{
  if (!LayerExt::init())
    return false;
  setName("selecthero");
  NodeExt::load(kDescription);
  setDisapparanceOnBackButton();
  UserData::shared().write_string("heroroom_visited", boolToStr(true));
  // The hero shown first is the one in the active slot, else the first of the squad, else hero 1.
  const std::vector<unsigned> squad = UserData::shared().hero_getSelected();
  const int slot = UserData::shared().hero_getActiveSlot();
  int first = 1;
  if (slot >= 0 && static_cast<std::size_t>(slot) < squad.size())
    first = static_cast<int>(squad[static_cast<std::size_t>(slot)]) + 1;
  else if (!squad.empty())
    first = static_cast<int>(squad.front()) + 1;
  // The squad may name a hero beyond the configured count; the window then falls back to hero 1.
  if (first > Config::shared().get<int>("heroesCount", 0))
    first = 1;
  // Comes after the layout is loaded, because showHero looks up its nodes by path.
  showHero(first);
  return true;
}

// Whole names are compared first, then the prefixes: "skill:2" selects slot 2 and "hero:4" shows
// hero 4. The number is read once, when the callback is made. Any other name goes to LayerExt.
MenuCallback SelectHero::get_callback_by_description(const std::string& name)
{
  if (name == "skill")
    return [this](eng::Ref*) { train(); };
  if (name == "select")
    return [this](eng::Ref*) { select(); };
  if (name == "unselect")
    return [this](eng::Ref*) { unselect(); };
  if (name == "reset")
    return [this](eng::Ref*) { reset(); };
  if (name == "buylevel")
    return [this](eng::Ref*) { buylevel(); };
  static const std::string kSkill = "skill:";
  if (name.compare(0, kSkill.size(), kSkill) == 0) {
    const int slot = strTo<int>(name.substr(kSkill.size()));
    return [this, slot](eng::Ref*) { skill(slot); };
  }
  static const std::string kHero = "hero:";
  if (name.compare(0, kHero.size(), kHero) == 0) {
    const int number = strTo<int>(name.substr(kHero.size()));
    return [this, number](eng::Ref*) { showHero(number); };
  }
  return LayerExt::get_callback_by_description(name);
}

void SelectHero::showHero(int number)
{
  const std::string hero = heroroom::heroName(number);
  // An unknown number leaves the hero on show and the chosen slot untouched.
  if (HeroExp::heroNumber(hero) == 0)
    return;
  _hero = hero;
  _slot = -1;
  loadHeroPictures(number);
  if (auto* preview = getNodeByPath(this, "info/preview/hero")) {
    // The preview node is reused for each hero, so the previous hero's action must stop before the
    // new one runs.
    preview->stopAllActions();
    if (auto action = xmlLoader::load_action_from_file("ini/heroroom2/actions/" + hero + ".xml"))
      preview->runAction(action);
  }
  // One window for every hero: the skill picture that names the hero changes with it.
  const std::string folder = Config::shared().get("resourceHeroRoomFolder", std::string("images/heroroom/"));
  if (auto* skill = dynamic_cast<mlMenuItem*>(getNodeByPath(this, "info/skills/skill0")))
    skill->setImageNormal(folder + "skill_" + hero + ".png");
  // Goes through all the heroes, so the marker of the hero shown before is switched off as well.
  for (int n = 1; n <= Config::shared().get<int>("heroesCount", 0); ++n)
    if (auto* marker = getNodeByPath(this, "heroes/hero" + std::to_string(n) + "/current"))
      marker->setVisible(n == number);
  heroroom::clearNew(number);
  refresh();
}

void SelectHero::skill(int slot)
{
  // Slots run from 0 to kSkillSlots - 1; anything else keeps the present choice. No point is spent
  // here.
  if (slot < 0 || slot >= HeroExp::kSkillSlots)
    return;
  _slot = slot;
  TutorialManager::shared().dispatch("hero_skillselect");
  refresh();
}

bool SelectHero::train()
{
  if (_slot < 0 || !heroroom::upgradeSkill(_hero, _slot))
    return false;
  // After a success the choice is cleared, so another tap on train does nothing until a skill is
  // chosen again. A refused upgrade keeps the choice.
  _slot = -1;
  TutorialManager::shared().dispatch("hero_skilltrain");
  refresh();
  return true;
}

bool SelectHero::select()
{
  const bool done = heroroom::squadIn(_hero);
  // The window is redrawn whether or not the hero could join.
  refresh();
  return done;
}

bool SelectHero::unselect()
{
  const bool done = heroroom::squadOut(_hero);
  refresh();
  return done;
}

bool SelectHero::reset()
{
  const bool done = heroroom::resetSkills(_hero);
  // The choice is dropped even when there was nothing to reset.
  _slot = -1;
  refresh();
  return done;
}

bool SelectHero::buylevel()
{
  switch (heroroom::buyLevel(_hero)) {
  case heroroom::Purchase::bought: refresh(); return true;
  // Nothing has been bought at this point, so the answer is false although the shop opens.
  case heroroom::Purchase::shortOfGold: HeroCard::openGoldShop("SelectHero"); break;
  case heroroom::Purchase::notOffered:
  case heroroom::Purchase::notAvailable: break;
  }
  return false;
}

void SelectHero::refresh()
{
  // The card's own fill routine is used on this window, so its node paths have to suit
  // HeroCard::fillHero.
  HeroCard::fillHero(this, _hero, _slot);
}
