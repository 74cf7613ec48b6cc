// @file The map: flags by progress and stars, the unlock window, the fuel check, the launch windows'
// modes, the survival lock and the drag limits.
#include "CampaignFixture.h"

#include "campaign/LaunchLevelLayer.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "foundation/NodeHelpers.h"
#include "framework/MouseHoverScroll.h"
#include "framework/ScrollMenu.h"
#include "framework/SmartScene.h"
#include "framework/mlMenuItem.h"
#include "scene/ScoreLayer.h"

#include <algorithm>

namespace {

// Drives the map through its callbacks, touches, keys and updates, and checks flags, windows,
// counters, stored progress and scrolling. Tests usually write progress, counters and settings
// into the shared singletons and then call startMap, because the flags are built from those values
// when the map starts. Windows are then looked up by name on the running scene, and requests for
// the shop are read from the fixture's opened list. Singletons outlive a test, so launchversion
// and the tutorial dispatcher are put back by hand after use.
class MapLayerTest : public campaigntest::Stage {
protected:
  // Starts a fresh map scene and lets a short time pass so that it is running before its layer is
  // fetched. Returns null if the running scene or its main layer has another type. The scene owns
  // the layer, so a pointer from an earlier call should not be used after the next one.
  MapLayer* startMap()
  {
    runScene(MapLayer::scene());
    advance(0.05f);
    auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
    return scene ? dynamic_cast<MapLayer*>(scene->getMainLayer()) : nullptr;
  }
  // Writes each menu item as "name:file", in menu order, where file is the description the flag
  // was built from. The two parts look alike but differ: "flag0:flag2" is the item flag0 built
  // from the description flag2. An item of another type shows "?".
  static std::vector<std::string> flags(MapLayer* map)
  {
    std::vector<std::string> out;
    for (const auto& item : map->getLocationsMenu()->getItems()) {
      auto* flag = dynamic_cast<mlMenuItem*>(item.get());
      out.push_back(item->getName() + ":" + (flag ? flag->getParamCollection().get("file", "") : "?"));
    }
    return out;
  }
  // Searches whichever scene is running at the time of the call, so after a change of scene it no
  // longer finds the map's windows.
  static eng::Node* window(const std::string& name)
  {
    return eng::Director::getInstance().getRunningScene()->getChildByName(name);
  }
};

TEST_F(MapLayerTest, FlagsFollowProgressAndStars)
{
  struct Case {
    int passed;
    const char* useStars;
    bool bought;
    std::vector<std::string> expected;
  };
  // A passed level uses "flag" and the next one to play "flag2"; later ones are missing, except
  // the survival flag, which is there from the start. After two wins flag2 is next but shows
  // "flag_locked"; either turning the star rule off or having bought the level opens it.
  const Case cases[] = {
      {0, "yes", false, {"flag0:flag2", "flag3:flag_survival"}},
      {1, "yes", false, {"flag0:flag", "flag1:flag2", "flag3:flag_survival"}},
      {2, "yes", false, {"flag0:flag", "flag1:flag", "flag2:flag_locked", "flag3:flag_survival"}},
      {2, "no", false, {"flag0:flag", "flag1:flag", "flag2:flag2", "flag3:flag_survival"}},
      {2, "yes", true, {"flag0:flag", "flag1:flag", "flag2:flag2", "flag3:flag_survival"}},
      {9, "yes", true, {"flag0:flag", "flag1:flag", "flag2:flag", "flag3:flag_survival"}},
  };
  for (const Case& c : cases) {
    // Wipes the previous case's progress and purchase; a leftover level_unlocked2 would open the
    // locked flag.
    UserData::shared().clear();
    setProgress(c.passed);
    Config::shared().set("useStarsForUnlock", c.useStars);
    if (c.bought)
      UserData::shared().write("level_unlocked2", true);
    MapLayer* map = startMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(flags(map), c.expected) << "passed " << c.passed << ", useStarsForUnlock " << c.useStars;
  }
}

TEST_F(MapLayerTest, LockedFlagSitsAtItsLockPositionAndHardRecordShowsHardImage)
{
  setProgress(2);
  // More than three stars can only come from a hard win, so 4 selects "flag_hard", while a record
  // of 2 selects "flag_2".
  UserData::shared().write("levelstars_0", 4);
  UserData::shared().write("levelstars_1", 2);
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  auto* locked = dynamic_cast<mlMenuItem*>(map->getLocationsMenu()->getItemByName("flag2"));
  ASSERT_NE(locked, nullptr);
  EXPECT_FLOAT_EQ(locked->getPosition().x, 410);
  EXPECT_FLOAT_EQ(locked->getPosition().y, 310);
  auto image = [&](const char* name) {
    return dynamic_cast<mlMenuItem*>(map->getLocationsMenu()->getItemByName(name))
        ->getParamCollection()
        .get("image", "");
  };
  EXPECT_EQ(image("flag0"), "flag_hard");
  EXPECT_EQ(image("flag1"), "flag_2");
}

TEST_F(MapLayerTest, NewPathIsAnimatedOnceAndFlagsWaitForIt)
{
  setProgress(1);
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  ASSERT_FALSE(map->getPathDots().empty());
  EXPECT_FLOAT_EQ(map->getPathDots().front()->getScale(), 0.0f) << "dots grow in after the path animation";
  auto* flag = dynamic_cast<mlMenuItem*>(map->getLocationsMenu()->getItemByName("flag1"));
  // The new flag waits 4 seconds while the path to it is drawn; once the path is known, the delay
  // falls to 0.5.
  EXPECT_EQ(flag->getParamCollection().get("delay", ""), "4.0");
  // The path is marked as shown as soon as its animation has been set up, which is why the next
  // activateLocations call draws it complete.
  EXPECT_EQ(UserData::shared().get<int>("map_level_1_pathshowed", 0), 1);

  map->activateLocations();
  EXPECT_FLOAT_EQ(map->getPathDots().front()->getScale(), 1.0f) << "the second time the path is simply there";
  // Fetches the flag again instead of reusing the pointer, as activateLocations sets up the
  // locations anew.
  flag = dynamic_cast<mlMenuItem*>(map->getLocationsMenu()->getItemByName("flag1"));
  EXPECT_EQ(flag->getParamCollection().get("delay", ""), "0.5");
}

TEST_F(MapLayerTest, DotsAreEvenlySpacedAlongThePath)
{
  const auto dots = MapLayer::placeDots({{0, 0}, {30, 0}, {30, 40}}, 18.0f);
  // 70 units of length: dots at 0, 18, 36, 54.
  ASSERT_EQ(dots.size(), 4u);
  // Distance runs on round the corner: the dot at 36 lies 6 past the first 30 units, at (30, 6),
  // and the one at 54 lies 24 up the second stretch. The next would be at 72, beyond the end at
  // 70.
  EXPECT_FLOAT_EQ(dots[1].x, 18);
  EXPECT_FLOAT_EQ(dots[2].x, 30);
  EXPECT_FLOAT_EQ(dots[2].y, 6);
  EXPECT_FLOAT_EQ(dots[3].y, 24);
  EXPECT_TRUE(MapLayer::placeDots({}, 18.0f).empty());
}

TEST_F(MapLayerTest, UnlockWindowShowsStarsAndBuyingOpensTheFlag)
{
  struct Case {
    int have;
    const char* text;
    bool canBuy;
  };
  for (const Case& c : {Case{5, "5/12", false}, Case{12, "12/12", true}}) {
    UserData::shared().clear();
    setProgress(2);
    ScoreCounter::shared().setMoney(Counter::stars, c.have, false);
    MapLayer* map = startMap();
    ASSERT_NE(map, nullptr);
    map->cb_gamelock(2);
    eng::Node* unlock = window("unlock");
    ASSERT_NE(unlock, nullptr) << c.text;
    EXPECT_EQ(dynamic_cast<eng::Label*>(getNodeByPath(unlock, "progress_text"))->getString(), c.text);
    EXPECT_EQ(getNodeByPath(unlock, "menu/unlock")->isVisible(), c.canBuy);
    EXPECT_EQ(getNodeByPath(unlock, "menu/unlock_gray")->isVisible(), !c.canBuy);
    auto* bar = dynamic_cast<eng::Sprite*>(getNodeByPath(unlock, "progress_frame"));
    // The full width comes from a fresh sprite of the same picture, since the window's own bar is
    // already cut to the share of stars, 5/12 of the width in the first case.
    const float full = eng::Sprite::create("images/bar.png")->getTextureRect().size.width;
    EXPECT_FLOAT_EQ(bar->getTextureRect().size.width, full * std::min(c.have / 12.0f, 1.0f));

    // Called in both cases, even where the unlock button is hidden, to show that the callback
    // checks the stars itself: 5 stay 5 and the flag stays locked, while 12 become 0 and the flag
    // opens.
    map->cb_unlock();
    EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::stars), c.canBuy ? 0 : c.have);
    EXPECT_EQ(flags(map)[2], c.canBuy ? "flag2:flag2" : "flag2:flag_locked");
  }
}

TEST_F(MapLayerTest, FuelCheckDecidesWhetherTheLevelStarts)
{
  struct Case {
    int fuel;
    GameMode mode;
    bool starts;
  };
  // Level 1 costs 3 fuel in normal mode and 5 in hard mode.
  const Case cases[] = {{2, GameMode::normal, false},
                        {3, GameMode::normal, true},
                        {4, GameMode::hard, false},
                        {5, GameMode::hard, true}};
  for (const Case& c : cases) {
    setProgress(1);
    ScoreCounter::shared().setMoney(Counter::fuel, c.fuel, false);
    opened.clear();
    MapLayer* map = startMap();
    ASSERT_NE(map, nullptr);
    map->cb_showChoose(1);
    ASSERT_NE(window("choose"), nullptr);
    map->cb_game(c.mode);
    advance(0.05f);
    const std::string context = "fuel " + std::to_string(c.fuel) + " mode " + gameModeToStr(c.mode);
    EXPECT_EQ(runningName() == "LoadLevelScene", c.starts) << context;
    if (c.starts) {
      EXPECT_TRUE(opened.empty()) << context;
      // Starting the loading scene only checks the fuel; the full amount is still there.
      EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::fuel), c.fuel) << "fuel is charged at battle start";
    } else {
      EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{"shop", "1,2"}})) << context;
      // A refused start must leave the flags usable, or the player could not choose another level.
      EXPECT_TRUE(map->getLocationsMenu()->isTouchEnabled()) << context;
    }
  }
}

TEST_F(MapLayerTest, NoFuelWithDialogsOffersTheDialog)
{
  Config::shared().set("useDialogs", "yes");
  setProgress(1);
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  // cb_game takes its level from the selection, so the level can be set directly without opening a
  // launch window.
  map->setSelectedLevel(1);
  map->cb_game(GameMode::normal);
  Config::shared().set("useDialogs", "no");
  // The description does not ask for dialogs ("usedialog" is not set), so the shop opens.
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{"shop", "1,2"}}));
}

TEST_F(MapLayerTest, LaunchWindowChoicePassesTheModeToTheLoadingScene)
{
  struct Case {
    const char* choice;
    GameMode expected;
  };
  for (const Case& c : {Case{"normal", GameMode::normal}, Case{"hard", GameMode::hard}}) {
    setProgress(1);
    // Well above the cost of either mode, so only the chosen mode decides the outcome.
    ScoreCounter::shared().setMoney(Counter::fuel, 99, false);
    MapLayer* map = startMap();
    ASSERT_NE(map, nullptr);
    map->cb_showChoose(0);
    auto* launch = dynamic_cast<LaunchLevelLayer2*>(window("choose"));
    ASSERT_NE(launch, nullptr);
    // Costs are handed to the window as text and belong to the level: level 0 asks 1 and 2, while
    // level 1 in the fuel test asks 3 and 5.
    EXPECT_EQ(launch->getParamCollection().get("cost", ""), "1");
    EXPECT_EQ(launch->getParamCollection().get("costhard", ""), "2");
    EXPECT_TRUE(getNodeByPath(launch, "normal")->isVisible());
    EXPECT_FALSE(getNodeByPath(launch, "hard")->isVisible());
    // The window opens on the normal panel. The choice only switches panels; the separate "play"
    // callback starts the level in the mode chosen last.
    launch->get_callback_by_description(c.choice)(nullptr);
    EXPECT_EQ(getNodeByPath(launch, "hard")->isVisible(), c.expected == GameMode::hard);
    launch->get_callback_by_description("play")(nullptr);
    advance(0.05f);
    ASSERT_EQ(runningName(), "LoadLevelScene") << c.choice;
    EXPECT_EQ(LoadLevelScene::getInstance()->getMode(), c.expected) << c.choice;
    EXPECT_EQ(LoadLevelScene::getInstance()->getLevelIndex(), 0);
  }
}

TEST_F(MapLayerTest, FirstLaunchWindowStartsInTheModeOfItsButtonAndHidesHardBeforeTheWin)
{
  // Version 1 opens LaunchLevelLayer, whose mode buttons start the level at once, without a "play"
  // step.
  Config::shared().set("launchversion", "1");
  ScoreCounter::shared().setMoney(Counter::fuel, 99, false);
  struct Case {
    int passed;
    const char* button;
    bool hardShown;
    GameMode expected;
  };
  // Level 0 must be won before its hard mode is offered: with no wins the lock stands in its
  // place, with one win the lock is gone.
  for (const Case& c : {Case{0, "pushgame_normalmode", false, GameMode::normal},
                        Case{1, "pushgame_hardmode", true, GameMode::hard}}) {
    setProgress(c.passed);
    MapLayer* map = startMap();
    ASSERT_NE(map, nullptr);
    map->cb_showChoose(0);
    auto* launch = dynamic_cast<LaunchLevelLayer*>(window("choose"));
    ASSERT_NE(launch, nullptr) << c.button;
    EXPECT_EQ(launch->getParamCollection().get("cost", ""), "1");
    EXPECT_EQ(getNodeByPath(launch, "hard")->isVisible(), c.hardShown) << c.button;
    EXPECT_EQ(getNodeByPath(launch, "hard_lock")->isVisible(), !c.hardShown) << c.button;
    launch->get_callback_by_description(c.button)(nullptr);
    advance(0.05f);
    ASSERT_EQ(runningName(), "LoadLevelScene") << c.button;
    EXPECT_EQ(LoadLevelScene::getInstance()->getMode(), c.expected) << c.button;
    EXPECT_EQ(window("choose"), nullptr);
  }
  // Version 2 is what the tests that expect LaunchLevelLayer2 rely on, so the shared setting goes
  // back to it.
  Config::shared().set("launchversion", "2");
}

TEST_F(MapLayerTest, DefeatsCountUntilATutorialStepTakesThem)
{
  std::vector<std::string> events;
  // The return value tells the map whether a tutorial step took the event. Only the third defeat's
  // event is taken here, so the count passes 1 and 2 untouched and is reset at 3.
  MapLayer::setTutorialDispatcher([&events](const std::string& event) {
    events.push_back(event);
    return event == "map_losenumber3";
  });
  for (int defeat = 1; defeat <= 3; ++defeat) {
    // 1 stands for a defeat and 2, in the victory test, for a win. The map uses the result up on
    // entry and writes 0, so it has to be written again for each round.
    UserData::shared().write("lastgameresult", 1);
    startMap();
    advance(0.1f);
    EXPECT_EQ(UserData::shared().get<int>("lastgameresult", -1), 0);
  }
  // The dispatcher holds a reference to the local list, so it must be removed before the test
  // ends.
  MapLayer::setTutorialDispatcher({});
  EXPECT_EQ(UserData::shared().get<int>("lose_counter", -1), 0) << "the third defeat's step reset the count";
  EXPECT_NE(std::find(events.begin(), events.end(), "map_losenumber2"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "map_afterlose"), events.end());
}

TEST_F(MapLayerTest, CurrencyBarOnTheMapSceneFollowsTheCounters)
{
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  auto* bar = dynamic_cast<ScoreLayer*>(map->getScene()->getChildByName(ScoreLayer::kName));
  ASSERT_NE(bar, nullptr) << "the bar sits on the map scene as \"scorelayer\"";
  struct Case {
    int counter;
    int value;
    const char* shown;
  };
  const Case cases[] = {{Counter::fuel, 7, "7"},
                        {Counter::gold, 130, "130"},
                        {Counter::stars, 4, "4"},
                        {Counter::tickets, 2, "2"},
                        {Counter::fuelTimer, 125, "2m 5s"}};
  for (const Case& c : cases) {
    // The bar already exists when the value changes, so the label must be updated by the change
    // and not just filled in at creation. A timer of 125 seconds is shown as 2 × 60 + 5, "2m 5s".
    ScoreCounter::shared().setMoney(c.counter, c.value, false);
    ASSERT_NE(bar->getLabel(c.counter), nullptr) << c.counter;
    EXPECT_EQ(bar->getLabel(c.counter)->getString(), c.shown) << c.counter;
  }
}

TEST_F(MapLayerTest, LaunchVersionZeroStartsDirectlyInNormalMode)
{
  Config::shared().set("launchversion", "0");
  ScoreCounter::shared().setMoney(Counter::fuel, 99, false);
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  map->cb_showChoose(0);
  advance(0.05f);
  // Put back before the ASSERT below, which would leave the function on failure and carry version
  // 0 into later tests.
  Config::shared().set("launchversion", "2");
  ASSERT_EQ(runningName(), "LoadLevelScene");
  EXPECT_EQ(LoadLevelScene::getInstance()->getMode(), GameMode::normal);
}

TEST_F(MapLayerTest, SurvivalFlagBeforeItsLevelShowsTheLockedWindow)
{
  // One win short of the ten that the survival flag asks for.
  setProgress(9);
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  map->cb_showChoose(3);
  auto* locked = toNodeExt(window("locked"));
  ASSERT_NE(locked, nullptr);
  // The window shows the level counted from 1, so index 3 becomes "4".
  EXPECT_EQ(locked->getParamCollection().get("level", ""), "4");
  EXPECT_EQ(locked->getParamCollection().get("after", ""), "10");
  EXPECT_EQ(window("choose"), nullptr);
}

TEST_F(MapLayerTest, TappingAFlagOpensTheLaunchWindow)
{
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  eng::Node* flag = map->getLocationsMenu()->getItemByName("flag0");
  ASSERT_NE(flag, nullptr);
  // Touches are sent in world coordinates, so the flag's centre is converted from its own space.
  const eng::Vec2 where =
      flag->convertToWorldSpace({flag->getContentSize().width / 2, flag->getContentSize().height / 2});
  auto& events = eng::EventDispatcher::getInstance();
  events.dispatchTouch(eng::EventDispatcher::TouchPhase::Began, 1, where);
  events.dispatchTouch(eng::EventDispatcher::TouchPhase::Ended, 1, where);
  advance(0.05f);
  EXPECT_NE(window("choose"), nullptr);
  EXPECT_EQ(map->getSelectedLevel(), 0);
  // Takes the window away at once, without a closing animation, so that the drag below reaches the
  // map.
  window("choose")->removeFromParent();

  // A drag that starts on the flag scrolls the map (the flag stays under the finger) and opens nothing.
  const eng::Vec2 start =
      flag->convertToWorldSpace({flag->getContentSize().width / 2, flag->getContentSize().height / 2});
  events.dispatchTouch(eng::EventDispatcher::TouchPhase::Began, 2, start);
  events.dispatchTouch(eng::EventDispatcher::TouchPhase::Moved, 2, start + eng::Vec2{-20, 0});
  events.dispatchTouch(eng::EventDispatcher::TouchPhase::Moved, 2, start + eng::Vec2{-40, 0});
  const eng::Vec2 end =
      flag->convertToWorldSpace({flag->getContentSize().width / 2, flag->getContentSize().height / 2});
  // The release point is measured again because the flag has moved with the map. The finger is
  // thus still on the flag when lifted, and only the distance dragged tells this gesture from a
  // tap.
  events.dispatchTouch(eng::EventDispatcher::TouchPhase::Ended, 2, end);
  EXPECT_FLOAT_EQ(map->getMapNode()->getPosition().x, -40);
  advance(0.05f);
  EXPECT_EQ(window("choose"), nullptr);
}

TEST_F(MapLayerTest, DragNeverShowsAreaOutsideThePicture)
{
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  // The 1280 x 480 picture is scaled to the 240-high screen: 640 wide, so x runs from -320 to 0.
  EXPECT_FLOAT_EQ(map->getMapNode()->getScale(), 0.5f);
  map->dragBegan({100, 100});
  // The finger moves 1100 to the left, but x stops at -320. The 50 upwards have no effect, because
  // the scaled picture is exactly as high as the screen.
  map->dragMoved({-1000, 150});
  EXPECT_FLOAT_EQ(map->getMapNode()->getPosition().x, -320);
  EXPECT_FLOAT_EQ(map->getMapNode()->getPosition().y, 0);
  map->dragMoved({500, 100});
  EXPECT_FLOAT_EQ(map->getMapNode()->getPosition().x, 0);
  // Moves left again just before letting go, so the following two seconds also cover movement
  // after the release, which must keep to the same limits.
  map->dragMoved({0, 100});
  advance(0.05f);
  map->dragEnded();
  advance(2.0f);
  const float x = map->getMapNode()->getPosition().x;
  EXPECT_LE(x, 0);
  EXPECT_GE(x, -320);
}

} // namespace

namespace {

TEST_F(MapLayerTest, ASurvivalFlagAlwaysStartsASurvivalRunAndChecksItsGold)
{
  // The survival location is flag 3; its level costs no fuel, so its gold price (40) is checked instead.
  struct Case {
    const char* launchversion;
    int gold;
    bool starts;
  };
  // Forty gold, the exact price, starts the run under each launch version, and 39 sends the player
  // to the shop.
  const Case cases[] = {{"1", 40, true}, {"0", 40, true}, {"2", 40, true}, {"1", 39, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("launchversion ") + c.launchversion + ", gold " + std::to_string(c.gold));
    Config::shared().set("launchversion", c.launchversion);
    // Ten wins satisfy the condition of the survival flag; with nine the locked window would open
    // instead.
    setProgress(10);
    ScoreCounter::shared().setMoney(Counter::gold, c.gold, false);
    opened.clear();
    MapLayer* map = startMap();
    ASSERT_NE(map, nullptr);
    map->cb_showChoose(3);
    // The second launch window offers only the survival run; its buttons name a mode all the same.
    if (window("choose"))
      map->cb_game(GameMode::normal);
    advance(0.05f);
    EXPECT_EQ(runningName() == "LoadLevelScene", c.starts);
    if (c.starts) {
      // The location decides the mode: it is survival even where cb_game was called with normal.
      EXPECT_EQ(LoadLevelScene::getInstance()->getMode(), GameMode::survival);
      EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::gold), c.gold) << "paid when the run starts";
    } else {
      EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{"shop", "1,1"}}));
    }
  }
  Config::shared().set("launchversion", "2");
}

TEST_F(MapLayerTest, TheFlagsComeBackWhenAWindowOverTheMapCloses)
{
  setProgress(1);
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  // As after a defeat or a path a tutorial took: the flags were left switched off.
  map->getLocationsMenu()->setEnabled(false);
  map->cb_showChoose(0);
  auto* choose = dynamic_cast<LayerExt*>(window("choose"));
  ASSERT_NE(choose, nullptr);
  // Closes the window the way a player would, through its closing animation, which the half second
  // lets finish. Removing the node directly would not exercise that path.
  choose->disappearance();
  advance(0.5f);
  EXPECT_EQ(window("choose"), nullptr);
  EXPECT_TRUE(map->getLocationsMenu()->isTouchEnabled());
}

TEST_F(MapLayerTest, AVictoryEndsTheRowOfDefeats)
{
  // Two earlier defeats make the reset visible: a win that was ignored would leave 2, and one
  // counted as a defeat would give 3.
  UserData::shared().write("lose_counter", 2);
  UserData::shared().write("lastgameresult", 2);
  setProgress(1);
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  advance(0.1f);
  EXPECT_EQ(UserData::shared().get<int>("lose_counter", -1), 0);
  EXPECT_EQ(UserData::shared().get<int>("lastgameresult", -1), 0);
}

TEST_F(MapLayerTest, AWindowClosingIsNoNewVisitOfTheMap)
{
  std::vector<std::string> events;
  MapLayer::setTutorialDispatcher([&events](const std::string& event) {
    events.push_back(event);
    // Takes no event, so no tutorial step changes what the map does and the list simply records
    // what was sent.
    return false;
  });
  setProgress(1);
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  advance(0.1f);
  map->cb_showChoose(0);
  dynamic_cast<LayerExt*>(window("choose"))->disappearance();
  advance(0.5f);
  MapLayer::setTutorialDispatcher({});
  // Closing the launch window gives the map control again, but must not send the entry event a
  // second time and so start entry tutorials anew.
  EXPECT_EQ(std::count(events.begin(), events.end(), "map_onenter"), 1) << "greeted once";
  EXPECT_EQ(std::count(events.begin(), events.end(), "map_onchoose"), 1);
}

TEST_F(MapLayerTest, TheBackKeyLeavesTheMapButFirstClosesTheWindowOverIt)
{
  auto title = eng::Scene::create();
  title->setName("TitleScene");
  runScene(title);
  // Pushed on top of the title scene, so that leaving the map has a scene to return to.
  eng::Director::getInstance().pushScene(MapLayer::scene());
  advance(0.05f);
  // Written after the map has started, which is enough here: the survival condition is checked
  // when the flag is chosen.
  setProgress(9);
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  ASSERT_NE(scene, nullptr);
  auto* map = dynamic_cast<MapLayer*>(scene->getMainLayer());
  map->cb_showChoose(3);
  ASSERT_NE(window("locked"), nullptr) << "the survival flag needs more levels";
  // Sends a full press and release, then leaves time for a window to close or a scene to change
  // before the next press.
  auto back = [this] {
    eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, true);
    eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, false);
    advance(0.5f);
  };
  back();
  EXPECT_EQ(window("locked"), nullptr);
  EXPECT_EQ(runningName(), "MapScene") << "one press closes the window only";
  back();
  EXPECT_EQ(runningName(), "TitleScene");
}

TEST_F(MapLayerTest, ThePointerAtAWindowEdgeMovesTheMapButNotUnderAWindow)
{
  setProgress(1);
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  eng::Node* picture = map->getMapNode();
  // The picture is made far wider than the screen and placed away from both ends, so the limits of
  // scrolling cannot stop the movement being tested.
  picture->setContentSize({3000, 240});
  picture->setScale(1);
  picture->setPosition({-1000, 0});
  MouseHoverScroll::shared().setDesignSize(design);
  MouseHoverScroll::shared().onMouseMoved({design.width - 2, design.height / 2});
  advance(0.5f);
  const float moved = picture->getPosition().x;
  EXPECT_LT(moved, -1000.0f) << "near the right edge the map shows more of its right side";
  map->cb_showChoose(0);
  advance(0.5f);
  // The pointer is still at the edge here, so it is the open window alone that stops the
  // scrolling.
  EXPECT_FLOAT_EQ(picture->getPosition().x, moved) << "a window over the map holds it still";
  // The shared scroll object keeps the last pointer position, so it is moved to the middle to stop
  // edge scrolling from reaching later tests.
  MouseHoverScroll::shared().onMouseMoved({design.width / 2, design.height / 2});
}

TEST_F(MapLayerTest, AFlingFollowsTheLastStepOfTheFingerOnly)
{
  MapLayer* map = startMap();
  ASSERT_NE(map, nullptr);
  eng::Node* picture = map->getMapNode();
  picture->setContentSize({3000, 240});
  picture->setScale(1);
  picture->setPosition({-1000, 0});
  // A long slow drag: 500 units in steps of 5; the fling after it moves by about the last step.
  map->dragBegan({600, 100});
  // One hundred steps of 5 units, each followed by a frame. The update calls are made by hand so
  // that every step of the finger falls into its own frame of 1/60 second.
  for (int x = 595; x >= 100; x -= 5) {
    map->dragMoved({static_cast<float>(x), 100});
    map->update(1.0f / 60);
  }
  map->dragEnded();
  // About -1500 after the drag, well inside the wide picture, so a limit cannot cut the fling
  // short and hide a wrong length.
  const float released = picture->getPosition().x;
  for (int i = 0; i < 60; ++i)
    map->update(1.0f / 60);
  // Forty units equal eight finger steps. A fling fed by the whole drag of 500 would go far past
  // that, and the check below makes sure that there is some fling at all.
  EXPECT_LT(released - picture->getPosition().x, 40.0f) << "a fling of a few steps, not of the whole drag";
  EXPECT_GT(released - picture->getPosition().x, 0.0f);
}

} // namespace
