// @file Parsed unit descriptions kept for the process.
#include "battle/DescriptionCache.h"

#include "framework/xmlLoader.h"

#include <sys/stat.h>

#include <memory>
#include <unordered_map>

namespace descriptions {

namespace {

struct Entry {
  long long size = -1;
  long long modified = 0; // nanoseconds
  // The battle in which the file was last looked at on disk (0: none).
  unsigned long long checkedIn = 0;
  std::uint64_t serial = 0;
  std::unique_ptr<pugi::xml_document> doc;
};

// The battle being played (0: none). Every shot builds a bullet from its description, and looking at the
// file on disk each time was a sixth of a shot.
unsigned long long g_battle = 0;
unsigned long long g_battles = 0;
std::uint64_t g_parses = 0;

std::unordered_map<std::string, Entry>& entries()
{
  static std::unordered_map<std::string, Entry> map;
  return map;
}

bool fileStamp(const std::string& path, long long& size, long long& modified)
{
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return false;
  size = static_cast<long long>(st.st_size);
  modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

} // namespace

const pugi::xml_document* unit(const std::string& fullPath)
{
  std::uint64_t serial = 0;
  return unit(fullPath, serial);
}

const pugi::xml_document* unit(const std::string& fullPath, std::uint64_t& serial)
{
  serial = 0;
  if (fullPath.empty())
    return nullptr;
  if (g_battle != 0) {
    const auto it = entries().find(fullPath);
    if (it != entries().end() && it->second.doc && it->second.checkedIn == g_battle) {
      serial = it->second.serial;
      return it->second.doc.get();
    }
  }
  long long size = 0, modified = 0;
  if (!fileStamp(fullPath, size, modified)) {
    entries().erase(fullPath);
    return nullptr;
  }
  Entry& e = entries()[fullPath];
  if (e.doc && e.size == size && e.modified == modified) {
    e.checkedIn = g_battle;
    serial = e.serial;
    return e.doc.get();
  }
  auto doc = std::make_unique<pugi::xml_document>();
  // Too deep a file would exhaust the stack when it is applied (recursively) to the unit.
  if (!doc->load_file(fullPath.c_str()) || !doc->first_child() ||
      xmlLoader::nestingDepth(*doc) > xmlLoader::kMaxNesting) {
    entries().erase(fullPath);
    return nullptr;
  }
  e.size = size;
  e.modified = modified;
  e.doc = std::move(doc);
  e.checkedIn = g_battle;
  e.serial = ++g_parses;
  serial = e.serial;
  return e.doc.get();
}

unsigned long long battle()
{
  return g_battle;
}

void beginBattle()
{
  g_battle = ++g_battles;
}

void endBattle()
{
  g_battle = 0;
}

void clear()
{
  entries().clear();
}

} // namespace descriptions
