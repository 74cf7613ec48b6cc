// @file The content check's stand-in for the battle screen and its short battle on each level.
#pragma once

#include "battle/BattleView.h"
#include "battle/Decoration.h"
#include "battle/GameBoard.h"
#include "battle/TowerPlace.h"
#include "battle/WaveGenerator.h"
#include "engine/core/Node.h"
#include "engine/core/Problems.h"
#include "foundation/Convert.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace check {

/// The battle screen stand-in: places and decorations as the screen would make them, nothing drawn.
class CheckView : public BattleView {
public:
  void loadLevel(int, const pugi::xml_node& root) override
  {
    _decorations.clear();
    for (const pugi::xml_node d : root.child("decorations").children()) {
      if (d.type() != pugi::node_element)
        continue;
      const eng::ReadingScope at({}, xmlLoader::elementPath(d));
      auto decoration = Decoration::create();
      decoration->setName(d.name());
      // Read as the battle screen reads them, so that a bad coordinate is reported as there.
      decoration->setPosition(eng::Vec2(attrFloat(d.attribute("x"), 0), attrFloat(d.attribute("y"), 0)) *
                              GameBoard::getDesignScale());
      _decorations.push_back(decoration);
    }
  }
  eng::IntrusivePtr<TowerPlace> addTowerPlace(const TowerPlaseDef& def) override
  {
    auto place = TowerPlace::create(def);
    _places.push_back(place);
    _objects->addChild(place);
    return place;
  }
  void eraseTowerPlace(TowerPlace* place) override
  {
    _places.erase(std::remove_if(_places.begin(), _places.end(), [&](auto& p) { return p.get() == place; }),
                  _places.end());
    _selected = nullptr;
  }
  TowerPlace* getSelectedTowerPlaces() override { return _selected; }
  void setSelectedTowerPlaces(TowerPlace* place) override { _selected = place; }
  void resetSelectedPlace() override { _selected = nullptr; }
  std::vector<eng::IntrusivePtr<TowerPlace>> getTowerPlaces() override { return _places; }
  TowerPlace* getTowerPlaceInLocation(const eng::Vec2& point) override
  {
    for (auto& p : _places) {
      float d = 0;
      if (p->checkClick(point, d))
        return p.get();
    }
    return nullptr;
  }
  void excludeTower(const std::string& name) override { excluded.push_back(name); }
  void startGame() override {}
  void createHeroMenu() override {}
  std::vector<eng::IntrusivePtr<Decoration>> getDecorations(const std::string& name) override
  {
    std::vector<eng::IntrusivePtr<Decoration>> out;
    for (auto& d : _decorations)
      if (d->getName() == name)
        out.push_back(d);
    return out;
  }
  void onCreateUnit(Unit*) override {}
  void onDeathUnit(Unit*) override {}
  void onDeathCanceled(Unit*) override {}
  /// Plays the player who calls each wave as soon as its icon shows.
  void createIconForWave(const std::vector<eng::Vec2>&, const WaveInfo&, UnitLayer,
                         const std::vector<std::string>&, float) override
  {
    WaveGenerator::shared().resume();
  }
  void onStartWave(const WaveInfo&) override {}
  void onWaveFinished() override {}
  void updateWaveCounter() override {}
  void updateSurvivalScore(int) override {}
  void addObject(eng::Node* node, int) override
  {
    if (!node->getParent())
      _objects->addChild(node);
  }
  void removeObject(eng::Node* node) override
  {
    if (node->getParent() == _objects.get())
      _objects->removeChild(node);
  }
  void createEffect(Unit*, Unit*, const std::string&) override {}
  void shake(float) override {}
  void createExplosion(const eng::Vec2&) override {}
  void createExplosionSpot(const eng::Vec2&) override {}
  void createFragments(const eng::Vec2&) override {}
  void createCloud(const eng::Vec2&) override {}
  void createRoutesMarkers(const std::vector<eng::Vec2>&, UnitLayer) override {}
  void createAddMoneyNode(int, const eng::Vec2&) override {}
  void createSubMoneyNode(int, const eng::Vec2&) override {}
  void onFinishGame(FinishLevelParams*) override {}

  std::vector<std::string> excluded;

private:
  std::vector<eng::IntrusivePtr<TowerPlace>> _places;
  std::vector<eng::IntrusivePtr<Decoration>> _decorations;
  eng::IntrusivePtr<eng::Node> _objects = eng::Node::create();
  TowerPlace* _selected = nullptr;
};

/// Battle time each level mode is played for.
inline constexpr float kPlaySeconds = 90;

/// A short battle: the playable towers on the open places, every wave called at once. Faults that only
/// show while units spawn, shoot and die are logged here.
void playShortBattle(GameBoard& board, CheckView& view);

} // namespace check
