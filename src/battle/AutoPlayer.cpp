// @file AutoPlayer: the automatic player's rules.
#include "battle/AutoPlayer.h"

#include "battle/BattleView.h"
#include "battle/Decoration.h"
#include "battle/TowerPlace.h"
#include "battle/Unit.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "progress/ScoreCounter.h"
#include "progress/WallClock.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The count must be above 0, because the remainder of a division by 0 is undefined; callers test
// for an empty list first.
std::size_t randomIndex(std::size_t n)
{
  return static_cast<std::size_t>(std::rand()) % n;
}
} // namespace

void AutoPlayer::init(bool fromCurrentLevel, bool once, float speed, bool endlessLives, int currentLevel,
                      bool seedFromClock)
{
  _fromCurrentLevel = fromCurrentLevel;
  _once = once;
  _speed = speed;
  _endlessLives = endlessLives;
  if (seedFromClock)
    std::srand(static_cast<unsigned>(WallClock::now()));
  // Without a current level (-1), or when it is not asked for, play starts at index 0.
  _levelIndex = fromCurrentLevel && currentLevel != -1 ? currentLevel : 0;
}

bool AutoPlayer::playStep(GameBoard& board, const WaveButton& wave)
{
  if (board.checkGameFinished())
    return false;
  auto& counters = ScoreCounter::shared();
  if (!board.isGameStarted()) {
    // Half of the gears held is added on each step taken before the game starts: 100 become 150,
    // and a second such step makes 225.
    counters.addMoney(Counter::gears, counters.getMoney(Counter::gears) / 2, false);
    if (_endlessLives)
      counters.setMoney(Counter::lives, 99999, false);
    eng::Director::getInstance().getScheduler().setTimeScale(_speed);
  }
  // The first wave is called without waiting. Later ones are called once more than 1/2.5 of the
  // countdown has passed: with a delay of 10, after 4 seconds.
  if (wave.present && wave.press && (!board.isGameStarted() || wave.elapsed > wave.delay / 2.5f))
    wave.press();
  buildStep(board);
  return true;
}

// Avoids the last two towers built when it can: with A, B and C on offer and A and B built last,
// the answer is C. An empty result tells buildStep that nothing can be built.
std::string AutoPlayer::pickTowerName(const GameBoard& board) const
{
  // Only what the level's build menu offers: the towers taken into battle, less the level's exclusions.
  std::vector<std::string> names;
  for (const std::string& n : mlTowersInfo::shared().fetch_playable_tower_names())
    if (!board.getExcludedTowers().count(n))
      names.push_back(n);
  if (names.empty())
    return {};
  // Drawing until a name differs from the last two would never end with two towers or fewer.
  std::vector<std::string> fresh;
  for (const std::string& n : names)
    if (n != _lastTower && n != _towerBeforeLast)
      fresh.push_back(n);
  const std::vector<std::string>& from = fresh.empty() ? names : fresh;
  return from[randomIndex(from.size())];
}

// The board must have a view; buildStep checks that before it calls. The result is null when no
// place is in the wanted state.
TowerPlace* AutoPlayer::pickPlace(GameBoard& board, bool open) const
{
  BattleView* view = board.getView();
  std::vector<TowerPlace*> free;
  for (const auto& p : view->getTowerPlaces())
    if (p->getActive() == open)
      free.push_back(p.get());
  if (free.empty())
    return nullptr;
  const auto bases = view->getDecorations("base_point");
  if (bases.empty())
    return free[randomIndex(free.size())];
  // With several bases one is drawn for each call, so successive towers may gather around
  // different bases. On equal distances the earlier place in the list wins.
  const eng::Vec2 base = bases[randomIndex(bases.size())]->getPosition();
  TowerPlace* best = free.front();
  for (TowerPlace* p : free)
    if (p->getPosition().distance(base) < best->getPosition().distance(base))
      best = p;
  return best;
}

namespace {
// Both limits must leave room: a tower at level 2 with a maximum of 3 but a level limit of 2
// cannot rise.
bool canUpgrade(const Unit& tower)
{
  const unsigned level = tower.getLevel();
  return level < tower.getMaxLevel() && level < tower.getMaxLevelForLevel();
}
} // namespace

// A call does at most one thing: build, upgrade or open a place. Upgrades wait until no open place
// is left.
void AutoPlayer::buildStep(GameBoard& board)
{
  BattleView* view = board.getView();
  if (!view)
    return;
  auto& counters = ScoreCounter::shared();
  auto& towers = mlTowersInfo::shared();
  bool anyFree = false;
  for (const auto& p : view->getTowerPlaces())
    anyFree = anyFree || p->getActive();

  if (!anyFree) {
    // Towers that cannot rise (the laboratory has not researched the next level) leave the list for good.
    const auto stuck = [](const UnitPtr& t) { return !t || !canUpgrade(*t); };
    _builtTowers.erase(std::remove_if(_builtTowers.begin(), _builtTowers.end(), stuck), _builtTowers.end());
    // Upgraded towers wait in their own list until the first list is used up, then the two change
    // roles. This gives the towers one level per round, so that one tower does not take all the
    // gears. The new list has not been filtered yet, hence the second pass.
    if (_builtTowers.empty()) {
      _builtTowers = _upgradedTowers;
      _upgradedTowers.clear();
      _builtTowers.erase(std::remove_if(_builtTowers.begin(), _builtTowers.end(), stuck), _builtTowers.end());
    }
    if (!_builtTowers.empty()) {
      const std::size_t i = randomIndex(_builtTowers.size());
      // A copy of the pointer, because the list entry is erased below while the tower is still in
      // use.
      const UnitPtr tower = _builtTowers[i];
      // The price is that of the next level: a tower at level 1 needs the cost of level 2. When it
      // is too high the lists stay as they are, and the next step draws again.
      if (towers.getCost(tower->getName(), static_cast<int>(tower->getLevel()) + 1) <=
          counters.getMoney(Counter::gears)) {
        // The upgrade hands back the unit to remember from now on. If it gives none, the old tower
        // still leaves the list and is not tried again.
        if (const UnitPtr next = board.upgradeTower(tower))
          _upgradedTowers.push_back(next);
        _builtTowers.erase(_builtTowers.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
    // Nothing left to upgrade: gears go into opening a closed place, and the next steps build on it.
    if (TowerPlace* closed = pickPlace(board, false); closed && towers.getDigCost() <= counters.getMoney(Counter::gears))
      board.activateTowerPlace(closed);
    return;
  }

  // The choice is kept from step to step until the tower stands, so the player saves for an
  // expensive one and does not switch to a cheaper one.
  if (_towerName.empty())
    _towerName = pickTowerName(board);
  if (_towerName.empty())
    return;
  if (towers.getCost(_towerName, 1) > counters.getMoney(Counter::gears))
    return;
  TowerPlace* place = pickPlace(board, true);
  if (!place)
    return;
  // The place has to be selected before the tower is created, because createTower is given only
  // the name.
  view->setSelectedTowerPlaces(place);
  if (const UnitPtr tower = board.createTower(_towerName)) {
    _builtTowers.push_back(tower);
    // The history moves on only after a successful build; otherwise the same name is tried again
    // on the next step.
    _towerBeforeLast = _lastTower;
    _lastTower = _towerName;
    _towerName.clear();
  }
}

void AutoPlayer::victoryCheck()
{
  // Lives left over count as a win. After a loss the index stays, so the same level is next.
  if (ScoreCounter::shared().getMoney(Counter::lives) > 0)
    ++_levelIndex;
  _towerName.clear();
  _lastTower.clear();
  _towerBeforeLast.clear();
  // Clearing the lists also releases the references to units of the finished battle.
  _builtTowers.clear();
  _upgradedTowers.clear();
}
