// @file The second laboratory: an item per tower with its level and markers, research through the tower's
// description window, and the short-of-gold dialogs.
#include "../CampaignFixture.h"
#include "scene/tutorial/TutorialManager.h"

#include "battle/mlTowersInfo.h"
#include "campaign/Laboratory.h"
#include "campaign/laboratory/Laboratory2.h"
#include "campaign/laboratory/LaboratoryTowerItem.h"
#include "campaign/laboratory/TowerDescriptionLayer.h"
#include "engine/core/Label.h"
#include "foundation/NodeHelpers.h"
#include "framework/Factory.h"
#include "framework/ScrollMenu.h"
#include "framework/SmartScene.h"
#include "scene/DialogLayer.h"

namespace {

// Opens the second laboratory from the map and checks what a tower's item shows, what research
// costs and which window answers a purchase. A test stores tower levels and gold first, then opens
// the laboratory, because the items are read right after opening. Windows lie on the SmartScene's
// stack, and top() looks at the uppermost one, which is how a test tells the laboratory, the
// description and the dialog apart. Tests that loop close the laboratory before the next round.
class Laboratory2Test : public campaigntest::Stage {
protected:
  Laboratory2Test()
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
    // item() expects the scroll's children to be of this type, so it is booked before a laboratory
    // is opened.
    Factory::shared().book<LaboratoryTowerItem>("laboratorytoweritem");
    mlTowersInfo::shared().load();
    Config::shared().set("labversion", "2");
    Config::shared().set("lab_usepopup", "yes");
    ScreenOpeners::shared().set("laboratory2", &Laboratory2::open);
    // Runs last, once the switches, the opener and the tower data are in place; openLab() relies
    // on this map being the main layer.
    runScene(MapLayer::scene());
  }

  void TearDown() override
  {
    // Config and ScreenOpeners are shared by the process, so the switches and the opener set in
    // SetUp() are put back here.
    Config::shared().set("labversion", "1");
    Config::shared().set("lab_usepopup", "no");
    ScreenOpeners::shared().set("laboratory2", nullptr);
    Stage::TearDown();
  }

  static SmartScene* scene()
  {
    return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  }
  // Null has three causes: the running scene is no SmartScene, its stack is empty, or its
  // uppermost window is of another type. Comparing top<Laboratory2>() with a known laboratory
  // therefore also proves that nothing lies over it.
  template <class T> static T* top()
  {
    SmartScene* s = scene();
    return s && !s->getStack().empty() ? dynamic_cast<T*>(s->getStack().back().get()) : nullptr;
  }
  static void setGold(int gold) { ScoreCounter::shared().setMoney(Counter::gold, gold, true); }
  static int gold() { return ScoreCounter::shared().getMoney(Counter::gold); }
  static int level(const std::string& name) { return UserData::shared().tower_upgradeLevel(name); }

  // Goes through the map's own button callback, so the choice of version is tested too. It needs
  // the map to be the running scene, and returns null when the window on top is not a Laboratory2.
  Laboratory2* openLab()
  {
    // The map's laboratory button picks the version by "labversion".
    auto* map = dynamic_cast<MapLayer*>(scene()->getMainLayer());
    map->get_callback_by_description("laboratory")(nullptr);
    advance(0.1f);
    return top<Laboratory2>();
  }

  // Null when the scroll has no child of that name or the child is of another type.
  static LaboratoryTowerItem* item(Laboratory2* lab, const std::string& name)
  {
    return dynamic_cast<LaboratoryTowerItem*>(lab->getScroll()->getChildByName(name));
  }
};

TEST_F(Laboratory2Test, ResearchThroughTheDescriptionPaysAndRefreshesTheItem)
{
  // The flamer's first research level costs its first laboratory price.
  UserData::shared().tower_upgradeLevel("flamer", 0);
  // The level passed to getCostLab() is the one to be reached, so 1 is the price of going from 0
  // to 1.
  const int price = mlTowersInfo::shared().getCostLab("flamer", 1);
  // The 30 on top makes the charge exact to check: price + 30 less one payment leaves 30, and a
  // second payment or a wrong price would show.
  setGold(price + 30);
  Laboratory2* lab = openLab();
  ASSERT_NE(lab, nullptr);
  LaboratoryTowerItem* flamer = item(lab, "flamer");
  ASSERT_NE(flamer, nullptr);
  EXPECT_TRUE(getNodeByPath(flamer, "iconbuy")->isVisible()) << "a tower at level 0 is still to unlock";
  // With "lab_usepopup" on, activating the item opens the description; the payment comes only with
  // cb_upgrade().
  flamer->activate();
  advance(0.1f);
  auto* popup = top<TowerDescriptionLayer>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getTower(), "flamer");
  popup->cb_upgrade();
  advance(0.3f);
  EXPECT_EQ(level("flamer"), 1);
  EXPECT_EQ(gold(), 30);
  // The pointer taken before the purchase is still read here, so the item is refreshed in place
  // and not replaced.
  EXPECT_FALSE(getNodeByPath(flamer, "iconbuy")->isVisible());
  EXPECT_EQ(dynamic_cast<eng::Label*>(getNodeByPath(flamer, "level/value"))->getString(), "1");
  EXPECT_EQ(top<Laboratory2>(), lab) << "the description closed after the research";
}

TEST_F(Laboratory2Test, ShortOfGoldWithDialogsShowsTheUnlockOrTheUpgradeDialog)
{
  Config::shared().set("useDialogs", "yes");
  struct Case {
    int storedLevel;
    const char* textKey;
  };
  // Level 0 means the tower is not unlocked yet, so the same shortage must ask with another text
  // than it does at level 2.
  const Case cases[] = {{0, "dialog_towerunlock_text"}, {2, "dialog_towerupgrade_text"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedLevel);
    // The list would otherwise still hold the shop opened in the round before, and the check that
    // the dialog asks first would fail.
    opened.clear();
    UserData::shared().tower_upgradeLevel("tesla", c.storedLevel);
    // One coin short of the next level, the closest case that must still be refused.
    setGold(mlTowersInfo::shared().getCostLab("tesla", c.storedLevel + 1) - 1);
    const int before = gold();
    Laboratory2* lab = openLab();
    ASSERT_NE(lab, nullptr);
    ASSERT_TRUE(lab->usesDialog());
    EXPECT_FALSE(lab->upgradeTower("tesla"));
    advance(0.1f);
    auto* dialog = top<DialogLayer>();
    ASSERT_NE(dialog, nullptr);
    auto* text = dynamic_cast<eng::Label*>(dialog->getChildByName("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), Language::string(c.textKey));
    EXPECT_EQ(gold(), before);
    EXPECT_EQ(level("tesla"), c.storedLevel);
    EXPECT_TRUE(opened.empty()) << "the dialog asks first";
    // Only the yes opens the shop, with "1,1" as its argument; until then gold, level and the list
    // of opened screens are untouched.
    dialog->cb_answer(true);
    advance(0.1f);
    EXPECT_EQ(opened.back(), std::make_pair(std::string("shop"), std::string("1,1")));
    // openLab() starts from the map, so the laboratory is closed and given time to leave before
    // the next case.
    lab->disappearance();
    advance(0.3f);
  }
}

TEST_F(Laboratory2Test, TheResearchMarkerShowsOnlyBelowLevelFiveWithTheGold)
{
  struct Case {
    int storedLevel;
    bool enoughGold;
    bool marker;
  };
  // Levels 4 and 5 bracket the limit: at 4 the gold decides, at 5 the marker stays off even with
  // gold. Level 0 has it off too, since such a tower is to be unlocked, not upgraded. At level 1
  // the exact price is enough.
  const Case cases[] = {
      {4, true, true}, {4, false, false}, {5, true, false}, {1, true, true}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.storedLevel) + (c.enoughGold ? " rich" : " poor"));
    UserData::shared().tower_upgradeLevel("gatling", c.storedLevel);
    const int price = mlTowersInfo::shared().getCostLab("gatling", c.storedLevel + 1);
    setGold(c.enoughGold ? price : price - 1);
    Laboratory2* lab = openLab();
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(getNodeByPath(item(lab, "gatling"), "iconupgrade")->isVisible(), c.marker);
    lab->disappearance();
    advance(0.3f);
  }
}

TEST_F(Laboratory2Test, TheMarkerFollowsTheGoldThatIsLeft)
{
  UserData::shared().tower_upgradeLevel("gatling", 1);
  UserData::shared().tower_upgradeLevel("mortar", 1);
  const int gatling = mlTowersInfo::shared().getCostLab("gatling", 2);
  const int mortar = mlTowersInfo::shared().getCostLab("mortar", 2);
  // Enough for either tower but one coin short of both. With prices 300 and 200 the gold is 499;
  // paying 300 leaves 199, which no longer covers 200.
  setGold(std::max(gatling, mortar) + std::min(gatling, mortar) - 1);
  Laboratory2* lab = openLab();
  ASSERT_NE(lab, nullptr);
  ASSERT_TRUE(getNodeByPath(item(lab, "mortar"), "iconupgrade")->isVisible());
  // The dearer tower is bought, and the other item is checked with no advance() between, so the
  // markers must be updated within the purchase itself.
  ASSERT_TRUE(lab->upgradeTower(gatling > mortar ? "gatling" : "mortar"));
  EXPECT_FALSE(getNodeByPath(item(lab, gatling > mortar ? "mortar" : "gatling"), "iconupgrade")->isVisible())
      << "the other tower can no longer be paid";
}

TEST_F(Laboratory2Test, TheDescriptionShowsOnlyTheFiguresThatGrow)
{
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  const mlTowersInfo& info = mlTowersInfo::shared();
  int flat = 0;
  for (const std::string& name : towers)
    for (int stored = 0; stored <= 5; ++stored) {
      // macrosFor() takes only the name and works from the stored level, so the level is written
      // first.
      UserData::shared().tower_upgradeLevel(name, stored);
      const auto m = TowerDescriptionLayer::macrosFor(name);
      // At level 5 the next level stays 5, so both figures are equal: no increment is shown, and
      // the upgrade is reported as unavailable.
      const int next = std::min(stored + 1, 5);
      const int now = info.get_dmg(name, stored), later = info.get_dmg(name, next);
      SCOPED_TRACE(name + " at " + std::to_string(stored));
      // A rise from 10 to 14 must read "+4"; a figure that does not grow gives an empty text and
      // is hidden.
      EXPECT_EQ(m.at("tower_dmg_inc"), later > now ? "+" + std::to_string(later - now) : "");
      EXPECT_EQ(strToBool(m.at("tower_dmg_vis")), later > now);
      EXPECT_EQ(strToBool(m.at("upgrade_availabled")), stored < 5);
      EXPECT_EQ(m.at("tower_levelnext"), std::to_string(next));
      flat += later <= now ? 1 : 0;
    }
  EXPECT_GT(flat, 0) << "the shipped figures have a step where the damage stays";
}

TEST_F(Laboratory2Test, WithoutThePopupSwitchNoDescriptionIsMade)
{
  // SetUp() turned the switch on, so it is turned off before create(), which then returns null
  // instead of a window.
  Config::shared().set("lab_usepopup", "no");
  EXPECT_EQ(TowerDescriptionLayer::create(
                "mortar", [] { return true; }, Laboratory2::kItemDescription),
            nullptr);
}

} // namespace
