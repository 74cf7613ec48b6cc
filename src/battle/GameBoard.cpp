// @file GameBoard: level loading, routes, the battle frame, deaths and removals, towers, results.
#include "battle/GameBoard.h"

#include "engine/core/Numbers.h"
#include "engine/core/Problems.h"

#include "battle/BattleView.h"
#include "battle/DescriptionCache.h"
#include "battle/SkillParams.h"
#include "battle/Targeting.h"
#include "battle/TowerPlace.h"
#include "battle/Unit.h"
#include "battle/UnitWithFadeEffects.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "battle/mlUnitInfo.h"
#include "foundation/Config.h"
#include "foundation/Geometry.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/NodeExt.h"
#include "framework/xmlLoader.h"
#include "progress/Achievements.h"
#include "progress/HeroExp.h"
#include "progress/LevelFile.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "progress/WallClock.h"
#include "progress/XmlResource.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>

namespace {
// The board constructed or loaded last. A new board may take this over before the old one is
// destroyed, so the destructor resets it only while it still points to the board being destroyed.
GameBoard* g_current = nullptr;
// Factor applied to route points and tower positions while a level is read. It is used at that
// moment only, so a later change does not move what is already loaded.
float g_designScale = 1;
GameBoard::HeroesCreator g_heroesCreator;
// When set, this runs in update() in place of refreshTargetsForTowers, not in addition to it, so a
// hook has to do the whole choice of targets.
GameBoard::FrameHook g_targetingHook;
GameBoard::LeaderboardHook g_leaderboardHook;

const char* const kUnitsFolder = "ini/units";

// Gives the layer from the catalogue, so that a route can be looked up by unit name before, or
// without, building the unit.
UnitLayer catalogueLayer(const std::string& name)
{
  return mlUnitInfo::shared().info(name).layer;
}

int lives()
{
  return ScoreCounter::shared().getMoney(Counter::lives);
}

void achievement(const std::string& name, int delta)
{
  Achievements::shared().increase(name, delta);
}
} // namespace

GameBoard::GameBoard()
{
  g_current = this;
  WaveGenerator::shared().setBoard(this);
  checkDefaultBonusesItems();
}

GameBoard::~GameBoard()
{
  // A battle left from the pause window is torn down with its board and never cleared: its score is
  // submitted here, or it would be lost.
  if (!_gameFinished)
    dispatchLeaderboards();
  // Comes after the score is submitted and before the board gives up being current, so units are
  // still cleared with their own board in place.
  releaseUnits();
  // When another board has already loaded its level, it is the current one and the description
  // look-ups run under its battle. Ending the battle here would then cut short the other board's.
  if (g_current == this) {
    g_current = nullptr;
    descriptions::endBattle();
  }
  // Only unhook: the generator's waves may already belong to the board that replaced this one.
  if (WaveGenerator::shared().getBoard() == this)
    WaveGenerator::shared().setBoard(nullptr);
}

GameBoard* GameBoard::current()
{
  return g_current;
}

void GameBoard::setDesignScale(float scale)
{
  g_designScale = scale > 0 ? scale : 1;
}

float GameBoard::getDesignScale()
{
  return g_designScale;
}

void GameBoard::setHeroesCreator(HeroesCreator creator)
{
  g_heroesCreator = std::move(creator);
}

const GameBoard::HeroesCreator& GameBoard::getHeroesCreator()
{
  return g_heroesCreator;
}

void GameBoard::setTargetingHook(FrameHook hook)
{
  g_targetingHook = std::move(hook);
}

void GameBoard::setLeaderboardHook(LeaderboardHook hook)
{
  g_leaderboardHook = std::move(hook);
}

// --- level loading --------------------------------------------------------------------------------

void GameBoard::loadLevel(int index, GameMode mode)
{
  loadLevel(index, mode, readLevelFile(index));
}

void GameBoard::loadLevel(int index, GameMode mode, const LevelFile& level)
{
  // The index has to be set before createHeroes() and the view run, and it also marks the board as
  // holding a battle: dispatchLeaderboards() submits nothing for a negative index.
  _levelIndex = index;
  _gameMode = mode;
  // The constructor did both of these, but another board may have been constructed since; loading
  // claims the generator and the current pointer again.
  WaveGenerator::shared().setBoard(this);
  g_current = this;
  // Unit descriptions are looked at on disk once in a battle (every shot builds a bullet from one).
  descriptions::beginBattle();

  // The mode chooses the parameters and the waves. Routes, tower places and events are read from
  // the level as a whole and are the same in each mode.
  const LevelFile::Params& params = level.params(mode);
  const LevelFile::Waves& waves = level.waves(mode);
  // The reader names what every mode needs; a mode without its own waves is this load's fault.
  if (level.loaded && !waves.present)
    eng::reportProblem(level.file,
                       std::string(level.root().name()) + "/" +
                           (mode == GameMode::normal ? "waves" : "waves_" + gameModeToStr(mode)),
                       "wavesXml Node not found");

  loadLevelParams(params);
  // The map is keyed by the route's number, so the list built from it below is in ascending order
  // of that number and not in file order. Routes numbered 7 and 3 in the file end up as index 1
  // and index 0, and the route indices used for creeps are positions in that list.
  std::map<int, TripleRoute> routes;
  loadRoutes(routes, level.routes);
  // The board keeps no tower places of its own. These definitions live until the loop below hands
  // them to the view; without a view they are dropped.
  std::vector<TowerPlaseDef> places;
  loadTowerPlaces(places, level.towerPlaces);
  loadEvents(_events, level.events);

  // The generator appends: waves a lost battle left unplayed must not open the next level (a defeat, the
  // map, another level used to start on the last battle's remaining waves).
  WaveGenerator::shared().clear();
  WaveGenerator::shared().load(waves, mode == GameMode::survival);

  if (_view)
    _view->loadLevel(index, level);

  std::vector<TripleRoute> list;
  for (auto& [name, route] : routes)
    list.push_back(route);
  setCreepsRoutes(list);

  if (_view)
    for (const TowerPlaseDef& def : places)
      _view->addTowerPlace(def);

  // Heroes need three things: the "useHero" setting, a level index of at least minLevelHero, and
  // parameters that do not exclude them. With minLevelHero 3, level 2 is played without heroes and
  // level 3 may have them.
  const int minLevelHero = Config::shared().get_int("minLevelHero");
  _heroesAllowed = false;
  if (Config::shared().get_bool("useHero") && minLevelHero <= index) {
    _heroesAllowed = !params.excludesHeroes();
    if (_heroesAllowed)
      createHeroes();
  }

  if (_eventsOwner) {
    _eventsOwner->load("ini/gamescene", "scene_actions.xml");
    // Event lists of one name accumulate: running the whole "oncreate" again would repeat what the scene's
    // own description already did. Only the events this file brings are run.
    pugi::xml_document actions;
    if (loadXmlResource("ini/gamescene/scene_actions.xml", actions)) {
      // A list local to this load, executed once and then dropped, so these events are not added
      // to the ones kept in _events.
      EventsList oncreate;
      for (const pugi::xml_node eventList : actions.first_child().child("events").children())
        if (std::string(eventList.attribute("name").as_string()) == "oncreate")
          for (const pugi::xml_node e : eventList.children())
            if (EventPtr event = xmlLoader::load_event(e))
              oncreate.push_back(event);
      oncreate.execute(_eventsOwner);
    }
  }
}

void GameBoard::loadLevelParams(const LevelFile::Params& params)
{
  _star1 = params.star1;
  _star2 = params.star2;
  _star3 = params.star3;
  // The set is rebuilt for each load, so exclusions of a level loaded earlier on this board do not
  // carry over.
  _excludedTowers.clear();
  for (const std::string& name : params.excludeList()) {
    _excludedTowers.insert(name);
    if (_view)
      _view->excludeTower(name);
  }
  // Gears and lives are set, not added: whatever the counters held from an earlier battle is
  // overwritten by the level's starting values.
  ScoreCounter::shared().setMoney(Counter::gears, params.startScore, false);
  ScoreCounter::shared().setMoney(Counter::lives, params.healths, false);
  _finishParams.startLives = params.healths;
}

void GameBoard::loadRoutes(std::map<int, TripleRoute>& routes, const std::vector<LevelFile::Route>& list)
{
  routes.clear();
  for (const LevelFile::Route& r : list) {
    // The reader already dropped repeated names; the first one stays here too.
    if (routes.count(r.name))
      continue;
    TripleRoute route;
    route.type = r.type;
    route.onlyForHero = r.onlyForHero;
    loadRoute(route.main, r.main);
    loadRoute(route.left, r.left);
    loadRoute(route.right, r.right);
    routes[r.name] = std::move(route);
  }
}

// Replaces the contents of points with the file's points in screen scale: with a design scale of
// 2, the file point (10, 5) becomes (20, 10). The distances later measured against routes are
// therefore in scaled units.
void GameBoard::loadRoute(Polyline& points, const std::vector<eng::Vec2>& filePoints)
{
  points.clear();
  for (const eng::Vec2& p : filePoints)
    points.emplace_back(p.x * g_designScale, p.y * g_designScale);
}

void GameBoard::loadTowerPlaces(std::vector<TowerPlaseDef>& places,
                                const std::vector<LevelFile::TowerPlace>& list)
{
  places.clear();
  for (const LevelFile::TowerPlace& p : list) {
    TowerPlaseDef def;
    def.position = {p.position.x * g_designScale, p.position.y * g_designScale};
    def.active = p.active;
    places.push_back(def);
  }
}

void GameBoard::loadEvents(std::map<std::string, EventsList>& events,
                           const std::vector<LevelFile::EventList>& lists)
{
  for (const LevelFile::EventList& list : lists) {
    // Lists that share a name are joined in file order. The entry exists even when none of its
    // events could be built, and running it then executes an empty list.
    EventsList& target = events[list.name];
    for (const pugi::xml_node& e : list.events)
      if (EventPtr event = xmlLoader::load_event(e))
        target.push_back(event);
  }
}

void GameBoard::setCreepsRoutes(const std::vector<TripleRoute>& routes)
{
  // getRouteForCreeps() returns pointers into this vector, so none of them may be kept across this
  // assignment.
  _routes = routes;
}

void GameBoard::runEvent(const std::string& name)
{
  // An unknown name is normal and ignored: onStartWave() asks for two names at each wave, and a
  // level need not define either.
  const auto it = _events.find(name);
  if (it == _events.end() || !_eventsOwner)
    return;
  it->second.execute(_eventsOwner);
}

// --- routes ---------------------------------------------------------------------------------------

const TripleRoute* GameBoard::getRouteForCreeps(UnitLayer layer, int routeIndex) const
{
  const int n = static_cast<int>(_routes.size());
  // The requested index is honoured only if that route exists, has the creep's layer and is open
  // to creeps. Otherwise the index is reused below to pick among the routes that do fit, so a
  // wrong index still gives a usable route as long as one exists.
  if (routeIndex >= 0 && routeIndex < n && _routes[routeIndex].type == layer &&
      !_routes[routeIndex].onlyForHero)
    return &_routes[routeIndex];
  // Hero-only routes are never given to creeps, not even as the fallback.
  std::vector<const TripleRoute*> candidates;
  for (const TripleRoute& r : _routes)
    if (r.type == layer && !r.onlyForHero)
      candidates.push_back(&r);
  if (candidates.empty())
    return nullptr;
  const int count = static_cast<int>(candidates.size());
  // Wraps the index into the candidates, negative values too. With 3 candidates, index 4 gives 1,
  // and -1 gives ((-1 % 3) + 3) % 3 = 2; without the added count a negative remainder would read
  // before the start of the vector.
  return candidates[((routeIndex % count) + count) % count];
}

Polyline GameBoard::getRandomRoute(UnitLayer layer, int routeIndex, RouteSubType subType) const
{
  const TripleRoute* route = getRouteForCreeps(layer, routeIndex);
  if (!route)
    return {};
  // The draw of 0, 1 or 2 is cast straight to the enum, so this line depends on the numeric values
  // of RouteSubType. Renumbering the enum changes which lanes can be drawn.
  if (subType == RouteSubType::random)
    subType = static_cast<RouteSubType>(std::rand() % 3);
  const Polyline& line = route->get(subType);
  // A route may lack a side lane; the creep then walks the main one. The result is empty only if
  // the main line is empty as well or no route fits, and callers test for that.
  return line.empty() ? route->main : line;
}

UnitPtr GameBoard::createCreep(const std::string& name, RouteSubType subType, int routeIndex)
{
  if (name.empty())
    return nullptr;
  // Every creep the board builds shows its burning, freezing and shocking.
  UnitPtr creep = UnitWithFadeEffects::create(kUnitsFolder, name + ".xml");
  if (!creep)
    return nullptr;
  // The unit has to be built first because its layer comes from its description. If no route is
  // found, it is dropped here without having entered the unit list or the view.
  const Polyline route = getRandomRoute(creep->getUnitLayer(), routeIndex, subType);
  if (route.empty()) {
    report_once(LevelParams::kDirectoryToMaps + std::to_string(_levelIndex) + ".xml", "routes",
                "creep \"" + name + "\": expected a route of layer " + unitLayerToStr(creep->getUnitLayer()) +
                    "; not created");
    return nullptr;
  }
  // The route is set and the creep put on its first point before it starts moving and joins the
  // board, so the first frame that updates it finds it already on its way.
  creep->getMover().setRoute(route);
  creep->setPosition(route.front());
  creep->move();
  addUnit(creep);
  if (_view)
    _view->onCreateUnit(creep.get());
  return creep;
}

// This variant takes the route and the position from the caller, so the creep may appear away from
// the first point. An empty route is refused before the unit is built, as the layer plays no part
// in the choice.
UnitPtr GameBoard::createCreep(const std::string& name, const Polyline& points, const eng::Vec2& position)
{
  if (name.empty())
    return nullptr;
  if (points.empty()) {
    report_once(LevelParams::kDirectoryToMaps + std::to_string(_levelIndex) + ".xml", "routes",
                "creep \"" + name + "\": expected a route to walk; not created");
    return nullptr;
  }
  // Every creep the board builds shows its burning, freezing and shocking.
  UnitPtr creep = UnitWithFadeEffects::create(kUnitsFolder, name + ".xml");
  if (!creep)
    return nullptr;
  creep->getMover().setRoute(points);
  creep->placeAt(position);
  creep->move();
  addUnit(creep);
  if (_view)
    _view->onCreateUnit(creep.get());
  return creep;
}

// maxDistance is both limit and result: it comes in as the farthest accepted distance and shrinks
// to that of the nearest main line. With a limit of 50 and routes at 40, 30 and 35, the second is
// returned and maxDistance becomes 30. If nothing is nearer than the limit, the answer is a
// default route and maxDistance is unchanged. Side lanes are not measured.
TripleRoute GameBoard::getRoute(UnitLayer, const eng::Vec2& point, float& maxDistance,
                                bool skipHeroOnly) const
{
  TripleRoute answer;
  for (const TripleRoute& r : _routes) {
    if (skipHeroOnly && r.onlyForHero)
      continue;
    const float d = distancePointToPolyline(point, r.main);
    if (d < maxDistance) {
      maxDistance = d;
      answer = r;
    }
  }
  return answer;
}

// Answers whether some main line is nearer than maxDistance. It stops at the first such route in
// list order, so the distance written is that route's and not necessarily the smallest. The
// distance is left untouched when the answer is false. Routes for heroes count here too.
bool GameBoard::checkPointOnRoute(const eng::Vec2& point, float maxDistance, UnitLayer layer,
                                  float* distance) const
{
  for (const TripleRoute& r : _routes) {
    if (layer != UnitLayer::any && r.type != layer)
      continue;
    const float d = distancePointToPolyline(point, r.main);
    if (d < maxDistance) {
      if (distance)
        *distance = d;
      return true;
    }
  }
  return false;
}

// --- units ----------------------------------------------------------------------------------------

bool GameBoard::hasUnit(const Unit* unit) const
{
  return std::any_of(_units.begin(), _units.end(), [&](const UnitPtr& u) { return u.get() == unit; });
}

bool GameBoard::isDying(const Unit* unit) const
{
  return std::any_of(_dying.begin(), _dying.end(), [&](const UnitPtr& u) { return u.get() == unit; });
}

void GameBoard::eraseUnit(const Unit* unit)
{
  const auto it =
      std::find_if(_units.begin(), _units.end(), [&](const UnitPtr& u) { return u.get() == unit; });
  if (it != _units.end()) {
    // Must precede the erase. A running walk reads the board's lists by index until told that
    // something leaves, and erasing first would shift the entries it still has to visit.
    beforeLeaving(unit);
    _units.erase(it);
  }
}

template <class Test, class Act> void GameBoard::forEachFromFirst(const Test& test, const Act& act)
{
  // The search runs before any copy is made, so the common case of no match costs no copy. The
  // position found in _units is valid in the copy as well, as nothing changes between the two. The
  // test is repeated for each later unit because an earlier act may have changed its answer.
  const auto first = std::find_if(_units.begin(), _units.end(), test);
  if (first == _units.end())
    return;
  // Held while the acts run (they may change the list), the units before the first one too.
  const UnitList units = _units;
  for (auto it = units.begin() + (first - _units.begin()); it != units.end(); ++it)
    if (test(*it))
      act(*it);
}

// Fixes the set of units for one frame: the living first, then the dying. With 5 living and 2
// dying units, index 5 is the first dying one. Units added later are appended behind the fixed
// counts and so wait for the next walk. The walk links itself in front of the one already running,
// if any.
GameBoard::FrameWalk::FrameWalk(GameBoard& board)
    : _board(board), _outer(board._walk), _units(board._units.size()), _dying(board._dying.size())
{
  board._walk = this;
}

GameBoard::FrameWalk::~FrameWalk()
{
  // Unlinks by putting the outer walk back, which is right only if walks end in the reverse order
  // of their start, as local objects do.
  _board._walk = _outer;
  std::stable_sort(_held.begin(), _held.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // References are dropped in walk order, whatever order the units left in: units that left as 4,
  // 1, 3 are let go as 1, 3, 4. A unit destroyed by this goes at the end of the walk and not in
  // the middle of it.
  for (auto& [k, unit] : _held)
    unit = nullptr;
}

Unit* GameBoard::FrameWalk::at(std::size_t k) const
{
  // The copy holds plain pointers. They stay valid because each unit of the walk that leaves the
  // lists is first given a reference in _held.
  if (_copied)
    return _all[k];
  // Nothing has left the lists since the walk began, so the first entries are still the walk's.
  return k < _units ? _board._units[k].get() : _board._dying[k - _units].get();
}

// Called just before a unit leaves the lists, or with null before all of them do. The first call
// copies the walk's order, so a frame in which nobody leaves pays for no copy. The leaver is then
// kept alive until the walk ends.
void GameBoard::FrameWalk::hold(const Unit* unit)
{
  if (!_copied) {
    _all.reserve(size());
    for (std::size_t k = 0; k < size(); ++k)
      _all.push_back(at(k));
    // Set only after the loop, because at() has to go on reading the board's lists while the copy
    // is being filled.
    _copied = true;
  }
  if (!unit) {
    for (std::size_t k = 0; k < _all.size(); ++k)
      _held.emplace_back(k, UnitPtr(_all[k]));
    return;
  }
  // A unit listed twice goes with its last entry. One that joined during the frame is not the walk's.
  for (std::size_t k = _all.size(); k-- > 0;)
    if (_all[k] == unit) {
      _held.emplace_back(k, UnitPtr(_all[k]));
      return;
    }
}

void GameBoard::beforeLeaving(const Unit* unit)
{
  // Each walk in the chain has its own fixed order, so the outer ones have to be told as well as
  // the innermost.
  for (FrameWalk* w = _walk; w; w = w->outer())
    w->hold(unit);
}

bool GameBoard::anyCreep() const
{
  // Units in their death phase are in _dying and do not count, so a wave or a battle can end while
  // the last creep is still playing its death.
  return std::any_of(_units.begin(), _units.end(),
                     [](const UnitPtr& u) { return u->getType() == UnitType::creep; });
}

void GameBoard::releaseUnits()
{
  // Units hold each other (targets, the last damager); those links must be cut or the units outlive the
  // battle.
  UnitList all = _units;
  // The dying are included, and the copy keeps them all alive while clear() cuts their links; a
  // unit could otherwise be destroyed while another is still letting go of it.
  all.insert(all.end(), _dying.begin(), _dying.end());
  for (const UnitPtr& u : all) {
    u->clear();
    u->removeFromParent();
  }
  // Null asks the running walks to hold all their units, as both lists are emptied next.
  beforeLeaving(nullptr);
  _units.clear();
  _dying.clear();
  _killers.clear();
  _summons.clear();
  _heroes.clear();
}

void GameBoard::addUnit(const UnitPtr& unit)
{
  if (!unit)
    return;
  _units.push_back(unit);
  if (_view)
    _view->addObject(unit.get(), 0);
  // The screen orders objects by y; units that draw above that set their own order again.
  unit->applyZOrder();
}

void GameBoard::onDamage(Unit*, Unit*, float) {}

void GameBoard::preDeath(const UnitPtr& unit)
{
  // Rewards and kill counts are for creeps only: soldiers, heroes and bullets that fall pay nothing.
  if (unit->getType() == UnitType::creep) {
    // The fraction is dropped: a cost of 7.9 pays 7 gears. Gears are paid here, when dying begins,
    // while the score is added by death(), when it ends.
    const int cost = static_cast<int>(unit->getCost());
    ScoreCounter::shared().addMoney(Counter::gears, cost, false);
    achievement("collect_gold", cost);
    achievement("kill_enemies", 1);
  }
  if (_view) {
    _view->onDeathUnit(unit.get());
    if (unit->getBodyType() == BodyType::equipment) {
      _view->createExplosion(unit->getPosition());
      _view->createFragments(unit->getPosition());
      _view->createExplosionSpot(unit->getPosition());
    } else {
      _view->createCloud(unit->getPosition());
    }
  }
  // The copy is for captures that change the list; most deaths leave nobody aiming at the unit, and those
  // before the first who does are not asked again.
  const auto aimsAtUnit = [&](const UnitPtr& u) { return u->get_target() == unit.get(); };
  forEachFromFirst(aimsAtUnit, [](const UnitPtr& u) { u->capture_target(nullptr); });
  _summons.erase(
      std::remove_if(_summons.begin(), _summons.end(), [&](const Summon& s) { return s.unit == unit; }),
      _summons.end());
  // The unit lets go of its own targets and stops before die() runs, so it neither shoots nor
  // walks on during its death phase.
  unit->capture_targets({});
  unit->stop();
  unit->die();
  // death() erases a single entry, so a unit listed twice would leave one behind; the check keeps
  // the list free of duplicates.
  if (!isDying(unit.get()))
    _dying.push_back(unit);
}

void GameBoard::death(Unit* unit)
{
  const auto it =
      std::find_if(_dying.begin(), _dying.end(), [&](const UnitPtr& u) { return u.get() == unit; });
  if (it != _dying.end()) {
    // Holds the unit to the end of the block. Leaving the view, the parent and the list may each
    // drop a reference, and the unit is still needed in between.
    const UnitPtr keep = *it;
    if (unit->getType() == UnitType::creep)
      _finishParams.score = eng::saturatingAdd(_finishParams.score, getScoreForUnit(unit));
    if (_view)
      _view->removeObject(unit);
    unit->removeFromParent();
    beforeLeaving(unit);
    // The entry is searched for again since the calls above may have changed _dying, which would
    // make the earlier iterator invalid.
    _dying.erase(std::find(_dying.begin(), _dying.end(), keep));
  }
  if (_view)
    _view->updateSurvivalScore(_finishParams.score);
}

// Takes a unit off the board without a death: no gears, no score, no kill. It serves creeps that
// reached the end of their route and summons whose time ran out.
void GameBoard::remove(const UnitPtr& unit)
{
  if (!unit)
    return;
  // Keeps the object alive through the whole method even if the board's list held the last other
  // reference.
  const UnitPtr keep = unit;
  eraseUnit(unit.get());
  // Only creeps with a positive life cost take lives, so a creep with life cost 0 can walk through
  // unpunished, and other units leave without any charge.
  if (unit->getType() == UnitType::creep && unit->getLifeCost() > 0) {
    AudioEngine::shared().playEffect("##sound_gameplayerdamage##");
    ScoreCounter::shared().subMoney(Counter::lives, unit->getLifeCost(), false, "game:playerdamage");
    achievement("skip_enemies", 1);
  }
  _summons.erase(
      std::remove_if(_summons.begin(), _summons.end(), [&](const Summon& s) { return s.unit == unit; }),
      _summons.end());
  if (_view)
    _view->removeObject(unit.get());
  unit->removeFromParent();
  // Looks through the whole target list, whereas preDeath() asks only for the current target. A
  // unit that had this one anywhere in its list loses the entire list and has to be given targets
  // again.
  const auto aimsAtUnit = [&](const UnitPtr& u) {
    const auto& targets = u->getTargets();
    return std::any_of(targets.begin(), targets.end(), [&](const UnitPtr& t) { return t == unit; });
  };
  forEachFromFirst(aimsAtUnit, [](const UnitPtr& u) { u->capture_targets({}); });
}

// --- kill record ----------------------------------------------------------------------------------

void GameBoard::onKill(Unit* killer, Unit* victim)
{
  if (!victim)
    return;
  // A kill without a known killer still counts in creepsKilled below, but gives nobody experience.
  if (killer) {
    KillRecord& record = _killers[killer];
    record.killer = killer;
    record.victims.push_back(victim);
  }
  if (victim->getType() == UnitType::creep)
    ++_finishParams.creepsKilled;
}

// Turns the kill record into experience at the end of the battle. Only heroes are paid; the
// records of other killers are dropped. A hero with 100 experience and victims worth 5 and 7.5 is
// saved with 112.5. Clearing the record afterwards keeps the same kills from being paid twice.
void GameBoard::dispatchKillers()
{
  auto& exp = HeroExp::shared();
  for (const auto& hero : _heroes) {
    Unit* unit = hero.get();
    const auto it = _killers.find(unit);
    if (it == _killers.end())
      continue;
    float sum = 0;
    for (const UnitPtr& v : it->second.victims)
      sum += v->getExp();
    const std::string& name = unit->getName();
    exp.setEXP(name, exp.getEXP(name) + sum, true);
  }
  _killers.clear();
}

int GameBoard::getScoreForUnit(const Unit* unit)
{
  // Health and rate come from files and grow in endless waves: nan, negative and huge products stay
  // within 0..INT_MAX instead of reaching an undefined conversion.
  const double product = static_cast<double>(unit->getHealth()) * unit->getRate();
  int s = std::isnan(product) || product < 0 ? 0 : eng::clampToInt(product);
  // The score falls with the level of the last damager. For a product of 300, level 2 gives 300 /
  // 3 * 3 = 300 and level 0 gives 300 / 1 * 3 = 900. The division comes first and is a
  // whole-number one, so 100 at level 2 gives 33 * 3 = 99.
  if (const Unit* damager = unit->getCurrentDamager())
    s = eng::saturatingMul(s / (static_cast<int>(damager->getLevel()) + 1), 3);
  return s;
}

// --- summons and heroes ---------------------------------------------------------------------------

void GameBoard::addSummon(const UnitPtr& unit, float lifetime)
{
  // A lifetime of zero or less means the unit is not timed here: it stays until something else
  // removes it.
  if (unit && lifetime > 0)
    _summons.push_back({unit, lifetime});
}

void GameBoard::updateSkills(float dt)
{
  // Expired units are gathered first because remove() erases from _summons, which would break the
  // loop running over it.
  std::vector<UnitPtr> expired;
  for (Summon& s : _summons) {
    s.lifetime -= dt;
    if (s.lifetime <= 0)
      expired.push_back(s.unit);
  }
  for (const UnitPtr& u : expired)
    remove(u);
}

void GameBoard::addHero(const UnitPtr& hero)
{
  _heroes.push_back(hero);
}

void GameBoard::createHeroes()
{
  if (g_heroesCreator)
    g_heroesCreator(*this);
}

// --- towers ---------------------------------------------------------------------------------------

UnitPtr GameBoard::buildTower(const std::string& name, int level, Unit* previous)
{
  // The level is part of the file name: "tower" at level 2 is read from "tower2.xml". The tower
  // being replaced, if any, is passed on to the unit's creation.
  UnitPtr tower = Unit::create(kUnitsFolder, name + std::to_string(level) + ".xml", previous);
  if (!tower) {
    report_once(std::string(kUnitsFolder) + "/" + name + std::to_string(level) + ".xml", "",
                "tower \"" + name + "\" level " + std::to_string(level) +
                    ": expected a unit description; not built");
    return nullptr;
  }
  // The catalogue name keys prices, research and achievements; a file need not carry it.
  tower->setName(name);
  tower->setLevel(static_cast<unsigned>(level));
  // Negative research levels are raised to 0 before the cast; as an unsigned number, -1 would
  // become a huge limit and allow each upgrade.
  tower->setMaxLevelForLevel(static_cast<unsigned>(std::max(0, UserData::shared().tower_upgradeLevel(name))));
  return tower;
}

UnitPtr GameBoard::createTower(const std::string& name)
{
  TowerPlace* place = _view ? _view->getSelectedTowerPlaces() : nullptr;
  if (!place)
    return nullptr;
  // eraseTowerPlace() below may drop the view's reference, so the place is held until the method
  // returns.
  const eng::IntrusivePtr<TowerPlace> keepPlace(place);
  const int price = mlTowersInfo::shared().getCost(name, 1);
  auto& counters = ScoreCounter::shared();
  // The price is checked before anything is built, but the gears are taken only once the tower
  // stands on the board. A missing description therefore costs the player nothing.
  if (counters.getMoney(Counter::gears) < price) {
    AudioEngine::shared().playEffect(kSoundGameTowerBuyCancel);
    return nullptr;
  }
  UnitPtr tower = buildTower(name, 1, nullptr);
  if (!tower)
    return nullptr;
  const eng::Vec2 at = place->getPosition();
  tower->placeAt(at);
  // Set outright, whatever the description gave. updateUnits() treats a unit with health of 0 or
  // less as dead, so a tower has to start above that.
  tower->setCurrentHealth(100);
  addUnit(tower);
  AudioEngine::shared().playEffect(kSoundGameTowerBuy);
  counters.subMoney(Counter::gears, price, false, "game:buildtower:" + name);
  if (_view) {
    _view->createSubMoneyNode(price, at);
    _view->eraseTowerPlace(place);
    _view->onCreateUnit(tower.get());
  }
  achievement("spend_gold", price);
  achievement("build_tower", 1);
  _finishParams.spentOnTowers += price;
  Achievements::shared().logEvent("TurretAtPlace",
                                  {{"name", name}, {"level", "1"}, {"mode", gameModeToStr(_gameMode)}});
  return tower;
}

UnitPtr GameBoard::upgradeTower(const UnitPtr& tower)
{
  if (!tower)
    return nullptr;
  // Copied and not referenced, since the old tower is cleared before the name is last used.
  const std::string name = tower->getName();
  const int level = static_cast<int>(tower->getLevel());
  const int maxLevel = static_cast<int>(tower->getMaxLevel());
  const int researched = static_cast<int>(tower->getMaxLevelForLevel());
  // Two separate limits apply: the tower's own highest level and the level researched by the
  // player. A tower at level 2 with a maximum of 3 but research at 2 is refused.
  if (level >= maxLevel || level >= researched)
    return nullptr;
  const int price = mlTowersInfo::shared().getCost(name, level + 1);
  auto& counters = ScoreCounter::shared();
  // The caller may hold a tower that has since left the board; upgrading it would bring a sold or
  // dead tower back and charge for it.
  if (counters.getMoney(Counter::gears) < price || !hasUnit(tower.get()))
    return nullptr;
  UnitPtr next = buildTower(name, level + 1, tower.get());
  if (!next)
    return nullptr;
  next->setLevel(static_cast<unsigned>(level + 1));
  // Both limits are carried over from the old tower, so they stay as they were through a chain of
  // upgrades whatever the new description says.
  next->setMaxLevel(static_cast<unsigned>(maxLevel));
  next->setMaxLevelForLevel(static_cast<unsigned>(researched));
  const eng::Vec2 at = tower->getPosition();
  // The old tower leaves only after the new one was built, so a failed build leaves the board as
  // it was.
  eraseUnit(tower.get());
  if (_view)
    _view->removeObject(tower.get());
  tower->removeFromParent();
  // The old tower is gone for good: its links to creeps (and theirs to it) must not keep both alive.
  tower->clear();
  next->placeAt(at);
  _units.push_back(next);
  if (_view)
    _view->addObject(next.get(), 0);
  // Upgraded towers stand in the y order like every other unit, not in front of all of them.
  next->setLocalZOrder(-static_cast<int>(at.y) + next->getAdditionalZOrder());
  AudioEngine::shared().playEffect(kSoundGameTowerUpgrade);
  counters.subMoney(Counter::gears, price, false, "game:upgradetower:" + name);
  if (_view)
    _view->createSubMoneyNode(price, at);
  if (level + 1 == maxLevel)
    achievement("upgrade_towermax", 1);
  _finishParams.spentOnTowers += price;
  Achievements::shared().logEvent(
      "TurretUpgrade",
      {{"name", name}, {"level", std::to_string(level + 1)}, {"mode", gameModeToStr(_gameMode)}});
  achievement("tower_upgrade_" + name + std::to_string(level + 1), 1);
  return next;
}

void GameBoard::removeTower(const UnitPtr& tower)
{
  if (!tower || !hasUnit(tower.get()))
    return;
  const UnitPtr keep = tower;
  const std::string name = tower->getName();
  // The refund and the position below are read before the tower is cleared. The refund depends on
  // the level reached, not on what was actually paid.
  const int refund = mlTowersInfo::shared().getSellCost(name, static_cast<int>(tower->getLevel()));
  eraseUnit(tower.get());
  ScoreCounter::shared().addMoney(Counter::gears, refund, false);
  const eng::Vec2 at = tower->getPosition();
  if (_view) {
    // The place comes back already active, so building there again needs no second digging fee.
    _view->addTowerPlace({at, true});
    _view->removeObject(tower.get());
  }
  tower->removeFromParent();
  tower->clear();
  // The total is net of refunds: a tower bought for 100 and sold for 60 leaves 40 spent.
  _finishParams.spentOnTowers -= refund;
  achievement("collect_gold", refund);
  achievement("sell_tower", 1);
  Achievements::shared().logEvent(
      "TurretSell",
      {{"name", name}, {"level", std::to_string(tower->getLevel())}, {"mode", gameModeToStr(_gameMode)}});
}

void GameBoard::activateTowerPlace(TowerPlace* place)
{
  // A place that is already active is ignored, so a repeated confirmation is not charged a second
  // time.
  if (!place || place->getActive())
    return;
  const int cost = mlTowersInfo::shared().getDigCost();
  auto& counters = ScoreCounter::shared();
  // The menu checks the price too, but a stale confirmation must not drive the gears below 0.
  if (counters.getMoney(Counter::gears) < cost)
    return;
  counters.subMoney(Counter::gears, cost, false, "game:dig");
  if (_view)
    _view->createSubMoneyNode(cost, place->getPosition());
  AudioEngine::shared().playEffect(kSoundGameTowerPlaceActivate);
  place->setActive();
}

// --- bonus items ----------------------------------------------------------------------------------

UnitPtr GameBoard::createBonusItem(const eng::Vec2& point, const std::string& name)
{
  if (name.empty())
    return nullptr;
  // The point must lie near a route of the item's own layer. The layer is taken from the
  // catalogue, so a badly chosen point is refused before any description is read.
  if (!checkPointOnRoute(point, SkillParams::shared().getDistanceToRoad(), catalogueLayer(name)))
    return nullptr;
  UnitPtr item = Unit::create(kUnitsFolder, name + ".xml");
  if (!item)
    return nullptr;
  item->placeAt(point);
  addUnit(item);
  return item;
}

void GameBoard::checkDefaultBonusesItems()
{
  auto& store = UserData::shared();
  // The flag is true while the gift is still due, which is also the value assumed for a fresh
  // save. It is written as false at the end, so later boards return here.
  if (!strTo<bool>(store.get_string("bonusitemdefaultgetted", "true")))
    return;
  pugi::xml_document doc;
  if (loadXmlResource("ini/bonusitems.xml", doc)) {
    for (const pugi::xml_node item : doc.first_child().first_child().children()) {
      const int index = item.attribute("default").as_int(0);
      const pugi::xml_attribute init = item.attribute("initcount");
      // Without "initcount" the item's index doubles as its count: default="2" alone gives 2
      // pieces of item 2.
      store.bonusitem_add(index, init ? init.as_int(0) : index);
    }
  }
  store.write_string("bonusitemdefaultgetted", boolToStr(false));
}

// --- the battle -----------------------------------------------------------------------------------

void GameBoard::startGame()
{
  auto& generator = WaveGenerator::shared();
  generator.setBoard(this);
  generator.start();
  _started = true;
  if (_view)
    _view->startGame();
  LevelParams::shared().setGameMode(static_cast<int>(_gameMode));
  LevelParams::shared().onLevelStarted(_levelIndex);
  // Used only for the "time" value of the finish event. Being wall-clock time, it runs on through
  // pauses, unlike _gameTime, which adds up frame steps.
  _startTime = static_cast<long long>(WallClock::now());
}

// The order matters: expired summons leave first, then the generator may add creeps, then targets
// are chosen, and last the units move. A creep that appears in this frame can thus be aimed at and
// updated in the same frame.
void GameBoard::update(float dt)
{
  _gameTime += dt;
  updateSkills(dt);
  // A board that has been replaced must not advance the waves of its successor.
  if (WaveGenerator::shared().getBoard() == this)
    WaveGenerator::shared().update(dt);
  // After the end no new targets are chosen, but units are still updated below, so death phases
  // can run to their end.
  if (!_gameFinished) {
    if (g_targetingHook)
      g_targetingHook(*this);
    else
      refreshTargetsForTowers(_units, TargetingMetrics::fromConfig());
  }

  // The walk outlives the frame's own lists (toDie, toRemove), as a copy of the units made first would.
  FrameWalk walk(*this);
  updateUnits(dt, walk);
}

void GameBoard::updateUnits(float dt, FrameWalk& walk)
{
  // Deaths and removals are collected during the walk and carried out after it, so that each unit
  // of the frame is updated before any of these has its effect.
  UnitList toDie, toRemove;
  // Thousands of units do not fit in the caches: each asks for its own memory a few units ahead, so that
  // it arrives while the ones before it update.
  // A board of a few dozen units stays in the caches, where asking costs more than it brings.
  constexpr std::size_t kObjectAhead = 6, kListsAhead = 4, kLinkedAhead = 2, kPrefetchFrom = 256;
  const std::size_t count = walk.size();
  const bool prefetch = count >= kPrefetchFrom;
  for (std::size_t k = 0; k < count; ++k) {
    if (prefetch && k + kObjectAhead < count)
      walk.at(k + kObjectAhead)->prefetchObject();
    if (prefetch && k + kListsAhead < count)
      walk.at(k + kListsAhead)->prefetchLists();
    if (prefetch && k + kLinkedAhead < count)
      walk.at(k + kLinkedAhead)->prefetchLinked();
    Unit* u = walk.at(k);
    u->update(dt);
    if (u->getCurrentHealth() <= 0 && !isDying(u))
      toDie.push_back(UnitPtr(u));
    else if (u->getMoveFinished() && u->getType() == UnitType::creep)
      toRemove.push_back(UnitPtr(u));
  }
  for (const UnitPtr& u : toDie) {
    // The death of an earlier unit in this list may already have taken this one off the board; it
    // must not be rewarded twice.
    if (!hasUnit(u.get()))
      continue;
    eraseUnit(u.get());
    preDeath(u);
  }
  // A dying unit whose health has risen above 0 again returns to the living. The test comes first
  // to spare the copy in ordinary frames; the copy is needed because _dying shrinks inside the
  // loop.
  if (std::any_of(_dying.begin(), _dying.end(), [](const UnitPtr& u) { return u->getCurrentHealth() > 0; }))
    for (const UnitPtr& u : UnitList(_dying)) {
      if (u->getCurrentHealth() > 0) {
        if (_view)
          _view->onDeathCanceled(u.get());
        _units.push_back(u);
        beforeLeaving(u.get());
        _dying.erase(std::find(_dying.begin(), _dying.end(), u));
      }
    }
  // A unit can be listed here and yet be dying or gone by now. The check keeps it from costing
  // lives.
  for (const UnitPtr& u : toRemove)
    if (hasUnit(u.get()))
      remove(u);
  // These checks come after the removals, so the last creep does not hold up the end of the battle
  // for another frame.
  checkWaveFinished();
  checkGameFinished();
}

bool GameBoard::checkWaveFinished()
{
  if (!_waveFinished || anyCreep())
    return false;
  if (_view)
    _view->onWaveFinished();
  return true;
}

bool GameBoard::checkGameFinished()
{
  // No lives left ends the battle at once, whatever waves remain. If the last creep takes the last
  // life, both conditions hold, and onFinishGame() counts it as a defeat because it looks only at
  // the lives.
  if (lives() <= 0 || (_allWavesFinished && !anyCreep())) {
    onFinishGame();
    return true;
  }
  return false;
}

void GameBoard::onFinishGame()
{
  // The end condition stays true in the following frames, so this is called again; the guard keeps
  // rewards and records to one time.
  if (_gameFinished)
    return;
  for (const UnitPtr& u : UnitList(_units))
    u->stop();

  dispatchKillers();
  const float levelExp = HeroExp::shared().getExpOnLevelFinished(_levelIndex);
  // Each hero on the board gets the level's experience on top of that for kills, after a defeat as
  // well as a victory.
  for (const auto& hero : _heroes) {
    const std::string& name = hero->getName();
    HeroExp::shared().setEXP(name, HeroExp::shared().getEXP(name) + levelExp, true);
  }

  _gameFinished = true;
  _finishParams.livesLeft = lives();
  // With thresholds 1, 10 and 18, 12 lives left give 2 stars.
  _finishParams.stars = computeStars(_finishParams.livesLeft, _star1, _star2, _star3);
  const bool victory = _finishParams.livesLeft > 0;
  auto& store = UserData::shared();
  // Survival is endless play on a map of its own: it never completes a campaign level nor records stars.
  const bool survival = _gameMode == GameMode::survival;
  if (!victory) {
    achievement("level_failed", 1);
  } else if (!survival) {
    store.level_complite(_levelIndex);
    store.level_setScoresByIndex(_levelIndex, _finishParams.stars);
    // Grants an achievement once per level by storing a flag under the name plus the level index,
    // such as "level_3star4". That name carries no mode, so three stars in normal and in hard
    // count once together.
    auto once = [&](const std::string& name) {
      const std::string key = name + std::to_string(_levelIndex);
      if (strToBool(store.get_string(key)))
        return;
      store.write_string(key, boolToStr(true));
      achievement(name, 1);
    };
    const bool three = _finishParams.stars == 3;
    if (_gameMode == GameMode::normal) {
      once("level_successfull");
      if (three)
        once("level_star3normal");
    } else if (_gameMode == GameMode::hard) {
      once("level_successfull_hard");
      if (three)
        once("level_star3hard");
    }
    if (three)
      once("level_3star");
  }
  Achievements::shared().logEvent(
      "LevelFinished", {{"result", victory ? "complete" : "failed"},
                        {"level", std::to_string(_levelIndex)},
                        {"mode", gameModeToStr(_gameMode)},
                        {"stars", std::to_string(_finishParams.stars)},
                        {"lives", std::to_string(_finishParams.livesLeft)},
                        {"gears", std::to_string(ScoreCounter::shared().getMoney(Counter::gears))},
                        {"time", std::to_string(static_cast<long long>(WallClock::now()) - _startTime)}});
  if (_view)
    _view->onFinishGame(&_finishParams);
  LevelParams::shared().setGameMode(static_cast<int>(_gameMode));
  LevelParams::shared().onLevelFinished(_levelIndex, survival ? 0 : _finishParams.stars);
  if (_gameMode == GameMode::survival)
    LevelParams::shared().onLevelFinishedSurvival(_levelIndex, _finishParams.wavesFinished);
  // Both look-ups follow the saving of the level and of the experience above, so that they can see
  // the progress just made.
  mlTowersInfo::shared().checkAvailabledTowers();
  HeroExp::shared().checkUnlockedHeroes();
  dispatchLeaderboards();
  // Listeners are called from a copy, so one of them may add or remove listeners while it runs.
  if (_notifyFinish)
    for (const FinishListener& listener : std::vector<FinishListener>(_finishListeners))
      listener(victory);
}

void GameBoard::onFinishWave()
{
  _waveFinished = true;
  ++_finishParams.wavesFinished;
}

void GameBoard::onFinishWaves()
{
  _allWavesFinished = true;
}

void GameBoard::onStartWave(const WaveInfo& wave)
{
  _waveStarted = true;
  // Two events are tried at each wave: for wave 2, "startwave2" and then the same name followed by
  // the mode, so a level can script a wave for all modes or for one.
  const std::string n = std::to_string(WaveGenerator::shared().getWaveIndex());
  runEvent("startwave" + n);
  runEvent("startwave" + n + gameModeToStr(_gameMode));
  if (_view)
    _view->onStartWave(wave);
}

void GameBoard::onPredelayWave(const WaveInfo& wave, float delay)
{
  auto& generator = WaveGenerator::shared();
  if (_view)
    for (const TripleRoute& r : _routes)
      if (r.type == wave.type && !r.onlyForHero && !r.main.empty())
        _view->createRoutesMarkers(r.main, r.type);
  // The generator waits while the player is shown the icons. It is resumed at the end of this
  // method if no icon was made.
  generator.pause();

  // An icon goes on the route the creeps of an entry will really walk, found by the creep rule.
  std::vector<std::vector<std::string>> namesByRoute(_routes.size());
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const TripleRoute* route = getRouteForCreeps(catalogueLayer(wave.names[i]), wave.routeIndices[i]);
    // The route returned points into _routes, so subtracting the start of the vector gives its
    // index.
    if (route)
      namesByRoute[static_cast<std::size_t>(route - _routes.data())].push_back(wave.names[i]);
  }
  int icons = 0;
  for (std::size_t i = 0; i < _routes.size(); ++i) {
    if (namesByRoute[i].empty() || _routes[i].main.empty())
      continue;
    ++icons;
    if (_view)
      _view->createIconForWave(_routes[i].main, wave, _routes[i].type, namesByRoute[i], delay);
  }
  // With no icon or no view there is nothing on screen to call the wave, so the countdown must go
  // on by itself.
  if (icons == 0 || !_view)
    generator.resume();
}

void GameBoard::dispatchLeaderboards()
{
  // clear() sets the index to -1, so destroying a board that was already cleared does not submit a
  // second, empty score.
  if (_levelIndex < 0)
    return;
  int score = _finishParams.score;
  // Outside survival the score is multiplied by the lives left: 500 with 12 lives gives 6000.
  // livesLeft is filled in by onFinishGame(), so a battle abandoned before that counts as 0.
  if (_gameMode != GameMode::survival)
    score = eng::saturatingMul(score, _finishParams.livesLeft);
  if (g_leaderboardHook)
    g_leaderboardHook(_levelIndex, score);
}

void GameBoard::clear()
{
  // Has to come first: the level index, the score and the lives it reads are all reset further
  // down.
  dispatchLeaderboards();
  releaseUnits();
  _summons.clear();
  _killers.clear();
  _heroes.clear();
  _routes.clear();
  _events.clear();
  WaveGenerator::shared().clear();
  _finishParams = FinishLevelParams{};
  _levelIndex = -1;
  _waveStarted = _allWavesFinished = _gameFinished = _waveFinished = _started = false;
  _gameTime = 0;
  _star1 = _star2 = _star3 = 1;
}
