// @file The hero screens: level purchases, gifts, videos, skill points and the squad, the hero room and its
// card, the one-window screen from the map's button, and the squad panel of the launch window.
#include "CampaignFixture.h"

#include "campaign/LaunchLevelLayer.h"
#include "campaign/heroes/HeroCard.h"
#include "campaign/heroes/HeroRoom2.h"
#include "campaign/heroes/HeroRoomRules.h"
#include "campaign/heroes/SelectHero.h"
#include "campaign/map/HeroesSquadNode.h"
#include "engine/core/Label.h"
#include "foundation/NodeHelpers.h"
#include "framework/Factory.h"
#include "framework/ScrollMenu.h"
#include "framework/SmartScene.h"
#include "progress/HeroExp.h"

namespace {

using heroroom::Purchase;

// Stage for the hero screens: it plays the shipped resources with test overlays on top, and starts
// on the map scene.
class HeroRoomTest : public campaigntest::Stage {
protected:
  HeroRoomTest()
  {
    // Set here because the base SetUp already uses both values.
    resourceRoot = BG_RESOURCES_DIR "/";
    design = {1024, 768};
  }

  void SetUp() override
  {
    Stage::SetUp();
    auto& files = eng::FileUtils::getInstance();
    // The base SetUp clears the overlay folders, so they can only be added after it. Purging the
    // file cache makes later reads look through the new folders.
    files.setOverlayFolders(overlays);
    files.purgeCachedEntries();
    // Three heroes exist, and a squad holds from none to two of them.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"heroesCount", "3"}, {"heroesCountSelectMin", "0"}, {"heroesCountSelectMax", "2"}})
      Config::shared().set(key, value);
    // Must follow the overlays and the purge, or the levels and prices would come from other
    // files.
    HeroExp::shared().load();
    Factory::shared().book<HeroesSquadNode>("heroessquad");
    ScreenOpeners::shared().set("heroes", &SelectHero::open);
    ScreenOpeners::shared().set("heroes2", &HeroRoom2::open);
    // Comes last, so the map is built with the hero data, the node type and the screen openers
    // already in place.
    runScene(MapLayer::scene());
  }

  void TearDown() override
  {
    ScreenOpeners::shared().set("heroes", nullptr);
    ScreenOpeners::shared().set("heroes2", nullptr);
    Stage::TearDown();
    // Without this, the overlay files and the hero data read from them would carry over into the
    // next test of the process.
    eng::FileUtils::getInstance().setOverlayFolders({});
    eng::FileUtils::getInstance().purgeCachedEntries();
    HeroExp::shared().load();
  }

  static void setGold(int gold) { ScoreCounter::shared().setMoney(Counter::gold, gold, true); }
  static int gold() { return ScoreCounter::shared().getMoney(Counter::gold); }
  static float exp(const std::string& hero) { return HeroExp::shared().getEXP(hero); }
  static void setExp(const std::string& hero, float value) { HeroExp::shared().setEXP(hero, value, false); }
  static int gifts() { return UserData::shared().get<int>("heropoints_gift", 0); }

  // Gives the topmost layer of the running scene if it is a T. It is null for another kind of
  // scene, an empty stack or another type of layer, so a null result also serves to check that a
  // screen has closed.
  template <class T> static T* top()
  {
    auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
    if (!scene || scene->getStack().empty())
      return nullptr;
    return dynamic_cast<T*>(scene->getStack().back().get());
  }

  /// Log lines about the hero screens' own descriptions and pictures.
  std::vector<std::string> complaints() const
  {
    // Matches by text alone, so any log line containing "hero" counts, even an ordinary message to
    // the player.
    std::vector<std::string> out;
    for (const auto& line : log)
      if (line.find("hero") != std::string::npos || line.find("not found") != std::string::npos)
        out.push_back(line);
    return out;
  }

  // Read by SetUp; derived fixtures replace the list in their constructors.
  std::vector<std::string> overlays{BG_FIXTURES_DIR "/heroes"};
};

// The thresholds in this data are 100, 300 and 600 experience for levels 2, 3 and 4. A purchase
// sets the experience to the next threshold and does not add to it.
TEST_F(HeroRoomTest, ALevelCostsThePriceOfTheLevelReachedAndMovesToTheNextThreshold)
{
  HeroExp::shared().heroBought("hero1");
  struct Case {
    const char* what;
    float exp;
    int gold;
    Purchase result;
    float expAfter;
    int goldAfter;
  };
  // In the first row 150 lies between 100 and 300, so the hero is level 2; level 3 costs 110,
  // which takes 500 gold to 390 and the experience to 300. A missing price is told apart from a
  // price of 0: it gives no offer.
  const Case cases[] = {
      {"level 2 at 150 buys level 3 for levelPrice[2]", 150, 500, Purchase::bought, 300, 390},
      {"level 1 buys level 2 for levelPrice[1]", 0, 70, Purchase::bought, 100, 0},
      {"short of gold changes nothing", 150, 109, Purchase::shortOfGold, 150, 109},
      {"no price for level 4: no offer, never free", 300, 1000, Purchase::notOffered, 300, 1000},
      {"nothing beyond the highest level", 600, 1000, Purchase::notOffered, 600, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setExp("hero1", c.exp);
    setGold(c.gold);
    EXPECT_EQ(heroroom::buyLevel("hero1"), c.result);
    EXPECT_FLOAT_EQ(exp("hero1"), c.expAfter);
    EXPECT_EQ(gold(), c.goldAfter);
  }
  // An existing hero not yet bought, a number beyond the three heroes and an empty name all get
  // the same answer.
  EXPECT_EQ(heroroom::buyLevel("hero3"), Purchase::notAvailable) << "a hero the player does not have";
  EXPECT_EQ(heroroom::buyLevel("hero9"), Purchase::notAvailable);
  EXPECT_EQ(heroroom::buyLevel(""), Purchase::notAvailable);
}

TEST_F(HeroRoomTest, GiftsMakeTheNextPurchasesFreeAndAreNotUsedAtTheTop)
{
  HeroExp::shared().heroBought("hero1");
  setExp("hero1", 150);
  setGold(0);
  // Two gifts cover two purchases with no gold at all: 150 goes to 300, then to 600.
  UserData::shared().write("heropoints_gift", 2);
  // While a gift is waiting the price reads as 0, which is a real offer and not a missing one.
  EXPECT_EQ(heroroom::levelPrice("hero1"), std::optional<int>(0));
  EXPECT_EQ(heroroom::buyLevel("hero1"), Purchase::bought);
  EXPECT_EQ(heroroom::buyLevel("hero1"), Purchase::bought) << "the gift also covers a level with no price";
  EXPECT_FLOAT_EQ(exp("hero1"), 600);
  EXPECT_EQ(gifts(), 0);
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(heroroom::buyLevel("hero1"), Purchase::notOffered);

  // The top level is checked before a gift is used up, so the gift remains for another hero.
  UserData::shared().write("heropoints_gift", 1);
  EXPECT_EQ(heroroom::buyLevel("hero1"), Purchase::notOffered) << "at the top a gift buys nothing";
  EXPECT_EQ(gifts(), 1);
}

TEST_F(HeroRoomTest, AVideoPaysATenthOfTheLevelToTheHeroChosenWhenItWasAskedFor)
{
  struct Case {
    float exp, paid;
  };
  // The payment is a tenth of the span of the current level: at 150 the span runs from 100 to 300,
  // so 200 / 10 = 20. From 600 on there is no next threshold and nothing to pay.
  for (const Case c : {Case{150, 20}, Case{0, 10}, Case{300, 30}, Case{600, 0}, Case{5000, 0}}) {
    setExp("hero1", c.exp);
    EXPECT_FLOAT_EQ(heroroom::videoExperience("hero1"), c.paid) << c.exp;
  }
  HeroExp::shared().heroBought("hero1");
  setExp("hero1", 150);
  auto& video = heroroom::VideoRequest::shared();
  float told = -1;
  // The request keeps the hero's name and a number for its owner, and calls back with the
  // experience paid.
  ASSERT_TRUE(video.ask("hero1", 1, [&](float paid) { told = paid; }));
  EXPECT_FALSE(video.ask("hero2", 2, nullptr)) << "one video at a time";
  setExp("hero1", 150);
  // Selects the second hero while the video is running; the payment must still go to the hero
  // named in the request.
  UserData::shared().hero_select(1);
  video.onResult(true);
  EXPECT_FLOAT_EQ(told, 20);
  EXPECT_FLOAT_EQ(exp("hero1"), 170);
  EXPECT_FLOAT_EQ(exp("hero2"), 0);
  // The first answer closed the request, so a repeated one finds nothing to pay.
  video.onResult(true);
  EXPECT_FLOAT_EQ(exp("hero1"), 170) << "one answer pays once";

  ASSERT_TRUE(video.ask("hero1", 3, [&](float paid) { told = paid; }));
  // Drops the callback of this owner, as a closing screen has to do before the answer comes;
  // otherwise the call would reach a screen that is gone.
  video.forgetOwner(3);
  // Back to -1, so that a call with any payment, even 0, would show.
  told = -1;
  video.onResult(false);
  EXPECT_FLOAT_EQ(exp("hero1"), 170) << "a failed video pays nothing";
  EXPECT_FLOAT_EQ(told, -1) << "a screen that went away is not called";
}

// Four points are spent as three in slot 0 and one in slot 1. Refused upgrades in between must not
// use up a point, or the last one would fail.
TEST_F(HeroRoomTest, SkillPointsAreSpentUpToTheSlotMaximumAndComeBackOnReset)
{
  HeroExp& h = HeroExp::shared();
  h.heroBought("hero1");
  setExp("hero1", 600); // level 4: four points
  const std::vector<unsigned> highest = heroroom::slotMaximum("hero1");
  ASSERT_EQ(highest.size(), 5u);
  EXPECT_EQ(highest[0], 3u) << "the shipped hero levels its first slot to 3";
  EXPECT_EQ(highest[4], 0u) << "and has nothing in its fifth";
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(heroroom::upgradeSkill("hero1", 0));
  EXPECT_FALSE(heroroom::upgradeSkill("hero1", 0)) << "the slot is at its maximum";
  EXPECT_FALSE(heroroom::upgradeSkill("hero1", 4)) << "a slot the data does not level";
  // Slots count from 0 to 4, so 5 and -1 are the first numbers outside on either side.
  EXPECT_FALSE(heroroom::upgradeSkill("hero1", 5));
  EXPECT_FALSE(heroroom::upgradeSkill("hero1", -1));
  EXPECT_TRUE(heroroom::upgradeSkill("hero1", 1));
  EXPECT_EQ(h.skillPoints("hero1"), 0);
  EXPECT_FALSE(heroroom::upgradeSkill("hero1", 2)) << "no point left";
  // The key ends in the hero's name followed by the slot number, so this is slot 0 of hero1, not a
  // tenth hero.
  EXPECT_EQ(UserData::shared().get_string("hero_pointshero10"), "3");
  // Resetting gives back all four points and leaves the level alone.
  EXPECT_TRUE(heroroom::resetSkills("hero1"));
  EXPECT_EQ(h.skillPoints("hero1"), 4);
  EXPECT_FALSE(heroroom::resetSkills("hero1")) << "nothing spent, nothing to reset";
  EXPECT_FALSE(heroroom::upgradeSkill("hero3", 0)) << "a hero the player does not have";
}

TEST_F(HeroRoomTest, TheSquadTakesOnlyHeroesThePlayerHasIntoTheActiveSlot)
{
  HeroExp::shared().heroBought("hero1");
  HeroExp::shared().heroBought("hero2");
  EXPECT_FALSE(heroroom::squadIn("hero3"));
  EXPECT_FALSE(heroroom::squadIn("hero0"));
  EXPECT_TRUE(heroroom::squadIn("hero2"));
  EXPECT_TRUE(heroroom::squadIn("hero1"));
  // The stored squad holds numbers from 0 in the order of joining, while names count from 1: hero2
  // is 1 and hero1 is 0.
  EXPECT_EQ(UserData::shared().hero_getSelected(), (std::vector<unsigned>{1, 0}));
  EXPECT_EQ(HeroesSquadNode::heroInSlot(0), "hero2");
  // Only 0 and 1 name a slot, as the squad holds two. Empty text, other text, a negative number
  // and one too large for an int give -1, meaning no slot asked for.
  for (const auto& [argument, slot] : std::vector<std::pair<std::string, int>>{
           {"0", 0}, {"1", 1}, {"2", -1}, {"", -1}, {"-1", -1}, {"x", -1}, {"99999999999", -1}})
    EXPECT_EQ(heroroom::squadSlot(argument), slot) << "'" << argument << "'";
  EXPECT_TRUE(heroroom::squadOut("hero2"));
  // The squad has no gaps: when the first hero leaves, the second moves up and the last slot
  // becomes empty.
  EXPECT_EQ(UserData::shared().hero_getSelected(), (std::vector<unsigned>{0}));
  EXPECT_EQ(HeroesSquadNode::heroInSlot(1), "");
}

TEST_F(HeroRoomTest, TheRoomListsTheHeroesAndTheCardBuysTrainsAndChoosesTheSquad)
{
  HeroExp::shared().heroBought("hero1");
  setExp("hero1", 150);
  setGold(200);
  // The argument is the slot to fill, counted from 0, so "1" means the second slot.
  ASSERT_TRUE(ScreenOpeners::shared().open("heroes2", "1"));
  // Screens enter and leave over several frames, so the tests let half a second pass before
  // looking at the stack.
  advance(0.5f);
  HeroRoom2* room = top<HeroRoom2>();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(UserData::shared().hero_getActiveSlot(), 1) << "the slot the launch window asked for";
  ASSERT_NE(room->getList(), nullptr);
  EXPECT_EQ(room->getList()->getItemsCount(), 3u);
  // This pointer is used again after the purchase, which shows that the item's own label is
  // updated.
  auto* level =
      dynamic_cast<eng::Label*>(getNodeByPath(room->getList()->getItemByName("hero1"), "head/level/level"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->getString(), "2");
  EXPECT_TRUE(getNodeByPath(room->getList()->getItemByName("hero1"), "new")->isVisible());
  EXPECT_TRUE(getNodeByPath(room->getList()->getItemByName("hero3"), "locked")->isVisible());

  dynamic_cast<eng::MenuItem*>(room->getList()->getItemByName("hero1"))->activate();
  advance(0.5f);
  HeroCard* card = room->getCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->getHeroName(), "hero1");
  EXPECT_FALSE(getNodeByPath(room->getList()->getItemByName("hero1"), "new")->isVisible()) << "seen";
  EXPECT_TRUE(getNodeByPath(card, "info/menu/levelup")->isVisible());

  // Callbacks are looked up by the names used in the layout and called without a sender, as if the
  // button had been pressed.
  card->get_callback_by_description("upgrade")(nullptr);
  EXPECT_EQ(HeroExp::shared().skills("hero1"), (std::vector<unsigned>{0, 0, 0, 0, 0})) << "no slot chosen";
  // The next level costs 110, so 100 gold leads to the shop and leaves gold and experience as they
  // are.
  setGold(100);
  card->get_callback_by_description("levelup")(nullptr);
  ASSERT_EQ(opened.size(), 1u) << "short of gold the shop opens on its gold page";
  EXPECT_EQ(opened[0], std::make_pair(std::string("shop"), std::string("1,1")));
  EXPECT_FLOAT_EQ(exp("hero1"), 150);
  EXPECT_EQ(gold(), 100);
  setGold(200);
  card->get_callback_by_description("levelup")(nullptr);
  EXPECT_FLOAT_EQ(exp("hero1"), 300);
  EXPECT_EQ(gold(), 90);
  EXPECT_EQ(level->getString(), "3") << "the list item follows the card";
  // Choosing a slot and training it are two steps; the number counts from 0, so this is the third
  // skill.
  card->get_callback_by_description("skill:2")(nullptr);
  card->get_callback_by_description("upgrade")(nullptr);
  EXPECT_EQ(HeroExp::shared().skills("hero1")[2], 1u);
  EXPECT_FALSE(getNodeByPath(card, "info/menu/levelup")->isVisible()) << "no price for the next level";

  // The hero goes into slot 1, the one the room was opened for.
  card->get_callback_by_description("squad:in")(nullptr);
  EXPECT_EQ(HeroesSquadNode::heroInSlot(1), "hero1");
  EXPECT_FALSE(getNodeByPath(card, "info/menu_squad/button_insquad")->isVisible());
  EXPECT_TRUE(getNodeByPath(card, "info/menu_squad/button_outsquad")->isVisible());
  EXPECT_TRUE(getNodeByPath(room->getList()->getItemByName("hero1"), "command_in")->isVisible());
  // Checked after the clicks, so a picture or description missing from the card would show up here
  // too.
  EXPECT_EQ(complaints(), std::vector<std::string>{});

  room->disappearance();
  advance(0.5f);
  EXPECT_EQ(top<HeroRoom2>(), nullptr);
  // If the slot stayed set, the next visit would fill the same slot without being asked to.
  EXPECT_EQ(UserData::shared().hero_getActiveSlot(), -1) << "the active slot is for one visit";
  EXPECT_EQ(UserData::shared().get_string("heroroom_visited"), "yes");
}

TEST_F(HeroRoomTest, TheMapsHeroesButtonOpensTheOneWindowScreen)
{
  HeroExp::shared().heroBought("hero1");
  HeroExp::shared().heroBought("hero2");
  setExp("hero2", 150);
  // Exactly the price of the next level for hero2, so the purchase must go through and leave 0.
  setGold(110);
  auto* map = dynamic_cast<MapLayer*>(
      dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene())->getMainLayer());
  ASSERT_NE(map, nullptr);
  // Goes through the map's own button and so also checks that the "heroes" opener is connected.
  map->get_callback_by_description("heroes")(nullptr);
  advance(0.5f);
  SelectHero* screen = top<SelectHero>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getHeroName(), "hero1");
  screen->get_callback_by_description("hero:2")(nullptr);
  EXPECT_EQ(screen->getHeroName(), "hero2");
  screen->get_callback_by_description("buylevel")(nullptr);
  EXPECT_FLOAT_EQ(exp("hero2"), 300);
  EXPECT_EQ(gold(), 0);
  screen->get_callback_by_description("skill")(nullptr);
  // At 300 experience the hero is level 3 and has three points; none may be spent while no slot is
  // chosen.
  EXPECT_EQ(HeroExp::shared().skillPoints("hero2"), 3) << "training needs a chosen slot";
  screen->get_callback_by_description("skill:0")(nullptr);
  screen->get_callback_by_description("skill")(nullptr);
  EXPECT_EQ(HeroExp::shared().skills("hero2")[0], 1u);
  screen->get_callback_by_description("reset")(nullptr);
  EXPECT_EQ(HeroExp::shared().skills("hero2")[0], 0u);
  // No slot was asked for here, so the hero takes the first place in the empty squad; unselecting
  // empties it again.
  screen->get_callback_by_description("select")(nullptr);
  EXPECT_EQ(HeroesSquadNode::heroInSlot(0), "hero2");
  screen->get_callback_by_description("unselect")(nullptr);
  EXPECT_EQ(HeroesSquadNode::heroInSlot(0), "");
  EXPECT_EQ(complaints(), std::vector<std::string>{});
}

class SquadPanelTest : public HeroRoomTest {
protected:
  /// The launch window of level 3 with its squad panel, or null.
  HeroesSquadNode* openLaunchWindow()
  {
    auto* map = dynamic_cast<MapLayer*>(
        dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene())->getMainLayer());
    if (!map)
      return nullptr;
    // The progress is set before the window opens, so that level 3 can be chosen.
    setProgress(3);
    map->cb_showChoose(3);
    advance(0.5f);
    auto* window = top<LayerExt>();
    // Null means either that no window opened or that it has no squad panel; callers assert on the
    // result.
    return window ? dynamic_cast<HeroesSquadNode*>(getNodeByPath(window, "heroessquad")) : nullptr;
  }
};

TEST_F(SquadPanelTest, SlotsShowTheSquadAndOpenTheShippedHeroScreenForTheirSlot)
{
  HeroExp::shared().heroBought("hero1");
  // The squad is filled before the window opens, so this checks what the panel shows on its first
  // build.
  UserData::shared().hero_select(0);
  HeroesSquadNode* panel = openLaunchWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible()) << "level 3 takes heroes";
  // Node names count slots from 1: heroslot1 is slot 0, which holds the hero, and heroslot2 is
  // slot 1, still empty and offering to add one.
  EXPECT_TRUE(getNodeByPath(panel, "heroslot1/hero")->isVisible());
  EXPECT_FALSE(getNodeByPath(panel, "heroslot1/add")->isVisible());
  EXPECT_TRUE(getNodeByPath(panel, "heroslot2/add")->isVisible());
  EXPECT_FALSE(panel->watchVideo(1)) << "an empty slot asks for a hero first";
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("Please choose hero before"), std::string::npos) << log.back();
  // The expected message contains the word "hero" and would otherwise count as a complaint in the
  // last check.
  log.clear();
  panel->get_callback_by_description("changehero2")(nullptr);
  advance(0.5f);
  EXPECT_NE(top<SelectHero>(), nullptr);
  // The button's name ends in 2, but the active slot is stored from 0, hence 1.
  EXPECT_EQ(UserData::shared().hero_getActiveSlot(), 1);
  EXPECT_EQ(complaints(), std::vector<std::string>{});
}

class SquadPanelRoomTest : public SquadPanelTest {
protected:
  // Runs after the base constructor and before SetUp, so SetUp already uses these folders. The
  // extra folder holds the content that makes the same button open the other screen.
  SquadPanelRoomTest() { overlays = {BG_FIXTURES_DIR "/heroes_room", BG_FIXTURES_DIR "/heroes"}; }
};

TEST_F(SquadPanelRoomTest, TheOtherContentOpensTheHeroRoomAndTheChosenHeroFillsTheSlot)
{
  HeroExp::shared().heroBought("hero1");
  HeroExp::shared().heroBought("hero2");
  HeroesSquadNode* panel = openLaunchWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(getNodeByPath(panel, "heroslot1/add")->isVisible());
  panel->get_callback_by_description("changehero1")(nullptr);
  advance(0.5f);
  HeroRoom2* room = top<HeroRoom2>();
  ASSERT_NE(room, nullptr);
  // Cards are opened by the hero's number counted from 1, so 2 is hero2.
  room->openCard(2);
  room->getCard()->squad(true);
  room->disappearance();
  advance(0.5f);
  ASSERT_EQ(top<HeroRoom2>(), nullptr);
  // The panel stayed alive beneath the room and must refresh once the room has closed; the same
  // pointer is read again here.
  EXPECT_TRUE(getNodeByPath(panel, "heroslot1/hero")->isVisible()) << "the panel shows the new squad";
  EXPECT_EQ(HeroesSquadNode::heroInSlot(0), "hero2");
}

} // namespace
