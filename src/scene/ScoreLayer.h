// @file ScoreLayer: the currency bar of the map, the shops and the battle's windows — gold, fuel with the
// time to the next refill, stars and tickets, and a shop button.
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "framework/NodeExt.h"

#include <map>
#include <string>

class ScoreLayer : public eng::Node, public NodeExt {
public:
  /// The name under which the screens put the bar on their scene.
  static constexpr const char* kName = "scorelayer";
  static constexpr int kZOrder = 999;

  ~ScoreLayer() override;
  /// The description by "useFuel": "ini/scorelayer_fuel.xml" with fuel, "ini/scorelayer.xml" without.
  static std::string defaultDescription();
  static eng::IntrusivePtr<ScoreLayer> create(const std::string& description = defaultDescription());
  bool initWith(const std::string& description);
  eng::Node* as_node_pointer() override { return this; }
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  MenuCallback get_callback_by_description(const std::string& name) override;
  /// "useaction": counts changes up or down instead of setting them at once.
  bool setProperty(const std::string& name, const std::string& value) override;

  /// The label of a counter (Counter::gold, fuel, fuelTimer, stars, tickets), or null.
  eng::Label* getLabel(int counter) const;
  /// The refill countdown as the bar writes it: "2m 5s", "2m ", "5s", or empty for 0.
  static std::string timeText(int seconds);
  /// The shop from the bar's button: nothing when the scene already shows a shop.
  void cb_shop(eng::Ref* sender);

  /// Puts a bar on the running scene unless it already has one; answers the bar (null without a scene).
  static ScoreLayer* addToRunningScene();
  static void removeFromRunningScene();

private:
  void change(int counter);
  void showFuelParts();
  void setValue(eng::Label* label, int value);

  std::map<int, eng::IntrusivePtr<eng::Label>> _labels;
  eng::Node* _fuelTimeAdvanced = nullptr;
  bool _observing = false;
  bool _useAction = false;
  bool _useFuel = true;
};
