// @file SurvivalLayer: the survival list read from its files, its panels and the checks before a battle.
#include "campaign/survival/SurvivalLayer.h"

#include "campaign/LoadLevelScene.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "framework/ScreenOpeners.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "platform/Leaderboard.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "scene/tutorial/TutorialManager.h"

#include <pugixml.hpp>

#include <charconv>
#include <map>

namespace {

// A failure to open is only logged, so a refused battle stays refused whether or not the shop came
// up.
void openShop(const std::string& page)
{
  if (!ScreenOpeners::shared().open("shop", page))
    eng::log("survival: the shop is not available");
}

/// The score window (the platform's leaderboard): of one level, or the global one for an empty argument.
void openScores(const std::string& level)
{
  if (!ScreenOpeners::shared().open("leaderboard", level))
    eng::log("survival: the screen \"leaderboard\" is not available");
}

/// The placeholder's number, or 0 when its name is no whole number.
int placeholderNumber(const std::string& name)
{
  // "3" gives 3; "3b", an empty name or a number too large for int gives 0, which init() rejects
  // because places count from 1.
  int value = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  return error == std::errc() && end == name.data() + name.size() ? value : 0;
}

} // namespace

bool SurvivalLayer::open(const std::string&)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene)
    return false;
  auto layer = create();
  if (!layer)
    return false;
  scene->pushLayer(layer, true);
  return true;
}

eng::IntrusivePtr<SurvivalLayer> SurvivalLayer::create()
{
  auto layer = eng::make<SurvivalLayer>();
  if (!layer->init())
    return nullptr;
  return layer;
}

std::vector<SurvivalLayer::Level> SurvivalLayer::readLevels(const std::string& path)
{
  std::vector<Level> levels;
  pugi::xml_document doc;
  if (!xmlLoader::openDocument(path, doc))
    return levels;
  // The element "levels" may be the root itself or a direct child of the root.
  pugi::xml_node list = doc.first_child().name() == std::string("levels") ? doc.first_child()
                                                                          : doc.first_child().child("levels");
  if (!list) {
    log_once("%s: expected an element \"levels\"", path.c_str());
    return levels;
  }
  for (pugi::xml_node e : list.children()) {
    // Only elements count as entries, whatever their name; a missing attribute reads as 0.
    if (e.type() != pugi::node_element)
      continue;
    levels.push_back(
        {e.attribute("number").as_int(0), e.attribute("lives").as_int(0), e.attribute("price").as_int(0)});
  }
  return levels;
}

bool SurvivalLayer::init()
{
  if (!LayerExt::init())
    return false;
  auto& files = eng::FileUtils::getInstance();
  // The panel file is not among these: LevelColumn::init() checks it, so its absence leaves a list
  // without panels instead of no list.
  for (const char* file : {kLevelsFile, kDescription})
    if (!files.isFileExist(file)) {
      eng::log("%s: missing; the survival list is not shown", file);
      return false;
    }
  setName("survival");
  NodeExt::load(kDescription);
  // Read before the panels are made: they are picked from _levels by place, and getPrice() later
  // searches the same entries.
  _levels = readLevels();

  eng::Node* holder = getChildByName("levels");
  if (!holder) {
    eng::log("%s: expected a node \"levels\" holding the panels' places", kDescription);
  } else {
    // New panels are gathered apart and the holder is emptied only after the loop, so the places'
    // names and positions can be read first and no placeholder is left beside the panels.
    std::vector<eng::IntrusivePtr<eng::Node>> panels;
    const std::vector<eng::IntrusivePtr<eng::Node>> places = holder->getChildren();
    for (const auto& place : places) {
      // With three entries, the place "2" shows _levels[1], while "0", "4" and "x" are logged and
      // skipped.
      const int k = placeholderNumber(place->getName());
      if (k < 1 || k > static_cast<int>(_levels.size())) {
        log_once("%s: levels/%s: expected a place named 1 to %d", kDescription, place->getName().c_str(),
                 static_cast<int>(_levels.size()));
        continue;
      }
      // The k-th entry of the list in file order, whatever its number.
      auto panel = LevelColumn::create(_levels[static_cast<std::size_t>(k - 1)], this);
      if (!panel)
        continue;
      panel->setName(place->getName());
      panel->setPosition(place->getPosition());
      panels.push_back(panel);
    }
    holder->removeAllChildren();
    for (const auto& panel : panels)
      holder->addChild(panel);
  }
  setDisapparanceOnBackButton();
  runEvent("show");
  return true;
}

int SurvivalLayer::getPrice(int number) const
{
  for (const Level& level : _levels)
    if (level.number == number)
      return level.price;
  return -1;
}

bool SurvivalLayer::payForPlay(int number)
{
  // Leaving the parent may release the last reference to the list; this one keeps it alive until
  // the method returns.
  eng::IntrusivePtr<SurvivalLayer> keep(this);
  const ScoreCounter& score = ScoreCounter::shared();
  const int price = getPrice(number);
  if (getParent())
    removeFromParent();
  // This only compares, no gold is taken. With a price of 100 and 80 gold held, the tutorial gets
  // the first say, and the shop page "1,1" opens only when dispatch() returns false.
  if (score.getMoney(Counter::gold) < price) {
    if (!TutorialManager::shared().dispatch("lab_haventgold"))
      openShop("1,1");
    return false;
  }
  // The battle charges the level's own fuel, or gold when it costs no fuel: that is checked here too, so
  // that its start never drives a counter below 0.
  const LevelParams& params = LevelParams::shared();
  // A level costing 5 fuel with 3 held is refused here; one with fuel 0 skips this test and is
  // measured in gold below.
  const int fuel = params.getFuel(number, false);
  if (fuel > 0 && score.getMoney(Counter::fuel) < fuel) {
    if (!TutorialManager::shared().dispatch("map_haventfuel"))
      openShop("1,2");
    return false;
  }
  // The list's price and the level's own gold are separate amounts: with a price of 50, a level
  // gold of 80 and 60 held, the first test passes and this one refuses.
  if (fuel <= 0 && score.getMoney(Counter::gold) < params.getGold(number, false)) {
    openShop("1,1");
    return false;
  }
  return true;
}

bool SurvivalLayer::play(int number)
{
  // payForPlay() closes the list before it checks anything, so the list is gone even when this
  // returns false.
  if (!payForPlay(number))
    return false;
  auto loading = LoadLevelScene::create(number, GameMode::survival);
  if (!loading)
    return false;
  eng::Director::getInstance().pushScene(loading);
  return true;
}

MenuCallback SurvivalLayer::get_callback_by_description(const std::string& name)
{
  // The description's event of that name when it has one (looked up when tapped), else the standard
  // names, so that a list without a "close" event still closes.
  MenuCallback fallback = LayerExt::get_callback_by_description(name);
  return [this, name, fallback](eng::Ref* sender) {
    // The global table opens first, and the tap then still goes on to the description's event or
    // the standard callback of that name.
    if (name == "show_score")
      openScores(std::string());
    if (runEvent(name))
      return;
    if (fallback)
      fallback(sender);
  };
}

// ---- a panel --------------------------------------------------------------------------------------

eng::IntrusivePtr<LevelColumn> LevelColumn::create(const SurvivalLayer::Level& level, SurvivalLayer* screen)
{
  auto column = eng::make<LevelColumn>();
  if (!column->init(level, screen))
    return nullptr;
  return column;
}

bool LevelColumn::init(const SurvivalLayer::Level& level, SurvivalLayer* screen)
{
  if (!NodeExt::init())
    return false;
  if (!eng::FileUtils::getInstance().isFileExist(SurvivalLayer::kPanelFile)) {
    log_once("%s: missing; the survival list has no panels", SurvivalLayer::kPanelFile);
    return false;
  }
  _level = level;
  _screen = screen;
  const std::map<std::string, std::string> values = {
      {"lives_count", toStr(level.lives)},
      {"level_count", toStr(level.number)},
      {"level_count_plus_one", toStr(level.number + 1)},
      {"level_price", toStr(level.price)},
      {"level_type", "play"},
      {"level_score", toStr(Leaderboard::getScoreLevel(level.number))}};
  // The panel's values are macros only for the time of the load. The earlier ones are copied
  // first, so that the loop after it can give a name its old text back, or erase it when it did
  // not exist before.
  const macros::Map before = macros::all();
  for (const auto& [name, text] : values)
    macros::set(name, text);
  NodeExt::load(SurvivalLayer::kPanelFile);
  for (const auto& [name, text] : values) {
    const auto it = before.find(name);
    if (it != before.end())
      macros::set(name, it->second);
    else
      macros::erase(name);
  }
  // Borrowed from the loaded children, not owned; null when the panel has no node of that name.
  _score = getChildByName("score");
  return true;
}

MenuCallback LevelColumn::get_callback_by_description(const std::string& name)
{
  if (name == "play")
    return [this](eng::Ref*) {
      // The list closes (and may be freed) inside this call: both stay alive until it returns.
      eng::IntrusivePtr<LevelColumn> self(this);
      if (!_screen)
        return;
      eng::IntrusivePtr<SurvivalLayer> screen(_screen);
      screen->play(_level.number);
    };
  // Passes this level's own number, unlike "show_score" on the list, which asks for the global
  // table.
  if (name == "show_scores")
    return [this](eng::Ref*) { openScores(toStr(_level.number)); };
  return nullptr;
}
