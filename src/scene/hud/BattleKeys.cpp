// @file BattleKeys: the battle's keyboard shortcuts, each the same as a tap on its button.
#include "scene/hud/BattleKeys.h"

#include "scene/GameGS.h"
#include "scene/TowerMenus.h"
#include "scene/WaveIcon.h"

#include <cctype>
#include <string>
#include <vector>

namespace battlekeys {

namespace {
/// The backends give printable keys as their lower-case character.
bool is(eng::KeyCode key, char c)
{
  return static_cast<int>(key) == static_cast<int>(c) ||
         static_cast<int>(key) == std::toupper(static_cast<unsigned char>(c));
}
} // namespace

bool handle(GameGS& screen, eng::KeyCode key)
{
  if (screen.isGameFinishedShown() || !screen.getEnabled() || screen.getTouchMode() == TouchMode::Disabled)
    return false;
  if (is(key, ' ')) {
    // As a tap on the icon: only one the player can see.
    for (const auto& icon : std::vector(screen.getWaveIcons()))
      if (icon->isVisible()) {
        icon->on_click(nullptr);
        return true;
      }
    return false;
  }
  if (is(key, 'p')) {
    screen.menuPause(nullptr);
    return true;
  }
  if (is(key, 'f')) {
    screen.menuFastModeEnabled(nullptr, !screen.isFastMode());
    return true;
  }
  const int k = static_cast<int>(key);
  if (k >= '1' && k <= '5') {
    MenuCreateTower* menu = screen.getMenuCreateTower();
    if (!menu || !menu->isOpen())
      return false;
    const std::vector<std::string> names = menu->towerNames();
    const std::size_t i = static_cast<std::size_t>(k - '1');
    if (i >= names.size())
      return false;
    menu->tap(names[i]);
    return true;
  }
  return false;
}

} // namespace battlekeys
