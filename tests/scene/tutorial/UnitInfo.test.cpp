// @file The new-enemy icon and its page on the battle screen, and the note about a gift waiting in the shop.
#include "../SceneFixture.h"

#include "framework/ScreenOpeners.h"
#include "scene/WaveIcon.h"
#include "scene/tutorial/GiftsLayer.h"
#include "scene/tutorial/UnitInfo.h"

#include <algorithm>
#include <vector>

// Drives a real battle scene and checks it from the outside: the children named "unitinfo" on the
// screen's interface, the marks kept in UserData, and the depth of the scene's layer stack. A
// stack of one is the battle alone, and two means a page or note lies over it. Each test starts a
// battle and waits until it is playable before asking for icons or clicking a wave. Taps go
// through screen coordinates, so buttons are reached as a player would reach them.
class UnitInfoTest : public SceneTest {
protected:
  GameGS* screen = nullptr;
  void SetUp() override
  {
    SceneTest::SetUp();
    // Stack sizes are compared exactly below, so a tutorial layer opening by itself would upset
    // the counts.
    UserData::shared().write_string("usetutorial", "no");
  }
  static SmartScene* scene()
  {
    // Gives null when the running scene is of another class.
    return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  }
  static int icons(GameGS* screen)
  {
    int n = 0;
    for (const auto& child : screen->getInterface()->getChildren())
      n += child->getName() == "unitinfo";
    return n;
  }
};

TEST_F(UnitInfoTest, ANewCreepKindShowsItsIconOnceAndTheIconOpensItsPage)
{
  screen = startBattle(0);
  untilPlayable(screen);
  // An unknown kind must leave no mark, because the mark is what stops a second request for the
  // same kind.
  screen->showUnitInfo("nosuchcreep");
  EXPECT_EQ(icons(screen), 0);
  EXPECT_EQ(UserData::shared().get_string("showunitinfo_nosuchcreep"), "") << "not built, not marked";

  screen->showUnitInfo("runner");
  ASSERT_EQ(icons(screen), 1);
  EXPECT_EQ(UserData::shared().get_string("showunitinfo_runner"), "yes");
  screen->showUnitInfo("runner");
  EXPECT_EQ(icons(screen), 1) << "once per creep kind";

  auto* icon = dynamic_cast<UnitInfo*>(screen->getInterface()->getChildByName("unitinfo"));
  ASSERT_NE(icon, nullptr);
  tap(onScreen(icon->getChildByName("button")));
  EXPECT_EQ(icons(screen), 0) << "the icon goes once tapped";
  ASSERT_EQ(scene()->getStack().size(), 2u) << "the page blocks the battle";
  // This point hits no particular button; a tap there is enough to close the page.
  tap({500, 300});
  EXPECT_EQ(scene()->getStack().size(), 1u) << "a tap closes the page";
}

TEST_F(UnitInfoTest, IconsTakeFreePlacesClearOfTheBottomButtons)
{
  screen = startBattle(0);
  untilPlayable(screen);
  const auto places = [&] {
    std::vector<eng::Vec2> out;
    for (const auto& child : screen->getInterface()->getChildren())
      if (child->getName() == "unitinfo")
        out.push_back(child->getPosition());
    return out;
  };
  const auto apart = [](const std::vector<eng::Vec2>& at) {
    // Compares each pair once; centres closer than 45 units count as overlapping.
    for (std::size_t i = 0; i < at.size(); ++i)
      for (std::size_t j = i + 1; j < at.size(); ++j)
        if (at[i].distance(at[j]) < 45.f)
          return false;
    return true;
  };
  for (const char* creep :
       {"runner", "trooper", "brute", "salamander", "icebreaker", "medic", "shieldbearer"})
    screen->showUnitInfo(creep);
  std::vector<eng::Vec2> at = places();
  ASSERT_EQ(at.size(), 7u);
  EXPECT_TRUE(apart(at)) << "seven icons, seven places";
  const float lowest = std::min_element(at.begin(), at.end(), [](auto a, auto b) { return a.y < b.y; })->y;
  // Rows are 90 apart, so a fifth icon may sit 360 below the first, while a sixth in the same
  // column, at 450, would fail; the 0.5 absorbs rounding.
  EXPECT_GE(lowest, at.front().y - 4 * 90.f - 0.5f) << "five to a column, above the squad button";

  // The first icon tapped: the next new kind takes its place instead of landing on another icon.
  auto* firstIcon = dynamic_cast<UnitInfo*>(screen->getInterface()->getChildByName("unitinfo"));
  ASSERT_NE(firstIcon, nullptr);
  // Copied before the tap, since the icon is removed by it and the pointer must not be used
  // afterwards.
  const eng::Vec2 freed = firstIcon->getPosition();
  tap(onScreen(firstIcon->getChildByName("button")));
  tap({500, 300}); // the page it opened
  screen->showUnitInfo("berserker");
  at = places();
  ASSERT_EQ(at.size(), 7u);
  EXPECT_TRUE(apart(at));
  // The newest icon is expected last in the list, as children are read in the order they were
  // added.
  EXPECT_LT(at.back().distance(freed), 1.f);
}

TEST_F(UnitInfoTest, EveryShippedCreepKindHasAPage)
{
  for (const char* creep : {"runner", "trooper", "brute", "salamander", "icebreaker", "medic", "shieldbearer",
                            "berserker", "spawner", "spawnling", "juggernaut", "sharpshooter", "balloon",
                            "gyrocopter", "colossus", "zeppelin"})
    EXPECT_NE(UnitInfo::create(creep), nullptr) << creep;
}

TEST_F(UnitInfoTest, TheFirstWaveShowsThePendingGiftOnlyWhenThereIsOne)
{
  for (const bool pending : {false, true}) {
    // Runs again for each pass, on top of the call the test framework makes, so the second battle
    // doesn't continue the first.
    SetUp();
    if (pending)
      UserData::shared().write_string("shopgift", "gift_gold");
    screen = startBattle(0);
    untilPlayable(screen);
    ASSERT_FALSE(screen->getWaveIcons().empty());
    screen->getWaveIcons().front()->on_click(nullptr);
    steps(2);
    ASSERT_EQ(scene()->getStack().size(), pending ? 2u : 1u) << "pending " << pending;
    if (!pending)
      continue;
    EXPECT_TRUE(screen->isRunning()) << "the battle goes on under the note";
    seconds(7);
    EXPECT_EQ(scene()->getStack().size(), 1u) << "the note leaves by itself";
    // Once more, to take the player to the shop.
    scene()->pushLayer(GiftsLayer::create(), false);
    std::string opened;
    ScreenOpeners::shared().set("shop", [&](const std::string& argument) {
      opened = argument;
      return true;
    });
    eng::Node* shop = scene()->getStack().back()->getChildByName("menu")->getChildByName("shop");
    tap(onScreen(shop));
    EXPECT_EQ(opened, "battle");
    steps(30);
    EXPECT_EQ(scene()->getStack().size(), 1u) << "the note closed itself";
    // The opener holds a reference to a local of this pass, so it has to leave the shared table
    // before that string is destroyed.
    ScreenOpeners::shared().set("shop", nullptr);
  }
}
