// @file TowerPlace: a map spot a tower can stand on once it is dug open; TowerPlaseDef describes one.
#pragma once

#include "engine/core/Sprite.h"
#include "engine/core/Types.h"

#include <string>
#include <vector>

/// A place as the level file gives it (the name is spelled so in stored descriptions and callers).
struct TowerPlaseDef {
  eng::Vec2 position;
  bool active = false;
};

class TowerPlace : public eng::Sprite {
public:
  static eng::IntrusivePtr<TowerPlace> create(const TowerPlaseDef& def);
  /// The pictures of the battle's folder a place shows (the closed place, the frames of the open one's
  /// loop), folder-relative; what the content check looks up.
  static std::vector<std::string> pictureNames();

  bool init(const TowerPlaseDef& def);
  /// Plain distance to `point` comes out in `distance`; the hit test uses the elliptic distance (the
  /// vertical difference counts "isometricValue" times) and reaches 50.
  bool checkClick(const eng::Vec2& point, float& distance) const;
  void changeView();
  /// Always makes the place active (a second call restarts its animation instead of adding one).
  void setActive();
  bool getActive() const { return _active; }
  unsigned getCost() const { return _cost; }
  void setCost(unsigned cost) { _cost = cost; }
  void selected() {}
  void unselected() {}
  /// The frame name the place shows now (the first frame of the animation when active).
  const std::string& getViewFrame() const { return _viewFrame; }

  TowerPlaseDef getDef() const { return {getPosition(), _active}; }

private:
  bool _active = false;
  unsigned _cost = 0;
  std::string _viewFrame;
};
