// @file The laboratory: research pays the next laboratory price in gold, stores the level up to 5, refuses
// without paying when gold is short, and opens from the map's laboratory button.
#include "CampaignFixture.h"
#include "scene/tutorial/TutorialManager.h"

#include "battle/mlTowersInfo.h"
#include "campaign/Laboratory.h"
#include "campaign/laboratory/TowerDescriptionLayer.h"
#include "engine/core/Label.h"
#include "foundation/NodeHelpers.h"
#include "framework/SmartScene.h"
#include "progress/Achievements.h"

#include <cstdlib>

namespace {

// Runs the laboratory over a real map scene with the shipped resources and checks research, its
// payment, the stored levels and the windows around it. The fixture loads the hints and the tower
// catalogue, registers Laboratory::open under "laboratory" and starts the map, so a test can open
// the screen through the map button or through ScreenOpeners. Tests write a tower level into
// UserData and gold into ScoreCounter, act through the static research call or the screen's
// callbacks, and read both stores back. These stores are shared singletons, so tests set the
// values they depend on before acting.
class LaboratoryTest : public campaigntest::Stage {
protected:
  LaboratoryTest()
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
    mlTowersInfo::shared().load();
    ScreenOpeners::shared().set("laboratory", &Laboratory::open);
    runScene(MapLayer::scene());
  }

  void TearDown() override
  {
    // The opener registry is shared by the process, so the entry made in SetUp is replaced by null
    // before the stage goes down.
    ScreenOpeners::shared().set("laboratory", nullptr);
    Stage::TearDown();
  }

  /// Log lines about the laboratory's own descriptions and pictures.
  std::vector<std::string> complaints() const
  {
    std::vector<std::string> out;
    // The search text lacks its first letter so that both "Laboratory" and "laboratory" match.
    for (const auto& line : log)
      if (line.find("aborator") != std::string::npos || line.find("images/gamescene") != std::string::npos)
        out.push_back(line);
    return out;
  }

  /// BG_CAMPAIGN_SHOTS=dir saves a screenshot.
  static void shot(const std::string& name)
  {
    const char* dir = std::getenv("BG_CAMPAIGN_SHOTS");
    if (!dir)
      return;
    // Draws the current state first, because a test may take a shot right after a callback, with
    // no frame drawn in between.
    eng::Director::getInstance().drawScene();
    eng::sdl::saveScreenshot(campaigntest::backend().services(), std::string(dir) + "/" + name + ".png");
  }

  static void setGold(int gold) { ScoreCounter::shared().setMoney(Counter::gold, gold, true); }
  static int gold() { return ScoreCounter::shared().getMoney(Counter::gold); }
  // With one argument tower_upgradeLevel reads the stored level; the tests pass a second argument
  // to write it.
  static int level(const std::string& name) { return UserData::shared().tower_upgradeLevel(name); }

  /// The laboratory on top of the running map, or null.
  static Laboratory* openLaboratory()
  {
    auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
    if (!scene || scene->getStack().empty())
      return nullptr;
    // Looks at the topmost layer only, so the result is also null while a description popup lies
    // over the laboratory. The raw pointer does not keep the screen alive.
    return dynamic_cast<Laboratory*>(scene->getStack().back().get());
  }
};

TEST_F(LaboratoryTest, ResearchPaysTheNextPriceOrRefusesWithoutPaying)
{
  struct Case {
    const char* tower;
    int storedLevel;
    int goldOverPrice; // gold = price of the next level + this
    Laboratory::Research result;
    int levelAfter;
  };
  // Gold is given relative to the price, so the table holds whatever the shipped prices are. For
  // {"gatling", 1, 37} the player has price + 37, reaches level 2 and keeps 37; with -1 the same
  // step is refused and the gold stays at price - 1.
  const Case cases[] = {
      {"gatling", 1, 0, Laboratory::Research::done, 2},
      {"gatling", 1, 37, Laboratory::Research::done, 2},
      {"gatling", 4, 0, Laboratory::Research::done, 5},
      {"gatling", 0, 10, Laboratory::Research::done, 1},
      {"gatling", 1, -1, Laboratory::Research::shortOfGold, 1},
      {"mortar", 3, -1, Laboratory::Research::shortOfGold, 3},
      {"gatling", 5, 100000, Laboratory::Research::maxed, 5},
      // A hand-edited store beyond the highest level neither pays nor grows.
      {"gatling", 9, 100000, Laboratory::Research::maxed, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tower) + " at " + std::to_string(c.storedLevel));
    UserData::shared().tower_upgradeLevel(c.tower, c.storedLevel);
    // From level 5 on there is no next level to look up, so the price counts as 0 and the gold is
    // simply 100000, which must stay whole.
    const int price = c.storedLevel < 5 ? mlTowersInfo::shared().getCostLab(c.tower, c.storedLevel + 1) : 0;
    const int before = price + c.goldOverPrice;
    setGold(before);
    EXPECT_EQ(Laboratory::research(c.tower), c.result);
    EXPECT_EQ(level(c.tower), c.levelAfter);
    EXPECT_EQ(gold(), c.result == Laboratory::Research::done ? before - price : before);
  }
  // Research of a tower missing from the catalogue is never free.
  setGold(1000);
  // An unknown name gives the same result as a fully researched tower, so callers cannot tell the
  // two apart by the result.
  EXPECT_EQ(Laboratory::research("no_such_tower"), Laboratory::Research::maxed);
  EXPECT_EQ(gold(), 1000);
  EXPECT_EQ(level("no_such_tower"), 0);
}

TEST_F(LaboratoryTest, ResearchIsStoredAndSurvivesReloadingTheStore)
{
  UserData::shared().tower_upgradeLevel("frost", 1);
  const int price = mlTowersInfo::shared().getCostLab("frost", 2);
  // The 5 extra gold make the remainder recognisable: reading 5 after the reload shows that the
  // payment was stored along with the level.
  setGold(price + 5);
  ASSERT_EQ(Laboratory::research("frost"), Laboratory::Research::done);
  // Reads both stores again, so the checks below see saved values and not those left in memory by
  // the research.
  UserData::shared().open();
  ScoreCounter::shared().load();
  EXPECT_EQ(level("frost"), 2);
  EXPECT_EQ(gold(), 5);
}

TEST_F(LaboratoryTest, TheMapButtonOpensTheCardsAndTheConfirmationResearches)
{
  auto* map = dynamic_cast<MapLayer*>(
      dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene())->getMainLayer());
  ASSERT_NE(map, nullptr);
  UserData::shared().tower_upgradeLevel("tesla", 2);
  const int price = mlTowersInfo::shared().getCostLab("tesla", 3);
  setGold(price);
  map->get_callback_by_description("laboratory")(nullptr);
  advance(0.5f);
  Laboratory* lab = openLaboratory();
  ASSERT_NE(lab, nullptr);
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  for (const std::string& name : towers)
    EXPECT_NE(lab->card(name), nullptr) << name;
  // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
  // offending log lines.
  EXPECT_EQ(complaints(), std::vector<std::string>{});
  shot("laboratory");

  // Confirming without having asked for research does nothing.
  lab->cb_confirm("tesla");
  EXPECT_EQ(level("tesla"), 2);
  // Asking only marks the tower as waiting for confirmation. Cancelling drops that mark, so the
  // confirmation after it changes neither level nor gold.
  lab->cb_upgrade("tesla");
  EXPECT_EQ(lab->getConfirming(), "tesla");
  lab->cb_cancel("tesla");
  lab->cb_confirm("tesla");
  EXPECT_EQ(level("tesla"), 2);
  EXPECT_EQ(gold(), price);

  lab->cb_upgrade("tesla");
  shot("laboratory_confirm");
  lab->cb_confirm("tesla");
  EXPECT_EQ(level("tesla"), 3);
  EXPECT_EQ(gold(), 0);
  EXPECT_TRUE(lab->getConfirming().empty());
  // Gold equal to the price is enough, so the player was not sent to the shop.
  EXPECT_TRUE(opened.empty());
}

TEST_F(LaboratoryTest, ShortOfGoldClosesTheLaboratoryAndOpensTheGoldShop)
{
  for (const bool dialogs : {false, true}) {
    SCOPED_TRACE(dialogs ? "dialogs" : "no dialogs");
    Config::shared().set("useDialogs", dialogs ? "yes" : "no");
    // The list keeps growing across passes; without clearing it the second pass would find two
    // entries where one is expected.
    opened.clear();
    UserData::shared().tower_upgradeLevel("flamer", 1);
    const int price = mlTowersInfo::shared().getCostLab("flamer", 2);
    setGold(price - 1);
    ASSERT_TRUE(ScreenOpeners::shared().open("laboratory"));
    advance(0.5f);
    Laboratory* lab = openLaboratory();
    ASSERT_NE(lab, nullptr);
    lab->cb_upgrade("flamer");
    // True here does not mean that the level rose: level and gold stay as they were, and the shop
    // is requested instead.
    EXPECT_TRUE(lab->upgradeTower("flamer")) << "the player was sent to the shop";
    EXPECT_EQ(level("flamer"), 1);
    EXPECT_EQ(gold(), price - 1);
    ASSERT_EQ(opened.size(), 1u);
    // "1,1" is the shop argument for missing gold; the map tests expect "1,2" when fuel is
    // missing.
    EXPECT_EQ(opened[0], std::make_pair(std::string("shop"), std::string("1,1")));
    // Closing takes some time, and the next pass must start without the old laboratory on the
    // stack.
    advance(0.5f);
    EXPECT_EQ(openLaboratory(), nullptr) << "the laboratory closed";
  }
}

TEST_F(LaboratoryTest, TheInfoButtonOpensTheDescriptionWhoseResearchConfirmsAndCloses)
{
  Config::shared().set("lab_usepopup", "yes");
  UserData::shared().tower_upgradeLevel("gatling", 1);
  const int price = mlTowersInfo::shared().getCostLab("gatling", 2);
  setGold(price);
  ASSERT_TRUE(ScreenOpeners::shared().open("laboratory"));
  advance(0.5f);
  Laboratory* lab = openLaboratory();
  ASSERT_NE(lab, nullptr);
  lab->cb_info("gatling");
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  auto* popup = dynamic_cast<TowerDescriptionLayer*>(scene->getStack().back().get());
  ASSERT_NE(popup, nullptr);
  // The popup's button researches in one step, with no separate cb_confirm call on the laboratory.
  popup->cb_upgrade();
  advance(0.5f);
  EXPECT_EQ(level("gatling"), 2);
  EXPECT_EQ(gold(), 0);
  EXPECT_EQ(openLaboratory(), lab) << "the description closed, the laboratory stays";
  // The same open laboratory reacts to the changed setting, so it is read when the info button is
  // used and not when the screen is built.
  Config::shared().set("lab_usepopup", "no");
  lab->cb_info("gatling");
  auto* info = getNodeByPath(lab->card("gatling"), "conteiner/main/info");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->isVisible()) << "without the popup the card's own info box opens";
}

TEST_F(LaboratoryTest, ResearchCountsTheAchievementAndTheAnalyticsEvent)
{
  Achievements::shared().reset();
  UserData::shared().tower_upgradeLevel("gatling", 1);
  setGold(mlTowersInfo::shared().getCostLab("gatling", 2));
  ASSERT_EQ(Laboratory::research("gatling"), Laboratory::Research::done);
  EXPECT_EQ(Achievements::shared().count("lab_buyupgrade"), 1);
  // Stops the test here if nothing was recorded, since back() on an empty list is undefined.
  ASSERT_FALSE(Achievements::shared().events().empty());
  const auto& [event, params] = Achievements::shared().events().back();
  EXPECT_EQ(event, "LaboratoryUpgrade");
  // The event carries the level reached, 2, and not the level before. The outer parentheses keep
  // the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(params, (Achievements::Params{{"tower", "gatling"}, {"level", "2"}}));
}

TEST_F(LaboratoryTest, SelectModeTogglesTheTowersTakenIntoBattle)
{
  UserData::shared().tower_upgradeLevel("frost", 0);
  UserData::shared().tower_upgradeLevel("mortar", 2);
  ASSERT_TRUE(ScreenOpeners::shared().open("laboratory"));
  advance(0.5f);
  Laboratory* lab = openLaboratory();
  ASSERT_NE(lab, nullptr);
  lab->get_callback_by_description("mode_select")(nullptr);
  ASSERT_TRUE(lab->isSelectMode());
  auto* count = dynamic_cast<eng::Label*>(getNodeByPath(lab, "menu_select/playable_count_text"));
  ASSERT_NE(count, nullptr);
  EXPECT_TRUE(count->isVisible());
  const mlTowersInfo& towers = mlTowersInfo::shared();
  const int max = towers.get_playable_count_max();

  // The steps share one laboratory and build on each other: mortar at level 2 goes off and on
  // again, while frost at level 0 stays off after both presses.
  struct Step {
    const char* tower;
    bool playableAfter;
  };
  // Off is always allowed; back on only for a researched tower.
  for (const Step& step :
       {Step{"mortar", false}, Step{"mortar", true}, Step{"frost", false}, Step{"frost", false}}) {
    SCOPED_TRACE(step.tower);
    lab->cb_playable(step.tower);
    EXPECT_EQ(towers.get_playable(step.tower, true), step.playableAfter);
    // The label has to follow each press at once, as no time is advanced between the callback and
    // this check.
    EXPECT_EQ(count->getString(), std::to_string(towers.get_playable_count()) + "/" + std::to_string(max));
    auto* on = getNodeByPath(lab->card(step.tower), "conteiner/main/menu_playable/turn_on");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->isVisible(), step.playableAfter);
  }
  // The choice is kept in the store file.
  UserData::shared().open();
  EXPECT_FALSE(towers.get_playable("frost", true));
}

} // namespace
