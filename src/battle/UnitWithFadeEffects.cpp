// @file UnitWithFadeEffects: colour reading and the pulse.
#include "battle/UnitWithFadeEffects.h"

#include "engine/core/Numbers.h"
#include "foundation/Convert.h"

#include <cmath>
#include <string_view>

eng::IntrusivePtr<UnitWithFadeEffects> UnitWithFadeEffects::create(const std::string& directory,
                                                                   const std::string& fileName)
{
  auto u = eng::make<UnitWithFadeEffects>();
  if (!u->init(directory, fileName))
    return nullptr;
  return u;
}

UnitWithFadeEffects::UnitWithFadeEffects()
{
  setCascadeColorEnabled(true);
}

bool UnitWithFadeEffects::setProperty(const std::string& name, const std::string& value)
{
  const char* defaults[] = {"FF0000", "00FFFF", "FFFF00"};
  const char* names[] = {"color_fire", "color_ice", "color_electro"};
  // Compared as a view (lengths first): every attribute of every creep passes here.
  for (int i = 0; i < 3; ++i)
    if (std::string_view(name) == names[i]) {
      _colors[i] = strToColor3B(value.empty() ? defaults[i] : value);
      return true;
    }
  return Unit::setProperty(name, value);
}

void UnitWithFadeEffects::update(float dt)
{
  UnitPtr keep(this);
  Unit::update(dt);
  const mlEffect& e = getEffect();
  // Only an element the unit is not resistant to shows.
  const bool on[3] = {e.fireTotal > 0 && e.fireResist == 1, e.iceTotal > 0 && e.iceResist == 1,
                      e.electroTotal > 0 && e.electroResist == 1};
  if (!on[0] && !on[1] && !on[2]) {
    _phase = 0;
    setColor(eng::Color3B::white());
    return;
  }
  _phase += dt;
  if (_phase >= 1) {
    _phase = std::fmod(_phase, 1.f);
    ++_turn; // several elements take turns, one pulse each
  }
  unsigned pick = _turn % 3;
  for (int i = 0; i < 3 && !on[pick]; ++i)
    pick = (pick + 1) % 3;
  float w = 2 * _phase;
  if (w > 1)
    w = 2 - w;
  const eng::Color3B c = _colors[pick];
  auto mix = [w](std::uint8_t to) {
    return static_cast<std::uint8_t>(eng::roundToLong(255 + (to - 255) * w));
  };
  setColor({mix(c.r), mix(c.g), mix(c.b)});
}
