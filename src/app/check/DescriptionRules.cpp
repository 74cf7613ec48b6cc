// @file Content check rules for screen descriptions and the files their attributes name.
#include "app/check/Checker.h"

#include "battle/Decoration.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Macros.h"
#include "framework/Factory.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace check {

namespace {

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

} // namespace

bool Checker::isDescription(const std::string& file) const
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

void Checker::checkDescriptions()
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
std::string Checker::hostOf(const std::string& file, const pugi::xml_node& root)
{
  if (startsWith(file, "ini/maps/animations/"))
    return "decoration";
  if (const auto it = kAppliedToCodeNodes.find(file); it != kAppliedToCodeNodes.end())
    return it->second;
  return macros::parse(root.attribute("type").value()).empty() ? "layerext" : std::string();
}

void Checker::checkReferences()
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

void Checker::checkAttribute(const std::string& file, const pugi::xml_node& element,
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

} // namespace check
