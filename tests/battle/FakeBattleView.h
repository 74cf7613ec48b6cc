// @file FakeBattleView: a battle screen that records every call the model makes, one line of text each.
#pragma once

#include "battle/BattleView.h"
#include "battle/Decoration.h"
#include "battle/TowerPlace.h"
#include "battle/WaveGenerator.h"
#include "engine/core/Node.h"
#include "foundation/Convert.h"

#include <algorithm>
#include <string>
#include <vector>

class FakeBattleView : public BattleView {
public:
  std::vector<std::string> calls;
  std::vector<eng::IntrusivePtr<TowerPlace>> places;
  TowerPlace* selected = nullptr;
  std::vector<eng::IntrusivePtr<Decoration>> decorations;
  /// Stands for the objects layer, so that node ownership behaves as on the real screen.
  eng::IntrusivePtr<eng::Node> objects = eng::Node::create();
  FinishLevelParams* finished = nullptr;
  int iconsCreated = 0;
  /// Recording every addObject/removeObject slows long runs; the benchmark turns it off.
  bool recordObjects = true;

  void log(std::string line) { calls.push_back(std::move(line)); }
  /// How many recorded lines begin with `prefix`.
  int count(const std::string& prefix) const
  {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }

  void loadLevel(int index, const pugi::xml_node&) override { log("loadLevel " + std::to_string(index)); }
  eng::IntrusivePtr<TowerPlace> addTowerPlace(const TowerPlaseDef& def) override
  {
    log("addTowerPlace " + pointToStr(def.position) + (def.active ? " active" : ""));
    for (auto& p : places) {
      float d = 0;
      if (p->checkClick(def.position, d))
        return p;
    }
    auto place = TowerPlace::create(def);
    places.push_back(place);
    objects->addChild(place);
    return place;
  }
  void eraseTowerPlace(TowerPlace* place) override
  {
    log("eraseTowerPlace " + pointToStr(place->getPosition()));
    auto it = std::find_if(places.begin(), places.end(), [&](auto& p) { return p.get() == place; });
    if (it != places.end()) {
      objects->removeChild(place);
      places.erase(it);
    }
    selected = nullptr;
  }
  TowerPlace* getSelectedTowerPlaces() override { return selected; }
  void setSelectedTowerPlaces(TowerPlace* place) override { selected = place; }
  void resetSelectedPlace() override { selected = nullptr; }
  std::vector<eng::IntrusivePtr<TowerPlace>> getTowerPlaces() override { return places; }
  TowerPlace* getTowerPlaceInLocation(const eng::Vec2& point) override
  {
    for (auto& p : places) {
      float d = 0;
      if (p->checkClick(point, d))
        return p.get();
    }
    return nullptr;
  }
  void excludeTower(const std::string& name) override { log("excludeTower " + name); }
  void startGame() override { log("startGame"); }
  void createHeroMenu() override { log("createHeroMenu"); }
  std::vector<eng::IntrusivePtr<Decoration>> getDecorations(const std::string& name) override
  {
    std::vector<eng::IntrusivePtr<Decoration>> out;
    for (auto& d : decorations)
      if (d->getName() == name)
        out.push_back(d);
    return out;
  }
  void onCreateUnit(Unit*) override { log("onCreateUnit"); }
  void onDeathUnit(Unit*) override { log("onDeathUnit"); }
  void onDeathCanceled(Unit*) override { log("onDeathCanceled"); }
  void createIconForWave(const std::vector<eng::Vec2>& points, const WaveInfo& wave, UnitLayer layer,
                         const std::vector<std::string>&, float delay) override
  {
    ++iconsCreated;
    log("createIconForWave " + std::to_string(wave.index) + " " + unitLayerToStr(layer) + " at " +
        pointToStr(points.front()) + " delay " + floatToStr(delay));
  }
  void onStartWave(const WaveInfo& wave) override { log("onStartWave " + std::to_string(wave.index)); }
  void onWaveFinished() override { log("onWaveFinished"); }
  void updateWaveCounter() override {}
  void updateSurvivalScore(int) override {}
  void addObject(eng::Node* node, int) override
  {
    if (recordObjects)
      log("addObject");
    if (node->getParent() == nullptr)
      objects->addChild(node);
  }
  void removeObject(eng::Node* node) override
  {
    if (recordObjects)
      log("removeObject");
    if (node->getParent() == objects.get())
      objects->removeChild(node);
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
  }
};
