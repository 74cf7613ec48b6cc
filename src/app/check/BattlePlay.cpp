// @file The short battle of the content check.
#include "app/check/BattlePlay.h"

#include "battle/mlTowersInfo.h"

namespace check {

// Fills the active tower places, then advances the battle in fixed steps until it finishes or
// kPlaySeconds have passed.
void playShortBattle(GameBoard& board, CheckView& view)
{
  const auto towers = mlTowersInfo::shared().fetch_playable_tower_names();
  std::size_t next = 0;
  for (const auto& place : view.getTowerPlaces()) {
    if (towers.empty() || !place->getActive())
      continue;
    // createTower is given only a name; the place is the one selected here.
    view.setSelectedTowerPlaces(place.get());
    // Names are dealt in turn: three towers on five places give 0, 1, 2, 0, 1.
    board.createTower(towers[next++ % towers.size()]);
  }
  board.startGame();
  constexpr float kStep = 1.f / 60;
  // At 60 steps a second, 90 seconds take about 5400 updates, independent of the wall clock.
  for (float t = 0; t < kPlaySeconds && !board.isGameFinished(); t += kStep)
    board.update(kStep);
}

} // namespace check
