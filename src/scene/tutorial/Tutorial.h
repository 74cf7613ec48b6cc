// @file Tutorial: the layer that shows one hint, built from its own description, with properties that place
// it, make it block the screen, close it by taps and change the player's data when it is shown.
#pragma once

#include "engine/core/EventDispatcher.h"
#include "framework/LayerExt.h"

#include <string>

class Tutorial : public LayerExt {
public:
  /// Ids of the properties only a tutorial's root understands (the generic "pos" keeps its own id).
  enum Property : int {
    kAutoPos = 1700,
    kParent,
    kAsBlockingLayer,
    kCloseByTap,
    kCountTapForClose,
    kNextTutorial,
    kShopGift,
    kSetLevelsScore,
    kSelectHero,
    kResetHeroSkills,
    kHeroMinLevel,
  };
  /// Books the property names with the loader; harmless to call again. Every Tutorial does it before it
  /// loads, so that a hint built without the manager (the new-enemy page) reads them too.
  static void bookProperties();

  Tutorial();
  ~Tutorial() override;
  /// A tutorial built from the description file; never null (a missing file gives an empty layer).
  static eng::IntrusivePtr<Tutorial> create(const std::string& file);

  bool init() override;
  /// Loads the layer from its description; always succeeds.
  bool init(const std::string& file);
  void enter();
  void exit();
  const std::string& next() const { return _nextTutorial; }
  int getTapsToClose() const { return _tapsToClose; }
  bool isListeningTaps() const { return _tapListener != nullptr; }
  /// Set once the manager (or anyone) closed it: a second close does nothing.
  bool isClosed() const { return _closed; }
  void markClosed() { _closed = true; }

  MenuCallback get_callback_by_description(const std::string& name) override;
  bool setProperty(int intproperty, const std::string& value) override;
  using LayerExt::setProperty;
  void cb_confirmTutorial(eng::Ref* sender, bool yes);

private:
  void listenTaps(bool on);
  void onTapFinished();

  int _tapsToClose = 1;
  std::string _nextTutorial;
  bool _closed = false;
  eng::IntrusivePtr<eng::EventListenerTouchOneByOne> _tapListener;
};
