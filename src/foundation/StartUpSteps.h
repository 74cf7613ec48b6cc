// @file The parts of start-up that need nothing above the foundation: search paths, configuration
// defaults and the macros made from the configuration and "ini/sounds.xml".
#pragma once

#include <string>
#include <utility>
#include <vector>

class Config;

namespace startup {

inline constexpr const char* kSoundsFile = "ini/sounds.xml";

/// folder/language, folder, language, "" (the resource root), in that order.
std::vector<std::string> searchPathsFor(const std::string& folder, const std::string& language);
/// Creates the language against the bare resource root (its list lives there), then hands the
/// search paths for `folder` and the language to the engine. Returns the language identifier.
std::string configureSearchPaths(const std::string& folder);

/// The built-in defaults, in the order they are stored; "hideMoreButton" depends on the market.
std::vector<std::pair<std::string, std::string>> configDefaults(const std::string& marketId);
/// Stores every default the configuration does not set.
void applyConfigDefaults(Config& config, const std::string& marketId);
/// Every configuration entry becomes a macro of the same name.
void copyConfigToMacros(const Config& config);
/// The fixed sound macros, then the aliases of "ini/sounds.xml" (each child: key = "name" or the
/// element name, value = "value" or the text, macro-expanded), then the platform macros.
void loadSoundMacros(const Config& config);

} // namespace startup
