// @file SceneData: the reset of the process-wide data of the battle screen and the layers below it.
#pragma once

/// Forgets the hint list (read again at its next use) and an open or pending hint, lets the range circle
/// go, then everything resetGameData() forgets.
void resetSceneData();
