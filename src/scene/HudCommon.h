// @file HudCommon: the few look-and-feel helpers every battle screen part shares.
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"

#include <string>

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
} // namespace hud
