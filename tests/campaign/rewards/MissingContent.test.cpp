// @file Reward screens and the survival list on content that lacks their files: no window and no crash;
// and a daily gift list that is empty pays nothing yet counts the day.
#include "../CampaignFixture.h"

#include "campaign/rewards/DailyReward.h"
#include "campaign/rewards/RouleteLayer.h"
#include "campaign/rewards/SlotMachineLayer.h"
#include "campaign/survival/SurvivalLayer.h"
#include "progress/WallClock.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Points the resource root at a temporary directory that starts with no files, so the screens find
// just what a test writes itself. The constructor prepares the directory, write() adds files to it
// during a test, and the destructor deletes the whole tree. The first test writes nothing and
// expects null or false from every screen; the others supply a minimal description and check which
// values stand in for the absent ones.
class MissingContentTest : public campaigntest::Stage {
protected:
  MissingContentTest()
  {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directories.
    _root = fs::temp_directory_path() / ("bg_rewards_content_" + std::to_string(getpid()));
    // A directory left behind under the same process id would supply files that a test expects to
    // be absent.
    fs::remove_all(_root);
    fs::create_directories(_root / "ini" / "daily_reward");
    resourceRoot = _root.string() + "/";
  }
  ~MissingContentTest() override { fs::remove_all(_root); }
  void write(const std::string& file, const std::string& text)
  {
    std::ofstream(_root / file) << text;
    // Without this, a lookup remembered from before the write could still hide the new file.
    eng::FileUtils::getInstance().purgeCachedEntries();
  }
  void TearDown() override
  {
    // The clock set by a test is global, so it is released here, or later tests would run at the
    // fixed time.
    WallClock::release();
    Stage::TearDown();
  }

private:
  fs::path _root;
};

TEST_F(MissingContentTest, NoFilesNoWindows)
{
  runScene(MapLayer::scene());
  EXPECT_EQ(nullptr, DailyRewardInstant::create());
  EXPECT_EQ(nullptr, DailyRewardRoulette::create());
  EXPECT_EQ(nullptr, RouleteLayer::create());
  EXPECT_EQ(nullptr, SlotMachineLayer::create());
  EXPECT_EQ(nullptr, SurvivalLayer::create());
  EXPECT_FALSE(DailyRewardInstant::open(""));
  EXPECT_FALSE(RouleteLayer::open(""));
  EXPECT_FALSE(SurvivalLayer::open(""));
}

TEST_F(MissingContentTest, AnEmptyGiftListPaysNothingButCountsTheDay)
{
  write("ini/daily_reward/gifts.xml", "<daily><gifts/></daily>");
  write("ini/daily_reward/popup.xml", "<popup type=\"layerext\"/>");
  // A fixed time lets the stored stamp be compared exactly at the end of the test.
  WallClock::set(1800000000);
  auto popup = DailyRewardInstant::create();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ((DailyReward::Gift{0, 0}), popup->getGift());
  const int gold = ScoreCounter::shared().getMoney(Counter::gold);
  popup->cb_close(nullptr);
  EXPECT_EQ(gold, ScoreCounter::shared().getMoney(Counter::gold));
  EXPECT_TRUE(DailyReward::isGiftedToday());
  EXPECT_EQ("1800000000", UserData::shared().get_string(DailyReward::kLastTimeKey));
}

TEST_F(MissingContentTest, ASlotMachineDescriptionWithoutItsNumbersKeepsTheBuiltInOnes)
{
  // write() creates files but no directories, so the subdirectory must exist first.
  fs::create_directories(fs::path(resourceRoot) / "ini" / "slotmachine");
  write("ini/slotmachine/layer.xml",
        "<slotmachine type=\"layerext\"><slotmachine section_count=\"0\" velocity=\"-4\"/></slotmachine>");
  auto slot = SlotMachineLayer::create();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(3, slot->getReelCount());
  EXPECT_EQ(3, slot->getSectionCount()) << "0 symbols would divide by zero";
  EXPECT_FLOAT_EQ(360.0f, slot->getReelLength());
  EXPECT_FLOAT_EQ(500.0f, slot->getVelocity());
}

} // namespace
