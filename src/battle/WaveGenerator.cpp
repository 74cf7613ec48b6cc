// @file WaveGenerator: wave list reading, spawning on schedule and survival growth.
#include "battle/WaveGenerator.h"

#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/Unit.h"
#include "engine/core/Problems.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <iterator>

namespace {
// Reads waves from a level section into a queue and spawns their creeps one at a time. load
// appends waves, start resets the run, and update then takes one step per call: announce the front
// wave, start it, spawn its creeps, drop it. A wave is a set of six parallel vectors with one slot
// per creep, so they must change together. _current points into the queue and is valid only while
// its wave is at the front. In infinity mode a randomly enlarged copy of the last wave keeps the
// queue filled.
template <class T> void insertCopy(std::vector<T>& v, std::size_t i)
{
  const T value = v[i];
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), value);
}

// Negative numbers from a level file would wrap (scores are unsigned rewards) or index out of bounds.
int nonNegative(int value, const char* what)
{
  if (value >= 0)
    return value;
  report_once_in_reading(std::string("expected ") + what + " >= 0, got " + std::to_string(value) +
                         "; using 0");
  return 0;
}
} // namespace

void WaveInfo::popFront()
{
  // Testing names is enough, because all six vectors have the same length.
  if (names.empty())
    return;
  names.erase(names.begin());
  delays.erase(delays.begin());
  scores.erase(scores.begin());
  routeSubTypes.erase(routeSubTypes.begin());
  routeIndices.erase(routeIndices.begin());
  healthRates.erase(healthRates.begin());
}

// The index must be valid. The copy lands at i and the original moves to i + 1, which
// growInfinityWave relies on when it steps on.
void WaveInfo::duplicate(std::size_t i)
{
  insertCopy(names, i);
  insertCopy(delays, i);
  insertCopy(scores, i);
  insertCopy(routeSubTypes, i);
  insertCopy(routeIndices, i);
  insertCopy(healthRates, i);
}

WaveGenerator& WaveGenerator::shared()
{
  // Allocated once and not deleted, so it stays usable while other statics are destroyed at exit.
  static WaveGenerator* instance = new WaveGenerator();
  return *instance;
}

void WaveGenerator::load(const pugi::xml_node& section, bool infinityMode)
{
  _infinityMode = infinityMode;
  const float defaultDelayOneWave = attrFloat(section.attribute("defaultdelayonewave"), 0);
  _unitsRate = attrFloat(section.attribute("rate"), 1);
  // Stored as a factor: a rateinc of 0.1 becomes 1.1, which onFinish multiplies in after each
  // wave.
  _unitsRateInc = 1 + attrFloat(section.attribute("rateinc"), 0);
  if (const pugi::xml_attribute stretch = section.attribute("infinitymodewavestrech"))
    _infinityModeWaveStretch = attrFloat(stretch, _infinityModeWaveStretch);
  const bool devMode = _developerMode;

  // Continues from the waves already queued, so a second load extends the numbering.
  int index = static_cast<int>(_waves.size());
  int ordinal = 0;
  for (const pugi::xml_node w : section.children("wave")) {
    // Counted before the developer check, so the number in a report matches the element's place in
    // the file even when earlier waves were skipped.
    ++ordinal;
    if (strToBool(w.attribute("dev").as_string()) && !devMode)
      continue;
    const eng::ReadingScope at({}, xmlLoader::elementPath(w) + "[" + std::to_string(ordinal) + "]");
    WaveInfo wave;
    wave.type = strToUnitLayer(w.attribute("routetype").as_string("earth"));
    wave.delayOneWave = attrFloat(w.attribute("delayonewave"), 0);
    // A written 0 counts as not set and takes the section's default.
    if (wave.delayOneWave == 0)
      wave.delayOneWave = defaultDelayOneWave;
    const std::string defName = w.attribute("defaultname").as_string();
    const float defHealthRate = attrFloat(w.attribute("defaulthealthrate"), 0);
    const int defScore =
        nonNegative(static_cast<int>(attrFloat(w.attribute("defaultscore"), 0)), "defaultscore");
    const float defDelay = attrFloat(w.attribute("defaultdelay"), 0);
    const RouteSubType defSub = strToRouteSubType(w.attribute("defaultroutesubtype").as_string("random"));
    const int defRoute = nonNegative(w.attribute("defaultrouteindex").as_int(0), "defaultrouteindex");
    int count = nonNegative(w.attribute("count").as_int(0), "count");
    // Each creep of a wave is stored ahead: a count in the billions would take all memory at load.
    constexpr int kMaxCount = 100000;
    if (count > kMaxCount) {
      report_once_in_reading("expected count <= " + std::to_string(kMaxCount) + ", got " +
                             std::to_string(count) + "; using " + std::to_string(kMaxCount));
      count = kMaxCount;
    }

    auto push = [&](const std::string& name, float rate, int score, float delay, RouteSubType sub,
                    int route) {
      wave.names.push_back(name);
      wave.healthRates.push_back(rate);
      wave.scores.push_back(score);
      wave.delays.push_back(delay);
      wave.routeSubTypes.push_back(sub);
      wave.routeIndices.push_back(route);
    };
    // A count above 0 fills the wave with equal creeps from the defaults, and child elements are
    // then not read.
    if (count != 0) {
      for (int i = 0; i < count; ++i)
        push(defName, defHealthRate, defScore, defDelay, defSub, defRoute);
    } else {
      for (const pugi::xml_node e : w.children()) {
        std::string name = e.attribute("name").as_string();
        float rate = attrFloat(e.attribute("healthrate"), 0);
        int score = nonNegative(e.attribute("score").as_int(0), "score");
        float delay = attrFloat(e.attribute("delay"), 0);
        RouteSubType sub = strToRouteSubType(e.attribute("routesubtype").as_string());
        int route = nonNegative(e.attribute("routeindex").as_int(0), "routeindex");
        // Zero, an empty name and the random subtype all mean "not set": with defaultdelay 2, a
        // child delay of 0 becomes 2.
        push(name.empty() ? defName : name, rate == 0 ? defHealthRate : rate, score == 0 ? defScore : score,
             delay == 0 ? defDelay : delay, sub == RouteSubType::random ? defSub : sub,
             route == 0 ? defRoute : route);
      }
    }
    wave.index = index++;
    _waves.push_back(std::move(wave));
  }
}

void WaveGenerator::clear()
{
  _waves.clear();
  _current = nullptr;
  _waveIndex = 0;
  _wavesCount = 0;
  _creepTimer = _lastCreepDelay = 0;
  _nextWaveDelay = _nextWaveDelayCopy = 0;
  _waitingStart = false;
  _unitsRate = 1;
  _anyWaveRan = false;
  _emptyReported = false;
}

void WaveGenerator::start()
{
  _waveIndex = 0;
  _current = nullptr;
  _creepTimer = _lastCreepDelay = 0;
  // Taken from the queue as it is now, so load has to come first; outside infinity mode this count
  // caps the wave number.
  _wavesCount = static_cast<int>(_waves.size());
  _waitingStart = false;
  _running = true;
  _anyWaveRan = false;
  _emptyReported = false;
  if (_board && _board->getView())
    _board->getView()->updateWaveCounter();
}

void WaveGenerator::update(float dt)
{
  if (!_running)
    return;
  if (!_current && !_waitingStart) {
    _waitingStart = true;
    if (_waves.empty()) {
      // Without this a battle with no waves (or only developer waves) could never be won.
      if (!_anyWaveRan && !_emptyReported) {
        // Kept until start or clear, so later frames that meet the empty queue again do not report
        // a second time.
        _emptyReported = true;
        if (_board)
          _board->onFinishWaves();
      }
      return;
    }
    onPredelay();
    return;
  }
  if (!_current && _waitingStart) {
    _waitingStart = false;
    if (_waves.empty())
      return;
    onStart();
    return;
  }
  if (_current->empty()) {
    // The wave goes before onFinish is called, since that method judges by the waves left; the
    // pointer into it must be cleared as well.
    _waves.pop_front();
    _current = nullptr;
    onFinish();
    return;
  }
  _creepTimer -= dt;
  if (_creepTimer <= 0) {
    spawnOne();
    // A delay is the wait before its own creep: with delays 2 and 3, the first spawns at 2 and the
    // second about 3 later. The timer is set anew, so at most one creep spawns per call.
    _creepTimer = _current->empty() ? _lastCreepDelay : _current->delays.front();
    _lastCreepDelay = _creepTimer;
  }
}

void WaveGenerator::onPredelay()
{
  WaveInfo& wave = _waves.front();
  _nextWaveDelay = _nextWaveDelayCopy = wave.delayOneWave;
  if (!_board)
    return;
  if (_board->getView())
    _board->getView()->updateWaveCounter();
  // The index is still 0 before the first wave starts, so the board is told of no delay for that
  // one.
  _board->onPredelayWave(wave, _waveIndex == 0 ? 0.0f : wave.delayOneWave);
}

void WaveGenerator::onStart()
{
  _current = &_waves.front();
  _anyWaveRan = true;
  // A wave without entries starts and finishes on the next frame.
  _creepTimer = _lastCreepDelay = _current->empty() ? 0.0f : _current->delays.front();
  _waveIndex = _infinityMode ? _waveIndex + 1 : std::min(_waveIndex + 1, _wavesCount);
  if (_board)
    _board->onStartWave(*_current);
}

void WaveGenerator::spawnOne()
{
  WaveInfo& wave = *_current;
  // Copied, because popFront erases the entry. It is removed before the creep is made, so a failed
  // creation uses up its slot and cannot hold up the wave.
  const std::string name = wave.names.front();
  const RouteSubType sub = wave.routeSubTypes.front();
  const int route = wave.routeIndices.front();
  const int score = wave.scores.front();
  const float rate = wave.healthRates.front();
  wave.popFront();
  if (!_board)
    return;
  if (const UnitPtr creep = _board->createCreep(name, sub, route)) {
    creep->setCost(static_cast<unsigned>(score));
    // The growing rate and the creep's own multiply: 1.21 after two waves at rateinc 0.1, times a
    // healthrate of 2, gives 2.42.
    creep->setRate(_unitsRate * rate);
  }
}

// Needs a queue that is not empty. Each creep of the last wave is doubled with chance p, so the
// copy at most doubles in size.
void WaveGenerator::growInfinityWave()
{
  const WaveInfo& next = _waves.front();
  WaveInfo grown = _waves.back();
  const double nLast = static_cast<double>(grown.size());
  double p = 0;
  if (next.empty()) {
    p = _infinityModeWaveStretch - 1;
  } else {
    const double ratio = nLast / static_cast<double>(next.size());
    // The last wave's growth over the front one is repeated: 12 creeps against 10 give 0.2. Ratios
    // below 1.1 use 0.1, so shrinking waves do not end the growth.
    p = ratio < 1.1 ? 0.1 : ratio - 1;
  }
  for (std::size_t i = 0; i < grown.size(); ++i) {
    // Adding 1.0 makes the sum a double, which avoids integer overflow and keeps the draw below 1.
    const double draw = std::rand() / (RAND_MAX + 1.0);
    if (draw < p) {
      grown.duplicate(i);
      ++i; // the duplicate now sits at i; step past the original too
    }
  }
  _waves.push_back(std::move(grown));
}

void WaveGenerator::onFinish()
{
  _unitsRate *= _unitsRateInc;
  // The finished wave is already gone: with three loaded, two remain here and growth brings back
  // the third, after every wave.
  if (_infinityMode && _waves.size() == 2)
    growInfinityWave();
  if (_board)
    _board->onFinishWave();
  // Comes after onFinishWave, so the board hears of the last wave's end before the end of all
  // waves.
  if (_waves.empty() && _board)
    _board->onFinishWaves();
}
