// @file TemplateChain: following, merging and reading the template chain of a description.
#include "foundation/TemplateChain.h"

#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "foundation/Resources.h"

#include <algorithm>

namespace templates {

namespace {

// The document is reset on entry and again after a failed parse, so a false result leaves it
// empty, with no partial tree.
bool parseResource(const std::string& name, pugi::xml_document& doc)
{
  doc.reset();
  const std::string full = resourceFullPath(name);
  std::string text;
  if (full.empty() || !readFileText(full, text))
    return false;
  if (!doc.load_buffer(text.data(), text.size()) || !doc.document_element()) {
    doc.reset();
    return false;
  }
  return true;
}

/// The chain with each file's parsed document, in order.
std::vector<std::pair<std::string, pugi::xml_document>> readChain(const std::string& file)
{
  std::vector<std::pair<std::string, pugi::xml_document>> chain;
  pugi::xml_document first;
  if (!parseResource(file, first))
    return chain;
  chain.emplace_back(file, std::move(first));
  while (true) {
    const std::string templ =
        macros::parse(chain.back().second.document_element().attribute("template").as_string());
    if (templ.empty())
      break;
    // Names are compared as expanded text. Two spellings of one file count as different, and then
    // the length limit below is what ends the loop.
    const bool repeats =
        std::any_of(chain.begin(), chain.end(), [&](const auto& f) { return f.first == templ; });
    if (repeats) {
      report_once(file, "template",
                  "expected no cycle, \"" + templ + "\" repeats in the chain; the chain stops there");
      break;
    }
    // The chain also holds the description itself, so with a limit of 16 the loop stops at 17
    // entries: the description and 16 templates.
    if (static_cast<int>(chain.size()) > kMaxChain) {
      report_once(file, "template",
                  "expected at most " + std::to_string(kMaxChain) + " links; the chain stops at \"" + templ +
                      "\"");
      break;
    }
    pugi::xml_document next;
    // Parsed before it is added, so a template that fails to load is left out while the links
    // before it stay usable.
    if (!parseResource(templ, next)) {
      report_once(file, "template", "\"" + templ + "\": expected a readable XML file");
      break;
    }
    chain.emplace_back(templ, std::move(next));
  }
  return chain;
}

} // namespace

std::vector<std::string> chainOf(const std::string& file)
{
  std::vector<std::string> out;
  for (const auto& link : readChain(file))
    out.push_back(link.first);
  return out;
}

// Works on a deep copy of the description and fills it from the nearest template outwards. What a
// nearer file supplied is already present when a farther one is tried: with hp 10 in the first
// template and hp 20 in the second, the result is 10. Values are copied unexpanded, unlike in
// rootAttribute.
bool loadResolved(const std::string& file, pugi::xml_document& doc, bool withSections)
{
  doc.reset();
  auto chain = readChain(file);
  if (chain.empty())
    return false;
  doc.reset(chain.front().second);
  pugi::xml_node root = doc.document_element();
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const pugi::xml_node troot = chain[i].second.document_element();
    for (const pugi::xml_attribute a : troot.attributes())
      if (!root.attribute(a.name()))
        root.append_attribute(a.name()) = a.value();
    // A section is taken whole or not at all; its contents are not merged with a section of the
    // same name that is already there.
    if (withSections)
      for (const pugi::xml_node c : troot.children())
        if (c.type() == pugi::node_element && !root.child(c.name()))
          root.append_copy(c);
  }
  // Must follow the loop: while the attribute is present, the templates' own "template" values are
  // not copied in.
  root.remove_attribute("template");
  return true;
}

std::string rootAttribute(const std::string& file, const char* attribute)
{
  // Presence decides, not content: an attribute written as empty ends the search and hides the
  // value of a farther template.
  for (const auto& link : readChain(file))
    if (const pugi::xml_attribute a = link.second.document_element().attribute(attribute))
      return macros::parse(a.value());
  return {};
}

std::string fileWithRootAttribute(const std::string& file, const char* attribute)
{
  // Uses the same presence test as rootAttribute, so the file named here is the one that value
  // came from.
  for (const auto& link : readChain(file))
    if (link.second.document_element().attribute(attribute))
      return link.first;
  return file;
}

} // namespace templates
