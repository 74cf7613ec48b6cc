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
      "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + dir.string() + "' XDG_DATA_HOME='" +
      (dir / "data").string() + "' TMPDIR='" + (dir / "tmp").string() +
      "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bash '" + script + "' '" + BG_BINARY + "' 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("progress goes to " + (dir / "tmp").string()), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir / "data" / "brassguard" / "xmlfile_pugi.xml"));
  EXPECT_FALSE(fs::exists(dir / ".local"));
  // The demo's result went to its scratch folder, which is gone once the demo ends.
  EXPECT_NE(run.output.find("progress store: " + (dir / "tmp").string()), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "the scratch folder is removed";
  fs::remove_all(dir);
}
