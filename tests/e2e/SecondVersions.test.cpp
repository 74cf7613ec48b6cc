// @file The test content set that switches the shop, the laboratory and the launch window to their second
// versions: its descriptions pass the content check through the real binary.
#include "support/GameRuns.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using testsupport::gameBinary;

TEST(SecondVersions, TheOverlayPassesTheContentCheck)
{
  const std::filesystem::path overlay =
      std::filesystem::path(BG_FIXTURES_DIR) / "content" / "second_versions";
  const auto dir = testsupport::scratchFolder("brassguard-e2e", "second-versions");
  const testsupport::ProcessRun run = testsupport::runShell(
      "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + gameBinary() + "' --userdata '" +
      (dir / "userdata").string() + "' --overlay '" + overlay.string() + "' --check-content 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
}

} // namespace
