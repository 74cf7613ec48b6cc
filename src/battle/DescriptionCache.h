// @file Parsed unit descriptions kept for the process: every bullet and creep of a type reads the same file.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace descriptions {

/// The parsed document of the description file at `fullPath`, or nullptr when it cannot be read or has no
/// root element. A file is read again when its size or modification time changed since it was parsed;
/// during a battle (see beginBattle) each file is looked at on disk once only.
const pugi::xml_document* unit(const std::string& fullPath);
/// As above; `serial` gets a number that names this parse of the file alone (never given to another parse,
/// of any file), 0 with no document.
const pugi::xml_document* unit(const std::string& fullPath, std::uint64_t& serial);

/// The battle being played (each beginBattle gives a new number), 0 outside a battle.
unsigned long long battle();

/// From now on until endBattle (or the next beginBattle), each file is looked at on disk at its first
/// look-up only: a description edited during a battle takes effect from the next battle.
void beginBattle();
/// Every look-up looks at the file again, as outside a battle.
void endBattle();

/// Forgets every parsed document.
void clear();

} // namespace descriptions
