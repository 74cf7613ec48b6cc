// @file Reading an XML resource by its resource name.
#include "progress/XmlResource.h"

#include "foundation/LogOnce.h"
#include "foundation/Resources.h"
#include "framework/xmlLoader.h"

bool loadXmlResource(const std::string& name, pugi::xml_document& doc)
{
  doc.reset();
  const std::string path = resourceFullPath(name);
  std::string text;
  // An empty path skips the read. Both failures share one report and leave the document as the
  // reset above made it.
  if (path.empty() || !readFileText(path, text)) {
    report_once(name, "document", "expected a readable file");
    return false;
  }
  const pugi::xml_parse_result result = doc.load_string(text.c_str());
  if (!result) {
    report_once(name, "document",
                "expected XML (" + std::string(result.description()) + " at offset " +
                    std::to_string(result.offset) + ")");
    // A parse that stops at an error can leave the nodes read so far, so they are dropped.
    doc.reset();
    return false;
  }
  // The depth can only be measured on a parsed tree; one exactly at the limit still passes.
  if (const std::size_t depth = xmlLoader::nestingDepth(doc); depth > xmlLoader::kMaxNesting) {
    report_once(name, "document",
                "elements nested " + std::to_string(depth) + " deep: expected at most " +
                    std::to_string(xmlLoader::kMaxNesting) + "; the file is not read");
    doc.reset();
    return false;
  }
  return true;
}
