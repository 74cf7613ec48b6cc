// @file Hero: path finding along the roads, regeneration, death and revival, skill levels and creation.
#include "battle/Hero.h"

#include "battle/BattleView.h"
#include "battle/Decoration.h"
#include "battle/GameBoard.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/LogOnce.h"
#include "progress/XmlResource.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>

// Adds to UnitDesant what a hero needs: roads to an ordered point, active skills, regeneration,
// and death that ends in revival. The description fills properties and active skills; initSkills
// then keeps the variants that fit the hero's slot levels, so it must follow loading. Each frame
// update steps the active skills first and leaves out the base update while one of them is
// executing. From on_die to on_die_finish health notifications are locked, and die_update opens
// the lock briefly to report revival progress. createHeroes, installed as the board's creator,
// builds the squad through createHero.
Hero::Hero()
{
  // MachineUnit's constructor does not register event_live; on_die_finish pushes it to bring the
  // hero back.
  addLiveEvent();
}

eng::IntrusivePtr<Hero> Hero::create(const std::string& directory, const std::string& fileName)
{
  auto h = eng::make<Hero>();
  if (!h->init(directory, fileName))
    return nullptr;
  return h;
}

bool Hero::setProperty(const std::string& name, const std::string& value)
{
  if (name == "regeneration")
    _regeneration = strToFloat(value);
  else if (name == "skill")
    _skill = value;
  else if (name == "extraRegenerationValue")
    _extraRegenerationValue = strToFloat(value);
  else if (name == "extraRegenerationTime")
    _extraRegenerationTime = strToFloat(value);
  else
    return UnitDesant::setProperty(name, value);
  return true;
}

// The active_skills element is consumed here and does not reach UnitDesant; other tags go to the
// base class, whose answer is returned.
bool Hero::loadXmlEntity(const std::string& tag, const pugi::xml_node& element)
{
  if (tag == "active_skills") {
    loadXmlActiveSkills(element);
    return true;
  }
  return UnitDesant::loadXmlEntity(tag, element);
}

void Hero::loadXmlActiveSkills(const pugi::xml_node& element)
{
  for (pugi::xml_node child : element.children())
    loadXmlActiveSkill(child);
}

void Hero::loadXmlActiveSkill(const pugi::xml_node& element)
{
  // Children with another tag are passed over without a log entry, and a skill whose init fails is
  // not added.
  if (std::string(element.name()) != "createunits")
    return;
  auto skill = eng::make<UnitActiveSkill>();
  if (skill->init(element, this))
    _activeSkills.push_back(skill);
}

// Matches by address; an unknown pointer leaves the list as it was. Erasing shifts the elements,
// so a loop that may lead here must walk a copy of _activeSkills, as update and initSkills do.
void Hero::removeActiveSkill(UnitActiveSkill* skill)
{
  _activeSkills.erase(
      std::remove_if(_activeSkills.begin(), _activeSkills.end(), [&](auto& s) { return s.get() == skill; }),
      _activeSkills.end());
}

// ---- frame --------------------------------------------------------------------------------------------

void Hero::update(float dt)
{
  // Holds the hero until the end of the frame, even if a skill or a state callback drops the last
  // other reference to it.
  eng::IntrusivePtr<Hero> keep(this);
  bool executing = false;
  if (!isState(state_death)) {
    // Sampled once, before the skills are stepped. A skill that starts in this frame therefore
    // does not stop the base update until the next one, and a skill that ends in this frame still
    // holds it back.
    for (auto& s : _activeSkills)
      executing = executing || s->execution();
    const char* const now = stateName(current_state_id());
    // The skills as they stand now (an update may drop one), in storage kept from frame to frame; an update
    // within an update copies into its own.
    std::vector<eng::IntrusivePtr<UnitActiveSkill>> nested;
    auto& skills = _updatingActiveSkills ? nested : _activeSkillsAtUpdate;
    // Only the outermost call clears the flag. If a nested call cleared it, another nested call
    // would refill the very list the outer loop is walking.
    const bool outer = !_updatingActiveSkills;
    _updatingActiveSkills = true;
    skills.assign(_activeSkills.begin(), _activeSkills.end());
    for (auto& s : skills) {
      if (executing && !s->execution())
        continue;
      // The state gate only decides whether a skill may start; a running one runs to its end.
      if (!s->execution() && !s->getOnlyState().empty() && s->getOnlyState() != now)
        continue;
      s->update(dt, this);
    }
    // Gives up the extra references at once, so a skill removed during the loop is not kept alive
    // until the next frame; the vector keeps its capacity.
    skills.clear();
    if (outer)
      _updatingActiveSkills = false;
  }
  // The state is asked again because a skill update above may have killed or revived the hero.
  // Death cancels what is left of the extra regeneration.
  if (isState(state_death)) {
    _extraRegenerationValue = 0;
    _extraRegenerationTime = 0;
  } else {
    applyExtraRegenaration(dt);
  }
  if (!executing)
    UnitDesant::update(dt);
}

// Heals first and counts the time down afterwards, so the frame in which the time runs out still
// heals. With value 10, time 1 and steps of 0.5 the hero gains 5 twice, then the value is cleared.
// A value set without a time works for one frame.
void Hero::applyExtraRegenaration(float dt)
{
  if (_extraRegenerationValue != 0 && _currentHealth > 0)
    setCurrentHealth(std::min(_currentHealth + dt * _extraRegenerationValue, _defaultHealth * _rate));
  _extraRegenerationTime = std::max(_extraRegenerationTime - dt, 0.f);
  if (_extraRegenerationTime <= 0)
    _extraRegenerationValue = 0;
}

// Called by machineUpdate in state_stop, so plain regeneration does not run while walking. The
// gain is capped: at 99.5 of 100 with regeneration 10 and a step of 0.1, the hero ends at 100, not
// 100.5.
void Hero::stop_update(float dt)
{
  const float full = _defaultHealth * _rate;
  // A killing blow taken earlier in this frame stands: a dead hero does not regenerate back to life.
  if (_regeneration != 0 && _currentHealth > 0 && _currentHealth < full)
    setCurrentHealth(std::min(_currentHealth + dt * _regeneration, full));
}

// The lock is taken after the base class has handled the death; from then until revival the
// reports come from die_update.
void Hero::on_die()
{
  UnitDesant::on_die();
  lockHealthNotification();
  _reviveTimer = 0;
}

// Shows the revival as a health bar that fills up while the real health stays 0. With full health
// 200, a death duration of 10 and 2.5 seconds passed, listeners are told 50 of 200.
void Hero::die_update(float dt)
{
  _reviveTimer += dt;
  const float full = _defaultHealth * _rate;
  const float duration = getDuration(state_death);
  // Without a death duration the icon has nothing to fill over: it shows full at once.
  const float shown = duration > 0 ? _currentHealth + _reviveTimer * full / duration : full;
  // The lock is opened for this one report and closed before health is set to 0, so that the zero
  // does not overwrite the progress just shown.
  unlockHealthNotification();
  notifyHealth(shown, full);
  lockHealthNotification();
  setCurrentHealth(0);
}

// Runs when the machine leaves state_death. Health is refilled while notifications are still
// locked, which leaves the single report at the end.
void Hero::on_die_finish()
{
  eng::IntrusivePtr<Hero> keep(this);
  runEvent("on_die_finish");
  setCurrentHealth(_defaultHealth * _rate);
  push_event(event_live);
  unlockHealthNotification();
  // The revival is reported once, now that the hero has left death.
  notifyHealth(_currentHealth, _defaultHealth * _rate);
}

// While the skill lock is held the notice is dropped, not delayed.
void Hero::skillExecution(bool started)
{
  if (_skillLock > 0)
    return;
  // A copy, because a listener may add or remove listeners while it is called. One removed during
  // the round is still called in that round.
  auto listeners = _skillListeners;
  for (auto& [key, cb] : listeners)
    if (cb)
      cb(started);
}

// ---- skill levels -------------------------------------------------------------------------------------

namespace {

// The level must match exactly, since each level of a skill is its own variant: with levels {2,
// 0}, slot "0" at level 2 is kept and slot "0" at level 1 is not.
bool levelMatches(const std::string& need, int level, const std::vector<unsigned>& levels)
{
  const int slot = strToInt(need);
  if (slot < 0 || static_cast<std::size_t>(slot) >= levels.size()) {
    log_once("hero skills: unitskill '%s': no such skill slot; the variant is dropped", need.c_str());
    return false;
  }
  return static_cast<int>(levels[static_cast<std::size_t>(slot)]) == level;
}

} // namespace

// Works in three steps: lower the levels to what is offered, drop the variants that do not match,
// apply the rates of those left. With a stored level 5 and variants 1 to 3 the level becomes 3 and
// variant 3 stays. Call it once per hero: the rates multiply the current values, and dropped
// variants do not come back.
void Hero::initSkills(const std::vector<unsigned>& storedLevels)
{
  // A slot stored above what the description offers keeps its highest variant instead of losing the
  // skill (an old store, or a description that lost a level).
  std::vector<int> highest(storedLevels.size(), -1);
  auto note = [&](const std::string& need, int level) {
    // A skill that names no slot has no say here, and the filters below keep it whatever the
    // levels are.
    const int slot = need.empty() ? -1 : strToInt(need);
    if (slot >= 0 && static_cast<std::size_t>(slot) < highest.size())
      highest[static_cast<std::size_t>(slot)] = std::max(highest[static_cast<std::size_t>(slot)], level);
  };
  for (auto& s : _skills)
    note(s->getNeedUnitSkill(), s->getNeedUnitSkillLevel());
  for (auto& s : _activeSkills)
    note(s->getNeedUnitSkill(), s->getNeedUnitSkillLevel());
  std::vector<unsigned> levels = storedLevels;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (highest[i] >= 0)
      levels[i] = std::min(levels[i], static_cast<unsigned>(highest[i]));
  auto skills = _skills;
  for (auto& s : skills)
    if (!s->getNeedUnitSkill().empty() &&
        !levelMatches(s->getNeedUnitSkill(), s->getNeedUnitSkillLevel(), levels))
      removeSkill(s.get());
  // Runs after the filter, so a dropped variant's rate does not count. Rates for the same
  // parameter multiply: 1.5 and 1.2 on armor give 1.8 times the armor.
  for (auto& s : _skills) {
    auto* rp = dynamic_cast<UnitSkillRateParameter*>(s.get());
    if (!rp)
      continue;
    const float r = rp->getRate();
    if (rp->getParameter() == "health")
      setHealth(r * _health);
    else if (rp->getParameter() == "armor")
      _effect.armor *= r;
    else if (rp->getParameter() == "damage") {
      // A damage rate scales the fire, ice and electro rates along with the base damage.
      _effect.damage *= r;
      _effect.fireRate *= r;
      _effect.iceRate *= r;
      _effect.electroRate *= r;
    }
  }
  auto active = _activeSkills;
  for (auto& s : active)
    if (!s->getNeedUnitSkill().empty() &&
        !levelMatches(s->getNeedUnitSkill(), s->getNeedUnitSkillLevel(), levels))
      removeActiveSkill(s.get());
}

// ---- path finding -------------------------------------------------------------------------------------

const std::vector<TripleRoute>& Hero::routes() const
{
  // Static, so that a reference can be returned when the hero has no board.
  static const std::vector<TripleRoute> none;
  GameBoard* b = board();
  return b ? b->getCreepsRoutes() : none;
}

// Appends the road points from the one nearest `from` up to, but without, the one nearest `to`.
// With nearest indices 1 and 4 it adds 1, 2, 3; the other way round it adds 4, 3, 2; equal indices
// add that one point. Callers read an untouched `out` as "this road does not serve".
void Hero::checkRoute(const TripleRoute& route, const eng::Vec2& from, const eng::Vec2& to,
                      std::vector<eng::Vec2>& out, bool wide)
{
  const Polyline& line = route.main;
  // `wide` allows 200 instead of 50 at the start, for a hero standing off the road. The negated
  // comparisons also turn away a distance that is not a number.
  if (!(distancePointToPolyline(from, line) < (wide ? 200.f : 50.f)) ||
      !(distancePointToPolyline(to, line) < 50.f))
    return;
  auto nearest = [&](const eng::Vec2& p) {
    std::size_t best = 0;
    float bound = 9999;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const float d = p.distance(line[i]);
      if (d < bound) {
        bound = d;
        best = i;
      }
    }
    return best;
  };
  const std::size_t iFrom = nearest(from), iTo = nearest(to);
  // nearest answers 0 for an empty line, so without this return line[0] would be read below.
  if (line.empty())
    return;
  if (iFrom == iTo) {
    out.push_back(line[iFrom]);
    return;
  }
  if (iFrom < iTo)
    for (std::size_t i = iFrom; i < iTo; ++i)
      out.push_back(line[i]);
  else
    for (std::size_t i = iFrom; i > iTo; --i)
      out.push_back(line[i]);
}

// Takes the first road in the board's order that serves both ends, not the shortest one.
std::vector<eng::Vec2> Hero::findOneRoute(const eng::Vec2& target) const
{
  std::vector<eng::Vec2> path;
  for (const TripleRoute& r : routes()) {
    checkRoute(r, getPosition(), target, path, true);
    if (!path.empty())
      break;
  }
  return path;
}

// Finds a way that changes roads: it gathers roads near the hero or the target, tries the points
// of each as the place to change, and keeps the cheapest complete path. Empty when none reaches
// the target.
std::vector<eng::Vec2> Hero::findTwoRoute(const eng::Vec2& target) const
{
  const auto& all = routes();
  std::vector<const TripleRoute*> list;
  for (const TripleRoute& r : all) {
    if (r.main.empty())
      continue;
    std::vector<eng::Vec2> p;
    // The road's own first point serves as destination, so the answer depends on how near the hero
    // is to the road.
    checkRoute(r, getPosition(), r.main.front(), p, true);
    if (!p.empty())
      list.push_back(&r);
  }
  for (const TripleRoute& r : all) {
    if (r.main.empty())
      continue;
    std::vector<eng::Vec2> p;
    checkRoute(r, target, r.main.front(), p, false);
    if (!p.empty())
      list.push_back(&r);
  }
  std::vector<std::vector<eng::Vec2>> candidates;
  for (const TripleRoute* a : list)
    for (const eng::Vec2& p : a->main) {
      std::vector<eng::Vec2> c;
      checkRoute(*a, getPosition(), p, c, true);
      if (c.empty())
        continue;
      // checkRoute leaves out its end point, and the next leg has to start from it.
      c.push_back(p);
      candidates.push_back(std::move(c));
    }
  std::vector<eng::Vec2> best;
  float bestCost = INFINITY;
  for (auto& c : candidates) {
    bool extended = false;
    for (const TripleRoute* b : list) {
      std::vector<eng::Vec2> ext;
      checkRoute(*b, c.back(), target, ext, false);
      if (!ext.empty()) {
        c.insert(c.end(), ext.begin(), ext.end());
        extended = true;
      }
    }
    if (!extended)
      continue;
    // Sums squared lengths, which favours many short steps: one step of 10 costs 100, two steps of
    // 5 cost 50.
    float cost = 0;
    for (std::size_t i = 1; i < c.size(); ++i)
      cost += (c[i] - c[i - 1]).lengthSquared();
    if (cost < bestCost) {
      bestCost = cost;
      best = c;
    }
  }
  return best;
}

// The target goes in before the trimming and the hero's position after it. For a hero at (0,0)
// with points (-10,0) and (50,0) the first is dropped, as it would mean turning round. The target
// itself is never dropped, since the loop needs two points.
void Hero::finalizateRoute(const eng::Vec2& target, std::vector<eng::Vec2>& path) const
{
  path.push_back(target);
  // The hero never walks back to a road point behind it.
  while (path.size() >= 2 && std::fabs(getAngle(path[0] - getPosition(), path[1] - path[0])) > 90)
    path.erase(path.begin());
  path.insert(path.begin(), getPosition());
}

bool Hero::moveTo(const eng::Vec2& target)
{
  std::vector<eng::Vec2> path = findOneRoute(target);
  if (path.empty())
    path = findTwoRoute(target);
  // Must be tested before finalizateRoute, which would make even an empty path look usable.
  if (path.empty())
    return false;
  finalizateRoute(target, path);
  _basePosition = target;
  // The route has to be in place before move(), which processes the move event at once.
  _mover.setRoute(path);
  move();
  return true;
}

// ---- creation -----------------------------------------------------------------------------------------

eng::IntrusivePtr<Hero> createHero(GameBoard& board, unsigned index, const eng::Vec2& position,
                                   const SlotLevels& slotLevels)
{
  // Indices count from 0 and files from 1: index 0 reads hero1.xml.
  auto hero = Hero::create("ini/units/hero", "hero" + std::to_string(index + 1) + ".xml");
  if (!hero) {
    log_once("ini/units/hero/hero%u.xml: hero %u: expected a hero description; no hero", index + 1, index);
    return nullptr;
  }
  // Skill levels are keyed by the hero's name, which only its description gives.
  hero->initSkills(slotLevels ? slotLevels(hero->getName()) : std::vector<unsigned>{});
  // Comes before moveTo, whose path search starts at the hero's position.
  hero->placeAt(position);
  // The base is where the hero stands even when no road reaches it, so it never guards the map origin.
  hero->setBasePosition(position);
  hero->moveTo(position);
  board.addUnit(hero);
  hero->applyZOrder();
  board.addHero(hero);
  return hero;
}

// Without a view or a "base_point" decoration no hero is made, and neither the menu nor the event
// follows.
void createHeroes(GameBoard& board, const std::vector<unsigned>& indices, const SlotLevels& slotLevels)
{
  BattleView* view = board.getView();
  if (!view)
    return;
  auto bases = view->getDecorations("base_point");
  if (bases.empty())
    return;
  eng::Vec2 base = bases.front()->getPosition();
  float best = INFINITY;
  for (auto& d : bases) {
    // Huge but below INFINITY: a base point whose distance is not set loses to a measured one, and
    // the first stands if none is measured.
    float dist = 2e36f;
    board.checkPointOnRoute(d->getPosition(), 1e8f, UnitLayer::earth, &dist);
    if (dist < best) {
      best = dist;
      base = d->getPosition();
    }
  }
  const unsigned n = static_cast<unsigned>(indices.size());
  std::vector<eng::Vec2> offsets;
  // A lone hero stands on the base itself; several are spread at radius 20.
  computePointsByRadius(offsets, n, n == 1 ? 0.f : 20.f, 0);
  std::vector<eng::IntrusivePtr<Hero>> created;
  for (unsigned i = 0; i < n; ++i) {
    if (auto h =
            createHero(board, indices[i], base + (i < offsets.size() ? offsets[i] : eng::Vec2{}), slotLevels))
      created.push_back(h);
  }
  // Only the heroes made now are announced: a second call must not give old heroes a second icon.
  for (auto& h : created)
    view->onCreateUnit(h.get());
  view->createHeroMenu();
  board.runEvent("oncreateheroes");
}

// Heroes fixed by the level go before the player's selection, and a negative index counts as 0.
// `selected` is asked each time the board creates heroes, so it can give the squad of that moment.
void installHeroCreator(std::function<std::vector<unsigned>()> selected, SlotLevels slotLevels)
{
  GameBoard::setHeroesCreator([selected, slotLevels](GameBoard& board) {
    std::vector<unsigned> indices;
    if (!board.heroesOnLevel().empty())
      for (int i : board.heroesOnLevel())
        indices.push_back(static_cast<unsigned>(std::max(i, 0)));
    else if (selected)
      indices = selected();
    createHeroes(board, indices, slotLevels);
  });
}

// Takes the highest level per slot over both lists: variants 1 to 3 in skills and 4 in
// active_skills on the same slot give 4. Each child counts, even one whose tag loadXmlActiveSkill
// passes over.
std::vector<unsigned> heroSkillSlotMaximum(const std::string& heroName)
{
  std::vector<unsigned> highest(5, 0u);
  pugi::xml_document doc;
  const std::string file = "ini/units/hero/" + heroName + ".xml";
  if (!loadXmlResource(file, doc))
    return highest;
  for (const char* list : {"skills", "active_skills"})
    for (const pugi::xml_node n : doc.first_child().child(list).children()) {
      const pugi::xml_attribute slot = n.attribute("unitskill");
      if (!slot)
        continue;
      const int s = slot.as_int(-1);
      const int level = n.attribute("unitskilllevel").as_int(0);
      if (s >= 0 && static_cast<std::size_t>(s) < highest.size() && level > 0)
        highest[static_cast<std::size_t>(s)] =
            std::max(highest[static_cast<std::size_t>(s)], static_cast<unsigned>(level));
    }
  return highest;
}
