// @file The content check's core: set-up of the process, the parse of every file, the problem list.
#include "app/check/Checker.h"

#include "app/ContentCheckTextFit.h"
#include "app/Registration.h"
#include "app/StartUp.h"
#include "app/check/ScratchFolder.h"
#include "battle/GameData.h"
#include "battle/SkillParams.h"
#include "battle/UnitRegistration.h"
#include "battle/mlTowersInfo.h"
#include "battle/mlUnitInfo.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "engine/core/Problems.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/Config.h"
#include "foundation/ImageManager.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "foundation/TemplateChain.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/Factory.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace check {

namespace {
std::string absoluteFolder(const std::string& folder)
{
  std::error_code ec;
  const fs::path path = fs::absolute(folder, ec);
  return ec || folder.empty() ? folder : path.lexically_normal().string();
}
} // namespace

Checker::Checker(const std::string& root, const std::vector<std::string>& overlays)
    : _root(absoluteFolder(root))
{
  for (const auto& overlay : overlays)
    _overlays.push_back(absoluteFolder(overlay));
}

std::vector<ContentProblem> Checker::run()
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

void Checker::runChecks()
{
  checkXmlFiles();
  if (!setUp())
    return;
  checkLanguages();
  checkConfiguration();
  checkMacros();
  checkSounds();
  checkCodePictures();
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

void Checker::captured(const std::string& file, const std::string& element, const std::function<void()>& load,
                       const std::set<std::string>& ownEntities)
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

/// The loader names a property it could not apply by its number: add the attribute name of the file
/// that has that number.
std::string Checker::namePropertyIds(const std::string& file, const std::string& line)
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
      return line + " (attribute \"" + x.attribute().name() + "\" of " + xmlLoader::elementPath(x.parent()) +
             ": the node it is applied to does not take it)";
  return line;
}

/// Lines the loaders write that report no fault.
bool Checker::isBenign(const std::string& line)
{
  return startsWith(line, "start-up: language") ||
         line.find("no progress yet; starting fresh") != std::string::npos;
}

bool Checker::exists(const std::string& name) const
{
  return !name.empty() && !eng::FileUtils::getInstance().fullPathForFilename(name).empty();
}

/// A single file name with one of the extensions the game reads (no list, no action text).
bool Checker::isPlainFileName(const std::string& value)
{
  static const std::regex plain(R"([A-Za-z0-9_./-]+\.(png|jpg|mp3|ogg|wav|xml|plist|fnt|ttf|otf))");
  return std::regex_match(value, plain);
}

/// The first "##name##" reference of the text with no macro of that name; empty when none.
std::string Checker::unknownMacro(const std::string& text)
{
  static const std::regex reference("##([A-Za-z0-9_.]+)##");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator();
       ++it)
    if (!macros::isExist((*it)[1]))
      return (*it)[1];
  return {};
}

bool Checker::unresolved(const std::string& value)
{
  return value.find(macros::kDelimiter) != std::string::npos;
}

void Checker::listFiles()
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

std::vector<std::string> Checker::filesUnder(const std::string& prefix, const std::string& extension) const
{
  std::vector<std::string> out;
  for (const auto& f : _files)
    if (startsWith(f, prefix) && endsWith(f, extension))
      out.push_back(f);
  return out;
}

bool Checker::openXml(const std::string& file, pugi::xml_document& doc)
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

bool Checker::setUp()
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

void Checker::tearDown()
{
  // Frames and textures of this resource set go while the backend that made them is still up.
  resetGameData();
  if (_backend)
    _backend->shutdown();
  if (_scratch)
    _scratch->empty();
}

void Checker::checkXmlFiles()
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
          result
              ? std::string("expected a root element")
              : "offset " + std::to_string(result.offset) + ": expected XML (" + result.description() + ")");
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

bool Checker::pictureExists(const std::string& name) const
{
  return ImageManager::shared().spriteFrame(name) != nullptr || exists(name);
}

/// The attribute of the unit's root, else of the nearest template's root that has it.
std::string Checker::unitAttribute(const std::string& file, const char* attribute)
{
  return templates::rootAttribute(file, attribute);
}

/// Parses a file without reporting (the parse check reports broken files once).
bool Checker::doc(pugi::xml_document& out, const std::string& file)
{
  bool found = false;
  const std::string text = eng::FileUtils::getInstance().getStringFromFile(file, &found);
  return found && out.load_string(text.c_str()) && out.document_element();
}

} // namespace check
