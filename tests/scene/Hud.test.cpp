// @file The battle HUD's rules: the wave counter format, the early-start bonus, the wave icon's clock,
// its place at the screen border and the hero health ring.
#include "SceneFixture.h"

#include "scene/HeroIcon.h"
#include "scene/ScoresNode.h"
#include "scene/WaveIcon.h"

#include <cmath>
#include <limits>

TEST(WavesFormat, FillsOnlyTwoNumbersAndCopiesTheRest)
{
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%d/%d", "3/8"}, {"Wave %d of %d", "Wave 3 of 8"},
      {"%d%%", "3%"},   {"%s %n %d %d %d", "%s %n 3 8 %d"}, // conversions we never fill are text, not reads
      {"%", "%"},       {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatWaves(c.format, 3, 8), c.expected) << "format " << c.format;
}

TEST(WaveBonus, PaysTheWholeAtFirstSightAndNothingAtTheEnd)
{
  struct Case {
    float elapsed, duration;
    int expected;
  } cases[] = {
      {0, 30, 40},    // at the moment the icon shows
      {15, 30, 20},   // half way
      {29.9f, 30, 0}, // truncated, not rounded
      {30, 30, 0},    // end of the countdown
      {45, 30, 0},    // past it
      {-1, 30, 40},   // before it (clamped)
      {0, 0.001f, 0}, // no countdown to speak of
      {0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameGS::waveBonus(40, c.elapsed, c.duration), c.expected)
        << "elapsed " << c.elapsed << " of " << c.duration;
}

TEST(WaveIconPlace, StaysInsideTheBorderMargins)
{
  const eng::Size screen{1024, 768};
  EXPECT_EQ(WaveIcon::clampToScreen({-30, 560}, screen), (eng::Vec2{150, 560}));
  EXPECT_EQ(WaveIcon::clampToScreen({2000, -50}, screen), (eng::Vec2{874, 120}));
  EXPECT_EQ(WaveIcon::clampToScreen({500, 400}, screen), (eng::Vec2{500, 400}));
  // A screen smaller than the margins keeps the icon in its middle instead of failing.
  EXPECT_EQ(WaveIcon::clampToScreen({0, 0}, {200, 100}), (eng::Vec2{100, 50}));
}

TEST(HeroIconRing, NeverLeavesZeroToHundred)
{
  EXPECT_FLOAT_EQ(HeroIcon::healthPercent(50, 200), 25);
  EXPECT_FLOAT_EQ(HeroIcon::healthPercent(50, 0), 0) << "no maximum: no division";
  EXPECT_FLOAT_EQ(HeroIcon::healthPercent(300, 200), 100);
  EXPECT_FLOAT_EQ(HeroIcon::healthPercent(-5, 200), 0);
  EXPECT_FLOAT_EQ(HeroIcon::healthPercent(std::numeric_limits<float>::quiet_NaN(), 200), 0);
}

class WaveIconTest : public SceneTest {
protected:
  struct Calls {
    int count = 0;
    float elapsed = -1, delay = -1;
  };
  eng::IntrusivePtr<WaveIcon> makeIcon(float delay, float cooldown, Calls& calls)
  {
    auto icon = WaveIcon::create(
        {500, 400}, delay, cooldown,
        [&calls](WaveIcon*, float e, float d) {
          ++calls.count;
          calls.elapsed = e;
          calls.delay = d;
        },
        UnitLayer::earth);
    auto scene = eng::Scene::create();
    scene->addChild(icon);
    eng::Director::getInstance().runWithScene(scene);
    eng::Director::getInstance().applyPendingScenes();
    return icon;
  }
};

TEST_F(WaveIconTest, FirstWaveShowsAtOnceAndWaitsForATap)
{
  Calls calls;
  auto icon = makeIcon(0, 20, calls);
  steps(2);
  EXPECT_TRUE(icon->isVisible()) << "the clock runs while hidden, so a delay of 0 shows on the next frame";
  seconds(100);
  EXPECT_EQ(calls.count, 0) << "a first wave never starts by itself";
  icon->on_click(nullptr);
  icon->on_click(nullptr);
  EXPECT_EQ(calls.count, 1) << "a second tap in the same frame starts nothing more";
}

TEST_F(WaveIconTest, HiddenForTheCooldownThenCountsDownAndFires)
{
  Calls calls;
  auto icon = makeIcon(30, 20, calls);
  seconds(19.5f);
  EXPECT_FALSE(icon->isVisible());
  seconds(1);
  EXPECT_TRUE(icon->isVisible());
  seconds(28);
  EXPECT_EQ(calls.count, 0);
  seconds(2.5f);
  ASSERT_EQ(calls.count, 1);
  EXPECT_NEAR(calls.elapsed, 30, 0.1) << "reported from the moment the icon appeared";
  EXPECT_FLOAT_EQ(calls.delay, 30);
}

TEST_F(WaveIconTest, EndOfTheRunningWaveShowsTheIconAtOnce)
{
  Calls calls;
  auto icon = makeIcon(30, 20, calls);
  seconds(2);
  icon->setActive(true);
  steps(1);
  EXPECT_TRUE(icon->isVisible());
  icon->on_click(nullptr);
  EXPECT_LT(calls.elapsed, 0.1f) << "a tap right after showing earns the whole bonus";
}
