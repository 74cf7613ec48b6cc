// @file SmartScene: a scene that stacks pop-up layers over its main layer, with a dimming shadow between.
#pragma once

#include "engine/core/Node.h"

#include <cstdint>
#include <vector>

namespace eng {
class Sprite;
}
class LayerExt;

class SmartScene : public eng::Scene {
public:
  SmartScene();
  ~SmartScene() override;
  static eng::IntrusivePtr<SmartScene> create(const eng::IntrusivePtr<eng::Layer>& mainLayer);

  /// Makes the layer the main layer (z 0, bottom of the stack) and adds the shadow.
  bool init(const eng::IntrusivePtr<eng::Layer>& mainLayer);
  void resetMainLayer(const eng::IntrusivePtr<eng::Layer>& layer);

  /// Covers the top layer with `layer` and the shadow. Only extended layers report their closing; a
  /// plain layer leaves the stack when it is removed from the scene.
  void pushLayer(const eng::IntrusivePtr<eng::Layer>& layer, bool exitPrevious);
  /// The exit callback of a pushed layer.
  void on_layerClosed(eng::Layer* layer);

  void blockTopLayer();
  void unblockTopLayer();
  void shadow_appearance(int z, std::uint8_t opacity);
  void shadow_disappearance();

  /// The running scene when it is a SmartScene, else null.
  static SmartScene* running();
  /// What most screen openers do: push `layer` as a modal window over the running scene; false when there
  /// is no layer (it failed to build) or no SmartScene runs.
  static bool pushOverRunning(const eng::IntrusivePtr<eng::Layer>& layer);

  static void setOpacityBackLayer(std::uint8_t opacity);
  static std::uint8_t getOpacityBackLayer();

  eng::Layer* getMainLayer() const { return _mainLayer.get(); }
  const std::vector<eng::IntrusivePtr<eng::Layer>>& getStack() const { return _stack; }
  eng::Sprite* getShadow() const { return _shadow.get(); }
  bool isBlocked() const { return _blocked; }

  /// Pops every pop-up (after its exit handling), then exits as a scene does.
  void onExit() override;
  /// A pop-up removed while covered or blocked leaves the stack here instead of staying as a ghost.
  void removeChild(eng::Node* child, bool cleanup = true) override;

private:
  void enterLayer(eng::Layer* layer);
  void exitLayer(eng::Layer* layer);
  void dropFromStack(eng::Layer* layer);
  void placeShadowBelowTop();

  eng::IntrusivePtr<eng::Layer> _mainLayer;
  eng::IntrusivePtr<eng::Sprite> _shadow;
  std::vector<eng::IntrusivePtr<eng::Layer>> _stack;
  bool _blocked = false;
  bool _leaving = false;
};
