// @file The process-wide macro table: "##name##" references in description values expand to its texts.
#pragma once

#include <map>
#include <string>

namespace macros {

using Map = std::map<std::string, std::string>;

/// An empty map, for operations that take a macro map when none is wanted.
extern const Map none;

inline constexpr const char* kDelimiter = "##";

void set(const std::string& name, const std::string& text);
/// The stored text; an unknown name gives the name itself.
std::string get(const std::string& name);
bool isExist(const std::string& name);
void erase(const std::string& name);
void clear();
/// A copy of the whole table (callers that must restore earlier values).
Map all();

/// The text with every reference expanded, repeatedly, from the start. A name that is already
/// being expanded (a cycle) expands to its bare name, and the number of replacements is capped,
/// so bad data cannot recurse without end.
std::string parse(const std::string& text);
/// As parse, without a copy when there is nothing to expand: the text itself, or the expansion kept in
/// `storage`.
const std::string& parse(const std::string& text, std::string& storage);

} // namespace macros
