// @file Reading an XML resource by its resource name, with the log line that names the file.
#pragma once

#include <pugixml.hpp>

#include <string>

/// Resolves `name` through the resource search paths and parses it; false (logged once, naming the
/// file and what went wrong) when it is missing or does not parse. The document is empty then.
bool loadXmlResource(const std::string& name, pugi::xml_document& doc);
