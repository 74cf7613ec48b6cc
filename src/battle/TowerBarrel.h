// @file TowerBarrel: a tower's part that turns toward the tower's current target by itself (the mortar's
// tube), smoothly and whatever the tower's few facing angles are. It only looks: the battle never reads it.
#pragma once

#include "engine/core/Sprite.h"

class Unit;

class TowerBarrel : public eng::Sprite {
public:
  /// How fast the part turns, degrees per second of battle time.
  static constexpr float kTurnSpeed = 240.0f;

  static eng::IntrusivePtr<TowerBarrel> create();

  void onEnter() override;
  void onExit() override;
  /// Turns toward the owner's first target by at most kTurnSpeed × dt; holds its aim while there is none.
  void update(float dt) override;

  /// The rotation that points the part from `from` at `to` (clockwise degrees from the right, in [0, 360)).
  static float aimAt(const eng::Vec2& from, const eng::Vec2& to);

private:
  /// The tower the part belongs to: the nearest unit among its ancestors.
  Unit* owner() const;
};
