// @file The shipped hints of a new player's first battle, followed as the player would: in order, each
// closed by doing what it says, none of them in the way, and none again on the next run of the level.
#include "../SceneFixture.h"

#include "battle/TowerPlace.h"
#include "battle/Unit.h"
#include "framework/xmlLoader.h"
#include "scene/TowerMenus.h"
#include "scene/WaveIcon.h"
#include "scene/tutorial/Tutorial.h"
#include "scene/tutorial/TutorialManager.h"

namespace {
// Follows the shipped hints through real battles by tapping the screen and reading which hint is
// current after each tap. currentHint gives an empty string when there is no hint or it has
// stopped running. Each hint has a counter in UserData under "tutorial" plus its name, raised by
// one on opening and by one on closing, so 2 means shown and closed once. The manager is shared,
// so the fixture loads its list for each test and resets it before the scene is torn down. Events
// of later waves are sent by hand instead of being waited for.
std::string currentHint()
{
  Tutorial* t = TutorialManager::shared().getCurrent();
  return t && t->isRunning() ? t->getName() : std::string();
}
} // namespace

class FirstBattleHintsTest : public SceneTest {
protected:
  void SetUp() override
  {
    SceneTest::SetUp();
    TutorialManager::shared().load();
  }
  void TearDown() override
  {
    TutorialManager::shared().reset();
    SceneTest::TearDown();
  }
  // Finds a button in the "menu" child of the current hint and taps it. A hint without a menu
  // fails with the button's name instead of a null access.
  static void tapHintButton(const std::string& name)
  {
    Tutorial* t = TutorialManager::shared().getCurrent();
    ASSERT_NE(t, nullptr);
    eng::Node* button = t->getChildByName("menu") ? t->getChildByName("menu")->getChildByName(name) : nullptr;
    ASSERT_NE(button, nullptr) << name;
    tap(onScreen(button));
  }
};

TEST_F(FirstBattleHintsTest, HintsComeInOrderAndEachClosesByDoingWhatItSays)
{
  GameGS* screen = startBattle(0);
  untilPlayable(screen);
  // Gives the welcome hint time to come up after the battle has become playable.
  seconds(0.3f);
  ASSERT_EQ(currentHint(), "battle_welcome") << "shown once the battle can be touched";
  tapHintButton("yes");
  ASSERT_EQ(currentHint(), "battle_build");

  TowerPlace* place = screen->getTowerPlaces().front().get();
  tap(onScreen(place));
  ASSERT_TRUE(screen->getMenuCreateTower()->isOpen()) << "the hint does not take the tap";
  ASSERT_EQ(currentHint(), "battle_choose");
  const std::string tower = screen->getMenuCreateTower()->towerNames().front();
  // Building takes two taps on the same tower button, and the wave hint is expected only after the
  // second.
  tap(onScreen(screen->getMenuCreateTower()->getChildByName(tower)));
  tap(onScreen(screen->getMenuCreateTower()->getChildByName(tower)));
  ASSERT_EQ(currentHint(), "battle_wave");

  ASSERT_FALSE(screen->getWaveIcons().empty());
  tap(onScreen(screen->getWaveIcons().front().get()));
  EXPECT_EQ(currentHint(), "") << "the wave was called";

  // The later hints come with later waves; the battle sends these events as they begin.
  auto& tutorials = TutorialManager::shared();
  tutorials.dispatch("level0_startwave2");
  ASSERT_EQ(currentHint(), "battle_upgrade");
  tap({600, 400});
  EXPECT_EQ(currentHint(), "") << "any tap closes it";
  tutorials.dispatch("level0_startwave3");
  ASSERT_EQ(currentHint(), "battle_squad");
  EXPECT_NE(TutorialManager::shared().getCurrent()->getChildByName("arrow"), nullptr);

  seconds(25); // the squad button charges
  MenuItemCooldown* desant = screen->getDesantButton();
  ASSERT_TRUE(desant->isEnabled());
  // Sending the squad takes two taps, the button and then a place on the road; the air strike
  // below works the same way.
  tap(onScreen(desant));
  const auto& route = screen->getGameBoard().getCreepsRoutes().front().main;
  const eng::Vec2 road = screen->getObjectsLayer()->convertToWorldSpace(route[route.size() / 2]);
  tap(road);
  ASSERT_EQ(currentHint(), "battle_airstrike") << "the squad went out; the air strike comes next";
  MenuItemCooldown* bomb = screen->getAirstrikeButton();
  // The charging time is not fixed here: the loop looks every half second and gives up after 120
  // rounds, 60 s of game time, and the assert after it then fails.
  for (int i = 0; i < 120 && !bomb->isEnabled(); ++i)
    seconds(0.5f);
  ASSERT_TRUE(bomb->isEnabled());
  tap(onScreen(bomb));
  tap(road);
  EXPECT_EQ(currentHint(), "");
  // A count of 1 would mean a hint that was opened and not closed on the way here.
  for (const char* hint : {"battle_welcome", "battle_build", "battle_choose", "battle_wave", "battle_upgrade",
                           "battle_squad", "battle_airstrike"})
    EXPECT_EQ(UserData::shared().get<int>(std::string("tutorial") + hint, 0), 2) << hint << " shown once";

  // The same level again: no hint at all.
  GameGS::restartLevel();
  // The restart makes a new battle screen, so the pointer is fetched again. The place, menu and
  // button pointers taken above belong to the old screen and must not be used from here on.
  screen = GameGS::getInstance();
  untilPlayable(screen);
  // Ten times the wait after which the welcome hint was up in the first run.
  seconds(3);
  EXPECT_EQ(currentHint(), "");
}

TEST_F(FirstBattleHintsTest, NoThanksSkipsEveryHintAndLeavesTheBattleFree)
{
  GameGS* screen = startBattle(0);
  untilPlayable(screen);
  seconds(0.3f);
  ASSERT_EQ(currentHint(), "battle_welcome");
  tapHintButton("no");
  EXPECT_EQ(currentHint(), "");
  EXPECT_EQ(UserData::shared().get_string("usetutorial"), "no");
  tap(onScreen(screen->getTowerPlaces().front().get()));
  EXPECT_EQ(currentHint(), "");
  // dispatch returns false when it neither opened nor closed a hint. For the player who said yes,
  // the same event opened battle_squad.
  EXPECT_FALSE(TutorialManager::shared().dispatch("level0_startwave3"));
}

TEST_F(FirstBattleHintsTest, AHintLeftUnansweredClosesWithTheFirstWave)
{
  GameGS* screen = startBattle(0);
  untilPlayable(screen);
  seconds(0.3f);
  ASSERT_EQ(currentHint(), "battle_welcome");
  tap(onScreen(screen->getWaveIcons().front().get()));
  // Its successor shows then, and goes with the next wave call at the latest; the hints after it wait
  // for the steps they explain.
  EXPECT_EQ(currentHint(), "battle_build");
  // Sent by hand in place of a second wave call. It closes battle_build but does not bring
  // battle_choose, which comes with the tap on the tower place.
  TutorialManager::shared().dispatch("level0_startwave");
  EXPECT_EQ(currentHint(), "");
  tap(onScreen(screen->getTowerPlaces().front().get()));
  EXPECT_EQ(currentHint(), "battle_choose");
  TutorialManager::shared().dispatch("level0_startwave");
  EXPECT_EQ(currentHint(), "");
}

TEST_F(FirstBattleHintsTest, TheBuildingHintsLetGoWhenThePlayerDoesSomethingElse)
{
  GameGS* screen = startBattle(0);
  untilPlayable(screen);
  seconds(0.3f);
  tapHintButton("yes");
  ASSERT_EQ(currentHint(), "battle_build");
  // A tap away from every stone ring.
  TowerPlace* place = screen->getTowerPlaces().front().get();
  eng::Vec2 ground = onScreen(place);
  // Tries points 30, 60 and so on up to 570 away from the first place along y, until no tower
  // place lies under one. Each is measured from the place itself, not from the last point, and the
  // assert below catches a search that found nothing.
  for (int step = 1; step < 20 && screen->getTowerPlaceInLocation(screen->toMap(ground)); ++step)
    ground = onScreen(place) + eng::Vec2{0, 30.f * static_cast<float>(step)};
  ASSERT_EQ(screen->getTowerPlaceInLocation(screen->toMap(ground)), nullptr);
  tap(ground);
  EXPECT_EQ(currentHint(), "") << "a tap elsewhere lets the hint go";
  // It is 2 although nothing was built: the counter records that the hint closed, not that its
  // advice was followed.
  EXPECT_EQ(UserData::shared().get<int>("tutorialbattle_build", 0), 2) << "shown and closed";
  EXPECT_FALSE(screen->getMenuCreateTower()->isOpen());

  // The next hint comes with the step it explains, even after the player went elsewhere first.
  tap(onScreen(place));
  ASSERT_TRUE(screen->getMenuCreateTower()->isOpen());
  ASSERT_EQ(currentHint(), "battle_choose");
  // This tap does two things: it closes the build menu and counts as the first of the two that
  // battle_choose allows.
  tap(ground);
  EXPECT_FALSE(screen->getMenuCreateTower()->isOpen()) << "the tap closed the menu";
  EXPECT_EQ(currentHint(), "battle_choose") << "one tap is how far choosing a tower goes";
  tap(ground);
  EXPECT_EQ(currentHint(), "") << "a second tap elsewhere lets it go";

  // Building the first tower still brings the wave hint.
  tap(onScreen(place));
  EXPECT_EQ(currentHint(), "") << "each hint shows once";
  const std::string tower = screen->getMenuCreateTower()->towerNames().front();
  // battle_choose is already closed at this point, so the wave hint has to come from the building
  // of the tower and not from the end of the hint before it.
  tap(onScreen(screen->getMenuCreateTower()->getChildByName(tower)));
  tap(onScreen(screen->getMenuCreateTower()->getChildByName(tower)));
  EXPECT_EQ(currentHint(), "battle_wave");
  for (const char* hint : {"battle_build", "battle_choose"})
    EXPECT_EQ(UserData::shared().get<int>(std::string("tutorial") + hint, 0), 2) << hint;
}

TEST_F(FirstBattleHintsTest, EachCampaignScreenHasAHintThatATapCloses)
{
  // An empty scene is enough here, since events sent by hand open these hints. It must be running
  // before the first event, because the hints are expected to have it as their parent.
  auto scene = SmartScene::create(LayerExt::create());
  eng::Director::getInstance().runWithScene(scene);
  eng::Director::getInstance().applyPendingScenes();
  // The event sent, then the hint that the shipped list ties to it.
  const std::pair<const char*, const char*> cases[] = {
      {"map_onenter", "map_intro"},           {"map_afterwin", "map_afterwin"},
      {"map_haventfuel", "map_nofuel"},       {"map_openlab", "lab_intro"},
      {"lab_haventgold", "lab_gold"},         {"map_openshop", "shop_intro"},
      {"map_openitemshop", "itemshop_intro"}, {"heroroom_open", "heroroom_intro"},
  };
  for (const auto& [event, hint] : cases) {
    EXPECT_TRUE(TutorialManager::shared().dispatch(event)) << event;
    // dispatch has already returned true, but a hint may open after a delay, so its name is read
    // only after 0.6 s.
    seconds(0.6f);
    ASSERT_EQ(currentHint(), hint) << event;
    EXPECT_EQ(TutorialManager::shared().getCurrent()->getParent(), scene.get()) << hint;
    tap({100, 100});
    EXPECT_EQ(currentHint(), "") << hint;
    // The first opening and closing use up the hint's count, so the same event now finds nothing
    // to open and nothing to close.
    EXPECT_FALSE(TutorialManager::shared().dispatch(event)) << event << ": once only";
  }
  EXPECT_EQ(UserData::shared().get_string("shopgift"), "gift_gold")
      << "the first win leaves a gift in the shop";
}

TEST_F(FirstBattleHintsTest, TheFirstBattleWithAHeroExplainsTheHero)
{
  // Set before the battle starts, so that the hero is on the board when the hints are asked for.
  Config::shared().set("useHero", "yes");
  GameGS* screen = startBattle(2);
  ASSERT_FALSE(screen->getGameBoard().getHeroes().empty());
  untilPlayable(screen);
  seconds(0.3f);
  ASSERT_EQ(currentHint(), "battle_hero");
  tap({600, 400});
  EXPECT_EQ(currentHint(), "") << "any tap closes it";
  EXPECT_FALSE(TutorialManager::shared().dispatch("level5_hero")) << "shown once for all levels";
}

TEST_F(FirstBattleHintsTest, TheShippedListNamesOnlyHintsAndFilesThatExist)
{
  const auto& tutorials = TutorialManager::shared().getTutorials();
  ASSERT_FALSE(tutorials.empty());
  auto& files = eng::FileUtils::getInstance();
  for (const auto& [name, info] : tutorials) {
    EXPECT_TRUE(files.isFileExist(info.filename)) << name << ": " << info.filename;
    // An empty "after" sets no condition; any other value must name a hint of this list.
    EXPECT_TRUE(info.after.empty() || tutorials.count(info.after)) << name << " after " << info.after;
    pugi::xml_document hint;
    ASSERT_TRUE(xmlLoader::openDocument(info.filename, hint)) << info.filename;
    // The successor is named in the hint's own file and not in the list, so each file is opened to
    // check it.
    const std::string next = hint.document_element().attribute("nexttutorial").as_string("");
    EXPECT_TRUE(next.empty() || tutorials.count(next)) << info.filename << ": nexttutorial " << next;
  }
  pugi::xml_document list;
  ASSERT_TRUE(xmlLoader::openDocument(TutorialManager::kListFile, list));
  // "run" ties events to the hints they open and "close" to the hints they close. The manager
  // skips an unknown name without an error, so a misspelt one would show only as a hint that does
  // not come or go.
  for (const char* table : {"run", "close"})
    for (const pugi::xml_node rule :
         list.document_element().first_child().child("events").child(table).children())
      EXPECT_TRUE(tutorials.count(rule.attribute("value").as_string(""))) << table << "/" << rule.name();
}
