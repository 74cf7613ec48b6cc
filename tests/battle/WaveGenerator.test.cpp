// @file Tests of the wave generator: the wave grammar, spawning on schedule, health growth, survival
// growth and the end of the list.
#include "GameBoardFixture.h"

#include <pugixml.hpp>

namespace {
// Adds a way to load waves from inline text to the board fixture. The generator is a single shared
// object, and some of its settings outlive clear() and load(), so a test that depends on one sets
// it itself.
class WaveGeneratorTest : public BoardTest {
protected:
  WaveGenerator& gen = WaveGenerator::shared();
  pugi::xml_document doc;

  void load(const char* xml, bool infinity = false)
  {
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(doc.load_string(xml));
    gen.load(doc.first_child(), infinity);
  }
  // Runs the generator alone (no board) until `waves` waves have finished.
  void runAlone(int frames)
  {
    // Without a board only the generator's own schedule runs. The loop makes exactly the given
    // number of updates and does not stop early when the waves run out.
    gen.setBoard(nullptr);
    for (int i = 0; i < frames; ++i)
      gen.update(1.0f / 60);
  }
};

TEST_F(WaveGeneratorTest, EntriesTakeTheWaveDefaultsWhereTheyGiveZero)
{
  // The first entry gives nothing and takes all the defaults, the second overrides each of them,
  // and the third shows that a subtype of -1 also counts as not given and becomes "left".
  load(R"(<waves defaultdelayonewave="7">
      <wave defaultname="creep_a" defaulthealthrate="2" defaultscore="5.9" defaultdelay="3"
            defaultroutesubtype="left" defaultrouteindex="1" routetype="sky">
        <e/>
        <e name="creep_tough" healthrate="4" score="9" delay="0.5" routesubtype="main" routeindex="2"/>
        <e routesubtype="-1"/>
      </wave>
      <wave delayonewave="2" defaultname="x" count="3"/>
      <other/>
      <wave defaultscore="-4" defaultrouteindex="-2" count="-1"/>
    </waves>)");
  const auto& waves = gen.getWaves();
  // The four children give three waves, since the element that is not a wave is passed over.
  ASSERT_EQ(3u, waves.size());
  const WaveInfo& w = waves.front();
  EXPECT_EQ(UnitLayer::sky, w.type);
  // This wave has no delay of its own and takes 7 from the list; the next one's own 2 wins over
  // it.
  EXPECT_FLOAT_EQ(7, w.delayOneWave);
  EXPECT_EQ((std::vector<std::string>{"creep_a", "creep_tough", "creep_a"}), w.names);
  // The default score of 5.9 is cut to 5, not rounded to 6.
  EXPECT_EQ((std::vector<int>{5, 9, 5}), w.scores);
  EXPECT_EQ((std::vector<float>{3, 0.5f, 3}), w.delays);
  EXPECT_EQ((std::vector<float>{2, 4, 2}), w.healthRates);
  EXPECT_EQ((std::vector<RouteSubType>{RouteSubType::left, RouteSubType::main, RouteSubType::left}),
            w.routeSubTypes);
  EXPECT_EQ((std::vector<int>{1, 2, 1}), w.routeIndices);
  const WaveInfo& counted = *std::next(waves.begin());
  // With no entries written out, count="3" alone makes three.
  EXPECT_EQ(3u, counted.size());
  EXPECT_EQ(1, counted.index);
  EXPECT_FLOAT_EQ(2, counted.delayOneWave);
  EXPECT_EQ(RouteSubType::random, counted.routeSubTypes[0]);
  EXPECT_TRUE(waves.back().empty()) << "a negative count is no entries, not a huge loop";
}

// A wave count in the billions, or numbers no level means, must not take all memory or reach an
// undefined conversion when the level loads.
TEST_F(WaveGeneratorTest, HugeCountsAndNumbersAreBoundedAtLoad)
{
  load(R"(<waves>
      <wave defaultname="creep_a" count="2147483647" defaultscore="1e308" defaultdelay="nan" defaulthealthrate="inf"/>
    </waves>)");
  ASSERT_EQ(1u, gen.getWaves().size());
  const WaveInfo& w = gen.getWaves().front();
  // The count of 2147483647 is cut to 100000 entries.
  EXPECT_EQ(100000u, w.size());
  // 1e308 does not fit an int, and the score becomes 0, as do the delay given as nan and the rate
  // given as inf.
  EXPECT_EQ(0, w.scores.front());
  EXPECT_EQ(0.f, w.delays.front());
  EXPECT_EQ(0.f, w.healthRates.front());
}

TEST_F(WaveGeneratorTest, CreepsSpawnOnScheduleAndGrowWithTheRate)
{
  board->loadLevel(0, GameMode::normal);
  board->startGame();
  // Wave 1 starts on the second frame; its first creep is due one second later, then one a second.
  std::vector<int> spawnFrames;
  std::size_t seen = 0;
  // Three spawns need only a few seconds; the limit of 400 frames ends the loop if creeps stop
  // coming.
  for (int frame = 0; frame < 400 && spawnFrames.size() < 3; ++frame) {
    board->update(1.0f / 60);
    if (board->getUnits().size() > seen) {
      seen = board->getUnits().size();
      spawnFrames.push_back(frame);
    }
  }
  ASSERT_EQ(3u, spawnFrames.size());
  EXPECT_NEAR(60, spawnFrames[1] - spawnFrames[0], 1);
  EXPECT_NEAR(60, spawnFrames[2] - spawnFrames[1], 1);
  EXPECT_FLOAT_EQ(10, board->getUnits().front()->getHealth());
  EXPECT_EQ(7u, board->getUnits().front()->getCost());
  EXPECT_EQ(1, gen.getWaveIndex());

  // The wave ends once its last creep is out; the next one's creeps carry the grown rate.
  const std::size_t before = board->getUnits().size();
  // Waits for the first creep beyond the three already seen. 600 frames are ten seconds, which
  // leaves room for the second wave's delay of 5.
  for (int frame = 0; frame < 600 && board->getUnits().size() <= before; ++frame)
    board->update(1.0f / 60);
  ASSERT_EQ(2, gen.getWaveIndex());
  EXPECT_NEAR(11, board->getUnits().back()->getHealth(), 1e-3) << "rate 1 × 1.1 after one wave";
  EXPECT_EQ(1, view.count("createIconForWave 1 earth at 100.00x400.00 delay 5.00"))
      << "later waves pass their own countdown";
}

TEST_F(WaveGeneratorTest, TheIndexNeverPassesTheCountOutsideSurvival)
{
  load(R"(<waves><wave/><wave/></waves>)");
  gen.start();
  // Fifty frames are more than two empty waves need, so the later updates run on an empty list and
  // must leave the index at 2.
  runAlone(50);
  EXPECT_EQ(2, gen.getWaveIndex());
  EXPECT_EQ(2, gen.getWavesCount());
  EXPECT_TRUE(gen.getWaves().empty());
}

TEST_F(WaveGeneratorTest, SurvivalAppendsAGrownCopyOfTheLastWave)
{
  struct Case {
    int first, second, last;
    float stretch;
    int minSize, maxSize;
  };
  // p = 30/20 − 1 = 0.5; 10/10 gives the floor of 0.1; an empty next wave uses the stretch (3 → p 2:
  // every entry doubled; 1 → p 0: an exact copy).
  const Case cases[] = {
      {10, 20, 30, 1.5f, 36, 54}, {5, 10, 10, 1.5f, 10, 14}, {3, 0, 6, 3, 12, 12}, {3, 0, 6, 1, 6, 6}};
  for (const Case& c : cases) {
    gen.clear();
    // Set for each case, because neither clear() nor a load without the attribute changes the
    // stretch.
    gen.setInfinityModeWaveStretch(c.stretch);
    const std::string xml = "<waves><wave count=\"" + std::to_string(c.first) +
                            "\" defaultname=\"a\"/><wave count=\"" + std::to_string(c.second) +
                            "\" defaultname=\"b\"/><wave count=\"" + std::to_string(c.last) +
                            "\" defaultname=\"c\"/></waves>";
    doc.reset();
    load(xml.c_str(), true);
    gen.start();
    // Goes one frame at a time and stops once the second wave is reached, so that further growth
    // does not replace the copy being checked.
    for (int i = 0; i < 200 && gen.getWaveIndex() < 2; ++i)
      runAlone(1);
    ASSERT_EQ(3u, gen.getWaves().size()) << c.first << "/" << c.second << "/" << c.last;
    const WaveInfo& grown = gen.getWaves().back();
    // For 30 creeps and p = 0.5 the middle is 30 × 1.5 = 45, with 9 allowed either way. The
    // stretch cases have equal bounds, so 6 must become exactly 12 or stay 6.
    EXPECT_GE(static_cast<int>(grown.size()), c.minSize) << c.last << " stretch " << c.stretch;
    EXPECT_LE(static_cast<int>(grown.size()), c.maxSize) << c.last << " stretch " << c.stretch;
    EXPECT_EQ(2, grown.index) << "the copy keeps the copied index";
    // The name shows that the last wave was copied, not one of the two before it.
    EXPECT_EQ("c", grown.names.front());
  }
}

TEST_F(WaveGeneratorTest, SurvivalIndexCountsPastTheLoadedWaves)
{
  load(
      R"(<waves><wave count="1" defaultname="a"/><wave count="1" defaultname="a"/><wave count="1" defaultname="a"/></waves>)",
      true);
  gen.start();
  runAlone(600);
  // Three waves were loaded, so an index above 3 means that appended waves have started too;
  // outside survival it would stay at 3.
  EXPECT_GT(gen.getWaveIndex(), 3);
  EXPECT_EQ(3u, gen.getWaves().size() + 0u) << "the list never empties";
}

TEST_F(WaveGeneratorTest, ClearKeepsTheIncrementButResetsTheRate)
{
  load(R"(<waves rate="2" rateinc="0.5" infinitymodewavestrech="3"><wave/></waves>)");
  EXPECT_FLOAT_EQ(2, gen.getUnitsRate());
  // The attribute is the growth on top of 1, so 0.5 is kept as a factor of 1.5.
  EXPECT_FLOAT_EQ(1.5f, gen.getUnitsRateInc());
  gen.clear();
  EXPECT_FLOAT_EQ(1, gen.getUnitsRate());
  EXPECT_FLOAT_EQ(1.5f, gen.getUnitsRateInc());
  EXPECT_FLOAT_EQ(3, gen.getInfinityModeWaveStretch());
  // A second load without attributes separates the two settings: the increment returns to 1, while
  // the stretch of 3 from the first load stays.
  load(R"(<waves><wave/></waves>)");
  EXPECT_FLOAT_EQ(1, gen.getUnitsRateInc()) << "an absent rateinc resets to 1 per level";
  EXPECT_FLOAT_EQ(3, gen.getInfinityModeWaveStretch()) << "the stretch carries over";
}
} // namespace
