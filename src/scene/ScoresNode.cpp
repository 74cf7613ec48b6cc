// @file ScoresNode: lives, gears and wave counters of the battle, fed by the currency counters.
#include "scene/ScoresNode.h"

#include "battle/WaveGenerator.h"
#include "engine/core/Actions.h"
#include "engine/core/Easing.h"
#include "engine/core/FileUtils.h"
#include "framework/ActionText.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"
#include "scene/HudCommon.h"

#include <algorithm>

// Binds the labels and icons of an XML layout, or ones built in code where the layout has none, to
// the shared counters. init() loads the layout, looks the widgets up, then registers two observers
// under the node's address, and the destructor removes them by the same key. The observer
// callbacks ignore the number they are passed and read the counter again, so init() can call one
// by hand to fill its label. The wave text has no observer here and changes when updateWaves() is
// called.
std::string formatWaves(const std::string& format, int index, int count)
{
  const int values[2] = {index, count};
  int used = 0;
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A lone "%" at the very end has no partner and is copied below. With 3 and 20, "%d/%d" gives
    // "3/20", and a third "%d" stays as text.
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (format[i + 1] == 'd' && used < 2) {
        out += std::to_string(values[used++]);
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

namespace {
constexpr int kCountTag = 1;
constexpr int kPulseTag = 18;
} // namespace

ScoresNode::ScoresNode() = default;

ScoresNode::~ScoresNode()
{
  // The observers hold lambdas that capture this node, so leaving them registered would let a
  // counter call into a destroyed object.
  auto& counters = ScoreCounter::shared();
  counters.observer(Counter::gears).remove(reinterpret_cast<std::intptr_t>(this));
  counters.observer(Counter::lives).remove(reinterpret_cast<std::intptr_t>(this));
}

eng::IntrusivePtr<ScoresNode> ScoresNode::create()
{
  auto node = eng::make<ScoresNode>();
  if (!node->init())
    return nullptr;
  return node;
}

eng::IntrusivePtr<eng::Label> ScoresNode::findLabel(const std::string& param, const std::string& def)
{
  const std::string path = getParamCollection().get(param, def);
  // The cast gives null both for a missing child and for one that is not a label, and init() then
  // decides whether to build one.
  return eng::IntrusivePtr<eng::Label>(dynamic_cast<eng::Label*>(getChildByPath(path)));
}

eng::IntrusivePtr<eng::Label> ScoresNode::makeLabel(const std::string& name, const eng::Vec2& position)
{
  // The text starts empty on purpose: on_change_money() writes straight into an empty label
  // instead of counting.
  auto l = hud::label("", 30);
  l->setName(name);
  l->setAnchorPoint({0, 0.5f});
  l->setPosition(position);
  addChild(l, 1);
  return l;
}

bool ScoresNode::init()
{
  xmlLoader::load(this, "ini/gamescene/scorenode.xml");
  _useInfinityIcon = !getParamCollection().isExist("waves_format_infinity");
  _health = findLabel("pathto_health", "health");
  _gold = findLabel("pathto_gold", "gold");
  _waves = findLabel("pathto_waves", "waves");
  // This label has no built-in replacement, so it may stay null and updateSurvivalScore() then
  // does nothing.
  _survivalScore = findLabel("pathto_survivalscore", "survivalscore");
  auto sprite = [this](const std::string& path) {
    return eng::IntrusivePtr<eng::Sprite>(dynamic_cast<eng::Sprite*>(getChildByPath(path)));
  };
  _healthIcon = sprite(getParamCollection().get("pathto_healthicon", "healthicon"));
  if (!_healthIcon)
    _healthIcon = sprite("health_icon");
  _wavesIcon = sprite("waves_icon");

  const std::string f = hud::folder();
  auto icon = [&](const std::string& image, const std::string& name, eng::Vec2 p) {
    auto s = hud::sprite(f + image);
    s->setName(name);
    s->setPosition(p);
    addChild(s, 1);
    return s;
  };
  if (!_health)
    _health = makeLabel("health", {85, -25});
  if (!_gold)
    _gold = makeLabel("gold", {190, -25});
  if (!_waves)
    _waves = makeLabel("waves", {85, -70});
  if (!_healthIcon)
    _healthIcon = icon(hud::pictures::kLives, "health_icon", {62, -30});
  if (!getChildByName("gold_icon") && !getParamCollection().isExist("pathto_goldicon"))
    icon(hud::pictures::kGearsIcon, "gold_icon", {162, -30});
  if (!_wavesIcon)
    _wavesIcon = icon(hud::pictures::kWaves, "waves_icon", {62, -75});

  auto& counters = ScoreCounter::shared();
  const auto key = reinterpret_cast<std::intptr_t>(this);
  counters.observer(Counter::gears).add(key, [this](int v) { on_change_money(v); });
  counters.observer(Counter::lives).add(key, [this](int v) { on_change_lifes(v); });
  if (eng::FileUtils::getInstance().isFileExist("ini/gamescene/scores.xml"))
    xmlLoader::load(this, "ini/gamescene/scores.xml");
  on_change_money(0);
  // Written directly, because on_change_lifes() would also raise the damage event or start the
  // pulse.
  _health->setString(std::to_string(std::max(0, counters.getMoney(Counter::lives))));
  updateWaves();
  return true;
}

void ScoresNode::on_change_money(int)
{
  const int value = std::max(0, ScoreCounter::shared().getMoney(Counter::gears));
  // The first value is always shown: a level that starts with 0 gears must not show an empty label.
  const auto it = _lastShown.find(Counter::gears);
  if (it != _lastShown.end() && it->second == value)
    return;
  // Holds the target, not the figure on screen, so the same value reported during a count does not
  // restart it.
  _lastShown[Counter::gears] = value;
  if (!_gold)
    return;
  // Two counts running at once would both write this label.
  _gold->stopActionByTag(kCountTag);
  if (_gold->getString().empty()) {
    _gold->setString(std::to_string(value));
    return;
  }
  auto count = ActionText::create(0.2f, static_cast<float>(value));
  count->setTag(kCountTag);
  _gold->runAction(count);
}

void ScoresNode::on_change_lifes(int)
{
  const int value = std::max(0, ScoreCounter::shared().getMoney(Counter::lives));
  if (_health)
    _health->setString(std::to_string(value));
  if (runEvent("onPlayerDamaged"))
    return;
  for (eng::Node* n : {static_cast<eng::Node*>(_health.get()), static_cast<eng::Node*>(_healthIcon.get())}) {
    // A node in mid-pulse is skipped: its enlarged scale would be taken as the resting one and
    // kept afterwards.
    if (!n || n->getActionByTag(kPulseTag))
      continue;
    const float s = n->getScale();
    auto pulse = eng::Sequence::createWith(eng::EaseBackInOut::create(eng::ScaleTo::create(0.5f, s * 1.5f)),
                                           eng::EaseBackInOut::create(eng::ScaleTo::create(0.5f, s)));
    pulse->setTag(kPulseTag);
    n->runAction(pulse);
  }
}

void ScoresNode::updateWaves()
{
  auto& waves = WaveGenerator::shared();
  const bool infinity = waves.isInfinityMode();
  // Infinite mode also comes here when the layout has its own format for it.
  if (!infinity || !_useInfinityIcon) {
    const std::string format =
        getParamCollection().get(infinity ? "waves_format_infinity" : "waves_format", "%d/%d");
    const std::string text = formatWaves(format, waves.getWaveIndex(), waves.getWavesCount());
    if (_waves && !text.empty())
      _waves->setString(text);
    return;
  }
  const std::string image = hud::folder() + "icon_wave_inf.png";
  if (!eng::FileUtils::getInstance().isFileExist(image)) {
    if (_waves) {
      // Without the picture, an "8" turned on its side stands for the infinity sign.
      _waves->setString("8");
      _waves->setRotation(90);
      _waves->setAnchorPoint({0.2f, -0.3f});
    }
  } else {
    if (_waves)
      _waves->setVisible(false);
    if (_wavesIcon) {
      auto s = hud::sprite(image);
      if (s->getSpriteFrame())
        _wavesIcon->setSpriteFrame(s->getSpriteFrame());
      _wavesIcon->setAnchorPoint({0.25f, 0.5f});
    }
  }
}

void ScoresNode::updateSurvivalScore(int score)
{
  if (!_survivalScore)
    return;
  _survivalScore->stopActionByTag(kCountTag);
  // Each call restarts the one-second count, even for an unchanged score.
  auto count = ActionText::create(1.0f, static_cast<float>(score));
  count->setTag(kCountTag);
  _survivalScore->runAction(count);
}

void ScoresNode::setVisibleSurvivalScore(bool visible)
{
  runEvent(visible ? "show_survival" : "hide_survival");
}
