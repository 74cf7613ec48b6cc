// @file BattleKeys: the desktop keyboard in battle. Space calls the next wave, P pauses (as Escape does),
// F switches the speed-up, 1 to 5 choose a tower in an open build menu (the same number again builds it).
#pragma once

#include "engine/core/EventDispatcher.h"

class GameGS;

namespace battlekeys {

/// True when the key did something on the screen.
bool handle(GameGS& screen, eng::KeyCode key);

} // namespace battlekeys
