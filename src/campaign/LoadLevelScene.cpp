// @file LoadLevelScene: preloading the level's pictures, building the battle and returning to the map.
#include "campaign/LoadLevelScene.h"

#include "battle/mlUnitInfo.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "foundation/Convert.h"
#include "foundation/ImageManager.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/LayerLoader.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "progress/LevelFile.h"
#include "scene/GameGS.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

LoadLevelScene* gInstance = nullptr;

eng::IntrusivePtr<eng::Scene> createBattle(int levelIndex, GameMode mode, const LevelFile& level)
{
  eng::IntrusivePtr<SmartScene> scene = GameGS::createScene();
  auto* battle = scene ? dynamic_cast<GameGS*>(scene->getMainLayer()) : nullptr;
  if (!battle)
    return nullptr;
  battle->getGameBoard().loadLevel(levelIndex, mode, level);
  return scene;
}

LoadLevelScene::BattleFactory& battleFactory()
{
  static LoadLevelScene::BattleFactory factory = createBattle;
  return factory;
}

void writeStat(eng::Node* tip, const std::string& path, float value)
{
  auto* label = dynamic_cast<eng::Label*>(getNodeByPath(tip, path));
  if (label)
    label->setString(toStr(static_cast<int>(std::lround(value))));
}

} // namespace

LoadLevelScene::LoadLevelScene()
{
  gInstance = this;
}

LoadLevelScene::~LoadLevelScene()
{
  if (gInstance == this)
    gInstance = nullptr;
}

eng::IntrusivePtr<LoadLevelScene> LoadLevelScene::create(int levelIndex, GameMode mode)
{
  auto scene = eng::make<LoadLevelScene>();
  if (!scene->init(levelIndex, mode))
    return nullptr;
  return scene;
}

LoadLevelScene* LoadLevelScene::getInstance()
{
  return gInstance;
}

void LoadLevelScene::setBattleFactory(BattleFactory factory)
{
  battleFactory() = factory ? std::move(factory) : BattleFactory(createBattle);
}

bool LoadLevelScene::hasBattleFactory()
{
  return static_cast<bool>(battleFactory());
}

bool LoadLevelScene::init(int levelIndex, GameMode mode)
{
  if (!NodeExt::init())
    return false;
  setName("LoadLevelScene");
  _levelIndex = levelIndex;
  _mode = mode;
  NodeExt::load(kDescription);
  showTip();
  runEvent("appearance");
  _level = readLevelFile(levelIndex);
  _unitNames = _level.unitNames(mode);

  auto loader = LayerLoader::create({}, [this] { onLoadingFinished(); });
  loader->setMinimumDuration(getParamCollection().get<float>("minloading_duration", -1.0f));
  const Atlases atlases = atlasesToPreload(_unitNames, UserData::shared().hero_getSelected());
  loader->addPlists(atlases);
  for (const auto& atlas : atlases)
    ImageManager::shared().addUnloadPlist(atlas.first);
  addChild(loader, 999, kLoaderTag);
  loader->start();
  loader->loadCurrentTexture();
  return true;
}

bool LoadLevelScene::loadXmlEntity(const std::string& tag, const pugi::xml_node& element)
{
  if (tag != "resources")
    return NodeExt::loadXmlEntity(tag, element);
  for (pugi::xml_node group : element.children()) {
    if (group.type() != pugi::node_element)
      continue;
    const std::string name = group.attribute("name").as_string();
    if (name.empty()) {
      eng::log("%s: %s: expected a group with the attribute \"name\"", kDescription,
               xmlLoader::elementPath(group).c_str());
      continue;
    }
    Atlases& atlases = _resourceGroups[name];
    for (pugi::xml_node atlas : group.children()) {
      if (atlas.type() != pugi::node_element)
        continue;
      const std::string path = atlas.attribute("path").as_string();
      if (path.empty()) {
        eng::log("%s: %s: expected an atlas with the attribute \"path\"", kDescription,
                 xmlLoader::elementPath(atlas).c_str());
        continue;
      }
      atlases.emplace_back(path, atlas.attribute("name").as_string());
    }
  }
  return true;
}

void LoadLevelScene::showTip()
{
  eng::Node* content = getChildByName("content");
  if (!content || content->getChildren().empty())
    return;
  const auto& tips = content->getChildren();
  // A generator of its own: the game's random sequence (seeded runs, replays) must not depend on which
  // tip the loading screen showed.
  static unsigned shown = 0;
  std::minstd_rand pick(static_cast<unsigned>(_levelIndex) * 7919u + ++shown);
  eng::Node* tip = tips[static_cast<std::size_t>(pick()) % tips.size()].get();
  tip->setVisible(true);
  // A hint without figures names no hero: nothing to look up.
  if (!tip->getChildByName("stats"))
    return;
  const mlUnitInfo::Info& info = mlUnitInfo::shared().info("hero/" + tip->getName());
  writeStat(tip, "stats/atk/value", info.damage);
  writeStat(tip, "stats/arm/value", info.armor);
  writeStat(tip, "stats/vlc/value", info.velocity);
  writeStat(tip, "stats/hlt/value", info.health);
}

std::set<std::string> LoadLevelScene::unitsOfLevel(int levelIndex, GameMode mode)
{
  // The creeps the battle's waves will spawn, wave defaults and repeated waves included: an atlas left out
  // here is a creep drawn without its pictures.
  return readLevelFile(levelIndex).unitNames(mode);
}

LoadLevelScene::Atlases LoadLevelScene::atlasesToPreload(const std::set<std::string>& units,
                                                         const std::vector<unsigned>& heroes) const
{
  Atlases result;
  std::set<std::string> seen;
  auto addGroup = [&](const std::string& group) {
    const auto it = _resourceGroups.find(group);
    if (it == _resourceGroups.end())
      return;
    for (const auto& atlas : it->second)
      if (seen.insert(atlas.first).second)
        result.push_back(atlas);
  };
  for (const std::string& unit : units)
    addGroup(unit);
  addGroup("game");
  for (unsigned hero : heroes)
    addGroup("hero" + toStr(hero + 1));
  return result;
}

void LoadLevelScene::loadInGameResources(const std::string& groupName)
{
  const auto it = _resourceGroups.find(groupName);
  if (it == _resourceGroups.end())
    return;
  // The group's name is the loader's texture key; the atlas itself names its picture.
  for (const auto& atlas : it->second) {
    ImageManager::shared().load_plist(atlas.first);
    ImageManager::shared().addUnloadPlist(atlas.first);
  }
}

void LoadLevelScene::onLoadingFinished()
{
  if (_battlePushed)
    return;
  auto& factory = battleFactory();
  eng::IntrusivePtr<eng::Scene> battle = factory ? factory(_levelIndex, _mode, _level) : nullptr;
  _level = {};
  if (!battle) {
    // Without a battle the player would be stuck on the loading screen: back to the map instead.
    eng::log("LoadLevelScene: level %d: the battle scene could not be created", _levelIndex);
    _battlePushed = true;
    eng::Director::getInstance().popScene();
    return;
  }
  eng::Director::getInstance().pushScene(battle);
  _battlePushed = true;
  if (eng::Node* loader = getChildByTag(kLoaderTag))
    loader->setVisible(false);
}

void LoadLevelScene::onEnter()
{
  eng::Scene::onEnter();
  if (!_battlePushed || _leaving)
    return;
  removeChildByTag(kLoaderTag);
  _leaving = true;
  runAction(eng::Sequence::createWith(eng::DelayTime::create(kReturnDelay), eng::CallFunc::create([this] {
                                        if (eng::Director::getInstance().getRunningScene() == this)
                                          eng::Director::getInstance().popScene();
                                      })));
}
