// @file mlUnitInfo: summary reading with the template chain.
#include "battle/mlUnitInfo.h"

#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/Resources.h"

#include <pugixml.hpp>
#include <set>

namespace {

std::string unitFile(const std::string& name)
{
  return "ini/units/" + name + ".xml";
}

bool parse(const std::string& path, pugi::xml_document& doc)
{
  const std::string full = resourceFullPath(path);
  return !full.empty() && doc.load_file(full.c_str()) && doc.first_child();
}

} // namespace

mlUnitInfo::Info mlUnitInfo::read(const std::string& path)
{
  Info info;
  pugi::xml_document doc;
  if (!parse(path, doc)) {
    log_once("%s: unit description: expected a readable XML file", path.c_str());
    return info;
  }
  pugi::xml_node root = doc.first_child();
  // A template naming itself (or an earlier link of the chain) would loop for ever.
  std::set<std::string> visited{path};
  while (pugi::xml_attribute t = root.attribute("template")) {
    const std::string templ = t.as_string();
    root.remove_attribute(t);
    if (templ.empty())
      continue;
    if (!visited.insert(templ).second) {
      log_once("%s: template: '%s' repeats in the template chain; the chain stops here", path.c_str(),
               templ.c_str());
      break;
    }
    pugi::xml_document tdoc;
    if (!parse(templ, tdoc)) {
      log_once("%s: template: expected a readable XML file '%s'", path.c_str(), templ.c_str());
      break;
    }
    for (pugi::xml_attribute a : tdoc.first_child().attributes())
      if (!root.attribute(a.name()))
        root.append_attribute(a.name()) = a.value();
  }
  info.layer = strToUnitLayer(root.attribute("unitlayer").as_string());
  info.type =
      root.attribute("unittype") ? strToUnitType(root.attribute("unittype").as_string()) : UnitType::other;
  info.radius = strToFloat(root.attribute("radius").as_string());
  info.velocity = strToFloat(root.attribute("velocity").as_string());
  info.health = strToFloat(root.attribute("health").as_string());
  pugi::xml_node positive = root.child("effects").child("positive");
  // A unit may give its damage on the root only; the summary then reads it there.
  pugi::xml_attribute dmg = positive.attribute("damage");
  info.damage = strToFloat(dmg ? dmg.as_string() : root.attribute("damage").as_string());
  info.armor = strToFloat(positive.attribute("armor").as_string());
  return info;
}

const mlUnitInfo::Info& mlUnitInfo::fetch(const std::string& name)
{
  return _infos[name] = read(unitFile(name));
}

const mlUnitInfo::Info& mlUnitInfo::info(const std::string& name)
{
  auto it = _infos.find(name);
  if (it != _infos.end())
    return it->second;
  return fetch(name);
}

bool mlUnitInfo::isUnitExist(const std::string& name) const
{
  return !resourceFullPath(unitFile(name)).empty();
}
