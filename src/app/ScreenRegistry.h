// @file registerScreenOpeners(): the one place that tells the screen-opener registry which screens exist.
#pragma once

/// Books every screen the game can open by name ("laboratory", "shop", "herotrial", …). A screen that is
/// not booked here answers "not available" to whoever asks for it; adding a screen is one line here.
void registerScreenOpeners();
