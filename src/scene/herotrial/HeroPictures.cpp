// @file loadHeroPictures: reads the hero's group of the loading description and loads its atlases.
#include "scene/herotrial/HeroPictures.h"

#include "foundation/ImageManager.h"
#include "foundation/LogOnce.h"
#include "progress/XmlResource.h"

#include <pugixml.hpp>

#include <string>

// Finds the hero's group in the loading description by name, so number 3 looks for "hero3", and
// loads each atlas listed there. A number of zero or less, or an unreadable file, ends it quietly.
void loadHeroPictures(int number)
{
  if (number <= 0)
    return;
  static const char* const kFile = "ini/gamescene/loading.xml";
  pugi::xml_document doc;
  if (!loadXmlResource(kFile, doc))
    return;
  const std::string group = "hero" + std::to_string(number);
  const pugi::xml_node node =
      doc.first_child().child("resources").find_child_by_attribute("group", "name", group.c_str());
  if (!node) {
    log_once("%s: resources/group[name=%s]: expected the hero's atlases", kFile, group.c_str());
    return;
  }
  ImageManager& images = ImageManager::shared();
  for (const pugi::xml_node atlas : node.children("atlas")) {
    // Skipping atlases already loaded makes repeated calls for one hero cheap; an element without
    // a path is passed over.
    const std::string path = atlas.attribute("path").as_string();
    if (!path.empty() && !images.isPlistLoaded(path))
      images.load_plist(path);
  }
}
