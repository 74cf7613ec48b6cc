// @file The shops: bonus items for gold, free currency after a rewarded video, the tutorial's gift, and every
// caller's way of asking for a shop reaching the right screen and tab.
#include "../CampaignFixture.h"
#include "scene/tutorial/TutorialManager.h"

#include "campaign/shop/ItemShop.h"
#include "campaign/shop/ShopLayer.h"
#include "campaign/shop/ShopLayer2.h"
#include "campaign/shop/ShopOpeners.h"
#include "campaign/shop/ShopRewards.h"
#include "engine/core/Label.h"
#include "foundation/NodeHelpers.h"
#include "framework/SmartScene.h"
#include "framework/mlMenuItem.h"
#include "platform/AdsPlugin.h"
#include "platform/DesktopPlatform.h"
#include "progress/ScoreByTime.h"
#include "scene/DialogLayer.h"

#include <cstdlib>

namespace {

// Tests both shop screens, the item shop and the rewarded videos over the map scene. SetUp brings
// the shared objects (tutorial, products, configuration, ads, fuel cap) to a known state, because
// they outlive a single test. A video is asked for through a shop or the map, and finishVideo()
// then plays it out and delivers the answer that pays.
class ShopTest : public campaigntest::Stage {
protected:
  ShopTest()
  {
    resourceRoot = BG_RESOURCES_DIR "/";
    design = {1024, 768};
  }

  void SetUp() override
  {
    Stage::SetUp();
    // The shipped hints, with nothing open: earlier tests of this process may have left another list.
    TutorialManager::shared().reset();
    TutorialManager::shared().load();
    // The product list is shared by the whole process, and one test below swaps in another one.
    ShopProducts::shared().reload();
    Config::shared().set("shopversion", "2");
    // The desktop platform answers with a reward after a tenth of a second; a test for a failed
    // video overrides the result.
    Config::shared().set("desktopVideoResult", "reward");
    Config::shared().set("desktopVideoSeconds", "0.1");
    AdsPlugin::shared().setPlatform(std::make_shared<DesktopPlatform>());
    AdsPlugin::shared().configure();
    AdsPlugin::shared().update(0);
    // The fuel cases below depend on this cap: from 8 fuel, a product of 5 can add just 2.
    ScoreByTime::shared().setCap(10);
    runScene(MapLayer::scene());
  }

  void TearDown() override
  {
    // A video still waiting at the end of a test must not deliver its answer into the next one.
    RewardedVideo::cancel();
    // The configuration is shared, so the choice of shop is put back for tests that do not set it
    // themselves.
    Config::shared().set("shopversion", "1");
    Stage::TearDown();
  }

  static SmartScene* scene()
  {
    return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  }
  template <class T> static T* top()
  {
    // Null covers three cases: no running SmartScene, an empty stack, or a top layer of another
    // type.
    SmartScene* s = scene();
    return s && !s->getStack().empty() ? dynamic_cast<T*>(s->getStack().back().get()) : nullptr;
  }
  static int money(int counter) { return ScoreCounter::shared().getMoney(counter); }
  static void setMoney(int counter, int value) { ScoreCounter::shared().setMoney(counter, value, true); }

  /// Plays the desktop video to its end and delivers the answer.
  void finishVideo()
  {
    // The wait of 0.3 s outlasts the 0.1 s video. The answer comes through update(), so the call
    // after the wait is needed before any balance is checked.
    advance(0.3f);
    AdsPlugin::shared().update(0);
  }

  /// BG_CAMPAIGN_SHOTS=dir saves a screenshot.
  static void shot(const std::string& name)
  {
    // Without the variable nothing is drawn or saved, and the tests run the same.
    const char* dir = std::getenv("BG_CAMPAIGN_SHOTS");
    if (!dir)
      return;
    // A frame is drawn first so that the picture shows the state the test has just reached.
    eng::Director::getInstance().drawScene();
    eng::sdl::saveScreenshot(campaigntest::backend().services(), std::string(dir) + "/" + name + ".png");
  }

  /// Taps a menu item found by path under `root` as the player would.
  static void tap(eng::Node* root, const std::string& path)
  {
    auto* item = dynamic_cast<mlMenuItem*>(getNodeByPath(root, path));
    // A failed ASSERT leaves only this helper, and the calling test carries on. The checks after a
    // tap must therefore be able to run even if the item was not found.
    ASSERT_NE(item, nullptr) << path;
    item->activate();
  }
};

TEST_F(ShopTest, ABonusItemCostsItsPriceOnceAndShortOfGoldBuysNothing)
{
  BonusItemList items;
  items.load();
  const BonusItemList::Entry* magnet = items.find("bonus_magnet");
  ASSERT_NE(magnet, nullptr);
  ASSERT_EQ(magnet->cost, 50) << "the shipped list changed; the cases below assume its price";
  struct Case {
    const char* item;
    int gold;
    Purchase result;
    int goldAfter;
    int countGain;
  };
  // The price is 50, so the cases lie above it, exactly on it and below it. The name in the last
  // case is not in the list, and its 500 gold rules out a lack of money as the reason.
  const Case cases[] = {
      {"bonus_magnet", 60, Purchase::bought, 10, 1},
      {"bonus_magnet", 50, Purchase::bought, 0, 1},
      {"bonus_magnet", 40, Purchase::shortOfGold, 40, 0},
      {"bonus_nothing", 500, Purchase::unknown, 500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " with " + std::to_string(c.gold));
    setMoney(Counter::gold, c.gold);
    // Purchases add up over the cases, so each case compares with the count just before it and not
    // with a fixed number.
    const int before = UserData::shared().bonusitem_count(magnet->number);
    const int before0 = UserData::shared().bonusitem_count(0);
    EXPECT_EQ(purchaseBonusItem(items, c.item), c.result);
    EXPECT_EQ(money(Counter::gold), c.gold == 500 ? 500 : c.goldAfter);
    EXPECT_EQ(UserData::shared().bonusitem_count(magnet->number), before + c.countGain);
    EXPECT_EQ(UserData::shared().bonusitem_count(0), before0) << "an unknown name never counts item 0";
  }
}

TEST_F(ShopTest, ThePurchaseIsStoredOnDisk)
{
  setMoney(Counter::gold, 60);
  BonusItemList items;
  items.load();
  ASSERT_EQ(purchaseBonusItem(items, "bonus_magnet"), Purchase::bought);
  // Opening the store again reads it back from disk, so values held only in memory would not pass.
  UserData::shared().open();
  EXPECT_EQ(UserData::shared().bonusitem_count(items.find("bonus_magnet")->number), 1);
  // 60 - 50 = 10. The fallback of -1 tells a balance that was never written from a real one.
  EXPECT_EQ(UserData::shared().get<int>("scores_1", -1), 10);
}

TEST_F(ShopTest, TheItemShopBuysFliesTheIconAndSendsAShortPlayerToTheGoldShop)
{
  ASSERT_TRUE(ItemShop::open(""));
  auto* shop = top<ItemShop>();
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(shop->card("bonus_bomb"), nullptr);
  auto* cost = dynamic_cast<eng::Label*>(getNodeByPath(shop->card("bonus_bomb"), "menu/buy/cost"));
  ASSERT_NE(cost, nullptr);
  EXPECT_EQ(cost->getString(), std::to_string(shop->getCost("bonus_bomb")));
  shot("itemshop");

  // Exactly one price, so the first tap empties the balance and the second finds the player short.
  setMoney(Counter::gold, shop->getCost("bonus_bomb"));
  tap(shop->card("bonus_bomb"), "menu/buy");
  EXPECT_EQ(money(Counter::gold), 0);
  EXPECT_NE(scene()->getChildByName("fly_bonus_bomb"), nullptr) << "the icon flies to the corner";
  advance(1.0f);
  EXPECT_EQ(scene()->getChildByName("fly_bonus_bomb"), nullptr) << "and goes when it arrives";

  tap(shop->card("bonus_bomb"), "menu/buy");
  // The whole list is compared, which also proves that the first, paid purchase did not open the
  // gold shop.
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{"shop", "1,1"}}));
  EXPECT_EQ(money(Counter::gold), 0);
}

TEST_F(ShopTest, AVideoPaysItsProductUpToTheFuelCap)
{
  struct Case {
    const char* currency;
    int counter;
    int before;
    int after;
  };
  // free_fuel 5 at fuel 8 with the cap 10 adds 2; a full tank gets nothing.
  const Case cases[] = {{"fuel", Counter::fuel, 8, 10},
                        {"fuel", Counter::fuel, 10, 10},
                        {"gold", Counter::gold, 7, 7 + ShopProducts::shared().value("free_gold")},
                        {"ticket", Counter::tickets, 0, ShopProducts::shared().value("free_ticket")}};
  // Each case pushes a shop of its own and closes it at the end, so an answer can only pay the
  // shop that asked in that case.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + " from " + std::to_string(c.before));
    auto shop = ShopLayer2::create(1, 1);
    ASSERT_NE(shop, nullptr);
    scene()->pushLayer(shop, true);
    setMoney(c.counter, c.before);
    // The balance is set before the request and must not move until finishVideo() runs; starting a
    // video earns nothing by itself.
    ASSERT_TRUE(shop->video(c.currency));
    EXPECT_EQ(money(c.counter), c.before) << "nothing before the answer";
    finishVideo();
    EXPECT_EQ(money(c.counter), c.after);
    // No new video was asked for, so playing on must not deliver the first answer again.
    finishVideo();
    EXPECT_EQ(money(c.counter), c.after) << "one answer pays once";
    shop->disappearance();
    advance(0.1f);
  }
}

TEST_F(ShopTest, TheMapsVideoButtonPaysTheMap)
{
  // "video:fuel" on the map: the map is the owner, its block layer shows while the video plays.
  setMoney(Counter::fuel, 3);
  auto* map = dynamic_cast<MapLayer*>(scene()->getMainLayer());
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(shop::openVideo("fuel"));
  EXPECT_NE(map->getBlockLayer()->getParent(), nullptr);
  finishVideo();
  EXPECT_EQ(money(Counter::fuel), 3 + ShopProducts::shared().value("free_fuel"));
  EXPECT_EQ(map->getBlockLayer()->getParent(), nullptr);
  // A currency that has no video is refused instead of starting one that could pay nothing.
  EXPECT_FALSE(shop::openVideo("diamonds"));
}

TEST_F(ShopTest, AProductOfZeroStillPaysTen)
{
  // The fixture directory has its own product list. The cached lookups are dropped before the
  // reload, or the file found earlier could be used again.
  eng::FileUtils::getInstance().setResourceRoot(BG_SOURCE_DIR "/tests/campaign/fixtures/");
  eng::FileUtils::getInstance().purgeCachedEntries();
  ShopProducts::shared().reload();
  EXPECT_EQ(shop::videoRewardAmount(Counter::gold), 10);
  EXPECT_EQ(shop::videoRewardAmount(Counter::gears), 10);
  // With 9 fuel and the cap at 10, the amount of 10 is cut to 1: the fallback is applied before
  // the cap.
  setMoney(Counter::fuel, 9);
  EXPECT_EQ(shop::videoRewardAmount(Counter::fuel), 1) << "still cut at the cap";
  // The usual root and product list are put back, because both are shared with the tests that
  // follow.
  eng::FileUtils::getInstance().setResourceRoot(BG_RESOURCES_DIR "/");
  eng::FileUtils::getInstance().purgeCachedEntries();
  ShopProducts::shared().reload();
}

TEST_F(ShopTest, AVideoForAClosedShopPaysNothingAndAFailedOneChangesNothing)
{
  setMoney(Counter::gold, 5);
  auto shop = ShopLayer2::create(1, 1);
  scene()->pushLayer(shop, true);
  ASSERT_TRUE(shop->video("gold"));
  // The local pointer still holds the shop, so what is tested is a screen that has left the scene
  // and not one that has been destroyed.
  shop->removeFromParent();
  finishVideo();
  EXPECT_EQ(money(Counter::gold), 5) << "the screen that asked is gone";
  // The request must end even though nobody was paid, or it would stay open after its screen has
  // gone.
  EXPECT_FALSE(RewardedVideo::isPending());

  // Affects only this test, since SetUp sets the result to "reward" again.
  Config::shared().set("desktopVideoResult", "fail");
  auto again = ShopLayer2::create(1, 1);
  scene()->pushLayer(again, true);
  ASSERT_TRUE(again->video("gold"));
  finishVideo();
  EXPECT_EQ(money(Counter::gold), 5);
  EXPECT_EQ(again->getBlockLayer()->getParent(), nullptr) << "the block layer goes with the answer";
}

TEST_F(ShopTest, TheTutorialsGiftIsShownAndPaidOnce)
{
  // The pending gift is stored by name under this key, before the shop that has to show it is
  // created.
  UserData::shared().write_string("shopgift", "gift_gold");
  setMoney(Counter::gold, 0);
  auto shop = ShopLayer2::create(1, 1);
  ASSERT_NE(shop, nullptr);
  scene()->pushLayer(shop, true);
  eng::Node* gold = getNodeByPath(shop.get(), "gifts/offers/gift_gold");
  eng::Node* fuel = getNodeByPath(shop.get(), "gifts/offers/gift_fuel");
  ASSERT_NE(gold, nullptr);
  ASSERT_NE(fuel, nullptr);
  EXPECT_TRUE(gold->isVisible());
  EXPECT_FALSE(fuel->isVisible());
  shot("shop2_gift");
  const int value = ShopProducts::shared().value("gift_gold");
  ASSERT_GT(value, 0);
  // The wrong gift is tried first, which shows that a refused claim leaves the pending one in
  // place.
  EXPECT_FALSE(shop->gift("gift_fuel")) << "a gift that is not pending pays nothing";
  EXPECT_TRUE(shop->gift("gift_gold"));
  // The first claim has cleared the pending name, so a second tap finds nothing to pay.
  EXPECT_FALSE(shop->gift("gift_gold"));
  EXPECT_EQ(money(Counter::gold), value);
  EXPECT_EQ(shop::pendingGift(), "");
  EXPECT_FALSE(gold->isVisible());
}

TEST_F(ShopTest, TheTabbedShopBuysItemsAndOffersGoldWhenShort)
{
  // The dialog expected at the end depends on this setting.
  Config::shared().set("useDialogs", "yes");
  // The second argument chooses the tab, so page 3 must be visible and page 1 hidden from the
  // start.
  auto shop = ShopLayer2::create(1, 3);
  ASSERT_NE(shop, nullptr);
  scene()->pushLayer(shop, true);
  EXPECT_TRUE(getNodeByPath(shop.get(), "page3")->isVisible());
  EXPECT_FALSE(getNodeByPath(shop.get(), "page1")->isVisible());
  shot("shop2_items");
  setMoney(Counter::gold, 100);
  tap(shop.get(), "page3/bonus_magnet/menu/buy");
  // The label is kept and read again after the failed purchase, to show that the count did not
  // change while the shop moved to another tab.
  auto* count = dynamic_cast<eng::Label*>(getNodeByPath(shop.get(), "page3/bonus_magnet/count"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->getString(), "1");
  EXPECT_EQ(money(Counter::gold), 50);
  // Below the price of 50, so the purchase is refused and the shop has to lead the player to gold.
  setMoney(Counter::gold, 10);
  EXPECT_EQ(shop->purchaseItem("bonus_magnet"), Purchase::shortOfGold);
  EXPECT_NE(top<DialogLayer>(), nullptr) << "the gold dialog";
  EXPECT_EQ(shop->getTab(), 1) << "and the gold tab behind it";
  EXPECT_EQ(count->getString(), "1");
}

TEST_F(ShopTest, EveryCallersArgumentReachesTheRightScreenAndTab)
{
  struct Case {
    const char* version;
    const char* argument;
    bool tabbed;
    int tab;
    ShopLayer::Flags flags;
  };
  // The setting picks the screen for short arguments, but a full query names its shop itself:
  // "shop:shop:2" opens the tabbed one even under version 1. For the first shop the last column
  // gives the sections it must show.
  const Case cases[] = {
      {"2", "1,1", true, 1, {}},
      {"2", "1,2", true, 2, {}},
      {"2", "battle", true, 3, {}},
      {"2", "battle2", true, 1, {}},
      {"2", "shop", true, 1, {}},
      {"1", "shop:shop:2,index:1,tab:2", true, 2, {}},
      {"1", "1,2", false, 0, {true, false, false, false}},
      {"1", "1,1", false, 0, {true, true, true, true}},
      {"1", "battle", false, 0, {false, false, true, true}},
      {"1", "battle2", false, 0, {false, true, false, true}},
      {"1", "shop", false, 0, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("shopversion ") + c.version + ", " + c.argument);
    Config::shared().set("shopversion", c.version);
    ASSERT_TRUE(shop::openShop(c.argument));
    if (c.tabbed) {
      auto* shop = top<ShopLayer2>();
      ASSERT_NE(shop, nullptr);
      EXPECT_EQ(shop->getTab(), c.tab);
    } else {
      auto* shop = top<ShopLayer>();
      ASSERT_NE(shop, nullptr);
      const ShopLayer::Flags& f = shop->getFlags();
      EXPECT_EQ(f.fuel, c.flags.fuel);
      EXPECT_EQ(f.gold, c.flags.gold);
      EXPECT_EQ(f.items, c.flags.items);
      EXPECT_EQ(f.gifts, c.flags.gifts);
      // The flag must also reach the view, so the section's visibility is checked against the same
      // value.
      EXPECT_EQ(getNodeByPath(shop, "sections/items")->isVisible(), c.flags.items);
      if (std::string(c.argument) == "1,1")
        shot("shop1_full");
    }
    // Every case has to start without a shop left from the one before, since a query can switch
    // the tab of a ShopLayer2 that is already open.
    top<LayerExt>()->removeFromParent();
    advance(0.05f);
  }
  EXPECT_FALSE(shop::openShop("shop:shop:1,index:1,tab:1")) << "only the second shop answers queries";
  EXPECT_FALSE(shop::openShop("nonsense"));
}

TEST_F(ShopTest, AQueryOpensTheTabOfTheShopAlreadyOpen)
{
  ASSERT_TRUE(shop::openShop("shop:shop:2,index:1,tab:1"));
  auto* first = top<ShopLayer2>();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(ShopLayer2::dispatch_query("shop:shop:2,index:1,tab:3"));
  // Comparing the pointers proves that the tab changed on the same object and that no new layer
  // was put on top of it.
  EXPECT_EQ(top<ShopLayer2>(), first) << "no second shop";
  EXPECT_EQ(first->getTab(), 3);
}

} // namespace
