// @file Targeting: who may target whom, the elliptic range, the per-frame target assignment (literal and
// through a spatial grid, with identical results) and area damage.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

#include <vector>

class Unit;
class BattleView;
using UnitPtr = eng::IntrusivePtr<Unit>;

/// The configuration values the checks read, taken once per frame rather than once per pair.
struct TargetingMetrics {
  /// "isometricValue": vertical distances count k times.
  float isometric = 1;
  /// "levelMapSize": targets must stand 30 inside it.
  eng::Size mapSize{1024, 768};
  static TargetingMetrics fromConfig();
  /// The values of the current frame (set by the target assignment; read from the configuration before
  /// the first one): cheap enough for checks made per pair of units.
  static const TargetingMetrics& current();
  static void setCurrent(const TargetingMetrics& m);
  /// Forgets the current metrics: the next current() reads the configuration again.
  static void resetCurrent();
};

/// sqrt((|a.y − b.y| × k)² + (a.x − b.x)²).
float ellipticDistance(const eng::Vec2& a, const eng::Vec2& b, float k);

bool checkTargetByArea(const Unit* target, const TargetingMetrics& m);
bool checkTargetByUnitType(const Unit* target, const Unit* attacker);
bool checkTargetByUnitLayer(const Unit* target, const Unit* attacker);
bool checkTargetByRadius(const Unit* target, const eng::Vec2& point, float radius, const TargetingMetrics& m);
/// The angle between the attacker's facing and the target, measured round the circle.
bool checkTargetBySector(const Unit* target, const Unit* attacker);
bool checkAvailableTarget(const Unit* target, const Unit* attacker, const TargetingMetrics& m);

/// Every unit of the list (any type or health) within the elliptic radius of the point, in list order.
void getTargetsByRadius(std::vector<UnitPtr>& out, const std::vector<UnitPtr>& units, const eng::Vec2& point,
                        float radius, const TargetingMetrics& m);

/// The per-frame target assignment, as written: every attacker walks the whole list once (it stops when
/// its list is full). Kept as the reference the grid version is checked against.
void refreshTargetsLiteral(const std::vector<UnitPtr>& units, const TargetingMetrics& m);
/// The same assignment with candidates found through a uniform grid per unit type, rebuilt per call.
/// Same targets in the same order as the literal walk.
void refreshTargetsForTowers(const std::vector<UnitPtr>& units, const TargetingMetrics& m);

/// Every unit that passes the type, layer, range and sector checks against the attacker takes one hit.
void applyDamageBySector(Unit* attacker, const std::vector<UnitPtr>& units, const TargetingMetrics& m,
                         BattleView* view);
