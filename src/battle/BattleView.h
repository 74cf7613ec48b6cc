// @file BattleView: what the battle model asks of the battle screen. The model never draws; the screen
// implements this and the tests record it.
#pragma once

#include "battle/BattleTypes.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace eng {
class Node;
}
namespace pugi {
class xml_node;
}
class Unit;
class TowerPlace;
class Decoration;
struct TowerPlaseDef;
struct WaveInfo;
struct FinishLevelParams;
struct LevelFile;

/// The model-to-screen seam. Every operation is one the board calls; the screen owns the nodes, the
/// model owns the rules.
class BattleView {
public:
  virtual ~BattleView() = default;

  /// End of GameBoard::loadLevel: background, decorations, wave cooldown; the screen then starts the model.
  /// The default hands the level's first element to the older form below.
  virtual void loadLevel(int index, const LevelFile& level);
  /// The older form, for screens that still walk the level file themselves; does nothing unless overridden.
  virtual void loadLevel(int /*index*/, const pugi::xml_node& /*root*/) {}

  /// A place is defined or a tower is sold; answers the place already at that position when there is one.
  virtual eng::IntrusivePtr<TowerPlace> addTowerPlace(const TowerPlaseDef& def) = 0;
  /// A tower was built on the place.
  virtual void eraseTowerPlace(TowerPlace* place) = 0;
  virtual TowerPlace* getSelectedTowerPlaces() = 0;
  virtual void setSelectedTowerPlaces(TowerPlace* place) = 0;
  virtual void resetSelectedPlace() = 0;
  virtual std::vector<eng::IntrusivePtr<TowerPlace>> getTowerPlaces() = 0;
  virtual TowerPlace* getTowerPlaceInLocation(const eng::Vec2& point) = 0;
  /// The level's parameters forbid this tower.
  virtual void excludeTower(const std::string& name) = 0;

  virtual void startGame() = 0;
  virtual void createHeroMenu() = 0;
  /// Marker decorations by node name (heroes' "base_point", the automatic player).
  virtual std::vector<eng::IntrusivePtr<Decoration>> getDecorations(const std::string& name) = 0;

  virtual void onCreateUnit(Unit* unit) = 0;
  virtual void onDeathUnit(Unit* unit) = 0;
  virtual void onDeathCanceled(Unit* unit) = 0;

  /// Pre-delay notice of a wave: one icon on a route whose main polyline is `points` (never empty).
  virtual void createIconForWave(const std::vector<eng::Vec2>& points, const WaveInfo& wave, UnitLayer layer,
                                 const std::vector<std::string>& names, float delay) = 0;
  virtual void onStartWave(const WaveInfo& wave) = 0;
  /// A wave's creeps are all spawned and gone: the player may call the next one.
  virtual void onWaveFinished() = 0;
  virtual void updateWaveCounter() = 0;
  virtual void updateSurvivalScore(int score) = 0;

  /// Any visible model object joins or leaves the objects layer (z is not used: the screen orders by y).
  virtual void addObject(eng::Node* node, int z) = 0;
  virtual void removeObject(eng::Node* node) = 0;
  virtual void createEffect(Unit* attacker, Unit* target, const std::string& name) = 0;
  virtual void shake(float power) = 0;

  virtual void createExplosion(const eng::Vec2& point) = 0;
  virtual void createExplosionSpot(const eng::Vec2& point) = 0;
  virtual void createFragments(const eng::Vec2& point) = 0;
  virtual void createCloud(const eng::Vec2& point) = 0;
  virtual void createRoutesMarkers(const std::vector<eng::Vec2>& points, UnitLayer layer) = 0;
  virtual void createAddMoneyNode(int amount, const eng::Vec2& point) = 0;
  virtual void createSubMoneyNode(int amount, const eng::Vec2& point) = 0;

  /// The battle is over; the parameters stay valid for the life of the board.
  virtual void onFinishGame(FinishLevelParams* params) = 0;
};
