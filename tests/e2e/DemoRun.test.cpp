// @file `make run` without a display: the demo battle plays on a scratch progress folder and never writes
// into the player's own.
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(DemoRun, WithoutADisplayThePlayersProgressIsLeftAlone)
{
  const fs::path dir = testsupport::scratchFolder("brassguard-demo", "run");
  fs::create_directories(dir / "tmp");
  const std::string script = std::string(BG_SOURCE_DIR) + "/scripts/run.sh";
  // HOME and XDG_DATA_HOME point where the player's progress would be; the demo must leave them empty.
  const auto run = testsupport::runShell(
      "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + dir.string() + "' XDG_DATA_HOME='" + (dir / "data").string() +
      "' TMPDIR='" + (dir / "tmp").string() + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bash '" + script +
      "' '" + BG_BINARY + "' 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("progress goes to " + (dir / "tmp").string()), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir / "data" / "brassguard" / "xmlfile_pugi.xml"));
  EXPECT_FALSE(fs::exists(dir / ".local"));
  bool scratchStore = false;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "tmp"))
    scratchStore = scratchStore || entry.path().filename() == "xmlfile_pugi.xml";
  EXPECT_TRUE(scratchStore) << "the demo's result went to its scratch folder";
  fs::remove_all(dir);
}
