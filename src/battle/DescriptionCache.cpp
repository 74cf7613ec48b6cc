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
  std::unique_ptr<pugi::xml_document> doc;
};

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
  if (fullPath.empty())
    return nullptr;
  long long size = 0, modified = 0;
  if (!fileStamp(fullPath, size, modified)) {
    entries().erase(fullPath);
    return nullptr;
  }
  Entry& e = entries()[fullPath];
  if (e.doc && e.size == size && e.modified == modified)
    return e.doc.get();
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
  return e.doc.get();
}

void clear()
{
  entries().clear();
}

} // namespace descriptions
