// @file Content check rules for the language packs: every pack has every key the fallback has.
#include "app/check/Checker.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "foundation/Language.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

#include <string>

namespace check {

// Reads the list of language packs, loads each pack's keys into `_packs` and its path into
// `_packFiles`, then compares the packs with "en" in both directions. The key lookups below read
// the same `_packs`, so they give useful answers only after this has run. Problems are added to
// the list and the check moves on to the next pack, so one bad pack does not hide the others.
void Checker::checkLanguages()
{
  const std::string list = Language::kListFile;
  pugi::xml_document doc;
  if (!openXml(list, doc))
    return;
  const pugi::xml_node languages = doc.document_element().child("languages");
  if (!languages) {
    add(list, doc.document_element().name(), "expected a \"languages\" child");
    return;
  }
  for (const pugi::xml_node e : languages.children()) {
    if (e.type() != pugi::node_element)
      continue;
    // The attribute's name is the pack's identifier and its value is the file: en="a.plist" fills
    // `_packs["en"]` from a.plist.
    const pugi::xml_attribute first = e.first_attribute();
    const std::string element = xmlLoader::elementPath(e);
    if (!first) {
      add(list, element, "expected a first attribute identifier=\"pack file\"");
      continue;
    }
    eng::PlistValue pack;
    std::string packFile = first.value();
    bool found = false;
    const std::string text = eng::FileUtils::getInstance().getStringFromFile(packFile, &found);
    std::string error;
    if (!found) {
      add(list, element, "language pack \"" + packFile + "\": file not found");
      continue;
    }
    if (!eng::parsePlist(text, pack, &error) || !pack.isDict()) {
      add(packFile, "", "expected a property-list dictionary (" + error + ")");
      continue;
    }
    // Creates the entry even for an empty dictionary, so such a pack is still compared and lacks
    // every "en" key. An identifier listed twice merges both key sets, and problems then name the
    // later file.
    auto& keys = _packs[first.name()];
    _packFiles[first.name()] = packFile;
    for (const auto& [key, value] : pack.asDict()) {
      keys.insert(key);
      if (value.asString().find('#') != std::string::npos)
        add(packFile, key, "a \"#\" in a translation is read as a key reference");
    }
  }
  // The loop below indexes `_packs["en"]` while iterating `_packs`; without this return that would
  // insert an empty pack mid-loop.
  if (!_packs.count("en")) {
    add(list, "languages", "expected the pack \"en\" (the fallback of every language)");
    return;
  }
  for (const auto& [id, keys] : _packs) {
    if (!keys.count("window_title"))
      add(_packFiles[id], "window_title", "expected the key");
    if (id == "en")
      continue;
    for (const auto& key : _packs["en"])
      if (!keys.count(key))
        add(_packFiles[id], key, "expected the key (it is in the \"en\" pack)");
    // The reverse direction blames the "en" file, once for each pack that has the extra key.
    for (const auto& key : keys)
      if (!_packs["en"].count(key))
        add(_packFiles["en"], key, "expected the key (it is in the \"" + id + "\" pack)");
  }
}

/// A key the data or the code asks for must be in every pack.
void Checker::requireKey(const std::string& key, const std::string& file, const std::string& element)
{
  // With no pack loaded every key would look unknown, so nothing is reported then. A key in none
  // of three packs gives one problem here, not three below.
  if (!_packs.empty() && !isKnownKey(key)) {
    add(file, element, "language key \"" + key + "\" is in no pack");
    return;
  }
  for (const auto& [id, keys] : _packs)
    if (!keys.count(key)) {
      add(file, element, "language key \"" + key + "\" is missing from the \"" + id + "\" pack");
    }
}

// One pack holding the key is enough; `requireKey` goes on to demand it of each.
bool Checker::isKnownKey(const std::string& key) const
{
  for (const auto& [id, keys] : _packs)
    if (keys.count(key))
      return true;
  return false;
}

} // namespace check
