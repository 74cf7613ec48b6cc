// @file HeroesSquadNode: fills the slots from the stored squad and answers the slot buttons.
#include "campaign/map/HeroesSquadNode.h"

#include "campaign/heroes/HeroRoomRules.h"
#include "engine/core/Audio.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/ScreenOpeners.h"
#include "progress/HeroExp.h"

#include <algorithm>
#include <cmath>

namespace {

// Shows the chosen squad slot by slot and turns the slot buttons into a hero change or an
// experience video. refresh() rebuilds the whole panel from the stored squad and the configured
// slot count; it runs on entering, when the observed heroes change and when a video request
// reports back. While on stage the node listens under a key made from its own address, and the
// same address identifies its video requests.
const char* const kDefaultIcons = "images/map/choose/icon_heroes/";

void showAt(eng::Node* root, const std::string& path, bool visible)
{
  if (eng::Node* node = getNodeByPath(root, path))
    node->setVisible(visible);
}

std::uint64_t listenerKey(const HeroesSquadNode* node)
{
  return reinterpret_cast<std::uintptr_t>(node);
}

} // namespace

eng::IntrusivePtr<HeroesSquadNode> HeroesSquadNode::create()
{
  auto node = eng::make<HeroesSquadNode>();
  node->setName("heroessquad");
  return node;
}

HeroesSquadNode::~HeroesSquadNode()
{
  // The callback handed to the video request captures this, so the request has to forget the node
  // before its memory goes.
  heroroom::VideoRequest::shared().forgetOwner(reinterpret_cast<std::uintptr_t>(this));
  UserData::shared().observerHeroes().remove(static_cast<std::int64_t>(listenerKey(this)));
}

void HeroesSquadNode::onEnter()
{
  eng::Node::onEnter();
  if (!_listening) {
    _listening = true;
    UserData::shared().observerHeroes().add(static_cast<std::int64_t>(listenerKey(this)),
                                            [this] { refresh(); });
  }
  // Changes made while the node was off stage reached no listener, since onExit() removes it, so
  // the panel is read afresh on entry.
  refresh();
}

void HeroesSquadNode::onExit()
{
  eng::Node::onExit();
  UserData::shared().observerHeroes().remove(static_cast<std::int64_t>(listenerKey(this)));
  _listening = false;
}

MenuCallback HeroesSquadNode::get_callback_by_description(const std::string& name)
{
  // "changehero1" / "video1" are about the first slot: squad slots count from 0.
  for (const char* prefix : {"changehero", "video"}) {
    const std::string p = prefix;
    if (name.size() > p.size() && name.compare(0, p.size(), p) == 0) {
      // The number in the name counts from 1: "changehero2" gives slot 1, while "video0" gives -1
      // and no callback. A bare prefix without a number goes to the base class.
      const int slot = strTo<int>(name.substr(p.size())) - 1;
      if (slot < 0)
        return nullptr;
      if (p == "video")
        return [this, slot](eng::Ref*) { watchVideo(slot); };
      return [this, slot](eng::Ref*) { changeHero(slot); };
    }
  }
  return NodeExt::get_callback_by_description(name);
}

std::string HeroesSquadNode::heroInSlot(int slot)
{
  const std::vector<unsigned> squad = UserData::shared().hero_getSelected();
  if (slot < 0 || static_cast<std::size_t>(slot) >= squad.size())
    return std::string();
  // The squad counts heroes from 0 while heroName() is asked from 1, so a stored 4 asks for hero
  // 5.
  return heroroom::heroName(static_cast<int>(squad[static_cast<std::size_t>(slot)]) + 1);
}

bool HeroesSquadNode::changeHero(int slot)
{
  // Without the configuration value the limit is 0 and every slot is refused.
  if (slot < 0 || slot >= Config::shared().get<int>("heroesCountSelectMax", 0))
    return false;
  // The panel opens the hero screen the map offers: "heroes" (one window) or "heroes2" (the room).
  const std::string screen = getParamCollection().get("heroroom", "heroes");
  if (ScreenOpeners::shared().open(screen, std::to_string(slot)))
    return true;
  eng::log("HeroesSquadNode: the screen \"%s\" is not available", screen.c_str());
  return false;
}

bool HeroesSquadNode::watchVideo(int slot)
{
  const std::string hero = heroInSlot(slot);
  if (hero.empty()) {
    eng::messageBox(Language::string("squad_choose_hero_before"), "");
    return false;
  }
  return heroroom::VideoRequest::shared().ask(hero, reinterpret_cast<std::uintptr_t>(this),
                                              [this](float) { refresh(); });
}

void HeroesSquadNode::refresh()
{
  const int slots = Config::shared().get<int>("heroesCountSelectMax", 0);
  // Slots beyond the squad's size are hidden; the description may carry more than are used.
  for (int slot = 0; slot < std::max(slots, 2); ++slot) {
    const std::string name = "heroslot" + std::to_string(slot + 1);
    eng::Node* node = getNodeByPath(this, name);
    if (!node) {
      // Only a slot the configuration asks for is reported. With one slot configured the loop
      // still looks for a second, and its absence is normal.
      if (slot < slots)
        log_once("heroessquad: expected a slot \"%s\" for heroesCountSelectMax %d", name.c_str(), slots);
      continue;
    }
    node->setVisible(slot < slots);
    const std::string hero = heroInSlot(slot);
    const bool empty = hero.empty();
    showAt(node, "add", empty);
    showAt(node, "change", !empty);
    showAt(node, "xp", !empty);
    std::string folder = kDefaultIcons;
    if (NodeExt* ext = toNodeExt(node))
      folder = ext->getParamCollection().get("pathtoiconsfolder", kDefaultIcons);
    // The picture's path is folder, hero name and ".png" joined as they are, so a folder given in
    // the slot's parameters has to end with a slash.
    if (auto* icon = dynamic_cast<eng::Sprite*>(getNodeByPath(node, "hero"))) {
      icon->setVisible(!empty);
      if (!empty)
        icon->setTexture(folder + hero + ".png");
    }
    // An empty slot ends here: its experience group is already hidden and there is no hero to ask
    // figures for.
    if (empty)
      continue;
    const heroroom::ExpBar bar = heroroom::expBar(hero);
    if (auto* text = dynamic_cast<eng::Label*>(getNodeByPath(node, "xp/text")))
      text->setString(bar.maxLevel ? Language::string("heroroom_maxlevel")
                                   : Language::string("heroroom_level") + " " + std::to_string(bar.level));
    // The bar takes percent, so a fraction of 0.4 becomes 40.
    if (auto* progress = dynamic_cast<eng::ProgressTimer*>(getNodeByPath(node, "xp/bar")))
      progress->setPercentage(bar.fraction * 100.0f);
    showAt(node, "menu_video/video", !bar.maxLevel);
  }
}
