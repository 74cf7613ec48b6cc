// @file ScoreLayer: the labels follow the counters while the bar is on a running scene.
#include "scene/ScoreLayer.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Menu.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "framework/ActionText.h"
#include "framework/ScreenOpeners.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "scene/HudCommon.h"

#include <algorithm>
#include <cstdint>

namespace {
// Keeps a row of labels equal to the currency counters. The table kParts drives it: initWith finds
// or builds a label for each entry, onEnter registers an observer for each, and onExit and the
// destructor remove them by the same key, the node's id. A notice leads to change, which reads the
// counter afresh and writes it through setValue, or through timeText for the fuel countdown.
// update also compares that countdown every frame. The static functions find the bar on the
// running scene by its name, so a second one is not added.
struct Part {
  int counter;
  const char* param;
  const char* path;
  const char* icon;
};
// The order is the left-to-right order of the default row. The countdown must follow fuel, because
// it is placed beneath the entry before it, and it has no icon.
constexpr Part kParts[] = {
    {Counter::gold, "pathto_gold", "valuegold", "icon_gold.png"},
    {Counter::fuel, "pathto_fuel", "valuefuel", "icon_fuel.png"},
    {Counter::fuelTimer, "pathto_fueltime", "valuetime", ""},
    {Counter::stars, "pathto_star", "valuestar", "icon_star.png"},
    {Counter::tickets, "pathto_ticket", "valueticket", "icon_ticket.png"},
};
// Marks the counting action, so setValue can stop it without touching other actions on the label.
constexpr int kCountActionTag = 0x5c0e;
} // namespace

ScoreLayer::~ScoreLayer()
{
  // Covers a bar destroyed without onExit: the observers capture this, so none may outlive it.
  for (const auto& part : kParts)
    ScoreCounter::shared().observer(part.counter).remove(static_cast<std::int64_t>(uniqueId()));
}

std::string ScoreLayer::defaultDescription()
{
  return Config::shared().get<bool>("useFuel", true) ? "ini/scorelayer_fuel.xml" : "ini/scorelayer.xml";
}

eng::IntrusivePtr<ScoreLayer> ScoreLayer::create(const std::string& description)
{
  auto layer = eng::make<ScoreLayer>();
  if (!layer->initWith(description))
    return nullptr;
  return layer;
}

bool ScoreLayer::initWith(const std::string& description)
{
  setName(kName);
  // Taken from the configuration, not from the description, so passing another description does
  // not switch fuel on or off.
  _useFuel = Config::shared().get<bool>("useFuel", true);
  if (eng::FileUtils::getInstance().isFileExist(description)) {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, description);
  } else {
    eng::log("scorelayer: no description %s, the default bar is built", description.c_str());
  }
  const eng::Size win = eng::Director::getInstance().getWinSize();
  // Centred at the top: the battle's counters hold the left corner and its buttons the right one.
  float x = win.width / 2 - 235.f;
  for (const auto& part : kParts) {
    const std::string path = getParamCollection().get(part.param, part.path);
    // The cast gives null for a node of another type. Such a node also prevents a default label,
    // and the counter then has none.
    eng::IntrusivePtr<eng::Label> label(dynamic_cast<eng::Label*>(getChildByPath(path)));
    // Without a description's label the bar still shows every currency, in a row at the top centre.
    if (!label && !getChildByPath(path)) {
      const bool timer = part.counter == Counter::fuelTimer;
      if (!timer) {
        auto icon = hud::sprite(hud::folder() + part.icon);
        icon->setPosition({x, win.height - 30});
        addChild(icon, 1);
      }
      label = hud::label("", timer ? 18 : 26);
      label->setName(path);
      label->setAnchorPoint({0, 0.5f});
      // x has already moved past fuel here, hence the step back. In a window 960 wide gold starts
      // at 245 and fuel at 380, so x is 515 and the countdown lands at 404, right under the fuel
      // label.
      label->setPosition(timer ? eng::Vec2{x - 135 + 24, win.height - 58}
                               : eng::Vec2{x + 24, win.height - 30});
      addChild(label, 1);
    }
    if (part.counter != Counter::fuelTimer)
      x += 135.f;
    if (label)
      _labels[part.counter] = label;
  }
  _fuelTimeAdvanced = getChildByPath(getParamCollection().get("pathto_fueltimeadvanced", "fueltimeadvanced"));
  if (auto* shop = dynamic_cast<mlMenuItem*>(getChildByPath("menu/shop")))
    shop->setCallback([this](eng::Ref* sender) { cb_shop(sender); });
  // Fills the labels at once, so the bar has its values before it enters a scene.
  for (const auto& part : kParts)
    change(part.counter);
  return true;
}

bool ScoreLayer::setProperty(const std::string& name, const std::string& value)
{
  if (name == "useaction") {
    _useAction = strToBool(value);
    return true;
  }
  return NodeExt::setProperty(name, value);
}

std::string ScoreLayer::timeText(int seconds)
{
  // Negative time counts as 0. Parts that are 0 are left out and there are no hours: 3600 gives
  // "60m ".
  seconds = std::max(seconds, 0);
  const int minutes = seconds / 60;
  const int rest = seconds % 60;
  std::string text;
  if (minutes != 0)
    text += toStr(minutes) + "m ";
  if (rest != 0)
    text += toStr(rest) + "s";
  return text;
}

void ScoreLayer::onEnter()
{
  eng::Node::onEnter();
  scheduleUpdate();
  // A second onEnter without an onExit between them must not register the observers again.
  if (_observing)
    return;
  _observing = true;
  const auto key = static_cast<std::int64_t>(uniqueId());
  for (const auto& part : kParts) {
    const int counter = part.counter;
    ScoreCounter::shared().observer(counter).add(key, [this, counter](int) { change(counter); });
    // The counter may have changed while the bar was off the scene and not observing, so it is
    // read once now.
    change(counter);
  }
}

void ScoreLayer::onExit()
{
  const auto key = static_cast<std::int64_t>(uniqueId());
  for (const auto& part : kParts)
    ScoreCounter::shared().observer(part.counter).remove(key);
  _observing = false;
  unscheduleUpdate();
  eng::Node::onExit();
}

void ScoreLayer::update(float)
{
  // The countdown may be changed by the clock without a notice on a restored store: kept in step here.
  if (eng::Label* time = getLabel(Counter::fuelTimer)) {
    const std::string text = timeText(ScoreCounter::shared().getMoney(Counter::fuelTimer));
    // Comparing first avoids setting the same text on every frame.
    if (time->getString() != text)
      time->setString(text);
  }
}

MenuCallback ScoreLayer::get_callback_by_description(const std::string& name)
{
  if (name == "shop")
    return [this](eng::Ref* sender) { cb_shop(sender); };
  // Matches the prefix only. The whole name, "shop:" included, is handed to the opener, and an
  // open shop is not checked for here, unlike in cb_shop.
  if (name.rfind("shop:", 0) == 0)
    return [name](eng::Ref*) {
      if (!ScreenOpeners::shared().open("shop", name))
        eng::log("shop: not available");
    };
  return NodeExt::get_callback_by_description(name);
}

void ScoreLayer::cb_shop(eng::Ref*)
{
  eng::Scene* scene = getScene();
  if (scene && scene->getChildByName("shop"))
    return;
  if (!ScreenOpeners::shared().open("shop", "shop"))
    eng::log("shop: not available");
}

eng::Label* ScoreLayer::getLabel(int counter) const
{
  const auto it = _labels.find(counter);
  return it == _labels.end() ? nullptr : it->second.get();
}

void ScoreLayer::setValue(eng::Label* label, int value)
{
  if (!label)
    return;
  const std::string text = toStr(std::max(0, value));
  // An empty label takes its first value directly instead of counting up to it. A count still
  // running is stopped first, or it would overwrite the new text.
  if (!_useAction || label->getString().empty()) {
    label->stopActionByTag(kCountActionTag);
    label->setString(text);
    return;
  }
  label->stopActionByTag(kCountActionTag);
  // Takes half a second to reach the target; the previous count was stopped so that two never
  // write to one label.
  auto count = ActionText::create(0.5f, static_cast<float>(std::max(0, value)));
  count->setTag(kCountActionTag);
  label->runAction(count);
}

void ScoreLayer::showFuelParts()
{
  // The bar only reads the fuel clock: creating it here would pay the time away as a side effect.
  const bool belowCap = !ScoreByTime::isCreated() ||
                        ScoreCounter::shared().getMoney(Counter::fuel) < ScoreByTime::shared().getCap();
  if (eng::Label* fuel = getLabel(Counter::fuel))
    fuel->setVisible(_useFuel);
  // The countdown shows only while fuel can still refill: with a cap of 10 it is visible at 9 and
  // hidden at 10. Before the fuel clock exists, fuel counts as below the cap.
  if (eng::Label* time = getLabel(Counter::fuelTimer))
    time->setVisible(_useFuel && belowCap);
  if (_fuelTimeAdvanced)
    _fuelTimeAdvanced->setVisible(_useFuel && belowCap);
}

void ScoreLayer::change(int counter)
{
  const int value = ScoreCounter::shared().getMoney(counter);
  if (counter == Counter::fuelTimer) {
    // Bypasses setValue, which would write the seconds as a plain number.
    if (eng::Label* time = getLabel(counter))
      time->setString(timeText(value));
    return;
  }
  setValue(getLabel(counter), value);
  // The fuel amount decides whether the countdown is visible, so a change of fuel has to refresh
  // those parts.
  if (counter == Counter::fuel)
    showFuelParts();
}

ScoreLayer* ScoreLayer::addToRunningScene()
{
  eng::Scene* scene = eng::Director::getInstance().getRunningScene();
  if (!scene)
    return nullptr;
  if (auto* existing = dynamic_cast<ScoreLayer*>(scene->getChildByName(kName)))
    return existing;
  // Another kind of node already uses the name, so no bar is added and the caller gets null.
  if (scene->getChildByName(kName))
    return nullptr;
  auto bar = create();
  if (!bar)
    return nullptr;
  scene->addChild(bar, kZOrder);
  // The scene owns the bar from here on; the pointer is borrowed and must not be used after the
  // bar is removed.
  return bar.get();
}

void ScoreLayer::removeFromRunningScene()
{
  eng::Scene* scene = eng::Director::getInstance().getRunningScene();
  if (!scene)
    return;
  if (eng::Node* bar = scene->getChildByName(kName))
    bar->removeFromParent();
}
