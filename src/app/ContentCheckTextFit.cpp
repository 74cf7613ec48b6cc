// @file The content check's rule for texts that must fit a frame: each label with "fit" is built in every
// shipped language and measured with the game's own fonts.
#include "app/ContentCheckTextFit.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "foundation/Convert.h"
#include "foundation/Language.h"
#include "framework/LabelFit.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

std::vector<ContentProblem> checkTextFit(const std::set<std::string>& files)
{
  // Below half its size a text is no longer read at a glance; shrinking further hides a text too long.
  constexpr float kSmallestReadable = 0.5f;
  std::vector<ContentProblem> problems;
  std::vector<std::string> languages;
  pugi::xml_document list;
  if (xmlLoader::openDocument(Language::kListFile, list))
    for (const pugi::xml_node lang : list.document_element().child("languages").children())
      if (lang.first_attribute())
        languages.emplace_back(lang.first_attribute().name());
  const std::string before = Language::shared().getCurrentLanguage();
  for (const std::string& file : files) {
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".xml") != 0 || file.compare(0, 4, "ini/") != 0)
      continue;
    pugi::xml_document doc;
    if (!doc.load_string(eng::FileUtils::getInstance().getStringFromFile(file).c_str()))
      continue;
    std::vector<pugi::xml_node> labels;
    const std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node e) {
      for (pugi::xml_node c : e.children())
        if (c.type() == pugi::node_element) {
          if (c.attribute("fit") && c.attribute("text"))
            labels.push_back(c);
          walk(c);
        }
    };
    walk(doc);
    for (const pugi::xml_node& element : labels) {
      const std::string text = element.attribute("text").as_string();
      // A text made while the screen loads (a macro) is measured by the screen, not here.
      if (text.find("##") != std::string::npos)
        continue;
      const eng::Size frame = strToFitFrame(element.attribute("fit").as_string());
      if (frame.width <= 0 && frame.height <= 0)
        continue;
      const eng::Vec2 scale = element.attribute("scale") ? strToPoint(element.attribute("scale").as_string())
                                                         : eng::Vec2{1, 1};
      const float design = std::max(std::fabs(scale.x), std::fabs(scale.y));
      pugi::xml_document bare;
      pugi::xml_node copy = bare.append_copy(element);
      // Measured at its natural size: the rule itself would hide the overflow.
      copy.remove_attribute("fit");
      copy.remove_attribute("scale");
      for (const std::string& id : languages) {
        Language::shared().set(id);
        const xmlLoader::NodePtr node = xmlLoader::load_node(copy.root().first_child());
        auto* label = dynamic_cast<eng::Label*>(node.get());
        if (!label)
          continue;
        const eng::Size content = label->getContentSize();
        const float needed = design > 0 ? fitScale(content, frame, design) / design : 1;
        if (needed >= kSmallestReadable)
          continue;
        char message[320];
        std::snprintf(message, sizeof message,
                      "label \"%s\": text \"%s\" in \"%s\" (%.0fx%.0f) would have to shrink to %d%% to fit "
                      "%.0fx%.0f; shorten it or widen its frame",
                      element.attribute("name").as_string(), label->getString().c_str(), id.c_str(), content.width * design, content.height * design,
                      static_cast<int>(needed * 100), frame.width, frame.height);
        problems.push_back({file, xmlLoader::elementPath(element), message});
      }
    }
  }
  if (!before.empty())
    Language::shared().set(before);
  return problems;
}
