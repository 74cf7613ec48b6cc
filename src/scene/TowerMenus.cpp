// @file TowerMenus: build, upgrade/sell and dig menus over the map.
#include "scene/TowerMenus.h"

#include "battle/Bullet.h"
#include "battle/TowerPlace.h"
#include "battle/Unit.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "foundation/Config.h"
#include "foundation/ImageManager.h"
#include "foundation/Language.h"
#include "framework/AudioEngine.h"
#include "framework/LabelFit.h"
#include "progress/ScoreCounter.h"
#include "scene/GameGS.h"
#include "scene/HudCommon.h"

#include <cmath>

namespace {
constexpr float kRingRadius = 85;
constexpr float kDescWidth = 260;
constexpr float kDescHeight = 184;
constexpr const char* kRangeImage = "range_circle.png";
// The menu's own address serves as its key on the gears counter, so several menus can observe it
// side by side and each removes only its own entry.
std::intptr_t observerKey(const void* p)
{
  return reinterpret_cast<std::intptr_t>(p);
}

// Made on first use and shared by every menu. The static reference keeps the circle alive between
// showings, even when it has no parent, until dropRange() clears it.
eng::IntrusivePtr<eng::Sprite>& rangeNode()
{
  static eng::IntrusivePtr<eng::Sprite> node;
  return node;
}

// The change is added only when there is one: now 10 and next 15 end in ": 10 > 15", while next 10
// or next -1 end in ": 10". Callers pass -1 when no next level is being previewed.
std::string figure(const std::string& key, int now, int next)
{
  std::string text = Language::string(key) + ": " + std::to_string(now);
  if (next != now && next >= 0)
    text += " > " + std::to_string(next);
  return text;
}
} // namespace

// --- range circle and figures -----------------------------------------------------------------------

void TowerMenuBase::showRange(GameGS* screen, const eng::Vec2& mapPoint, float radius)
{
  // With no layer to draw on or no radius to draw, a circle left from an earlier call is hidden
  // rather than kept at its old spot.
  eng::Node* layer = screen ? screen->getObjectsLayer() : nullptr;
  if (!layer || radius <= 0) {
    hideRange();
    return;
  }
  auto& node = rangeNode();
  if (!node) {
    node = hud::sprite(hud::folder() + kRangeImage);
    node->setName("range_circle");
  }
  // The circle may still hang in another layer, so it is moved over before it is placed; the map
  // point is only meaningful inside this layer.
  if (node->getParent() != layer) {
    const eng::IntrusivePtr<eng::Sprite> keep = node;
    node->removeFromParent();
    // Under every unit: the circle lies on the ground.
    layer->addChild(keep, -100000);
  }
  const float w = node->getContentSize().width;
  // The picture's width is stretched to the diameter: radius 100 on a picture 400 wide gives 200 /
  // 400 = 0.5, and an isometric value of 2 would make the vertical scale 0.25. A picture without
  // width keeps scale 1 instead of dividing by zero.
  const float sx = w > 0 ? 2 * radius / w : 1;
  node->setScale(sx, sx / Config::shared().isometricValue());
  node->setPosition(mapPoint);
  node->setVisible(true);
}

void TowerMenuBase::hideRange()
{
  // Only the visibility changes, so the next showRange() can reuse the same sprite.
  if (auto& node = rangeNode())
    node->setVisible(false);
}

void TowerMenuBase::dropRange()
{
  if (auto& node = rangeNode()) {
    // Detached first, because the parent holds a reference of its own and clearing ours alone
    // would leave the circle on the map.
    node->removeFromParent();
    node = nullptr;
  }
}

eng::Node* TowerMenuBase::rangeCircle()
{
  return rangeNode().get();
}

bool TowerMenuBase::rangeIsShown()
{
  const auto& node = rangeNode();
  return node && node->getParent() && node->isVisible();
}

// The panel is built on the first call and later calls only refill its labels. It needs the menu's
// final position to choose a side, so call it after openAt().
void TowerMenuBase::showFigures(const std::string& tower, int level, int next)
{
  if (!_desc) {
    _desc = eng::Node::create();
    _desc->setName("desc");
    auto panel = hud::sprite(hud::folder() + "panel_soot.png");
    panel->setName("bg");
    const eng::Size ps = panel->getContentSize();
    // Each axis is scaled on its own, so the panel measures 260 by 184 whatever the picture's
    // size.
    if (ps.width > 0 && ps.height > 0)
      panel->setScale(kDescWidth / ps.width, kDescHeight / ps.height);
    _desc->addChild(panel, -1);
    struct Line {
      const char* name;
      float y;
      float size;
      eng::Color3B colour;
    };
    // These names are how the code below finds the labels again; a name changed here alone would
    // leave its line blank.
    for (const Line& l : {Line{"name", 68, 24, {255, 214, 120}}, Line{"text", 30, 15, {225, 215, 195}},
                          Line{"dmg", -14, 18, {255, 240, 220}}, Line{"rng", -38, 18, {255, 240, 220}},
                          Line{"spd", -62, 18, {255, 240, 220}}}) {
      auto label = hud::label("", l.size, l.colour);
      label->setName(l.name);
      label->setPosition({0, l.y});
      _desc->addChild(label, 1);
    }
    addChild(_desc, 20);
  }
  auto& towers = mlTowersInfo::shared();
  // While an upgrade is previewed the title names the level being offered, not the current one.
  const int shown = next > 0 ? next : level;
  auto set = [this](const char* name, const std::string& text) {
    if (auto* label = dynamic_cast<eng::Label*>(_desc->getChildByName(name))) {
      label->setString(text);
      fitToWidth(label, kDescWidth - 20);
    }
  };
  std::string title = Language::string(tower + "_name");
  if (level > 0)
    title += "  " + Language::string("tower_level") + " " + std::to_string(shown);
  set("name", title);
  if (auto* text = dynamic_cast<eng::Label*>(_desc->getChildByName("text"))) {
    // The description wraps under the name and shrinks only when it needs more than three lines.
    text->setMaxLineWidth(kDescWidth - 20);
    text->setAlignment(eng::TextAlign::Center);
    // The description is read for level 1 whatever level is shown; only the figures below follow
    // the level.
    text->setString(Language::string(towers.get_desc(tower, 1)));
    fitToFrame(text, {kDescWidth - 20, 56});
  }
  set("dmg",
      figure("tower_stat_damage", towers.get_dmg(tower, level), next > 0 ? towers.get_dmg(tower, next) : -1));
  set("rng",
      figure("tower_stat_range", towers.get_rng(tower, level), next > 0 ? towers.get_rng(tower, next) : -1));
  set("spd",
      figure("tower_stat_rate", towers.get_spd(tower, level), next > 0 ? towers.get_spd(tower, next) : -1));
  // The panel opens towards the middle of the screen, clear of the ring.
  const float win = eng::Director::getInstance().getWinSize().width;
  // On a screen 1000 wide a menu at x 700 gives side -1. The panel's centre is then at -(85 + 50 +
  // 130) = -265, and it spans -395 to -135 from the menu's centre, outside the ring radius of 85.
  const float side = getPositionX() > win / 2 ? -1.f : 1.f;
  _desc->setPosition({side * (kRingRadius + 50 + kDescWidth / 2), 0});
  _desc->setVisible(true);
}

void TowerMenuBase::hideFigures()
{
  if (_desc)
    _desc->setVisible(false);
}

TowerMenuBase::~TowerMenuBase()
{
  // The observer holds a bare pointer to this menu, so a menu destroyed while open must be taken
  // off the counter or the next change of gears would call into freed memory.
  ScoreCounter::shared().observer(Counter::gears).remove(observerKey(this));
}

// The last step of the menus' setters. The buttons must already be in _items, since refresh()
// colours their prices here for the first time.
void TowerMenuBase::openAt(const eng::Vec2& screenPoint)
{
  setPosition(screenPoint);
  setVisible(true);
  setEnabled(true);
  // A choice left from the previous opening would otherwise let a single tap confirm.
  _pending.clear();
  _open = true;
  if (_confirmMark)
    _confirmMark->setVisible(false);
  // While the menu is open, a change of gears repaints the prices. The key must be the one that
  // close() and the destructor remove.
  ScoreCounter::shared().observer(Counter::gears).add(observerKey(this), [this](int) { refresh(); });
  refresh();
  setScale(0.6f);
  runAction(eng::ScaleTo::create(0.12f, 1.0f));
  runEvent("appearance");
}

void TowerMenuBase::close()
{
  // The dig menu is closed on every tap; a closed menu must not replay its closing or keep listening.
  if (!_open)
    return;
  // Cleared before anything else, so that a tap or another close() arriving during the steps below
  // returns at once.
  _open = false;
  _pending.clear();
  setEnabled(false);
  setVisible(false);
  hideFigures();
  // The circle is shared by all menus. Only an open menu gets this far, so closing an already
  // closed one cannot hide a circle that another menu is showing.
  hideRange();
  ScoreCounter::shared().observer(Counter::gears).remove(observerKey(this));
  runEvent("disappearance");
}

// Taps on "upgrade", "sell", "sell" select the upgrade, move the choice to selling, and then
// confirm the sale. Only two taps in a row on the same item confirm.
void TowerMenuBase::tap(const std::string& name)
{
  if (!_open)
    return;
  if (name == "lock") {
    // Not an action: nothing to confirm.
    if (auto* menu = dynamic_cast<MenuTower*>(this))
      menu->lockClick();
    return;
  }
  if (_pending == name) {
    // The action may drop the last outside reference to this menu, so one is held until confirm()
    // has returned.
    eng::IntrusivePtr<TowerMenuBase> keep(this);
    // Emptied before the action runs, so repeating it takes two fresh taps.
    _pending.clear();
    confirm(name);
    return;
  }
  // Stored before refresh() and selected() run, so both already see the new choice.
  _pending = name;
  for (auto& item : _items)
    if (item->getName() == name && _confirmMark) {
      _confirmMark->setPosition(item->getPosition());
      _confirmMark->setVisible(true);
    }
  runEvent("onclick");
  refresh();
  selected(name);
}

// Makes a button that reports its taps by name and records it in _items. A negative cost leaves
// out the price plate and label, as for the lock.
eng::IntrusivePtr<mlMenuItem> TowerMenuBase::addButton(const std::string& name, const std::string& image,
                                                       const eng::Vec2& offset, int cost)
{
  // The name is copied into the callback but the menu is a bare pointer, so a button must not
  // outlive its menu.
  auto item = mlMenuItem::create(image, image, [this, name](eng::Ref*) { tap(name); });
  item->setName(name);
  item->setPosition(offset);
  item->setSound(kSoundButton);
  if (cost >= 0) {
    auto plate = hud::sprite(hud::folder() + hud::pictures::kPanel);
    plate->setName("cost_bg");
    plate->setPosition({item->getContentSize().width / 2, -4});
    plate->setScale(0.5f);
    item->addChild(plate, 1);
    auto label = hud::label(std::to_string(cost), 18);
    label->setName("cost");
    label->setPosition({item->getContentSize().width / 2, -4});
    item->addChild(label, 2);
  }
  addChild(item);
  // Listed here as well as among the children, because the setters clear old buttons by walking
  // _items and would miss one that is not in it.
  _items.push_back(item);
  return item;
}

// Only the colours and the price text change. A greyed button stays enabled, so a tower too dear
// for now can still be tapped to read its figures and see its range.
void TowerMenuBase::setCost(mlMenuItem* item, int cost, bool affordable)
{
  if (auto* label = dynamic_cast<eng::Label*>(item->getChildByName("cost"))) {
    label->setString(std::to_string(cost));
    label->setTextColor(affordable ? eng::Color4B{255, 240, 200, 255} : eng::Color4B{255, 90, 70, 255});
  }
  item->setColor(affordable ? eng::Color3B{255, 255, 255} : eng::Color3B{130, 130, 130});
}

// --- build menu -------------------------------------------------------------------------------------

eng::IntrusivePtr<MenuCreateTower> MenuCreateTower::create(GameGS* screen)
{
  auto menu = eng::make<MenuCreateTower>();
  menu->setScreen(screen);
  menu->setName("menucreatetower");
  // Starts hidden and disabled; openAt() turns both on once there is a place to open over.
  menu->setVisible(false);
  menu->setEnabled(false);
  return menu;
}

// Keeps the order of the playable list, which also sets the order around the ring. Empty and
// excluded names are left out before the count is taken, so they leave no gap.
std::vector<std::string> MenuCreateTower::towerNames() const
{
  std::vector<std::string> names;
  auto& towers = mlTowersInfo::shared();
  for (int i = 0; i < towers.get_playable_count(); ++i) {
    const std::string name = towers.get_playable_tower_name(i);
    if (!name.empty() && !_excluded.count(name))
      names.push_back(name);
  }
  return names;
}

void MenuCreateTower::setPlace(TowerPlace* place)
{
  // Old buttons leave both the menu and the list, otherwise each opening would lay a new ring over
  // the last.
  for (auto& item : _items)
    removeChild(item.get());
  _items.clear();
  if (!place)
    return;
  const std::vector<std::string> names = towerNames();
  const std::size_t n = names.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The first tower stands at the top and the rest follow counter-clockwise at equal steps. Four
    // towers get 90, 180, 270 and 360 degrees: top, left, bottom, right.
    const float a = static_cast<float>(M_PI / 2 + 2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
    // Loaded before the button is made, because the button's picture is asked for by its frame
    // name.
    ImageManager::shared().load_plist("images/towers/" + names[i] + ".plist");
    const std::string frame = names[i] + "_1.png";
    auto item = addButton(names[i], frame, {kRingRadius * std::cos(a), kRingRadius * std::sin(a)},
                          mlTowersInfo::shared().getCost(names[i], 1));
    // A brass ring behind each tower picture, a little wider than the picture itself.
    auto ring = hud::sprite(hud::folder() + hud::pictures::kRound);
    ring->setPosition({item->getContentSize().width / 2, item->getContentSize().height / 2});
    // The ring is sized from the picture's longer side. Its own width counts as at least 1, so an
    // empty ring picture cannot cause a division by zero.
    ring->setScale(0.8f * std::max(item->getContentSize().width, item->getContentSize().height) /
                   std::max(1.f, ring->getContentSize().width));
    ring->setOpacity(170);
    item->addChild(ring, -1);
    // Scaling the button also shrinks its ring, price plate and price label, which are its
    // children.
    item->setScale(0.8f);
  }
  // Made once and kept out of _items, so it survives the rebuilding of the buttons; its order of
  // 10 keeps it above them.
  if (!_confirmMark) {
    _confirmMark = hud::sprite(hud::folder() + hud::pictures::kConfirm);
    _confirmMark->setScale(0.6f);
    addChild(_confirmMark, 10);
  }
  // Two spaces are in play: the range circle needs the point on the map, while the menu itself is
  // placed at the world point worked out below.
  _mapPoint = place->getPosition();
  eng::Node* parent = place->getParent();
  openAt(parent ? parent->convertToWorldSpace(place->getPosition()) : place->getPosition());
  // Moving an open menu to another place does not pass through close(), so the panel of the
  // earlier choice is hidden here.
  hideFigures();
}

void MenuCreateTower::selected(const std::string& name)
{
  showFigures(name, 1);
  // A new tower is described, priced and measured at level 1.
  showRange(_screen, _mapPoint, mlTowersInfo::shared().radiusInPixels(name, 1));
}

void MenuCreateTower::refresh()
{
  const int gears = ScoreCounter::shared().getMoney(Counter::gears);
  for (auto& item : _items) {
    const int cost = mlTowersInfo::shared().getCost(item->getName(), 1);
    // A price equal to the gears in hand still counts as affordable.
    setCost(item.get(), cost, cost <= gears);
  }
}

// Hands the building over to the screen. Unlike the dig menu, this one does not close itself
// first.
void MenuCreateTower::confirm(const std::string& name)
{
  if (_screen)
    _screen->buildTower(name);
}

// --- tower menu -------------------------------------------------------------------------------------

eng::IntrusivePtr<MenuTower> MenuTower::create(GameGS* screen)
{
  auto menu = eng::make<MenuTower>();
  menu->setScreen(screen);
  menu->setName("menutower");
  menu->setVisible(false);
  menu->setEnabled(false);
  return menu;
}

// Rebuilds the buttons for the given tower and opens over it; null, or a shot, empties and closes
// the menu. Call it again after the tower's level changes, since the choice of buttons is made
// only here.
void MenuTower::setUnit(Unit* tower)
{
  // Selling a shot would give the board a tower place on the road and count a sale.
  if (dynamic_cast<Bullet*>(tower))
    tower = nullptr;
  _unit = tower;
  for (auto& item : _items)
    removeChild(item.get());
  _items.clear();
  if (!tower) {
    close();
    return;
  }
  const std::string f = hud::folder();
  const std::string name = tower->getName();
  const int level = static_cast<int>(tower->getLevel());
  const bool atMaximum = level >= static_cast<int>(tower->getMaxLevel());
  // Two limits apply. At level 2 of 5, a cap of 3 offers the upgrade and a cap of 2 shows the
  // lock; at level 5 only selling is left.
  const bool canUpgrade = !atMaximum && level < static_cast<int>(tower->getMaxLevelForLevel());
  // A tower at its last level offers nothing above; one held back by research shows the lock.
  if (canUpgrade)
    addButton("upgrade", f + hud::pictures::kUpgrade, {0, kRingRadius},
              mlTowersInfo::shared().getCost(name, level + 1));
  else if (!atMaximum)
    addButton("lock", f + hud::pictures::kLock, {0, kRingRadius}, -1);
  addButton("sell", f + hud::pictures::kSell, {0, -kRingRadius},
            mlTowersInfo::shared().getSellCost(name, level));
  if (!_confirmMark) {
    _confirmMark = hud::sprite(f + hud::pictures::kConfirm);
    _confirmMark->setScale(0.6f);
    addChild(_confirmMark, 10);
  }
  eng::Node* parent = tower->getParent();
  // Opened before the figures are shown, because showFigures() reads the menu's new position to
  // choose its side.
  openAt(parent ? parent->convertToWorldSpace(tower->getPosition()) : tower->getPosition());
  showFigures(name, level);
  showRange(_screen, tower->getPosition(), mlTowersInfo::shared().radiusInPixels(name, level));
}

void MenuTower::selected(const std::string& name)
{
  if (!_unit)
    return;
  const std::string tower = _unit->getName();
  const int level = static_cast<int>(_unit->getLevel());
  if (name == "upgrade") {
    // The figures show the change from the current level to the next, and the circle already has
    // the next level's radius.
    showFigures(tower, level, level + 1);
    showRange(_screen, _unit->getPosition(), mlTowersInfo::shared().radiusInPixels(tower, level + 1));
  } else if (name == "sell") {
    // Selling previews no level, so this clears the "now > next" figures and the wider circle that
    // an earlier tap on the upgrade may have left.
    showFigures(tower, level);
    hideRange();
  }
}

void MenuTower::lockClick()
{
  close();
  // The notice hangs on the interface and not on this menu, which has just been hidden and would
  // hide it too.
  eng::Node* parent = _screen ? _screen->getInterface() : nullptr;
  if (!parent)
    return;
  // Repeated taps replace the notice instead of stacking copies with separate timers.
  if (eng::Node* old = parent->getChildByName("upgrade_locked_notice"))
    old->removeFromParent();
  auto notice = hud::label(Language::string("tower_upgrade_locked"), 26, {255, 226, 150});
  notice->setName("upgrade_locked_notice");
  const eng::Size win = eng::Director::getInstance().getWinSize();
  notice->setPosition({win.width / 2, win.height * 0.25f});
  fitToWidth(notice.get(), win.width - 40);
  // Stays for 2.5 seconds, fades for 0.5, and then removes itself, so nobody has to keep track of
  // it.
  notice->runAction(eng::Sequence::createWith(eng::DelayTime::create(2.5f), eng::FadeOut::create(0.5f),
                                              eng::RemoveSelf::create()));
  parent->addChild(notice, 200);
}

// Only the upgrade's price depends on the gears in hand; the sale price keeps the look given by
// addButton().
void MenuTower::refresh()
{
  if (!_unit)
    return;
  const int gears = ScoreCounter::shared().getMoney(Counter::gears);
  const int level = static_cast<int>(_unit->getLevel());
  for (auto& item : _items) {
    if (item->getName() == "upgrade") {
      const int cost = mlTowersInfo::shared().getCost(_unit->getName(), level + 1);
      setCost(item.get(), cost, cost <= gears);
    }
  }
}

void MenuTower::confirm(const std::string& name)
{
  if (!_screen || !_unit)
    return;
  // Only these two names need handling, because tap() sends "lock" to lockClick() before anything
  // can become pending.
  if (name == "upgrade")
    _screen->upgradeTower(_unit.get());
  else if (name == "sell")
    _screen->sellTower(_unit.get());
}

// --- dig menu ---------------------------------------------------------------------------------------

eng::IntrusivePtr<MenuDig> MenuDig::create(GameGS* screen)
{
  auto menu = eng::make<MenuDig>();
  menu->setScreen(screen);
  menu->setName("menudig");
  menu->setVisible(false);
  menu->setEnabled(false);
  return menu;
}

void MenuDig::setPlace(TowerPlace* place)
{
  // Remembered for confirm(), which gets only the button's name; null also clears the old place.
  _place = place;
  for (auto& item : _items)
    removeChild(item.get());
  _items.clear();
  if (!place)
    return;
  const std::string f = hud::folder();
  // The single button sits 85 * 0.8 = 68 above the place.
  addButton("dig", f + hud::pictures::kDig, {0, kRingRadius * 0.8f}, mlTowersInfo::shared().getDigCost());
  if (!_confirmMark) {
    _confirmMark = hud::sprite(f + hud::pictures::kConfirm);
    _confirmMark->setScale(0.6f);
    addChild(_confirmMark, 10);
  }
  eng::Node* parent = place->getParent();
  openAt(parent ? parent->convertToWorldSpace(place->getPosition()) : place->getPosition());
}

void MenuDig::refresh()
{
  const int gears = ScoreCounter::shared().getMoney(Counter::gears);
  const int cost = mlTowersInfo::shared().getDigCost();
  // One price fits the whole list, since digging is the only item this menu adds.
  for (auto& item : _items)
    setCost(item.get(), cost, cost <= gears);
}

void MenuDig::confirm(const std::string&)
{
  if (!_screen || !_place)
    return;
  // A reference of its own keeps the place alive even if closing or digging leads to setPlace()
  // and replaces _place.
  const eng::IntrusivePtr<TowerPlace> place = _place;
  // Closed before paying, and no longer observing: the payment must not reopen the buttons.
  close();
  _screen->digPlace(place.get());
}
