// @file Property lists (XML): a value tree of dicts, arrays, strings, numbers, booleans and dates.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class PlistValue {
public:
  enum class Type : std::uint8_t { Null, String, Integer, Real, Boolean, Date, Data, Array, Dict };
  using Array = std::vector<PlistValue>;
  /// Keys in document order (lookups are linear; plists are small).
  using Dict = std::vector<std::pair<std::string, PlistValue>>;

  PlistValue() = default;
  static PlistValue string(std::string s);
  static PlistValue integer(std::int64_t v);
  static PlistValue real(double v);
  static PlistValue boolean(bool v);
  static PlistValue array();
  static PlistValue dict();

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isDict() const { return type_ == Type::Dict; }
  bool isArray() const { return type_ == Type::Array; }

  /// Text of strings and dates; numbers and booleans in their text form; empty otherwise.
  std::string asString() const;
  /// Numbers; strings read with the C locale's atof/atoll; booleans as 0/1.
  double asDouble() const;
  std::int64_t asInt() const;
  bool asBool() const;

  const Array& asArray() const;
  Array& asArray();
  const Dict& asDict() const;
  Dict& asDict();
  /// Dict member or a null value.
  const PlistValue& operator[](const std::string& key) const;
  const PlistValue* find(const std::string& key) const;
  bool has(const std::string& key) const { return find(key) != nullptr; }
  /// Adds or replaces a dict member (a null value becomes a dict first).
  void set(const std::string& key, PlistValue value);
  void push(PlistValue value);
  std::size_t size() const;

private:
  Type type_ = Type::Null;
  std::string text_;
  double number_ = 0;
  std::int64_t integer_ = 0;
  std::shared_ptr<Array> array_;
  std::shared_ptr<Dict> dict_;
};

/// Parses plist XML. On malformed input returns false with `error` set ("line N: what was expected");
/// `out` then holds what was read up to the fault.
bool parsePlist(const std::string& xml, PlistValue& out, std::string* error = nullptr);
/// Reads a file through FileUtils; false (logged as "file: element path: what was expected") on failure.
bool readPlistFile(const std::string& fileName, PlistValue& out);
/// Writes plist XML (dicts, arrays, strings, numbers, booleans).
std::string writePlist(const PlistValue& value);

} // namespace eng
