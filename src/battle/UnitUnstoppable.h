// @file UnitUnstoppable: a summoned unit that keeps walking its route while it fights.
#pragma once

#include "battle/Unit.h"

class UnitUnstoppable : public Unit {
public:
  static eng::IntrusivePtr<UnitUnstoppable> create(const std::string& directory, const std::string& fileName);

  void update(float dt) override;
  void on_move() override;
  void move_update(float dt) override {}
  void on_movefinish() override;
  void moveByRoute(const std::vector<eng::Vec2>& points) override;
  bool isWalking() const { return _walking; }

private:
  bool _walking = false;
};
