// @file HeroCard: the hero's card, its callbacks and the fill shared with the one-window screen.
#include "campaign/heroes/HeroCard.h"

#include "battle/mlUnitInfo.h"
#include "campaign/heroes/HeroRoomRules.h"
#include "engine/core/Actions.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/Menu.h"
#include "engine/core/ProgressTimer.h"
#include "foundation/Convert.h"
#include "foundation/ImageManager.h"
#include "foundation/Language.h"
#include "foundation/NodeHelpers.h"
#include "framework/ScreenOpeners.h"
#include "framework/xmlLoader.h"
#include "progress/HeroExp.h"
#include "scene/herotrial/HeroPictures.h"
#include "scene/tutorial/TutorialManager.h"

#include <cmath>

namespace {

// Shows one hero and lets the player train skills, reset them, buy a level and move the hero in or
// out of the squad. Button names from the description become calls on the card, which leave the
// change itself to the heroroom rules; a change that succeeds goes through changed(), which
// redraws the card and then tells the owner. Nodes are filled by path from current progress, and a
// path the description lacks is skipped, so two different screens can share fillHero().
void textAt(eng::Node* root, const std::string& path, const std::string& text)
{
  if (auto* label = dynamic_cast<eng::Label*>(getNodeByPath(root, path)))
    label->setString(text);
}

void showAt(eng::Node* root, const std::string& path, bool visible)
{
  if (eng::Node* node = getNodeByPath(root, path))
    node->setVisible(visible);
}

// Rounds to the nearest whole number, halves away from zero: 12.5 gives "13". Passing the float
// straight to std::to_string would print "12.500000".
std::string number(float value)
{
  return std::to_string(static_cast<long long>(std::lround(value)));
}

} // namespace

eng::IntrusivePtr<HeroCard> HeroCard::create(const std::string& heroName, std::function<void()> changed)
{
  auto card = eng::make<HeroCard>();
  if (!card->initCard(heroName, std::move(changed)))
    return nullptr;
  return card;
}

bool HeroCard::initCard(const std::string& heroName, std::function<void()> changed)
{
  // A name that gives number 0 is no known hero, and is turned down before the layer is set up;
  // create() then returns null.
  if (HeroExp::heroNumber(heroName) == 0 || !LayerExt::init())
    return false;
  _hero = heroName;
  _changed = std::move(changed);
  setName("card");
  loadHeroPictures(HeroExp::heroNumber(heroName));
  {
    xmlLoader::DirectoryGuard guard(this);
    // The macros are shared by everything that loads descriptions, so the value of "heroname" is
    // kept here and put back after the load. If there was none, the macro is erased, so that this
    // hero's name does not leak into a later load.
    const macros::Map before = macros::all();
    macros::set("heroname", heroName);
    xmlLoader::load(this, kDescription);
    if (before.count("heroname"))
      macros::set("heroname", before.at("heroname"));
    else
      macros::erase("heroname");
  }
  const auto& params = getParamCollection();
  // Read after the load above, since the description is what supplies these parameters; a missing
  // one counts as 0.
  setPosition({params.get<float>("card_position_x", 0), params.get<float>("card_position_y", 0)});
  // Both the preview node and the hero's action file are optional: without either one the card
  // opens with a still picture.
  if (auto* preview = getNodeByPath(this, "info/preview/hero")) {
    const std::string file = "ini/heroroom2/actions/" + heroName + ".xml";
    if (auto action = xmlLoader::load_action_from_file(file))
      preview->runAction(action);
  }
  refresh();
  return true;
}

MenuCallback HeroCard::get_callback_by_description(const std::string& name)
{
  if (name == "squad:in")
    return [this](eng::Ref*) { squad(true); };
  if (name == "squad:out")
    return [this](eng::Ref*) { squad(false); };
  // Has to be tested ahead of the "skill:" prefix below, which would match it too and try to read
  // "reset" as a slot number.
  if (name == "skill:reset")
    return [this](eng::Ref*) { resetSkills(); };
  if (name == "upgrade")
    return [this](eng::Ref*) { upgrade(); };
  if (name == "levelup")
    return [this](eng::Ref*) { buyLevel(); };
  static const std::string kSkill = "skill:";
  // The rest of the name is the slot, counted from 0: "skill:2" selects slot 2. The number is read
  // once here and captured, so the press itself parses nothing.
  if (name.compare(0, kSkill.size(), kSkill) == 0) {
    const int slot = strTo<int>(name.substr(kSkill.size()));
    return [this, slot](eng::Ref*) { selectSlot(slot); };
  }
  return LayerExt::get_callback_by_description(name);
}

void HeroCard::selectSlot(int slot)
{
  // A slot out of range leaves the earlier choice as it was, so this method cannot be used to
  // clear the selection with -1.
  if (slot < 0 || slot >= HeroExp::kSkillSlots)
    return;
  _slot = slot;
  TutorialManager::shared().dispatch("hero_skillselect");
  // Choosing a slot changes no progress, so the card is redrawn without calling the owner through
  // changed().
  refresh();
}

bool HeroCard::upgrade()
{
  // Without a chosen slot there is nothing to train.
  if (_slot < 0 || !heroroom::upgradeSkill(_hero, _slot))
    return false;
  // The choice is dropped before changed() redraws, so the train button comes back disabled and
  // each further point needs a new choice of slot.
  _slot = -1;
  TutorialManager::shared().dispatch("hero_skilltrain");
  changed();
  return true;
}

bool HeroCard::resetSkills()
{
  if (!heroroom::resetSkills(_hero))
    return false;
  // Cleared ahead of the redraw, as in upgrade(); a reset that is refused keeps the selection.
  _slot = -1;
  changed();
  return true;
}

bool HeroCard::openGoldShop(const char* who)
{
  if (ScreenOpeners::shared().open("shop", "1,1"))
    return true;
  eng::log("%s: the screen \"shop\" is not available", who);
  return false;
}

bool HeroCard::buyLevel()
{
  // True means that a level was bought. Opening the shop still returns false, because the hero has
  // not changed and the player has to press again after getting gold.
  switch (heroroom::buyLevel(_hero)) {
  case heroroom::Purchase::bought: changed(); return true;
  case heroroom::Purchase::shortOfGold: openGoldShop("HeroCard"); break;
  case heroroom::Purchase::notOffered:
  case heroroom::Purchase::notAvailable: break;
  }
  return false;
}

bool HeroCard::squad(bool in)
{
  const bool done = in ? heroroom::squadIn(_hero) : heroroom::squadOut(_hero);
  if (done)
    changed();
  return done;
}

void HeroCard::changed()
{
  // The card is redrawn first, then the owner is called; the callback may be empty.
  refresh();
  if (_changed)
    _changed();
}

void HeroCard::refresh()
{
  fillHero(this, _hero, _slot);
}

void HeroCard::fillHero(eng::Node* root, const std::string& hero, int selectedSlot)
{
  // An unknown hero or a null root leaves the screen untouched.
  const int n = HeroExp::heroNumber(hero);
  if (n == 0 || !root)
    return;
  HeroExp& exp = HeroExp::shared();
  const bool available = exp.isHeroAvailabled(hero);
  const std::string id = std::to_string(n);
  textAt(root, "info/name", Language::string("heroname_" + id));
  textAt(root, "info/desc", Language::string("herodesc_" + id));
  const heroroom::ExpBar bar = heroroom::expBar(hero);
  textAt(root, "info/level", Language::string("heroroom_level") + " " + std::to_string(bar.level));
  textAt(root, "info/xp/text",
         bar.maxLevel ? Language::string("heroroom_maxlevel") : number(bar.have) + "/" + number(bar.need));
  // The bar takes a percentage while the rule gives a fraction: 0.25 fills it to 25.
  if (auto* progress = dynamic_cast<eng::ProgressTimer*>(getNodeByPath(root, "info/xp/bar")))
    progress->setPercentage(bar.fraction * 100.0f);

  const mlUnitInfo::Info& info = mlUnitInfo::shared().info("hero/" + hero);
  textAt(root, "info/fightparams/attack", number(info.damage));
  textAt(root, "info/fightparams/armor", number(info.armor));
  textAt(root, "info/fightparams/speed", number(info.velocity));
  textAt(root, "info/fightparams/health", number(info.health));

  const std::vector<unsigned> levels = exp.skills(hero);
  const std::vector<unsigned> highest = heroroom::slotMaximum(hero);
  const int points = exp.skillPoints(hero);
  for (int slot = 0; slot < HeroExp::kSkillSlots; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    const std::string path = "info/skills/skill" + std::to_string(slot);
    // A list shorter than the number of slots counts as 0 for the rest. With level 1 of 3 the
    // label reads "1/3"; a slot beyond the end of `highest` gets cap 0 and is hidden.
    const unsigned cap = s < highest.size() ? highest[s] : 0u;
    const unsigned have = s < levels.size() ? levels[s] : 0u;
    // A slot the hero's data does not level is no skill at all.
    showAt(root, path, cap > 0);
    textAt(root, path + "/level", std::to_string(have) + "/" + std::to_string(cap));
    showAt(root, path + "/selected", slot == selectedSlot);
  }
  // The chosen skill is named and explained under the row; without a choice the row asks for one.
  const std::string skill = "heroskill_" + hero + "_" + std::to_string(selectedSlot);
  textAt(root, "info/skill_name", selectedSlot >= 0 ? Language::string(skill + "_name") : std::string());
  textAt(root, "info/skill_desc",
         selectedSlot >= 0 ? Language::string(skill + "_desc") : Language::string("heroroom_choose_skill"));
  textAt(root, "info/skills/reset/points", std::to_string(std::max(points, 0)));
  // Training needs an available hero, a chosen slot, a free point and a slot below its maximum: at
  // 3/3 the button stays disabled however many points are left. The range test on `highest` must
  // stand before the comparison that indexes it.
  const bool canTrain =
      available && selectedSlot >= 0 && points > 0 &&
      static_cast<std::size_t>(selectedSlot) < highest.size() &&
      levels[static_cast<std::size_t>(selectedSlot)] < highest[static_cast<std::size_t>(selectedSlot)];
  if (auto* item = dynamic_cast<eng::MenuItem*>(getNodeByPath(root, "info/skills/upgrade")))
    item->setEnabled(canTrain);
  // An unavailable hero has no train button at all, while an available one that cannot train just
  // now keeps it disabled.
  showAt(root, "info/skills/upgrade", available);

  // No value and 0 mean different things here. Without a price the button is hidden; a price of 0
  // is a level given free, with the gift text and the cost "0".
  const std::optional<int> price = heroroom::levelPrice(hero);
  showAt(root, "info/menu/levelup", available && price.has_value());
  textAt(root, "info/menu/levelup/normal/text",
         Language::string(price && *price == 0 ? "heroroom_levelup_gift" : "heroroom_levelup"));
  textAt(root, "info/menu/levelup/normal/cost", price ? std::to_string(*price) : std::string());

  const bool in = heroroom::inSquad(hero);
  // Exactly one of the two squad buttons shows for an available hero, and neither for a locked
  // one.
  showAt(root, "info/menu_squad/button_insquad", available && !in);
  showAt(root, "info/menu_squad/button_outsquad", available && in);

  showAt(root, "info/locked", !available);
  const int after = exp.getLevelForUnlockHero(hero);
  // A hero with no unlock level is not opened by progress: it says so instead of "after level 0".
  textAt(root, "info/locked",
         after > 0 ? Language::string("heroroom_locked_after") + " " + std::to_string(after)
                   : Language::string("heroroom_locked"));
}
