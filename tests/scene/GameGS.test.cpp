// @file The battle screen played with taps: building, upgrading and selling, digging, calling a wave early,
// the squad drop, pause and restart, the speed-up, and the end of the battle.
#include "SceneFixture.h"

#include "battle/TowerPlace.h"
#include "battle/Unit.h"
#include "scene/BattleDialogs.h"
#include "scene/LevelStatisticLayer.h"
#include "scene/ScoresNode.h"
#include "scene/TowerMenus.h"
#include "scene/WaveIcon.h"

#include <algorithm>

namespace {
int gears()
{
  return ScoreCounter::shared().getMoney(Counter::gears);
}
// Collected afresh from the board at each call. The pointers are borrowed from the board's units,
// so fetch them again after building, upgrading or selling instead of keeping old ones.
std::vector<Unit*> towers(GameGS* screen)
{
  std::vector<Unit*> out;
  for (const auto& u : screen->getGameBoard().getUnits())
    if (u->getType() == UnitType::tower)
      out.push_back(u.get());
  return out;
}
} // namespace

class BattleScreenTest : public SceneTest {
protected:
  GameGS* screen = nullptr;
  void SetUp() override
  {
    SceneTest::SetUp();
    screen = startBattle(0);
    untilPlayable(screen);
  }
  // Finds the item by name at each tap, so the menu may rebuild its items in between. A failed
  // ASSERT leaves only this helper; the calling test goes on.
  void tapItem(TowerMenuBase* menu, const std::string& name)
  {
    eng::Node* item = menu->getChildByName(name);
    ASSERT_NE(item, nullptr) << name;
    tap(onScreen(item));
  }
};

TEST_F(BattleScreenTest, BuildUpgradeAndSellWithTaps)
{
  TowerPlace* place = screen->getTowerPlaces().front().get();
  // Both positions are copied now, because the place goes away under the tower and its pointer
  // must not be used after that.
  const eng::Vec2 placeOnScreen = onScreen(place);
  const eng::Vec2 placeOnMap = place->getPosition();
  tap(placeOnScreen);
  MenuCreateTower* build = screen->getMenuCreateTower();
  ASSERT_TRUE(build->isOpen());
  const std::vector<std::string> names = build->towerNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(std::count(names.begin(), names.end(), "flamer"), 0) << "the level excludes it";

  // Read before the first tap, so the check after the second one covers both: selecting must cost
  // nothing and building exactly the level 1 price.
  const int before = gears();
  const int price = mlTowersInfo::shared().getCost(names.front(), 1);
  tapItem(build, names.front());
  EXPECT_TRUE(towers(screen).empty()) << "the first tap only selects";
  tapItem(build, names.front());
  ASSERT_EQ(towers(screen).size(), 1u) << "the second tap on the same item builds";
  EXPECT_EQ(gears(), before - price);
  EXPECT_FALSE(build->isOpen());
  EXPECT_EQ(screen->getTowerPlaceInLocation(placeOnMap), nullptr) << "the place is gone under the tower";

  Unit* tower = towers(screen).front();
  tower->setMaxLevelForLevel(3); // as if the laboratory had researched it
  tap(onScreen(tower));
  MenuTower* menu = screen->getMenuTower();
  ASSERT_TRUE(menu->isOpen());
  // Enough gears that the upgrade cannot fail for want of money.
  ScoreCounter::shared().setMoney(Counter::gears, 10000, false);
  // The first tap selects and the second confirms, as with building, so two taps raise the tower
  // by one level, from 1 to 2.
  tapItem(menu, "upgrade");
  tapItem(menu, "upgrade");
  ASSERT_EQ(towers(screen).size(), 1u);
  EXPECT_EQ(towers(screen).front()->getLevel(), 2u);

  // The tower is looked up again and tapped to open its menu anew for the sale.
  tap(onScreen(towers(screen).front()));
  // Read after the upgrade is paid, so the rise below comes from the sale alone.
  const int beforeSale = gears();
  tapItem(screen->getMenuTower(), "sell");
  tapItem(screen->getMenuTower(), "sell");
  EXPECT_TRUE(towers(screen).empty());
  EXPECT_GT(gears(), beforeSale);
  EXPECT_NE(screen->getTowerPlaceInLocation(placeOnMap), nullptr) << "selling gives the place back";
}

TEST_F(BattleScreenTest, EmptyTapsAndAClosedPlaceThatIsDug)
{
  // Taps on empty ground with nothing selected must neither crash nor open anything.
  tap({512, 20});
  tap({512, 20});
  EXPECT_FALSE(screen->getMenuCreateTower()->isOpen());

  // The false makes the place inactive, which is why a tap on it opens the dig menu and not the
  // build menu.
  auto closed = screen->addTowerPlace({{520, 140}, false});
  ASSERT_TRUE(closed);
  ASSERT_FALSE(closed->getActive());
  // One gear short of the price, the closest case that must still be refused.
  ScoreCounter::shared().setMoney(Counter::gears, mlTowersInfo::shared().getDigCost() - 1, false);
  tap(onScreen(closed.get()));
  MenuDig* dig = screen->getMenuDig();
  ASSERT_TRUE(dig->isOpen());
  tapItem(dig, "dig");
  tapItem(dig, "dig");
  EXPECT_FALSE(closed->getActive()) << "not enough gears: the place stays closed";

  ScoreCounter::shared().setMoney(Counter::gears, 500, false);
  tap(onScreen(closed.get()));
  // What the refused attempt left behind decides whether the tap above ends with an open menu; if
  // not, a second tap opens it.
  if (!dig->isOpen())
    tap(onScreen(closed.get()));
  ASSERT_TRUE(dig->isOpen());
  tapItem(dig, "dig");
  tapItem(dig, "dig");
  EXPECT_TRUE(closed->getActive());
  // Starting from a round 500, the rest shows that the price was taken exactly once, though the
  // item was tapped twice.
  EXPECT_EQ(gears(), 500 - mlTowersInfo::shared().getDigCost());
  EXPECT_FALSE(dig->isOpen()) << "paying must not reopen the closed dig menu";
  EXPECT_FALSE(dig->isVisible());
}

TEST_F(BattleScreenTest, CallingAWaveEarlyPaysTheBonusOnce)
{
  // Play the first wave through, then wait for the second icon to appear.
  for (int i = 0;
       i < 60 * 120 && (screen->getWaveIcons().empty() || !screen->getWaveIcons().front()->isVisible() ||
                        !screen->isFirstWaveStarted());
       ++i) {
    // Taps only until the first wave has started; otherwise the loop could use up the second icon,
    // the one this test needs.
    if (!screen->getWaveIcons().empty() && screen->getWaveIcons().front()->isVisible() &&
        !screen->isFirstWaveStarted())
      tap(onScreen(screen->getWaveIcons().front().get()));
    steps(1);
  }
  // Nobody defends the road here, so plenty of lives keep the battle from being lost while the
  // second icon is awaited.
  ScoreCounter::shared().setMoney(Counter::lives, 1000, false);
  for (int i = 0;
       i < 60 * 120 && (screen->getWaveIcons().empty() || !screen->getWaveIcons().front()->isVisible()); ++i)
    steps(1);
  ASSERT_FALSE(screen->getWaveIcons().empty());
  // A counted pointer, since the icon leaves the screen's list when tapped and is clicked once
  // more at the end.
  const eng::IntrusivePtr<WaveIcon> icon = screen->getWaveIcons().front();
  ASSERT_GT(icon->getDelay(), 0);
  const int before = gears();
  // Worked out before the tap from the icon's own times, because the bonus depends on how long the
  // icon has been shown. The check below allows one gear less, for the time that may pass during
  // the tap.
  const int expected =
      GameGS::waveBonus(screen->getMaxScoreForStartWave(), icon->getElapsedSinceShown(), icon->getDelay());
  ASSERT_GT(expected, 0);
  tap(onScreen(icon.get()));
  EXPECT_TRUE(screen->getWaveIcons().empty());
  EXPECT_GE(gears(), before + expected - 1) << "the bonus is paid in gears";
  const int after = gears();
  // Called directly, as a tap could no longer find the icon. The check leaves room for up to 50
  // gears of other income.
  icon->on_click(nullptr);
  EXPECT_LE(gears(), after + 50) << "a stale icon starts nothing and pays nothing more";
}

TEST_F(BattleScreenTest, SquadDropAndItsCancel)
{
  MenuItemCooldown* desant = screen->getDesantButton();
  // The button starts uncharged, so its cooldown has to run out before the first tap can do
  // anything.
  seconds(30);
  ASSERT_TRUE(desant->isEnabled()) << "charged after its cooldown";
  tap(onScreen(desant));
  steps(1);
  EXPECT_EQ(screen->getTouchMode(), TouchMode::Desant);
  tap(onScreen(desant));
  steps(1);
  EXPECT_EQ(screen->getTouchMode(), TouchMode::Normal) << "the same button again cancels";

  // The cancelled drop must not have used up the charge, or this third tap could not enter the
  // mode again.
  tap(onScreen(desant));
  steps(1);
  ASSERT_EQ(screen->getTouchMode(), TouchMode::Desant);
  const auto& routes = screen->getGameBoard().getCreepsRoutes();
  ASSERT_FALSE(routes.empty());
  // The middle point of the first route, which is sure to lie on the road. Routes are in map
  // coordinates, so it is converted before the tap.
  const eng::Vec2 road = routes.front().main[routes.front().main.size() / 2];
  const std::size_t unitsBefore = screen->getGameBoard().getUnits().size();
  tap(screen->getObjectsLayer()->convertToWorldSpace(road));
  steps(1);
  EXPECT_EQ(screen->getTouchMode(), TouchMode::Normal);
  EXPECT_GT(screen->getGameBoard().getUnits().size(), unitsBefore) << "soldiers on the road";
  EXPECT_FALSE(desant->isEnabled()) << "the cooldown starts again";
}

TEST_F(BattleScreenTest, PauseCoversTheBattleAndFreezesIt)
{
  auto* scene = dynamic_cast<SmartScene*>(screen->getParent());
  ASSERT_NE(scene, nullptr);
  screen->menuPause(nullptr);
  ASSERT_EQ(scene->getStack().size(), 2u);
  // The board's own clock is the measure: it must stand still under the window and move again
  // after resume.
  const float before = screen->getGameBoard().getGameTime();
  seconds(2);
  EXPECT_FLOAT_EQ(screen->getGameBoard().getGameTime(), before) << "covered battles do not run";
  screen->menuPause(nullptr);
  EXPECT_EQ(scene->getStack().size(), 2u) << "one pause window at a time";

  // Held by a counted pointer because restartGame is called on it after resumeGame has already
  // ended the window.
  const eng::IntrusivePtr<GamePauseLayer> pause(
      dynamic_cast<GamePauseLayer*>(scene->getStack().back().get()));
  ASSERT_NE(pause, nullptr);
  pause->resumeGame();
  pause->restartGame(); // the window is done after the first choice
  steps(2);
  EXPECT_EQ(scene->getStack().size(), 1u);
  EXPECT_EQ(GameGS::getInstance(), screen) << "no restart after resume";
  seconds(1);
  EXPECT_GT(screen->getGameBoard().getGameTime(), before);

  // The back key opens the pause and closes it again, once per press.
  auto back = [] {
    // Press and release are sent as a pair and followed by one step, so each call is one full key
    // press. If the closing press also reached the battle, the stack would be 2 again.
    eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, true);
    eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, false);
    steps(1);
  };
  back();
  EXPECT_EQ(scene->getStack().size(), 2u);
  back();
  EXPECT_EQ(scene->getStack().size(), 1u) << "the press that closes the pause must not open it again";
}

TEST_F(BattleScreenTest, SpeedUpComesBackAtTheConfiguredRateAfterADialog)
{
  // Set before the fast mode is switched on, to a value other than the 2 restored at the end, so
  // that a fixed rate in the code would be noticed.
  Config::shared().set("speedRate", "3");
  screen->menuFastModeEnabled(nullptr, true);
  auto& scheduler = eng::Director::getInstance().getScheduler();
  EXPECT_FLOAT_EQ(scheduler.getTimeScale(), 3);
  screen->menuPause(nullptr);
  steps(1);
  EXPECT_FLOAT_EQ(scheduler.getTimeScale(), 1) << "dialogs run at normal speed";
  auto* scene = dynamic_cast<SmartScene*>(screen->getParent());
  dynamic_cast<BattleDialog*>(scene->getStack().back().get())->resumeGame();
  steps(1);
  EXPECT_FLOAT_EQ(scheduler.getTimeScale(), 3);
  screen->menuFastModeEnabled(nullptr, false);
  EXPECT_FLOAT_EQ(scheduler.getTimeScale(), 1);
  // Config is shared between tests, so the rate must not stay at 3.
  Config::shared().set("speedRate", "2");
}

TEST_F(BattleScreenTest, RestartBuildsOneFreshScreenAndOneHud)
{
  auto* scene = dynamic_cast<SmartScene*>(screen->getParent());
  // Lets the old battle run for a while, so that the restart has a used state to replace and not a
  // fresh one.
  seconds(5);
  GameGS::restartLevel();
  steps(1);
  GameGS* fresh = GameGS::getInstance();
  ASSERT_NE(fresh, nullptr) << "the old screen's end must not unregister the new one";
  EXPECT_NE(fresh, screen);
  int huds = 0;
  // Each child that is a ScoresNode adds 1, so a display left over from the old screen would give
  // 2.
  for (const auto& child : scene->getChildren())
    huds += dynamic_cast<ScoresNode*>(child.get()) != nullptr;
  EXPECT_EQ(huds, 1);
  EXPECT_EQ(fresh->getGameBoard().getCurrentLevelIndex(), 0);
  // The generator is one shared object that outlives the screens; waves left in it would push the
  // count above 8.
  EXPECT_EQ(WaveGenerator::shared().getWavesCount(), 8) << "the old level's waves are not appended to";
  untilPlayable(fresh);
}

TEST_F(BattleScreenTest, DefeatShowsTheResultWindowAndIgnoresTheBackKey)
{
  // With a single life, the first loss ends the battle, which keeps the wait short.
  ScoreCounter::shared().setMoney(Counter::lives, 1, false);
  auto* scene = dynamic_cast<SmartScene*>(screen->getParent());
  // Calls each wave as soon as its icon shows, to hurry the defeat. The limit of 12000 steps makes
  // a battle that never ends fail at the check below instead of hanging.
  for (int i = 0; i < 60 * 200 && !screen->getGameBoard().isGameFinished(); ++i) {
    if (!screen->getWaveIcons().empty() && screen->getWaveIcons().front()->isVisible())
      screen->getWaveIcons().front()->on_click(nullptr);
    steps(1);
  }
  ASSERT_TRUE(screen->getGameBoard().isGameFinished());
  EXPECT_EQ(screen->getTouchMode(), TouchMode::Disabled);
  eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, true);
  eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, false);
  EXPECT_EQ(scene->getStack().size(), 1u) << "no pause between the end and the result";
  // The result window comes only some time after the end, which is the gap the back key was
  // pressed in.
  seconds(1.2f);
  ASSERT_EQ(scene->getStack().size(), 2u);
  // The shipped battle shows the statistics window (it offers the hero trial after a defeat).
  auto* result = dynamic_cast<LevelStatisticLayer*>(scene->getStack().back().get());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->getResult(), LevelStatisticLayer::Result::defeat);
  EXPECT_EQ(UserData::shared().get<std::string>("lastgameresult", ""), "1");
}

TEST_F(SceneTest, HeroIsSelectedByItsIconAndSentAlongTheRoad)
{
  // This has to be set before the battle starts, so the test builds on SceneTest and not on the
  // fixture that starts a battle in SetUp.
  Config::shared().set("useHero", "yes");
  GameGS* screen = startBattle(2);
  std::vector<std::string> log;
  // Connected before the hero gets any order, so the log is sure to hold the move that is checked
  // at the end.
  screen->setEventLog([&log](const std::string& line) { log.push_back(line); });
  untilPlayable(screen);
  const auto& heroes = screen->getGameBoard().getHeroes();
  if (heroes.empty())
    GTEST_SKIP() << "the shipped squad has no hero on this level";
  eng::Node* icon = screen->getMenu()->getChildByName("hero0");
  ASSERT_NE(icon, nullptr) << "one portrait per hero";
  tap(onScreen(icon));
  steps(1);
  ASSERT_EQ(screen->getTouchMode(), TouchMode::HeroCommand);
  ASSERT_NE(screen->getCurrentHero(), nullptr);

  const auto& route = screen->getGameBoard().getCreepsRoutes().front().main;
  // A third of the way along the first route: a point on the road, away from both of its ends.
  const eng::Vec2 target = route[route.size() / 3];
  tap(screen->getObjectsLayer()->convertToWorldSpace(target));
  steps(1);
  EXPECT_EQ(screen->getTouchMode(), TouchMode::Normal);
  EXPECT_EQ(screen->getCurrentHero(), nullptr) << "the order given, the hero is let go";
  // rfind with position 0 matches only at the start of the line. A refusal starts with "heroMove "
  // as well, so this check alone would accept it; the next one rules it out.
  EXPECT_TRUE(
      std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("heroMove ", 0) == 0; }));
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) {
    return l == "heroMove refused";
  })) << "a point on the road is reachable";
  // Put back because Config is shared and other tests start their battles without heroes.
  Config::shared().set("useHero", "no");
}
