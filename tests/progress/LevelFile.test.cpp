// @file Tests of the level reader: the format's defaults, and the problems of small broken level files with
// the values the game goes on with.
#include "ProgressFixture.h"

#include "progress/LevelFile.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

class LevelFileTest : public ProgressTest {};

/// A level whose sections are all well formed; the cases below break one thing each.
std::string level(const std::string& routes, const std::string& waves, const std::string& params)
{
  // Only the routes are wrapped in their section here. Parameters and waves come with their own
  // tags, so passing an empty string leaves that section out entirely. A level without a routes
  // section therefore has to be written out by hand.
  return "<level>" + params + "<routes>" + routes +
         "</routes><towerplaces><place x='1' y='2'/></towerplaces>" + waves + "</level>";
}
// All three lanes are given, each with two points, the fewest a route may have, so neither the
// missing lane nor the short route problem is reported.
const std::string kRoute = "<route name='0'><main><p x='0' y='0'/><p x='10' y='0'/></main>"
                           "<left><p x='0' y='1'/><p x='10' y='1'/></left>"
                           "<right><p x='0' y='-1'/><p x='10' y='-1'/></right></route>";
// The entry has no name of its own and depends on the wave's defaultname.
const std::string kWaves = "<waves><wave defaultname='gnat'><c/></wave></waves>";
// Satisfies the checks on lives and star order (1 <= 1 <= 5 <= 9). It leaves out wave_cooldown so
// that the default can be tested.
const std::string kParams = "<normal startscore='100' healths='10' star1='1' star2='5' star3='9'/>";

// The element path has to match exactly, while the message only has to contain the given text. A
// case can then quote just the part that matters.
bool hasProblem(const LevelFile& l, const std::string& element, const std::string& message)
{
  for (const eng::Problem& p : l.problems)
    if (p.element == element && p.message.find(message) != std::string::npos)
      return true;
  return false;
}

// Builds the text shown when an expectation fails, one problem to a line, so an unexpected problem
// can be read from the test output.
std::string listProblems(const LevelFile& l)
{
  std::string out;
  for (const eng::Problem& p : l.problems)
    out += "\n  " + eng::formatProblem(p);
  return out.empty() ? " (none)" : out;
}

TEST_F(LevelFileTest, AWellFormedLevelHasNoProblemsAndItsDefaults)
{
  const LevelFile l = readLevelText("map.xml", level(kRoute, kWaves, kParams));
  EXPECT_TRUE(l.loaded);
  EXPECT_TRUE(l.problems.empty()) << listProblems(l);
  // ASSERT stops the test here, because the lines below index the vector and would read past its
  // end if it were empty.
  ASSERT_EQ(1u, l.routes.size());
  EXPECT_EQ(UnitLayer::earth, l.routes[0].type) << "no \"type\": earth";
  EXPECT_FALSE(l.routes[0].onlyForHero);
  ASSERT_EQ(1u, l.towerPlaces.size());
  EXPECT_FALSE(l.towerPlaces[0].active) << "no \"active\": a place to dig open";
  const LevelFile::Params& p = l.params(GameMode::normal);
  // Tells that the values came from the mode's own child and not from the root's attributes.
  EXPECT_TRUE(p.ownElement);
  EXPECT_EQ(100, p.startScore);
  EXPECT_FLOAT_EQ(20, p.waveCooldown) << "no \"wave_cooldown\": 20";
  const LevelFile::Waves& w = l.waves(GameMode::normal);
  EXPECT_FLOAT_EQ(1, w.rate);
  EXPECT_FLOAT_EQ(0, w.rateInc);
  EXPECT_FALSE(w.infinityModeWaveStretch) << "absent: the generator keeps what it held";
  ASSERT_EQ(1u, w.waves.size());
  const LevelFile::Entry& e = w.waves[0].entries.at(0);
  EXPECT_EQ("gnat", e.name) << "an entry without a name takes the wave's";
  // Neither the entry nor its wave names a lane, so the choice stays random.
  EXPECT_EQ(RouteSubType::random, e.routeSubType);
  // The level has only the plain waves section. The hard mode does not borrow it and is marked as
  // absent.
  EXPECT_FALSE(l.waves(GameMode::hard).present);
}

// A mode without its own child reads the root, in every reader; the survival block's cooldown is never the
// screen's (hard's is, in every mode but normal).
TEST_F(LevelFileTest, AModeWithoutItsChildReadsTheRoot)
{
  // There is no normal child, so that mode has to read the root. Every block carries valid lives
  // and stars, which keeps the problem list empty, and the four cooldowns in play differ enough to
  // show which block was read.
  const LevelFile l = readLevelText(
      "map.xml", "<level startscore='80' healths='7' star1='1' star2='2' star3='3' wave_cooldown='12'>"
                 "<hard healths='3' star1='1' star2='2' star3='3' wave_cooldown='25'/>"
                 "<survival healths='4' star1='1' star2='2' star3='3' wave_cooldown='40'/>"
                 "<routes>" +
                     kRoute + "</routes><towerplaces/>" + kWaves +
                     "<waves_hard><wave defaultname='gnat'><c/></wave></waves_hard></level>");
  EXPECT_TRUE(l.problems.empty()) << listProblems(l);
  const LevelFile::Params& normal = l.params(GameMode::normal);
  EXPECT_FALSE(normal.ownElement);
  EXPECT_EQ(80, normal.startScore);
  EXPECT_EQ(7, normal.healths);
  EXPECT_TRUE(l.params(GameMode::hard).ownElement);
  // The hard block has no startscore, so the result is 0 and not the root's 80.
  EXPECT_EQ(0, l.params(GameMode::hard).startScore) << "a mode's own child does not inherit the root";
  EXPECT_FLOAT_EQ(12, l.waveCooldown(GameMode::normal));
  EXPECT_FLOAT_EQ(25, l.waveCooldown(GameMode::hard));
  // The survival block's own 40 is passed over in favour of hard's 25.
  EXPECT_FLOAT_EQ(25, l.waveCooldown(GameMode::survival));
}

TEST_F(LevelFileTest, BrokenLevelsReportTheirProblemsAndKeepTheDefaults)
{
  // The element is the path of the node at fault, with positions counted from 1, so route[1] is
  // the first route. The message is a fragment of the expected text. A case with nothing more to
  // verify than its message leaves check null.
  struct Case {
    const char* what;
    std::string xml;
    std::string element;
    std::string message;
    std::function<void(const LevelFile&)> check;
  };
  // Each level is built from the well formed parts with one of them replaced. Several cases pin
  // what the game goes on with. An empty waves section still counts as present while a missing one
  // does not, a count of 2147483647 is cut to 100000 entries, and a route without side lanes uses
  // the points of main for them.
  const std::vector<Case> cases = {
      {"no mode child and no parameters on the root", level(kRoute, kWaves, ""), "level",
       "expected healths >= 1",
       [](const LevelFile& l) {
         // With no mode child the root is read, and it has no parameters either. Lives stay at 0
         // and the problem is reported on the level element itself.
         EXPECT_FALSE(l.params(GameMode::normal).ownElement);
         EXPECT_EQ(0, l.params(GameMode::normal).healths);
       }},
      {"negative lives are kept as read",
       level(kRoute, kWaves, "<normal healths='-3' star1='1' star2='1' star3='1'/>"), "level/normal",
       "expected healths >= 1, got -3",
       [](const LevelFile& l) { EXPECT_EQ(-3, l.params(GameMode::normal).healths); }},
      {"stars out of order", level(kRoute, kWaves, "<normal healths='5' star1='3' star2='2' star3='1'/>"),
       "level/normal", "expected 1 <= star1 <= star2 <= star3", nullptr},
      {"a number that is none",
       level(kRoute, kWaves, "<normal healths='many' star1='1' star2='1' star3='1'/>"), "level/normal",
       "\"healths\": expected a whole number",
       [](const LevelFile& l) { EXPECT_EQ(0, l.params(GameMode::normal).healths); }},
      {"nan and inf coordinates",
       level("<route name='0'><main><p x='nan' y='inf'/><p x='10' y='0'/></main></route>", kWaves, kParams),
       "level/routes/route[1]/main/p[1]", "\"x\": number \"nan\": expected a finite number",
       [](const LevelFile& l) {
         // The point is kept with its unreadable coordinates at 0 instead of being dropped, so the
         // points after it keep their positions. Each of the two attributes gets a problem of its
         // own.
         EXPECT_EQ(eng::Vec2(0, 0), l.routes.at(0).main.at(0));
         EXPECT_TRUE(hasProblem(l, "level/routes/route[1]/main/p[1]",
                                "\"y\": number \"inf\": expected a finite number"));
       }},
      {"a missing lane walks the main one",
       level("<route name='0'><main><p x='0' y='0'/><p x='10' y='0'/></main></route>", kWaves, kParams),
       "level/routes/route[1]/left", "expected points, using main",
       [](const LevelFile& l) { EXPECT_EQ(l.routes.at(0).main, l.routes.at(0).right); }},
      {"a route of one point",
       level("<route name='0'><main><p x='0' y='0'/></main></route>", kWaves, kParams),
       "level/routes/route[1]/main", "expected at least 2 points, got 1", nullptr},
      {"a repeated route number keeps the first",
       level(kRoute + "<route name='0' type='sky'><main><p/><p x='1'/></main></route>", kWaves, kParams),
       "level/routes/route[2]", "duplicate routes by index. index[0]",
       [](const LevelFile& l) {
         ASSERT_EQ(1u, l.routes.size());
         // The repeated route is a sky one, so earth shows that the first was kept and not
         // overwritten.
         EXPECT_EQ(UnitLayer::earth, l.routes[0].type);
       }},
      {"an unknown layer",
       level(kRoute, "<waves><wave routetype='lava' defaultname='gnat'><c/></wave></waves>", kParams),
       "level/waves/wave[1]", "\"routetype\": unknown layer \"lava\"",
       [](const LevelFile& l) { EXPECT_EQ(UnitLayer::earth, l.waves(GameMode::normal).waves.at(0).type); }},
      {"a route index past the routes",
       level(kRoute, "<waves><wave defaultname='gnat'><c/><c routeindex='3'/></wave></waves>", kParams),
       "level/waves/wave[1]/c[2]", "route index 3: the level has 1 route",
       [](const LevelFile& l) {
         // The index is reported but neither corrected nor cleared, so code that uses an entry can
         // meet a route that does not exist.
         EXPECT_EQ(3, l.waves(GameMode::normal).waves.at(0).entries.at(1).routeIndex);
       }},
      {"negative times, scores and factors",
       level(
           kRoute,
           "<waves><wave defaultname='gnat' defaultdelay='-2'><c score='-5' healthrate='-1'/></wave></waves>",
           kParams),
       "level/waves/wave[1]", "\"defaultdelay\": expected a number >= 0",
       [](const LevelFile& l) {
         // One bad wave gives three problems: the delay on the wave, the score and the health rate
         // on its entry. Each negative value becomes 0. The entry has no delay of its own and
         // takes the wave's, which is 0 by then.
         const LevelFile::Entry& e = l.waves(GameMode::normal).waves.at(0).entries.at(0);
         EXPECT_EQ(0.f, e.delay);
         EXPECT_EQ(0, e.score);
         EXPECT_EQ(0.f, e.healthRate);
         EXPECT_TRUE(hasProblem(l, "level/waves/wave[1]/c[1]", "\"score\": expected a whole number >= 0"));
         EXPECT_TRUE(hasProblem(l, "level/waves/wave[1]/c[1]", "\"healthrate\": expected a number >= 0"));
       }},
      {"an empty wave list", level(kRoute, "<waves/>", kParams), "level/waves", "expected at least one wave",
       [](const LevelFile& l) { EXPECT_TRUE(l.waves(GameMode::normal).present); }},
      {"no waves at all", level(kRoute, "", kParams), "level/waves", "wavesXml Node not found",
       [](const LevelFile& l) { EXPECT_FALSE(l.waves(GameMode::normal).present); }},
      {"no routes section", "<level>" + kParams + "<towerplaces/>" + kWaves + "</level>", "level/routes",
       "routesXml Node not found", [](const LevelFile& l) { EXPECT_TRUE(l.routes.empty()); }},
      {"a wave count past the bound",
       level(kRoute, "<waves><wave defaultname='gnat' count='2147483647'/></waves>", kParams),
       "level/waves/wave[1]", "\"count\": expected at most 100000",
       [](const LevelFile& l) { EXPECT_EQ(100000u, l.waves(GameMode::normal).waves.at(0).entries.size()); }},
      {"a repeated wave with no creep", level(kRoute, "<waves><wave count='3'/></waves>", kParams),
       "level/waves/wave[1]", "\"count\" without a \"defaultname\"", nullptr},
      {"an entry with no creep", level(kRoute, "<waves><wave><c/></wave></waves>", kParams),
       "level/waves/wave[1]/c[1]", "expected a creep \"name\"", nullptr},
      {"a hard mode without lives",
       level(kRoute, kWaves + "<waves_hard><wave defaultname='gnat'><c/></wave></waves_hard>",
             kParams + "<hard startscore='5'/>"),
       "level/hard", "expected healths >= 1", nullptr},
      {"not XML", "<level><routes>", "", "cannot parce file",
       [](const LevelFile& l) {
         // After a parse failure the result is still a usable object with empty routes and no
         // waves, so loaded is what tells it from a level that was read.
         EXPECT_FALSE(l.loaded);
         EXPECT_TRUE(l.routes.empty());
         EXPECT_FALSE(l.waves(GameMode::normal).present);
       }},
  };
  for (const Case& c : cases) {
    // Adds the case's description to any failure inside the loop, which otherwise would not show
    // which table row it came from.
    SCOPED_TRACE(c.what);
    // Has to exist before the read to receive what the reader reports. A new one for each case
    // keeps the problems of earlier cases out of the comparison.
    eng::ProblemCollector collector;
    const LevelFile l = readLevelText("ini/maps/map0.xml", c.xml);
    // EXPECT and not ASSERT, so that the case's own check still runs when the message differs.
    EXPECT_TRUE(hasProblem(l, c.element, c.message))
        << "expected \"" << c.element << ": " << c.message << "\", got" << listProblems(l);
    // Whatever the reader returns it also reported, naming the file.
    const std::vector<eng::Problem> reported = collector.problems();
    // The loop below indexes both lists with one counter, so their sizes have to agree first. A
    // mismatch ends the whole test, leaving the remaining cases unchecked.
    ASSERT_EQ(l.problems.size(), reported.size());
    for (std::size_t i = 0; i < reported.size(); ++i) {
      EXPECT_EQ("ini/maps/map0.xml", reported[i].file);
      EXPECT_EQ(l.problems[i].message, reported[i].message);
    }
    // Calling an empty std::function throws, and cases without a check hold one.
    if (c.check)
      c.check(l);
  }
}

TEST_F(LevelFileTest, WaveEntriesTakeTheWaveDefaultsForZeroAndRandom)
{
  // The level has a second route, number 1, so the wave's default route index is valid. The first
  // wave sets every default, and its three entries take all of them, override them, or name random
  // explicitly. The second wave has no entries of its own and is built from count.
  const LevelFile l = readLevelText(
      "map.xml",
      level(kRoute + "<route name='1'>" + kRoute.substr(15),
            "<waves defaultdelayonewave='7'>"
            "<wave defaultname='gnat' defaultscore='4.9' defaultdelay='2' defaulthealthrate='1.5' "
            "defaultroutesubtype='left' defaultrouteindex='1'>"
            "<c/><c name='anvil' score='3' delay='0.5' healthrate='2' routesubtype='main' routeindex='0'/>"
            "<c routesubtype='-1'/></wave>"
            "<wave delayonewave='3' dev='yes' count='2' defaultname='piston'/></waves>",
            kParams));
  EXPECT_TRUE(l.problems.empty()) << listProblems(l);
  const auto& waves = l.waves(GameMode::normal).waves;
  ASSERT_EQ(2u, waves.size());
  // The second wave sets its own 3 and so does not depend on the section's 7.
  EXPECT_FLOAT_EQ(7, waves[0].delayOneWave) << "no delay of its own: the section's";
  const auto& e = waves[0].entries;
  ASSERT_EQ(3u, e.size());
  EXPECT_EQ("gnat", e[0].name);
  // 4.9 becomes 4, not 5.
  EXPECT_EQ(4, e[0].score) << "the default score is truncated";
  EXPECT_FLOAT_EQ(2, e[0].delay);
  EXPECT_FLOAT_EQ(1.5, e[0].healthRate);
  EXPECT_EQ(RouteSubType::left, e[0].routeSubType);
  EXPECT_EQ(1, e[0].routeIndex);
  EXPECT_EQ("anvil", e[1].name);
  EXPECT_EQ(3, e[1].score);
  EXPECT_EQ(RouteSubType::main, e[1].routeSubType);
  // A written 0 is treated like a missing index, so an entry cannot choose route 0 when its wave
  // defaults to another route.
  EXPECT_EQ(1, e[1].routeIndex) << "route index 0 means the wave's default";
  EXPECT_EQ(RouteSubType::left, e[2].routeSubType) << "\"-1\" is random, which means the default";
  EXPECT_TRUE(waves[1].dev);
  // The wave lists no entries. Its count of 2 makes two of them, both named by defaultname.
  EXPECT_EQ(2u, waves[1].entries.size());
  // Of the two waves the second is marked dev, which leaves one.
  EXPECT_EQ(1, l.waves(GameMode::normal).playedCount()) << "developer waves are not played";
  // The names still include piston, which appears only in the developer wave, so this set covers
  // more than the played waves.
  EXPECT_EQ((std::set<std::string>{"gnat", "anvil", "piston"}), l.unitNames(GameMode::normal));
}

TEST_F(LevelFileTest, AMissingFileIsReportedByName)
{
  eng::ProblemCollector collector;
  const LevelFile l = readLevelFile(42);
  // The path is built from the level number and is filled in even though nothing could be loaded.
  EXPECT_EQ("ini/maps/map42.xml", l.file);
  EXPECT_FALSE(l.loaded);
  // A missing file gives exactly one problem, with no further ones about absent routes or waves.
  // The lines below rely on that entry being there.
  ASSERT_EQ(1u, collector.problems().size());
  EXPECT_EQ("ini/maps/map42.xml", collector.problems()[0].file);
  EXPECT_NE(std::string::npos, collector.problems()[0].message.find("cannot parce file"));
}

} // namespace
