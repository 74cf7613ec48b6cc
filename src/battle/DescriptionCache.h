// @file Parsed unit descriptions kept for the process: every bullet and creep of a type reads the same file.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace descriptions {

/// The parsed document of the description file at `fullPath`, or nullptr when it cannot be read or has no
/// root element. A file is read again when its size or modification time changed since it was parsed.
const pugi::xml_document* unit(const std::string& fullPath);

/// Forgets every parsed document.
void clear();

} // namespace descriptions
