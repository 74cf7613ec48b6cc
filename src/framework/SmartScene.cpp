// @file SmartScene: the pop-up stack over the main layer and the shadow that dims what is covered.
#include "framework/SmartScene.h"

#include "engine/core/Director.h"

#include "engine/core/Actions.h"
#include "engine/core/Sprite.h"
#include "foundation/DesignResolution.h"
#include "foundation/LogOnce.h"
#include "framework/LayerExt.h"

#include <algorithm>

namespace {

// Keeps a stack whose bottom entry is the main layer and whose upper entries are pop-ups, with one
// black sprite moved among them by z order. pushLayer adds a pop-up and hooks its exit callback;
// when that fires, on_layerClosed drops the entry, enters the layer below and moves or fades the
// shadow. removeChild catches pop-ups that leave the scene by another way. While _blocked or
// _leaving is set, on_layerClosed ignores exits, because the scene is causing them itself.
constexpr int kShadowFadeTag = 0x5b1ad;
constexpr float kShadowFadeSeconds = 0.2f;

// One value shared by all scenes and read when a pop-up is pushed, so a change shows at the next
// push, not on a shadow already up. 204 of 255 is 80 percent opaque.
std::uint8_t& backLayerOpacity()
{
  static std::uint8_t opacity = 204;
  return opacity;
}

} // namespace

SmartScene::SmartScene() = default;

SmartScene::~SmartScene()
{
  // Pop-ups may outlive the scene (a screen keeps its waiting overlay): they must not call back here.
  for (auto& layer : _stack)
    if (auto* ext = dynamic_cast<LayerExt*>(layer.get()))
      ext->setExitCallback(nullptr);
}

eng::IntrusivePtr<SmartScene> SmartScene::create(const eng::IntrusivePtr<eng::Layer>& mainLayer)
{
  auto scene = eng::make<SmartScene>();
  return scene->init(mainLayer) ? scene : nullptr;
}

bool SmartScene::init(const eng::IntrusivePtr<eng::Layer>& mainLayer)
{
  const eng::Size design = getDesignSize();
  _shadow = eng::Sprite::create("images/square.png");
  if (!_shadow || !_shadow->getTexture())
    log_once("SmartScene: images/square.png: expected the shadow picture");
  // An empty sprite stands in for a failed one, since the other methods use _shadow without a null
  // check.
  if (!_shadow)
    _shadow = eng::Sprite::create();
  _shadow->setName("shadow");
  const eng::Size content = _shadow->getContentSize();
  // A sprite without a picture may have no size; the test keeps the division from producing an
  // infinite scale.
  if (content.width > 0 && content.height > 0)
    _shadow->setScale(design.width / content.width, design.height / content.height);
  _shadow->setColor(eng::Color3B::black());
  _shadow->setOpacity(0);
  _shadow->setAnchorPoint({0.5f, 0.5f});
  _shadow->setPosition(design.width / 2, design.height / 2);
  addChild(_shadow, 1);
  resetMainLayer(mainLayer);
  return true;
}

void SmartScene::resetMainLayer(const eng::IntrusivePtr<eng::Layer>& layer)
{
  if (_mainLayer) {
    // The local reference keeps the old layer alive while the stack and the member let go of it,
    // so its parent can still be checked.
    auto old = _mainLayer;
    _stack.clear();
    _mainLayer.reset();
    if (old->getParent() == this)
      eng::Scene::removeChild(old.get(), true);
  }
  _stack.clear();
  _mainLayer = layer;
  // A null layer leaves the stack empty, and pushLayer then does nothing.
  if (_mainLayer) {
    if (!_mainLayer->getParent())
      addChild(_mainLayer, 0);
    _stack.push_back(_mainLayer);
  }
}

void SmartScene::pushLayer(const eng::IntrusivePtr<eng::Layer>& layer, bool exitPrevious)
{
  if (!layer || _stack.empty())
    return;
  if (std::find(_stack.begin(), _stack.end(), layer) != _stack.end() || layer->getParent()) {
    log_once("SmartScene::pushLayer: the layer [%s] is on the stack or has a parent already",
             layer->getName().c_str());
    return;
  }
  eng::IntrusivePtr<eng::Layer> previous = _stack.back();
  // Each push climbs two z steps, leaving a slot for the shadow: over the main layer at 0 the
  // shadow gets 1 and the pop-up 2, and over that pop-up they get 3 and 4.
  const int z = previous->getLocalZOrder();
  shadow_appearance(z + 1, backLayerOpacity());
  if (auto* ext = dynamic_cast<LayerExt*>(layer.get()))
    ext->setExitCallback([this](LayerExt* closed) { on_layerClosed(closed); });
  // Pushed before the previous top exits: its exit callback must not find itself on top and pop.
  addChild(layer, z + 2);
  _stack.push_back(layer);
  // Without exitPrevious the covered layer keeps running beneath the shadow, and enterLayer later
  // skips it.
  if (exitPrevious)
    exitLayer(previous.get());
}

void SmartScene::on_layerClosed(eng::Layer* layer)
{
  // Only the top pop-up may close the stack by one; a covered layer that exits, or the main layer,
  // changes nothing.
  if (_blocked || _leaving || _stack.size() <= 1 || _stack.back().get() != layer)
    return;
  dropFromStack(layer);
  enterLayer(_stack.back().get());
  placeShadowBelowTop();
}

void SmartScene::removeChild(eng::Node* child, bool cleanup)
{
  // Holds the child past the base call, which may release the last other reference, because it is
  // examined afterwards.
  eng::IntrusivePtr<eng::Node> keep(child);
  eng::Scene::removeChild(child, cleanup);
  auto* layer = dynamic_cast<eng::Layer*>(child);
  if (!layer || layer == _mainLayer.get() || layer->getParent() == this)
    return;
  // If the exit callback fired during the removal, on_layerClosed has dropped the layer already
  // and the search ends here.
  const auto it = std::find(_stack.begin(), _stack.end(), layer);
  if (it == _stack.end())
    return;
  // A pop-up that left while covered or blocked: drop it where it sits instead of keeping a ghost.
  const bool wasTop = std::next(it) == _stack.end();
  dropFromStack(layer);
  // Losing a covered pop-up changes neither the running layer nor the shadow's place.
  if (wasTop && !_leaving) {
    enterLayer(_stack.back().get());
    placeShadowBelowTop();
  }
}

void SmartScene::blockTopLayer()
{
  if (_stack.size() <= 1)
    return;
  // Set before the exit, or a callback fired by it would make on_layerClosed pop a layer that is
  // only being paused.
  _blocked = true;
  eng::Layer* top = _stack.back().get();
  exitLayer(top);
  // The shadow now dims the top layer too: with the pop-up at 2 it goes from 1 to 3, and
  // unblockTopLayer puts it back.
  _shadow->setLocalZOrder(top->getLocalZOrder() + 1);
}

void SmartScene::unblockTopLayer()
{
  if (_stack.size() <= 1)
    return;
  eng::Layer* top = _stack.back().get();
  enterLayer(top);
  _shadow->setLocalZOrder(top->getLocalZOrder() - 1);
  _blocked = false;
}

void SmartScene::shadow_appearance(int z, std::uint8_t opacity)
{
  _shadow->setVisible(opacity != 0);
  _shadow->setLocalZOrder(z);
  // An earlier fade, such as the one from shadow_disappearance, would otherwise go on changing the
  // opacity against the new one.
  _shadow->stopActionByTag(kShadowFadeTag);
  auto fade = eng::FadeTo::create(kShadowFadeSeconds, opacity);
  fade->setTag(kShadowFadeTag);
  _shadow->runAction(fade);
}

void SmartScene::shadow_disappearance()
{
  _shadow->stopActionByTag(kShadowFadeTag);
  auto fade = eng::FadeTo::create(kShadowFadeSeconds, 0);
  fade->setTag(kShadowFadeTag);
  _shadow->runAction(fade);
}

void SmartScene::setOpacityBackLayer(std::uint8_t opacity)
{
  backLayerOpacity() = opacity;
}

std::uint8_t SmartScene::getOpacityBackLayer()
{
  return backLayerOpacity();
}

void SmartScene::onExit()
{
  // Pop explicitly: while blocked the exit callbacks are ignored and the loop would never end.
  _blocked = false;
  // Keeps on_layerClosed from entering each uncovered layer while the loop takes the stack down to
  // the main layer.
  _leaving = true;
  while (_stack.size() > 1) {
    eng::IntrusivePtr<eng::Layer> top = _stack.back();
    exitLayer(top.get());
    dropFromStack(top.get());
  }
  _leaving = false;
  eng::Scene::onExit();
}

void SmartScene::enterLayer(eng::Layer* layer)
{
  // Only a running scene runs its layers; enter and exit are never doubled.
  if (layer && isRunning() && !layer->isRunning())
    layer->onEnter();
}

void SmartScene::exitLayer(eng::Layer* layer)
{
  if (layer && layer->isRunning())
    layer->onExit();
}

void SmartScene::dropFromStack(eng::Layer* layer)
{
  const auto it = std::find(_stack.begin(), _stack.end(), layer);
  // The bottom entry is never dropped, so callers can read _stack.back() afterwards.
  if (it == _stack.end() || it == _stack.begin())
    return;
  if (auto* ext = dynamic_cast<LayerExt*>(layer))
    ext->setExitCallback(nullptr);
  _stack.erase(it);
}

void SmartScene::placeShadowBelowTop()
{
  if (_stack.size() <= 1)
    shadow_disappearance();
  else
    _shadow->setLocalZOrder(_stack.back()->getLocalZOrder() - 1);
}

SmartScene* SmartScene::running()
{
  return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
}

bool SmartScene::pushOverRunning(const eng::IntrusivePtr<eng::Layer>& layer)
{
  SmartScene* scene = running();
  if (!scene || !layer)
    return false;
  // The result tells only that a scene and a layer were there; a layer that pushLayer turns down
  // also gives true.
  scene->pushLayer(layer, true);
  return true;
}
