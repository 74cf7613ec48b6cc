// @file GameGS: the battle screen — owns the board for one battle, shows the map and every unit on it,
// turns touches into model operations, drives the model every frame and opens the result windows.
#pragma once

#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "framework/LayerExt.h"
#include "framework/MenuItemCooldown.h"
#include "framework/mlMenuItem.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BoxMenu;
class Hero;
class HeroIcon;
class MenuCreateTower;
class MenuDig;
class MenuTower;
class ScoresNode;
class SmartScene;
class WaveIcon;

/// Who the battle's taps go to at the moment.
enum class TouchMode { Disabled, Normal, Desant, Airstrike, HeroCommand, HeroSkill };
/// The skill a button aims: the squad drop, the air strike, a hero's skill.
enum class Skill { desant = 0, airstrike = 1, heroskill = 2 };

class GameGS : public LayerExt, public BattleView {
public:
  GameGS();
  ~GameGS() override;

  /// The scene of a new battle screen (the level is loaded afterwards through the board).
  static eng::IntrusivePtr<SmartScene> createScene();
  static GameGS* getInstance();
  static bool instanceIsCreate() { return getInstance() != nullptr; }
  /// Builds the same level again on a fresh screen in the running scene.
  static void restartLevel();

  bool init() override;
  virtual bool getEnabled() const { return _enabled; }
  virtual void setEnabled(bool enabled) { _enabled = enabled; }
  GameBoard& getGameBoard() { return _board; }

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  MenuCallback get_callback_by_description(const std::string& name) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  using LayerExt::setProperty;
  void onKeyReleased(eng::KeyCode key);

  // --- model -> screen ---------------------------------------------------------------------------
  using BattleView::loadLevel;
  void loadLevel(int index, const LevelFile& level) override;
  eng::IntrusivePtr<TowerPlace> addTowerPlace(const TowerPlaseDef& def) override;
  void eraseTowerPlace(TowerPlace* place) override;
  TowerPlace* getSelectedTowerPlaces() override;
  void setSelectedTowerPlaces(TowerPlace* place) override;
  void resetSelectedPlace() override;
  std::vector<eng::IntrusivePtr<TowerPlace>> getTowerPlaces() override;
  TowerPlace* getTowerPlaceInLocation(const eng::Vec2& point) override;
  void excludeTower(const std::string& name) override;
  void startGame() override;
  void createHeroMenu() override;
  std::vector<eng::IntrusivePtr<Decoration>> getDecorations(const std::string& name) override;
  void onCreateUnit(Unit* unit) override;
  void onDeathUnit(Unit* unit) override;
  void onDeathCanceled(Unit* unit) override;
  void createIconForWave(const std::vector<eng::Vec2>& points, const WaveInfo& wave, UnitLayer layer,
                         const std::vector<std::string>& names, float delay) override;
  void onStartWave(const WaveInfo& wave) override;
  void onWaveFinished() override;
  void updateWaveCounter() override;
  void updateSurvivalScore(int score) override;
  void addObject(eng::Node* node, int z) override;
  void removeObject(eng::Node* node) override;
  void createEffect(Unit* attacker, Unit* target, const std::string& name) override;
  void shake(float power) override;
  void createExplosion(const eng::Vec2& point) override;
  void createExplosionSpot(const eng::Vec2&) override {}
  void createFragments(const eng::Vec2&) override {}
  void createCloud(const eng::Vec2& point) override;
  void createRoutesMarkers(const std::vector<eng::Vec2>&, UnitLayer) override {}
  void createAddMoneyNode(int amount, const eng::Vec2& point) override;
  void createSubMoneyNode(int amount, const eng::Vec2& point) override;
  void onFinishGame(FinishLevelParams* params) override;

  // --- buttons and dialogs -----------------------------------------------------------------------
  void menuPause(eng::Ref* sender);
  void menuShop(eng::Ref* sender, bool fromButton);
  void menuFastModeEnabled(eng::Ref* sender, bool on);
  void menuSkill(eng::Ref* sender, Skill skill);
  void menuHero(eng::Ref* sender);
  /// False when heroes may not be selected yet (blockHeroesBeforeFirstWave).
  bool selectHero(Hero* hero);
  void setTouchNormal() { requestTouchMode(TouchMode::Normal); }
  void setTouchHero() { requestTouchMode(TouchMode::HeroCommand); }
  void setTouchDisabled() { requestTouchMode(TouchMode::Disabled); }
  void setTouchSkill(eng::Ref* sender, Skill skill);
  void updateTouchListeners();
  void resetSkillButtons();
  void startWave(WaveIcon* icon, float elapsed, float duration);
  void removeIconsForWave();
  void onClickBoxMenu();
  void createBoxMenu();
  /// The new-enemy icon, the first time this player meets the creep kind.
  void showUnitInfo(const std::string& creep);
  /// The result window (normally 1 s after the end).
  void openStatisticWindow(FinishLevelParams* params);

  // --- touch handling (also what tests and the automatic player press) ---------------------------
  /// A finished tap at a screen point in the current mode.
  void tapAt(const eng::Vec2& screenPoint);
  void requestTouchMode(TouchMode mode) { _requestedTouchMode = mode; }
  TouchMode getTouchMode() const { return _currentTouchMode; }
  TouchMode getRequestedTouchMode() const { return _requestedTouchMode; }
  /// Screen point -> map (objects layer) point.
  eng::Vec2 toMap(const eng::Vec2& screenPoint) const;
  void markTowerPlaceOnLocation(const eng::Vec2& mapPoint);
  void onClickByTowerPlace(TowerPlace* place);
  /// True when the tap acted on the object (a tower or a live hero).
  bool onClickByObject(Unit* unit);
  Unit* findObjectAt(const eng::Vec2& mapPoint) const;
  /// What the tower menus confirm.
  void buildTower(const std::string& name);
  void upgradeTower(Unit* tower);
  void sellTower(Unit* tower);
  void digPlace(TowerPlace* place);
  /// Closes the three place/tower menus.
  void hideMenus();

  // --- state for the HUD, tests and the automatic player -----------------------------------------
  const std::vector<eng::IntrusivePtr<WaveIcon>>& getWaveIcons() const { return _waveIcons; }
  eng::Node* getMainLayer() const { return _mainLayer.get(); }
  eng::Node* getObjectsLayer() const { return _objectsLayer.get(); }
  eng::Node* getInterface() const { return _interface.get(); }
  eng::Menu* getMenu() const { return _menu.get(); }
  MenuCreateTower* getMenuCreateTower() const { return _menuCreateTower.get(); }
  MenuTower* getMenuTower() const { return _menuTower.get(); }
  MenuDig* getMenuDig() const { return _menuDig.get(); }
  BoxMenu* getBoxMenu() const { return _boxMenu.get(); }
  MenuItemCooldown* getDesantButton() const { return _desantButton.get(); }
  MenuItemCooldown* getAirstrikeButton() const { return _airstrikeButton.get(); }
  Hero* getCurrentHero() const { return _currentHero; }
  ScoresNode* getScoresNode() const;
  void setScoresNode(const eng::IntrusivePtr<ScoresNode>& node);
  bool isFastMode() const { return _fastMode; }
  bool isFirstWaveStarted() const { return _firstWaveStarted; }
  bool isGameFinishedShown() const { return _gameFinished; }
  int getMaxScoreForStartWave() const { return _maxScoreForStartWave; }
  float getWaveCooldown() const { return _waveCooldown; }
  /// The early-start bonus for a start `elapsed` seconds into a countdown of `duration`.
  static int waveBonus(int maxScore, float elapsed, float duration);

  /// Everything the model tells the screen, one line each, when a log is attached (replays compare it).
  void setEventLog(std::function<void(const std::string&)> log) { _eventLog = std::move(log); }

private:
  void applyTouchMode();
  void flyCameraAboveMap(const eng::Vec2& point);
  void onFlyOverFinished();
  void sendTutorialEvent(const std::string& name);
  void clampMainLayer();
  void logEvent(const std::string& line);
  std::string eventPrefix() const;
  void clearBattle();
  void handleTouchesBegan(const std::vector<eng::Touch*>& touches);
  void handleTouchesMoved(const std::vector<eng::Touch*>& touches);
  void handleTouchesEnded(const std::vector<eng::Touch*>& touches);
  void runSkillAt(const eng::Vec2& mapPoint);
  MenuItemCooldown* createSkillButton(const std::string& skillName, Hero* hero, float cooldown);

  GameBoard _board;
  eng::IntrusivePtr<eng::Node> _mainLayer;
  eng::IntrusivePtr<eng::Sprite> _mapSprite;
  eng::IntrusivePtr<eng::Node> _objectsLayer;
  eng::IntrusivePtr<eng::Node> _interface;
  eng::IntrusivePtr<eng::Menu> _menu;
  eng::IntrusivePtr<mlMenuItem> _shopButton, _pauseButton, _rateNormalButton, _rateFastButton;
  eng::IntrusivePtr<MenuItemCooldown> _desantButton, _airstrikeButton;
  std::map<Hero*, eng::IntrusivePtr<HeroIcon>> _heroIcons;
  std::map<Hero*, std::vector<eng::IntrusivePtr<MenuItemCooldown>>> _heroSkillButtons;
  std::map<MenuItemCooldown*, std::pair<Hero*, std::size_t>> _skillOfButton;
  int _heroSkillButtonCount = 0;
  int _heroIconCount = 0;
  MenuItemCooldown* _activeSkillButton = nullptr;
  Hero* _currentHero = nullptr;
  std::vector<eng::IntrusivePtr<TowerPlace>> _towerPlaces;
  eng::IntrusivePtr<TowerPlace> _selectedPlace;
  eng::IntrusivePtr<MenuCreateTower> _menuCreateTower;
  eng::IntrusivePtr<MenuTower> _menuTower;
  eng::IntrusivePtr<MenuDig> _menuDig;
  eng::IntrusivePtr<BoxMenu> _boxMenu;
  eng::IntrusivePtr<ScoresNode> _scoresNode;
  std::vector<eng::IntrusivePtr<WaveIcon>> _waveIcons;
  bool _firstWaveIcon = true;
  bool _firstWaveStarted = false;
  bool _enabled = false;
  bool _fastMode = false;
  bool _clickHandled = false;
  bool _skillTargeting = false;
  bool _gameStarted = false;
  bool _gameFinished = false;
  bool _waveFinishedLogged = false;
  std::uint64_t _enteredAtStep = 0;
  float _waveCooldown = 20;
  int _maxScoreForStartWave = 0;
  TouchMode _requestedTouchMode = TouchMode::Disabled;
  TouchMode _currentTouchMode = TouchMode::Disabled;
  struct TouchInfo {
    eng::Vec2 start;
    eng::Vec2 mainStart;
    bool moved = false;
  };
  std::map<int, TouchInfo> _touches;
  eng::IntrusivePtr<eng::EventListenerTouchAllAtOnce> _touchListener;
  eng::IntrusivePtr<eng::EventListenerKeyboard> _keyListener;
  std::function<void(const std::string&)> _eventLog;
};
