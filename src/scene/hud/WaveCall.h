// @file WaveCall: readies a wave icon for the battle screen: what the wave brings, and room kept clear
// for the buttons along the bottom edge.
#pragma once

#include <string>
#include <vector>

namespace eng {
class Menu;
}
class WaveIcon;

namespace waveicon {

/// The height above the bottom edge that the wave icons keep clear: the tops of the visible buttons of
/// the battle menu in the lower half of the screen, plus the icon's own half height.
float bottomClearance(const eng::Menu* battleMenu);

/// Preview of the creeps (one name per creep) and the bottom clearance from the battle menu.
void prepare(WaveIcon& icon, const eng::Menu* battleMenu, const std::vector<std::string>& creepNames);

} // namespace waveicon
