// @file GameBoard: the battle model. It loads a level, owns the live units, runs the frame (waves,
// targeting, unit updates, deaths, removals), builds and sells towers and settles the result.
#pragma once

#include "battle/BattleTypes.h"
#include "battle/FinishLevelParams.h"
#include "battle/TripleRoute.h"
// Whole, not declared: the board keeps units by value-owning pointers, whose destructors every includer
// instantiates.
#include "battle/Unit.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "framework/EventBase.h"
#include "progress/LevelFile.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}
class BattleView;
class TowerPlace;
struct TowerPlaseDef;
struct WaveInfo;

using UnitPtr = eng::IntrusivePtr<Unit>;
using UnitList = std::vector<UnitPtr>;

class GameBoard {
public:
  GameBoard();
  virtual ~GameBoard();
  GameBoard(const GameBoard&) = delete;
  GameBoard& operator=(const GameBoard&) = delete;

  /// The board of the battle being played (the last one constructed and not yet destroyed), or null.
  /// Units and scripted events reach their board through it.
  static GameBoard* current();

  // --- the screen ---------------------------------------------------------------------------------
  /// The screen this board reports to; null runs the model with no screen at all.
  void setView(BattleView* view) { _view = view; }
  BattleView* getView() const { return _view; }
  /// The node whose event lists scripted level events run against (the screen's extended node part).
  void setEventsOwner(NodeExt* owner) { _eventsOwner = owner; }
  NodeExt* getEventsOwner() const { return _eventsOwner; }

  // --- level loading ------------------------------------------------------------------------------
  /// Reads the level's file and loads it.
  void loadLevel(int index, GameMode mode);
  /// Loads a level already read (the content check and tests read once and load several boards).
  void loadLevel(int index, GameMode mode, const LevelFile& level);
  void loadLevelParams(const LevelFile::Params& params);
  void loadRoutes(std::map<int, TripleRoute>& routes, const std::vector<LevelFile::Route>& list);
  /// File points to scene points (the design scale).
  void loadRoute(Polyline& points, const std::vector<eng::Vec2>& filePoints);
  void loadTowerPlaces(std::vector<TowerPlaseDef>& places, const std::vector<LevelFile::TowerPlace>& list);
  /// Adds to `events`: lists of one name accumulate.
  void loadEvents(std::map<std::string, EventsList>& events, const std::vector<LevelFile::EventList>& lists);
  virtual void setCreepsRoutes(const std::vector<TripleRoute>& routes);
  const std::vector<TripleRoute>& getCreepsRoutes() const { return _routes; }
  /// Runs "name" from the level's event lists; an unknown name does nothing.
  void runEvent(const std::string& name);
  int getCurrentLevelIndex() const { return _levelIndex; }
  GameMode getGameMode() const { return _gameMode; }
  int getStar(int n) const { return n == 1 ? _star1 : n == 2 ? _star2 : _star3; }
  /// Towers the level's build menu leaves out ("exclude" of the level's mode).
  const std::set<std::string>& getExcludedTowers() const { return _excludedTowers; }

  // --- routes -------------------------------------------------------------------------------------
  /// The polyline for a new creep; empty when no route serves the layer.
  Polyline getRandomRoute(UnitLayer layer, int routeIndex, RouteSubType subType) const;
  /// The route serving `layer` that the creep rule picks for this index, or null.
  const TripleRoute* getRouteForCreeps(UnitLayer layer, int routeIndex) const;
  UnitPtr createCreep(const std::string& name, RouteSubType subType, int routeIndex);
  UnitPtr createCreep(const std::string& name, const Polyline& points, const eng::Vec2& position);
  /// The route whose main polyline passes nearest to `point` within maxDistance (which comes back as
  /// the found distance); an empty route when none. `layer` does not filter.
  TripleRoute getRoute(UnitLayer layer, const eng::Vec2& point, float& maxDistance, bool skipHeroOnly) const;
  bool checkPointOnRoute(const eng::Vec2& point, float maxDistance, UnitLayer layer,
                         float* distance = nullptr) const;

  // --- units --------------------------------------------------------------------------------------
  const UnitList& getUnits() const { return _units; }
  const UnitList& getDying() const { return _dying; }
  bool isDying(const Unit* unit) const;
  bool hasUnit(const Unit* unit) const;
  /// Appends to the unit list (the targeting order) and hands the node to the screen.
  void addUnit(const UnitPtr& unit);
  void preDeath(const UnitPtr& unit);
  /// Called when a unit leaves its death state.
  void death(Unit* unit);
  /// A unit leaves the board without dying (a creep at its route's end, an expired summon).
  void remove(const UnitPtr& unit);
  /// Hook for units that take damage; nothing is done with it.
  virtual void onDamage(Unit* attacker, Unit* target, float damage);

  // --- kill record (filled by the damage code) ----------------------------------------------------
  struct KillRecord {
    UnitPtr killer;
    UnitList victims;
  };
  const std::map<Unit*, KillRecord>& getKillers() const { return _killers; }
  /// Records one kill of `victim` by `killer` and counts it once.
  void onKill(Unit* killer, Unit* victim);
  /// Pays the recorded kills' experience to the heroes and forgets them.
  void dispatchKillers();
  /// The score a dead creep adds in survival: unsigned(health × rate) ÷ (level + 1) × 3.
  static int getScoreForUnit(const Unit* unit);

  // --- summons and heroes -------------------------------------------------------------------------
  struct Summon {
    UnitPtr unit;
    float lifetime = 0;
  };
  /// A summoned unit that expires; a lifetime of 0 or less never expires and is not listed.
  void addSummon(const UnitPtr& unit, float lifetime);
  const std::vector<Summon>& getSummons() const { return _summons; }
  void updateSkills(float dt);
  /// The heroes on the board (held as units; the hero code casts).
  const UnitList& getHeroes() const { return _heroes; }
  void addHero(const UnitPtr& hero);
  /// When not empty, replaces the player's selected heroes (the hero trial sets it).
  std::vector<int>& heroesOnLevel() { return _heroesOnLevel; }
  /// True when the loaded level takes heroes ("useHero", "minLevelHero" and no "hero" exclusion).
  bool areHeroesAllowed() const { return _heroesAllowed; }
  /// Builds the battle's heroes through the hook the hero code installs; none without it.
  void createHeroes();
  using HeroesCreator = std::function<void(GameBoard&)>;
  static void setHeroesCreator(HeroesCreator creator);
  static const HeroesCreator& getHeroesCreator();

  // --- towers -------------------------------------------------------------------------------------
  /// A plain unit from "ini/units/<name><level>.xml", carrying over `previous`; null on failure.
  UnitPtr buildTower(const std::string& name, int level, Unit* previous);
  /// Builds level 1 of `name` on the screen's selected place.
  UnitPtr createTower(const std::string& name);
  UnitPtr upgradeTower(const UnitPtr& tower);
  void removeTower(const UnitPtr& tower);
  void activateTowerPlace(TowerPlace* place);

  // --- bonus items --------------------------------------------------------------------------------
  UnitPtr createBonusItem(const eng::Vec2& point, const std::string& name);
  /// The one-time grant of starting bonus items.
  static void checkDefaultBonusesItems();

  // --- the battle ---------------------------------------------------------------------------------
  void startGame();
  void update(float dt);
  bool checkWaveFinished();
  bool checkGameFinished();
  void onFinishGame();
  void onFinishWave();
  void onFinishWaves();
  void onStartWave(const WaveInfo& wave);
  void onPredelayWave(const WaveInfo& wave, float delay);
  void dispatchLeaderboards();
  void clear();
  /// True once a wave has started.
  bool isGameStarted() const { return _waveStarted; }
  bool isGameFinished() const { return _gameFinished; }
  bool isAllWavesFinished() const { return _allWavesFinished; }
  FinishLevelParams& getFinishParams() { return _finishParams; }
  const FinishLevelParams& getFinishParams() const { return _finishParams; }
  /// Battle-time seconds since startGame (the sum of the frames' dt).
  double getGameTime() const { return _gameTime; }

  using FinishListener = std::function<void(bool victory)>;
  void addFinishListener(FinishListener listener) { _finishListeners.push_back(std::move(listener)); }
  void setNotifyFinish(bool on) { _notifyFinish = on; }

  /// Scene units per level-file unit ("global design scale"); routes and places are multiplied by it.
  static void setDesignScale(float scale);
  static float getDesignScale();
  /// Where level scores go (the platform's leaderboards): level index and score.
  using LeaderboardHook = std::function<void(int level, int score)>;
  static void setLeaderboardHook(LeaderboardHook hook);

  /// Per-frame work that the targeting and damage code provides (target assignment over the board).
  using FrameHook = std::function<void(GameBoard&)>;
  static void setTargetingHook(FrameHook hook);

private:
  // The units a frame updates: the unit and dying lists as they stood when the frame's walk began, every one
  // of them held until the frame ends. Nothing is copied while the lists only grow at their ends (the walk
  // reads them by position); before the first unit leaves either list the walk takes their plain pointers,
  // and every unit of the walk that leaves is held, to be let go when the frame ends in the order the walk
  // had them — when and in which order a held copy of the lists would have let go of them.
  class FrameWalk {
  public:
    FrameWalk(GameBoard& board);
    ~FrameWalk();
    FrameWalk(const FrameWalk&) = delete;
    FrameWalk& operator=(const FrameWalk&) = delete;
    std::size_t size() const { return _units + _dying; }
    Unit* at(std::size_t k) const;
    /// Before `unit` leaves a list (null: before both lists are emptied).
    void hold(const Unit* unit);
    FrameWalk* outer() const { return _outer; }

  private:
    GameBoard& _board;
    FrameWalk* _outer;
    std::size_t _units, _dying;
    bool _copied = false;
    std::vector<Unit*> _all;
    std::vector<std::pair<std::size_t, UnitPtr>> _held;
  };
  friend class FrameWalk;
  /// Every running walk holds what is about to leave (null: everything).
  void beforeLeaving(const Unit* unit);
  void updateUnits(float dt, FrameWalk& walk);
  /// `act` on every unit that passes `test`, from the first one that does, over a held copy of the list.
  template <class Test, class Act> void forEachFromFirst(const Test& test, const Act& act);

  bool anyCreep() const;
  void releaseUnits();
  void eraseUnit(const Unit* unit);

  BattleView* _view = nullptr;
  NodeExt* _eventsOwner = nullptr;

  int _levelIndex = -1;
  GameMode _gameMode = GameMode::normal;
  std::vector<TripleRoute> _routes;
  std::map<std::string, EventsList> _events;
  int _star1 = 0, _star2 = 0, _star3 = 0;
  std::set<std::string> _excludedTowers;

  UnitList _units;
  FrameWalk* _walk = nullptr; // the innermost running walk
  // Insertion order, so that deaths play out in a reproducible order.
  UnitList _dying;
  UnitList _heroes;
  std::vector<int> _heroesOnLevel;
  bool _heroesAllowed = false;
  std::map<Unit*, KillRecord> _killers;
  std::vector<Summon> _summons;

  FinishLevelParams _finishParams;
  bool _waveStarted = false;
  bool _allWavesFinished = false;
  bool _gameFinished = false;
  bool _waveFinished = false;
  bool _started = false;
  // Summed over hours of play: a float would lose whole frames past nine hours (2^15 s).
  double _gameTime = 0;
  long long _startTime = 0;
  bool _notifyFinish = true;
  std::vector<FinishListener> _finishListeners;
};
