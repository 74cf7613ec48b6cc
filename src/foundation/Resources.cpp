// @file Resource lookup over the engine's file utilities.
#include "foundation/Resources.h"

#include "engine/core/FileUtils.h"

std::string resourceFullPath(const std::string& name)
{
  return eng::FileUtils::getInstance().fullPathForFilename(name);
}

bool readFileText(const std::string& fullPath, std::string& out)
{
  bool found = false;
  out = eng::FileUtils::getInstance().getStringFromFile(fullPath, &found);
  return found;
}
