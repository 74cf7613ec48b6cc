// @file MenuItemCooldown: the battle's skill button, which fills up over its cooldown and flashes when full.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "framework/mlMenuItem.h"

#include <string>

/// Charging (disabled, the fill growing from the bottom over the disabled picture) -> full (enabled,
/// normal picture, a flash). stop() empties and disables it; run() charges again from 0.
class MenuItemCooldown : public mlMenuItem {
public:
  MenuItemCooldown();
  ~MenuItemCooldown() override;

  static eng::IntrusivePtr<MenuItemCooldown> create(const std::string& disabled, const std::string& normal,
                                                    float duration, const MenuCallback& callback,
                                                    const std::string& cancel = std::string());
  /// Fails only when the progress display cannot be made.
  bool init(const std::string& disabled, const std::string& normal, float duration,
            const MenuCallback& callback, const std::string& cancel);

  /// "radialtype", "midpoint", "barchangerate"; anything else goes to the extended node.
  bool setProperty(const std::string& name, const std::string& value) override;
  using mlMenuItem::setProperty;
  /// The flash of a full charge (when an animation name is set).
  virtual void onFull();

  /// Charges from 0 over the duration.
  void run();
  /// Empty and disabled.
  void stop();
  void showCancel(bool show);
  bool isCancelShown() const { return _cancelShown; }
  void setPercentage(float percent);
  float getPercentage() const;
  /// Frames "buttoln_skills::button_<name>_NNNN.png" play when the charge is full.
  void setAnimationOnFull(const std::string& name) { _animationOnFull = name; }
  const std::string& getAnimationOnFull() const { return _animationOnFull; }
  float getDuration() const { return _duration; }

  eng::ProgressTimer* getProgressTimer() const { return _timer.get(); }
  eng::Sprite* getCancelSprite() const { return _cancelSprite.get(); }
  /// Frame names of the full-charge flash (empty without an animation name).
  std::vector<std::string> fullAnimationFrames() const;

protected:
  void runScaleEffect(float scale, float duration) override;

private:
  void updateNormalVisibility();

  eng::IntrusivePtr<eng::ProgressTimer> _timer;
  eng::IntrusivePtr<eng::Action> _action;
  float _duration = 0;
  bool _cancelShown = false;
  eng::IntrusivePtr<eng::Sprite> _cancelSprite;
  std::string _cancelImage;
  std::string _animationOnFull;
};
