// @file What a battle shows, read from the real binary's headless frame: the health bars over hurt creeps.
#include "engine/sdl/SdlImageDecoder.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(BattleLooks, HurtCreepsCarryHealthBarsAfterTwentySeconds)
{
  const fs::path dir = testsupport::scratchFolder("brassguard-looks", "bars");
  const fs::path shot = dir / "shot.png";
  const auto r = testsupport::runShell(
      "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(BG_BINARY) + "' --userdata '" +
      (dir / "userdata").string() +
      "' --headless --battle 0 --autoplay --fixed-dt 0.0166667 --seed 7 --max-seconds 21 --screenshot-at 20"
      " --screenshot '" +
      shot.string() + "' 2>&1");
  ASSERT_EQ(r.status, 0) << r.output;
  eng::sdl::SdlImageDecoder decoder;
  eng::ImageData frame;
  ASSERT_TRUE(decoder.decodeFile(shot.string(), frame));
  // The bars are the only flat red (220, 0, 0) and green (0, 192, 0) on the battlefield.
  int red = 0, green = 0;
  for (std::size_t i = 0; i + 3 < frame.pixels.size(); i += 4) {
    const auto r8 = frame.pixels[i], g8 = frame.pixels[i + 1], b8 = frame.pixels[i + 2];
    red += r8 == 220 && g8 == 0 && b8 == 0;
    green += r8 == 0 && g8 == 192 && b8 == 0;
  }
  EXPECT_GT(red, 100) << "the lost health of the hurt creeps";
  EXPECT_GT(green, 20) << "the health they have left";
  fs::remove_all(dir);
}
