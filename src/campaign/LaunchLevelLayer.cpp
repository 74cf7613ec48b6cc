// @file LaunchLevelLayer, LaunchLevelLayer2: macros for the descriptions, preview, stars and the mode choice.
#include "campaign/LaunchLevelLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/Language.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/ScreenOpeners.h"
#include "framework/xmlLoader.h"
#include "progress/LevelParams.h"

#include <algorithm>

namespace {

void setVisibleAt(eng::Node* root, const std::string& path, bool visible)
{
  if (eng::Node* node = getNodeByPath(root, path))
    node->setVisible(visible);
}

/// Taps outside the window land on this invisible catcher instead of the map below.
void addTouchCatcher(eng::Node* window)
{
  auto catcher = eng::MenuItemImage::create("images/square.png", "images/square.png");
  if (!catcher)
    return;
  catcher->setCascadeOpacityEnabled(true);
  catcher->setOpacity(0);
  catcher->setScale(9999);
  auto menu = eng::Menu::create();
  menu->addChild(catcher);
  window->addChild(menu, -9999);
}

/// Loads a description into the window with the macros set for the time of the load.
void loadWith(LayerExt& window, const std::string& file, const macros::Map& values)
{
  macros::Map previous;
  for (const auto& [name, value] : values) {
    if (macros::isExist(name))
      previous[name] = macros::get(name);
    macros::set(name, value);
  }
  window.NodeExt::load(file);
  for (const auto& entry : values) {
    const auto it = previous.find(entry.first);
    if (it != previous.end())
      macros::set(entry.first, it->second);
    else
      macros::erase(entry.first);
  }
}

void openLeaderboard(const std::string& argument)
{
  if (!ScreenOpeners::shared().open("leaderboard", argument))
    eng::log("LaunchLevelLayer: the screen \"leaderboard\" is not available");
}

} // namespace

macros::Map launchMacros(int level)
{
  const LevelParams& params = LevelParams::shared();
  const UserData& store = UserData::shared();
  const bool useFuel = Config::shared().get<bool>("useFuel", true);
  macros::Map m;
  m["levelindex"] = toStr(level + 1);
  m["cost_normalmode"] = toStr(params.getFuel(level, false));
  m["cost_hardmode"] = toStr(params.getFuel(level, true));
  m["gold_normalmode"] = toStr(params.getAwardGold(level, 3, false));
  m["gold_hardmode"] = toStr(params.getAwardGold(level, 1, true));
  m["tickets_normalmode"] = toStr(params.getTickets(level, false));
  m["tickets_hardmode"] = toStr(params.getTickets(level, true));
  m["preview_caption"] = Language::string("gamechoose_level") + toStr(level + 1);
  m["use_fuel"] = toStr(useFuel);
  m["unuse_fuel"] = toStr(!useFuel);
  m["with_heroes"] = toStr(Config::shared().get<int>("minLevelHero", 0) <= level);
  const int stars = store.level_getScoresByIndex(level);
  for (int k = 1; k <= params.getMaxStars(level, false); ++k)
    m["star" + toStr(k) + "_visible"] = toStr(k <= stars);
  // "Hard done" is a record above the normal maximum; a three-star normal win records only 3.
  m["starhard_visible"] =
      toStr(store.get<int>("levelstars_" + toStr(level), 0) > params.getMaxStars(level, false));
  return m;
}

// ---- LaunchLevelLayer ---------------------------------------------------------------------------

eng::IntrusivePtr<LaunchLevelLayer> LaunchLevelLayer::create(int level, LaunchStart start)
{
  auto layer = eng::make<LaunchLevelLayer>();
  if (!layer->init(level, std::move(start)))
    return nullptr;
  return layer;
}

bool LaunchLevelLayer::init(int level, LaunchStart start)
{
  if (!LayerExt::init())
    return false;
  _level = level;
  _start = std::move(start);
  const LevelParams& params = LevelParams::shared();
  macros::Map m = launchMacros(level);
  for (const bool hard : {false, true}) {
    const std::string suffix = hard ? "_hardmode" : "_normalmode";
    m["gear" + suffix] = toStr(params.getStartGear(level, hard));
    m["waves" + suffix] = toStr(params.getWaveCount(level, hard));
    m["lives" + suffix] = toStr(params.getLives(level, hard));
    m["exclude" + suffix] = params.getExclude(level, hard);
  }
  loadWith(*this, kDescription, m);
  addTouchCatcher(this);
  placePreview();
  const int passed = UserData::shared().level_getCountPassed();
  placeStars(passed);
  setVisibleAt(this, "hard", passed > level);
  setVisibleAt(this, "hard_lock", passed <= level);
  setDisapparanceOnBackButton();
  runEvent("onenter");
  return true;
}

void LaunchLevelLayer::placePreview()
{
  const eng::Size box = strToSize(getParamCollection().get("previewSize", ""));
  auto preview = eng::Sprite::create("images/maps/map" + toStr(_level + 1) + ".jpg");
  if (!preview || box.width <= 0 || box.height <= 0)
    return;
  const eng::Size size = preview->getContentSize();
  if (size.width <= 0 || size.height <= 0)
    return;
  preview->setScale(std::min(box.width / size.width, box.height / size.height));
  preview->setName("preview_image");
  eng::Node* holder = getChildByName("preview");
  if (holder) {
    preview->setPosition({holder->getContentSize().width / 2, holder->getContentSize().height / 2});
    holder->addChild(preview);
  } else {
    addChild(preview);
  }
}

void LaunchLevelLayer::placeStars(int)
{
  const LevelParams& params = LevelParams::shared();
  const UserData& store = UserData::shared();
  // Earned stars are lit, the rest drawn off: an unplayed level shows three empty places, not three stars.
  const int normalStars = store.level_getScoresByIndex(_level);
  const bool hardDone = store.get<int>("levelstars_" + toStr(_level), 0) > params.getMaxStars(_level, false);
  for (const bool hard : {false, true}) {
    eng::Node* child = getChildByName(hard ? "hard" : "normal");
    NodeExt* ext = toNodeExt(child);
    if (!ext)
      continue;
    const ParamCollection& p = ext->getParamCollection();
    const std::string image = p.get("starimage", "");
    const std::string imageOff = p.get("starimage_off", "");
    const int count = hard ? params.getMaxStars(_level, true) : 3;
    const int earned = hard ? (hardDone ? count : 0) : std::clamp(normalStars, 0, count);
    const std::string list = p.get("star" + toStr(count), "");
    eng::Node* stars = child->getChildByName("stars");
    if (image.empty() || list.empty() || !stars)
      continue;
    int k = 0;
    for (const std::string& point : split(list, ',')) {
      const bool lit = k++ < earned;
      if (!lit && imageOff.empty())
        continue;
      auto star = eng::Sprite::create(lit ? image : imageOff);
      if (!star)
        break;
      star->setName(lit ? "star_on" : "star_off");
      star->setPosition(strToPoint(point));
      stars->addChild(star);
    }
  }
}

MenuCallback LaunchLevelLayer::get_callback_by_description(const std::string& name)
{
  if (name == "pushgame_normalmode" || name == "normal")
    return [this](eng::Ref*) {
      if (_start)
        _start(GameMode::normal);
    };
  if (name == "pushgame_hardmode" || name == "hard")
    return [this](eng::Ref*) {
      if (_start)
        _start(GameMode::hard);
    };
  if (name == "leaderboards_level")
    return [this](eng::Ref*) { openLeaderboard(toStr(_level)); };
  if (name == "leaderboards_total")
    return [](eng::Ref*) { openLeaderboard(""); };
  return LayerExt::get_callback_by_description(name);
}

// ---- LaunchLevelLayer2 --------------------------------------------------------------------------

eng::IntrusivePtr<LaunchLevelLayer2> LaunchLevelLayer2::create(int level, bool survival, LaunchStart start)
{
  auto layer = eng::make<LaunchLevelLayer2>();
  if (!layer->init(level, survival, std::move(start)))
    return nullptr;
  return layer;
}

bool LaunchLevelLayer2::init(int level, bool survival, LaunchStart start)
{
  if (!LayerExt::init())
    return false;
  _level = level;
  _start = std::move(start);
  _mode = survival ? GameMode::survival : GameMode::normal;
  loadWith(*this, survival ? kDescriptionSurvival : kDescription, launchMacros(level));
  showMode();
  setDisapparanceOnBackButton();
  runEvent("appearance");
  return true;
}

void LaunchLevelLayer2::showMode()
{
  const bool normal = _mode == GameMode::normal;
  const bool hard = _mode == GameMode::hard;
  setVisibleAt(this, "normal", normal);
  setVisibleAt(this, "caption/normal", normal);
  setVisibleAt(this, "hard", hard);
  setVisibleAt(this, "caption/hard", hard);
}

void LaunchLevelLayer2::cb_gamemode(bool hard)
{
  _mode = hard ? GameMode::hard : GameMode::normal;
  showMode();
}

MenuCallback LaunchLevelLayer2::get_callback_by_description(const std::string& name)
{
  if (name == "normal")
    return [this](eng::Ref*) { cb_gamemode(false); };
  if (name == "hard")
    return [this](eng::Ref*) { cb_gamemode(true); };
  // The start button plays the mode chosen above.
  if (name == "play" || name == "pushgame")
    return [this](eng::Ref*) {
      if (_start)
        _start(_mode);
    };
  if (name == "leaderboards_level")
    return [this](eng::Ref*) { openLeaderboard(toStr(_level)); };
  if (name == "leaderboards_total")
    return [](eng::Ref*) { openLeaderboard(""); };
  return LayerExt::get_callback_by_description(name);
}
