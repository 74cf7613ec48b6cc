// @file What the end-to-end tests share: the game binary they run, their scripts, reading a file whole.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

/// The scripts the end-to-end tests play.
inline const std::filesystem::path kE2eScripts =
    std::filesystem::path(BG_SOURCE_DIR) / "tests" / "e2e" / "scripts";

/// The binary under test: BG_E2E_BINARY when set (an installed or another build), else this build's.
inline std::string gameBinary()
{
  const char* other = std::getenv("BG_E2E_BINARY");
  return other && *other ? other : BG_BINARY;
}

/// The whole file, empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace testsupport
