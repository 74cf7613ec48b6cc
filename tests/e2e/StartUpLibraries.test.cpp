// @file Which of SDL's companion libraries (pictures, text, sound) a run of the real binary opens: each
// comes in when first needed, so a run that draws nothing never pays for the codecs, and a run that needs
// one still works with it, or goes on without it when it is broken.
#include "support/GameRuns.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kImage = "libSDL2_image-2.0.so.0";
constexpr const char* kText = "libSDL2_ttf-2.0.so.0";
constexpr const char* kMixer = "libSDL2_mixer-2.0.so.0";
constexpr const char* kSdl = "libSDL2-2.0.so.0";

// The dynamic loader names every object it maps on a "file=" line.
bool opened(const std::string& loaderLog, const char* library)
{
  return loaderLog.find(std::string("file=") + library) != std::string::npos;
}

// Sanitized builds link the companions at exec (see CMakeLists.txt): there is nothing lazy to check.
#ifdef BG_COMPANIONS_LINKED
#define BG_SKIP_WHEN_LINKED() GTEST_SKIP() << "this build links SDL's companion libraries at exec"
#else
#define BG_SKIP_WHEN_LINKED() (void)0
#endif

testsupport::ProcessRun runGame(const std::string& env, const fs::path& dir, const std::string& args)
{
  return testsupport::runShell(env + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                               testsupport::gameBinary() + "' --userdata '" + (dir / "userdata").string() +
                               "' " + args + " 2>&1");
}

} // namespace

TEST(StartUpLibraries, EachCompanionLibraryIsOpenedOnlyByARunThatNeedsIt)
{
  BG_SKIP_WHEN_LINKED();
  const fs::path dir = testsupport::scratchFolder("brassguard-libs", "needs");
  const std::string shot = (dir / "shot.png").string();
  struct Case {
    const char* what;
    std::string args;
    bool image, text, mixer, sdl;
  };
  // SDL2 itself comes in with the text library (which needs it) or the first call into it.
  const Case cases[] = {
      {"version", "--version", false, false, false, false},
      {"battle without drawing",
       "--null-video --battle 0 --autoplay --fixed-dt 0.0166667 --seed 7 --frames 30", false, true, false,
       true},
      {"headless battle with a screenshot",
       "--headless --battle 0 --fixed-dt 0.0166667 --seed 7 --frames 3 --screenshot '" + shot + "'", true,
       true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = runGame("LD_DEBUG=files", dir, c.args);
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
    EXPECT_EQ(opened(run.output, kImage), c.image);
    EXPECT_EQ(opened(run.output, kText), c.text);
    EXPECT_EQ(opened(run.output, kMixer), c.mixer);
    EXPECT_EQ(opened(run.output, kSdl), c.sdl);
  }
  // What the lazily opened picture library wrote is a real picture.
  ASSERT_TRUE(fs::exists(shot));
  const std::string png = testsupport::readFile(shot);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(StartUpLibraries, ABrokenCompanionLibraryIsNamedAndTheRunGoesOnWithoutIt)
{
  BG_SKIP_WHEN_LINKED();
  const fs::path dir = testsupport::scratchFolder("brassguard-libs", "broken");
  const fs::path libs = dir / "libs";
  fs::create_directories(libs);
  // Found before the system's copies, and not a library at all.
  for (const char* library : {kImage, kText})
    std::ofstream(libs / library) << "not a shared object\n";
  const auto run = runGame("LD_LIBRARY_PATH='" + libs.string() + "'", dir,
                           "--null-video --battle 0 --autoplay --fixed-dt 0.0166667 --seed 7 --frames 30 "
                           "--report /dev/stdout");
  EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find(std::string("cannot open ") + kText), std::string::npos)
      << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find("\"frames\": 30"), std::string::npos) << run.output.substr(0, 4000);

  // A screenshot needs the picture library: without it the run says so and fails, it does not crash.
  const auto shot = runGame("LD_LIBRARY_PATH='" + libs.string() + "'", dir,
                            "--headless --battle 0 --fixed-dt 0.0166667 --seed 7 --frames 3 --screenshot '" +
                                (dir / "shot.png").string() + "'");
  EXPECT_GE(shot.status, 0) << "killed by a signal\n" << shot.output.substr(0, 4000);
  EXPECT_NE(shot.output.find(std::string("cannot open ") + kImage), std::string::npos)
      << shot.output.substr(0, 4000);
  EXPECT_FALSE(fs::exists(dir / "shot.png"));
}

// Without SDL2 the version is still told; a run that needs SDL says which library it could not open and
// ends with the fatal exit status, never a crash (the loader used to refuse the whole program at exec).
TEST(StartUpLibraries, ABrokenSdlLibraryStopsOnlyTheRunsThatNeedIt)
{
  BG_SKIP_WHEN_LINKED();
  const fs::path dir = testsupport::scratchFolder("brassguard-libs", "broken-sdl");
  const fs::path libs = dir / "libs";
  fs::create_directories(libs);
  std::ofstream(libs / kSdl) << "not a shared object\n";
  const std::string env = "LD_LIBRARY_PATH='" + libs.string() + "'";

  const auto version = runGame(env, dir, "--version");
  EXPECT_EQ(version.status, 0) << version.output.substr(0, 4000);
  EXPECT_NE(version.output.find("brassguard "), std::string::npos) << version.output.substr(0, 4000);

  const auto shot = runGame(env, dir,
                            "--headless --battle 0 --fixed-dt 0.0166667 --seed 7 --frames 3 --screenshot '" +
                                (dir / "shot.png").string() + "'");
  EXPECT_EQ(shot.status, 1) << shot.output.substr(0, 4000);
  EXPECT_NE(shot.output.find(std::string("cannot open ") + kSdl), std::string::npos)
      << shot.output.substr(0, 4000);
  EXPECT_FALSE(fs::exists(dir / "shot.png"));
}
