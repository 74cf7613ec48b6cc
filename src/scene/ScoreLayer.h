// @file ScoreLayer: the currency bar of the battle's windows (gold, fuel, tickets), fed by the counters.
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "framework/NodeExt.h"

#include <map>
#include <string>

class ScoreLayer : public eng::Node, public NodeExt {
public:
  /// The name under which the windows put the bar on the running scene.
  static constexpr const char* kName = "scorelayer";
  static constexpr int kZOrder = 999;

  ~ScoreLayer() override;
  static eng::IntrusivePtr<ScoreLayer> create(const std::string& description = "ini/scorelayer.xml");
  bool initWith(const std::string& description);
  eng::Node* as_node_pointer() override { return this; }
  void onEnter() override;
  void onExit() override;
  MenuCallback get_callback_by_description(const std::string& name) override;

  /// The label of a counter (Counter::gold, fuel, tickets), or null when the description has none.
  eng::Label* getLabel(int counter) const;

  /// Puts a bar on the running scene unless it already has one; answers the bar (null without a scene).
  static ScoreLayer* addToRunningScene();
  static void removeFromRunningScene();

private:
  void refresh(int counter);

  std::map<int, eng::IntrusivePtr<eng::Label>> _labels;
  bool _observing = false;
};
