// @file The content checker: loads the shipped data through the game's loaders and lists every problem.
//
// [SECTION] tables of names the code uses
// [SECTION] log capture and the screen stand-in
// [SECTION] the checker: set-up, XML files, languages, configuration and sounds, pictures and atlases,
//           progress files, units, towers, skills and bonus items, levels, descriptions, references
#include "app/ContentCheck.h"
#include "app/ContentCheckTextFit.h"

#include "app/Registration.h"
#include "app/StartUp.h"
#include "app/check/ScratchFolder.h"
#include "battle/Airbomb.h"
#include "battle/BattleView.h"
#include "battle/Bullet.h"
#include "battle/Decoration.h"
#include "battle/GameBoard.h"
#include "battle/GameData.h"
#include "battle/Hero.h"
#include "battle/SkillParams.h"
#include "battle/TowerPlace.h"
#include "battle/UnitDesant.h"
#include "battle/UnitRegistration.h"
#include "battle/UnitUnstoppable.h"
#include "battle/UnitWithFadeEffects.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "battle/mlUnitInfo.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Problems.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/Config.h"
#include "foundation/Geometry.h"
#include "foundation/ImageManager.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "foundation/TemplateChain.h"
#include "foundation/UserData.h"
#include "framework/ActionTextReader.h"
#include "framework/AudioEngine.h"
#include "framework/Factory.h"
#include "framework/NodeExt_.h"
#include "framework/xmlLoader.h"
#include "progress/HeroExp.h"
#include "progress/LevelParams.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "scene/HudCommon.h"
#include "scene/ShootsEffects.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include <unistd.h>

namespace fs = std::filesystem;

std::string formatContentProblem(const ContentProblem& problem)
{
  return problem.file + ": " + (problem.element.empty() ? "/" : problem.element) + ": " + problem.message;
}

namespace {

// ================================================================================================
// [SECTION] tables of names the code uses
// ================================================================================================

constexpr const char* kUnitsFolder = "ini/units";
/// Battle time each level mode is played for.
constexpr float kPlaySeconds = 90;

/// Files under ini/ that are data read by a loader of their own, not node descriptions.
const std::set<std::string>& dataFiles()
{
  static const std::set<std::string> files = {"ini/config.xml",
                                              "ini/sounds.xml",
                                              "ini/towers.xml",
                                              "ini/skills.xml",
                                              "ini/levels.xml",
                                              "ini/fuel.xml",
                                              "ini/herolevels.xml",
                                              "ini/bonusitems.xml",
                                              "ini/gameparams.xml",
                                              "ini/realgold.xml",
                                              "ini/shop/default_params.xml",
                                              "ini/itemshop/itemfly.xml",
                                              "ini/tutorial/tutorials.xml",
                                              "ini/heroroom2/actions/hero1.xml",
                                              "ini/heroroom2/actions/hero2.xml",
                                              "ini/heroroom2/actions/hero3.xml",
                                              "ini/daily_reward/gifts.xml",
                                              "ini/survival/levels.xml",
                                              "ini/roulete/spin_action.xml",
                                              "ini/slotmachine/spin_action.xml"};
  return files;
}

/// Files the code opens by name with no check that they exist.
constexpr const char* kCodeFiles[] = {
    "ini/gamescene/scene.xml",
    "ini/gamescene/scene_actions.xml",
    "ini/gamescene/victory.xml",
    "ini/gamescene/defeat.xml",
    "ini/gamescene/pause.xml",
    "ini/gamescene/gearforwave.xml",
    "ini/gamescene/scorefly.xml",
    "ini/gamescene/scorenode.xml",
    "ini/gamescene/loading.xml",
    "ini/maings/mainlayer.xml",
    "ini/map/maplayer.xml",
    "ini/new_wave_alert.xml",
    "ini/loadprogress.xml",
    "ini/realgold.xml",
    "ini/map/flag.xml",
    "ini/map/flag2.xml",
    "ini/map/flag_locked.xml",
    "ini/map/flag_survival.xml",
    "ini/map/level_locked.xml",
    "ini/map/unlock.xml",
    "ini/map/choose.xml",
    "ini/map/choose2.xml",
    "ini/map/choose2_survival.xml",
    "ini/map/fog_of_war.xml",
    "ini/shop/shop.xml",
    "ini/shop2/layer1.xml",
    "ini/itemshop/itemshop.xml",
    "ini/itemshop/item.xml",
    "ini/dialogs/shop_gold.xml",
    "ini/maings/settings.xml",
    "ini/laboratory/itemDescription.xml",
    "ini/laboratory2/layer.xml",
    "ini/laboratory2/itemDescription.xml",
    "ini/dialogs/towerunlock.xml",
    "ini/dialogs/towerupgrade.xml",
    "ini/scorelayer.xml",
    "ini/scorelayer_fuel.xml",
    "ini/daily_reward/gifts.xml",
    "ini/daily_reward/popup.xml",
    "ini/daily_reward/roulette.xml",
    "ini/roulete/layer.xml",
    "ini/roulete/spin_action.xml",
    "ini/roulete/congratulation.xml",
    "ini/roulete/noenought.xml",
    "ini/dialogs/roulete.xml",
    "ini/slotmachine/layer.xml",
    "ini/slotmachine/reel.xml",
    "ini/slotmachine/spin_action.xml",
    "ini/survival/levels.xml",
    "ini/survival/base_ui.xml",
    "ini/survival/level_panel_ui.xml",
    "ini/survival/scores.xml",
    "ini/survival/score_row.xml",
    "images/square.png",
    "images/loading.png",
    "images/logo.plist",
    "images/maings/progbar1.png",
    "images/maings/progbar2.png",
    "images/map/point.png",
    "fonts/font.fnt",
    "fonts/DejaVuSans.ttf",
    "fonts/DejaVuSans-Bold.ttf",
};

/// Child blocks of a description's root that the class the code applies it to reads itself.
const std::map<std::string, std::vector<std::string>> kClassEntities = {
    {"ini/maings/mainlayer.xml", {"resources"}},
    {"ini/map/maplayer.xml", {"locations", "locations_survival"}},
    {"ini/gamescene/loading.xml", {"resources"}},
    {"ini/gamescene/hero_testdrive.xml", {"params"}},
    {"ini/roulete/layer.xml", {"wheel"}},
    {"ini/slotmachine/layer.xml", {"slotmachine"}},
};

/// What a name the code sets for the time of a load stands for in the check: a real tower for
/// "tower_name" (the laboratory's cards name their pictures after it), empty for the rest.
std::string runtimeMacroSample(const std::string& name)
{
  if (name == "item_name")
    return "bonus_bomb";
  if (name == "towername")
    return runtimeMacroSample("tower_name");
  if (name == "heroname")
    return "hero1";
  // The reward screens name pictures after a gift's type code or a score name.
  if (name == "win_type" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_type") == 0))
    return "0";
  if (name == "score")
    return "gold";
  if (name != "tower_name")
    return {};
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  return towers.empty() ? std::string() : towers.front();
}

/// Root attributes that the class the code applies a description to takes itself (its own setProperty).
const std::map<std::string, std::vector<std::string>> kClassAttributes = {
    {"ini/gamescene/pause.xml", {"usedialog"}},    {"ini/gamescene/victory.xml", {"usedialog"}},
    {"ini/gamescene/defeat.xml", {"usedialog"}},   {"ini/gamescene/victory2.xml", {"usedialog"}},
    {"ini/gamescene/neutral2.xml", {"usedialog"}}, {"ini/gamescene/defeat2.xml", {"usedialog"}},
    {"ini/shop/shop.xml", {"usedialog"}},          {"ini/shop2/layer1.xml", {"usedialog"}},
    {"ini/laboratory2/layer.xml", {"usedialog"}},  {"ini/gamescene/boxmenu.xml", {"usedialog"}},
    {"ini/gamescene/heroicon.xml", {"usedialog"}},
};
/// The same for every description under a folder: the hints' roots take the hint layer's properties.
const std::pair<const char*, std::vector<std::string>> kClassAttributesByFolder[] = {
    {"ini/tutorial/",
     {"autopos", "parent", "asblockinglayer", "closebytap", "counttapforclose", "nexttutorial", "shopgift",
      "setlevelsscore", "selecthero", "resetheroskills", "herominlevel"}},
};

/// Descriptions the code applies to a screen or node of its own class, with the factory name of the
/// closest framework class (the screens themselves are not built by the check).
const std::map<std::string, std::string> kAppliedToCodeNodes = {
    {"splash/splash.xml", "layerext"},          {"ini/gamescene/scene.xml", "layerext"},
    {"ini/gamescene/scorenode.xml", "nodeext"}, {"ini/gamescene/scores.xml", "nodeext"},
    {"ini/gamescene/pause.xml", "layerext"},    {"ini/gamescene/victory.xml", "layerext"},
    {"ini/gamescene/defeat.xml", "layerext"},   {"ini/gamescene/loading.xml", "layerext"},
    {"ini/maings/mainlayer.xml", "layerext"},   {"ini/map/maplayer.xml", "layerext"},
    {"ini/shop/shop.xml", "layerext"},          {"ini/shop2/layer1.xml", "layerext"},
    {"ini/laboratory2/layer.xml", "layerext"},
};

bool startsWith(const std::string& text, const std::string& prefix)
{
  return text.rfind(prefix, 0) == 0;
}
bool endsWith(const std::string& text, const std::string& suffix)
{
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ================================================================================================
// [SECTION] log capture and the screen stand-in
// ================================================================================================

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

/// The battle screen stand-in: places and decorations as the screen would make them, nothing drawn.
class CheckView : public BattleView {
public:
  void loadLevel(int, const pugi::xml_node& root) override
  {
    _decorations.clear();
    for (const pugi::xml_node d : root.child("decorations").children()) {
      if (d.type() != pugi::node_element)
        continue;
      auto decoration = Decoration::create();
      decoration->setName(d.name());
      decoration->setPosition(eng::Vec2(d.attribute("x").as_float(0), d.attribute("y").as_float(0)) *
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

// ================================================================================================
// [SECTION] the checker
// ================================================================================================

class Checker {
public:
  Checker(std::string root, std::vector<std::string> overlays)
      : _root(std::move(root)), _overlays(std::move(overlays))
  {
  }

  std::vector<ContentProblem> run()
  {
    if (!fs::is_directory(_root)) {
      add(_root, "", "expected a resource folder");
      return _problems;
    }
    for (const auto& overlay : _overlays)
      if (!fs::is_directory(overlay))
        add(overlay, "", "expected an overlay folder");
    listFiles();
    // Whatever is logged outside the checks of single files still counts.
    captured("brassguard", "start-up", [&] { runChecks(); });
    tearDown();
    return _problems;
  }

private:
  void runChecks()
  {
    checkXmlFiles();
    if (!setUp())
      return;
    checkLanguages();
    checkConfiguration();
    checkMacros();
    checkSounds();
    checkPictureFiles();
    loadNamedAtlases();
    checkEffectPictures();
    checkProgressFiles();
    checkUnits();
    checkTowers();
    checkSkills();
    checkBonusItems();
    checkLevels();
    checkDescriptions();
    // Files that do not parse, or nest too deep to walk, were reported by the parse check.
    std::set<std::string> readable;
    std::set_difference(_files.begin(), _files.end(), _broken.begin(), _broken.end(),
                        std::inserter(readable, readable.end()));
    for (const ContentProblem& p : checkTextFit(readable))
      add(p.file, p.element, p.message);
    checkReferences();
    reportUnnamedAtlases();
    checkLoadingGroups();
  }

  // ---- bookkeeping -------------------------------------------------------------------------------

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
  template <class F>
  void captured(const std::string& file, const std::string& element, F&& load,
                const std::set<std::string>& ownEntities = {})
  {
    // log_once would hide a fault that an earlier file shares word for word.
    log_once_clear();
    LogCapture capture;
    std::vector<eng::Problem> reported;
    {
      eng::ProblemCollector collector;
      load();
      reported = collector.take();
    }
    const auto skipped = [&](const std::string& message) {
      if (isBenign(message))
        return true;
      if (ownEntities.empty())
        return false;
      static const std::regex unread(R"(xml node will not reading\. path=\[([^/\]]+)/([^/\]]+)\])");
      std::smatch m;
      return std::regex_match(message, m, unread) && (ownEntities.count(m[1]) || ownEntities.count(m[2]));
    };
    // The readers name the file and element themselves; their log lines are the same faults again.
    std::set<std::string> logged;
    for (const eng::Problem& p : reported) {
      logged.insert(eng::formatProblem(p));
      if (!skipped(p.message))
        add(p.file, p.element, p.message);
    }
    // Lines of readers that still only log: the file being checked, or the file the line starts with.
    for (std::string line : capture.take()) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
      if (logged.count(line) || skipped(line))
        continue;
      line = namePropertyIds(file, line);
      if (startsWith(line, file + ": ")) {
        line.erase(0, file.size() + 2);
        add(file, element, line);
        continue;
      }
      // A line that names another file (a template, a bullet, a pack) belongs to that file.
      const auto colon = line.find(": ");
      const std::string head = colon == std::string::npos ? std::string() : line.substr(0, colon);
      if (!head.empty() && head.find(' ') == std::string::npos && head.find('.') != std::string::npos &&
          head.find('/') != std::string::npos) {
        const std::string rest = line.substr(colon + 2);
        const auto next = rest.find(": ");
        if (next != std::string::npos && rest.substr(0, next).find(' ') == std::string::npos)
          add(head, rest.substr(0, next), rest.substr(next + 2));
        else
          add(head, "", rest);
        continue;
      }
      add(file, element, line);
    }
  }

  /// The loader names a property it could not apply by its number: add the attribute name of the file
  /// that has that number.
  static std::string namePropertyIds(const std::string& file, const std::string& line)
  {
    static const std::regex id(R"(property with name\[(\d+)\])");
    std::smatch m;
    if (!std::regex_search(line, m, id))
      return line;
    const int wanted = std::stoi(m[1]);
    pugi::xml_document doc;
    if (!doc.load_string(eng::FileUtils::getInstance().getStringFromFile(file).c_str()))
      return line;
    for (const pugi::xpath_node& x : doc.select_nodes("//@*"))
      if (wanted != xmlLoader::kUnknown && xmlLoader::strToPropertyType(x.attribute().name()) == wanted)
        return line + " (attribute \"" + x.attribute().name() + "\" of " +
               xmlLoader::elementPath(x.parent()) + ": the node it is applied to does not take it)";
    return line;
  }

  /// Lines the loaders write that report no fault.
  static bool isBenign(const std::string& line)
  {
    return startsWith(line, "start-up: language") ||
           line.find("no progress yet; starting fresh") != std::string::npos;
  }

  bool exists(const std::string& name) const
  {
    return !name.empty() && !eng::FileUtils::getInstance().fullPathForFilename(name).empty();
  }

  /// A single file name with one of the extensions the game reads (no list, no action text).
  static bool isPlainFileName(const std::string& value)
  {
    static const std::regex plain(R"([A-Za-z0-9_./-]+\.(png|jpg|mp3|ogg|wav|xml|plist|fnt|ttf|otf))");
    return std::regex_match(value, plain);
  }

  /// The first "##name##" reference of the text with no macro of that name; empty when none.
  static std::string unknownMacro(const std::string& text)
  {
    static const std::regex reference("##([A-Za-z0-9_.]+)##");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator();
         ++it)
      if (!macros::isExist((*it)[1]))
        return (*it)[1];
    return {};
  }

  static bool unresolved(const std::string& value)
  {
    return value.find(macros::kDelimiter) != std::string::npos;
  }

  void listFiles()
  {
    std::vector<std::string> folders = _overlays;
    folders.push_back(_root);
    for (const auto& folder : folders) {
      std::error_code ec;
      if (!fs::is_directory(folder, ec))
        continue;
      for (auto it = fs::recursive_directory_iterator(folder, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
          continue;
        const std::string rel = fs::relative(it->path(), folder, ec).generic_string();
        if (!ec) {
          _files.insert(rel);
          _copies.emplace_back(rel, it->path().string());
        }
      }
    }
  }

  std::vector<std::string> filesUnder(const std::string& prefix, const std::string& extension) const
  {
    std::vector<std::string> out;
    for (const auto& f : _files)
      if (startsWith(f, prefix) && endsWith(f, extension))
        out.push_back(f);
    return out;
  }

  bool openXml(const std::string& file, pugi::xml_document& doc)
  {
    if (_broken.count(file))
      return false; // reported by the parse check
    bool found = false;
    const std::string text = eng::FileUtils::getInstance().getStringFromFile(file, &found);
    if (!found) {
      add(file, "", "file not found");
      return false;
    }
    const auto result = doc.load_buffer(text.data(), text.size());
    if (!result || !doc.document_element()) {
      add(file, "", "expected XML (" + std::string(result.description()) + ")");
      return false;
    }
    return true;
  }

  // ---- set-up ------------------------------------------------------------------------------------

  bool setUp()
  {
    eng::sdl::BackendOptions options;
    options.kind = eng::sdl::BackendKind::Null;
    std::string error;
    _backend = eng::sdl::createBackend(options, error);
    if (_backend)
      eng::Director::getInstance().setBackend(_backend->services());
    else
      add("-", "", "the null backend could not be made (" + error + "); picture sizes are unknown");

    auto& files = eng::FileUtils::getInstance();
    // The player's own store must neither steer the check nor be written by it. The folder is new and
    // private: a predictable name could be planted (as a link) by another user.
    _scratch = &check::ScratchFolder::forProcess();
    _scratch->empty();
    if (!_scratch->ok() || !_scratch->makeFolder("store")) {
      add("-", "", "a private scratch folder could not be made in the temporary folder; nothing is checked");
      _scratch = nullptr;
      return false;
    }
    // A malformed property list (reported by the parse check) is replaced by an empty one for the loaders:
    // the property-list reader has hung on malformed tags.
    std::vector<std::string> overlays = _overlays;
    const std::string standIns = _scratch->path() + "/standins";
    for (const auto& file : _broken)
      if (endsWith(file, ".plist")) {
        if (!_scratch->writeNewFile("standins/" + file, "<plist version=\"1.0\"><dict/></plist>\n"))
          add(file, "", "its empty stand-in could not be written; the loaders see the broken file");
        else if (overlays.empty() || overlays.front() != standIns)
          overlays.insert(overlays.begin(), standIns);
      }
    files.setResourceRoot(_root);
    files.setOverlayFolders(overlays);
    files.setWritablePath(_scratch->path() + "/store");
    UserData::setDefaultFolder(files.getWritablePath());
    // An earlier check in this process left its progress in the store: start from an empty one, in
    // memory only (saving could reach a store the check does not own).
    UserData::shared().document().reset();
    // Whatever an earlier check or test left in the process must not colour this one. Only now: a first
    // use of the counters opens the store, which must be the scratch one.
    resetGameData();
    Language::setDeviceLanguage("en");
    Language::setLanguageOverride("en");
    AudioEngine::setSilent(true);

    captured("ini/config.xml", "", [] {
      // Whatever ran before in this process (a test, an earlier check) must not colour the result.
      macros::clear();
      eng::FileUtils::getInstance().purgeCachedEntries();
      // The language list is read from the bare root, as start-up reads it.
      eng::FileUtils::getInstance().setSearchPaths({""});
      Language::shared().load();
      StartUp::configurePath();
      Config::shared().clear();
      Config::shared().load();
      StartUp::applyConfigurations();
      StartUp::loadXmlValues();
      registration();
      registerUnitClasses(Factory::shared());
      mlUnitInfo::shared().clear();
      mlTowersInfo::shared().load();
      SkillParams::shared().load();
    });
    _gameSceneFolder = Config::shared().get("resourceGameSceneFolder", "images/gamescene/");
    return true;
  }

  void tearDown()
  {
    // Frames and textures of this resource set go while the backend that made them is still up.
    resetGameData();
    if (_backend)
      _backend->shutdown();
    if (_scratch)
      _scratch->empty();
  }

  // ---- every XML file parses --------------------------------------------------------------------

  void checkXmlFiles()
  {
    // Every copy is parsed, the overlays' too: a broken copy that a later fix shadows is still shipped.
    for (const auto& [file, full] : _copies) {
      const bool plist = endsWith(file, ".plist");
      if (!endsWith(file, ".xml") && !plist)
        continue;
      pugi::xml_document doc;
      const auto result = doc.load_file(full.c_str());
      if (!result || !doc.document_element()) {
        _broken.insert(file);
        add(file, "",
            result ? std::string("expected a root element")
                   : "offset " + std::to_string(result.offset) + ": expected XML (" + result.description() +
                         ")");
        continue;
      }
      // Every reader walks elements recursively: a file nested too deep for that is read by none of them.
      if (const std::size_t depth = xmlLoader::nestingDepth(doc); depth > xmlLoader::kMaxNesting) {
        _broken.insert(file);
        add(file, "",
            "elements nested " + std::to_string(depth) + " deep: expected at most " +
                std::to_string(xmlLoader::kMaxNesting) + "; the file is not read");
        continue;
      }
      // The property-list reader is only given well-formed XML: it has hung on malformed tags.
      eng::PlistValue value;
      std::string error;
      if (plist && !eng::parsePlist(eng::FileUtils::getInstance().getStringFromFile(full), value, &error)) {
        _broken.insert(file);
        add(file, "", "expected a property list (" + error + ")");
      }
    }
  }

  // ---- languages --------------------------------------------------------------------------------

  void checkLanguages()
  {
    const std::string list = Language::kListFile;
    pugi::xml_document doc;
    if (!openXml(list, doc))
      return;
    const pugi::xml_node languages = doc.document_element().child("languages");
    if (!languages) {
      add(list, doc.document_element().name(), "expected a \"languages\" child");
      return;
    }
    for (const pugi::xml_node e : languages.children()) {
      if (e.type() != pugi::node_element)
        continue;
      const pugi::xml_attribute first = e.first_attribute();
      const std::string element = xmlLoader::elementPath(e);
      if (!first) {
        add(list, element, "expected a first attribute identifier=\"pack file\"");
        continue;
      }
      eng::PlistValue pack;
      std::string packFile = first.value();
      bool found = false;
      const std::string text = eng::FileUtils::getInstance().getStringFromFile(packFile, &found);
      std::string error;
      if (!found) {
        add(list, element, "language pack \"" + packFile + "\": file not found");
        continue;
      }
      if (!eng::parsePlist(text, pack, &error) || !pack.isDict()) {
        add(packFile, "", "expected a property-list dictionary (" + error + ")");
        continue;
      }
      auto& keys = _packs[first.name()];
      _packFiles[first.name()] = packFile;
      for (const auto& [key, value] : pack.asDict()) {
        keys.insert(key);
        if (value.asString().find('#') != std::string::npos)
          add(packFile, key, "a \"#\" in a translation is read as a key reference");
      }
    }
    if (!_packs.count("en")) {
      add(list, "languages", "expected the pack \"en\" (the fallback of every language)");
      return;
    }
    for (const auto& [id, keys] : _packs) {
      if (!keys.count("window_title"))
        add(_packFiles[id], "window_title", "expected the key");
      if (id == "en")
        continue;
      for (const auto& key : _packs["en"])
        if (!keys.count(key))
          add(_packFiles[id], key, "expected the key (it is in the \"en\" pack)");
      for (const auto& key : keys)
        if (!_packs["en"].count(key))
          add(_packFiles["en"], key, "expected the key (it is in the \"" + id + "\" pack)");
    }
  }

  /// A key the data or the code asks for must be in every pack.
  void requireKey(const std::string& key, const std::string& file, const std::string& element)
  {
    if (!_packs.empty() && !isKnownKey(key)) {
      add(file, element, "language key \"" + key + "\" is in no pack");
      return;
    }
    for (const auto& [id, keys] : _packs)
      if (!keys.count(key)) {
        add(file, element, "language key \"" + key + "\" is missing from the \"" + id + "\" pack");
      }
  }

  bool isKnownKey(const std::string& key) const
  {
    for (const auto& [id, keys] : _packs)
      if (keys.count(key))
        return true;
    return false;
  }

  // ---- configuration and sounds -----------------------------------------------------------------

  void checkConfiguration()
  {
    const std::string file = Config::kFileName;
    const Config& config = Config::shared();
    for (const char* key :
         {"heroesCount", "heroesCountSelectMax", "adsTypeInterstitial", "adsTypeRewardVideo",
          "adsTypeOfferWall", "useHero", "minLevelHero", "isometricValue", "labversion"})
      if (!config.isExist(key))
        add(file, key, "expected a value (there is no built-in default)");
    if (config.isExist("isometricValue") && !(config.get<float>("isometricValue") > 0))
      add(file, "isometricValue", "expected a number above 0");
    if (config.get<int>("heroesCountSelectMax") < config.get<int>("heroesCountSelectMin"))
      add(file, "heroesCountSelectMax", "expected at least heroesCountSelectMin");
    requireKey("window_title", Language::kListFile, "languages");
    requireKey("novideoads_now", Language::kListFile, "languages");
    requireKey("gamechoose_level", Language::kListFile, "languages");
    for (int hero = 1; hero <= config.get<int>("heroesCount"); ++hero) {
      const std::string path = "ini/units/hero/hero" + std::to_string(hero) + ".xml";
      if (!exists(path))
        add(file, "heroesCount", "hero \"" + path + "\": file not found");
    }
  }

  /// Every configuration key is a macro, its text expanded as it is read: a text that names its own key,
  /// or a name that is neither a key nor a macro, reads as that bare name, and the value the author meant
  /// is never seen.
  void checkMacros()
  {
    const std::string file = Config::kFileName;
    pugi::xml_document config;
    if (!doc(config, file))
      return;
    std::set<std::string> before;
    std::vector<pugi::xml_node> keys;
    for (const pugi::xml_node e : config.document_element().children())
      if (e.type() == pugi::node_element && std::string(e.name()) != "platforms")
        keys.push_back(e);
    for (const pugi::xml_node platform : config.document_element().child("platforms").children())
      for (const pugi::xml_node e : platform.children())
        if (e.type() == pugi::node_element)
          keys.push_back(e);
    static const std::regex reference("##([A-Za-z0-9_.]+)##");
    for (const pugi::xml_node e : keys) {
      const std::string name = e.name();
      const std::string text = e.text().get();
      for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator();
           ++it) {
        const std::string used = (*it)[1];
        if (used == name)
          add(file, xmlLoader::elementPath(e),
              "\"" + text + "\": the key refers to itself; \"##" + used + "##\" reads as \"" + used + "\"");
        else if (!before.count(used) && !Config::shared().isExist(used))
          add(file, xmlLoader::elementPath(e),
              "\"" + text + "\": \"##" + used + "##\" is no key read before it; it reads as \"" + used +
                  "\"");
      }
      before.insert(name);
    }
  }

  void checkSounds()
  {
    const std::string file = "ini/sounds.xml";
    pugi::xml_document doc;
    if (!openXml(file, doc))
      return;
    std::set<std::string> aliases;
    for (const pugi::xml_node e : doc.document_element().children()) {
      if (e.type() != pugi::node_element)
        continue;
      const std::string key = e.attribute("name") ? e.attribute("name").value() : e.name();
      const std::string raw = e.attribute("value") ? e.attribute("value").value() : e.text().get();
      aliases.insert(key);
      const std::string value = macros::parse(raw);
      if (value.empty() || unresolved(value))
        add(file, xmlLoader::elementPath(e), "expected a sound file, got \"" + value + "\"");
      else if (!exists(value))
        add(file, xmlLoader::elementPath(e), "sound \"" + value + "\": file not found");
    }
    for (const char* alias :
         {"music_mainmenu", "music_map", "music_gamepeace", "music_gamebattle", "music_victory",
          "music_defeat", "sound_gameplayerdamage", "sound_button", "sound_waveicon"})
      if (!aliases.count(alias))
        add(file, doc.document_element().name(), std::string("expected the alias \"") + alias + "\"");
    // Sounds the code plays by their file name.
    for (const std::string& path : soundEffectPaths())
      if (!exists(path))
        add(path, "", "file not found (the code plays it by name)");
    for (const char* path : kCodeFiles)
      if (!exists(path))
        add(path, "", "file not found (the game opens it by name)");
    for (const auto& fnt : filesUnder("fonts/", ".fnt"))
      checkBitmapFont(fnt);
    std::vector<std::string> pictures = hud::pictures::all(Config::shared().get_int("heroesCount"));
    for (const std::string& name : TowerPlace::pictureNames())
      pictures.push_back(name);
    for (const auto& picture : pictures)
      if (!pictureExists(_gameSceneFolder + picture))
        add(_gameSceneFolder + picture, "", "file not found (the battle screen shows it by name)");
    if (exists("audio/sound/.mp3"))
      add("audio/sound/.mp3", "", "must not exist: the buy-cancel sound is meant to stay silent");
  }

  // ---- pictures ----------------------------------------------------------------------------------

  /// Every atlas a description names (resources lists of the loading and main screens, or any value
  /// ending in ".plist") and those the code loads by name, loaded as those screens would. The other
  /// atlases are loaded too, so that the loaders see every frame; a frame only they hold is reported
  /// once per atlas.
  void loadNamedAtlases()
  {
    for (const auto& file : filesUnder("", ".xml")) {
      if (file == Language::kListFile || _broken.count(file))
        continue; // its values are language packs, not atlases; broken files were reported
      pugi::xml_document doc;
      if (!doc.load_string(eng::FileUtils::getInstance().getStringFromFile(file).c_str()))
        continue;
      for (const pugi::xpath_node& x : doc.select_nodes("//@*")) {
        const std::string value = macros::parse(x.attribute().value());
        if (!endsWith(value, ".plist") || unresolved(value))
          continue;
        if (!exists(value)) {
          add(file, xmlLoader::elementPath(x.parent()), "atlas \"" + value + "\": file not found");
          continue;
        }
        loadAtlas(file, xmlLoader::elementPath(x.parent()), value, true);
      }
    }
    // The tower menus load each tower's atlas by the tower's name.
    std::vector<std::string> towers;
    mlTowersInfo::shared().fetch(towers);
    std::set<std::string> byCode = {"images/logo.plist"};
    for (const auto& tower : towers)
      byCode.insert("images/towers/" + tower + ".plist");
    for (const auto& plist : filesUnder("images/", ".plist")) {
      const std::string stem = fs::path(plist).stem().string();
      loadAtlas(plist, "", plist, codeAtlases().count(stem) != 0 || byCode.count(plist) != 0);
    }
  }

  void checkEffectPictures()
  {
    for (const EffectFrameSeries& series : shotEffects::frameSeries())
      for (const std::string& name : series.names())
        if (!ImageManager::shared().spriteFrame(name))
          add(name, "", "expected a frame of a loaded atlas (the shot effects show it)");
    for (const std::string& file : shotEffects::pictureFiles())
      if (!exists(file))
        add(file, "", "file not found (the shot effects show it)");
  }

  /// Every picture decodes. A run without drawing reads only a picture's header, so an empty, garbage or
  /// cut-off file would pass there and show the stand-in (or nothing) in a window.
  void checkPictureFiles()
  {
    eng::ImageDecoder* decoder = eng::Director::getInstance().getImageDecoder();
    if (!decoder)
      return;
    for (const auto& file : _files) {
      if (!endsWith(file, ".png") && !endsWith(file, ".jpg"))
        continue;
      const std::string full = eng::FileUtils::getInstance().fullPathForFilename(file);
      if (full.empty())
        continue;
      std::string reason;
      {
        // The decoder names the full path; the problem names the resource.
        LogCapture quiet;
        eng::ImageData image;
        if (decoder->decodeFile(full, image) && !image.empty())
          continue;
        const auto lines = quiet.take();
        if (!lines.empty()) {
          reason = lines.back();
          if (startsWith(reason, full + ": "))
            reason.erase(0, full.size() + 2);
          while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
            reason.pop_back();
        }
      }
      add(file, "",
          "expected a picture that decodes" + (reason.empty() ? std::string() : " (" + reason + ")") +
              ": the game would show the missing-picture stand-in");
    }
  }

  /// Atlases the code loads under their own names.
  static const std::set<std::string>& codeAtlases()
  {
    static const std::set<std::string> names = {"splash",       "lighting",    "electro",       "fire2",
                                                "healing.blue", "healing.red", "buttoln_skills"};
    return names;
  }

  void loadAtlas(const std::string& file, const std::string& element, const std::string& plist, bool named)
  {
    if (_broken.count(plist))
      return; // reported by the parse check; the atlas reader is not given broken files
    if (_atlasFrames.count(plist)) {
      if (named)
        _namedAtlases.insert(plist);
      return;
    }
    captured(file, element, [&] {
      eng::PlistValue value;
      if (eng::readPlistFile(plist, value))
        if (const auto* frames = value.find("frames"); frames && frames->isDict())
          for (const auto& [name, frame] : frames->asDict())
            _atlasFrames[plist].insert(name);
      ImageManager::shared().load_plist(plist);
    });
    _atlasFrames[plist];
    if (named)
      _namedAtlases.insert(plist);
  }

  /// Records a frame held only by atlases that nothing names.
  void noteFrameUse(const std::string& file, const std::string& frame)
  {
    std::string unnamed;
    for (const auto& [plist, frames] : _atlasFrames) {
      if (!frames.count(frame))
        continue;
      if (_namedAtlases.count(plist))
        return;
      unnamed = plist;
    }
    if (unnamed.empty())
      return;
    auto& use = _unnamedUse[unnamed];
    if (use.count++ == 0)
      use.first = file + " (\"" + frame + "\")";
  }

  /// The level-loading screen loads, for a battle, the resource groups named after its creeps, the
  /// group "game" and one "hero<N>" per hero: a creep's or hero's frames must be in those atlases.
  void checkLoadingGroups()
  {
    const std::string file = "ini/gamescene/loading.xml";
    pugi::xml_document loading;
    if (!doc(loading, file))
      return;
    std::map<std::string, std::set<std::string>> groups; // group name, atlas paths
    for (const pugi::xml_node group : loading.document_element().child("resources").children())
      for (const pugi::xml_node atlas : group.children())
        groups[group.attribute("name").value()].insert(macros::parse(atlas.attribute("path").value()));
    const auto framesOf = [&](const std::set<std::string>& atlases) {
      std::set<std::string> frames;
      for (const auto& atlas : atlases)
        if (const auto it = _atlasFrames.find(atlas); it != _atlasFrames.end())
          frames.insert(it->second.begin(), it->second.end());
      return frames;
    };
    for (const auto& [unitFile, used] : _framesByFile) {
      if (!startsWith(unitFile, std::string(kUnitsFolder) + "/"))
        continue;
      const std::string stem = fs::path(unitFile).stem().string();
      const bool hero = startsWith(unitFile, "ini/units/hero/");
      pugi::xml_document unit;
      if (!hero && (!doc(unit, unitFile) || unitAttribute(unitFile, "unittype") != "creep"))
        continue;
      std::set<std::string> atlases = groups["game"];
      if (const auto it = groups.find(stem); it != groups.end())
        atlases.insert(it->second.begin(), it->second.end());
      const auto loaded = framesOf(atlases);
      for (const auto& frame : used)
        if (!loaded.count(frame)) {
          add(unitFile, "",
              "frame \"" + frame + "\" is in none of the atlases of the resource groups \"" + stem +
                  "\" and \"game\" of " + file + ": the battle would show nothing");
          break;
        }
    }
  }

  void reportUnnamedAtlases()
  {
    for (const auto& [plist, use] : _unnamedUse)
      add(plist, "",
          "its frames are used by " + std::to_string(use.count) + " references (first: " + use.first +
              ") but no description loads the atlas (for example a resources group of "
              "ini/gamescene/loading.xml)");
  }

  bool pictureExists(const std::string& name) const
  {
    return ImageManager::shared().spriteFrame(name) != nullptr || exists(name);
  }

  void checkPicture(const std::string& file, const std::string& element, const std::string& name)
  {
    if (name.empty() || unresolved(name))
      return;
    if (!pictureExists(name))
      add(file, element, "picture \"" + name + "\": expected a file or a frame of a loaded atlas");
    else if (!exists(name)) {
      noteFrameUse(file, name);
      _framesByFile[file].insert(name);
    }
  }

  void checkAnimations(const std::string& file, const std::string& element, const std::string& value)
  {
    std::size_t at = 0;
    const std::string text = actiontext::stripWhitespace(value);
    while ((at = text.find("Animate[", at)) != std::string::npos) {
      const actiontext::Call call = actiontext::splitCall(text.substr(at));
      at += 8;
      if (call.params.size() < 2)
        continue;
      const auto frames = actiontext::parseFrames(call.params[1], [](const std::string&) { return true; });
      if (frames.names.empty())
        add(file, element, "Animate: expected frames: or indexes: in \"" + call.params[1] + "\"");
      for (const auto& name : frames.names)
        if (!ImageManager::shared().spriteFrame(name))
          add(file, element, "Animate: frame \"" + name + "\": expected a frame of a loaded atlas");
        else {
          noteFrameUse(file, name);
          _framesByFile[file].insert(name);
        }
    }
  }

  /// The pages of a bitmap font sit beside it.
  void checkBitmapFont(const std::string& fnt)
  {
    if (!_checkedFonts.insert(fnt).second)
      return;
    const std::string text = eng::FileUtils::getInstance().getStringFromFile(fnt);
    static const std::regex page(R"re(page\s+id=\d+\s+file="([^"]+)")re");
    int pages = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), page); it != std::sregex_iterator(); ++it) {
      ++pages;
      const std::string picture = (fs::path(fnt).parent_path() / std::string((*it)[1])).generic_string();
      if (!exists(picture))
        add(fnt, "page", "picture \"" + std::string((*it)[1]) + "\": file not found beside the font");
    }
    if (pages == 0)
      add(fnt, "page", "expected at least one page line naming its picture");
  }

  // ---- progress files ----------------------------------------------------------------------------

  void checkProgressFiles()
  {
    captured("ini/levels.xml", "", [] { LevelParams::shared().load(); });
    captured("ini/herolevels.xml", "", [] { HeroExp::shared().load(); });
    captured("ini/fuel.xml", "", [] {
      ScoreCounter::shared().load();
      // Read explicitly: a clock made by an earlier check in this process read its own fuel file.
      ScoreByTime::shared().init();
    });
  }

  // ---- units -------------------------------------------------------------------------------------

  /// Builds the unit the way the game builds that kind; null when it cannot be built.
  UnitPtr buildUnit(const std::string& file)
  {
    pugi::xml_document doc;
    if (!openXml(file, doc))
      return nullptr;
    // The kind may come from a template, as the catalogue reads it.
    const std::string type = unitAttribute(file, "type");
    const std::string unittype = unitAttribute(file, "unittype");
    const auto slash = file.find_last_of('/');
    const std::string dir = file.substr(0, slash);
    const std::string name = file.substr(slash + 1);
    if (type == "hero" || startsWith(file, "ini/units/hero/"))
      return Hero::create(dir, name);
    if (type == "airbomb" || unittype == "airbomb")
      return Airbomb::create(dir, name, eng::Vec2());
    if (type == "unitdesant" || unittype == "desant")
      return UnitDesant::create(dir, name);
    if (type == "unitunstoppable")
      return UnitUnstoppable::create(dir, name);
    if (type == "bullet" || startsWith(file, "ini/units/bullets/")) {
      auto bullet = eng::make<Bullet>();
      return bullet->init("", file) ? UnitPtr(bullet) : nullptr;
    }
    if (unittype == "creep")
      return UnitWithFadeEffects::create(dir, name);
    return Unit::create(dir, name);
  }

  void checkUnits()
  {
    CheckView view;
    GameBoard board;
    board.setView(&view);
    for (const auto& file : filesUnder(std::string(kUnitsFolder) + "/", ".xml")) {
      UnitPtr unit;
      captured(file, "", [&] {
        unit = buildUnit(file);
        if (!unit)
          eng::log("the unit cannot be built");
      });
      if (unit)
        checkUnitNumbers(file, *unit);
      pugi::xml_document doc;
      if (!doc.load_string(eng::FileUtils::getInstance().getStringFromFile(file).c_str()))
        continue;
      const pugi::xml_node root = doc.document_element();
      checkMachine(file);
      const std::string bullet = macros::parse(root.attribute("bullet").value());
      if (!bullet.empty() && !unresolved(bullet) && !exists(bullet))
        add(file, root.name(), "bullet \"" + bullet + "\": file not found");
    }
    board.clear();
  }

  /// The file of the template chain that sets the root attribute (the unit's own file first), so that a
  /// value is blamed where it is written; the unit's file when none does.
  static std::string fileSetting(const std::string& file, const char* attribute)
  {
    for (const std::string& link : templates::chainOf(file)) {
      pugi::xml_document d;
      if (doc(d, link) && d.document_element().attribute(attribute))
        return link;
    }
    return file;
  }

  /// Numbers that read fine but that the battle cannot live with: a creep that never moves blocks its
  /// wave for ever, one without health dies the moment it is made.
  void checkUnitNumbers(const std::string& file, const Unit& unit)
  {
    if (unit.getType() != UnitType::creep)
      return;
    const auto report = [&](const char* attribute, float value, const std::string& why) {
      const std::string where = fileSetting(file, attribute);
      char text[64];
      std::snprintf(text, sizeof text, "%g", value);
      add(where, "unit@" + std::string(attribute), "\"" + std::string(text) + "\": " + why);
    };
    if (!(unit.getMover().getDefaultVelocity() > 0))
      report("velocity", unit.getMover().getDefaultVelocity(),
             "expected a speed above 0: the creep would stand on its road and its wave never end");
    if (!(unit.getDefaultHealth() > 0))
      report("health", unit.getDefaultHealth(),
             "expected a health above 0: the creep would die as it is made");
  }

  /// The machine's transitions of the unit, its templates' first (the unit's own entries are read
  /// after them, as the loader reads them), and the nearest mover section.
  void collectTransitions(const std::string& file,
                          std::map<std::string, std::map<std::string, std::string>>& states,
                          pugi::xml_node& mover, pugi::xml_document& holder)
  {
    const std::vector<std::string> chain = templates::chainOf(file);
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
      pugi::xml_document doc;
      if (!this->doc(doc, *link))
        continue;
      const pugi::xml_node root = doc.document_element();
      for (const pugi::xml_node state : root.child("machine_unit").child("transitions").children())
        for (const pugi::xml_attribute event : state.attributes())
          states[state.name()].emplace(event.name(), event.value()); // the first one recorded wins
      if (root.child("mover")) {
        holder.reset();
        holder.append_copy(root.child("mover"));
        mover = holder.first_child();
      }
    }
  }

  /// Rules the behaviour machine depends on that no loader reports.
  void checkMachine(const std::string& file)
  {
    std::map<std::string, std::map<std::string, std::string>> states;
    pugi::xml_document holder;
    pugi::xml_node mover;
    collectTransitions(file, states, mover, holder);
    const std::string where = "unit/machine_unit/transitions";
    if (!states.empty()) {
      for (const auto& [state, events] : states) {
        if (state != "death" && !events.count("die"))
          add(file, where + "/" + state, "expected die=\"death\": a unit in this state could never die");
        for (const char* event : {"seetarget", "notarget"})
          if (events.count(event) && events.at(event) == state)
            add(file, where + "/" + state, std::string("expected ") + event + " to lead to another state");
      }
      if (!states.count("death") || !states["death"].count("stop"))
        add(file, where + "/death", "expected stop=\"<a live state>\": the unit never leaves its death");
      else if (states["death"].count("notarget"))
        add(file, where + "/death", "expected no notarget transition: on_die sends it");
    }
    const pugi::xml_node params = mover.child("params");
    if (!std::string(params.child("allowangles").attribute("value").value()).empty() &&
        params.child("thresold").attribute("value").as_float(0) < 1)
      add(file, "unit/mover/params/thresold", "expected a value of at least 1 when allowangles is given");
  }

  // ---- towers ------------------------------------------------------------------------------------

  /// The attribute of the unit's root, else of the nearest template's root that has it.
  static std::string unitAttribute(const std::string& file, const char* attribute)
  {
    return templates::rootAttribute(file, attribute);
  }

  void checkTowers()
  {
    const std::string file = mlTowersInfo::kFile;
    pugi::xml_document doc;
    if (!openXml(file, doc))
      return;
    captured(file, "", [] { mlTowersInfo::shared().load(); });
    std::vector<std::string> names;
    mlTowersInfo::shared().fetch(names);
    if (names.empty())
      add(file, doc.document_element().name(), "expected at least one tower");
    for (const auto& name : names) {
      const std::string element = std::string(doc.document_element().name()) + "/" + name;
      const std::string first = std::string(kUnitsFolder) + "/" + name + "1.xml";
      if (!exists(first)) {
        add(file, element, "tower level 1: \"" + first + "\": file not found");
        continue;
      }
      const int maxLevel = std::max(1, std::atoi(unitAttribute(first, "maxlevel").c_str()));
      if (unitAttribute(first, "maxlevel").empty())
        add(first, "", "expected \"maxlevel\" on level 1 (or its template)");
      for (int level = 1; level <= maxLevel; ++level) {
        const std::string unit = std::string(kUnitsFolder) + "/" + name + std::to_string(level) + ".xml";
        if (!exists(unit))
          add(file, element, "tower level " + std::to_string(level) + ": \"" + unit + "\": file not found");
        else if (unitAttribute(unit, "unittype") != "tower")
          add(unit, "", "expected unittype=\"tower\"");
      }
      if (const auto* info = mlTowersInfo::shared().info(name)) {
        if (static_cast<int>(info->cost.size()) < maxLevel)
          add(file, element + "/cost",
              "expected a cost for each of the " + std::to_string(maxLevel) + " levels");
      }
      // The catalogue keeps the translated text; the key is what the file names.
      pugi::xml_document towers;
      const std::string full = eng::FileUtils::getInstance().fullPathForFilename(file);
      if (!full.empty() && towers.load_file(full.c_str())) {
        for (const pugi::xml_node tower : towers.document_element().children()) {
          const pugi::xml_node desc = tower.child("desc");
          if (tower.attribute("name").as_string() == name || tower.name() == name)
            if (desc && *desc.attribute("value").as_string())
              requireKey(desc.attribute("value").as_string(), file, element + "/desc");
        }
      }
      requireKey(name + "_name", file, element);
      // Upgrades build each level over the one before, as the board does.
      captured(first, "", [&] {
        CheckView view;
        GameBoard board;
        board.setView(&view);
        UnitPtr previous;
        for (int level = 1; level <= maxLevel; ++level) {
          UnitPtr tower = board.buildTower(name, level, previous.get());
          if (!tower)
            eng::log("%s%d: the tower level cannot be built", name.c_str(), level);
          previous = tower;
        }
        board.clear();
      });
    }
  }

  // ---- skills and bonus items --------------------------------------------------------------------

  void checkSkills()
  {
    const std::string file = "ini/skills.xml";
    pugi::xml_document doc;
    if (!openXml(file, doc))
      return;
    captured(file, "", [] { SkillParams::shared().load(); });
    const auto& params = SkillParams::shared().getSkillParams();
    for (const char* required : {"desant", "airplane"})
      if (!params.count(required))
        add(file, doc.document_element().name(), std::string("expected the skill \"") + required + "\"");
    for (const auto& [name, p] : params) {
      const std::string element = std::string(doc.document_element().name()) + "/" + name;
      std::vector<std::string> units;
      if (name == "airplane")
        units = {"airplane_earth", "airplane_water"};
      else
        units = {name};
      for (const auto& unit : units) {
        const std::string path = std::string(kUnitsFolder) + "/" + unit + ".xml";
        if (!exists(path))
          add(file, element, "skill unit \"" + path + "\": file not found");
      }
      if (p.count.empty())
        add(file, element, "expected at least one level");
      for (std::size_t i = 0; i < p.count.size(); ++i)
        if (p.count[i] < 1)
          add(file, element, "level " + std::to_string(i + 1) + ": expected count >= 1");
      if (name != "desant" && !startsWith(name, "airplane"))
        for (int k = 1; k <= 3; ++k) {
          const std::string button = _gameSceneFolder + "button_" + name + "_" + std::to_string(k) + ".png";
          if (!pictureExists(button))
            add(file, element, "skill button \"" + button + "\": file not found");
        }
      if (name == "desant")
        for (std::size_t i = 0; i < p.lifetime.size(); ++i)
          if (!(p.lifetime[i] > 0))
            add(file, element, "level " + std::to_string(i + 1) + ": expected lifetime > 0");
    }
    if (!doc.document_element().attribute("distance_to_road"))
      add(file, doc.document_element().name(), "expected the attribute \"distance_to_road\"");
  }

  void checkBonusItems()
  {
    const std::string file = "ini/bonusitems.xml";
    pugi::xml_document doc;
    if (!openXml(file, doc))
      return;
    const pugi::xml_node list = doc.document_element().first_child();
    std::set<int> defaults;
    int count = 0;
    for (const pugi::xml_node item : list.children()) {
      if (item.type() != pugi::node_element)
        continue;
      ++count;
      const std::string name = item.name();
      const std::string element = xmlLoader::elementPath(item);
      const std::string unit = std::string(kUnitsFolder) + "/" + name + ".xml";
      if (!exists(unit))
        add(file, element, "bonus item unit \"" + unit + "\": file not found");
      requireKey(name + "_name", file, element);
      requireKey(name + "_desc", file, element);
      if (!defaults.insert(item.attribute("default").as_int(0)).second)
        add(file, element, "expected a \"default\" value of its own");
    }
    if (count > 10)
      add(file, xmlLoader::elementPath(list), "expected at most 10 bonus items");
    for (int i = 1; i <= count; ++i)
      if (!defaults.count(i)) {
        add(file, xmlLoader::elementPath(list),
            "expected \"default\" values running from 1 to " + std::to_string(count));
        break;
      }
  }

  // ---- levels ------------------------------------------------------------------------------------

  void checkLevels()
  {
    std::vector<int> indices;
    const std::regex mapName(R"(ini/maps/map([0-9]+)\.xml)");
    for (const auto& file : filesUnder("ini/maps/map", ".xml")) {
      std::smatch m;
      if (std::regex_match(file, m, mapName))
        indices.push_back(std::stoi(m[1]));
    }
    std::sort(indices.begin(), indices.end());
    for (std::size_t i = 0; i < indices.size(); ++i)
      if (indices[i] != static_cast<int>(i)) {
        add("ini/maps/map" + std::to_string(i) + ".xml", "",
            "file not found (level files run from map0 without gaps)");
        break;
      }
    for (int index : indices)
      checkLevel(index);
    if (!indices.empty())
      checkUnitsOnRoads(indices);
    pugi::xml_document levels;
    if (exists("ini/levels.xml") && openXml("ini/levels.xml", levels))
      for (const pugi::xml_node level : levels.document_element().first_child().children()) {
        const std::string name = level.name();
        if (!startsWith(name, "level_"))
          continue;
        const int index = std::atoi(name.c_str() + 6) - 1;
        const std::string map = LevelParams::kDirectoryToMaps + std::to_string(index) + ".xml";
        if (index < 0 || !exists(map))
          add("ini/levels.xml", xmlLoader::elementPath(level), "level file \"" + map + "\": file not found");
      }
  }

  /// Skill units and bonus items are dropped on a road of their own layer: each must be created there
  /// on the first level that has such a road.
  void checkUnitsOnRoads(const std::vector<int>& levels)
  {
    std::vector<std::pair<std::string, bool>> units; // name, is a bonus item
    for (const auto& [name, p] : SkillParams::shared().getSkillParams()) {
      if (name == "airplane")
        continue; // the strike is one of its two layer variants
      if (mlUnitInfo::shared().isUnitExist(name))
        units.emplace_back(name, false);
    }
    pugi::xml_document bonus;
    if (doc(bonus, "ini/bonusitems.xml"))
      for (const pugi::xml_node item : bonus.document_element().first_child().children())
        if (item.type() == pugi::node_element && mlUnitInfo::shared().isUnitExist(item.name()))
          units.emplace_back(item.name(), true);
    for (const auto& unit : units) {
      // Plain names: a lambda below captures them (structured bindings cannot be captured in C++20 by
      // every compiler).
      const std::string& name = unit.first;
      const bool isBonus = unit.second;
      const std::string file = std::string(kUnitsFolder) + "/" + name + ".xml";
      const UnitLayer layer = mlUnitInfo::shared().info(name).layer;
      bool placed = false, roadFound = false;
      for (int index : levels) {
        CheckView view;
        WaveGenerator::shared().clear();
        GameBoard board;
        board.setView(&view);
        // The level's own lines were reported by the level check; only the unit's count here.
        captured(LevelParams::kDirectoryToMaps + std::to_string(index) + ".xml", "level/normal",
                 [&] { board.loadLevel(index, GameMode::normal); });
        const TripleRoute* road = nullptr;
        for (const TripleRoute& r : board.getCreepsRoutes())
          if (r.type == layer && !r.onlyForHero && r.main.size() >= 2)
            road = &r;
        if (road) {
          roadFound = true;
          const eng::Vec2 point = road->main[road->main.size() / 2];
          captured(file, "", [&] {
            placed = isBonus ? board.createBonusItem(point, name) != nullptr
                             : createActiveSkillUnit(board, name, point, 1, 1) != nullptr;
          });
        }
        board.clear();
        if (road)
          break;
      }
      // A variant for a layer no level has a road of (the strike over water) is never asked for.
      if (roadFound && !placed)
        add(file, "",
            "cannot be created on a road of its layer " + unitLayerToStr(layer) +
                " (the first level with such a road)");
      else if (!roadFound && (isBonus || layer == UnitLayer::earth))
        add(file, "", "no level has a road of its layer " + unitLayerToStr(layer));
    }
  }

  /// Parses a file without reporting (the parse check reports broken files once).
  static bool doc(pugi::xml_document& out, const std::string& file)
  {
    bool found = false;
    const std::string text = eng::FileUtils::getInstance().getStringFromFile(file, &found);
    return found && out.load_string(text.c_str()) && out.document_element();
  }

  void checkLevel(int index)
  {
    const std::string file = LevelParams::kDirectoryToMaps + std::to_string(index) + ".xml";
    pugi::xml_document doc;
    if (!openXml(file, doc))
      return;
    const pugi::xml_node root = doc.document_element();
    std::vector<GameMode> modes = {GameMode::normal, GameMode::hard};
    if (root.child("waves_survival") || root.child("survival"))
      modes.push_back(GameMode::survival);
    for (GameMode mode : modes)
      checkLevelMode(index, mode, file, root);

    const std::string background = "images/maps/map" + std::to_string(index + 1) + ".jpg";
    if (!exists(background))
      add(file, root.name(), "background \"" + background + "\": file not found");
    std::set<std::string> routeNames;
    for (const pugi::xml_node r : root.child("routes").children()) {
      if (!routeNames.insert(r.attribute("name").value()).second)
        add(file, xmlLoader::elementPath(r), "expected a route name of its own");
      for (const char* lane : {"main", "left", "right"})
        if (std::distance(r.child(lane).children().begin(), r.child(lane).children().end()) < 2)
          add(file, xmlLoader::elementPath(r) + "/" + lane, "expected at least 2 points");
    }
    for (const pugi::xml_node d : root.child("decorations").children()) {
      if (d.type() != pugi::node_element)
        continue;
      const std::string path = std::string("ini/maps/animations/") + d.name() + ".xml";
      if (!exists(path))
        add(file, xmlLoader::elementPath(d), "decoration \"" + path + "\": file not found");
    }
    if (Config::shared().get_bool("useHero") && Config::shared().get_int("minLevelHero") <= index &&
        !root.child("decorations").child("base_point"))
      add(file, std::string(root.name()) + "/decorations", "expected a \"base_point\" for the heroes");
  }

  void checkLevelMode(int index, GameMode mode, const std::string& file, const pugi::xml_node& root)
  {
    const std::string modeText = gameModeToStr(mode);
    const std::string element = std::string(root.name()) + "/" + modeText;
    const pugi::xml_node params = root.child(modeText.c_str());
    const std::string wavesName = mode == GameMode::normal ? "waves" : "waves_" + modeText;
    if (!params)
      add(file, element, "expected the mode's parameters");
    else {
      if (params.attribute("healths").as_int(0) < 1)
        add(file, element, "expected healths >= 1");
      const int s1 = params.attribute("star1").as_int(0), s2 = params.attribute("star2").as_int(0),
                s3 = params.attribute("star3").as_int(0);
      if (!(s1 >= 1 && s1 <= s2 && s2 <= s3))
        add(file, element, "expected 1 <= star1 <= star2 <= star3");
    }
    if (!root.child(wavesName.c_str()))
      add(file, std::string(root.name()) + "/" + wavesName, "expected the mode's waves");

    CheckView view;
    captured(file, element, [&] {
      WaveGenerator::shared().clear();
      ScoreCounter::shared().reset();
      GameBoard board;
      board.setView(&view);
      // With an events owner the board also runs the scene's "oncreate" list, as on the real screen.
      auto owner = NodeExt_::create();
      board.setEventsOwner(owner.get());
      board.loadLevel(index, mode);
      const auto& waves = WaveGenerator::shared().getWaves();
      if (waves.empty())
        eng::log("%s: expected at least one wave", wavesName.c_str());
      if (mode == GameMode::survival && waves.size() < 3)
        eng::log("%s: expected at least 3 waves for survival", wavesName.c_str());
      for (const WaveInfo& wave : waves)
        for (std::size_t i = 0; i < wave.names.size(); ++i) {
          const std::string& name = wave.names[i];
          const std::string where = wavesName + "/wave[" + std::to_string(wave.index + 1) + "]";
          if (!mlUnitInfo::shared().isUnitExist(name)) {
            eng::log("%s: creep \"%s\": expected the unit ini/units/%s.xml", where.c_str(), name.c_str(),
                     name.c_str());
            continue;
          }
          const UnitLayer layer = mlUnitInfo::shared().info(name).layer;
          const int routeIndex = i < wave.routeIndices.size() ? wave.routeIndices[i] : 0;
          if (!board.getRouteForCreeps(layer, routeIndex))
            eng::log("%s: creep \"%s\": expected a route of layer %s (route index %d)", where.c_str(),
                     name.c_str(), unitLayerToStr(layer).c_str(), routeIndex);
        }
      play(board, view);
      for (const auto& tower : view.excluded)
        if (!tower.empty() && tower != "hero" && !mlTowersInfo::shared().info(tower))
          eng::log("exclude: \"%s\": expected a tower of ini/towers.xml or \"hero\"", tower.c_str());
      board.clear();
    });
  }

  /// A short battle: the playable towers on the open places, every wave called at once. Faults that only
  /// show while units spawn, shoot and die are logged here.
  static void play(GameBoard& board, CheckView& view)
  {
    const auto towers = mlTowersInfo::shared().fetch_playable_tower_names();
    std::size_t next = 0;
    for (const auto& place : view.getTowerPlaces()) {
      if (towers.empty() || !place->getActive())
        continue;
      view.setSelectedTowerPlaces(place.get());
      board.createTower(towers[next++ % towers.size()]);
    }
    board.startGame();
    constexpr float kStep = 1.f / 60;
    for (float t = 0; t < kPlaySeconds && !board.isGameFinished(); t += kStep)
      board.update(kStep);
  }

  // ---- descriptions ------------------------------------------------------------------------------

  bool isDescription(const std::string& file) const
  {
    if (file == "splash/splash.xml")
      return true;
    if (!startsWith(file, "ini/") || !endsWith(file, ".xml") || dataFiles().count(file))
      return false;
    if (startsWith(file, "ini/units/"))
      return false;
    if (startsWith(file, "ini/maps/"))
      return startsWith(file, "ini/maps/animations/");
    return true;
  }

  void checkDescriptions()
  {
    for (const auto& file : _files) {
      if (!isDescription(file) || _broken.count(file))
        continue;
      pugi::xml_document doc;
      if (!openXml(file, doc))
        continue;
      const pugi::xml_node root = doc.document_element();
      // Descriptions the code applies to a node it made itself (its root's type is then ignored) are
      // applied the same way; so is a root without a type.
      const std::string host = hostOf(file, root);
      // Names the code sets for the time of the load (##score##, ##unlock_image##) read as empty.
      macros::Map runtime;
      const std::string text = eng::FileUtils::getInstance().getStringFromFile(file);
      static const std::regex reference("##([A-Za-z0-9_.]+)##");
      for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator();
           ++it)
        if (!macros::isExist((*it)[1]))
          runtime[(*it)[1]] = runtimeMacroSample((*it)[1]);
      std::set<std::string> own;
      if (macros::parse(root.attribute("type").value()).empty())
        own.insert(root.name());
      if (const auto it = kClassEntities.find(file); it != kClassEntities.end())
        own.insert(it->second.begin(), it->second.end());
      captured(
          file, root.name(),
          [&] {
            for (const auto& [name, value] : runtime)
              macros::set(name, value);
            if (host == "decoration") {
              auto decoration = Decoration::create();
              xmlLoader::DirectoryGuard guard(decoration.get());
              xmlLoader::load(decoration.get(), file);
            } else if (!host.empty()) {
              // The screen's own attributes are its class's business; the stand-in would not take them.
              if (const auto it = kClassAttributes.find(file); it != kClassAttributes.end())
                for (const std::string& attribute : it->second)
                  doc.document_element().remove_attribute(attribute.c_str());
              for (const auto& [folder, attributes] : kClassAttributesByFolder)
                if (startsWith(file, folder))
                  for (const std::string& attribute : attributes)
                    doc.document_element().remove_attribute(attribute.c_str());
              if (auto node = Factory::shared().build<eng::Node>(host)) {
                xmlLoader::DirectoryGuard guard(dynamic_cast<NodeExt*>(node.get()));
                xmlLoader::load(node.get(), doc.document_element());
              }
            } else if (!xmlLoader::load_node(file)) {
              eng::log("the description builds no node");
            }
            for (const auto& [name, value] : runtime)
              macros::erase(name);
          },
          own);
    }
  }

  /// The factory name of the node the code applies the description to, "decoration" for map
  /// decorations, empty when the code builds the description's own type.
  static std::string hostOf(const std::string& file, const pugi::xml_node& root)
  {
    if (startsWith(file, "ini/maps/animations/"))
      return "decoration";
    if (const auto it = kAppliedToCodeNodes.find(file); it != kAppliedToCodeNodes.end())
      return it->second;
    return macros::parse(root.attribute("type").value()).empty() ? "layerext" : std::string();
  }

  // ---- references --------------------------------------------------------------------------------

  void checkReferences()
  {
    for (const auto& file : _files) {
      if (!endsWith(file, ".xml") || (!startsWith(file, "ini/") && file != "splash/splash.xml"))
        continue;
      if (file == "ini/sounds.xml" || file == "ini/config.xml" || _broken.count(file))
        continue;
      pugi::xml_document doc;
      if (!doc.load_string(eng::FileUtils::getInstance().getStringFromFile(file).c_str()))
        continue;
      for (const pugi::xpath_node& x : doc.select_nodes("//@*"))
        checkAttribute(file, x.parent(), x.attribute());
    }
  }

  void checkAttribute(const std::string& file, const pugi::xml_node& element,
                      const pugi::xml_attribute& attribute)
  {
    const std::string name = attribute.name();
    const std::string raw = attribute.value();
    const std::string unknown = unknownMacro(raw);
    const std::string value = macros::parse(raw);
    const std::string where = xmlLoader::elementPath(element) + "@" + name;
    if (value.find("Animate[") != std::string::npos)
      checkAnimations(file, where, value);
    if ((name == "sound" || name == "sound_onmove") && !unknown.empty()) {
      add(file, where, "\"##" + unknown + "##\": expected an alias of ini/sounds.xml");
      return;
    }
    // Other unknown macros are set by the code for the time of a load (##heroname##, ##score##).
    if (value.empty() || unresolved(value) || !unknown.empty())
      return;
    if (name == "image" || name == "imageN" || name == "imageS" || name == "imageD")
      checkPicture(file, where, value);
    else if (name == "font" || name == "fontttf") {
      if ((endsWith(value, ".fnt") || endsWith(value, ".ttf") || endsWith(value, ".otf")) && !exists(value))
        add(file, where, "font \"" + value + "\": file not found");
      else if (endsWith(value, ".fnt"))
        checkBitmapFont(value);
    } else if (name == "sound" || name == "sound_onmove") {
      if (!exists(value))
        add(file, where, "sound \"" + value + "\": file not found");
    } else if (name == "template" || (name == "file" && std::string(element.name()) == "path")) {
      if (!exists(value))
        add(file, where, "description \"" + value + "\": file not found");
    } else if (isPlainFileName(value)) {
      // Any other value that is a file name: parameters (star pictures), resource lists, bullets.
      if (endsWith(value, ".plist"))
        return; // atlases are loaded, and reported, with the atlases the data names
      if (endsWith(value, ".png") || endsWith(value, ".jpg"))
        checkPicture(file, where, value);
      else if (endsWith(value, ".mp3") || endsWith(value, ".ogg") || endsWith(value, ".wav")) {
        if (!exists(value))
          add(file, where, "sound \"" + value + "\": file not found");
      } else if (!exists(value))
        add(file, where, "\"" + value + "\": file not found");
    } else if (name == "text") {
      // Texts are translated when a pack has the key; a word with an underscore is meant as a key.
      static const std::regex keyLike("[A-Za-z][A-Za-z0-9]*(_[A-Za-z0-9]+)+");
      if (std::regex_match(value, keyLike) && !isKnownKey(value))
        add(file, where, "language key \"" + value + "\" is in no pack");
      else if (isKnownKey(value))
        requireKey(value, file, where);
    }
  }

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
  std::set<std::string> _broken;
  std::set<std::string> _checkedFonts;
  std::map<std::string, std::set<std::string>>
      _framesByFile; // atlas frames each file shows // reported once, skipped by the later checks
  std::map<std::string, std::set<std::string>> _packs;
  std::map<std::string, std::string> _packFiles;
  std::unique_ptr<eng::sdl::SdlBackend> _backend;
  std::vector<ContentProblem> _problems;
};

} // namespace

std::vector<ContentProblem> checkContent(const std::string& resourceRoot,
                                         const std::vector<std::string>& overlays)
{
  return Checker(resourceRoot, overlays).run();
}

int runContentCheck(const std::string& resourceRoot, const std::vector<std::string>& overlays, std::FILE* out)
{
  const auto problems = checkContent(resourceRoot, overlays);
  for (const auto& p : problems)
    std::fprintf(out, "%s\n", formatContentProblem(p).c_str());
  std::fflush(out);
  return problems.empty() ? 0 : 1;
}
