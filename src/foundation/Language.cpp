// @file Language.
#include "foundation/Language.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>

namespace {

// Turns text keys into the texts of one current language pack. load() reads the list into packs_,
// noting only where each pack's file was found, then picks an identifier and hands it to set().
// set() makes that pack current and reads its texts the first time, and translate() works on
// current_ alone. The device language and the override are process-wide strings that load()
// consults, so changing either later does not switch the pack until load() runs again.
std::string& deviceLanguage()
{
  static std::string* s = new std::string("en");
  return *s;
}

std::string& languageOverride()
{
  static std::string* s = new std::string();
  return *s;
}

// "de_DE.UTF-8@euro" -> "de".
std::string languageCodeOfLocale(const std::string& locale)
{
  std::string code;
  for (const char c : locale) {
    if (c == '_' || c == '.' || c == '@' || c == '-')
      break;
    // The cast is needed because std::tolower is undefined for negative char values.
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

// `path` is where the list's search found the file (empty when it found none).
bool readPack(const std::string& file, const std::string& path, Language::Pack& pack)
{
  // Stays false for an empty path, so a pack the search missed is reported like one that cannot be
  // read.
  bool found = false;
  const std::string xml =
      path.empty() ? std::string() : eng::FileUtils::getInstance().getStringFromFile(path, &found);
  if (!found) {
    report_once(file, "/", "language pack not found; its keys stay untranslated");
    return false;
  }
  eng::PlistValue root;
  std::string error;
  if (!eng::parsePlist(xml, root, &error) || !root.isDict()) {
    report_once(file, "/plist/dict",
                "expected a property-list dictionary (" +
                    (error.empty() ? std::string("no dictionary") : error) + ")");
    // A parse error alone does not end the reading: if the root still came out as a dictionary,
    // its entries are used.
    if (!root.isDict())
      return false;
  }
  for (const auto& [key, value] : root.asDict())
    pack.texts[key] = value.asString();
  return true;
}

} // namespace

void Language::setDeviceLanguage(const std::string& isoCode)
{
  deviceLanguage() = isoCode;
}

const std::string& Language::getDeviceLanguage()
{
  return deviceLanguage();
}

void Language::setLanguageOverride(const std::string& identifier)
{
  languageOverride() = identifier;
}

std::string Language::deviceLanguageFromEnvironment()
{
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value)
      continue;
    std::string first = value;
    // LANGUAGE is a ':'-separated list of preferences.
    first = first.substr(0, first.find(':'));
    // With LANGUAGE="de_AT:en" this sees "de_AT", which becomes "de" below. If the first entry is
    // "C", the search moves on to the next variable, not to the second entry of the list.
    if (first.empty() || first == "C" || first == "POSIX" || first.rfind("C.", 0) == 0)
      continue;
    const std::string code = languageCodeOfLocale(first);
    if (!code.empty())
      return code;
  }
  return "en";
}

std::string Language::identifierForDeviceLanguage(const std::string& isoCode)
{
  static const std::map<std::string, std::string> fixed = {
      {"en", "en"}, {"zh", "zh"}, {"de", "de"}, {"ru", "ru"}, {"ko", "kr"},
      {"kr", "kr"}, {"ja", "ja"}, {"ar", "ar"}, {"pl", "pl"},
  };
  // The locale is cut to its code first, so "ko_KR" looks up "ko" and gives "kr".
  const auto it = fixed.find(languageCodeOfLocale(isoCode));
  return it == fixed.end() ? std::string() : it->second;
}

std::string Language::string(const std::string& key)
{
  return shared().translate(key);
}

void Language::load()
{
  // Dropped before reading, so a failed list leaves no pack current and translate() then returns
  // empty strings.
  packs_.clear();
  current_.reset();
  currentId_.clear();

  bool found = false;
  const std::string xml = eng::FileUtils::getInstance().getStringFromFile(kListFile, &found);
  std::string defaultId, forced;
  if (!found) {
    report_once(kListFile, "/", "file not found; no language packs");
  } else {
    pugi::xml_document doc;
    const auto result = doc.load_buffer(xml.data(), xml.size());
    const pugi::xml_node languages = doc.document_element().child("languages");
    if (!result || !languages) {
      report_once(kListFile, "/languages",
                  std::string("expected a root element with a \"languages\" child (") + result.description() +
                      ")");
    } else {
      defaultId = languages.attribute("default").value();
      forced = languages.attribute("forced").value();
      for (auto e = languages.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
          continue;
        // Attribute order matters: the first attribute's name is the identifier and its value the
        // file, so one starting with de="lang/de.xml" registers "de". A repeated identifier
        // replaces the earlier pack.
        const pugi::xml_attribute first = e.first_attribute();
        if (!first || !*first.name()) {
          report_once(kListFile, std::string("/languages/") + e.name(),
                      "expected a first attribute identifier=\"pack file\"");
          continue;
        }
        auto pack = std::make_shared<Pack>();
        pack->onlySystemFont = strToBool(e.attribute("onlysystemfont").value());
        pack->systemFont = e.attribute("systemfont").value();
        pack->unreadFile = first.value();
        // Found now, through the search paths the list was read with, as when every pack was read here.
        pack->unreadPath = eng::FileUtils::getInstance().fullPathForFilename(pack->unreadFile);
        packs_[first.name()] = pack;
      }
    }
  }

  std::string chosen;
  if (!languageOverride().empty()) {
    const std::string& wanted = languageOverride();
    // The override may be a pack identifier or a locale: without a pack called "ko", "ko" becomes
    // "kr".
    chosen = hasPack(wanted) ? wanted : identifierForDeviceLanguage(wanted);
    if (chosen.empty())
      chosen = wanted; // set() logs it as it falls back
  } else if (!forced.empty()) {
    chosen = forced;
  } else {
    // The list's default serves only languages without a fixed mapping. A mapped language whose
    // pack is absent falls back to "en" in set() instead.
    chosen = identifierForDeviceLanguage(deviceLanguage());
    if (chosen.empty())
      chosen = defaultId;
  }
  set(chosen);
}

void Language::set(const std::string& identifier)
{
  auto it = packs_.find(identifier);
  if (it == packs_.end()) {
    if (!identifier.empty() && identifier != "en")
      log_once("%s: /languages: no pack for \"%s\"; \"en\" is used", kListFile, identifier.c_str());
    it = packs_.find("en");
  }
  if (it == packs_.end()) {
    current_.reset();
    currentId_.clear();
    return;
  }
  current_ = it->second;
  currentId_ = it->first;
  if (!current_->unreadFile.empty()) {
    // The names are taken out before reading, so a failed read is not tried again; the pack stays
    // current and its keys come back untranslated. The explicit clear() calls matter because a
    // moved-from string has no guaranteed content.
    const std::string file = std::move(current_->unreadFile);
    const std::string path = std::move(current_->unreadPath);
    current_->unreadFile.clear();
    current_->unreadPath.clear();
    readPack(file, path, *current_); // its faults are reported now, once, as they were at start-up
  }
}

std::string Language::translate(const std::string& key) const
{
  return translate(key, 0);
}

std::string Language::translate(const std::string& key, int depth) const
{
  if (!current_)
    return {};
  // References are replaced left to right and inserted translations are not scanned again, so a
  // translation holding "#" stays as it is and a key cannot loop through its own text.
  std::string built;
  size_t pos = 0;
  for (;;) {
    const auto open = key.find('#', pos);
    if (open == std::string::npos)
      break;
    const auto close = key.find('#', open + 1);
    if (close == std::string::npos)
      break;
    const std::string inner = key.substr(open + 1, close - open - 1);
    built += key.substr(pos, open - pos);
    // For "unit_#a#", with "a" translated as "x", built becomes "unit_x", and that is the key
    // looked up at the end. The inner piece lies between neighbouring '#' signs and holds none
    // itself, so the nested call goes straight to its lookup.
    built += depth < 8 ? translate(inner, depth + 1) : inner;
    pos = close + 1;
  }
  built += key.substr(pos);
  const auto it = current_->texts.find(built);
  return it == current_->texts.end() ? built : it->second;
}
