// @file Config.
#include "foundation/Config.h"

#include "foundation/LogOnce.h"
#include "foundation/Resources.h"

#include <pugixml.hpp>

namespace {

// Fills the key and value collection from XML. load() finds the file, loadFile() reads it and
// loadText() parses it, and a failure at any of these steps returns false before a key is stored.
void readChildren(Config& config, const pugi::xml_node& parent)
{
  for (auto child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element)
      continue;
    // Passing true replaces an earlier value, so of two elements with the same name the last one
    // counts.
    config.set(child.name(), child.text().get(), true);
  }
}

} // namespace

void Config::onCreate()
{
  load();
}

bool Config::load()
{
  const std::string fullPath = resourceFullPath(kFileName);
  if (fullPath.empty()) {
    log_once("%s: /: file not found; the built-in defaults apply", kFileName);
    return false;
  }
  return loadFile(fullPath, kFileName);
}

bool Config::loadFile(const std::string& fullPath, const std::string& source)
{
  std::string text;
  if (!readFileText(fullPath, text)) {
    log_once("%s: /: cannot be read; the built-in defaults apply", source.c_str());
    return false;
  }
  return loadText(text, source);
}

// The collection is not cleared first: keys that the new text lacks keep their earlier values.
bool Config::loadText(const std::string& xml, const std::string& source)
{
  pugi::xml_document doc;
  const auto result = doc.load_buffer(xml.data(), xml.size());
  const pugi::xml_node root = doc.document_element();
  if (!result || !root) {
    log_once("%s: /: expected an XML document (%s at offset %lld); the built-in defaults apply",
             source.c_str(), result.description(), static_cast<long long>(result.offset));
    return false;
  }
  readChildren(*this, root);
  // This must follow the general pass, whose values it overwrites. Without a matching element
  // pugixml gives a null node, which has no children, so nothing changes.
  readChildren(*this, root.child("platforms").child(kPlatformName));
  return true;
}

float Config::isometricValue() const
{
  const float k = get<float>("isometricValue");
  // An absent key reads as 0 and so ends up here too.
  if (!(k > 0)) {
    report_once(kFileName, "isometricValue",
                "expected a number above 0, got '" + get("isometricValue") + "'; 1 is used");
    return 1;
  }
  return k;
}
