// @file WaveCall: preview and placement of the battle's wave icons.
#include "scene/hud/WaveCall.h"

#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "scene/WaveIcon.h"

#include <algorithm>

namespace waveicon {

namespace {
constexpr float kIconHalfHeight = 40;
constexpr float kGap = 8;
} // namespace

float bottomClearance(const eng::Menu* battleMenu)
{
  float top = 0;
  if (battleMenu) {
    const float half = eng::Director::getInstance().getWinSize().height / 2;
    for (const auto& item : battleMenu->getChildren()) {
      // A button counts by its position, not its top edge: one placed at or below mid-height is
      // measured, hidden ones are not.
      if (!item->isVisible() || item->getPositionY() > half)
        continue;
      const eng::Rect box = item->getBoundingBox();
      top = std::max(top, box.origin.y + box.size.height);
    }
  }
  // Zero means no button counted. A highest button top of 100 gives 100 + 40 + 8 = 148.
  return top > 0 ? top + kIconHalfHeight + kGap : 0;
}

void prepare(WaveIcon& icon, const eng::Menu* battleMenu, const std::vector<std::string>& creepNames)
{
  // The floor of 120 covers a missing menu and low buttons: a top of 60 gives 108 and is raised to
  // 120.
  icon.setBottomClearance(std::max(120.f, bottomClearance(battleMenu)));
  icon.setPreview(creepNames);
}

} // namespace waveicon
