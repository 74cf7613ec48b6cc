// @file WaveIcon: the countdown button of a coming wave at its route entry; a tap calls the wave early.
#pragma once

#include "battle/BattleTypes.h"
#include "engine/core/Menu.h"
#include "engine/core/ProgressTimer.h"
#include "framework/mlMenuItem.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class WaveIcon : public eng::Menu {
public:
  /// (icon, seconds since the icon appeared, countdown length)
  using Callback = std::function<void(WaveIcon* icon, float elapsed, float delay)>;

  static eng::IntrusivePtr<WaveIcon> create(const eng::Vec2& mapPosition, float delay, float waveCooldown,
                                            Callback callback, UnitLayer layer);
  bool init(const eng::Vec2& mapPosition, float delay, float waveCooldown, Callback callback,
            UnitLayer layer);

  /// The running wave is over: a waiting icon shows at once.
  void setActive(bool active);
  void on_click(eng::Ref* sender);
  void update(float dt) override;
  void onEnter() override;

  /// The map layer whose space mapPosition is given in (the screen's mainlayer).
  void setMapLayer(eng::Node* mapLayer) { _mapLayer = mapLayer; }
  float getElapsed() const { return _elapsed; }
  float getShowAt() const { return _showAt; }
  float getDelay() const { return _delay; }
  bool isStarted() const { return _started; }
  /// Seconds since the icon appeared (0 while hidden): what the early-start bonus is computed from.
  float getElapsedSinceShown() const { return _elapsed > _showAt ? _elapsed - _showAt : 0; }
  /// Where the icon stands for a point off screen: 150 from the sides, 120 from top and bottom (or
  /// `bottom` from the bottom, when the battle's buttons need more room there).
  static eng::Vec2 clampToScreen(const eng::Vec2& point, const eng::Size& screen, float bottom = 120);
  /// The icon keeps at least this far from the bottom edge, clear of the skill and hero buttons.
  void setBottomClearance(float bottom) { _bottom = bottom; }
  float getBottomClearance() const { return _bottom; }
  /// Shows what the wave brings: one picture per creep kind with its count, in order of appearance.
  void setPreview(const std::vector<std::string>& creepNames);
  /// (kind, count) as shown.
  const std::vector<std::pair<std::string, int>>& getPreview() const { return _preview; }

private:
  Callback _callback;
  eng::IntrusivePtr<mlMenuItem> _icon;
  eng::IntrusivePtr<eng::Node> _arrow;
  eng::IntrusivePtr<eng::ProgressTimer> _ring;
  eng::Node* _mapLayer = nullptr;
  eng::Vec2 _mapPosition;
  eng::IntrusivePtr<eng::Node> _previewNode;
  std::vector<std::pair<std::string, int>> _preview;
  float _bottom = 120;
  float _elapsed = 0;
  float _showAt = 0;
  float _delay = 0;
  bool _started = false;
  bool _clicked = false;
};
