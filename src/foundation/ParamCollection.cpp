// @file ParamCollection.
#include "foundation/ParamCollection.h"

#include "foundation/Macros.h"

#include <algorithm>
#include <atomic>

#include <pugixml.hpp>

namespace {
// Reads and writes parameter lists as one line of text, and walks the same kind of list in XML.
// Changes to the values end in touch(), which draws a new number from the shared counter, while
// copies and moves carry the number along with the values.
constexpr char kCommaInValue = '\x01';
// One count for every collection, so that no two different contents ever share a revision.
std::atomic<std::uint64_t> g_revisions{0};
} // namespace

ParamCollection::ParamCollection(const std::string& text)
{
  parse(text);
}

ParamCollection::ParamCollection(ParamCollection&& other) noexcept
    : values_(std::move(other.values_)), revision_(other.revision_)
{
  // A moved-from map has no guaranteed content, so it is emptied before it gets its new revision.
  other.values_.clear();
  other.touch();
}

ParamCollection& ParamCollection::operator=(ParamCollection&& other) noexcept
{
  if (this != &other) {
    values_ = std::move(other.values_);
    revision_ = other.revision_;
    other.values_.clear();
    other.touch();
  }
  return *this;
}

void ParamCollection::touch()
{
  // fetch_add returns the old count, so the added 1 keeps 0 for collections never changed. Relaxed
  // order is enough because only uniqueness matters.
  revision_ = g_revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

void ParamCollection::parse(const std::string& text)
{
  size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find(',', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string item = text.substr(start, end - start);
    start = end + 1;
    const auto colon = item.find(':');
    std::string key = item.substr(0, colon);
    std::string value = colon == std::string::npos ? std::string() : item.substr(colon + 1);
    if (key.empty())
      continue;
    // Commas come back after the split, and macros expand later still, so neither can break a
    // value into more items.
    std::replace(value.begin(), value.end(), kCommaInValue, ',');
    set(key, macros::parse(value), true);
  }
}

void ParamCollection::set(const std::string& key, const std::string& value, bool replace)
{
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(key, macros::parse(value));
    touch();
  } else if (replace) {
    // Stored as given, which is why parse() expands the value before calling.
    it->second = value;
    touch();
  }
}

std::string ParamCollection::get(const std::string& key, const std::string& def) const
{
  const auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

std::string ParamCollection::string() const
{
  std::string out;
  for (const auto& [key, value] : values_) {
    if (!out.empty())
      out += ',';
    out += key;
    if (!value.empty()) {
      std::string v = value;
      std::replace(v.begin(), v.end(), ',', kCommaInValue);
      out += ':';
      out += v;
    }
  }
  return out;
}

void forEachParamElement(const pugi::xml_node& element,
                         const std::function<void(const std::string& key, const std::string& value)>& visit)
{
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element)
      continue;
    // pugixml gives an empty string for an absent attribute, so one test covers both absent and
    // empty.
    std::string key = child.attribute("name").as_string();
    if (key.empty())
      key = child.name();
    std::string value = child.attribute("value").as_string();
    if (value.empty())
      value = child.text().as_string();
    visit(key, value);
  }
}
