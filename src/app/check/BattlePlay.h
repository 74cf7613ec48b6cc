// @file The content check's stand-in for the battle screen and its short battle on each level.
#pragma once

#include "battle/GameBoard.h"
#include "battle/HeadlessBattleView.h"

namespace check {

/// The battle screen stand-in: the game's headless screen, playing the player who calls each wave as
/// soon as its icon shows. It keeps the level's decorations as the reader gave them, so a bad value is
/// reported once, by the reader, against its element.
class CheckView : public HeadlessBattleView {
public:
  CheckView() { setCallWaves(true); }
};

/// Battle time each level mode is played for.
inline constexpr float kPlaySeconds = 90;

/// A short battle: the playable towers on the open places, every wave called at once. Faults that only
/// show while units spawn, shoot and die are logged here.
void playShortBattle(GameBoard& board, CheckView& view);

} // namespace check
