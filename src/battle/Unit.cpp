// @file Unit: construction from its description, the frame, damage intake, shots and the state hooks.
#include "battle/Unit.h"

#include "battle/BattleView.h"
#include "battle/Bullet.h"
#include "battle/DescriptionCache.h"
#include "battle/GameBoard.h"
#include "battle/IndicatorNode.h"
#include "battle/Targeting.h"
#include "battle/UnitSkill.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Numbers.h"
#include "engine/core/Problems.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/LogOnce.h"
#include "foundation/Resources.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/xmlLoader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <pugixml.hpp>
#include <string_view>

Unit::Unit() : _effect(this)
{
  _mover.setOnChangePosition([this](const eng::Vec2& p, const eng::Vec2& d) { on_mover(p, d); });
  _mover.setOnFinish([this] { on_movefinish(); });
}

Unit::~Unit() = default;

std::string Unit::joinPath(const std::string& directory, const std::string& fileName)
{
  if (directory.empty() || directory.back() == '/')
    return directory + fileName;
  return directory + "/" + fileName;
}

UnitPtr Unit::create(const std::string& directory, const std::string& fileName, Unit* previous)
{
  UnitPtr unit = eng::make<Unit>();
  if (!unit->init(directory, fileName, previous))
    return nullptr;
  return unit;
}

bool Unit::init(const std::string& directory, const std::string& fileName, Unit* previous)
{
  _file = joinPath(directory, fileName);
  NodeExt::init();
  if (!_healthIndicator && !isShot()) {
    _healthIndicator = IndicatorNode::create();
    _barSet = false;
    _healthIndicator->setVisible(false);
    addChild(_healthIndicator, kHealthIndicatorZ);
  }

  // Bullets and creeps of one type share one parsed description: reading and parsing the file for every
  // shot was a fifth of a battle's time without drawing.
  // The description cache looks at the file itself (it reads a changed file again), so the path found for
  // the previous unit of the type is tried without asking the file system once more; a file gone from
  // there is looked for again.
  const std::string cached = eng::FileUtils::getInstance().cachedFullPathForFilename(_file);
  std::uint64_t serial = 0;
  const pugi::xml_document* doc = cached.empty() ? nullptr : descriptions::unit(cached, serial);
  if (!doc)
    doc = descriptions::unit(resourceFullPath(_file), serial);
  // A unit that cannot be read must not exist: an invisible default creep would block its wave for ever.
  if (!doc) {
    report_once(_file, "",
                "unit description: expected a readable XML file (or one nested at most " +
                    std::to_string(xmlLoader::kMaxNesting) + " deep)");
    return false;
  }
  {
    const eng::ReadingScope reading(_file);
    loadDescription(doc->first_child(), serial);
  }
  placeHealthIndicator();

  if (!_startState.empty()) {
    if (FiniteState::State* s = state(_startState))
      start(s->get_name());
    else
      report_once(_file, "machine_unit/start_state", "unknown state '" + _startState + "'; staying in sleep");
  }
  if (_type == UnitType::tower && !isShot())
    _maxLevelForLevel = static_cast<unsigned>(UserData::shared().tower_upgradeLevel(getName()));

  if (previous) {
    // A tower keeps its rhythm across an upgrade: same state, same shots left, same countdown.
    if (previous->current_state_id() != current_state_id() && previous->current_state_id() != 0)
      restart(previous->current_state_id());
    _charges = previous->getCharges();
    _timer = previous->getTimer();
  }
  return true;
}

void Unit::loadDescription(const pugi::xml_node& root, std::uint64_t)
{
  NodeExt::load(root);
}

GameBoard* Unit::board() const
{
  return GameBoard::current();
}

// ---- description ------------------------------------------------------------------------------------------

namespace {

std::vector<UnitLayer> parseLayers(const std::string& text)
{
  std::vector<UnitLayer> out;
  for (const std::string& s : split(text, ','))
    out.push_back(strToUnitLayer(s));
  return out;
}

} // namespace

bool Unit::setProperty(const std::string& name, const std::string& value)
{
  // Compared as a view: a string compared with a literal compares bytes before lengths.
  const std::string_view n = name;
  if (n == "radius")
    _radius = strToFloat(value);
  else if (n == "health")
    setHealth(strToFloat(value));
  else if (n == "velocity") {
    _mover.setVelocity(strToFloat(value));
    _mover.setDefaultVelocity(strToFloat(value));
  } else if (n == "unittype")
    _type = strToUnitType(value);
  else if (n == "unitlayer") {
    if (value.empty())
      log_once("%s: unitlayer: empty value gives the layer any", _file.c_str());
    _unitLayer = value.empty() ? UnitLayer::any : strToUnitLayer(value);
  } else if (n == "allowtargets") {
    for (UnitLayer l : parseLayers(value))
      _allowTargets.push_back(l);
  } else if (n == "maxtargets")
    _maxTargets = static_cast<unsigned>(std::max(strToInt(value), 0));
  else if (n == "damagebysector")
    _damageBySector = strToBool(value);
  else if (n == "sectorangle")
    _damageBySectorAngle = strToFloat(value);
  else if (n == "damage")
    _effect.damage = strToFloat(value);
  else if (n == "velocityRate")
    _effect.velocityRate = strToFloat(value);
  else if (n == "velocityTime")
    _effect.velocityTime = strToFloat(value);
  else if (n == "bullet")
    _bullet = value;
  else if (n == "bullet_params") {
    for (const std::string& entry : split(value, '|')) {
      std::vector<std::string> f = split(entry, ',');
      if (f.size() < 3) {
        log_once("%s: bullet_params: expected 'angle,rotation,offset' entries, got '%s'", _file.c_str(),
                 entry.c_str());
        continue;
      }
      // The offset is a point text that may itself hold no comma; everything after the second comma is it.
      std::string offset = f[2];
      for (std::size_t i = 3; i < f.size(); ++i)
        offset += "," + f[i];
      _bulletParams[strToInt(f[0])] = BulletParam{strToInt(f[1]), strToPoint(offset)};
    }
  } else if (n == "effect_on_shoot")
    _effectOnShoot = value;
  else if (n == "maxlevel")
    _maxLevel = static_cast<unsigned>(std::max(strToInt(value), 0));
  else if (n == "lifecost")
    _lifeCost = strToInt(value);
  else if (n == "exp")
    _exp = strToFloat(value);
  else if (n == "sound_onmove")
    _soundMove = value;
  else if (n == "additionalzorder")
    _additionalZOrder = strToInt(value);
  else if (n == "turnonattack")
    _turnOnAttack = strToBool(value);
  else if (n == "allowmenu")
    getParamCollection().set("showmenu", value);
  else
    return NodeExt::setProperty(name, value);
  return true;
}

bool Unit::loadXmlEntity(const std::string& tag, const pugi::xml_node& element)
{
  const std::string_view t = tag;
  if (t == "machine_unit")
    MachineExt::load(element, _file);
  else if (t == "effects")
    _effect.load(element);
  else if (t == "mover")
    loadMover(element);
  else if (t == "extraproperties")
    loadExtraProperties(element);
  else if (t == "skills")
    loadXmlSkills(element);
  else
    return NodeExt::loadXmlEntity(tag, element);
  return true;
}

void Unit::loadMover(const pugi::xml_node& element)
{
  pugi::xml_node params = element.child("params");
  if (pugi::xml_node a = params.child("allowangles")) {
    std::vector<unsigned> angles;
    for (const std::string& s : split(a.attribute("value").as_string(), ','))
      angles.push_back(static_cast<unsigned>(strToInt(s)));
    _mover.setAllowAngles(angles);
  }
  if (pugi::xml_node t = params.child("thresold"))
    _mover.setAngleThresold(
        static_cast<unsigned>(std::max(strToFloat(t.attribute("value").as_string()), 0.f)));
}

void Unit::loadExtraProperties(const pugi::xml_node& element)
{
  // Anchor points of the status visuals; the screen reads them from the parameters.
  ParamCollection& pc = getParamCollection();
  const std::pair<const char*, const char*> keys[] = {
      {"electro_pos", ""}, {"electro_size", ""}, {"electro_scale", "1"},   {"fire_pos", ""},
      {"fire_scale", "1"}, {"freezing_pos", ""}, {"freezing_scale", "0.5"}};
  for (const auto& [key, def] : keys) {
    pugi::xml_attribute a = element.attribute(key);
    pugi::xml_node c = element.child(key);
    std::string v =
        a ? a.as_string() : (c ? std::string(c.attribute("value").as_string()) : std::string(def));
    if (!v.empty())
      pc.set(key, v);
  }
}

void Unit::loadXmlSkills(const pugi::xml_node& element)
{
  for (pugi::xml_node child : element.children())
    loadXmlSkill(child);
}

void Unit::loadXmlSkill(const pugi::xml_node& element)
{
  if (UnitSkillPtr skill = UnitSkill::create(element, this)) {
    skillsWillChange();
    _skills.push_back(skill);
  }
}

// ---- health -----------------------------------------------------------------------------------------------

void Unit::setHealth(float h)
{
  _defaultHealth = h;
  _health = h;
  setCurrentHealth(h);
}

void Unit::setRate(float r)
{
  _rate = r;
  _health = _defaultHealth * r;
  setCurrentHealth(_defaultHealth * r);
}

void Unit::placeHealthIndicator()
{
  if (!_healthIndicator)
    return;
  // Centred just over the unit's head: the pictures leave a margin above the figure, so the bar sits
  // about a third of the way down from the top of the picture.
  float top = 40;
  if (eng::Node* skin = getChildByName("skin")) {
    const eng::Rect box = skin->getBoundingBox();
    if (box.size.height > 0)
      top = box.origin.y + box.size.height * 0.68f + 2;
  }
  _healthIndicator->setPosition({-IndicatorNode::IndicatorWidth / 2, top});
}

void Unit::setCurrentHealth(float h)
{
  _currentHealth = h;
  const float full = _defaultHealth * _rate;
  const float scale = _health != 0 ? _health : 1.f;
  // Compared bit for bit: the same figures give the same bar, NaN and -0 included.
  const auto same = [](float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  };
  if (_healthIndicator &&
      !(_barSet && same(h, _barHealth) && same(full, _barFull) && same(scale, _barScale))) {
    _healthIndicator->setVisible(h > 0 && h < full);
    _healthIndicator->setProgress(h / scale);
    _barHealth = h;
    _barFull = full;
    _barScale = scale;
    _barSet = true;
  }
  notifyHealth(h, full);
}

// One call of the health listeners under way. It walks the list itself until the list changes during a
// listener; from then on it walks what was left of the list at that moment.
struct Unit::HealthCall {
  HealthCall* outer = nullptr;
  HealthListeners::iterator at;
  bool listChanged = false;
  std::vector<const HealthListener*> rest;
};

void Unit::healthListenersWillChange()
{
  for (HealthCall* call = _healthCall; call; call = call->outer) {
    if (call->listChanged)
      continue;
    call->listChanged = true;
    for (auto it = std::next(call->at); it != _healthListeners.end(); ++it)
      call->rest.push_back(&it->second);
  }
}

void Unit::addHealthListener(std::uint64_t key, HealthListener listener)
{
  if (!_healthCall) {
    _healthListeners[key] = std::move(listener);
    return;
  }
  // The callback it replaces may be the one running, or one a call under way has still to make: it is set
  // aside as a removed one is.
  removeHealthListener(key);
  _healthListeners.emplace(key, std::move(listener));
}

void Unit::removeHealthListener(std::uint64_t key)
{
  if (!_healthCall) {
    _healthListeners.erase(key);
    return;
  }
  healthListenersWillChange();
  if (auto node = _healthListeners.extract(key))
    _healthListenersGone.push_back(std::move(node));
}

void Unit::notifyHealth(float current, float maximum)
{
  if (_healthLock > 0 || _healthListeners.empty())
    return;
  // A listener may let go of the last reference to this unit.
  const UnitPtr hold(referenceCount() > 0 ? this : nullptr);
  HealthCall call;
  call.outer = _healthCall;
  _healthCall = &call;
  // Counted down rather than stepped to the end: the step past the last listener walks back up the tree.
  call.at = _healthListeners.begin();
  for (std::size_t left = _healthListeners.size(); left > 0; --left) {
    if (call.at->second)
      call.at->second(current, maximum);
    if (call.listChanged || left == 1)
      break;
    ++call.at;
  }
  if (call.listChanged)
    for (const HealthListener* cb : call.rest)
      if (*cb)
        (*cb)(current, maximum);
  _healthCall = call.outer;
  if (!_healthCall)
    _healthListenersGone.clear();
}

// ---- frame --------------------------------------------------------------------------------------------

template <class Visit> void Unit::walkSkills(Visit&& visit)
{
  if (_updatingSkills) { // a skill reaching its own unit again: walk a copy
    const std::vector<UnitSkillPtr> skills = _skills;
    for (const auto& s : skills)
      visit(s.get());
    return;
  }
  // The skills walk the list as it was when the walk started. It is copied only when one of them changes
  // it (skillsWillChange), not on every frame or hit of every unit.
  _updatingSkills = true;
  struct Done {
    Unit& u;
    ~Done()
    {
      u._updatingSkills = false;
      u._skillsAtUpdate.clear();
    }
  } done{*this};
  const std::size_t n = _skills.size();
  for (std::size_t i = 0; i < n; ++i)
    visit((_skillsAtUpdate.empty() ? _skills : _skillsAtUpdate)[i].get());
}

void Unit::updateSkills(float dt, bool& executing)
{
  executing = false;
  if (_skills.empty())
    return; // most units: no copy, no state name
  for (const auto& s : _skills)
    if (s->execution())
      executing = true;
  const int stateNow = current_state_id();
  walkSkills([&](UnitSkill* s) {
    if (executing && !s->execution())
      return;
    if (!s->actsInState(stateNow))
      return;
    s->update(dt, this);
  });
}

void Unit::skillsWillChange()
{
  if (_updatingSkills && _skillsAtUpdate.empty())
    _skillsAtUpdate = _skills;
}

void Unit::prefetchObject() const
{
  // The whole object: the node, machine and unit parts are all read in a frame.
  const char* const self = reinterpret_cast<const char*>(this);
  const char* begin = std::min(reinterpret_cast<const char*>(static_cast<const eng::Node*>(this)), self);
  for (const char* p = begin; p < self + sizeof(Unit); p += 64)
    __builtin_prefetch(p);
}

void Unit::prefetchLists() const
{
  // The lists the object holds; asked for once the object itself has arrived.
  if (!_skills.empty())
    __builtin_prefetch(_skills.data());
  if (!_mover.getRoute().empty())
    __builtin_prefetch(_mover.getRoute().data());
  if (!_mover.getAllowAngles().empty())
    __builtin_prefetch(_mover.getAllowAngles().data());
  if (!getOwnChildren().empty())
    __builtin_prefetch(getOwnChildren().data());
  // A burning unit calls its first health listener every frame.
  if (!_healthListeners.empty())
    __builtin_prefetch(&_healthListeners.begin()->second);
}

void Unit::prefetchTargeting() const
{
  __builtin_prefetch(&_type);
  __builtin_prefetch(&getPosition());
}

void Unit::prefetchAssignment() const
{
  // The machine's current state and last answer end the machine, and the target, the range and the
  // targets follow them: one short stretch of the object.
  const char* const end = reinterpret_cast<const char*>(&_targets + 1);
  for (const char* p = reinterpret_cast<const char*>(&_target) - 64; p < end; p += 64)
    __builtin_prefetch(p);
  __builtin_prefetch(end - 1);
}

void Unit::prefetchLinked() const
{
  // What those lists point to; asked for once the lists have arrived.
  for (std::size_t i = 0; i < _skills.size() && i < 2; ++i)
    __builtin_prefetch(_skills[i].get());
  for (const auto& child : getOwnChildren())
    __builtin_prefetch(child.get());
}

void Unit::update(float dt)
{
  UnitPtr keep(this); // a state hook may take the unit off the board mid-frame
  // Most units have no skills: the call is not made for them.
  if (!_skills.empty() && !isState(state_death)) {
    bool executing = false;
    updateSkills(dt, executing);
    if (executing)
      return;
  }
  if (_turnOnAttack && !_targets.empty()) { // a tower without a target keeps its facing
    const int s = current_state_id();
    if (s != state_move && s != state_death && s != state_enter)
      turnToTarget();
  }
  machineUpdate(dt);
  if (_effect.settled(dt)) {
    // Nothing runs on the unit: the effect step would change nothing, the speed factor is 1 and the
    // burn +0 (still through the shield, as the full step would take it).
    _mover.setVelocity(_mover.getDefaultVelocity() * 1.f);
    takeTimedDamage(0.f);
    return;
  }
  _effect.update(dt);
  _mover.setVelocity(_mover.getDefaultVelocity() * _effect.speedFactor());
  applyTimedDamage(dt);
}

void Unit::turnToTarget()
{
  if (_targets.empty())
    return;
  const eng::Vec2 d = _targets.front()->getPosition() - getPosition();
  if (d.x == 0 && d.y == 0)
    return;
  const eng::Vec2 direction = d.getNormalized();
  _mover.setDirection(direction);
  on_mover(getPosition(), direction);
}

void Unit::applyTimedDamage(float dt)
{
  takeTimedDamage(_effect.timedDamage(dt));
}

void Unit::takeShieldedTimedDamage(float damage)
{
  const bool wasAlive = _currentHealth > 0;
  setCurrentHealth(_currentHealth - damage);
  on_damage(damage);
  // A burn that finishes a unit is credited to whoever set it (a bullet's shooter), once.
  if (wasAlive && _currentHealth <= 0 && _currentKiller)
    if (GameBoard* b = board())
      b->onKill(_currentKiller.get(), this);
}

int Unit::computeZOrder() const
{
  // Worked out for every unit that moves or turns, every frame: rounded in place, as lround would.
  const int base = _unitLayer == UnitLayer::sky ? 9000 : -static_cast<int>(eng::roundToLong(getPositionY()));
  return base + _additionalZOrder;
}

void Unit::placeAt(const eng::Vec2& point)
{
  _mover.setLocation(point);
  setPosition(point);
  applyZOrder();
}

void Unit::on_mover(const eng::Vec2& position, const eng::Vec2&)
{
  setPosition(position);
  const int angle = static_cast<int>(_mover.getCurrentAngle());
  if (angle != _facingAngle && (_type != UnitType::creep || _mover.getVelocity() > 0)) {
    _facingAngle = angle;
    runEvent("on_rotate" + std::to_string(angle));
  }
  applyZOrder();
}

void Unit::on_movefinish()
{
  stop();
  _moveFinished = true;
}

void Unit::moveByRoute(const std::vector<eng::Vec2>& points)
{
  std::vector<eng::Vec2> route{getPosition()};
  if (!points.empty()) {
    std::size_t nearest = 0;
    float best = getPosition().distance(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
      const float d = getPosition().distance(points[i]);
      if (d < best) {
        best = d;
        nearest = i;
      }
    }
    route.insert(route.end(), points.begin() + static_cast<std::ptrdiff_t>(nearest) + 1, points.end());
  }
  _mover.setRoute(route);
}

// ---- targets and damage -------------------------------------------------------------------------------

void Unit::capture_targets(const std::vector<UnitPtr>& targets)
{
  _targets = targets;
  _target = targets.empty() ? nullptr : targets.front();
  pushAndProcess(targets.empty() ? event_notarget : event_seetarget);
}

bool Unit::captureChangesNothing(const std::vector<UnitPtr>& targets)
{
  const Unit* first = targets.empty() ? nullptr : targets.front().get();
  const bool same = targets.size() == _targets.size() && _target.get() == first &&
                    std::equal(targets.begin(), targets.end(), _targets.begin(),
                               [](const UnitPtr& a, const UnitPtr& b) { return a.get() == b.get(); });
  if (same && would_ignore(targets.empty() ? event_notarget : event_seetarget))
    return true;
  // A shot's capture does nothing at all (it flies at the target it was made with).
  return isShot();
}

void Unit::applyDamage(Unit* attacker, float factor)
{
  if (!attacker)
    return;
  UnitPtr keep(this);
  _currentDamager = attacker;
  // A bullet forgets its shooter on impact: a burn it leaves behind is the shooter's to finish.
  _currentKiller = attacker;
  if (auto* bullet = dynamic_cast<Bullet*>(attacker); bullet && bullet->getShooter())
    _currentKiller = bullet->getShooter();
  _effect.applyHitEffects(attacker->getEffect());
  const float damage = std::max(attacker->getEffect().damage - _effect.armor, 0.f) * factor * _shieldRate *
                       attacker->getRageRate();
  const bool wasAlive = _currentHealth > 0;
  setCurrentHealth(_currentHealth - damage);
  GameBoard* b = board();
  if (damage != 0) {
    on_damage(damage);
    if (b)
      b->onDamage(attacker, this, damage);
  }
  if (!_skills.empty())
    walkSkills([damage](UnitSkill* s) { s->onDamage(damage); });
  // Only the hit that takes the unit from alive to dead is a kill; a bullet's kill is its shooter's.
  if (wasAlive && _currentHealth <= 0 && b)
    b->onKill(_currentKiller.get(), this);
}

void Unit::applyDamageToTarget(Unit* target)
{
  GameBoard* b = board();
  BattleView* view = b ? b->getView() : nullptr;
  if (_damageBySector) {
    if (b)
      applyDamageBySector(this, b->getUnits(), TargetingMetrics::current(), view);
    return;
  }
  if (!target)
    return;
  UnitPtr keep(target);
  target->applyDamage(this, 1);
  if (view)
    view->createEffect(this, target, _effectOnShoot);
}

Unit::BulletParam Unit::getBulletParam(int angle) const
{
  auto it = _bulletParams.find(angle);
  return it == _bulletParams.end() ? BulletParam{} : it->second;
}

void Unit::on_shoot(unsigned index)
{
  const std::string n = std::to_string(index);
  const std::string a = std::to_string(_facingAngle);
  runEvent("on_shoot");
  runEvent("on_shoot" + n);
  runEvent("on_shoot" + n + "_byangle" + a);
  runEvent("on_shoot_byangle" + a);
  auto targets = _targets;
  for (auto& t : targets) {
    if (_bullet.empty())
      applyDamageToTarget(t.get());
    else
      shootBullet(t.get());
  }
}

void Unit::shootBullet(Unit* target)
{
  const BulletParam p = getBulletParam(static_cast<int>(_mover.getCurrentAngle()));
  BulletPtr bullet = Bullet::create(_bullet, this, target, p.rotation, getPosition() + p.offset,
                                    _forcedEffect ? *_forcedEffect : _effect);
  if (!bullet)
    return;
  bullet->setType(UnitType::tower);
  if (GameBoard* b = board()) {
    b->addUnit(bullet);
    bullet->applyZOrder();
  }
}

void Unit::forceShoot(Unit* target, const mlEffect& effect)
{
  auto savedTargets = _targets;
  const mlEffect savedEffect = _effect;
  _targets = {UnitPtr(target)};
  _effect = effect;
  _effect.setUnit(this);
  _forcedEffect = &effect;
  on_shoot(0);
  _forcedEffect = nullptr;
  _targets = savedTargets;
  _effect = savedEffect;
}

void Unit::clear()
{
  _targets.clear();
  _target = nullptr;
  skillsWillChange();
  _skills.clear();
  _currentDamager = nullptr;
  _currentKiller = nullptr;
  if (_healthIndicator) {
    _healthIndicator->removeFromParent();
    _healthIndicator = nullptr;
  }
  restart(state_sleep);
}

void Unit::removeSkill(UnitSkill* skill)
{
  skillsWillChange();
  _skills.erase(std::remove_if(_skills.begin(), _skills.end(), [&](auto& s) { return s.get() == skill; }),
                _skills.end());
}

void Unit::skillActivated(UnitSkill* skill)
{
  auto* counter = dynamic_cast<UnitSkillCounter*>(skill);
  if (!counter)
    return;
  if (counter->getType() == "shield") {
    _shieldRate = counter->getValue();
    runEvent("skill_activated_shield");
  } else if (counter->getType() == "rage") {
    _rageRate = counter->getValue();
    runEvent("skill_activated_rage");
  }
}

void Unit::skillDeactivated(UnitSkill* skill)
{
  auto* counter = dynamic_cast<UnitSkillCounter*>(skill);
  if (!counter)
    return;
  if (counter->getType() == "shield") {
    _shieldRate = 1;
    runEvent("skill_deactivated_shield");
  } else if (counter->getType() == "rage") {
    _rageRate = 1;
    runEvent("skill_deactivated_rage");
  }
}

// ---- state hooks --------------------------------------------------------------------------------------

void Unit::on_enter()
{
  runEvent("on_enter");
}
void Unit::on_sleep()
{
  runEvent("on_sleep");
}
void Unit::on_cocking()
{
  runEvent("on_cocking");
}
void Unit::on_relaxation()
{
  runEvent("on_relaxation");
}
void Unit::on_readyfire(float)
{
  runEvent("on_readyfire");
}
void Unit::on_charging()
{
  runEvent("on_charging");
}

void Unit::on_waittarget()
{
  runEvent("on_waittarget");
  // No allowed angles: there is nothing to draw from.
  if (!_mover.getAllowAngles().empty())
    runEvent("on_waittarget_" + std::to_string(static_cast<int>(_mover.getRandomAngle())));
  move();
}

void Unit::on_move()
{
  if (_mover.getRoute().empty()) {
    stop();
    return;
  }
  _facingAngle = -1;
  if (_currentHealth > 0)
    runEvent("on_move");
  _moveFinished = false;
  if (!_soundMove.empty() && _soundMoveId == -1)
    _soundMoveId = AudioEngine::shared().playEffect(_soundMove, true);
}

void Unit::on_stop()
{
  if (_currentHealth > 0)
    runEvent("on_stop");
  stopMoveSound();
  _facingAngle = -1;
}

void Unit::on_die()
{
  push_event(event_notarget);
  runEvent("on_die");
  _currentHealth = 0;
  stopMoveSound();
}

void Unit::on_die_finish()
{
  UnitPtr keep(this);
  runEvent("on_die_finish");
  if (GameBoard* b = board())
    b->death(this);
}

void Unit::move_update(float dt)
{
  _mover.update(dt);
}

void Unit::stop_update(float) {}

void Unit::stopMoveSound()
{
  if (_soundMoveId != -1)
    AudioEngine::shared().stopEffect(_soundMoveId);
  _soundMoveId = -1;
}

void Unit::addSkill(const UnitSkillPtr& skill)
{
  if (skill) {
    skillsWillChange();
    _skills.push_back(skill);
  }
}
