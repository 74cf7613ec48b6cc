// @file The advertising facade: service lists, readiness, and answers crossing threads in order.
#include "platform/AdsPlugin.h"

#include "foundation/Config.h"
#include "foundation/ParamCollection.h"
#include "platform/DesktopPlatform.h"
#include "platform/PlatformSide.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// Answers from preset fields and logs calls as short tagged strings in one list, so a test can
// compare what was asked and in what order.
class FakePlatform : public PlatformSide {
public:
  // Services whose video counts as ready. An empty set makes every readiness query false.
  std::set<std::string> ready;
  std::string engagement;
  std::vector<std::string> calls;
  bool isRewardedVideoReady(const std::string& service) override
  {
    calls.push_back("ready:" + service);
    return ready.count(service) != 0;
  }
  void callActivity(const std::string& method) override { calls.push_back(method); }
  void preload(const std::string& service, const std::string& what) override
  {
    calls.push_back("preload:" + service + ":" + what);
  }
  void openOfferWall(const std::string& service) override { calls.push_back("wall:" + service); }
  void recordStatistic(const ParamCollection&) override { calls.push_back("stat"); }
  // Ignores its argument and logs nothing, so an engagement lookup leaves no trace in the calls a
  // test compares.
  std::string engagementValue(const std::string&) override { return engagement; }
};

class AdsPluginTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // AdsPlugin is one shared object, so each test installs a new fake with an empty log and keeps
    // a pointer to read it back.
    platform = std::make_shared<FakePlatform>();
    ads().setPlatform(platform);
    ads().update(0); // drop what earlier tests left queued
  }
  void TearDown() override
  {
    // The listeners capture locals of the test by reference. Left registered, they would run on
    // dead variables at the next test's update. Ids that a test never added are removed here as
    // well.
    ads().observerVideoResult.remove(1);
    ads().observerVideoResult.remove(2);
    ads().observerVideoStarted.remove(1);
    // Lets go of the fake but leaves the service lists as they are, so a test that depends on them
    // has to configure them itself.
    ads().setPlatform(std::make_shared<DesktopPlatform>());
  }
  static AdsPlugin& ads() { return AdsPlugin::shared(); }
  std::shared_ptr<FakePlatform> platform;
};

} // namespace

TEST_F(AdsPluginTest, ConfiguredServiceLists)
{
  auto& config = Config::shared();
  config.set("adsTypeInterstitial", "chartboostAdmob");
  config.set("adsTypeRewardVideo", "chartboostAdmob");
  config.set("adsTypeOfferWall", "no such network");
  // The lists are built from Config at this call, so the values have to be set before it.
  ads().configure();
  using S = AdsPlugin::Service;
  EXPECT_EQ(ads().services(AdsPlugin::Type::interstitial), (std::vector<S>{S::chartboost, S::admob}));
  // Only the interstitial splits the pair; elsewhere it is one service of its own.
  EXPECT_EQ(ads().services(AdsPlugin::Type::rewardVideo), (std::vector<S>{S::chartboostAdmob}));
  // The configured text matches no service and becomes none. Supersonic comes ahead of it without
  // being named in the setting.
  EXPECT_EQ(ads().services(AdsPlugin::Type::offerWall), (std::vector<S>{S::supersonic, S::none}));
  EXPECT_EQ(ads().services(AdsPlugin::Type::statistic), (std::vector<S>{S::analyticsLog}));
}

TEST_F(AdsPluginTest, VideoReadinessWalksTheListUntilOneIsReady)
{
  auto& config = Config::shared();
  config.set("adsTypeRewardVideo", "none");
  ads().configure();
  EXPECT_FALSE(ads().isVideoAvailabled()) << "service none never has a video";

  // Entries are asked in the order they are added, deltaDNA before vungle.
  ads().use(AdsPlugin::Type::rewardVideo, "deltaDNA");
  ads().use(AdsPlugin::Type::rewardVideo, "vungle");
  platform->ready = {"supersonic"};
  platform->engagement = "yes";
  EXPECT_TRUE(ads().isVideoAvailabled());
  // Here the engagement value "yes" turns the deltaDNA entry into a supersonic query, and vungle
  // is never reached.
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"ready:supersonic"})) << "stops at the first ready";

  platform->calls.clear();
  platform->engagement = "no";
  EXPECT_FALSE(ads().isVideoAvailabled());
  // With "no" the deltaDNA entry asks vungle instead, and the vungle entry then asks again.
  // Neither is ready, so the walk reaches the end of the list.
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"ready:vungle", "ready:vungle"}));
}

TEST_F(AdsPluginTest, AnswersArriveInOrderOnTheNextUpdate)
{
  std::vector<std::string> seen;
  // Both observers write to one vector, which makes the order between the two kinds of answer
  // visible.
  ads().observerVideoStarted.add(1, [&] { seen.push_back("started"); });
  ads().observerVideoResult.add(1, [&](bool reward) { seen.push_back(reward ? "reward" : "none"); });
  ads().onVideoStarted();
  ads().onVideoFinihed(AdsPlugin::Result::failed);
  ads().onVideoFinihed(AdsPlugin::Result::ok);
  EXPECT_TRUE(seen.empty()) << "nothing runs before the main thread drains";
  ads().update(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"started", "none", "reward"}));
  ads().update(0);
  EXPECT_EQ(seen.size(), 3u) << "each answer is delivered once";
}

TEST_F(AdsPluginTest, ResultWithoutListenerIsDropped)
{
  // The first update consumes this result with nobody registered. A listener added afterwards must
  // not receive it on the second update.
  ads().onVideoFinihed(AdsPlugin::Result::ok);
  ads().update(0);
  int calls = 0;
  ads().observerVideoResult.add(1, [&](bool) { ++calls; });
  ads().update(0);
  EXPECT_EQ(calls, 0);
}

TEST_F(AdsPluginTest, OnlyTheScreenThatAskedIsRewarded)
{
  int first = 0, second = 0;
  ads().observerVideoResult.add(1, [&](bool) { ++first; });
  ads().observerVideoResult.add(2, [&](bool) { ++second; });
  // The argument is the id of the listener that gets the result: of 1 and 2, only 2 is called.
  ads().showVideo(2);
  EXPECT_EQ(platform->calls.back(), "showVideo");
  ads().onVideoFinihed(AdsPlugin::Result::ok);
  ads().update(0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(AdsPluginTest, AnswersFromManyThreadsAreAllDeliveredOnTheMainThread)
{
  constexpr int kThreads = 4, kEach = 500, kTotal = kThreads * kEach;
  // Plain ints are enough only while listeners run on the thread that calls update, which
  // offThread checks.
  int started = 0, results = 0;
  const auto mainThread = std::this_thread::get_id();
  bool offThread = false;
  ads().observerVideoStarted.add(1, [&] {
    ++started;
    offThread |= std::this_thread::get_id() != mainThread;
  });
  ads().observerVideoResult.add(1, [&](bool) {
    ++results;
    offThread |= std::this_thread::get_id() != mainThread;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        ads().onVideoStarted();
        ads().onVideoFinihed(i % 2 ? AdsPlugin::Result::ok : AdsPlugin::Result::failed);
      }
    });
  // The main thread drains while the answers are still coming in.
  for (long spins = 0; (started < kTotal || results < kTotal) && spins < 50'000'000; ++spins) {
    // The limit on spins makes a lost answer end in a failed count below instead of an endless
    // loop.
    ads().update(0);
    std::this_thread::yield();
  }
  for (auto& thread : threads)
    thread.join();
  // Picks up answers still queued if the loop stopped at its limit before the threads were joined.
  ads().update(0);
  EXPECT_EQ(started, kTotal);
  EXPECT_EQ(results, kTotal);
  EXPECT_FALSE(offThread);
}

TEST(DesktopPlatform, PagesOpenOnlyConfiguredWebAddresses)
{
  auto& config = Config::shared();
  // An http or https address comes back unchanged. Any other value in the table gives an empty
  // string.
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"https://example.org/privacy", "https://example.org/privacy"},
      {"http://example.org/p", "http://example.org/p"},
      {"file:///etc/passwd", ""},
      {"; rm -rf /", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The setting's key is "url_" followed by the page name.
    config.set("url_privacy", c.value);
    EXPECT_EQ(DesktopPlatform::pageAddress("privacy"), c.expected) << c.value;
  }
  EXPECT_EQ(DesktopPlatform::pageAddress("no-such-page"), "");
}
