// @file SurvivalLayer: the list of survival levels, one panel (LevelColumn) each with its lives, price and
// best score, and the entry into a survival battle.
#pragma once

#include "engine/core/Node.h"
#include "framework/LayerExt.h"

#include <string>
#include <vector>

class SurvivalLayer : public LayerExt {
public:
  static constexpr const char* kLevelsFile = "ini/survival/levels.xml";
  static constexpr const char* kDescription = "ini/survival/base_ui.xml";
  static constexpr const char* kPanelFile = "ini/survival/level_panel_ui.xml";

  struct Level {
    int number = 0; ///< the level index the battle loads
    int lives = 0;
    int price = 0; ///< gold the player must hold to enter
  };

  /// The screen opener "survival".
  static bool open(const std::string& argument);
  static eng::IntrusivePtr<SurvivalLayer> create();
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& name) override;

  /// The entries of the list file in order; empty (and logged) without an element "levels".
  static std::vector<Level> readLevels(const std::string& path = kLevelsFile);
  const std::vector<Level>& getLevels() const { return _levels; }
  /// The price of the first entry with that number; -1 when there is none.
  int getPrice(int number) const;
  /// Closes the list whatever follows; true when the player holds the list's price and the level's own
  /// fuel or gold, otherwise the shop is offered.
  bool payForPlay(int number);
  /// Enters the survival battle of that level when it can be paid.
  bool play(int number);

private:
  std::vector<Level> _levels;
};

class LevelColumn : public eng::Node, public NodeExt {
public:
  static eng::IntrusivePtr<LevelColumn> create(const SurvivalLayer::Level& level, SurvivalLayer* screen);
  eng::Node* as_node_pointer() override { return this; }
  bool init(const SurvivalLayer::Level& level, SurvivalLayer* screen);
  MenuCallback get_callback_by_description(const std::string& name) override;

  const SurvivalLayer::Level& getLevel() const { return _level; }
  eng::Node* getScoreNode() const { return _score; }

private:
  SurvivalLayer::Level _level;
  // Not owning: the screen holds its panels, and a panel holding the screen would keep both alive.
  SurvivalLayer* _screen = nullptr;
  eng::Node* _score = nullptr;
};
