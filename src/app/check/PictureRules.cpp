// @file Content check rules for pictures, atlases and their frames, and bitmap fonts.
#include "app/check/Checker.h"

#include "battle/TowerPlace.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "foundation/Config.h"
#include "foundation/ImageManager.h"
#include "foundation/Language.h"
#include "foundation/Macros.h"
#include "framework/ActionTextReader.h"
#include "framework/xmlLoader.h"
#include "scene/HudCommon.h"
#include "scene/ShootsEffects.h"

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace check {

/// Every atlas a description names (resources lists of the loading and main screens, or any value
/// ending in ".plist") and those the code loads by name, loaded as those screens would. The other
/// atlases are loaded too, so that the loaders see every frame; a frame only they hold is reported
/// once per atlas.
void Checker::loadNamedAtlases()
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

void Checker::checkEffectPictures()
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
void Checker::checkPictureFiles()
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
const std::set<std::string>& Checker::codeAtlases()
{
  static const std::set<std::string> names = {"splash",       "lighting",    "electro",       "fire2",
                                              "healing.blue", "healing.red", "buttoln_skills"};
  return names;
}

void Checker::loadAtlas(const std::string& file, const std::string& element, const std::string& plist,
                        bool named)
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
void Checker::noteFrameUse(const std::string& file, const std::string& frame)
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
void Checker::checkLoadingGroups()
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

void Checker::reportUnnamedAtlases()
{
  for (const auto& [plist, use] : _unnamedUse)
    add(plist, "",
        "its frames are used by " + std::to_string(use.count) + " references (first: " + use.first +
            ") but no description loads the atlas (for example a resources group of "
            "ini/gamescene/loading.xml)");
}

void Checker::checkPicture(const std::string& file, const std::string& element, const std::string& name)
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

void Checker::checkAnimations(const std::string& file, const std::string& element, const std::string& value)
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
void Checker::checkBitmapFont(const std::string& fnt)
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

/// The pictures the code shows by name (the battle screen's, the tower places'), and the pages of every
/// bitmap font.
void Checker::checkCodePictures()
{
  for (const auto& fnt : filesUnder("fonts/", ".fnt"))
    checkBitmapFont(fnt);
  std::vector<std::string> pictures = hud::pictures::all(Config::shared().get_int("heroesCount"));
  for (const std::string& name : TowerPlace::pictureNames())
    pictures.push_back(name);
  for (const auto& picture : pictures)
    if (!pictureExists(_gameSceneFolder + picture))
      add(_gameSceneFolder + picture, "", "file not found (the battle screen shows it by name)");
}

} // namespace check
