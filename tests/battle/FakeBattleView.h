// @file FakeBattleView: the headless battle screen that also records every call the model makes, one line of
// text each.
#pragma once

#include "battle/HeadlessBattleView.h"
#include "battle/WaveGenerator.h"
#include "foundation/Convert.h"

#include <algorithm>
#include <string>
#include <vector>

// Turns each overridden call into a line appended to `calls` through `log`, so a test can check
// what the model asked of the screen and in what order. Overrides with base behaviour to keep,
// such as `addTowerPlace` or `addObject`, log first and then pass the same arguments on, so lines
// logged during the base call come after their cause. The others, such as `onStartWave` or
// `createEffect`, stop at the line and do not run the base version.
class FakeBattleView : public HeadlessBattleView {
public:
  std::vector<std::string> calls;
  /// The screen's places and decorations, open to the tests (they plant markers and inspect places).
  std::vector<eng::IntrusivePtr<TowerPlace>>& places = _places;
  // A reference to the base's own list, not a copy: what a test puts in here, the base class finds
  // there too.
  std::vector<eng::IntrusivePtr<Decoration>>& decorations = _decorations;
  // Stays null until `onFinishGame` is called; the pointer is not owned, so it is good only while
  // the caller's object lives.
  FinishLevelParams* finished = nullptr;
  /// Recording every addObject/removeObject slows long runs; the benchmark turns it off.
  bool recordObjects = true;

  void log(std::string line) { calls.push_back(std::move(line)); }
  /// How many recorded lines begin with `prefix`.
  int count(const std::string& prefix) const
  {
    // `rfind` from position 0 can match only at the start of a line. Longer names count too:
    // "createExplosion" also counts "createExplosionSpot", and "loadLevel 1" counts "loadLevel
    // 10".
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }

  using HeadlessBattleView::loadLevel;
  // Declaring this override alone would hide any other `loadLevel` of the base; the
  // using-declaration keeps them callable.
  void loadLevel(int index, const LevelFile& level) override
  {
    log("loadLevel " + std::to_string(index));
    HeadlessBattleView::loadLevel(index, level);
  }
  eng::IntrusivePtr<TowerPlace> addTowerPlace(const TowerPlaseDef& def) override
  {
    log("addTowerPlace " + pointToStr(def.position) + (def.active ? " active" : ""));
    return HeadlessBattleView::addTowerPlace(def);
  }
  void eraseTowerPlace(TowerPlace* place) override
  {
    // The position is read before the base call, after which `place` may no longer exist.
    log("eraseTowerPlace " + pointToStr(place->getPosition()));
    HeadlessBattleView::eraseTowerPlace(place);
  }
  void excludeTower(const std::string& name) override
  {
    log("excludeTower " + name);
    HeadlessBattleView::excludeTower(name);
  }
  void startGame() override
  {
    log("startGame");
    HeadlessBattleView::startGame();
  }
  void createHeroMenu() override { log("createHeroMenu"); }
  void onCreateUnit(Unit*) override { log("onCreateUnit"); }
  void onDeathUnit(Unit*) override { log("onDeathUnit"); }
  void onDeathCanceled(Unit*) override { log("onDeathCanceled"); }
  void createIconForWave(const std::vector<eng::Vec2>& points, const WaveInfo& wave, UnitLayer layer,
                         const std::vector<std::string>& names, float delay) override
  {
    // Only the first point is logged, and `points` must not be empty, since `front()` needs an
    // element.
    log("createIconForWave " + std::to_string(wave.index) + " " + unitLayerToStr(layer) + " at " +
        pointToStr(points.front()) + " delay " + floatToStr(delay));
    HeadlessBattleView::createIconForWave(points, wave, layer, names, delay);
  }
  void onStartWave(const WaveInfo& wave) override { log("onStartWave " + std::to_string(wave.index)); }
  void onWaveFinished() override { log("onWaveFinished"); }
  void addObject(eng::Node* node, int z) override
  {
    // The flag silences the line only; the node still reaches the base either way.
    if (recordObjects)
      log("addObject");
    HeadlessBattleView::addObject(node, z);
  }
  void removeObject(eng::Node* node) override
  {
    if (recordObjects)
      log("removeObject");
    HeadlessBattleView::removeObject(node);
  }
  void createEffect(Unit*, Unit*, const std::string& name) override { log("createEffect " + name); }
  void shake(float) override { log("shake"); }
  void createExplosion(const eng::Vec2&) override { log("createExplosion"); }
  void createExplosionSpot(const eng::Vec2&) override { log("createExplosionSpot"); }
  void createFragments(const eng::Vec2&) override { log("createFragments"); }
  void createCloud(const eng::Vec2&) override { log("createCloud"); }
  void createRoutesMarkers(const std::vector<eng::Vec2>&, UnitLayer layer) override
  {
    log("createRoutesMarkers " + unitLayerToStr(layer));
  }
  void createAddMoneyNode(int amount, const eng::Vec2&) override
  {
    log("createAddMoneyNode " + std::to_string(amount));
  }
  void createSubMoneyNode(int amount, const eng::Vec2&) override
  {
    log("createSubMoneyNode " + std::to_string(amount));
  }
  void onFinishGame(FinishLevelParams* params) override
  {
    finished = params;
    log("onFinishGame");
    HeadlessBattleView::onFinishGame(params);
  }
};
