// @file HeroRoom2: the list of heroes, the card, the active squad slot and the video for experience.
#include "campaign/heroes/HeroRoom2.h"

#include "campaign/heroes/HeroCard.h"
#include "campaign/heroes/HeroRoomRules.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/ProgressTimer.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Language.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/ScrollMenu.h"
#include "framework/SmartScene.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "progress/HeroExp.h"

#include <cmath>

namespace {

// Lists the configured heroes in a scroll menu and opens the card of the one pressed. Heroes are
// numbered from 1, and each list item bears its hero's name, which is how fetchHeroCard() finds
// the item to redraw after a change on the card or a watched video. At most one card is held at a
// time, and opening another closes it first. The room also sets the active squad slot for the
// visit and asks for the video that gives experience, blocking input until the answer.
constexpr int kBarActionTag = 0x4852; // the animated experience bar of an item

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

std::string itemName(int number)
{
  return heroroom::heroName(number);
}

} // namespace

// Needs a SmartScene running, since the room is pushed on it as a layer; without one, or when the
// room cannot be built, the answer is false.
bool HeroRoom2::open(const std::string& argument)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene)
    return false;
  auto room = HeroRoom2::create();
  if (!room)
    return false;
  // Set after create() has succeeded, because the destructor of any room, even one whose init()
  // failed, puts the slot back to -1.
  UserData::shared().hero_setActiveSlot(heroroom::squadSlot(argument));
  scene->pushLayer(room, true);
  return true;
}

eng::IntrusivePtr<HeroRoom2> HeroRoom2::create()
{
  auto room = eng::make<HeroRoom2>();
  if (!room->init())
    return nullptr;
  return room;
}

HeroRoom2::~HeroRoom2()
{
  // The address is the owner key that watchVideo() gave with its request. The answer's callback
  // captures this room, so it must not run once the room is gone.
  heroroom::VideoRequest::shared().forgetOwner(reinterpret_cast<std::uintptr_t>(this));
  // The slot chosen on the launch window counts for this visit only.
  UserData::shared().hero_setActiveSlot(-1);
}

bool HeroRoom2::init()
{
  if (!LayerExt::init())
    return false;
  setName("heroroom");
  initBlockLayer("images/loading.png");
  NodeExt::load(kDescription);
  _list = dynamic_cast<ScrollMenu*>(getNodeByPath(this, "heroes"));
  if (!_list)
    eng::log("HeroRoom2: %s: expected a scroll menu \"heroes\"; the room has no list", kDescription);
  // Must follow the lookup of the list above. A room without a list still opens: buildList() and
  // fetchHeroCard() return at once.
  buildList();
  setDisapparanceOnBackButton();
  return true;
}

void HeroRoom2::buildList()
{
  if (!_list)
    return;
  const std::string templ = _list->getParamCollection().get("template_item", "");
  if (templ.empty()) {
    eng::log("HeroRoom2: %s: heroes: expected the parameter template_item", kDescription);
    return;
  }
  // Without the setting the count is 0 and the list stays empty.
  const int count = Config::shared().get<int>("heroesCount", 0);
  xmlLoader::DirectoryGuard guard(this);
  for (int n = 1; n <= count; ++n) {
    // The template is loaded once per hero with "heroname" passed for that load, so one
    // description serves the whole list.
    auto node = xmlLoader::load_node(templ, {{"heroname", itemName(n)}});
    auto item = eng::dynamic_pointer_cast<mlMenuItem>(node);
    if (!item) {
      eng::log("HeroRoom2: %s: expected a menu item for %s", templ.c_str(), itemName(n).c_str());
      // One bad item is logged and skipped; the heroes after it are still listed.
      continue;
    }
    item->setName(itemName(n));
    // The hero's number is captured by value, so each item keeps its own after the loop has moved
    // on.
    item->setCallback([this, n](eng::Ref* sender) {
      if (auto* ext = toNodeExt(sender))
        ext->runEvent("opencard");
      // The item's own press shows first; the card follows.
      scheduleOnce([this, n](float) { openCard(n); }, 0.2f, "opencard");
    });
    if (auto* video = dynamic_cast<mlMenuItem*>(getNodeByPath(item.get(), "menu_hp/watchvideo")))
      video->setCallback([this, n](eng::Ref*) { watchVideo(itemName(n)); });
    // The item needs its name and its place in the list before fetchHeroCard(), which looks it up
    // there by name and would otherwise fill nothing.
    _list->addItem(item);
    fetchHeroCard(n);
  }
  // Aligned once after the loop, with the column count the list already had, to place all the new
  // items together.
  _list->align(_list->getAlignedColums());
}

void HeroRoom2::onEnter()
{
  LayerExt::onEnter();
  runEvent("closecard");
  UserData::shared().write_string("heroroom_visited", boolToStr(true));
}

MenuCallback HeroRoom2::get_callback_by_description(const std::string& name)
{
  if (name == "video:10xp")
    return [this](eng::Ref*) {
      // The card is looked up at the press, not when the callback is made, so the video goes to
      // the hero open at that moment and nothing happens with no card open.
      if (_card)
        watchVideo(_card->getHeroName());
    };
  if (name == "closecard")
    return [this](eng::Ref*) { closeCard(); };
  return LayerExt::get_callback_by_description(name);
}

void HeroRoom2::openCard(int number)
{
  // The earlier card goes before the new one is made, so if the new card fails the room is left
  // with none.
  closeCard();
  const std::string hero = itemName(number);
  // This callback runs after each change made on the card and brings the hero's list item up to
  // date.
  _card = HeroCard::create(hero, [this, number] { fetchHeroCard(number); });
  if (!_card)
    return;
  // The card's position is given in the room's centre node, so that it sits right on any screen.
  eng::Node* holder = getNodeByPath(this, getParamCollection().get("pathto_card", "main"));
  (holder ? holder : this)->addChild(_card, 10);
  // The mark has to be cleared before the item is filled again, since fetchHeroCard() reads it to
  // show or hide "new".
  heroroom::clearNew(number);
  fetchHeroCard(number);
}

void HeroRoom2::closeCard()
{
  if (!_card)
    return;
  // The local pointer keeps the card alive until it is out of the tree, while _card is already
  // null for any code that runs during the removal.
  eng::IntrusivePtr<HeroCard> keep = _card;
  _card = nullptr;
  keep->removeFromParent();
  runEvent("closecard");
}

void HeroRoom2::fetchHeroCard(int number)
{
  if (!_list)
    return;
  auto* item = dynamic_cast<mlMenuItem*>(_list->getItemByName(itemName(number)));
  if (!item)
    return;
  const std::string hero = itemName(number);
  HeroExp& exp = HeroExp::shared();
  const bool available = exp.isHeroAvailabled(hero);
  textAt(item, "name", Language::string("heroname_" + std::to_string(number)));
  textAt(item, "desc", Language::string("herodesc_" + std::to_string(number)));
  const heroroom::ExpBar bar = heroroom::expBar(hero);
  textAt(item, "head/level/level", std::to_string(bar.level));
  // The same form as on the card: 40 of 100 reads "40/100", and at the highest level a text stands
  // in place of the numbers.
  textAt(item, "menu_hp/hp/text",
         bar.maxLevel ? Language::string("heroroom_maxlevel")
                      : std::to_string(std::lround(bar.have)) + "/" + std::to_string(std::lround(bar.need)));
  if (auto* progress = dynamic_cast<eng::ProgressTimer*>(getNodeByPath(item, "menu_hp/hp/bar"))) {
    // A fill still running from an earlier refresh is stopped by its tag; otherwise two actions
    // would set the same bar on each frame.
    progress->stopActionByTag(kBarActionTag);
    auto fill = eng::ProgressTo::create(1.0f, bar.fraction * 100.0f);
    fill->setTag(kBarActionTag);
    progress->runAction(fill);
  }
  const bool in = heroroom::inSquad(hero);
  showAt(item, "command_in", available && in);
  showAt(item, "command_out", available && !in);
  showAt(item, "menu_train", available && exp.skillPoints(hero) > 0);
  showAt(item, "locked", !available);
  // A hero the player does not have shows no progress to speak of: the lock says it all.
  showAt(item, "menu_hp", available);
  // The item's description can switch the video button off; left out, the parameter counts as
  // true. At the highest level the button is hidden either way, as there is no more experience to
  // gather.
  const bool videoAllowed = item->getParamCollection().get<bool>("show_watch_video", true);
  showAt(item, "menu_hp/watchvideo", videoAllowed && !bar.maxLevel);
  showAt(item, "new", heroroom::isNew(number));
}

// True means that the request was taken, not that experience was given; that comes later through
// the callback. An unknown or unavailable hero is refused before the screen is blocked.
bool HeroRoom2::watchVideo(const std::string& hero)
{
  const int number = HeroExp::heroNumber(hero);
  if (number == 0 || !HeroExp::shared().isHeroAvailabled(hero))
    return false;
  // The block goes with the answer, or by itself should no answer come.
  pushBlockLayer(true, 15.0f);
  // Asked after the block is up, so an answer that came within this very call would still have a
  // block to take down. A refused request brings no answer, so its block is removed below.
  const bool asked = heroroom::VideoRequest::shared().ask(hero, reinterpret_cast<std::uintptr_t>(this),
                                                          [this, number](float) {
                                                            popBlockLayer();
                                                            fetchHeroCard(number);
                                                            // By the time of the answer the card may be closed
                                                            // or show another hero, so it is checked here and
                                                            // simply redrawn from its own hero.
                                                            if (_card)
                                                              _card->refresh();
                                                          });
  if (!asked)
    popBlockLayer();
  return asked;
}
