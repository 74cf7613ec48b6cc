// @file Unit: the one actor class of a battle (creeps, towers, bullets, heroes, summons) with health,
// damage intake, status effects, a mover, targets, skills and its behaviour machine.
#pragma once

#include "battle/BattleTypes.h"
#include "battle/IndicatorNode.h"
#include "battle/MachineUnit.h"
#include "battle/Mover.h"
#include "battle/mlEffect.h"
#include "engine/core/Node.h"
#include "framework/NodeExt.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Unit;
class UnitSkill;
class GameBoard;
using UnitPtr = eng::IntrusivePtr<Unit>;
using UnitSkillPtr = eng::IntrusivePtr<UnitSkill>;

class Unit : public eng::Node, public NodeExt, public MachineUnit {
public:
  using HealthListener = std::function<void(float current, float maximum)>;
  struct BulletParam {
    int rotation = 0;
    eng::Vec2 offset;
  };

  Unit();
  ~Unit() override;

  /// Builds a unit from directory + "/" + fileName (no slash after an empty directory or one that ends
  /// in "/"). Null, with a log line, when the file is missing or does not parse.
  static UnitPtr create(const std::string& directory, const std::string& fileName, Unit* previous = nullptr);

  eng::Node* as_node_pointer() override { return this; }

  /// False when the description cannot be read; the unit is then unusable.
  virtual bool init(const std::string& directory, const std::string& fileName, Unit* previous = nullptr);
  static std::string joinPath(const std::string& directory, const std::string& fileName);

  /// The board frame of this unit.
  void update(float dt) override;
  /// Ask for the memory the frame of this unit reads, in three steps a few units apart (each reads what
  /// the step before asked for): the object, the lists it holds, what they point to.
  void prefetchObject() const;
  void prefetchLists() const;
  void prefetchLinked() const;
  /// The unit's type and position, which the target assignment reads of every unit.
  void prefetchTargeting() const;
  /// What the assignment reads and writes of an attacker: its targets, its range and its state machine.
  void prefetchAssignment() const;

  // ---- overridable operations -----------------------------------------------------------------------
  /// Further narrowing of the range test (desants and heroes measure from their base).
  virtual bool checkTargetByRadius(const Unit* target) const { return true; }
  virtual void capture_targets(const std::vector<UnitPtr>& targets);
  /// True when capture_targets(targets) would change nothing: the same targets in the same order and an
  /// event the machine ignores in its state. The target assignment then leaves the unit alone. A class
  /// whose capture does more must answer false (or what its own capture would do).
  virtual bool captureChangesNothing(const std::vector<UnitPtr>& targets);
  virtual void get_targets(std::vector<UnitPtr>& out) const { out = _targets; }
  virtual void clear();
  virtual void moveByRoute(const std::vector<eng::Vec2>& points);
  virtual void skillActivated(UnitSkill* skill);
  virtual void skillDeactivated(UnitSkill* skill);
  bool setProperty(const std::string& name, const std::string& value) override;
  using NodeExt::setProperty;
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;
  virtual void loadXmlSkills(const pugi::xml_node& element);
  virtual void loadXmlSkill(const pugi::xml_node& element);

  void on_shoot(unsigned index) override;
  void on_sleep() override;
  void on_cocking() override;
  void on_relaxation() override;
  void on_readyfire(float delay) override;
  void on_charging() override;
  void on_waittarget() override;
  void on_move() override;
  void on_stop() override;
  void on_die() override;
  void on_die_finish() override;
  void on_enter() override;
  void move_update(float dt) override;
  void stop_update(float dt) override;
  virtual void on_mover(const eng::Vec2& position, const eng::Vec2& direction);
  virtual void on_movefinish();
  virtual void on_damage(float damage) {}

  // ---- damage -----------------------------------------------------------------------------------------
  void applyDamage(Unit* attacker, float factor = 1);
  void applyDamageToTarget(Unit* target);
  void applyTimedDamage(float dt);
  /// This frame's damage over time, before the shield multiplier (most frames of most units: none).
  void takeTimedDamage(float unshielded)
  {
    if (const float damage = unshielded * _shieldRate; damage != 0)
      takeShieldedTimedDamage(damage);
  }
  void setCurrentHealth(float h);
  float getCurrentHealth() const { return _currentHealth; }
  /// An attack from outside the machine with another effect record (sniper, bonus items).
  void forceShoot(Unit* target, const mlEffect& effect);

  // ---- health listeners ---------------------------------------------------------------------------
  /// Listeners are called in ascending key order, each in place (it keeps its own state from call to
  /// call). One may add or remove listeners, itself included, while it is called: the call still reaches
  /// every listener there was when it began, with the callback it had then.
  void addHealthListener(std::uint64_t key, HealthListener listener);
  void removeHealthListener(std::uint64_t key);
  /// While the counter is above 0, health changes are not reported.
  void lockHealthNotification() { ++_healthLock; }
  void unlockHealthNotification() { _healthLock = _healthLock > 0 ? _healthLock - 1 : 0; }
  void notifyHealth(float current, float maximum);

  // ---- accessors ----------------------------------------------------------------------------------------
  Unit* getCurrentDamager() const { return _currentDamager.get(); }
  void setCurrentDamager(Unit* u) { _currentDamager = u; }
  float getRate() const { return _rate; }
  /// Current and maximum health both become catalogue health × rate.
  void setRate(float r);
  const std::string& getEffectOnShoot() const { return _effectOnShoot; }
  unsigned getLevel() const { return _level; }
  void setLevel(unsigned l) { _level = l; }
  unsigned getMaxLevel() const { return _maxLevel; }
  void setMaxLevel(unsigned l) { _maxLevel = l; }
  unsigned getMaxLevelForLevel() const { return _maxLevelForLevel; }
  void setMaxLevelForLevel(unsigned l) { _maxLevelForLevel = l; }
  unsigned getCost() const { return _cost; }
  void setCost(unsigned c) { _cost = c; }
  float getRadius() const { return _radius; }
  void setRadius(float r) { _radius = r; }
  BodyType getBodyType() const { return _bodyType; }
  void setBodyType(BodyType b) { _bodyType = b; }
  float getDefaultHealth() const { return _defaultHealth; }
  float getHealth() const { return _health; }
  /// Sets catalogue, maximum and current health.
  void setHealth(float h);
  bool getMoveFinished() const { return _moveFinished; }
  bool getDamageBySector() const { return _damageBySector; }
  void setDamageBySector(bool b) { _damageBySector = b; }
  float getDamageBySectorAngle() const { return _damageBySectorAngle; }
  void setDamageBySectorAngle(float a) { _damageBySectorAngle = a; }
  UnitLayer getUnitLayer() const { return _unitLayer; }
  void setUnitLayer(UnitLayer l) { _unitLayer = l; }
  const std::vector<UnitLayer>& getAllowTargets() const { return _allowTargets; }
  void setAllowTargets(const std::vector<UnitLayer>& a) { _allowTargets = a; }
  unsigned getMaxTargets() const { return _maxTargets; }
  void setMaxTargets(unsigned m) { _maxTargets = m; }
  UnitType getType() const { return _type; }
  void setType(UnitType t) { _type = t; }
  const std::string& getSoundMove() const { return _soundMove; }
  int getLifeCost() const { return _lifeCost; }
  float getExp() const { return _exp; }
  const std::string& getBullet() const { return _bullet; }
  const std::map<int, BulletParam>& getBulletParams() const { return _bulletParams; }
  BulletParam getBulletParam(int angle) const;
  int getFacingAngle() const { return _facingAngle; }
  void setFacingAngle(int a) { _facingAngle = a; }
  bool getTurnOnAttack() const { return _turnOnAttack; }
  float getShieldRate() const { return _shieldRate; }
  float getRageRate() const { return _rageRate; }
  int getAdditionalZOrder() const { return _additionalZOrder; }

  mlEffect& getEffect() { return _effect; }
  const mlEffect& getEffect() const { return _effect; }
  Mover& getMover() { return _mover; }
  const Mover& getMover() const { return _mover; }
  const std::vector<UnitPtr>& getTargets() const { return _targets; }
  std::vector<UnitSkillPtr>& getSkills()
  {
    skillsWillChange();
    return _skills;
  }
  const std::vector<UnitSkillPtr>& getSkills() const { return _skills; }
  void addSkill(const UnitSkillPtr& skill);
  void removeSkill(UnitSkill* skill);
  IndicatorNode* getHealthIndicator() const { return _healthIndicator.get(); }

  /// The board this unit acts on: the battle being played.
  GameBoard* board() const;

  /// The drawing order a unit gives itself: sky units on top, others by y.
  int computeZOrder() const;
  void applyZOrder() { setLocalZOrder(computeZOrder()); }
  /// Node position and mover location together.
  void placeAt(const eng::Vec2& point);

  /// Fire-and-forget helper: runs the node event when the description has one.
  void runUnitEvent(const std::string& name) { runEvent(name); }
  /// The file the unit was built from (for log lines).
  const std::string& getDescriptionFile() const { return _file; }
  /// A shot (a bullet) is never hit, never upgraded and never takes targets: it is built without a health
  /// bar and without reading its research level, and flies at the target it was made with.
  virtual bool isShot() const { return false; }

protected:
  /// Health bars draw over the unit's own pictures.
  static constexpr int kHealthIndicatorZ = 100;
  /// Applies the root element of the unit's description; `serial` names that parse of the file (see
  /// descriptions::unit).
  virtual void loadDescription(const pugi::xml_node& root, std::uint64_t serial);
  /// Puts the health bar above the unit's picture ("skin").
  void placeHealthIndicator();
  /// Turn toward the first target (skipped when it stands on the unit).
  void turnToTarget();
  void updateSkills(float dt, bool& executing);
  void takeShieldedTimedDamage(float damage);
  void skillsWillChange();
  template <class Visit> void walkSkills(Visit&& visit);

public:
  /// Stops the looping move sound (the board calls it when a unit leaves).
  void stopMoveSound();

protected:
  /// Reads the mover section.
  void loadMover(const pugi::xml_node& element);
  void loadExtraProperties(const pugi::xml_node& element);
  /// The bullet creation of one shot (a bullet unit overrides on_shoot and never gets here).
  void shootBullet(Unit* target);

  // What the target assignment reads of every unit first, next to the machine's fields.
  UnitType _type = UnitType::creep;
  UnitLayer _unitLayer = UnitLayer::earth;
  BodyType _bodyType = BodyType::equipment;
  float _defaultHealth = 1;
  float _health = 1;
  float _currentHealth = 1;
  float _rate = 1;
  float _radius = 0;
  std::vector<UnitLayer> _allowTargets;
  unsigned _maxTargets = 1;
  bool _damageBySector = false;
  float _damageBySectorAngle = 0;
  std::vector<UnitPtr> _targets;
  std::string _file;
  UnitPtr _currentDamager;
  /// Who a kill by the last hit, or by a timed effect it set, is credited to: the attacker or a
  /// bullet's shooter.
  UnitPtr _currentKiller;
  mlEffect _effect;
  Mover _mover;
  int _facingAngle = -1;
  bool _turnOnAttack = true;
  std::vector<UnitSkillPtr> _skills;
  // While the skills update, the list as it was when they started; filled only when one of them changes it.
  std::vector<UnitSkillPtr> _skillsAtUpdate;
  bool _updatingSkills = false;
  eng::IntrusivePtr<IndicatorNode> _healthIndicator;
  // What the bar was last set from (health, full health, the bar's scale): a burning creep is set every
  // frame, mostly to what it already shows, and the bar is a node of its own elsewhere in memory.
  bool _barSet = false;
  float _barHealth = 0;
  float _barFull = 0;
  float _barScale = 0;
  std::string _bullet;
  std::map<int, BulletParam> _bulletParams;
  std::string _effectOnShoot;
  unsigned _level = 1;
  unsigned _maxLevel = 1;
  unsigned _maxLevelForLevel = static_cast<unsigned>(-1);
  unsigned _cost = 0;
  int _lifeCost = 0;
  float _exp = 0;
  int _additionalZOrder = 0;
  std::string _soundMove;
  int _soundMoveId = -1;
  bool _moveFinished = false;
  float _shieldRate = 1;
  float _rageRate = 1;
  using HealthListeners = std::map<std::uint64_t, HealthListener>;
  struct HealthCall;
  /// Before the listeners change while they are being called: every call under way takes the rest of its
  /// listeners as they are, and the ones taken out are kept until the outermost call is over.
  void healthListenersWillChange();
  HealthListeners _healthListeners;
  std::vector<HealthListeners::node_type> _healthListenersGone;
  HealthCall* _healthCall = nullptr;
  int _healthLock = 0;
  // Set while a forced shot runs: bullets made then carry the forced record to their impact.
  const mlEffect* _forcedEffect = nullptr;
};
