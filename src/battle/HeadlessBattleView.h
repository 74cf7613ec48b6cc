// @file HeadlessBattleView: a battle screen that keeps what the board tells it and draws nothing. Tools that
// play the model without a screen (the content check, tests, the fuzzer, benchmarks) stand on it.
#pragma once

#include "battle/BattleView.h"
#include "battle/Decoration.h"
#include "battle/TowerPlace.h"
#include "engine/core/Node.h"

#include <string>
#include <vector>

class HeadlessBattleView : public BattleView {
public:
  HeadlessBattleView();
  ~HeadlessBattleView() override;
  // A screen is one place in the scene graph: copies would share the objects layer.
  HeadlessBattleView(const HeadlessBattleView&) = delete;
  HeadlessBattleView& operator=(const HeadlessBattleView&) = delete;

  /// Plays the player who calls each wave as soon as its icon shows (a screen's tap, without the tap).
  void setCallWaves(bool on) { _callWaves = on; }
  bool getCallWaves() const { return _callWaves; }

  /// What the screen keeps, for the tools' rules and the tests' checks.
  int getLevelIndex() const { return _levelIndex; }
  float getWaveCooldown() const { return _waveCooldown; }
  const std::vector<std::string>& getExcludedTowers() const { return _excluded; }
  const std::vector<eng::IntrusivePtr<Decoration>>& getAllDecorations() const { return _decorations; }
  bool isStarted() const { return _started; }
  /// The board's result record once the battle is over, else null.
  FinishLevelParams* getFinishParams() const { return _finished; }
  int getIconsCreated() const { return _iconsCreated; }
  /// Stands for the objects layer, so that node ownership behaves as on the real screen.
  eng::Node* getObjects() const { return _objects.get(); }

  using BattleView::loadLevel;
  /// Keeps the decorations as plain named nodes at their positions (no description is loaded) and the
  /// mode's wave cooldown.
  void loadLevel(int index, const LevelFile& level) override;
  eng::IntrusivePtr<TowerPlace> addTowerPlace(const TowerPlaseDef& def) override;
  void eraseTowerPlace(TowerPlace* place) override;
  TowerPlace* getSelectedTowerPlaces() override { return _selected; }
  void setSelectedTowerPlaces(TowerPlace* place) override { _selected = place; }
  void resetSelectedPlace() override { _selected = nullptr; }
  std::vector<eng::IntrusivePtr<TowerPlace>> getTowerPlaces() override { return _places; }
  TowerPlace* getTowerPlaceInLocation(const eng::Vec2& point) override;
  void excludeTower(const std::string& name) override { _excluded.push_back(name); }
  void startGame() override { _started = true; }
  void createHeroMenu() override {}
  std::vector<eng::IntrusivePtr<Decoration>> getDecorations(const std::string& name) override;
  void onCreateUnit(Unit*) override {}
  void onDeathUnit(Unit*) override {}
  void onDeathCanceled(Unit*) override {}
  void createIconForWave(const std::vector<eng::Vec2>& points, const WaveInfo& wave, UnitLayer layer,
                         const std::vector<std::string>& names, float delay) override;
  void onStartWave(const WaveInfo&) override {}
  void onWaveFinished() override {}
  void updateWaveCounter() override {}
  void updateSurvivalScore(int) override {}
  void addObject(eng::Node* node, int z) override;
  void removeObject(eng::Node* node) override;
  void createEffect(Unit*, Unit*, const std::string&) override {}
  void shake(float) override {}
  void createExplosion(const eng::Vec2&) override {}
  void createExplosionSpot(const eng::Vec2&) override {}
  void createFragments(const eng::Vec2&) override {}
  void createCloud(const eng::Vec2&) override {}
  void createRoutesMarkers(const std::vector<eng::Vec2>&, UnitLayer) override {}
  void createAddMoneyNode(int, const eng::Vec2&) override {}
  void createSubMoneyNode(int, const eng::Vec2&) override {}
  void onFinishGame(FinishLevelParams* params) override { _finished = params; }

protected:
  std::vector<eng::IntrusivePtr<TowerPlace>> _places;
  std::vector<eng::IntrusivePtr<Decoration>> _decorations;

private:
  eng::IntrusivePtr<eng::Node> _objects;
  TowerPlace* _selected = nullptr;
  std::vector<std::string> _excluded;
  FinishLevelParams* _finished = nullptr;
  int _levelIndex = -1;
  float _waveCooldown = 20;
  int _iconsCreated = 0;
  bool _started = false;
  bool _callWaves = false;
};
