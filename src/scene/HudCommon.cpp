// @file HudCommon: shared look-and-feel helpers of the battle screen.
#include "scene/HudCommon.h"

#include "engine/core/FileUtils.h"
#include "foundation/Config.h"
#include "foundation/ImageManager.h"

namespace hud {

// Supplies the battle screen with picture names, sprites and captions, falling back when a file is
// missing. Picture names are relative to folder(), and callers join the two by plain
// concatenation, so a configured folder has to end with a slash.
std::string folder()
{
  return Config::shared().get("resourceGameSceneFolder", "images/gamescene/");
}

eng::IntrusivePtr<eng::Label> label(const std::string& text, float size, eng::Color3B colour)
{
  eng::IntrusivePtr<eng::Label> l;
  if (eng::FileUtils::getInstance().isFileExist(kFontStroke))
    l = eng::Label::createWithTTF(text, kFontStroke, size);
  else
    l = eng::Label::createWithBMFont(kFontFallback, text);
  if (!l)
    l = eng::Label::createWithSystemFont(text, "Arial", size);
  // The colour parameter carries no alpha, so the text is made fully opaque here.
  l->setTextColor({colour.r, colour.g, colour.b, 255});
  l->enableOutline({40, 24, 8, 255}, 2);
  return l;
}

eng::IntrusivePtr<eng::Sprite> sprite(const std::string& name)
{
  if (auto s = ImageManager::shared().sprite(name))
    return s;
  return eng::Sprite::create();
}

namespace pictures {

// The look is a plain suffix: "hero1" with look 2 gives "hero1_2.png".
std::string heroPortrait(const std::string& heroName, int look)
{
  return heroName + "_" + std::to_string(look) + ".png";
}

std::vector<std::string> all(int heroes)
{
  // This list is kept by hand: a new constant is missing from the result until it is added here.
  std::vector<std::string> out = {
      kShopButton,     kPause,         kDesant,        kDesantReady, kDesantFull, kAirstrike,
      kAirstrikeReady, kAirstrikeFull, kSpeedNormal,   kSpeedFast,   kLives,      kGearsIcon,
      kWaves,          kHeroTimer,     kHeroTimerBack, kLock,        kWaveSky,    kWaveGround,
      kWaveArrow,      kWaveFill,      kConfirm,       kDig,         kRound,      kSell,
      kUpgrade,        kGold,          kStar,          kStarOff,     kParchment,  kPanel};
  // Two heroes add six names, "hero1_1.png" to "hero2_3.png"; zero adds none.
  for (int hero = 1; hero <= heroes; ++hero)
    for (int look = 1; look <= 3; ++look)
      out.push_back(heroPortrait("hero" + std::to_string(hero), look));
  return out;
}

} // namespace pictures

} // namespace hud
