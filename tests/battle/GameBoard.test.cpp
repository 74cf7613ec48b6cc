// @file Tests of the board: level loading, routes, whole battles to victory and defeat, results and rewards.
#include "GameBoardFixture.h"

#include "battle/Decoration.h"
#include "battle/TowerPlace.h"
#include "framework/Factory.h"
#include "progress/HeroExp.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace {
// Level 1 supplies all the route cases at once: an earth route, a hero-only route, a sky route,
// and a second route named 0 that must not survive loading.
TEST_F(BoardTest, RoutesAreOrderedByNameAndDuplicatesDropped)
{
  // The scale has to be set before loadLevel, because the routes already hold scaled coordinates
  // when loading returns. The next test starts from 1 again, since SetUp resets it.
  GameBoard::setDesignScale(2);
  board->loadLevel(1, GameMode::normal);
  const auto& routes = board->getCreepsRoutes();
  ASSERT_EQ(3u, routes.size()) << "the second route named 0 is dropped";
  EXPECT_EQ(UnitLayer::earth, routes[0].type);
  EXPECT_EQ(eng::Vec2(20, 40), routes[0].main.front()) << "coordinates take the design scale";
  EXPECT_TRUE(routes[1].onlyForHero);
  EXPECT_EQ(UnitLayer::sky, routes[2].type);
  EXPECT_EQ(routes[0].main, routes[0].left) << "a missing side lane falls back to main";

  // Creeps never get a hero-only route, and a foreign or negative index falls back by the modulo rule.
  EXPECT_EQ(&routes[0], board->getRouteForCreeps(UnitLayer::earth, 1));
  // Only one earth route is open to creeps, so every index reduces to it: 1 and -7 both leave 0
  // when taken modulo 1. A negative index must not reach the list as it is.
  EXPECT_EQ(&routes[0], board->getRouteForCreeps(UnitLayer::earth, -7));
  EXPECT_EQ(&routes[2], board->getRouteForCreeps(UnitLayer::sky, 0));
  EXPECT_EQ(nullptr, board->getRouteForCreeps(UnitLayer::sea, 0));
  EXPECT_TRUE(board->getRandomRoute(UnitLayer::sea, 0, RouteSubType::main).empty());

  // The first earth route starts at (20, 40), about 113 from (100, 120), so a limit of 1000 leaves
  // it well within reach.
  float limit = 1000;
  const TripleRoute near = board->getRoute(UnitLayer::any, {100, 120}, limit, true);
  EXPECT_EQ(UnitLayer::earth, near.type);
  EXPECT_FALSE(near.onlyForHero);
  float d = 0;
  // The tested point is the route's own first point, so even a radius of 1 accepts it and the
  // reported distance is 0. The point (500, 500) fails with a radius ten times as wide.
  EXPECT_TRUE(board->checkPointOnRoute({20, 40}, 1, UnitLayer::earth, &d));
  EXPECT_FLOAT_EQ(0, d);
  EXPECT_FALSE(board->checkPointOnRoute({500, 500}, 10, UnitLayer::earth));
}

// With no wave left to play, the battle must end by itself within the first second and not wait
// for a creep. Zero lives make that end a defeat.
TEST_F(BoardTest, ALevelWithOnlyDeveloperWavesStillEnds)
{
  board->loadLevel(1, GameMode::normal);
  board->startGame();
  play(1);
  EXPECT_TRUE(board->isAllWavesFinished());
  EXPECT_TRUE(board->isGameFinished());
  EXPECT_EQ(0, board->getFinishParams().stars) << "no healths: a defeat, and a defeat earns no stars";
}

// Ten hours of frames: the sum must not drift (a float gains only 1/64 s a frame past 2^15 s).
TEST_F(BoardTest, GameTimeStaysExactOverTenHours)
{
  // The expected value multiplies this same float, widened to double, so the rounding of 1/60
  // itself does not count as drift. 60 * 36000 frames are 2,160,000 steps, or about 36,000 s, and
  // the sum may be off by 0.01 s at most.
  const float frame = 1.0f / 60;
  constexpr long kFrames = 60L * 36000;
  for (long i = 0; i < kFrames; ++i)
    board->update(frame);
  EXPECT_NEAR(board->getGameTime(), static_cast<double>(frame) * kFrames, 0.01);
}

// A level that cannot be read must not leave the player in an endless battle. It loads without
// routes, and the usual finish path still runs: the screen is told once and the failure is
// counted.
TEST_F(BoardTest, AMissingLevelFileEndsAtOnceAsADefeat)
{
  board->loadLevel(9, GameMode::normal);
  EXPECT_TRUE(board->getCreepsRoutes().empty());
  board->startGame();
  play(1);
  EXPECT_TRUE(board->isGameFinished());
  EXPECT_EQ(1, view.count("onFinishGame"));
  EXPECT_EQ(1, Achievements::shared().count("level_failed"));
}

TEST_F(BoardTest, LevelParametersSetTheCountersAndExcludeTowers)
{
  board->loadLevel(0, GameMode::normal);
  EXPECT_EQ(300, money(Counter::gears));
  EXPECT_EQ(10, money(Counter::lives));
  EXPECT_EQ(10, board->getStar(3));
  EXPECT_EQ(1, view.count("excludeTower laser"));
  EXPECT_EQ(2u, view.places.size());
  EXPECT_TRUE(view.places[0]->getActive());
  EXPECT_FALSE(view.places[1]->getActive());

  // The same board takes the second level only after clear. The hard figures then replace the
  // normal ones and are not added to them: 100 gears, not 400.
  board->clear();
  board->loadLevel(0, GameMode::hard);
  EXPECT_EQ(100, money(Counter::gears));
  EXPECT_EQ(2, money(Counter::lives));
}

// Hard mode gives only 2 lives, so the level is lost without any tower being built. The first two
// seconds check the wave's start, the rest the defeat and what it records.
TEST_F(BoardTest, CreepsWalkTheRouteAndCostLivesUntilTheBattleIsLost)
{
  board->loadLevel(0, GameMode::hard);
  board->startGame();
  play(2);
  ASSERT_EQ(1, view.count("onStartWave 0"));

  EXPECT_EQ(1, view.count("createIconForWave 0 earth at 100.00x400.00 delay 0.00"))
      << "the first wave's countdown is 0";
  EXPECT_EQ(1, view.count("createRoutesMarkers earth"));
  // The unit list can hold other kinds of unit, so the creeps are counted by type and the list's
  // size is not used.
  int creeps = 0;
  for (const UnitPtr& u : board->getUnits())
    creeps += u->getType() == UnitType::creep ? 1 : 0;
  EXPECT_EQ(3, creeps) << "three creeps half a second apart";
  EXPECT_FALSE(board->isGameFinished());

  // The 20 seconds are an upper bound, since play returns as soon as the battle is finished.
  play(20);
  ASSERT_TRUE(board->isGameFinished());
  const FinishLevelParams& r = board->getFinishParams();
  // The check accepts a negative count too, because a creep can cost more lives than are left. The
  // starting number stays in startLives, apart from this one.
  EXPECT_LT(r.livesLeft, 1);
  EXPECT_EQ(0, r.stars);
  EXPECT_EQ(2, r.startLives);
  EXPECT_GE(Achievements::shared().count("skip_enemies"), 1);
  EXPECT_FALSE(UserData::shared().level_isComplite(0));
  EXPECT_EQ(1, view.count("onFinishGame"));
}

TEST_F(BoardTest, TheScreenSeesTheBattleInOrder)
{
  board->loadLevel(0, GameMode::hard);
  board->startGame();
  // The list below is compared as a whole, so one extra recorded call would fail the test. Object
  // records are switched off before the first frame runs.
  view.recordObjects = false;
  play(60);
  // The wave starts right after its icon because the fixture's view resumes the wave generator as
  // soon as the icon is recorded. No second icon appears, as the battle is over before the next
  // wave.
  const std::vector<std::string> expected = {
      "loadLevel 0",
      "addTowerPlace 500.00x450.00 active",
      "addTowerPlace 300.00x350.00",
      "startGame",
      "createRoutesMarkers earth",
      "createIconForWave 0 earth at 100.00x400.00 delay 0.00",
      "onStartWave 0",
      "onCreateUnit",
      "onCreateUnit",
      "onCreateUnit",
      "onFinishGame",
  };
  EXPECT_EQ(expected, view.calls) << "three tough creeps walk through; the first to arrive ends the battle";
}

// One gun on the active place is enough to kill all three waves of three creeps. The test follows
// the money through the whole battle, then wins the level again to see which rewards are paid a
// second time.
TEST_F(BoardTest, ABattleWonWithATowerStoresTheResultAndPaysTheRewards)
{
  board->loadLevel(0, GameMode::normal);
  board->startGame();
  bool victory = false;
  board->addFinishListener([&](bool v) { victory = v; });
  // createTower is given only a tower name and builds on the place selected in the view, so the
  // selection must come first. The gun costs 100 of the 300 starting gears.
  view.setSelectedTowerPlaces(view.places[0].get());
  ASSERT_TRUE(board->createTower("gun"));
  EXPECT_EQ(200, money(Counter::gears));
  // Gold is read before the fight so that the award can be checked as a difference, whatever the
  // store held at the start.
  const int gold = money(Counter::gold);
  play(120);
  ASSERT_TRUE(board->isGameFinished());
  const FinishLevelParams& r = board->getFinishParams();
  EXPECT_TRUE(victory);
  // No creep got through, so all 10 lives are left. That just meets the third threshold of 10 and
  // gives three stars.
  EXPECT_EQ(10, r.livesLeft);
  EXPECT_EQ(3, r.stars);
  EXPECT_EQ(3, r.wavesFinished);
  EXPECT_EQ(9, r.creepsKilled);
  EXPECT_EQ(100, r.spentOnTowers);
  EXPECT_EQ(200 + 9 * 7, money(Counter::gears)) << "each kill pays the creep's score";
  EXPECT_GT(r.score, 0);
  EXPECT_TRUE(UserData::shared().level_isComplite(0));
  EXPECT_EQ(3, UserData::shared().level_getScoresByIndex(0));
  EXPECT_EQ(gold + 30, money(Counter::gold)) << "the three-star award";
  EXPECT_EQ(3, money(Counter::stars));
  EXPECT_EQ(1, Achievements::shared().count("level_successfull"));
  EXPECT_EQ(1, Achievements::shared().count("level_3star"));
  EXPECT_EQ(9, Achievements::shared().count("kill_enemies"));

  // The second win of the same level counts the first-time achievements no more.
  board->clear();
  board->loadLevel(0, GameMode::normal);
  board->startGame();
  // After the reload the place is looked up by its position, 500x450, which is the level's active
  // place.
  view.setSelectedTowerPlaces(view.getTowerPlaceInLocation({500, 450}));
  ASSERT_TRUE(board->createTower("gun"));
  play(120);
  ASSERT_TRUE(board->isGameFinished());
  EXPECT_EQ(1, Achievements::shared().count("level_successfull"));
  // Stars are paid for the improvement over the stored result: the first win took the level from 0
  // to 3, and the second adds 3 - 3 = 0.
  EXPECT_EQ(3, money(Counter::stars)) << "no improvement, no new stars";
}

TEST_F(BoardTest, StarsFollowTheThresholdsAndADefeatEarnsNone)
{
  struct Case {
    int lives, s1, s2, s3, stars;
  };
  // The highest threshold reached decides, not the number of thresholds passed: 5 lives against
  // 10, 20 and 5 still give 3 stars. With 12 lives against 1, 10 and 18 the answer is 2. Zero
  // lives earn nothing even when all thresholds are 0, while a battle survived with 4 lives under
  // 5, 6 and 7 earns nothing either.
  const Case cases[] = {{12, 1, 10, 18, 2}, {20, 1, 10, 18, 3}, {1, 0, 0, 0, 3}, {0, 0, 0, 0, 0},
                        {-3, 0, 0, 0, 0},   {5, 10, 20, 5, 3},  {4, 5, 6, 7, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(c.stars, computeStars(c.lives, c.s1, c.s2, c.s3)) << c.lives << " lives";
}

TEST_F(BoardTest, StartingBonusItemsAreGrantedOnlyOnce)
{
  // The fixture's board was the first one built on this fresh store.
  EXPECT_EQ(4, UserData::shared().bonusitem_count(1));
  EXPECT_EQ(3, UserData::shared().bonusitem_count(3)) << "no initcount: the number itself";
  // Building another board on the same store is the check itself: a grant repeated by the
  // constructor would raise the count above 4.
  GameBoard second;
  EXPECT_EQ(4, UserData::shared().bonusitem_count(1));
}
} // namespace

namespace {
// The level creates the events through the factory, so the test holds no pointer to them. They
// report through this shared list, which the test must empty before loading.
std::vector<std::string> g_recorded;

// A scripted event that only records that it ran.
class RecordEvent : public EventBase {
public:
  void execute(NodeExt*) override { g_recorded.push_back(_tag); }
  // Only the tag is kept here. Other parameters go on to the base class, so whatever it reads from
  // a level file still reaches it.
  void setParam(const std::string& name, const std::string& value) override
  {
    if (name == "tag")
      _tag = value;
    else
      EventBase::setParam(name, value);
  }
  std::string getParam(const std::string& name) const override { return name == "tag" ? _tag : ""; }

private:
  std::string _tag;
};

TEST_F(BoardTest, LevelEventsRunAtWaveStartsAndSceneActionsRunOnce)
{
  // The type must be booked before loadLevel, because the scene actions are created and run while
  // the level loads.
  Factory::shared().book<RecordEvent>("testrecord");
  g_recorded.clear();
  const auto owner = Decoration::create();
  board->setEventsOwner(owner.get());
  board->loadLevel(3, GameMode::normal);
  EXPECT_EQ((std::vector<std::string>{"scene_actions"}), g_recorded);
  board->startGame();
  play(3);
  EXPECT_EQ((std::vector<std::string>{"scene_actions", "wave1", "wave1again", "wave1normal"}), g_recorded)
      << "lists of one name add up in document order; the mode list follows";
  // The owner is a local that dies with this test body, while the board lives on until TearDown.
  // The board was given a raw pointer and must drop it first.
  board->setEventsOwner(nullptr);
}
} // namespace

namespace {
TEST_F(BoardTest, HeroesComeWithTheConfigurationAndTheLevelsExcludeList)
{
  // The creator is static and outlives this board, so the previous one is kept and put back at the
  // end for later tests.
  const GameBoard::HeroesCreator saved = GameBoard::getHeroesCreator();
  int created = 0;
  GameBoard::setHeroesCreator([&](GameBoard&) { ++created; });
  struct Case {
    const char* useHero;
    const char* minLevel;
    int level;
    GameMode mode;
    int heroes;
  };
  // The minimum level is inclusive: on level 3 a minimum of 3 still brings the heroes and 4 does
  // not.
  const Case cases[] = {
      {"yes", "0", 3, GameMode::normal, 1},   {"yes", "3", 3, GameMode::normal, 1},
      {"yes", "4", 3, GameMode::normal, 0},   {"no", "0", 3, GameMode::normal, 0},
      {"yes", "0", 3, GameMode::hard, 0},     // "hero" in the exclude list
      {"yes", "0", 3, GameMode::survival, 1}, // "heroes" is not "hero"
  };
  // The configuration is written before each loadLevel, since that is where the creator is or is
  // not called. The counter restarts with each case, so a result of 1 also shows that it was
  // called just once.
  for (const Case& c : cases) {
    Config::shared().set("useHero", c.useHero);
    Config::shared().set("minLevelHero", c.minLevel);
    created = 0;
    board->clear();
    board->loadLevel(c.level, c.mode);
    EXPECT_EQ(c.heroes, created) << c.useHero << " " << c.minLevel << " mode " << gameModeToStr(c.mode);
  }
  Config::shared().set("useHero", "no");
  GameBoard::setHeroesCreator(saved);
}
} // namespace

namespace {
TEST_F(BoardTest, ACreepHealedWhileDyingReturnsToTheEndOfTheList)
{
  board->loadLevel(0, GameMode::normal);
  const UnitPtr a = board->createCreep("creep_tough", RouteSubType::main, 0);
  const UnitPtr b = board->createCreep("creep_tough", RouteSubType::main, 0);
  ASSERT_TRUE(a && b);
  // The first update moves the creep from the unit list to the dying ones. Healing it before the
  // next update brings it back by appending, so the order a, b becomes b, a.
  a->setCurrentHealth(0);
  board->update(1.0f / 60);
  EXPECT_TRUE(board->isDying(a.get()));
  EXPECT_FALSE(board->hasUnit(a.get()));
  a->setCurrentHealth(50);
  board->update(1.0f / 60);
  EXPECT_FALSE(board->isDying(a.get()));
  ASSERT_EQ(2u, board->getUnits().size());
  EXPECT_EQ(a, board->getUnits().back());
  EXPECT_EQ(1, view.count("onDeathCanceled"));
}

TEST_F(BoardTest, HeroesGetTheirKillsAndTheLevelExperienceAtTheEnd)
{
  HeroExp::shared().load();
  board->loadLevel(1, GameMode::normal); // a level whose battle ends at once
  const UnitPtr hero = Unit::create("ini/units", "creep_a.xml");
  ASSERT_TRUE(hero);
  hero->setName("hero1");
  hero->setType(UnitType::hero);
  board->addHero(hero);
  const UnitPtr victim = Unit::create("ini/units", "creep_a.xml");
  board->onKill(hero.get(), victim.get());
  // A kill without a killer still counts for the battle but gives no hero experience. The total
  // below is therefore 5 + 22 = 27 and not 32.
  board->onKill(nullptr, victim.get());
  EXPECT_EQ(2, board->getFinishParams().creepsKilled);
  board->startGame();
  play(1);
  ASSERT_TRUE(board->isGameFinished());
  EXPECT_FLOAT_EQ(5 + 22, HeroExp::shared().getEXP("hero1")) << "the victim's exp and level 1's finish exp";
}
} // namespace

namespace {
TEST_F(BoardTest, ASurvivalBattleNeverCountsAsCampaignProgress)
{
  std::vector<std::pair<int, int>> submitted;
  GameBoard::setLeaderboardHook([&](int level, int score) { submitted.emplace_back(level, score); });
  board->loadLevel(0, GameMode::survival);
  board->startGame();
  // Both figures are taken before the finish, so the checks compare against the state the battle
  // found.
  const int passed = UserData::shared().level_getCountPassed();
  const int stars = money(Counter::stars);
  board->onFinishGame(); // ended with lives left, as when the player leaves a survival battle
  // The hook is static and its lambda refers to the local vector, so it is removed before that
  // vector goes out of scope.
  GameBoard::setLeaderboardHook({});
  EXPECT_TRUE(board->isGameFinished());
  EXPECT_FALSE(UserData::shared().level_isComplite(0));
  EXPECT_EQ(passed, UserData::shared().level_getCountPassed());
  EXPECT_EQ(0, UserData::shared().get<int>("levelstars_0", 0));
  EXPECT_EQ(stars, money(Counter::stars));
  ASSERT_FALSE(submitted.empty());
  EXPECT_EQ(0, submitted.front().first);
  EXPECT_EQ(board->getFinishParams().score, submitted.front().second) << "survival scores are not multiplied";
}
} // namespace

namespace {
TEST_F(BoardTest, ABattleLeftBeforeItsEndStillSubmitsItsScore)
{
  std::vector<std::pair<int, int>> submitted;
  GameBoard::setLeaderboardHook([&](int level, int score) { submitted.emplace_back(level, score); });
  board->loadLevel(0, GameMode::hard);
  board->startGame();
  play(2);
  // These two checks make the later submission meaningful: the battle is running and has not
  // finished, so the score can come only from the board's destruction.
  ASSERT_TRUE(board->isGameStarted());
  ASSERT_FALSE(board->isGameFinished());
  board.reset(); // the battle screen goes away with its board, as after a quit from the pause window
  GameBoard::setLeaderboardHook({});
  ASSERT_EQ(1u, submitted.size());
  EXPECT_EQ(0, submitted[0].first);
  board = std::make_unique<GameBoard>(); // the fixture's tear-down clears a board
  board->setView(&view);
}

// Health and rate from files (or grown by endless waves) and the lives of --endless-lives must not
// reach an overflowing product or an undefined conversion in the score.
TEST_F(BoardTest, ScoresStayWithinIntWhateverHealthRateAndLives)
{
  board->loadLevel(0, GameMode::normal);
  const UnitPtr creep = board->createCreep("creep_tough", RouteSubType::main, 0);
  ASSERT_TRUE(creep);
  // A health of 100 at rate 2 scores 100 * 2 * 2 = 400. Products beyond the range of int stop at
  // INT_MAX, while negative and NaN values give 0.
  const struct {
    float health, rate;
    int score;
  } cases[] = {{-1, 1, 0},
               {100, 2, 400},
               {1e9f, 1e9f, INT_MAX},
               {1e9f, std::numeric_limits<float>::infinity(), INT_MAX},
               {std::numeric_limits<float>::quiet_NaN(), 1, 0}};
  for (const auto& c : cases) {
    creep->setHealth(c.health);
    creep->setRate(c.rate);
    // The rate scales the health and then the score once more.
    EXPECT_EQ(GameBoard::getScoreForUnit(creep.get()), c.score) << c.health << " x " << c.rate;
  }

  int reported = 0;
  GameBoard::setLeaderboardHook([&](int, int score) { reported = score; });
  // Half of INT_MAX is 1,073,741,823, so together with a million lives the normal-mode score would
  // pass the int range many times over. The reported value must stop at INT_MAX and not wrap.
  board->getFinishParams().score = INT_MAX / 2;
  board->getFinishParams().livesLeft = 1000000;
  board->dispatchLeaderboards();
  GameBoard::setLeaderboardHook(nullptr);
  EXPECT_EQ(reported, INT_MAX);
}
} // namespace
