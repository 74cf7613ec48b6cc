// @file Content check rules for units, towers, skills and bonus items, built as the battle builds them.
#include "app/check/Checker.h"

#include "app/check/BattlePlay.h"
#include "battle/Airbomb.h"
#include "battle/Bullet.h"
#include "battle/GameBoard.h"
#include "battle/Hero.h"
#include "battle/SkillParams.h"
#include "battle/UnitDesant.h"
#include "battle/UnitUnstoppable.h"
#include "battle/UnitWithFadeEffects.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Macros.h"
#include "foundation/TemplateChain.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace check {

/// Builds the unit the way the game builds that kind; null when it cannot be built.
UnitPtr Checker::buildUnit(const std::string& file)
{
  // The document is opened only as a gate: a file that openXml refuses gives null before any
  // create call, and nothing below reads from it.
  pugi::xml_document doc;
  if (!openXml(file, doc))
    return nullptr;
  // The kind may come from a template, as the catalogue reads it.
  const std::string type = unitAttribute(file, "type");
  const std::string unittype = unitAttribute(file, "unittype");
  // Splits at the last slash because the create calls take folder and file name apart:
  // "ini/units/hero/a.xml" becomes "ini/units/hero" and "a.xml".
  const auto slash = file.find_last_of('/');
  const std::string dir = file.substr(0, slash);
  const std::string name = file.substr(slash + 1);
  // The first match wins, so the order of these tests is part of the rule. A file in the hero
  // folder is built as a Hero whatever its type says, and the plain Unit at the end takes what no
  // test claimed.
  if (type == "hero" || startsWith(file, "ini/units/hero/"))
    return Hero::create(dir, name);
  if (type == "airbomb" || unittype == "airbomb")
    return Airbomb::create(dir, name, eng::Vec2());
  if (type == "unitdesant" || unittype == "desant")
    return UnitDesant::create(dir, name);
  if (type == "unitunstoppable")
    return UnitUnstoppable::create(dir, name);
  if (type == "bullet" || startsWith(file, "ini/units/bullets/")) {
    // Unlike the other kinds, a bullet is made first and then initialised, with the whole path as
    // the second argument. A failed init must become null here, or the caller would go on to check
    // a half-made unit.
    auto bullet = eng::make<Bullet>();
    return bullet->init("", file) ? UnitPtr(bullet) : nullptr;
  }
  // Tested after the type attribute, so a creep whose type is "unitunstoppable" is built as
  // UnitUnstoppable and not as this class.
  if (unittype == "creep")
    return UnitWithFadeEffects::create(dir, name);
  return Unit::create(dir, name);
}

void Checker::checkUnits()
{
  // One view and one board serve the whole loop. The view is declared first so that it outlives
  // the board that was given it.
  CheckView view;
  GameBoard board;
  board.setView(&view);
  for (const auto& file : filesUnder(std::string(kUnitsFolder) + "/", ".xml")) {
    UnitPtr unit;
    // A null unit is logged inside the captured call, next to whatever the build itself logs. The
    // variable lives outside the lambda because the number check needs the built unit afterwards.
    captured(file, "", [&] {
      unit = buildUnit(file);
      if (!unit)
        eng::log("the unit cannot be built");
    });
    if (unit)
      checkUnitNumbers(file, *unit);
    // The raw XML is read again, since the next two checks look at what the file says and not at
    // the built unit. They also run for a unit that could not be built, as long as its text
    // parses.
    pugi::xml_document doc;
    if (!doc.load_string(eng::FileUtils::getInstance().getStringFromFile(file).c_str()))
      continue;
    const pugi::xml_node root = doc.document_element();
    checkMachine(file);
    // Only the file's own root attribute is read here, not one inherited from a template. A
    // missing attribute reads as an empty string and is passed over, as is a path that still holds
    // a macro, for there is no final path to look up.
    const std::string bullet = macros::parse(root.attribute("bullet").value());
    if (!bullet.empty() && !unresolved(bullet) && !exists(bullet))
      add(file, root.name(), "bullet \"" + bullet + "\": file not found");
  }
  board.clear();
}

/// The file of the template chain that sets the root attribute (the unit's own file first), so that a
/// value is blamed where it is written; the unit's file when none does.
std::string Checker::fileSetting(const std::string& file, const char* attribute)
{
  return templates::fileWithRootAttribute(file, attribute);
}

/// Numbers that read fine but that the battle cannot live with: a creep that never moves blocks its
/// wave for ever, one without health dies the moment it is made.
void Checker::checkUnitNumbers(const std::string& file, const Unit& unit)
{
  const UnitType type = unit.getType();
  const bool creep = type == UnitType::creep;
  // Heroes and soldiers walk to where they are sent and fight there.
  if (!creep && type != UnitType::hero && type != UnitType::desant)
    return;
  // The finding is filed under the template or unit that sets the attribute, while the number
  // shown is the one the built unit ended up with. With %g a speed of 0 prints as "0" and -0.5 as
  // "-0.5".
  const auto report = [&](const char* attribute, float value, const std::string& why) {
    const std::string where = fileSetting(file, attribute);
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    add(where, "unit@" + std::string(attribute), "\"" + std::string(text) + "\": " + why);
  };
  // Written as a negated "greater than" so that a NaN is reported as well as zero and negative
  // numbers; "<= 0" would let a NaN through.
  if (!(unit.getMover().getDefaultVelocity() > 0))
    report("velocity", unit.getMover().getDefaultVelocity(),
           creep ? "expected a speed above 0: the creep would stand on its road and its wave never end"
                 : "expected a speed above 0: the unit would never reach the place it is sent to");
  if (!(unit.getDefaultHealth() > 0))
    report("health", unit.getDefaultHealth(),
           std::string("expected a health above 0: the ") + (creep ? "creep" : "unit") +
               " would die as it is made");
}

/// The machine's transitions of the unit, its templates' first (the unit's own entries are read
/// after them, as the loader reads them), and the nearest mover section.
void Checker::collectTransitions(const std::string& file,
                                 std::map<std::string, std::map<std::string, std::string>>& states,
                                 pugi::xml_node& mover, pugi::xml_document& holder)
{
  // The chain is walked backwards, and the two results follow opposite rules. Transitions keep the
  // first value recorded: if a template sets die="death" for a state and the unit sets another die
  // for it, "death" stays. The mover is replaced at each link that has one, so the link read last,
  // nearest the unit, decides.
  const std::vector<std::string> chain = templates::chainOf(file);
  for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
    pugi::xml_document doc;
    // "this->" is needed because the local document hides the member function of the same name. A
    // link that cannot be loaded is skipped and the rest of the chain still counts.
    if (!this->doc(doc, *link))
      continue;
    const pugi::xml_node root = doc.document_element();
    for (const pugi::xml_node state : root.child("machine_unit").child("transitions").children())
      for (const pugi::xml_attribute event : state.attributes())
        states[state.name()].emplace(event.name(), event.value()); // the first one recorded wins
    if (root.child("mover")) {
      // A pugixml node is only a handle into its document, and the local document dies at the end
      // of this pass. The section is therefore copied into the caller's holder, which must live as
      // long as the mover handle is used. The reset drops the copy from a farther link, so
      // first_child() is the new one.
      holder.reset();
      holder.append_copy(root.child("mover"));
      mover = holder.first_child();
    }
  }
}

/// Rules the behaviour machine depends on that no loader reports.
void Checker::checkMachine(const std::string& file)
{
  // The holder is declared here, beside the mover handle, because the handle points into it until
  // the last rule below has run.
  std::map<std::string, std::map<std::string, std::string>> states;
  pugi::xml_document holder;
  pugi::xml_node mover;
  collectTransitions(file, states, mover, holder);
  const std::string where = "unit/machine_unit/transitions";
  // A unit without any recorded transitions has no machine to judge and skips these rules; the
  // mover rule further down applies to it all the same.
  if (!states.empty()) {
    for (const auto& [state, events] : states) {
      // The death state is exempt, being where die leads.
      if (state != "death" && !events.count("die"))
        add(file, where + "/" + state, "expected die=\"death\": a unit in this state could never die");
      // An event that names its own state is reported: in a state "fire", seetarget="fire" changes
      // nothing. An event the state does not list is fine.
      for (const char* event : {"seetarget", "notarget"})
        if (events.count(event) && events.at(event) == state)
          add(file, where + "/" + state, std::string("expected ") + event + " to lead to another state");
    }
    // The count comes first so that the subscript, which would insert a missing key, runs only
    // when the state exists. The notarget rule is reached only once death has its stop, so at most
    // one of these two findings appears.
    if (!states.count("death") || !states["death"].count("stop"))
      add(file, where + "/death", "expected stop=\"<a live state>\": the unit never leaves its death");
    else if (states["death"].count("notarget"))
      add(file, where + "/death", "expected no notarget transition: on_die sends it");
  }
  // With no mover anywhere in the chain the handle is null, and pugixml answers null nodes and
  // empty strings down the line, so nothing is reported. When allowangles is given, a missing
  // thresold reads as 0 and fails the test just as a written 0 does.
  const pugi::xml_node params = mover.child("params");
  if (!std::string(params.child("allowangles").attribute("value").value()).empty() &&
      params.child("thresold").attribute("value").as_float(0) < 1)
    add(file, "unit/mover/params/thresold", "expected a value of at least 1 when allowangles is given");
}

void Checker::checkTowers()
{
  const std::string file = mlTowersInfo::kFile;
  pugi::xml_document doc;
  if (!openXml(file, doc))
    return;
  // The shared catalogue is filled here and must be loaded before its names are fetched; the
  // document opened above serves for element names in the findings.
  captured(file, "", [] { mlTowersInfo::shared().load(); });
  std::vector<std::string> names;
  mlTowersInfo::shared().fetch(names);
  if (names.empty())
    add(file, doc.document_element().name(), "expected at least one tower");
  for (const auto& name : names) {
    const std::string element = std::string(doc.document_element().name()) + "/" + name;
    const std::string first = std::string(kUnitsFolder) + "/" + name + "1.xml";
    // Level 1 carries maxlevel, so without that file the number of levels is unknown and the
    // tower's other checks are skipped.
    if (!exists(first)) {
      add(file, element, "tower level 1: \"" + first + "\": file not found");
      continue;
    }
    // A missing maxlevel gives atoi an empty string and so 0, which is raised to 1. Level 1 is
    // then still checked, and the absence gets its own finding below.
    const int maxLevel = std::max(1, std::atoi(unitAttribute(first, "maxlevel").c_str()));
    if (unitAttribute(first, "maxlevel").empty())
      add(first, "", "expected \"maxlevel\" on level 1 (or its template)");
    // A gap does not end this loop: with maxlevel 3 and no level 2, level 2 is reported and level
    // 3 is still examined.
    for (int level = 1; level <= maxLevel; ++level) {
      const std::string unit = std::string(kUnitsFolder) + "/" + name + std::to_string(level) + ".xml";
      if (!exists(unit))
        add(file, element, "tower level " + std::to_string(level) + ": \"" + unit + "\": file not found");
      else if (unitAttribute(unit, "unittype") != "tower")
        add(unit, "", "expected unittype=\"tower\"");
    }
    // Only too few costs are a finding; a list longer than maxlevel passes.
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
        // A tower may be named by its name attribute or by its element, so both are compared. An
        // absent or empty desc asks for no key.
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
      // A missing level was named above; the board reports a level it cannot build against its file.
      for (int level = 1; level <= maxLevel; ++level) {
        if (!exists(std::string(kUnitsFolder) + "/" + name + std::to_string(level) + ".xml"))
          break;
        // Level 1 gets a null predecessor. From then on the pointer keeps the level before alive
        // while the next one is built from it, and moves on only after that has succeeded.
        UnitPtr tower = board.buildTower(name, level, previous.get());
        if (!tower)
          break;
        previous = tower;
      }
      board.clear();
    });
  }
}

void Checker::checkSkills()
{
  const std::string file = "ini/skills.xml";
  pugi::xml_document doc;
  if (!openXml(file, doc))
    return;
  captured(file, "", [] { SkillParams::shared().load(); });
  const auto& params = SkillParams::shared().getSkillParams();
  // Asked of the loaded parameters and not of the XML, so an entry the loader did not take in
  // counts as missing.
  for (const char* required : {"desant", "airplane"})
    if (!params.count(required))
      add(file, doc.document_element().name(), std::string("expected the skill \"") + required + "\"");
  for (const auto& [name, p] : params) {
    const std::string element = std::string(doc.document_element().name()) + "/" + name;
    // The airplane skill is the one without a unit file of its own name: it needs both the earth
    // and the water variant.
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
    // Levels are stored from index 0 but reported from 1, so a bad first entry reads "level 1".
    // Each bad level gets its own finding.
    for (std::size_t i = 0; i < p.count.size(); ++i)
      if (p.count[i] < 1)
        add(file, element, "level " + std::to_string(i + 1) + ": expected count >= 1");
    // Three buttons are expected whatever the number of levels in the file. Desant and the names
    // that begin with "airplane" are left out.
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
  // Only the presence of the attribute is tested, not its value.
  if (!doc.document_element().attribute("distance_to_road"))
    add(file, doc.document_element().name(), "expected the attribute \"distance_to_road\"");
}

void Checker::checkBonusItems()
{
  const std::string file = "ini/bonusitems.xml";
  pugi::xml_document doc;
  if (!openXml(file, doc))
    return;
  // The items sit one level down, inside the root's first child. With an empty root this is a null
  // node, its child list is empty, and the count stays 0, so no later test reports anything.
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
    // insert() tells whether the number was new, so the second holder of a value is the one
    // reported. An item without the attribute counts as 0, a value outside the range tested below.
    if (!defaults.insert(item.attribute("default").as_int(0)).second)
      add(file, element, "expected a \"default\" value of its own");
  }
  if (count > 10)
    add(file, xmlLoader::elementPath(list), "expected at most 10 bonus items");
  // The values must be exactly 1 to count. Three items with 1, 2 and 4 fail at 3; so do 1, 2 and a
  // missing one, which is stored as 0.
  for (int i = 1; i <= count; ++i)
    if (!defaults.count(i)) {
      add(file, xmlLoader::elementPath(list),
          "expected \"default\" values running from 1 to " + std::to_string(count));
      // The message already gives the whole range, so one gap is enough.
      break;
    }
}

} // namespace check
