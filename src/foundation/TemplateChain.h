// @file TemplateChain: the one reading of a unit or tower description's "template" chain.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace templates {

/// Longest chain followed; a longer one is cut there with a log line.
inline constexpr int kMaxChain = 16;

/// The files of the chain, the description itself first, then each template in turn. A "template"
/// value is macro-expanded. The chain stops, with a log line naming the description, at a file it
/// already holds (a cycle), at a template that is missing or does not parse, and after kMaxChain
/// links. Empty when the description itself cannot be read.
std::vector<std::string> chainOf(const std::string& file);

/// Parses `file` and fills in from its chain, nearest template first, every root attribute the nearer
/// files lack and, when `withSections` is set, every child section (by element name) they lack. The
/// merged root keeps no "template" attribute. False (the document empty) when `file` cannot be read.
bool loadResolved(const std::string& file, pugi::xml_document& doc, bool withSections = true);

/// One root attribute of the description or, when it lacks it, of the nearest template that has it;
/// macro-expanded. Empty when no file of the chain has it.
std::string rootAttribute(const std::string& file, const char* attribute);

/// The file of the chain whose root sets the attribute (the description itself first), so that a value
/// is blamed where it is written; `file` when none does.
std::string fileWithRootAttribute(const std::string& file, const char* attribute);

} // namespace templates
