// @file The content check's core: the checker and what its rule files share.
#pragma once

#include "app/ContentCheck.h"

#include "app/check/ScratchFolder.h"
#include "battle/GameBoard.h"
#include "engine/core/Log.h"
#include "engine/sdl/SdlBackend.h"
#include "progress/LevelFile.h"

#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace check {

namespace fs = std::filesystem;

/// Where every unit description lives.
inline constexpr const char* kUnitsFolder = "ini/units";

inline bool startsWith(const std::string& text, const std::string& prefix)
{
  return text.rfind(prefix, 0) == 0;
}
inline bool endsWith(const std::string& text, const std::string& suffix)
{
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// Log lines of the loaders while one item is checked.
class LogCapture {
public:
  LogCapture()
  {
    _previous = eng::setLogSink([this](eng::LogLevel level, const std::string& line) {
      if (level != eng::LogLevel::Debug)
        _lines.push_back(line);
    });
  }
  ~LogCapture() { eng::setLogSink(_previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> take() { return std::exchange(_lines, {}); }

private:
  eng::LogSink _previous;
  std::vector<std::string> _lines;
};

/// One check of a resource tree: the problem list, the collector installed around each load, the file
/// being checked, and what the rule files share (the files, the packs, the atlases and their frames).
/// Each rule area defines its members in a file of its own (check/*Rules.cpp).
class Checker {
public:
  /// Folders given relative to the working directory are taken as such (the readers resolve names
  /// against them after the search paths change).
  Checker(const std::string& root, const std::vector<std::string>& overlays);

  std::vector<ContentProblem> run();

private:
  // ---- Checker.cpp: the run, set-up, the parse of every file and the bookkeeping every rule uses

  void runChecks();

  void add(const std::string& file, const std::string& element, const std::string& message)
  {
    ContentProblem p{file, element, message};
    for (const auto& q : _problems)
      if (q.file == p.file && q.element == p.element && q.message == p.message)
        return;
    _problems.push_back(std::move(p));
  }

  /// Runs a load with the log captured; every line it writes is a problem of `file`. Unread child blocks
  /// directly under the root are left out when `ownEntities` names the root or the block: the class the
  /// code applies the description to reads them.
  void captured(const std::string& file, const std::string& element, const std::function<void()>& load,
                const std::set<std::string>& ownEntities = {});

  static std::string namePropertyIds(const std::string& file, const std::string& line);

  /// Lines the loaders write that report no fault.
  static bool isBenign(const std::string& line);

  bool exists(const std::string& name) const;

  /// A single file name with one of the extensions the game reads (no list, no action text).
  static bool isPlainFileName(const std::string& value);

  /// The first "##name##" reference of the text with no macro of that name; empty when none.
  static std::string unknownMacro(const std::string& text);

  static bool unresolved(const std::string& value);

  void listFiles();

  std::vector<std::string> filesUnder(const std::string& prefix, const std::string& extension) const;

  bool openXml(const std::string& file, pugi::xml_document& doc);

  /// Parses a file without reporting (the parse check reports broken files once).
  static bool doc(pugi::xml_document& out, const std::string& file);

  /// The attribute of the unit's root, else of the nearest template's root that has it.
  static std::string unitAttribute(const std::string& file, const char* attribute);

  bool pictureExists(const std::string& name) const;

  bool setUp();

  void tearDown();

  void checkXmlFiles();

  // ---- LanguageRules.cpp

  void checkLanguages();

  /// A key the data or the code asks for must be in every pack.
  void requireKey(const std::string& key, const std::string& file, const std::string& element);

  bool isKnownKey(const std::string& key) const;

  // ---- ConfigRules.cpp

  void checkConfiguration();

  /// Every configuration key is a macro, its text expanded as it is read: a text that names its own key,
  /// or a name that is neither a key nor a macro, reads as that bare name, and the value the author meant
  /// is never seen.
  void checkMacros();

  void checkProgressFiles();

  // ---- SoundRules.cpp

  void checkSounds();

  // ---- PictureRules.cpp

  void checkCodePictures();

  /// Every atlas a description names (resources lists of the loading and main screens, or any value
  /// ending in ".plist") and those the code loads by name, loaded as those screens would. The other
  /// atlases are loaded too, so that the loaders see every frame; a frame only they hold is reported
  /// once per atlas.
  void loadNamedAtlases();

  void checkEffectPictures();

  /// Every picture decodes. A run without drawing reads only a picture's header, so an empty, garbage or
  /// cut-off file would pass there and show the stand-in (or nothing) in a window.
  void checkPictureFiles();

  /// Atlases the code loads under their own names.
  static const std::set<std::string>& codeAtlases();

  void loadAtlas(const std::string& file, const std::string& element, const std::string& plist, bool named);

  /// Records a frame held only by atlases that nothing names.
  void noteFrameUse(const std::string& file, const std::string& frame);

  /// The level-loading screen loads, for a battle, the resource groups named after its creeps, the
  /// group "game" and one "hero<N>" per hero: a creep's or hero's frames must be in those atlases.
  void checkLoadingGroups();

  void reportUnnamedAtlases();

  void checkPicture(const std::string& file, const std::string& element, const std::string& name);

  void checkAnimations(const std::string& file, const std::string& element, const std::string& value);

  /// The pages of a bitmap font sit beside it.
  void checkBitmapFont(const std::string& fnt);

  // ---- UnitRules.cpp

  /// Builds the unit the way the game builds that kind; null when it cannot be built.
  UnitPtr buildUnit(const std::string& file);

  void checkUnits();

  /// The file of the template chain that sets the root attribute (the unit's own file first), so that a
  /// value is blamed where it is written; the unit's file when none does.
  static std::string fileSetting(const std::string& file, const char* attribute);

  /// Numbers that read fine but that the battle cannot live with: a creep that never moves blocks its
  /// wave for ever, a hero or soldier that never moves never arrives, and one without health dies the
  /// moment it is made.
  void checkUnitNumbers(const std::string& file, const Unit& unit);

  /// The machine's transitions of the unit, its templates' first (the unit's own entries are read
  /// after them, as the loader reads them), and the nearest mover section.
  void collectTransitions(const std::string& file,
                          std::map<std::string, std::map<std::string, std::string>>& states,
                          pugi::xml_node& mover, pugi::xml_document& holder);

  /// Rules the behaviour machine depends on that no loader reports.
  void checkMachine(const std::string& file);

  void checkTowers();

  void checkSkills();

  void checkBonusItems();

  // ---- LevelRules.cpp (its short battle: BattlePlay.h)

  void checkLevels();

  /// Skill units and bonus items are dropped on a road of their own layer: each must be created there
  /// on the first level that has such a road.
  void checkUnitsOnRoads(const std::vector<int>& levels);

  /// The level as the game reads it, read once for every rule that needs it.
  const LevelFile& level(int index);

  void checkLevel(int index);

  void checkLevelMode(int index, GameMode mode, const LevelFile& level);

  // ---- DescriptionRules.cpp

  bool isDescription(const std::string& file) const;

  void checkDescriptions();

  /// The factory name of the node the code applies the description to, "decoration" for map
  /// decorations, empty when the code builds the description's own type.
  static std::string hostOf(const std::string& file, const pugi::xml_node& root);

  void checkReferences();

  void checkAttribute(const std::string& file, const pugi::xml_node& element,
                      const pugi::xml_attribute& attribute);

  std::string _root;
  std::vector<std::string> _overlays;
  check::ScratchFolder* _scratch = nullptr;
  std::string _gameSceneFolder;
  std::set<std::string> _files;
  std::vector<std::pair<std::string, std::string>> _copies; // relative name, full path of each copy
  struct AtlasUse {
    int count = 0;
    std::string first;
  };
  std::map<std::string, std::set<std::string>> _atlasFrames;
  std::set<std::string> _namedAtlases;
  std::map<std::string, AtlasUse> _unnamedUse;
  std::set<std::string> _broken; // reported once by the parse check, skipped by the later rules
  std::map<int, LevelFile> _levels;
  std::set<std::string> _checkedFonts;
  std::map<std::string, std::set<std::string>> _framesByFile; // atlas frames each file shows
  std::map<std::string, std::set<std::string>> _packs;
  std::map<std::string, std::string> _packFiles;
  std::unique_ptr<eng::sdl::SdlBackend> _backend;
  std::vector<ContentProblem> _problems;
};

} // namespace check
