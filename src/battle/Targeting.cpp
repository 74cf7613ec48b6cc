// @file Targeting: the checks, the literal and the grid target assignment, and area damage.
#include "battle/Targeting.h"

#include "battle/BattleView.h"
#include "battle/Mover.h"
#include "battle/Unit.h"
#include "foundation/Config.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

TargetingMetrics TargetingMetrics::fromConfig()
{
  // Read on every battle frame: the values are read again only once the configuration has changed.
  static std::uint64_t lastRevision = 0;
  static TargetingMetrics last;
  static bool haveLast = false;
  const Config& c = Config::shared();
  if (haveLast && c.revision() == lastRevision)
    return last;
  TargetingMetrics m;
  m.isometric = c.isometricValue();
  const std::string size = c.get("levelMapSize");
  if (!size.empty())
    m.mapSize = strToSize(size);
  last = m;
  lastRevision = c.revision();
  haveLast = true;
  return m;
}

namespace {
bool g_haveCurrent = false;
TargetingMetrics g_current;
} // namespace

const TargetingMetrics& TargetingMetrics::current()
{
  if (!g_haveCurrent)
    setCurrent(fromConfig());
  return g_current;
}

void TargetingMetrics::resetCurrent()
{
  g_haveCurrent = false;
}

void TargetingMetrics::setCurrent(const TargetingMetrics& m)
{
  g_current = m;
  g_haveCurrent = true;
}

float ellipticDistance(const eng::Vec2& a, const eng::Vec2& b, float k)
{
  const float dy = std::fabs(a.y - b.y) * k;
  const float dx = a.x - b.x;
  return std::sqrt(dy * dy + dx * dx);
}

bool checkTargetByArea(const Unit* target, const TargetingMetrics& m)
{
  const eng::Vec2& p = target->getPosition();
  return p.x > 30 && p.x < m.mapSize.width - 30 && p.y > 30 && p.y < m.mapSize.height - 30;
}

namespace {

// Attacker type -> bit set of the types it may target.
constexpr unsigned bit(UnitType t)
{
  return 1u << static_cast<unsigned>(t);
}
constexpr std::array<unsigned, 7> kTargetRules = {
    bit(UnitType::desant) | bit(UnitType::hero), // creep
    bit(UnitType::creep),                        // tower
    bit(UnitType::creep),                        // desant
    bit(UnitType::creep),                        // hero
    bit(UnitType::creep),                        // airbomb
    bit(UnitType::creep),                        // unstoppable
    bit(UnitType::other),                        // other
};

unsigned allowedTypes(UnitType attacker)
{
  const auto i = static_cast<std::size_t>(attacker);
  return i < kTargetRules.size() ? kTargetRules[i] : 0;
}

} // namespace

bool checkTargetByUnitType(const Unit* target, const Unit* attacker)
{
  return (allowedTypes(attacker->getType()) & bit(target->getType())) != 0;
}

bool checkTargetByUnitLayer(const Unit* target, const Unit* attacker)
{
  const auto& allow = attacker->getAllowTargets();
  if (allow.empty())
    return true;
  for (UnitLayer l : allow)
    if (l == target->getUnitLayer() || l == UnitLayer::any)
      return true;
  return false;
}

bool checkTargetByRadius(const Unit* target, const eng::Vec2& point, float radius, const TargetingMetrics& m)
{
  return ellipticDistance(point, target->getPosition(), m.isometric) <= radius;
}

bool checkTargetBySector(const Unit* target, const Unit* attacker)
{
  if (!attacker->getDamageBySector())
    return true;
  float f = static_cast<float>(attacker->getFacingAngle());
  while (f < 0)
    f += 360;
  const float d = Mover::angleOf(target->getPosition() - attacker->getPosition());
  // Measured round the circle: a unit facing 0 also reaches targets just below 360.
  float diff = std::fabs(std::fmod(f, 360.f) - d);
  diff = std::min(diff, 360.f - diff);
  return diff <= attacker->getDamageBySectorAngle();
}

bool checkAvailableTarget(const Unit* target, const Unit* attacker, const TargetingMetrics& m)
{
  if (!target || !attacker || target == attacker)
    return false;
  if (!(target->getCurrentHealth() > 0) || target->isState(MachineUnit::state_enter))
    return false;
  if (!checkTargetByArea(target, m) || !checkTargetByUnitType(target, attacker) ||
      !checkTargetByUnitLayer(target, attacker))
    return false;
  if (!attacker->checkTargetByRadius(target))
    return false;
  return ellipticDistance(attacker->getPosition(), target->getPosition(), m.isometric) <=
         attacker->getRadius();
}

void getTargetsByRadius(std::vector<UnitPtr>& out, const std::vector<UnitPtr>& units, const eng::Vec2& point,
                        float radius, const TargetingMetrics& m)
{
  out.clear();
  for (const UnitPtr& u : units)
    if (u && checkTargetByRadius(u.get(), point, radius, m))
      out.push_back(u);
}

namespace {

// Step 1 of the assignment: the current targets that are still valid, in their order.
void keptTargets(Unit* a, const TargetingMetrics& m, std::vector<UnitPtr>& list)
{
  list.clear();
  for (const UnitPtr& t : a->getTargets())
    if (checkAvailableTarget(t.get(), a, m))
      list.push_back(t);
}

bool contains(const std::vector<UnitPtr>& list, const Unit* u)
{
  return std::any_of(list.begin(), list.end(), [u](const UnitPtr& p) { return p.get() == u; });
}

// What the grids read of each unit, gathered once per assignment: the walk then reads one short array
// instead of the units themselves (a unit is more than a kilobyte).
struct Spot {
  float x, y;
};

// Units of one type, bucketed by cell. Each cell holds board indices in ascending order.
class TypeGrid {
public:
  void build(const std::vector<Spot>& spots, const std::vector<std::size_t>& members, float cell)
  {
    _cell = cell;
    _start.clear();
    _items.clear();
    _all.clear();
    _count = members.size();
    _linear = nullptr;
    if (members.empty())
      return;
    // A few units are looked through one by one: the cells of a whole map would cost more to count
    // than the units themselves.
    if (members.size() <= kLinearAtMost) {
      _linear = &spots;
      _finite = true;
      _all = members;
      return;
    }
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (std::size_t i : members) {
      const Spot& p = spots[i];
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
    _finite = std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
    if (!_finite) {
      _all = members; // odd coordinates: fall back to the whole type
      return;
    }
    _minX = minX;
    _minY = minY;
    _w = static_cast<int>((maxX - minX) / cell) + 1;
    _h = static_cast<int>((maxY - minY) / cell) + 1;
    if (static_cast<long long>(_w) * _h > 1 << 20) {
      _finite = false;
      _all = members;
      return;
    }
    // Cells as one flat list (a counting sort that keeps the board order inside each cell): built every
    // frame, so it reuses its storage instead of allocating a list per cell.
    const std::size_t cells = static_cast<std::size_t>(_w) * static_cast<std::size_t>(_h);
    _start.assign(cells + 1, 0);
    _cellOf.resize(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
      const Spot& p = spots[members[k]];
      _cellOf[k] = index(cellX(p.x), cellY(p.y));
      ++_start[_cellOf[k] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
      _start[c + 1] += _start[c];
    _items.resize(members.size());
    _fill.assign(_start.begin(), _start.end() - 1);
    for (std::size_t k = 0; k < members.size(); ++k)
      _items[_fill[_cellOf[k]]++] = members[k];
  }

  bool empty() const { return _count == 0; }
  /// Whether query() appends in board order (a few units looked through one by one, or the whole type).
  bool answersInOrder() const { return _linear || !_finite; }

  // Appends the board indices of members whose position lies in the box (and maybe a few more).
  void query(float x0, float y0, float x1, float y1, std::vector<std::size_t>& out) const
  {
    if (_count == 0)
      return;
    if (!_finite || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
      out.insert(out.end(), _all.begin(), _all.end());
      return;
    }
    if (_linear) {
      // Exactly those in the box; the cells below give those and their neighbours in the same cells.
      for (std::size_t i : _all) {
        const Spot& p = (*_linear)[i];
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1)
          out.push_back(i);
      }
      return;
    }
    const int cx0 = std::max(cellX(x0), 0), cx1 = std::min(cellX(x1), _w - 1);
    const int cy0 = std::max(cellY(y0), 0), cy1 = std::min(cellY(y1), _h - 1);
    for (int y = cy0; y <= cy1; ++y)
      for (int x = cx0; x <= cx1; ++x) {
        const std::size_t c = index(x, y);
        out.insert(out.end(), _items.begin() + static_cast<std::ptrdiff_t>(_start[c]),
                   _items.begin() + static_cast<std::ptrdiff_t>(_start[c + 1]));
      }
  }

private:
  int cellX(float x) const
  {
    const float c = std::floor((x - _minX) / _cell);
    return c < -1 ? -1 : c > 1e8f ? 100000000 : static_cast<int>(c);
  }
  int cellY(float y) const
  {
    const float c = std::floor((y - _minY) / _cell);
    return c < -1 ? -1 : c > 1e8f ? 100000000 : static_cast<int>(c);
  }
  std::size_t index(int x, int y) const
  {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(_w) + static_cast<std::size_t>(x);
  }

  static constexpr std::size_t kLinearAtMost = 64;
  const std::vector<Spot>* _linear = nullptr; // set while the members are few
  float _cell = 64, _minX = 0, _minY = 0;
  int _w = 0, _h = 0;
  bool _finite = true;
  std::size_t _count = 0;
  std::vector<std::size_t> _start; // cell c holds _items[_start[c] .. _start[c + 1])
  std::vector<std::size_t> _items;
  std::vector<std::size_t> _cellOf; // scratch of build(): each member's cell
  std::vector<std::size_t> _fill;   // scratch of build(): the next free slot of each cell
  std::vector<std::size_t> _all;
};

} // namespace

void refreshTargetsLiteral(const std::vector<UnitPtr>& unitsIn, const TargetingMetrics& m)
{
  TargetingMetrics::setCurrent(m);
  const std::vector<UnitPtr> units = unitsIn; // capturing may change the board
  std::vector<UnitPtr> list;
  for (const UnitPtr& a : units) {
    keptTargets(a.get(), m, list);
    // One walk; it ends once the list is full (walking again could never add anything new).
    for (const UnitPtr& u : units) {
      if (list.size() >= a->getMaxTargets())
        break;
      if (!contains(list, u.get()) && checkAvailableTarget(u.get(), a.get(), m))
        list.push_back(u);
    }
    a->capture_targets(list);
  }
}

void refreshTargetsForTowers(const std::vector<UnitPtr>& unitsIn, const TargetingMetrics& m)
{
  TargetingMetrics::setCurrent(m);
  // One grid per unit type: most attackers may target one or two types only, so they never look at the
  // rest. Positions do not change during the assignment, so the grids stay valid for the whole walk.
  // The storage is kept from frame to frame (a nested call, should a capture ever lead to one, builds
  // its own).
  struct Scratch {
    std::vector<Unit*> units;
    std::vector<Spot> spots;
    std::vector<UnitPtr> pinned;
    std::vector<UnitPtr> list;
    std::vector<std::size_t> candidates;
    std::array<std::vector<std::size_t>, 7> members;
    std::array<TypeGrid, 7> grids;
    bool busy = false;
  };
  static Scratch shared;
  // Made only for a nested call: the whole scratch is too large to be set up and torn down every frame.
  std::unique_ptr<Scratch> local;
  if (shared.busy)
    local = std::make_unique<Scratch>();
  Scratch& scratch = local ? *local : shared;
  scratch.busy = true;
  struct Release {
    Scratch& s;
    ~Release()
    {
      s.pinned.clear(); // in board order, as a copy of the list would let them go
      s.list.clear();
      s.busy = false;
    }
  } release{scratch};
  // The units as they stand at the start, by plain pointer: the board holds every one of them until a
  // capture runs code of its own, and before the first such capture they are all held here (below).
  auto& units = scratch.units;
  units.assign(unitsIn.size(), nullptr);
  auto& spots = scratch.spots;
  spots.resize(unitsIn.size());
  auto& members = scratch.members;
  for (auto& bucket : members)
    bucket.clear();
  // Thousands of units do not fit in the caches: the walk then asks for what it reads of each unit a few
  // units ahead. A board of a few dozen stays in the caches, where asking costs more than it brings.
  constexpr std::size_t kAhead = 8, kPrefetchFrom = 256;
  const bool prefetch = unitsIn.size() >= kPrefetchFrom;
  unsigned present = 0;
  for (std::size_t i = 0; i < unitsIn.size(); ++i) {
    if (prefetch && i + kAhead < unitsIn.size())
      unitsIn[i + kAhead]->prefetchTargeting();
    Unit* u = unitsIn[i].get();
    units[i] = u;
    const eng::Vec2& p = u->getPosition();
    spots[i] = {p.x, p.y};
    const auto t = static_cast<std::size_t>(u->getType());
    if (t < members.size()) {
      members[t].push_back(i);
      present |= 1u << t;
    }
  }
  // Only the types some attacker on the board may target are bucketed (nobody targets towers and shots).
  unsigned wanted = 0;
  for (std::size_t t = 0; t < members.size(); ++t)
    if (present & (1u << t))
      wanted |= allowedTypes(static_cast<UnitType>(t));
  const unsigned gridded = present & wanted;
  constexpr float kCell = 64;
  auto& grids = scratch.grids;
  for (std::size_t t = 0; t < grids.size(); ++t)
    if (gridded & (1u << t))
      grids[t].build(spots, members[t], kCell);

  const float k = m.isometric;
  auto& candidates = scratch.candidates;
  auto& list = scratch.list;
  bool pinned = false;
  for (std::size_t ai = 0; ai < units.size(); ++ai) {
    if (prefetch && ai + kAhead < units.size()) {
      __builtin_prefetch(units[ai + kAhead]); // where its class's answers are found
      units[ai + kAhead]->prefetchAssignment();
    }
    Unit* a = units[ai];
    // A shot's capture would change nothing (see captureChangesNothing): it needs no list either.
    if (a->isShot())
      continue;
    keptTargets(a, m, list);
    const unsigned allowed = allowedTypes(a->getType()) & gridded;
    if (allowed && list.size() < a->getMaxTargets()) {
      candidates.clear();
      const eng::Vec2 p = a->getPosition(); // as it stands now, after the captures before it
      const float rx = a->getRadius();
      // The elliptic range reaches r sideways and r / k up and down; a box a little larger is safe.
      const float ry = k > 0 ? rx / k : INFINITY;
      const float slack = 1;
      bool inOrder = true;
      int queried = 0;
      for (std::size_t t = 0; t < grids.size(); ++t)
        if (allowed & (1u << t)) {
          grids[t].query(p.x - rx - slack, p.y - ry - slack, p.x + rx + slack, p.y + ry + slack, candidates);
          inOrder = inOrder && grids[t].answersInOrder();
          ++queried;
        }
      // Board order decides who is taken first.
      if (queried > 1 || !inOrder)
        std::sort(candidates.begin(), candidates.end());
      for (std::size_t i : candidates) {
        if (list.size() >= a->getMaxTargets())
          break;
        Unit* u = units[i];
        if (!contains(list, u) && checkAvailableTarget(u, a, m))
          list.push_back(UnitPtr(u));
      }
    }
    // Most units hear the same answer frame after frame: those captures are left out. The first capture
    // that runs code may take units off the board, so from then on every unit of the walk is held.
    if (!a->captureChangesNothing(list)) {
      if (!pinned) {
        scratch.pinned.assign(units.begin(), units.end());
        pinned = true;
      }
      a->capture_targets(list);
    }
    list.clear(); // what the list alone held goes now, as it did with a list per unit
  }
}

void applyDamageBySector(Unit* attacker, const std::vector<UnitPtr>& unitsIn, const TargetingMetrics& m,
                         BattleView* view)
{
  if (!attacker)
    return;
  eng::IntrusivePtr<Unit> keep(attacker);
  const std::vector<UnitPtr> units = unitsIn;
  for (const UnitPtr& u : units) {
    if (!checkTargetByUnitType(u.get(), attacker) || !checkTargetByUnitLayer(u.get(), attacker))
      continue;
    if (!checkTargetByRadius(u.get(), attacker->getPosition(), attacker->getRadius(), m))
      continue;
    if (!checkTargetBySector(u.get(), attacker))
      continue;
    u->applyDamage(attacker, 1);
    if (view)
      view->createEffect(attacker, u.get(), attacker->getEffectOnShoot());
  }
}
