// @file Tests of backend creation for each kind, shutdown, the writable folder and screenshots.
#include "engine/sdl/SdlBackend.h"

#include "SdlTestSupport.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlRenderDevice.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

using namespace sdltest;
using eng::sdl::BackendKind;

TEST(SdlBackend, EachKindBringsItsServices)
{
  // Set before createBackend, because SDL picks its drivers when a subsystem starts. The last 1
  // overwrites a value already in the environment.
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1); // a window and sound, but never on the developer's machine
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct Case {
    BackendKind kind;
    bool render;
  };
  for (const Case c :
       {Case{BackendKind::Window, true}, Case{BackendKind::Headless, true}, Case{BackendKind::Null, false}}) {
    SCOPED_TRACE(eng::sdl::toString(c.kind));
    std::string error;
    auto backend = eng::sdl::createBackend(c.kind, 320, 200, "Brassguard test", error);
    ASSERT_TRUE(backend) << error;
    const eng::Backend& s = backend->services();
    EXPECT_EQ(s.render != nullptr, c.render);
    // Every kind knows picture and text sizes, keeps time and answers sound calls.
    ASSERT_TRUE(s.images && s.text && s.audio && s.window);
    // Null answers with the requested size too, though it has no renderer.
    EXPECT_EQ(s.window->windowSize(), eng::Size(320, 200));
    if (s.render) {
      EXPECT_EQ(s.render->outputSize(), eng::Size(320, 200));
    }
    const double t0 = s.window->now();
    s.window->sleep(0.002);
    EXPECT_GT(s.window->now(), t0);
    // Only a window has sound by default; without a sound card it falls back to silence.
    if (c.kind != BackendKind::Window) {
      EXPECT_EQ(s.audio->playEffect("/nothing.wav", false, 0, 1), -1);
    }
    eng::InputEvent event;
    // The other kinds may have SDL events waiting, such as those of a window just opened, so an
    // empty queue is asked of Null only.
    if (c.kind == BackendKind::Null) {
      EXPECT_FALSE(s.window->pollEvent(event));
    }
    backend->shutdown();
    EXPECT_TRUE(backend->isShutDown());
  }
}

TEST(SdlBackend, BadFrameSizeGetsTheDesktopFrame)
{
  LogCapture log;
  std::string error;
  auto backend = eng::sdl::createBackend(BackendKind::Headless, 0, -5, "", error);
  ASSERT_TRUE(backend) << error;
  EXPECT_EQ(backend->services().render->outputSize(),
            eng::Size(eng::sdl::kDefaultFrameWidth, eng::sdl::kDefaultFrameHeight));
  // The text spells out the default size, so a change of kDefaultFrameWidth or kDefaultFrameHeight
  // must be made here too.
  EXPECT_EQ(log.count("1366x768"), 1);
}

TEST(SdlBackend, ServicesOutliveShutdownAndOtherBackendsKeepWorking)
{
  std::string error;
  auto first = eng::sdl::createBackend(BackendKind::Headless, 32, 32, "a", error);
  auto second = eng::sdl::createBackend(BackendKind::Headless, 32, 32, "b", error);
  ASSERT_TRUE(first && second) << error;
  // A copy, not a reference: its services are called after the shutdown and must notice it
  // themselves.
  const eng::Backend kept = first->services(); // as the Director would hold them
  const eng::TextureHandle t = kept.render->createTexture(solidImage(2, 2, {255, 255, 255, 255}));
  ASSERT_NE(t, 0u);
  first->shutdown();
  // A second shutdown must do nothing; in particular it must not give up SDL twice, as `second`
  // still uses it.
  first->shutdown();

  // Late calls on a shut-down backend do nothing and do not crash.
  kept.render->destroyTexture(t);
  EXPECT_EQ(kept.render->createTexture(solidImage(2, 2, {1, 1, 1, 1})), 0u);
  kept.render->clear({1, 2, 3, 4});
  kept.render->present();
  eng::ImageData out;
  EXPECT_FALSE(kept.render->readPixels(out));
  EXPECT_EQ(kept.audio->playEffect("x.wav", false, 0, 1), -1);

  // The other backend still has SDL.
  second->services().render->clear({10, 20, 30, 255});
  ASSERT_TRUE(second->services().render->readPixels(out));
  EXPECT_EQ(str(pixel(out, 5, 5)), str({10, 20, 30, 255}));
  eng::ImageData text;
  eng::TextStyle style;
  style.fontPath = kFont;
  EXPECT_TRUE(second->services().text->render(style, "ok", text));
}

TEST(SdlBackend, ScreenshotWritesTheFrameOpaque)
{
  ScratchDir dir;
  std::string error;
  auto backend = eng::sdl::createBackend(BackendKind::Headless, 40, 30, "shot", error);
  ASSERT_TRUE(backend) << error;
  auto& render = *backend->services().render;
  // Alpha 0 on purpose: the saved file must still have 255 there, which the pixel at (2, 2)
  // checks.
  render.clear({0, 0, 0, 0});
  // A square from (10, 10) to (20, 20): (15, 15) lies inside it and (2, 2) outside.
  const auto v = rectVertices(10, 10, 10, 10, {200, 100, 50, 255});
  // Handle 0 draws without a texture, and with blending off the vertex colour is written as it is,
  // so exact values can be compared.
  render.drawTriangles(0, eng::BlendFunc::disable(), v.data(), 4, kRectIndices, 6);
  ASSERT_TRUE(eng::sdl::saveScreenshot(backend->services(), dir.file("shot.png")));

  eng::ImageData shot;
  ASSERT_TRUE(eng::sdl::SdlImageDecoder().decodeFile(dir.file("shot.png"), shot));
  ASSERT_EQ(shot.width, 40);
  ASSERT_EQ(shot.height, 30);
  EXPECT_EQ(str(pixel(shot, 15, 15)), str({200, 100, 50, 255}));
  EXPECT_EQ(str(pixel(shot, 2, 2)), str({0, 0, 0, 255}));

  auto null = eng::sdl::createBackend(BackendKind::Null, 40, 30, "shot", error);
  // Starts after the Null backend is made, so the one line counted is saveScreenshot's own:
  // without a renderer there is no frame to save.
  LogCapture log;
  EXPECT_FALSE(eng::sdl::saveScreenshot(null->services(), dir.file("none.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.png")));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(SdlBackend, WritableFolderTreatsAnEmptyXdgDataHomeAsUnset)
{
  ScratchDir dir;
  // setenv may make these pointers invalid, so the values are copied first. Afterwards the
  // pointers only tell whether the variable was set.
  const char* oldHome = std::getenv("HOME");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedHome = oldHome ? oldHome : "", savedXdg = oldXdg ? oldXdg : "";
  // writablePath creates the folder it names, so the fallback under HOME has to point into the
  // scratch folder.
  setenv("HOME", dir.path().c_str(), 1);

  const std::string dataDir = (dir.path() / "data").string();
  struct Case {
    std::optional<std::string> xdg; // nullopt: unset
    std::string expected;
  };
  // The first two expect the same folder, as an empty value is not taken as a path; the second
  // call also finds that folder already there. A real value takes the place of `.local/share`
  // under HOME.
  const Case cases[] = {
      {"", dir.file(".local/share/brassguard/")},
      {std::nullopt, dir.file(".local/share/brassguard/")},
      {dataDir, dir.file("data/brassguard/")},
  };
  for (const auto& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    const std::string path = eng::sdl::writablePath();
    EXPECT_EQ(path, c.expected) << c.xdg.value_or("(unset)");
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
  }

  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  // The environment belongs to the whole process, so later tests would see what is left here. A
  // variable that was unset is removed again, not set to an empty string. The checks above are
  // EXPECTs, so a failed one still reaches this.
  if (oldXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST(SdlBackend, WritableFolderMovesAStoreOutOfTheOldNestedFolderOnce)
{
  namespace fs = std::filesystem;
  ScratchDir dir;
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  // With data home D, the files lie in D/brassguard/brassguard and belong in D/brassguard.
  const fs::path nested = dir.path() / "brassguard" / "brassguard";
  fs::create_directories(nested);
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  write(nested / "xmlfile_pugi.xml", "old progress");
  write(nested / "xmlfile_pugi.xml.bak", "old backup");

  // This call does the move as well as naming the folder; the checks below rest on it.
  const std::string path = eng::sdl::writablePath();
  EXPECT_EQ(path, dir.file("brassguard/"));
  EXPECT_EQ(read(fs::path(path) / "xmlfile_pugi.xml"), "old progress");
  EXPECT_EQ(read(fs::path(path) / "xmlfile_pugi.xml.bak"), "old backup");
  EXPECT_FALSE(fs::exists(nested)) << "the emptied old folder goes";

  // A later leftover never overwrites the progress already in the new place.
  fs::create_directories(nested);
  // Now both places hold the file. The new one wins, and the old one stays where it is.
  write(nested / "xmlfile_pugi.xml", "stale");
  write(fs::path(path) / "xmlfile_pugi.xml", "current");
  eng::sdl::writablePath();
  EXPECT_EQ(read(fs::path(path) / "xmlfile_pugi.xml"), "current");
  EXPECT_EQ(read(nested / "xmlfile_pugi.xml"), "stale") << "kept, not lost";

  if (oldXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST(SdlBackend, WindowPumpsSdlEventsAndHeadlessOnlyPassesQuit)
{
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto window = eng::sdl::createBackend(BackendKind::Window, 320, 200, "pump", error);
  ASSERT_TRUE(window) << error;
  auto& pump = *window->services().window;
  eng::InputEvent event;
  // Emptied first, or the window's opening events would end up in `kinds`, which is compared as a
  // whole.
  while (pump.pollEvent(event)) {
  } // whatever the window said about itself on opening

  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 30;
  down.button.y = 40;
  // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
  // number on failure.
  ASSERT_EQ(SDL_PushEvent(&down), 1);
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&escape), 1);

  std::vector<eng::InputEvent::Kind> kinds;
  while (pump.pollEvent(event)) {
    kinds.push_back(event.kind);
    if (event.kind == eng::InputEvent::Kind::TouchBegan) {
      EXPECT_EQ(event.touchId, 0);
      EXPECT_EQ(event.position, eng::Vec2(30, 40)); // the dummy display has one pixel per point
    }
  }
  EXPECT_EQ(kinds, (std::vector{eng::InputEvent::Kind::TouchBegan, eng::InputEvent::Kind::Back}));
  window->shutdown();

  auto headless = eng::sdl::createBackend(BackendKind::Headless, 32, 32, "pump", error);
  ASSERT_TRUE(headless) << error;
  // The press goes in ahead of the quit, so getting Quit from the first poll shows that the
  // headless pump drops the press; the false after it shows that nothing was kept for later.
  ASSERT_EQ(SDL_PushEvent(&down), 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  ASSERT_TRUE(headless->services().window->pollEvent(event));
  EXPECT_EQ(event.kind, eng::InputEvent::Kind::Quit);
  EXPECT_FALSE(headless->services().window->pollEvent(event));
}
