// @file HudCommon: the few look-and-feel helpers every battle screen part shares.
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"

#include <string>
#include <vector>

namespace hud {
/// The outlined font of counters and captions (a bitmap font is the fallback when it is missing).
inline const std::string kFontStroke = "fonts/DejaVuSans-Bold.ttf";
inline const std::string kFontFallback = "fonts/font.fnt";

/// The configuration folder of the battle's pictures ("resourceGameSceneFolder").
std::string folder();
/// An outlined caption in the battle's font.
eng::IntrusivePtr<eng::Label> label(const std::string& text, float size,
                                    eng::Color3B colour = {255, 240, 200});
/// A sprite of a picture or atlas frame; an empty sprite (never null) when it is missing.
eng::IntrusivePtr<eng::Sprite> sprite(const std::string& name);
/// The pictures of the battle's folder the screen parts show by name. The code uses these names and
/// the content check looks every one up, so a renamed or missing picture cannot slip past it.
namespace pictures {
inline constexpr const char* kShopButton = "button_shop.png";
inline constexpr const char* kPause = "icon_pause.png";
inline constexpr const char* kDesant = "button_desant_2.png";
inline constexpr const char* kDesantReady = "button_desant_2_1.png";
inline constexpr const char* kDesantFull = "button_desant_2_3.png";
inline constexpr const char* kAirstrike = "button_desant_1.png";
inline constexpr const char* kAirstrikeReady = "button_desant_1_1.png";
inline constexpr const char* kAirstrikeFull = "button_desant_1_3.png";
inline constexpr const char* kSpeedNormal = "speed_button_x1.png";
inline constexpr const char* kSpeedFast = "speed_button_x2.png";
inline constexpr const char* kLives = "icon_lifes.png";
inline constexpr const char* kGearsIcon = "icon_gold1.png";
inline constexpr const char* kWaves = "icon_wave1.png";
inline constexpr const char* kHeroTimer = "hero_progressbar1.png";
inline constexpr const char* kHeroTimerBack = "hero_progressbar2.png";
inline constexpr const char* kLock = "menucreatetower/menu_lock2.png";
inline constexpr const char* kWaveSky = "wave_direction0.png";
inline constexpr const char* kWaveGround = "wave_direction1.png";
inline constexpr const char* kWaveArrow = "wave_direction2.png";
inline constexpr const char* kWaveFill = "wave_direction3.png";
inline constexpr const char* kConfirm = "button_confirm.png";
inline constexpr const char* kDig = "button_dig.png";
inline constexpr const char* kRound = "button_round.png";
inline constexpr const char* kSell = "button_sell.png";
inline constexpr const char* kUpgrade = "button_upgrade.png";
inline constexpr const char* kGold = "icon_gold.png";
inline constexpr const char* kStar = "icon_star.png";
inline constexpr const char* kStarOff = "icon_star_off.png";
inline constexpr const char* kParchment = "panel_parchment.png";
inline constexpr const char* kPanel = "panel_small.png";
/// A hero's portrait in its three looks (1 disabled, 2 normal, 3 selected).
std::string heroPortrait(const std::string& heroName, int look);
/// Every name above, folder-relative; with each hero's portraits for heroes 1 to `heroes`.
std::vector<std::string> all(int heroes);
} // namespace pictures
} // namespace hud
