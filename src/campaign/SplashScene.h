// @file SplashScene: the first scene, shown for the duration of its "delay" action, then the title.
#pragma once

#include "engine/core/Node.h"
#include "framework/NodeExt.h"

class SplashScene : public eng::Scene, public NodeExt {
public:
  static constexpr const char* kDescription = "splash/splash.xml";

  static eng::IntrusivePtr<SplashScene> create();
  bool init() override;
  eng::Node* as_node_pointer() override { return this; }
  /// The seconds before the title replaces the splash; negative when the splash stays.
  float getDelay() const { return _delay; }

private:
  float _delay = -1;
};
