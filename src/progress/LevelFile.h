// @file LevelFile: what a level file ("ini/maps/map<N>.xml") holds, read and checked once with the format's
// defaults applied. The battle, the level table, the loading screen and the battle screen all take the
// level from here, so that no two of them can read one file two ways.
#pragma once

#include "engine/core/Problems.h"
#include "engine/core/Types.h"
#include "progress/LevelTypes.h"

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct LevelFile {
  /// One creep route; coordinates as the file gives them (the board applies the design scale).
  struct Route {
    int name = 0;
    UnitLayer type = UnitLayer::earth;
    bool onlyForHero = false;
    std::vector<eng::Vec2> main, left, right;
  };

  struct TowerPlace {
    eng::Vec2 position;
    bool active = false;
  };

  /// A named list of scripted events. The events stay elements: the battle builds them when it loads the
  /// level, and the level table, which reads every level at start-up, never needs them.
  struct EventList {
    std::string name;
    std::vector<pugi::xml_node> events;
  };

  /// One creep of a wave, with the wave's defaults already applied.
  struct Entry {
    std::string name;
    float healthRate = 0;
    int score = 0;
    float delay = 0;
    RouteSubType routeSubType = RouteSubType::random;
    int routeIndex = 0;
  };

  struct Wave {
    UnitLayer type = UnitLayer::earth;
    /// The section's "defaultdelayonewave" when the wave gives none.
    float delayOneWave = 0;
    /// Played only in the developer test mode.
    bool dev = false;
    std::vector<Entry> entries;
  };

  /// One mode's wave section ("waves", "waves_hard", "waves_survival").
  struct Waves {
    bool present = false;
    float rate = 1;
    /// As written; the generator multiplies by 1 + this after every wave.
    float rateInc = 0;
    /// Absent: the generator keeps the stretch it held before.
    std::optional<float> infinityModeWaveStretch;
    std::vector<Wave> waves;

    /// The waves a battle plays outside the developer test mode.
    int playedCount() const;
  };

  /// One mode's parameters: its child ("normal", "hard", "survival") or, without one, the root.
  struct Params {
    /// False when the mode has no child of its own and the root was read instead.
    bool ownElement = false;
    int startScore = 0;
    int healths = 0;
    int star1 = 0, star2 = 0, star3 = 0;
    /// Comma-separated tower names; the entry "hero" also forbids heroes.
    std::string exclude;
    float waveCooldown = 20;

    std::vector<std::string> excludeList() const;
    bool excludesHeroes() const;
  };

  struct Decoration {
    std::string name;
    /// Not scaled: the battle screen places decorations in its own units.
    eng::Vec2 position;
    /// 0: the screen orders the decoration by its y.
    float z = 0;
    std::string action;
  };

  /// The resource name the level was read from.
  std::string file;
  /// False when the file is missing or does not parse: every section is then empty.
  bool loaded = false;
  /// Ascending by route name, repeated names dropped: the position is the route index waves use.
  std::vector<Route> routes;
  std::vector<TowerPlace> towerPlaces;
  /// In document order; lists of one name stay separate entries, the board adds them up.
  std::vector<EventList> events;
  std::vector<Decoration> decorations;
  /// Everything the reader found wrong, also reported through eng::reportProblem.
  std::vector<eng::Problem> problems;

  const Params& params(GameMode mode) const;
  const Waves& waves(GameMode mode) const;
  /// The battle screen's wave countdown: from the normal parameters in normal mode and from the hard ones
  /// in every other mode (the survival block's own value is not read).
  float waveCooldown(GameMode mode) const;
  /// Every creep name the mode's waves can spawn (developer waves included), for preloading.
  std::set<std::string> unitNames(GameMode mode) const;
  /// The document's first element, for readers that still walk the file themselves.
  pugi::xml_node root() const { return _document ? _document->first_child() : pugi::xml_node(); }

  Params normalParams, hardParams, survivalParams;
  Waves normalWaves, hardWaves, survivalWaves;

private:
  friend LevelFile readLevelText(const std::string&, const std::string&);
  // Shared so that copies of the level keep the event elements alive.
  std::shared_ptr<pugi::xml_document> _document;
};

/// "ini/maps/map" + index + ".xml".
std::string levelFileName(int index);
/// Reads a level by its resource name; problems are reported and kept in the result.
LevelFile readLevelFile(const std::string& file);
LevelFile readLevelFile(int index);
/// Reads a level from its text; `file` names it in the problems.
LevelFile readLevelText(const std::string& file, const std::string& text);
/// Reads one wave section on its own (the wave generator's tests and tools); `path` is the element path
/// problems name.
LevelFile::Waves readWavesSection(const pugi::xml_node& section, const std::string& file,
                                  const std::string& path, std::vector<eng::Problem>* problems = nullptr);
