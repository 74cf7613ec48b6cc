// @file LoadLevelScene: the scene between the map and a battle that preloads the level's pictures, builds
// the battle and, once the battle is closed, leaves for the map.
#pragma once

#include "battle/BattleTypes.h"
#include "engine/core/Node.h"
#include "framework/NodeExt.h"
#include "progress/LevelFile.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

class LoadLevelScene : public eng::Scene, public NodeExt {
public:
  static constexpr const char* kDescription = "ini/gamescene/loading.xml";
  static constexpr int kLoaderTag = 291;
  static constexpr float kReturnDelay = 2.0f;

  using Atlases = std::vector<std::pair<std::string, std::string>>; // (path, name)
  /// Builds the battle scene with the level loaded into its board; null when it could not. `level` is the
  /// level file as the loading scene read it, so that the board does not read and check it again.
  using BattleFactory =
      std::function<eng::IntrusivePtr<eng::Scene>(int levelIndex, GameMode mode, const LevelFile& level)>;

  LoadLevelScene();
  ~LoadLevelScene() override;
  static eng::IntrusivePtr<LoadLevelScene> create(int levelIndex, GameMode mode);
  bool init(int levelIndex, GameMode mode);
  eng::Node* as_node_pointer() override { return this; }

  /// The loading scene that exists now, or null.
  static LoadLevelScene* getInstance();
  /// Replaces how the battle is built (tests); an empty one restores the battle screen GameGS.
  static void setBattleFactory(BattleFactory factory);
  static bool hasBattleFactory();

  /// Loads a group's atlases now (a tower built without preloaded pictures).
  void loadInGameResources(const std::string& groupName);
  void onLoadingFinished();
  void onEnter() override;

  /// The unit names the waves of a level name, for a mode (survival and other modes read
  /// "waves_survival").
  static std::set<std::string> unitsOfLevel(int levelIndex, GameMode mode);
  /// The atlases preloaded for these units and the selected heroes (index from 0), each once.
  Atlases atlasesToPreload(const std::set<std::string>& units, const std::vector<unsigned>& heroes) const;

  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;

  int getLevelIndex() const { return _levelIndex; }
  GameMode getMode() const { return _mode; }
  bool isBattlePushed() const { return _battlePushed; }
  const std::set<std::string>& getUnitNames() const { return _unitNames; }
  const std::map<std::string, Atlases>& getResourceGroups() const { return _resourceGroups; }

private:
  void showTip();

  int _levelIndex = 0;
  GameMode _mode = GameMode::normal;
  LevelFile _level; // read once for the pictures to preload and the board; dropped once the battle is built
  std::set<std::string> _unitNames;
  std::map<std::string, Atlases> _resourceGroups;
  bool _battlePushed = false;
  bool _leaving = false;
};
