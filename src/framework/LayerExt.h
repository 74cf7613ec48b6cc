// @file LayerExt: the layer of screens and pop-ups, with appearance/disappearance, callback names, the
// back key and a waiting overlay.
#pragma once

#include "engine/core/Node.h"
#include "framework/NodeExt.h"

#include <functional>

namespace eng {
class Sprite;
class Action;
class EventListenerKeyboard;
} // namespace eng
class SmartScene;

class LayerExt : public eng::Layer, public NodeExt {
public:
  LayerExt();
  ~LayerExt() override;
  static eng::IntrusivePtr<LayerExt> create();

  eng::Node* as_node_pointer() override { return this; }
  bool init() override;

  /// Runs "appearance" on the first entry only. Entering twice in a row is harmless.
  void onEnter() override;
  /// Exiting twice in a row is harmless; tells the exit callback (the scene's pop-up stack).
  void onExit() override;

  virtual void appearance();
  /// Runs "disappearance"; without such a list the layer removes itself within this frame's actions.
  virtual void disappearance();

  /// "close", "disappearance", "runevent:<list>", "openurl:<config key>"; subclasses answer their own
  /// names first and fall back to these.
  MenuCallback get_callback_by_description(const std::string& name) override;

  /// The back key (Escape) closes the layer while it runs.
  void setDisapparanceOnBackButton();
  /// The scene holding this layer when it is a SmartScene.
  SmartScene* getSmartScene() const;

  void initBlockLayer(const std::string& image);
  void pushBlockLayer(bool showSpinner, float duration);
  void popBlockLayer();
  LayerExt* getBlockLayer() const { return _blockLayer.get(); }

  /// Called after each real exit (set by SmartScene::pushLayer).
  void setExitCallback(std::function<void(LayerExt*)> callback) { _exitCallback = std::move(callback); }

  /// Where "openurl:" sends an address; the platform layer installs the browser. Only http(s)
  /// addresses ever reach it.
  static void setUrlOpener(std::function<void(const std::string&)> opener);
  /// The address an "openurl:" text stands for: the configuration value of that key, or the text itself
  /// when it is no key and an http(s) address; empty when neither.
  static std::string resolveUrl(const std::string& keyOrUrl);

private:
  bool _firstEntry = true;
  std::function<void(LayerExt*)> _exitCallback;
  eng::IntrusivePtr<LayerExt> _blockLayer;
  eng::IntrusivePtr<eng::Sprite> _spinner;
  eng::IntrusivePtr<eng::Action> _spinAction;
  eng::IntrusivePtr<eng::EventListenerKeyboard> _backKeyListener;
};
