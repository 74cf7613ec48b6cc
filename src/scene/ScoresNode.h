// @file ScoresNode: the battle counters in the top-left corner (lives, gears, wave, survival score).
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"
#include "framework/NodeExt.h"

#include <map>
#include <string>

/// Fills a wave counter format from a description: only the first two "%d" take the numbers and "%%"
/// gives "%"; everything else is copied as it stands, so a format can never read what it was not given.
std::string formatWaves(const std::string& format, int index, int count);

class ScoresNode : public eng::Node, public NodeExt {
public:
  ScoresNode();
  ~ScoresNode() override;
  static eng::IntrusivePtr<ScoresNode> create();
  bool init() override;
  eng::Node* as_node_pointer() override { return this; }

  void updateWaves();
  void updateSurvivalScore(int score);
  void setVisibleSurvivalScore(bool visible);
  void on_change_money(int);
  void on_change_lifes(int);

  eng::Label* getHealthLabel() const { return _health.get(); }
  eng::Label* getGoldLabel() const { return _gold.get(); }
  eng::Label* getWavesLabel() const { return _waves.get(); }

private:
  eng::IntrusivePtr<eng::Label> findLabel(const std::string& param, const std::string& def);
  eng::IntrusivePtr<eng::Label> makeLabel(const std::string& name, const eng::Vec2& position);

  eng::IntrusivePtr<eng::Label> _health, _gold, _waves, _survivalScore;
  eng::IntrusivePtr<eng::Sprite> _healthIcon, _wavesIcon;
  std::map<int, int> _lastShown;
  bool _useInfinityIcon = true;
};
