// @file The whole start-up sequence against a scratch resource folder, with the app's hooks.
#include "app/StartUp.h"

#include "campaign/CampaignData.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "foundation/Config.h"
#include "foundation/Macros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

// Runs the start-up sequence once in this process, with hooks that record their names instead of
// opening a window or menu. The results are then read from shared objects: the search paths, the
// macros, Config and the Director. Its resources are a scratch folder with the real lang folder
// and two small ini files.
TEST(StartUp, RunsInOrderWithTheConfiguredValues)
{
  // The content check's tests run in this process too, and leave their language and paths set.
  resetCampaignData();
  // The process id keeps test processes running side by side apart; the removal after it clears
  // what an earlier process with the same id left.
  const fs::path root = fs::temp_directory_path() / ("brassguard-startup-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "ini");
  fs::create_directories(root / "data");
  fs::copy(fs::path(BG_RESOURCES_DIR) / "lang", root / "lang", fs::copy_options::recursive);
  // The temporary stream closes at the end of the statement, so the file is complete before
  // start-up reads it.
  std::ofstream(root / "ini" / "config.xml")
      << "<config><useHeroRoom>no</useHeroRoom><speedRate>3</speedRate>"
         "<platforms><android><speedRate>4</speedRate></android></platforms>"
         "</config>";
  std::ofstream(root / "ini" / "sounds.xml")
      << "<sounds><sound_click value=\"##sound_dir##click##sound_ext##\"/></sounds>";

  std::vector<std::string> order;
  StartHooks& hooks = StartUp::hooks();
  hooks.createWindow = [&](const WindowRequest&) {
    order.push_back("window");
    return true;
  };
  hooks.registration = [&] { order.push_back("registration"); };
  hooks.linkPlugins = [&] { order.push_back("plugins"); };
  hooks.runSplash = [&] {
    order.push_back("splash");
    return false;
  };
  hooks.runMainMenu = [&] { order.push_back("menu"); };

  StartOptions options;
  options.resourceRoot = root.string();
  options.userDataDir = (root / "data").string();
  options.lang = "de";
  options.seed = 7;
  options.seedGiven = true;
  eng::Director::getInstance().setFrameSize(eng::Size(2048, 1536));
  const StartResult result = StartUp::applicationDidFinishLaunching(options);
  ASSERT_TRUE(result.ok) << result.error;

  EXPECT_EQ(order, (std::vector<std::string>{"window", "registration", "plugins", "menu"}))
      << "no splash/splash.xml: straight to the main menu";
  EXPECT_EQ(eng::FileUtils::getInstance().getSearchPaths(),
            (std::vector<std::string>{"rizuzovudu/de/", "rizuzovudu/", "de/", ""}));
  EXPECT_EQ(macros::get("USE_HEROROOM"), "no");
  EXPECT_EQ(macros::get("NOUSE_HEROROOM"), "yes");
  EXPECT_EQ(macros::get("speedRate"), "4") << "the platform override wins, and is copied into the macros";
  // The two macros expand around the plain word: "audio/sound/" + "click" + ".mp3".
  EXPECT_EQ(macros::get("sound_click"), "audio/sound/click.mp3");
  EXPECT_EQ(Config::shared().get("useFuel"), "yes") << "built-in defaults fill the gaps";
  // The design size takes the frame's 4:3 shape: 1136 * 1536 / 2048 = 852.
  const eng::Size design = eng::Director::getInstance().getDesignResolutionSize();
  EXPECT_FLOAT_EQ(design.width, 1136);
  EXPECT_FLOAT_EQ(design.height, 852);

  // The hooks hold references to the local order, so they must not outlive the test.
  StartUp::hooks() = StartHooks{};
  fs::remove_all(root);
}
