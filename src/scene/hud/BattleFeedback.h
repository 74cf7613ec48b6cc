// @file BattleFeedback: what the battle shows besides the units themselves: a hit flashes its creep, a tower
// rises with a puff, machines blow up, creeps vanish in steam, gears fly to the counter on a kill, prices
// float up, and the screen shakes for the air strike and the bosses.
#pragma once

#include "engine/core/Types.h"

class GameGS;
class Unit;

namespace battlefeedback {

/// Creeps at or above this catalogue health are bosses: their fall shakes the screen.
inline constexpr float kBossHealth = 2000;
/// The action tag of a hit flash on a unit's picture.
inline constexpr int kFlashTag = 7301;
/// The name of the flying gears and of the floating prices (scripts and tests look for them).
inline constexpr const char* kFlyingGears = "flying_gears";
inline constexpr const char* kFloatingPrice = "floating_price";

/// A new unit on the board: towers rise with a puff; everything that can be hurt flashes when hit.
void onCreateUnit(GameGS& screen, Unit* unit);
/// A unit fell: gears fly from a creep to the counter; a boss shakes the screen.
void onDeathUnit(GameGS& screen, Unit* unit);
/// The hit flash alone (also for tests).
void flash(Unit* unit);

void explosion(GameGS& screen, const eng::Vec2& mapPoint);
void cloud(GameGS& screen, const eng::Vec2& mapPoint);
/// "-N" rising from a map point (a price paid) or "+N" (a refund).
void floatingPrice(GameGS& screen, int amount, const eng::Vec2& mapPoint);

} // namespace battlefeedback
