// @file EventHeroMoveTo: the level event "heromove" that sends a hero, found by node name, to a point.
#pragma once

#include "engine/core/Types.h"
#include "framework/EventBase.h"

#include <string>

class EventHeroMoveTo : public EventBase {
public:
  void execute(NodeExt* owner) override;
  /// "hero" and "target" both name the hero: "target" is taken here, before the base reads it as a path.
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  std::string _hero;
  eng::Vec2 _to;
  std::string _toText;
};
