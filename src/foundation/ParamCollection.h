// @file ParamCollection: an ordered text-keyed map with typed reads and a one-line text form.
#pragma once

#include "foundation/Convert.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>

namespace pugi {
class xml_node;
}

/// Text form: items joined by ","; an item is "key:value" or a bare key (empty value). Only the
/// first ":" separates, and a "," inside a value is written as the byte 0x01.
class ParamCollection {
public:
  using Map = std::map<std::string, std::string>;

  ParamCollection() = default;
  explicit ParamCollection(const std::string& text);
  ParamCollection(const ParamCollection&) = default;
  ParamCollection& operator=(const ParamCollection&) = default;
  // What is moved away from gets a revision of its own: its values are no longer those of its old one.
  ParamCollection(ParamCollection&& other) noexcept;
  ParamCollection& operator=(ParamCollection&& other) noexcept;

  /// Adds the items of the text form; values are macro-expanded, existing keys are replaced.
  void parse(const std::string& text);
  /// An absent key gets the macro-expanded value; a present key gets the raw value only when
  /// `replace` is true.
  void set(const std::string& key, const std::string& value, bool replace = true);

  std::string get(const std::string& key, const std::string& def = std::string()) const;
  std::string get(const std::string& key, const char* def) const { return get(key, std::string(def)); }
  /// Typed read: `def` when the key is absent, else strTo<T> of the value.
  template <class T>
  requires(!std::is_convertible_v<T, std::string>) T get(const std::string& key, const T& def)
  const
  {
    const auto it = values_.find(key);
    return it == values_.end() ? def : strTo<T>(it->second);
  }

  bool isExist(const std::string& key) const { return values_.count(key) != 0; }
  void erase(const std::string& key)
  {
    if (values_.erase(key))
      touch();
  }
  void clear()
  {
    values_.clear();
    touch();
  }
  bool empty() const { return values_.empty(); }
  size_t size() const { return values_.size(); }

  Map::const_iterator begin() const { return values_.begin(); }
  Map::const_iterator end() const { return values_.end(); }
  const Map& values() const { return values_; }

  /// The text form, items in key order.
  std::string string() const;
  /// Produces no output.
  void tolog() const {}

  bool operator==(const ParamCollection& other) const { return values_ == other.values_; }

  /// Changes whenever the values may have changed, and is shared by copies: two collections with the same
  /// revision hold the same values. Whoever derives something from the values every frame keeps it until
  /// the revision moves, instead of reading and comparing the texts again.
  std::uint64_t revision() const { return revision_; }

private:
  void touch();

  Map values_;
  std::uint64_t revision_ = 0; // 0: never changed, so empty
};

/// The one reading of a parameter list in XML: each element child of `element` is a parameter whose key
/// is its "name" attribute or, when that is absent or empty, the element name, and whose value is its
/// "value" attribute or, when that is absent or empty, the element text. Values are handed over raw, in
/// document order.
void forEachParamElement(const pugi::xml_node& element,
                         const std::function<void(const std::string& key, const std::string& value)>& visit);
