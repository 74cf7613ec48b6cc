// @file mlUnitInfo: summary reading with the template chain.
#include "battle/mlUnitInfo.h"

#include "engine/core/Numbers.h"
#include "engine/core/Problems.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/Resources.h"
#include "foundation/TemplateChain.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <cstdlib>

namespace {

std::string unitFile(const std::string& name)
{
  return "ini/units/" + name + ".xml";
}

} // namespace

mlUnitInfo::Info mlUnitInfo::read(const std::string& path)
{
  Info info;
  pugi::xml_document doc;
  // The chain as the loader follows it: the unit's own attributes and sections, then its templates'.
  if (!templates::loadResolved(path, doc)) {
    report_once(path, "", "unit description: expected a readable XML file");
    return info;
  }
  const pugi::xml_node root = doc.document_element();
  info.layer = strToUnitLayer(root.attribute("unitlayer").as_string());
  info.type =
      root.attribute("unittype") ? strToUnitType(root.attribute("unittype").as_string()) : UnitType::other;
  // Named as the loader names them, so that a bad number is one fault of the unit, not two.
  const auto number = [&path, &root](const pugi::xml_node& element, const char* name) {
    const std::string text = element.attribute(name).as_string();
    // A root attribute may come from a template: a bad one is that file's fault.
    const bool bad = !text.empty() && !eng::isReadableNumber(std::strtod(text.c_str(), nullptr));
    const eng::ReadingScope at(bad && element == root ? templates::fileWithRootAttribute(path, name) : path,
                               xmlLoader::elementPath(element) + "@" + name);
    return strToFloat(text);
  };
  info.radius = number(root, "radius");
  info.velocity = number(root, "velocity");
  info.health = number(root, "health");
  pugi::xml_node positive = root.child("effects").child("positive");
  // A unit may give its damage on the root only; the summary then reads it there.
  info.damage = positive.attribute("damage") ? number(positive, "damage") : number(root, "damage");
  info.armor = number(positive, "armor");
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
