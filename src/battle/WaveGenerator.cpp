// @file WaveGenerator: wave list reading, spawning on schedule and survival growth.
#include "battle/WaveGenerator.h"

#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/Unit.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <iterator>

namespace {
template <class T> void insertCopy(std::vector<T>& v, std::size_t i)
{
  const T value = v[i];
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), value);
}
} // namespace

void WaveInfo::popFront()
{
  if (names.empty())
    return;
  names.erase(names.begin());
  delays.erase(delays.begin());
  scores.erase(scores.begin());
  routeSubTypes.erase(routeSubTypes.begin());
  routeIndices.erase(routeIndices.begin());
  healthRates.erase(healthRates.begin());
}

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
  static WaveGenerator* instance = new WaveGenerator();
  return *instance;
}

void WaveGenerator::load(const pugi::xml_node& section, bool infinityMode)
{
  load(readWavesSection(section, "level", section.name()), infinityMode);
}

void WaveGenerator::load(const LevelFile::Waves& section, bool infinityMode)
{
  _infinityMode = infinityMode;
  _unitsRate = section.rate;
  _unitsRateInc = 1 + section.rateInc;
  if (section.infinityModeWaveStretch)
    _infinityModeWaveStretch = *section.infinityModeWaveStretch;

  int index = static_cast<int>(_waves.size());
  for (const LevelFile::Wave& w : section.waves) {
    if (w.dev && !_developerMode)
      continue;
    WaveInfo wave;
    wave.type = w.type;
    wave.delayOneWave = w.delayOneWave;
    const std::size_t n = w.entries.size();
    wave.names.reserve(n);
    wave.healthRates.reserve(n);
    wave.scores.reserve(n);
    wave.delays.reserve(n);
    wave.routeSubTypes.reserve(n);
    wave.routeIndices.reserve(n);
    for (const LevelFile::Entry& e : w.entries) {
      wave.names.push_back(e.name);
      wave.healthRates.push_back(e.healthRate);
      wave.scores.push_back(e.score);
      wave.delays.push_back(e.delay);
      wave.routeSubTypes.push_back(e.routeSubType);
      wave.routeIndices.push_back(e.routeIndex);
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
    _waves.pop_front();
    _current = nullptr;
    onFinish();
    return;
  }
  _creepTimer -= dt;
  if (_creepTimer <= 0) {
    spawnOne();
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
    creep->setRate(_unitsRate * rate);
  }
}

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
    p = ratio < 1.1 ? 0.1 : ratio - 1;
  }
  for (std::size_t i = 0; i < grown.size(); ++i) {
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
  if (_infinityMode && _waves.size() == 2)
    growInfinityWave();
  if (_board)
    _board->onFinishWave();
  if (_waves.empty() && _board)
    _board->onFinishWaves();
}
