// @file ScoreLayer: the currency bar over the battle's windows.
#include "scene/ScoreLayer.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Menu.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"
#include "scene/HudCommon.h"
#include "framework/ScreenOpeners.h"

#include <algorithm>
#include <cstdint>

namespace {
struct Part {
  int counter;
  const char* param;
  const char* path;
  const char* icon;
};
constexpr Part kParts[] = {
    {Counter::gold, "pathto_gold", "valuegold", "icon_gold.png"},
    {Counter::fuel, "pathto_fuel", "valuefuel", "icon_fuel.png"},
    {Counter::tickets, "pathto_ticket", "valueticket", "icon_ticket.png"},
};
} // namespace

ScoreLayer::~ScoreLayer()
{
  for (const auto& part : kParts)
    ScoreCounter::shared().observer(part.counter).remove(static_cast<std::int64_t>(uniqueId()));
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
  if (eng::FileUtils::getInstance().isFileExist(description)) {
    xmlLoader::DirectoryGuard guard(this);
    xmlLoader::load(this, description);
  } else {
    eng::log("scorelayer: no description %s, the default bar is built", description.c_str());
  }
  const eng::Size win = eng::Director::getInstance().getWinSize();
  // Centred at the top: the battle's counters hold the left corner and its buttons the right one.
  float x = win.width / 2 - 190.f;
  for (const auto& part : kParts) {
    const std::string path = getParamCollection().get(part.param, part.path);
    eng::IntrusivePtr<eng::Label> label(dynamic_cast<eng::Label*>(getChildByPath(path)));
    // Without a description's label the bar still shows every currency, in a row at the top centre.
    if (!label && !getChildByPath(path)) {
      auto icon = hud::sprite(hud::folder() + part.icon);
      icon->setPosition({x, win.height - 30});
      addChild(icon, 1);
      label = hud::label("", 26);
      label->setName(path);
      label->setAnchorPoint({0, 0.5f});
      label->setPosition({x + 24, win.height - 30});
      addChild(label, 1);
    }
    x += 150.f;
    if (label)
      _labels[part.counter] = label;
  }
  for (const auto& part : kParts)
    refresh(part.counter);
  return true;
}

void ScoreLayer::onEnter()
{
  eng::Node::onEnter();
  if (_observing)
    return;
  _observing = true;
  const auto key = static_cast<std::int64_t>(uniqueId());
  for (const auto& part : kParts) {
    const int counter = part.counter;
    ScoreCounter::shared().observer(counter).add(key, [this, counter](int) { refresh(counter); });
    refresh(counter);
  }
}

void ScoreLayer::onExit()
{
  const auto key = static_cast<std::int64_t>(uniqueId());
  for (const auto& part : kParts)
    ScoreCounter::shared().observer(part.counter).remove(key);
  _observing = false;
  eng::Node::onExit();
}

MenuCallback ScoreLayer::get_callback_by_description(const std::string& name)
{
  if (name == "shop" || name.rfind("shop:", 0) == 0)
    return [name](eng::Ref*) {
      if (!ScreenOpeners::shared().open("shop", name))
        eng::log("shop: not available");
    };
  return NodeExt::get_callback_by_description(name);
}

eng::Label* ScoreLayer::getLabel(int counter) const
{
  const auto it = _labels.find(counter);
  return it == _labels.end() ? nullptr : it->second.get();
}

void ScoreLayer::refresh(int counter)
{
  if (eng::Label* label = getLabel(counter))
    label->setString(std::to_string(std::max(0, ScoreCounter::shared().getMoney(counter))));
}

ScoreLayer* ScoreLayer::addToRunningScene()
{
  eng::Scene* scene = eng::Director::getInstance().getRunningScene();
  if (!scene)
    return nullptr;
  if (auto* existing = dynamic_cast<ScoreLayer*>(scene->getChildByName(kName)))
    return existing;
  if (scene->getChildByName(kName))
    return nullptr;
  auto bar = create();
  if (!bar)
    return nullptr;
  scene->addChild(bar, kZOrder);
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
