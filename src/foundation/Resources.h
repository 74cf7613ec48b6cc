// @file Resource lookup for the foundation: full paths through the engine's search paths, file reads.
#pragma once

#include <string>

/// The full path of a resource name through the search paths; empty when it does not exist.
std::string resourceFullPath(const std::string& name);
/// Reads a whole file given by full path; false when it cannot be read.
bool readFileText(const std::string& fullPath, std::string& out);
