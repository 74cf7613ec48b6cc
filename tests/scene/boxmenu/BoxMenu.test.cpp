// @file The bonus-item box on the battle screen: opening, choosing, dropping an item on a road, its count,
// the description while held, the shop offer when an item is out, and a box that is always open.
#include "../SceneFixture.h"

#include "battle/TowerPlace.h"
#include "battle/Unit.h"
#include "framework/ScreenOpeners.h"
#include "scene/TowerMenus.h"
#include "scene/boxmenu/BoxMenu.h"

namespace {
// Plays the bonus-item box with taps on a running battle and with direct calls on boxes made from
// XML. The box goes from kClose to kOpen, on to kWait when an item is chosen, and back to kOpen
// when the item is dropped or tapped again. Items are numbered from 1, with 0 for no choice, and
// their stock lies in UserData under the same numbers. After changing that stock directly, the
// tests call displayCountItems or create a new box. bonusUnits shows whether a drop really made a
// unit.
int bonusUnits(GameGS* screen, const std::string& name)
{
  int n = 0;
  for (const auto& u : screen->getGameBoard().getUnits())
    n += u->getName() == name;
  return n;
}
} // namespace

class BoxMenuTest : public SceneTest {
protected:
  GameGS* screen = nullptr;
  BoxMenu* box = nullptr;
  void SetUp() override
  {
    SceneTest::SetUp();
    // No hints in the way of the taps here.
    UserData::shared().write_string("usetutorial", "no");
    screen = startBattle(0);
    untilPlayable(screen);
    box = screen->getBoxMenu();
    ASSERT_NE(box, nullptr);
  }
  // Taps a child of the box at its place on the screen. A missing or hidden child fails here, but
  // the ASSERT leaves only this helper: the calling test goes on.
  void tapChild(const std::string& name)
  {
    eng::Node* node = box->getChildByName(name);
    ASSERT_NE(node, nullptr) << name;
    ASSERT_TRUE(node->isVisible()) << name;
    tap(onScreen(node));
  }
  // Middle of the first creep route, turned from map coordinates into the screen coordinates that
  // a tap needs.
  eng::Vec2 roadOnScreen() const
  {
    const auto& route = screen->getGameBoard().getCreepsRoutes().front().main;
    return screen->getObjectsLayer()->convertToWorldSpace(route[route.size() / 2]);
  }
};

TEST_F(BoxMenuTest, AChosenItemIsDroppedOnARoadAndItsCountFallsForGood)
{
  // The place in this list plus one is the item's number: item1 and bonusitem_count(1) both mean
  // the bomb.
  EXPECT_EQ(box->getItemNames(), (std::vector<std::string>{"bonus_bomb", "bonus_clock", "bonus_magnet"}));
  ASSERT_EQ(UserData::shared().bonusitem_count(1), 2) << "the starting stock of the first battle";
  EXPECT_EQ(box->getState(), BoxMenu::kClose);
  tapChild("open");
  EXPECT_EQ(box->getState(), BoxMenu::kOpen);
  tapChild("item1");
  EXPECT_EQ(box->getState(), BoxMenu::kWait);
  EXPECT_EQ(box->getChosenItem(), 1);
  EXPECT_TRUE(box->isItemSelected());

  // The box has the tap first: on a tower place the build menu stays shut for it.
  TowerPlace* place = screen->getTowerPlaces().front().get();
  tap(onScreen(place));
  EXPECT_FALSE(screen->getMenuCreateTower()->isOpen());
  // The tap may or may not have dropped the bomb, so the test takes 0 or 1 from the board and
  // counts on from there.
  const int droppedOnThePlace = bonusUnits(screen, "bonus_bomb");
  EXPECT_EQ(UserData::shared().bonusitem_count(1), 2 - droppedOnThePlace) << "one item per unit made";
  // After a drop the box is back in kOpen and the bomb must be chosen again; without one it still
  // waits with the old choice.
  if (box->getState() != BoxMenu::kWait)
    tapChild("item1");
  ASSERT_EQ(box->getState(), BoxMenu::kWait);

  tap(roadOnScreen());
  EXPECT_EQ(bonusUnits(screen, "bonus_bomb"), droppedOnThePlace + 1);
  ASSERT_EQ(UserData::shared().bonusitem_count(1), 1 - droppedOnThePlace);
  EXPECT_EQ(box->getState(), BoxMenu::kOpen) << "without autoclose the box stays open";
  EXPECT_EQ(box->getChosenItem(), 0);
  auto* count = dynamic_cast<eng::Label*>(box->getItemButton(1)->getChildByName("count"));
  ASSERT_NE(count, nullptr);
  // Two at the start, less the one dropped on the road and the one on the place, if any: 1 or 0.
  const int left = 1 - droppedOnThePlace;
  EXPECT_EQ(count->getString(), left > 0 ? std::to_string(left) : "+") << "\"+\": a tap offers the shop";
  // A new UserData on the same folder sees what was written there, not the values the shared one
  // holds in memory.
  UserData reread(UserData::shared().folder());
  EXPECT_EQ(reread.bonusitem_count(1), 1 - droppedOnThePlace) << "the used item is saved at once";

  tapChild("close");
  EXPECT_EQ(box->getState(), BoxMenu::kClose);
  EXPECT_FALSE(box->getChildByName("item1")->isVisible());
}

TEST_F(BoxMenuTest, ChoosingTheSameItemTwiceDropsTheChoice)
{
  tapChild("open");
  tapChild("item2");
  ASSERT_EQ(box->getState(), BoxMenu::kWait);
  tapChild("item3");
  EXPECT_EQ(box->getChosenItem(), 3) << "another item replaces the choice";
  tapChild("item3");
  EXPECT_EQ(box->getState(), BoxMenu::kOpen);
  EXPECT_EQ(box->getChosenItem(), 0);
}

TEST_F(BoxMenuTest, HoldingAnItemShowsItsDescriptionAndAShortPressDoesNot)
{
  tapChild("open");
  eng::Node* desc = box->getChildByName("desc");
  auto& d = eng::EventDispatcher::getInstance();
  const eng::Vec2 at = onScreen(box->getChildByName("item2"));
  // Began and Ended are sent separately so that time can pass between them: 0.3 s is too short for
  // the description, 0.7 s is enough.
  d.dispatchTouch(eng::EventDispatcher::TouchPhase::Began, 1, at);
  seconds(0.3f);
  d.dispatchTouch(eng::EventDispatcher::TouchPhase::Ended, 1, at);
  // Brings the time since the touch began to 0.8 s, so a hold timer that ran on after the finger
  // was lifted would show the description here.
  seconds(0.5f);
  EXPECT_FALSE(desc->isVisible());
  tapChild("item2"); // back to open after the short press chose it
  d.dispatchTouch(eng::EventDispatcher::TouchPhase::Began, 1, at);
  seconds(0.7f);
  EXPECT_TRUE(desc->isVisible());
  auto* name = dynamic_cast<eng::Label*>(desc->getChildByName("name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getString(), "Overwound Clock");
  d.dispatchTouch(eng::EventDispatcher::TouchPhase::Ended, 1, at);
  steps(1);
  EXPECT_FALSE(desc->isVisible());
}

TEST_F(BoxMenuTest, AnItemThatIsOutOffersTheShop)
{
  UserData::shared().bonusitem_sub(3, 100);
  box->displayCountItems();
  auto* count = dynamic_cast<eng::Label*>(box->getItemButton(3)->getChildByName("count"));
  EXPECT_EQ(count->getString(), "+");
  tapChild("open");
  tapChild("item3");
  EXPECT_EQ(box->getState(), BoxMenu::kOpen) << "nothing to choose";
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  ASSERT_EQ(scene->getStack().size(), 2u) << "the shop question is shown";
  EXPECT_EQ(scene->getStack().back()->getName(), "dialog");

  // Without the question the button is disabled while the item is out.
  Config::shared().set("useDialogs", "no");
  // A new box is made after the setting has changed, while item 3 is still out of stock and item 1
  // is not.
  auto plain = BoxMenu::create("ini/gamescene/boxmenu.xml");
  EXPECT_FALSE(plain->usesDialog());
  EXPECT_FALSE(plain->getItemButton(3)->isEnabled());
  EXPECT_TRUE(plain->getItemButton(1)->isEnabled());
  // Config is one shared object, so the value is put back for whatever runs later.
  Config::shared().set("useDialogs", "yes");
}

TEST_F(BoxMenuTest, AnAlwaysOpenBoxIgnoresClosingAndBadItemNumbersLoseTheirButton)
{
  auto& files = eng::FileUtils::getInstance();
  // The folder list comes back as it was: the engine stores folders with a trailing slash, so a search
  // for the name as added found nothing and the overlay stayed for every later test.
  const std::vector<std::string> before = files.getOverlayFolders();
  files.addOverlayFolder(std::string(BG_FIXTURES_DIR) + "/scene/boxmenu");
  // The same path as the battle's box, but the overlay leads it to the fixture's file. The folder
  // is needed only while create reads the XML.
  auto custom = BoxMenu::create("ini/gamescene/boxmenu.xml");
  files.setOverlayFolders(before);
  ASSERT_NE(custom, nullptr);

  // Gaps in the numbering stay in the list as empty names, so "a" is item 2 and "e" is item 4.
  // Button 5 lies past the end.
  EXPECT_EQ(custom->getItemNames(), (std::vector<std::string>{"", "a", "", "e"}));
  for (int n : {1, 3, 5})
    EXPECT_FALSE(custom->getItemButton(n)->isVisible()) << "button " << n << " has no item";
  // Taking 100 stops at zero, whatever the stock was, so adding 1 leaves exactly one. The first
  // createItem below uses it up and the second finds none.
  UserData::shared().bonusitem_sub(2, 100);
  UserData::shared().bonusitem_add(2, 1);
  custom->displayCountItems();
  EXPECT_TRUE(custom->getItemButton(2)->isVisible());
  custom->cb_item(5);
  custom->cb_item(11);
  EXPECT_EQ(custom->getChosenItem(), 0) << "no item behind those buttons";

  // One update with no time passed is enough for the box to stand open.
  custom->update(0);
  ASSERT_EQ(custom->getState(), BoxMenu::kOpen) << "openonstart";
  custom->cb_item(2);
  EXPECT_TRUE(custom->isItemSelected());
  // Closing is tried by the method and by the named callback. The choice made above must survive
  // both, so the state stays kWait and not just kOpen.
  custom->close();
  custom->get_callback_by_description("close")(nullptr);
  custom->update(0);
  EXPECT_EQ(custom->getState(), BoxMenu::kWait) << "an always-open box does not close";

  int placed = 0;
  // The placer decides whether a drop counts: it returns true for "a", the name of item 2, and
  // createItem then takes one from the stock.
  custom->setPlacer([&](const eng::Vec2&, const std::string& name) {
    ++placed;
    return name == "a";
  });
  EXPECT_TRUE(custom->createItem({10, 10}));
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(UserData::shared().bonusitem_count(2), 0);
  EXPECT_FALSE(custom->createItem({10, 10})) << "none left";
}
