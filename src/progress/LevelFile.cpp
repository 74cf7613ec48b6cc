// @file LevelFile: reading a level file once, with its defaults and every problem it has.
#include "progress/LevelFile.h"

#include "engine/core/Numbers.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/Resources.h"
#include "progress/LevelParams.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>

namespace {

// Each creep of a wave is stored ahead: a count in the billions would take all memory at load.
constexpr int kMaxWaveCount = 100000;

/// Gathers the problems of one read and reports each as it is found.
class Reader {
public:
  Reader(std::string file, std::vector<eng::Problem>* out) : _file(std::move(file)), _out(out) {}

  void problem(const std::string& element, const std::string& message) const
  {
    eng::reportProblem(_file, element, message);
    if (_out)
      _out->push_back({_file, element, message});
  }

  /// A whole number; absent or empty gives `def`. Text after the number (a fraction) is dropped as the
  /// attribute readers always did; text that is no number, and numbers beyond int, are problems.
  int integer(const pugi::xml_node& e, const std::string& path, const char* name, int def) const
  {
    // A null attribute reads as an empty string, so the text can be taken before the attribute is
    // tested.
    const pugi::xml_attribute a = e.attribute(name);
    const std::string text = a.as_string();
    if (!a || text.empty())
      return def;
    // strtoll sets errno only on failure and never clears it, so an old ERANGE would make a good
    // number look out of range.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // No character was consumed, so there is no number at all. "12.5" passes this test and gives
    // 12, because parsing stops at the point.
    if (end == text.c_str()) {
      problem(path, std::string("\"") + name + "\": expected a whole number, got \"" + text + "\"; using " +
                        std::to_string(def));
      return def;
    }
    // Both tests are needed: ERANGE catches what does not fit long long, the comparisons catch
    // what fits there but not in int, such as 3000000000.
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
      const int clamped = eng::clampToInt(v);
      problem(path, std::string("\"") + name + "\": expected a whole number within the 32-bit range, got \"" +
                        text + "\"; using " + std::to_string(clamped));
      return clamped;
    }
    return static_cast<int>(v);
  }

  /// A finite number within the readable range; absent or empty gives `def`, anything else a problem and
  /// `def`.
  float number(const pugi::xml_node& e, const std::string& path, const char* name, float def) const
  {
    const pugi::xml_attribute a = e.attribute(name);
    const std::string text = a.as_string();
    if (!a || text.empty())
      return def;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !eng::isReadableNumber(v)) {
      problem(path, std::string("\"") + name +
                        "\": " + eng::unreadableNumberMessage(text, "using " + floatToStr(def)));
      return def;
    }
    return static_cast<float>(v);
  }

  /// As `number`, and below 0 is a problem too (times, rates, health factors).
  float nonNegative(const pugi::xml_node& e, const std::string& path, const char* name, float def) const
  {
    // An unreadable value has already been reported by number and comes back as `def`, so with a
    // default of 0 or more it is not reported a second time here.
    const float v = number(e, path, name, def);
    if (v >= 0)
      return v;
    problem(path, std::string("\"") + name + "\": expected a number >= 0, got " +
                      e.attribute(name).as_string() + "; using " + floatToStr(def));
    return def;
  }

  int nonNegativeInt(const pugi::xml_node& e, const std::string& path, const char* name, int def) const
  {
    const int v = integer(e, path, name, def);
    if (v >= 0)
      return v;
    problem(path, std::string("\"") + name + "\": expected a whole number >= 0, got " +
                      e.attribute(name).as_string() + "; using " + std::to_string(def));
    return def;
  }

  UnitLayer layer(const pugi::xml_node& e, const std::string& path, const char* name) const
  {
    const pugi::xml_attribute a = e.attribute(name);
    // Only a layer that is written and unknown is a problem; a missing attribute quietly means
    // earth.
    if (a && !isUnitLayerText(a.as_string()))
      problem(path, std::string("\"") + name + "\": unknown layer \"" + a.as_string() + "\"; using earth");
    return strToUnitLayer(a.as_string("earth"));
  }

  RouteSubType subType(const pugi::xml_node& e, const std::string& path, const char* name) const
  {
    const pugi::xml_attribute a = e.attribute(name);
    if (a && !isRouteSubTypeText(a.as_string()))
      problem(path,
              std::string("\"") + name + "\": unknown sub-route \"" + a.as_string() + "\"; using random");
    return strToRouteSubType(a.as_string());
  }

  const std::string& file() const { return _file; }

private:
  std::string _file;
  // Not owned and may be null, in which case problems are reported but not collected. The list
  // must outlive the reader.
  std::vector<eng::Problem>* _out;
};

/// "parent/name[i]", i counting from 1 among the siblings of the same name.
std::string childPath(const std::string& parent, const pugi::xml_node& child)
{
  // Walks back over earlier siblings of the same name only, so the third "wave" is "wave[3]" even
  // with other elements in between.
  int i = 1;
  for (pugi::xml_node n = child.previous_sibling(child.name()); n; n = n.previous_sibling(child.name()))
    ++i;
  return parent + "/" + child.name() + "[" + std::to_string(i) + "]";
}

std::vector<eng::Vec2> readPolyline(const Reader& r, const pugi::xml_node& element, const std::string& path)
{
  std::vector<eng::Vec2> points;
  for (const pugi::xml_node p : element.children()) {
    // Text between the tags is also a child node; without this test it would become a point at 0,
    // 0.
    if (p.type() != pugi::node_element)
      continue;
    const std::string at = childPath(path, p);
    points.emplace_back(r.number(p, at, "x", 0), r.number(p, at, "y", 0));
  }
  return points;
}

std::vector<LevelFile::Route> readRoutes(const Reader& r, const pugi::xml_node& element,
                                         const std::string& path)
{
  // Keyed by the route's number, which serves two ends: duplicates are found, and the routes come
  // out in ascending order whatever their order in the file. Routes 2, 0, 1 are returned as 0, 1,
  // 2.
  std::map<int, LevelFile::Route> byName;
  for (const pugi::xml_node e : element.children()) {
    if (e.type() != pugi::node_element)
      continue;
    const std::string at = childPath(path, e);
    const int name = r.integer(e, at, "name", 0);
    // The first route with a number wins; later ones are reported and left out, so they do not add
    // to the route count either.
    if (byName.count(name)) {
      r.problem(at, "duplicate routes by index. index[" + std::to_string(name) + "]");
      continue;
    }
    LevelFile::Route route;
    route.name = name;
    route.type = r.layer(e, at, "type");
    route.onlyForHero = strToBool(e.attribute("onlyforhero").as_string());
    route.main = readPolyline(r, e.child("main"), at + "/main");
    route.left = readPolyline(r, e.child("left"), at + "/left");
    route.right = readPolyline(r, e.child("right"), at + "/right");
    // A short main lane is reported but the route is kept, since dropping it would shift the
    // position of every route after it.
    if (route.main.size() < 2)
      r.problem(at + "/main", "expected at least 2 points, got " + std::to_string(route.main.size()));
    // A creep given a missing side lane would stand at the origin for ever; it walks the main one.
    for (auto [lane, points] : {std::pair{"left", &route.left}, std::pair{"right", &route.right}}) {
      // With an empty main lane there is nothing to copy, so empty side lanes are left as they
      // are; the problem with main has been named above.
      if (points->empty() && !route.main.empty()) {
        r.problem(at + "/" + lane, "expected points, using main");
        *points = route.main;
      } else if (points->size() == 1) {
        r.problem(at + "/" + lane, "expected at least 2 points, got 1");
      }
    }
    byName.emplace(name, std::move(route));
  }
  std::vector<LevelFile::Route> routes;
  for (auto& [name, route] : byName)
    routes.push_back(std::move(route));
  return routes;
}

LevelFile::Waves readWaves(const Reader& r, const pugi::xml_node& section, const std::string& path,
                           int routeCount)
{
  LevelFile::Waves out;
  out.present = static_cast<bool>(section);
  // A missing section is not reported here, because hard and survival may lack one. The caller
  // reports a missing normal section itself, and `present` tells the others apart.
  if (!section)
    return out;
  const float defaultDelayOneWave = r.nonNegative(section, path, "defaultdelayonewave", 0);
  out.rate = r.nonNegative(section, path, "rate", 1);
  out.rateInc = r.number(section, path, "rateinc", 0);
  // Below -1 the next wave's creeps would have negative health.
  if (out.rateInc < -1) {
    r.problem(path, "\"rateinc\": expected a number >= -1, got " + floatToStr(out.rateInc) + "; using 0");
    out.rateInc = 0;
  }
  if (section.attribute("infinitymodewavestrech")) {
    // -1 marks "no usable value": only a result of 0 or more is stored, otherwise the field keeps
    // its initial value.
    const float stretch = r.nonNegative(section, path, "infinitymodewavestrech", -1);
    if (stretch >= 0)
      out.infinityModeWaveStretch = stretch;
  }

  // Only reports; the index stays in the entry. With 2 routes, indexes 0 and 1 pass and 2 is
  // reported. A negative routeCount means the number of routes is unknown and turns the check off.
  auto checkRoute = [&](int route, const std::string& at) {
    if (routeCount >= 0 && route >= routeCount)
      r.problem(at, "route index " + std::to_string(route) + ": the level has " + std::to_string(routeCount) +
                        (routeCount == 1 ? " route" : " routes"));
  };
  for (const pugi::xml_node w : section.children("wave")) {
    const std::string at = childPath(path, w);
    LevelFile::Wave wave;
    wave.dev = strToBool(w.attribute("dev").as_string());
    wave.type = r.layer(w, at, "routetype");
    wave.delayOneWave = r.nonNegative(w, at, "delayonewave", 0);
    // 0 means "not set", so a wave cannot ask for no delay when the section's default is above 0.
    if (wave.delayOneWave == 0)
      wave.delayOneWave = defaultDelayOneWave;
    // The wave's defaults, built as a complete entry: it is either copied `count` times or used to
    // fill the gaps in the entries listed one by one.
    LevelFile::Entry def;
    def.name = w.attribute("defaultname").as_string();
    def.healthRate = r.nonNegative(w, at, "defaulthealthrate", 0);
    def.score = static_cast<int>(r.nonNegative(w, at, "defaultscore", 0));
    def.delay = r.nonNegative(w, at, "defaultdelay", 0);
    def.routeSubType = r.subType(w, at, "defaultroutesubtype");
    def.routeIndex = r.nonNegativeInt(w, at, "defaultrouteindex", 0);
    int count = r.nonNegativeInt(w, at, "count", 0);
    // The limit applies before the entries are allocated below: a count of 250000 is reported and
    // becomes 100000.
    if (count > kMaxWaveCount) {
      r.problem(at, "\"count\": expected at most " + std::to_string(kMaxWaveCount) + ", got " +
                        std::to_string(count) + "; using " + std::to_string(kMaxWaveCount));
      count = kMaxWaveCount;
    }
    // A count other than 0 takes precedence: the wave is made of equal copies of the defaults and
    // its child elements are not read.
    if (count != 0) {
      if (def.name.empty())
        r.problem(at, "\"count\" without a \"defaultname\": the wave spawns nothing");
      // All copies share one route, so a single check reports a bad index once instead of once per
      // creep.
      checkRoute(def.routeIndex, at);
      wave.entries.assign(static_cast<std::size_t>(count), def);
    } else {
      for (const pugi::xml_node e : w.children()) {
        if (e.type() != pugi::node_element)
          continue;
        const std::string entryAt = childPath(at, e);
        LevelFile::Entry entry;
        entry.name = e.attribute("name").as_string();
        entry.healthRate = r.nonNegative(e, entryAt, "healthrate", 0);
        entry.score = r.nonNegativeInt(e, entryAt, "score", 0);
        entry.delay = r.nonNegative(e, entryAt, "delay", 0);
        entry.routeSubType = r.subType(e, entryAt, "routesubtype");
        entry.routeIndex = r.nonNegativeInt(e, entryAt, "routeindex", 0);
        // An entry cannot ask for 0 or random on purpose: those values mean the wave's default.
        if (entry.name.empty())
          entry.name = def.name;
        if (entry.healthRate == 0)
          entry.healthRate = def.healthRate;
        if (entry.score == 0)
          entry.score = def.score;
        if (entry.delay == 0)
          entry.delay = def.delay;
        if (entry.routeSubType == RouteSubType::random)
          entry.routeSubType = def.routeSubType;
        if (entry.routeIndex == 0)
          entry.routeIndex = def.routeIndex;
        // Tested after the defaults are filled in, so a nameless entry is a problem only when the
        // wave has no default name either.
        if (entry.name.empty())
          r.problem(entryAt, "expected a creep \"name\" (the wave has no \"defaultname\")");
        // Also placed after the defaults, so an index taken from the wave is checked for each
        // entry that uses it.
        checkRoute(entry.routeIndex, entryAt);
        wave.entries.push_back(std::move(entry));
      }
    }
    out.waves.push_back(std::move(wave));
  }
  // Reached only when the section exists, so an absent section is not also reported as empty.
  if (out.waves.empty())
    r.problem(path, "expected at least one wave");
  return out;
}

LevelFile::Params readParams(const Reader& r, const pugi::xml_node& root, const char* mode, bool played)
{
  LevelFile::Params p;
  pugi::xml_node e = root.child(mode);
  // Has to be noted before `e` may be replaced by the root, because the path and the messages
  // below depend on where the values came from.
  p.ownElement = static_cast<bool>(e);
  // A level without the mode's child keeps its parameters on the root: the game's rule for every reader.
  if (!e)
    e = root;
  const std::string at = p.ownElement ? std::string(root.name()) + "/" + mode : std::string(root.name());
  p.startScore = r.integer(e, at, "startscore", 0);
  p.healths = r.integer(e, at, "healths", 0);
  p.star1 = r.integer(e, at, "star1", 0);
  p.star2 = r.integer(e, at, "star2", 0);
  p.star3 = r.integer(e, at, "star3", 0);
  p.exclude = e.attribute("exclude").as_string();
  p.waveCooldown = r.nonNegative(e, at, "wave_cooldown", 20);
  // Values stay as read (a level may mean them); a mode nobody can play is not checked.
  if (!played)
    return p;
  // Added to each message when the values come from the root, so that the reader of the log does
  // not look for a child element that is not there.
  const std::string which =
      p.ownElement ? "" : std::string(" (no \"") + mode + "\" child: read from the root)";
  if (p.startScore < 0)
    r.problem(at, "expected startscore >= 0, got " + std::to_string(p.startScore) + which);
  if (p.healths < 1)
    r.problem(at, "expected healths >= 1, got " + std::to_string(p.healths) + which);
  // Equal limits are allowed: 1, 1, 5 passes, while 0, 5, 10 and 5, 3, 10 are reported.
  if (!(p.star1 >= 1 && p.star1 <= p.star2 && p.star2 <= p.star3))
    r.problem(at, "expected 1 <= star1 <= star2 <= star3, got " + std::to_string(p.star1) + ", " +
                      std::to_string(p.star2) + ", " + std::to_string(p.star3) + which);
  return p;
}

} // namespace

int LevelFile::Waves::playedCount() const
{
  // Waves marked "dev" stay in the list but are not counted, so this can be less than waves.size()
  // and is no bound for indexing it.
  return static_cast<int>(std::count_if(waves.begin(), waves.end(), [](const Wave& w) { return !w.dev; }));
}

std::vector<std::string> LevelFile::Params::excludeList() const
{
  if (exclude.empty())
    return {};
  return split(exclude, ',');
}

bool LevelFile::Params::excludesHeroes() const
{
  const std::vector<std::string> list = excludeList();
  // Compares whole items: "hero" in the list excludes heroes, while an item such as "hero1" does
  // not.
  return std::find(list.begin(), list.end(), "hero") != list.end();
}

// Returns a reference into this object, valid only as long as the level is. Any mode other than
// hard and survival gets the normal parameters.
const LevelFile::Params& LevelFile::params(GameMode mode) const
{
  switch (mode) {
  case GameMode::hard: return hardParams;
  case GameMode::survival: return survivalParams;
  default: return normalParams;
  }
}

const LevelFile::Waves& LevelFile::waves(GameMode mode) const
{
  switch (mode) {
  case GameMode::hard: return hardWaves;
  case GameMode::survival: return survivalWaves;
  default: return normalWaves;
  }
}

float LevelFile::waveCooldown(GameMode mode) const
{
  // There are two cases only: normal has its own cooldown, and every other mode, survival
  // included, takes the hard one.
  return (mode == GameMode::normal ? normalParams : hardParams).waveCooldown;
}

// Collects each name once, from "dev" waves as well as played ones. Entries left without a name
// are skipped, so no empty name gets into the set.
std::set<std::string> LevelFile::unitNames(GameMode mode) const
{
  std::set<std::string> names;
  for (const Wave& wave : waves(mode).waves)
    for (const Entry& entry : wave.entries)
      if (!entry.name.empty())
        names.insert(entry.name);
  return names;
}

std::string levelFileName(int index)
{
  return LevelParams::kDirectoryToMaps + std::to_string(index) + ".xml";
}

LevelFile readLevelFile(int index)
{
  return readLevelFile(levelFileName(index));
}

LevelFile readLevelFile(const std::string& file)
{
  const std::string path = resourceFullPath(file);
  std::string text;
  if (path.empty() || !readFileText(path, text)) {
    LevelFile level;
    level.file = file;
    // The temporary reader writes straight into the level that is returned, so the caller finds
    // the failure in `problems` as well as in the log.
    Reader(file, &level.problems).problem("", "cannot parce file (file not found)");
    return level;
  }
  return readLevelText(file, text);
}

LevelFile readLevelText(const std::string& file, const std::string& text)
{
  LevelFile level;
  level.file = file;
  // Holds a pointer to this level's problem list, so `level` must stay where it is while the
  // reader is in use.
  const Reader r(file, &level.problems);
  // Shared ownership, because the level keeps nodes of this document after the function returns.
  auto doc = std::make_shared<pugi::xml_document>();
  const pugi::xml_parse_result parsed = doc->load_string(text.c_str());
  // On failure the level goes back with its file name and the problem, but without `loaded` set,
  // and everything else is left at its initial value.
  if (!parsed || !doc->first_child()) {
    r.problem("", std::string("cannot parce file (") + (parsed ? "no element" : parsed.description()) +
                      " at offset " + std::to_string(parsed.offset) + ")");
    return level;
  }
  // The nodes stored in `events` are only handles into the document. Without this reference they
  // would dangle as soon as the function ends.
  level._document = doc;
  level.loaded = true;
  // With its default options load_string drops comments and the XML declaration, so the first
  // child is the root element itself.
  const pugi::xml_node root = doc->first_child();
  const std::string rootPath = root.name();

  const pugi::xml_node routes = root.child("routes");
  if (!routes)
    r.problem(rootPath + "/routes", "routesXml Node not found");
  // A null node has no children, so a missing section simply gives an empty list; the same holds
  // for the tower places, events and decorations below.
  level.routes = readRoutes(r, routes, rootPath + "/routes");

  const pugi::xml_node places = root.child("towerplaces");
  if (!places)
    r.problem(rootPath + "/towerplaces", "placesXml Node not found");
  for (const pugi::xml_node p : places.children()) {
    if (p.type() != pugi::node_element)
      continue;
    const std::string at = childPath(rootPath + "/towerplaces", p);
    LevelFile::TowerPlace place;
    place.position = {r.number(p, at, "x", 0), r.number(p, at, "y", 0)};
    place.active = strToBool(p.attribute("active").as_string());
    level.towerPlaces.push_back(place);
  }

  for (const pugi::xml_node list : root.child("events").children()) {
    if (list.type() != pugi::node_element)
      continue;
    LevelFile::EventList events;
    events.name = list.attribute("name").as_string();
    for (const pugi::xml_node e : list.children())
      if (e.type() == pugi::node_element)
        events.events.push_back(e);
    // Moving hands over the name and the node handles; the elements themselves stay in the
    // document.
    level.events.push_back(std::move(events));
  }

  // Needs the routes to be read first. Duplicates are already gone from the list, so the waves are
  // checked against the routes that were kept.
  const int routeCount = static_cast<int>(level.routes.size());
  // Normal is always offered; hard and survival are played where the level has their waves.
  const pugi::xml_node normalWaves = root.child("waves");
  // This is the only report of a missing normal section, as readWaves returns silently for one.
  if (!normalWaves)
    r.problem(rootPath + "/waves", "wavesXml Node not found");
  level.normalWaves = readWaves(r, normalWaves, rootPath + "/waves", routeCount);
  level.hardWaves = readWaves(r, root.child("waves_hard"), rootPath + "/waves_hard", routeCount);
  level.survivalWaves = readWaves(r, root.child("waves_survival"), rootPath + "/waves_survival", routeCount);
  // Survival never runs out: each new wave is grown from the last two while they remain, which needs a
  // third before them. An empty section is named above.
  if (const int played = level.survivalWaves.playedCount(); !level.survivalWaves.waves.empty() && played < 3)
    r.problem(rootPath + "/waves_survival",
              "expected at least 3 waves for survival, got " + std::to_string(played));
  // The last argument says whether the mode can be played: hard and survival are checked only if
  // their waves exist, so a level without them gets no complaints about values nobody uses.
  level.normalParams = readParams(r, root, "normal", true);
  level.hardParams = readParams(r, root, "hard", level.hardWaves.present);
  level.survivalParams = readParams(r, root, "survival", level.survivalWaves.present);

  for (const pugi::xml_node d : root.child("decorations").children()) {
    if (d.type() != pugi::node_element)
      continue;
    const std::string at = childPath(rootPath + "/decorations", d);
    LevelFile::Decoration decoration;
    decoration.name = d.name();
    decoration.position = {r.number(d, at, "x", 0), r.number(d, at, "y", 0)};
    decoration.z = r.number(d, at, "z", 0);
    decoration.action = d.attribute("action").as_string("");
    level.decorations.push_back(std::move(decoration));
  }
  return level;
}

LevelFile::Waves readWavesSection(const pugi::xml_node& section, const std::string& file,
                                  const std::string& path, std::vector<eng::Problem>* problems)
{
  // -1 switches off the route check, as a section read alone comes without the level's routes.
  // `problems` may be null; the problems are then reported but not collected.
  return readWaves(Reader(file, problems), section, path, -1);
}
