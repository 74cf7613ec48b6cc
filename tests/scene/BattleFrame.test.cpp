// @file The battle drawn by the headless renderer with the build menu open on a chosen tower: the range
// circle is on the ground around the place, and the frame looks like the stored one (coarsely).
// BG_UPDATE_EXPECTED=1 stores the frame anew after an intended change of the look.
#include "SceneFixture.h"

#include "battle/TowerPlace.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "battle/Unit.h"
#include "scene/TowerMenus.h"
#include "scene/WaveIcon.h"

#include <cmath>
#include <cstdlib>

namespace {

const std::filesystem::path kStored = std::filesystem::path(BG_FIXTURES_DIR) / "scene" / "buildmenu_open.png";

class BattleFrameTest : public SceneTest {
protected:
  // This static function hides the base suite's one, so the base setup has to be called by hand,
  // and it comes first.
  static void SetUpTestSuite()
  {
    SceneTest::SetUpTestSuite();
    // A function-local static is built once and lives until the process ends. The Director is
    // handed only what services() returns, so the backend itself has to outlive this function.
    static std::unique_ptr<eng::sdl::SdlBackend> headless = [] {
      std::string error;
      return eng::sdl::createBackend(eng::sdl::BackendKind::Headless, 1024, 768, "frames", error);
    }();
    ASSERT_TRUE(headless);
    eng::Director::getInstance().setBackend(headless->services());
  }
  static eng::ImageData frame()
  {
    // readPixels takes what the render holds, so the scene is drawn first. No game time passes
    // here: two calls in a row show the same moment of the battle.
    eng::Director::getInstance().drawScene();
    eng::ImageData out;
    eng::Director::getInstance().getBackend().render->readPixels(out);
    return out;
  }
};

TEST_F(BattleFrameTest, BuildMenuWithTheRangeCircleLooksLikeTheStoredFrame)
{
  // A player who said no to the hints: the frame shows the battle alone.
  UserData::shared().write_string("usetutorial", "no");
  GameGS* screen = startBattle(0);
  untilPlayable(screen);
  ScoreCounter::shared().setMoney(Counter::gears, 5000, false);
  TowerPlace* place = screen->getTowerPlaces().front().get();
  tap(onScreen(place));
  MenuCreateTower* build = screen->getMenuCreateTower();
  ASSERT_TRUE(build->isOpen());
  seconds(0.3f);
  // Taken with the menu already open and settled, so that the later difference comes from choosing
  // a tower and not from the menu appearing.
  const eng::ImageData before = frame();
  const std::string name = build->towerNames().front();
  tap(onScreen(build->getChildByName(name)));
  seconds(0.3f);
  ASSERT_TRUE(TowerMenuBase::rangeIsShown());
  const eng::ImageData after = frame();
  // One pixel index, computed from the width of the second frame, is used on both frames below.
  ASSERT_EQ(after.width, before.width);
  ASSERT_GT(after.width, 0);

  // Points on the circle's rim (squashed like the ranges) change colour when it shows.
  eng::Node* circle = TowerMenuBase::rangeCircle();
  // Half the scaled size is the radius, taken apart for x and y because the circle is squashed.
  // The factor 0.97 puts the probes just inside the rim, where a rounding error cannot push them
  // off the circle.
  const float rx = circle->getContentSize().width * circle->getScaleX() / 2 * 0.97f;
  const float ry = circle->getContentSize().height * circle->getScaleY() / 2 * 0.97f;
  int changed = 0, probed = 0;
  for (int k = 0; k < 72; ++k) {
    // Each step is pi/36, that is 5 degrees, so 72 steps make one full turn without probing a
    // point twice.
    const double a = k * 3.14159265358979 / 36;
    const eng::Vec2 map = place->getPosition() + eng::Vec2{rx * static_cast<float>(std::cos(a)),
                                                           ry * static_cast<float>(std::sin(a))};
    const eng::Vec2 p = screen->getObjectsLayer()->convertToWorldSpace(map);
    // World y grows upwards and the pixel rows are read from the top, so y is turned over: in a
    // frame 768 high, world y 0 is row 767.
    const int x = static_cast<int>(p.x), y = after.height - 1 - static_cast<int>(p.y);
    // Points off the screen are left out of both counts, so a place near the edge does not fail
    // the test.
    if (x < 0 || y < 0 || x >= after.width || y >= after.height)
      continue;
    ++probed;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width) +
                           static_cast<std::size_t>(x)) * 4;
    int d = 0;
    for (int c = 0; c < 3; ++c)
      d += std::abs(int(after.pixels[i + c]) - int(before.pixels[i + c]));
    // The three channel differences are added up: 8 in each gives 24 and does not count, 9 in each
    // gives 27 and does.
    changed += d > 24;
  }
  // Without this floor a circle almost wholly off the screen would prove little. With 21 probes,
  // at least 11 must have changed.
  ASSERT_GT(probed, 20);
  EXPECT_GT(changed, probed / 2) << "the range circle is drawn round the place";

  eng::sdl::SdlImageDecoder codec;
  // Storing comes before reading, so an update run compares the frame with the file it has just
  // written.
  if (std::getenv("BG_UPDATE_EXPECTED"))
    codec.writePng(kStored.string(), after);
  eng::ImageData stored;
  ASSERT_TRUE(codec.decodeFile(kStored.string(), stored)) << kStored;
  ASSERT_EQ(stored.width, after.width);
  ASSERT_EQ(stored.height, after.height);
  // Coarse: 16x12 blocks of average colour.
  constexpr int kCols = 16, kRows = 12;
  int bad = 0;
  for (int by = 0; by < kRows; ++by)
    for (int bx = 0; bx < kCols; ++bx) {
      double d = 0;
      int n = 0;
      // At 1024x768 a block is 64x64 pixels, and every second row and column gives 1024 samples.
      // Differences are summed pixel by pixel, so a brighter and a darker spot in one block do not
      // cancel out.
      for (int y = by * after.height / kRows; y < (by + 1) * after.height / kRows; y += 2)
        for (int x = bx * after.width / kCols; x < (bx + 1) * after.width / kCols; x += 2, ++n) {
          const std::size_t i =
              (static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width) + static_cast<std::size_t>(x)) *
              4;
          for (int c = 0; c < 3; ++c)
            d += std::abs(int(after.pixels[i + c]) - int(stored.pixels[i + c]));
        }
      // The sum is divided by samples and channels, so 30 is a mean difference per channel. Of the
      // 192 blocks, 8 may exceed it; max keeps an empty block from dividing by zero.
      bad += d / (3.0 * std::max(1, n)) > 30;
    }
  EXPECT_LE(bad, 8) << "the frame differs from " << kStored;
}

} // namespace

namespace {

TEST_F(BattleFrameTest, AHurtCreepCarriesItsHealthBarInTheDrawnFrame)
{
  GameGS* screen = startBattle(0);
  untilPlayable(screen);
  for (int i = 0; i < 600 && !screen->isFirstWaveStarted(); ++i) {
    if (!screen->getWaveIcons().empty() && screen->getWaveIcons().front()->isVisible())
      screen->getWaveIcons().front()->on_click(nullptr);
    steps(1);
  }
  Unit* creep = nullptr;
  // Waits at most 1800 steps for a creep more than 40 units in from the left edge of the screen,
  // so that its bar is not cut off there. The inner loop does not stop at a match, so the last
  // fitting unit is taken.
  for (int i = 0; i < 60 * 30 && !creep; ++i) {
    steps(1);
    for (const auto& u : screen->getGameBoard().getUnits())
      if (u->getType() == UnitType::creep && screen->getObjectsLayer()->convertToWorldSpace(u->getPosition()).x > 40)
        creep = u.get();
  }
  ASSERT_NE(creep, nullptr);
  // Only exact colours count, so a blended or scaled edge pixel of the bar is missed; the
  // thresholds below leave room for that.
  auto count = [](const eng::ImageData& f, eng::Color3B c) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < f.pixels.size(); i += 4)
      n += f.pixels[i] == c.r && f.pixels[i + 1] == c.g && f.pixels[i + 2] == c.b;
    return n;
  };
  const eng::Color3B red{220, 0, 0}, green{0, 192, 0};
  const eng::ImageData whole = frame();
  EXPECT_EQ(count(whole, red), 0) << "nobody is hurt yet: no bars";
  // No step runs between the two frames, so the creep stands still and only its health differs.
  creep->setCurrentHealth(creep->getHealth() * 0.4f);
  const eng::ImageData hurt = frame();
  // 30 x 4 units, 40 % of it green, on a map drawn at its own size or larger.
  EXPECT_GE(count(hurt, red), 60);
  // Of the 120 pixels at the map's own size, 48 are green and 72 red, a little above the limits of
  // 40 and 60.
  EXPECT_GE(count(hurt, green), 40);
}

} // namespace
