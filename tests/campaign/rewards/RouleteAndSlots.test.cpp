// @file The ticket roulette (weights, the price, one spin and one award at a time, the activator) and the
// slot machine (the pay table, the stake taken at the spin, a win only from a finished spin).
#include "../CampaignFixture.h"

#include "battle/BattleEvents.h"
#include "campaign/rewards/RouleteLayer.h"
#include "campaign/rewards/SlotMachineLayer.h"
#include "engine/core/Label.h"
#include "foundation/NodeHelpers.h"
#include "framework/Factory.h"
#include "framework/SmartScene.h"

#include <cmath>
#include <cstdlib>

namespace {

// Runs the roulette and the slot machine over the map scene with the project's resources. The
// draw, the tick timing and the pay table are tested as plain static functions. The screens
// themselves are driven through spin(), advance() and the claim, with balances compared at each
// stage. Seeds are fixed so that a random result repeats.
class RewardScreensTest : public campaigntest::Stage {
protected:
  RewardScreensTest()
  {
    resourceRoot = BG_RESOURCES_DIR "/";
    design = {1024, 768};
  }
  void SetUp() override
  {
    Stage::SetUp();
    registerBattleEvents(Factory::shared());
    runScene(MapLayer::scene());
  }
  static int money(int id) { return ScoreCounter::shared().getMoney(id); }
  static void setMoney(int id, int v) { ScoreCounter::shared().setMoney(id, v, true); }
  static SmartScene* scene()
  {
    return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  }
  // Gives null when the top layer is of another type. The scene must be running and its stack must
  // not be empty, because back() is read without a check.
  template <class T> static T* top() { return dynamic_cast<T*>(scene()->getStack().back().get()); }
};

TEST_F(RewardScreensTest, RouletteDrawFollowsTheWeights)
{
  std::vector<RouleteLayer::Sector> sectors(3);
  // Each sector needs an award to take part in the draw; the null award further down shows that a
  // sector without one is skipped.
  for (auto& s : sectors)
    s.award = eng::make<AwardScore>();
  // Weights 1, 0 and 3 add up to 4, so the expected shares are 1/4, 0 and 3/4. Over 40000 draws
  // the standard deviation of a share is about 0.002, which leaves the tolerance of 0.01 more than
  // four deviations wide.
  sectors[0].probability = 1;
  sectors[1].probability = 0;
  sectors[2].probability = 3;
  std::srand(7);
  int counts[3] = {};
  const int spins = 40000;
  for (int i = 0; i < spins; ++i)
    ++counts[RouleteLayer::drawSector(sectors)];
  EXPECT_EQ(0, counts[1]) << "weight 0 is never drawn";
  EXPECT_NEAR(0.25, counts[0] / double(spins), 0.01);
  EXPECT_NEAR(0.75, counts[2] / double(spins), 0.01);

  sectors[2].award = nullptr;
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(0, RouleteLayer::drawSector(sectors)) << "a claimed sector is not drawn again";
  // No sector can be drawn now: the first has a negative weight, the second weight 0 and the third
  // no award. The result must be -1 and not an index, so a caller has to check it before using it.
  sectors[0].probability = -2;
  EXPECT_EQ(-1, RouleteLayer::drawSector(sectors)) << "nothing left to win";
}

TEST_F(RewardScreensTest, RouletteTicksAreFastInTheMiddle)
{
  // Three seconds give 10 waits, which start at 0.57 s and shrink to 0.15 s at index 5, the
  // middle. A spin of 0.75 s has room for one tick and a spin of 0.4 s for none, so callers must
  // accept an empty list.
  const auto waits = RouleteLayer::tickWaits(3.0f);
  ASSERT_EQ(10u, waits.size());
  EXPECT_NEAR(0.57f, waits.front(), 1e-4);
  EXPECT_NEAR(0.15f, waits[5], 1e-4);
  EXPECT_EQ(1u, RouleteLayer::tickWaits(0.75f).size()) << "one tick has no middle and no division by zero";
  EXPECT_TRUE(RouleteLayer::tickWaits(0.4f).empty());
}

TEST_F(RewardScreensTest, ASpinTakesFiveTicketsAndPaysItsAwardOnce)
{
  // The 7 tickets left after the first spin would pay for another one. The refused second tap is
  // therefore due to the running spin and not to a lack of tickets.
  setMoney(Counter::tickets, 12);
  ASSERT_TRUE(RouleteLayer::open(""));
  advance(0.1f);
  // The owning pointer keeps the roulette alive after it leaves the scene, since its parent and
  // congratulation are still read at the end.
  eng::IntrusivePtr<RouleteLayer> roulete(top<RouleteLayer>());
  ASSERT_NE(roulete, nullptr);
  ASSERT_EQ(8u, roulete->getSectors().size());
  EXPECT_NE(nullptr, roulete->getChildByName("wheel")->getChildByName("sector7")) << "an icon per sector";

  std::srand(11);
  EXPECT_TRUE(roulete->spin());
  EXPECT_FALSE(roulete->spin()) << "a double tap spins once";
  EXPECT_EQ(7, money(Counter::tickets));
  roulete->disappearance();
  EXPECT_EQ(roulete.get(), top<RouleteLayer>()) << "no closing while the wheel turns";
  const int selected = roulete->getSelected();
  ASSERT_GE(selected, 0);
  // Eight sectors share 360 degrees, 45 each, so sector 3 has to stop at 135.
  EXPECT_FLOAT_EQ(45.0f * static_cast<float>(selected), roulete->stopAngle(selected));

  // Eight seconds must outlast the whole spin, as the congratulation is expected directly
  // afterwards.
  advance(8.0f);
  EXPECT_FALSE(roulete->isSpinning());
  ASSERT_NE(roulete->getCongratulation(), nullptr);
  EXPECT_EQ(roulete->getCongratulation(), scene()->getStack().back().get());
  EXPECT_FALSE(roulete->spin()) << "no second spin before the award is taken";
  EXPECT_EQ(7, money(Counter::tickets));

  // The claim releases the award: what it pays is read first.
  eng::IntrusivePtr<Award> award = roulete->getSectors()[static_cast<std::size_t>(selected)].award;
  const auto* score = dynamic_cast<const AwardScore*>(award.get());
  // Both balances are read after the charge of 5 tickets, so a difference seen later comes from
  // the award alone.
  const int gold = money(Counter::gold), tickets = money(Counter::tickets);
  roulete->getAward();
  // The first call has released the sector's award, so this one has nothing left to pay.
  roulete->getAward();
  // The seed must lead to a score award, because the checks below read its name and count. A
  // change to the sectors, their weights or the random sequence can call for another seed.
  ASSERT_NE(score, nullptr) << "seed 11 lands on a currency sector";
  // Any score award other than gold is counted as tickets here. An award of 3 tickets, for
  // example, must give 7 + 3 = 10 tickets and leave the gold as it was.
  const bool isGold = score->getScoreName() == "gold";
  EXPECT_EQ(gold + (isGold ? score->getCount() : 0), money(Counter::gold)) << "paid once";
  EXPECT_EQ(tickets + (isGold ? 0 : score->getCount()), money(Counter::tickets)) << "paid once";
  EXPECT_EQ(nullptr, roulete->getSectors()[static_cast<std::size_t>(selected)].award);
  // Taken before the store is opened again, so the value read back is compared with the balance
  // held in memory.
  const std::string stored = std::to_string(money(Counter::tickets));
  UserData::shared().open();
  EXPECT_EQ(stored, UserData::shared().get_string("scores_6")) << "the spin and its award reached the disk";
  advance(0.5f);
  EXPECT_EQ(nullptr, roulete->getCongratulation());
  EXPECT_EQ(nullptr, roulete->getParent()) << "taking the award closes the roulette";
  EXPECT_EQ(1u, scene()->getStack().size()) << "and its congratulation: the map is on top again";
}

TEST_F(RewardScreensTest, TooFewTicketsChargeNothing)
{
  // One ticket below the price of 5, the closest case that must be refused.
  setMoney(Counter::tickets, 4);
  auto roulete = RouleteLayer::create();
  ASSERT_NE(roulete, nullptr);
  scene()->pushLayer(roulete, true);
  advance(0.1f);
  Config::shared().set("useDialogs", "no");
  EXPECT_FALSE(roulete->spin());
  EXPECT_EQ(4, money(Counter::tickets));
  EXPECT_FALSE(roulete->isSpinning());
  roulete->getAward();
  EXPECT_EQ(4, money(Counter::tickets)) << "\"get\" before any spin does nothing";
}

TEST_F(RewardScreensTest, TheActivatorOpensTheRouletteWhenTicketsRiseToFive)
{
  // The name has to be booked before build() can make the node from it.
  Factory::shared().book<RouleteActivatorNode>("rouleteactivator");
  setMoney(Counter::tickets, 3);
  auto activator = Factory::shared().build<RouleteActivatorNode>("rouleteactivator");
  ASSERT_NE(activator, nullptr);
  EXPECT_FALSE(activator->isPending());
  setMoney(Counter::tickets, 4);
  EXPECT_FALSE(activator->isPending());
  // The count jumps from 4 to 6 without ever being 5, so the activator has to test for reaching
  // the threshold and not for being equal to it.
  setMoney(Counter::tickets, 6);
  EXPECT_TRUE(activator->isPending()) << "a rise to 5 or more";

  // The pending offer waits until the node enters a running scene; only then is the roulette
  // opened and the flag cleared.
  scene()->getMainLayer()->addChild(activator);
  advance(0.1f);
  EXPECT_FALSE(activator->isPending());
  auto* roulete = top<RouleteLayer>();
  ASSERT_NE(roulete, nullptr) << "entering the screen opened the roulette";
  ASSERT_TRUE(roulete->spin());
  // 6 - 5 = 1 ticket, below the threshold again.
  EXPECT_EQ(1, money(Counter::tickets));
  EXPECT_FALSE(activator->isPending()) << "the roulette's own spin lowers the count: no new opening";

  auto again = Factory::shared().build<RouleteActivatorNode>("rouleteactivator");
  setMoney(Counter::tickets, 9);
  // Built after the rise to 9, so this node sees no change of the count and has to look at the
  // balance when it is created.
  auto later = Factory::shared().build<RouleteActivatorNode>("rouleteactivator");
  EXPECT_TRUE(later->isPending()) << "enough at creation: offered once";
}

TEST_F(RewardScreensTest, SlotPayTable)
{
  // In the names, 7 stands for the seven symbol and x for any other symbol that repeats.
  const std::map<std::string, int> combinations = {{"777", 25}, {"xxx", 10}, {"77x", 4}, {"xx", 2}};
  struct Case {
    std::vector<int> symbols;
    int multiplier;
  };
  // The seven has index 4 here. A pair need not be adjacent: {4, 1, 4} pays 4 and {5, 0, 5} pays
  // 2. A lone seven pays nothing, two reels with sevens pay as a pair, and a fourth, different
  // symbol beside {1, 1, 1} brings the 10 down to a pair's 2.
  const Case cases[] = {{{4, 4, 4}, 25}, {{2, 4, 4}, 4}, {{2, 2, 4}, 2}, {{1, 2, 3}, 0}, {{3, 3, 3}, 10},
                        {{4, 1, 4}, 4},  {{5, 0, 5}, 2}, {{4}, 0},       {{4, 4}, 4},    {{1, 1, 1, 0}, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(c.multiplier, SlotMachineLayer::multiplierOf(c.symbols, 4, combinations))
        << ::testing::PrintToString(c.symbols);
  EXPECT_EQ(0, SlotMachineLayer::multiplierOf({1, 1, 1}, 4, {{"777", 25}})) << "a missing name pays 0";
}

TEST_F(RewardScreensTest, TheStakeIsTakenAtTheSpinAndAWinPaidWhenTheReelsStop)
{
  setMoney(Counter::gold, 100);
  ASSERT_TRUE(SlotMachineLayer::open(""));
  advance(0.1f);
  auto* slot = top<SlotMachineLayer>();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(3, slot->getReelCount());
  EXPECT_EQ(6, slot->getSectionCount());
  EXPECT_FLOAT_EQ(480.0f, slot->getReelLength());
  EXPECT_EQ(5, slot->getSevenId());

  // "get" before any spin: the machine starts on three of a kind, and must not pay for it.
  slot->get_callback_by_description("get")(nullptr);
  EXPECT_FALSE(slot->spin()) << "no stake chosen";
  EXPECT_EQ(100, money(Counter::gold));

  // A negative stake would add gold when the spin subtracts it, so it must not count as chosen.
  slot->setStake(-10);
  EXPECT_FALSE(slot->isStakeChosen());
  slot->get_callback_by_description("stake10")(nullptr);
  EXPECT_TRUE(slot->isStakeChosen());
  EXPECT_EQ(100, money(Counter::gold)) << "choosing takes nothing";
  std::srand(5);
  ASSERT_TRUE(slot->spin());
  EXPECT_FALSE(slot->spin());
  EXPECT_EQ(90, money(Counter::gold));
  slot->disappearance();
  EXPECT_EQ(slot, top<SlotMachineLayer>()) << "no closing while the reels turn";
  // While the reels turn, getSymbols() still gives the starting row. That row and the travel are
  // read now, because the final row is worked out from both.
  const std::vector<int> before = slot->getSymbols();
  const std::vector<int> travel = slot->getTravel();
  // No reel travels fewer sections than the one before it, so the reels can come to rest in order.
  EXPECT_TRUE(std::is_sorted(travel.begin(), travel.end()));
  advance(6.0f);
  ASSERT_FALSE(slot->isSpinning());
  std::vector<int> expected;
  // Each reel wraps around after 6 symbols: one that starts on 4 and travels 9 sections ends on 13
  // % 6 = 1.
  for (std::size_t i = 0; i < before.size(); ++i)
    expected.push_back((before[i] + travel[i]) % 6);
  EXPECT_EQ(expected, slot->getSymbols());
  // The win is worked out separately from the final row, the seven's index 5 and the stake of 10.
  // A multiplier of 4 would pay 40 and leave 130 gold.
  const int win = SlotMachineLayer::multiplierOf(expected, 5, slot->getCombinations()) * 10;
  EXPECT_EQ(win, slot->getLastWin());
  EXPECT_EQ(90 + win, money(Counter::gold));
  auto* label = dynamic_cast<eng::Label*>(getNodeByPath(slot, "reward/value"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::to_string(win), label->getString());
  // The reels rest on the symbols they report.
  for (int i = 0; i < 3; ++i) {
    eng::Node* strip = getNodeByPath(slot, "slotmachine/clip/reel_" + std::to_string(i) + "/window/0");
    ASSERT_NE(strip, nullptr);
    // Symbol 1 lies at offset 0, and one section is 480 / 6 = 80 high. Symbol 0 gives -1, which
    // the added 6 turns into 5, so the strip rests at -400. Without that addition, C++ would keep
    // the remainder negative.
    const int shift = ((expected[static_cast<std::size_t>(i)] - 1) % 6 + 6) % 6;
    EXPECT_FLOAT_EQ(-80.0f * static_cast<float>(shift), strip->getPosition().y);
  }

  // Gold spent between choosing and spinning: nothing is taken, the shop opens.
  slot->setStake(50);
  // The stake of 50 was accepted while at least 90 gold was there, so spin() has to check the
  // balance again for itself.
  setMoney(Counter::gold, 20);
  EXPECT_FALSE(slot->spin());
  EXPECT_EQ(20, money(Counter::gold));
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ("shop", opened.back().first);
  // Emptied so that the next check cannot be met by the shop opened just before.
  opened.clear();
  slot->setStake(100);
  EXPECT_FALSE(slot->isStakeChosen()) << "short of gold: the shop instead of the stake";
  EXPECT_EQ("shop", opened.back().first);
}

} // namespace
