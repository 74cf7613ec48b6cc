// @file WaveIcon: countdown of a coming wave; shown once its wait is over, it fills its ring and calls
// itself.
#include "scene/WaveIcon.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Easing.h"
#include "foundation/Geometry.h"
#include "framework/AudioEngine.h"
#include "scene/HudCommon.h"

#include <algorithm>

// Returns null when init() refuses, so a half-built icon never reaches the caller.
eng::IntrusivePtr<WaveIcon> WaveIcon::create(const eng::Vec2& mapPosition, float delay, float waveCooldown,
                                             Callback callback, UnitLayer layer)
{
  auto icon = eng::make<WaveIcon>();
  if (!icon->init(mapPosition, delay, waveCooldown, std::move(callback), layer))
    return nullptr;
  return icon;
}

bool WaveIcon::init(const eng::Vec2& mapPosition, float delay, float waveCooldown, Callback callback,
                    UnitLayer layer)
{
  _callback = std::move(callback);
  _mapPosition = mapPosition;
  _delay = delay;
  // The icon appears after the shorter of the two times: a delay of 30 and a cooldown of 10 show
  // it after 10 seconds. The ring then takes the full delay to fill, see update().
  _showAt = std::min(delay, waveCooldown);
  _elapsed = 0;
  _started = false;
  setIgnoreAnchorPointForPosition(false);
  setContentSize({});
  setAnchorPoint({0, 0});

  const std::string f = hud::folder();
  const std::string image =
      f + (layer == UnitLayer::sky ? hud::pictures::kWaveSky : hud::pictures::kWaveGround);
  _icon = mlMenuItem::create(image, image, [this](eng::Ref* sender) { on_click(sender); });
  _icon->setName("icon");
  _icon->setSound(kSoundGameWaveIcon);
  addChild(_icon);

  const eng::Size size = _icon->getContentSize();
  auto arrow = hud::sprite(f + hud::pictures::kWaveArrow);
  // The picture sits 35 to the right of an empty holder. Turning the holder swings it around the
  // icon, and its back-and-forth motion stays along the direction it points.
  _arrow = eng::Node::create();
  _arrow->addChild(arrow);
  arrow->setPosition(35, 0);
  _arrow->setPosition(_icon->getPosition());
  addChild(_arrow, -1);

  auto fill = hud::sprite(f + hud::pictures::kWaveFill);
  _ring = eng::ProgressTimer::create(fill);
  // The timer may be missing, so every later use of the ring checks for it.
  if (_ring) {
    _ring->setType(eng::ProgressTimer::Type::Radial);
    _ring->setPercentage(0);
    _ring->setPosition(_icon->getPosition());
    addChild(_ring, 1);
  }
  (void)size;

  auto pulse = [](eng::IntrusivePtr<eng::ActionInterval> a) { return eng::EaseInOut::create(a, 2.0f); };
  // The two moves of +10 and -10 cancel out, so the arrow does not drift however long it repeats.
  arrow->runAction(eng::RepeatForever::create(eng::Sequence::createWith(
      pulse(eng::MoveBy::create(0.5f, {10, 0})), pulse(eng::MoveBy::create(0.5f, {-10, 0})))));
  _icon->runAction(eng::RepeatForever::create(eng::Sequence::createWith(
      pulse(eng::ScaleTo::create(0.5f, 1.05f)), pulse(eng::ScaleTo::create(0.5f, 1.0f)))));

  setVisible(false);
  return true;
}

void WaveIcon::onEnter()
{
  eng::Menu::onEnter();
  scheduleUpdate();
}

// A screen of 1000 by 700 with bottom 0 allows x from 150 to 850 and y from 120 to 580; a bottom
// of 200 raises the lower limit to 200. Comparing with half the screen also keeps each low limit
// at or below its high one, which std::clamp requires.
eng::Vec2 WaveIcon::clampToScreen(const eng::Vec2& point, const eng::Size& screen, float bottom)
{
  // A screen narrower than the margins keeps the icon in the middle instead of inverting the limits.
  const float loX = std::min(150.f, screen.width / 2), hiX = std::max(screen.width - 150.f, screen.width / 2);
  const float loY = std::min(std::max(120.f, bottom), screen.height / 2),
              hiY = std::max(screen.height - 120.f, screen.height / 2);
  return {std::clamp(point.x, loX, hiX), std::clamp(point.y, loY, hiY)};
}

void WaveIcon::update(float dt)
{
  // Worked out anew on each update, so the icon follows its point when the map moves. Without a
  // map layer the position is taken as a screen point.
  const eng::Vec2 screenPoint = _mapLayer ? _mapLayer->convertToWorldSpace(_mapPosition) : _mapPosition;
  const eng::Size win = eng::Director::getInstance().getWinSize();
  const eng::Vec2 clamped = clampToScreen(screenPoint, win, _bottom);
  // What the clamping cut off: non-zero only when the real point lies outside the limits, and then
  // the arrow turns towards it. Otherwise the arrow keeps its last direction.
  const eng::Vec2 d = screenPoint - clamped;
  if (d.x != 0 || d.y != 0)
    _arrow->setRotation(getDirectionByVector(d));
  setPosition(clamped);
  // The preview opens towards the middle of the screen, away from the buttons along the edges.
  if (_previewNode)
    _previewNode->setPositionY(clamped.y < win.height / 2 ? 62.f : -62.f);

  // The clock runs while hidden too: otherwise an icon with nothing to wait for would never appear.
  _elapsed += dt;
  setVisible(_elapsed > _showAt);
  if (!isVisible() || _started)
    return;
  // Set once, so the countdown and the sound start on the first visible update and are not
  // restarted on later ones.
  _started = true;
  // With a delay the ring fills over that time and then calls on_click() just as a tap would.
  // Without one the ring is full at once and the wave waits for a tap.
  if (_delay > 0) {
    if (_ring)
      _ring->runAction(eng::Sequence::createWith(eng::ProgressFromTo::create(_delay, 0, 100),
                                                 eng::CallFunc::create([this] { on_click(nullptr); })));
  } else if (_ring) {
    _ring->setPercentage(100);
  }
  AudioEngine::shared().playEffect("##sound_waveicon##");
}

void WaveIcon::setActive(bool active)
{
  // Skips the rest of the wait by moving the clock up to the limit. The icon appears on the next
  // update that adds time, because the comparison there is strict. Passing false changes nothing.
  if (active)
    _elapsed = std::max(_elapsed, _showAt);
}

void WaveIcon::on_click(eng::Ref*)
{
  // A tap and the end of the countdown may meet in one frame; the wave starts once.
  if (_clicked)
    return;
  // Set before the callback, so a call that comes back here from inside it is ignored too.
  _clicked = true;
  // The callback may remove the icon from its parent; this reference keeps it alive until the call
  // returns.
  eng::IntrusivePtr<WaveIcon> keep(this);
  if (_callback)
    _callback(this, getElapsedSinceShown(), _delay);
}

void WaveIcon::setPreview(const std::vector<std::string>& creepNames)
{
  _preview.clear();
  for (const std::string& name : creepNames) {
    // Kinds keep the order of their first appearance: the names a, b, a become a twice and b once.
    auto it = std::find_if(_preview.begin(), _preview.end(), [&](const auto& p) { return p.first == name; });
    if (it == _preview.end())
      _preview.emplace_back(name, 1);
    else
      ++it->second;
  }
  if (_previewNode)
    _previewNode->removeFromParent();
  // Cleared so that an empty list leaves no preview; update() checks for null before placing it.
  _previewNode = nullptr;
  if (_preview.empty())
    return;
  constexpr std::size_t kMostKinds = 4;
  constexpr float kCell = 58;
  // Kinds after the fourth get no cell, which keeps the plate's width bounded.
  const std::size_t shown = std::min(_preview.size(), kMostKinds);
  _previewNode = eng::Node::create();
  _previewNode->setName("preview");
  const std::string f = hud::folder();
  auto plate = hud::sprite(f + hud::pictures::kPanel);
  const eng::Size ps = plate->getContentSize();
  // Three kinds give 58 * 3 + 12 = 186.
  const float width = kCell * static_cast<float>(shown) + 12;
  if (ps.width > 0 && ps.height > 0)
    plate->setScale(width / ps.width, 44 / ps.height);
  plate->setOpacity(220);
  _previewNode->addChild(plate, -1);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& [kind, count] = _preview[i];
    // Centres the row on the icon: three kinds stand at -58, 0 and 58, two at -29 and 29.
    const float x = (static_cast<float>(i) - static_cast<float>(shown - 1) / 2) * kCell;
    auto cell = eng::Node::create();
    cell->setName(kind);
    cell->setPosition({x, 0});
    auto picture = hud::sprite(f + "units/" + kind + ".png");
    const float pw = picture->getContentSize().width;
    // Pictures of any size are brought to a width of 34; one without width keeps its scale.
    picture->setScale(pw > 0 ? 34 / pw : 1);
    picture->setPosition({-10, 0});
    cell->addChild(picture);
    auto label = hud::label("x" + std::to_string(count), 16, {255, 236, 190});
    label->setName("count");
    label->setAnchorPoint({0, 0.5f});
    label->setPosition({8, -2});
    cell->addChild(label, 1);
    _previewNode->addChild(cell);
  }
  // Added at height 0; the next update() moves it above or below the icon.
  addChild(_previewNode, 2);
}
