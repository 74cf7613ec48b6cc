// @file Reading an XML resource by its resource name.
#include "progress/XmlResource.h"

#include "foundation/LogOnce.h"
#include "foundation/Resources.h"

bool loadXmlResource(const std::string& name, pugi::xml_document& doc)
{
  doc.reset();
  const std::string path = resourceFullPath(name);
  std::string text;
  if (path.empty() || !readFileText(path, text)) {
    log_once("%s: document: expected a readable file", name.c_str());
    return false;
  }
  const pugi::xml_parse_result result = doc.load_string(text.c_str());
  if (!result) {
    log_once("%s: document: expected XML (%s at offset %d)", name.c_str(), result.description(),
             static_cast<int>(result.offset));
    doc.reset();
    return false;
  }
  return true;
}
