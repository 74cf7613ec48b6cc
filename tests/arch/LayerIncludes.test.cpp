// @file Fails when a source file includes a header of a higher layer, or SDL above the SDL backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bottom to top. A layer may include only itself and the layers its dependencies name.
const std::map<std::string, std::vector<std::string>>& allowed()
{
  // Each list is complete in itself: the lookup does not follow a dependency's own dependencies,
  // so "battle" has to name engine/core even though "progress" already does. A new layer needs its
  // own row, with itself in the list, and an entry in the row of each layer that may use it.
  static const std::map<std::string, std::vector<std::string>> table = {
      {"engine/core", {"engine/core"}},
      {"engine/sdl", {"engine/sdl", "engine/core"}},
      {"foundation", {"foundation", "engine/core"}},
      {"framework", {"framework", "foundation", "engine/core"}},
      {"progress", {"progress", "framework", "foundation", "engine/core"}},
      {"battle", {"battle", "progress", "framework", "foundation", "engine/core"}},
      {"platform", {"platform", "foundation", "engine/core"}},
      {"scene", {"scene", "platform", "battle", "progress", "framework", "foundation", "engine/core"}},
      {"campaign",
       {"campaign", "scene", "platform", "battle", "progress", "framework", "foundation", "engine/core"}},
      {"app",
       {"app", "campaign", "scene", "platform", "battle", "progress", "framework", "foundation", "engine/core",
        "engine/sdl"}},
  };
  return table;
}

// Names the layer of a path relative to src. Layers under engine/ take two parts, so
// "engine/core/Problems.h" gives "engine/core", while "scene/HudCommon.h" gives "scene".
std::string layerOf(const std::string& relative)
{
  if (relative.rfind("engine/", 0) == 0) {
    // The search starts at 7, just past "engine/". A file lying directly in engine/ has no second
    // slash, so its whole path is returned and matches no layer.
    auto slash = relative.find('/', 7);
    return relative.substr(0, slash);
  }
  return relative.substr(0, relative.find('/'));
}

} // namespace

TEST(Architecture, IncludesPointOnlyDownward)
{
  const fs::path src = fs::path(BG_SOURCE_DIR) / "src";
  // Accepts both quotes and angle brackets and captures the path between them. Only blanks may
  // precede the #, so an include behind // does not count.
  const std::regex includeLine(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
  std::vector<std::string> violations;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file())
      continue;
    const auto ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".hpp")
      continue;
    // generic_string gives forward slashes on every platform, which layerOf relies on.
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    const std::string layer = layerOf(rel);
    const auto found = allowed().find(layer);
    // A file directly in src ends up here too: without a slash, its own name is taken as the
    // layer.
    if (found == allowed().end()) {
      violations.push_back(rel + ": file outside every known layer");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, includeLine))
        continue;
      const std::string target = m[1];
      // Must come before the existence test below, which would skip an SDL header as third-party
      // because it does not lie under src.
      const bool isSdl = target.rfind("SDL", 0) == 0 || target.find("/SDL") != std::string::npos;
      if (isSdl && layer != "engine/sdl") {
        violations.push_back(rel + ":" + std::to_string(number) + ": SDL header above engine/sdl: " + target);
        continue;
      }
      if (!fs::exists(src / target))
        continue; // system or third-party header
      const std::string targetLayer = layerOf(target);
      const auto& ok = found->second;
      if (std::find(ok.begin(), ok.end(), targetLayer) == ok.end())
        violations.push_back(rel + ":" + std::to_string(number) + ": includes higher or sibling layer " + target);
    }
  }
  // Violations are gathered and shown together, so one run lists them all.
  std::string all;
  for (const auto& v : violations)
    all += v + "\n";
  EXPECT_TRUE(violations.empty()) << all;
}
