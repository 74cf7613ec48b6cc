// @file MapLayer: the campaign map — flags that unlock with progress and stars, paths, fog, scrolling, the
// launch and unlock windows, and what the map does after a battle.
#pragma once

#include "battle/BattleTypes.h"
#include "engine/core/Types.h"
#include "framework/LayerExt.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Sprite;
class EventListenerTouchOneByOne;
class EventListenerKeyboard;
} // namespace eng
class ScrollMenu;
class ScrollTouchInfo;
class mlMenuItem;

class MapLayer : public LayerExt {
public:
  static constexpr const char* kDirectory = "ini/map";
  static constexpr const char* kDescription = "maplayer.xml";
  static constexpr const char* kFogFile = "ini/map/fog_of_war.xml";
  static constexpr const char* kDotImage = "images/map/point.png";
  static constexpr float kDotSpacing = 18.0f;

  struct Location {
    eng::Vec2 pos, posLock, controlA, controlB;
    bool survival = false;
    int stars = 0;
    int afterLevel = -1;
    std::string unlockFrame, unlockText;
  };

  /// Answers whether a tutorial step took the event; the tutorial manager installs it.
  using TutorialDispatcher = std::function<bool(const std::string& event)>;
  static void setTutorialDispatcher(TutorialDispatcher dispatcher);

  MapLayer();
  ~MapLayer() override;
  /// The scene "MapScene": the map with the currency bar over it.
  static eng::IntrusivePtr<eng::Scene> scene();
  static eng::IntrusivePtr<MapLayer> create();
  bool init() override;

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  MenuCallback get_callback_by_description(const std::string& name) override;
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;

  void activateLocations();
  eng::IntrusivePtr<mlMenuItem> createFlag(int index);
  void buildCurve(int index, bool animate);
  void updateFogOfWar();
  void cb_showChoose(int index);
  void cb_gamelock(int index);
  void cb_unlock();
  void cb_game(GameMode mode);
  void runLevel(int index, GameMode mode);
  void showDailyReward();

  /// The drag of the map picture, in design coordinates.
  void dragBegan(const eng::Vec2& location);
  void dragMoved(const eng::Vec2& location);
  void dragEnded();
  /// The map's position kept inside the picture (the picture always covers the screen).
  eng::Vec2 clampMapPosition(const eng::Vec2& position) const;

  /// The sampled points of the path into location `index` (its dots sit every 18 units along them).
  std::vector<eng::Vec2> samplePath(int index) const;
  static std::vector<eng::Vec2> placeDots(const std::vector<eng::Vec2>& polyline, float spacing);

  const std::vector<Location>& getLocations() const { return _locations; }
  const std::vector<Location>& getSurvivalLocations() const { return _survivalLocations; }
  eng::Node* getMapNode() const { return _mapNode; }
  ScrollMenu* getLocationsMenu() const { return _locationsMenu.get(); }
  const std::vector<eng::IntrusivePtr<eng::Sprite>>& getPathDots() const { return _pathDots; }
  int getSelectedLevel() const { return _selectedLevel; }
  void setSelectedLevel(int index) { _selectedLevel = index; }
  bool isFogEnabled() const { return _fogEnabled; }
  /// The daily reward opens once per run of the program.
  static void resetDailyRewardCount();

private:
  const Location* location(int index) const;
  bool isSurvivalIndex(int index) const;
  bool isLocked(int index) const;
  bool tutorial(const std::string& event) const;
  void openScreen(const std::string& screen, const std::string& argument = std::string());
  void pushWindow(const eng::IntrusivePtr<eng::Layer>& window);
  void afterBattle(int result);
  void closeChooseWindow();
  void refreshVideoMacro();
  void edgeScroll(float dt);

  std::vector<Location> _locations;
  std::vector<Location> _survivalLocations;
  eng::Node* _mapNode = nullptr;
  eng::IntrusivePtr<ScrollMenu> _locationsMenu;
  eng::IntrusivePtr<ScrollTouchInfo> _scroll;
  eng::IntrusivePtr<eng::EventListenerTouchOneByOne> _touchListener;
  eng::IntrusivePtr<eng::EventListenerKeyboard> _keys;
  std::uint64_t _enteredAtStep = ~std::uint64_t(0);
  bool _exitedForWindow = false;
  eng::Vec2 _velocity, _lastDrag, _previousDrag;
  bool _touching = false;
  bool _dragged = false;
  std::vector<eng::IntrusivePtr<eng::Sprite>> _pathDots;
  int _selectedLevel = 0;
  bool _useDialogs = false;
  bool _fogEnabled = false;
};
