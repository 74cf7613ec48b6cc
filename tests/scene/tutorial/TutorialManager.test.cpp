// @file The hint manager on a small list: counts, conditions, one hint at a time, chains, deferred openings,
// taps, a hint lost with its scene, and the layer's own properties.
#include "../SceneFixture.h"

#include "framework/LayerExt.h"
#include "progress/HeroExp.h"
#include "scene/tutorial/Tutorial.h"
#include "scene/tutorial/TutorialManager.h"

namespace {
// Checks the hint manager on a small list that an overlay folder puts in place of the shipped one.
// dispatch applies the closing rules to an open hint first and looks at the opening rules only if
// no hint is open after that; it returns true when a hint was opened, closed or scheduled. Opening
// and closing each add one to the hint's counter, so a hint with a count of one is used up at 2.
// Most tests send an event, read currentName and counter, and close the hint with "done". Manager
// and folders are shared, so TearDown resets them.
int counter(const std::string& name)
{
  return UserData::shared().get<int>("tutorial" + name, 0);
}
std::string currentName()
{
  Tutorial* t = TutorialManager::shared().getCurrent();
  return t ? t->getName() : std::string();
}
} // namespace

class TutorialManagerTest : public SceneTest {
protected:
  eng::IntrusivePtr<SmartScene> scene;
  std::vector<std::string> _overlaysBefore;
  void SetUp() override
  {
    SceneTest::SetUp();
    _overlaysBefore = eng::FileUtils::getInstance().getOverlayFolders();
    eng::FileUtils::getInstance().addOverlayFolder(std::string(BG_FIXTURES_DIR) + "/scene/tutorial");
    // Must come between adding the folder and loading the list: a lookup kept from before would
    // still lead to the shipped file.
    eng::FileUtils::getInstance().purgeCachedEntries();
    TutorialManager::shared().load();
    auto main = LayerExt::create();
    main->setName("main");
    // A hint can be placed relative to a named node of the scene; the last test counts from this
    // one's 300, 200.
    auto anchor = eng::Node::create();
    anchor->setName("anchor");
    anchor->setPosition({300, 200});
    main->addChild(anchor);
    scene = SmartScene::create(main);
    eng::Director::getInstance().runWithScene(scene);
    // Puts the scene in place at once, so that a hint opened by a test's first event has a running
    // scene to go on.
    eng::Director::getInstance().applyPendingScenes();
  }
  void TearDown() override
  {
    TutorialManager::shared().reset();
    // Not by name: the engine keeps folders with a trailing slash, and the overlay stayed for later tests.
    eng::FileUtils::getInstance().setOverlayFolders(_overlaysBefore);
    TutorialManager::shared().forget();
    SceneTest::TearDown();
  }
  static bool dispatch(const std::string& e) { return TutorialManager::shared().dispatch(e); }
};

TEST_F(TutorialManagerTest, AHintOfCountOneShowsOnceAndIsCountedOpenAndClosed)
{
  EXPECT_FALSE(dispatch("nothing_listens"));
  ASSERT_TRUE(dispatch("ev_a"));
  EXPECT_EQ(currentName(), "a");
  EXPECT_EQ(counter("a"), 1);
  Tutorial* shown = TutorialManager::shared().getCurrent();
  EXPECT_EQ(shown->getParent(), scene.get()) << "\"parent\" . puts it on the running scene";
  ASSERT_TRUE(dispatch("done"));
  EXPECT_EQ(currentName(), "");
  EXPECT_EQ(counter("a"), 2);
  EXPECT_FALSE(dispatch("ev_a")) << "the limit is reached";
  EXPECT_EQ(currentName(), "");

  // The counts are on disk at once.
  UserData reread(UserData::shared().folder());
  EXPECT_EQ(reread.get<int>("tutoriala", 0), 2);
}

TEST_F(TutorialManagerTest, ConditionsUseTutorialsAfterAndForced)
{
  EXPECT_FALSE(dispatch("ev_b")) << "b waits until a was shown";
  UserData::shared().write_string("usetutorial", "no");
  EXPECT_FALSE(dispatch("ev_a"));
  ASSERT_TRUE(dispatch("ev_forced")) << "a forced hint opens even after a no";
  EXPECT_EQ(currentName(), "forced");
  EXPECT_TRUE(dispatch("done"));

  UserData::shared().write_string("usetutorial", "yes");
  ASSERT_TRUE(dispatch("ev_a"));
  // Hint b names a in its "after" condition, so a is shown and closed first; the same event failed
  // for b at the start of the test.
  dispatch("done");
  ASSERT_TRUE(dispatch("ev_b"));
  EXPECT_EQ(currentName(), "b");

  // "dispatch" drops a hint, and a later element of the same name replaces an earlier one.
  EXPECT_EQ(TutorialManager::shared().getTutorials().count("hidden"), 0u);
  EXPECT_EQ(TutorialManager::shared().getTutorials().at("shown").limit, 6);
}

TEST_F(TutorialManagerTest, OneHintAtATimeAndACloseRuleMayOpenTheNextOne)
{
  ASSERT_TRUE(dispatch("ev_many")) << "an unknown name in the table is skipped";
  EXPECT_EQ(currentName(), "a");
  EXPECT_FALSE(dispatch("ev_chain")) << "opening rules are not consulted while a hint is open";
  EXPECT_EQ(currentName(), "a");
  // Closing has to come first: in the other order b would be refused because a is still open.
  ASSERT_TRUE(dispatch("swap"));
  EXPECT_EQ(currentName(), "b") << "the same event closed a and then opened b";
  EXPECT_EQ(counter("a"), 2);
  EXPECT_EQ(counter("b"), 1);
  EXPECT_EQ(scene->getChildByName("a"), nullptr) << "the closed layer left the screen";
}

TEST_F(TutorialManagerTest, ClosingAChainedHintOpensItsSuccessor)
{
  ASSERT_TRUE(dispatch("ev_chain"));
  // No event is sent for chain2: it opens as part of closing chain1, within the same dispatch.
  ASSERT_TRUE(dispatch("done"));
  EXPECT_EQ(currentName(), "chain2");
  EXPECT_EQ(counter("chain1"), 2);
  EXPECT_EQ(counter("chain2"), 1);
}

TEST_F(TutorialManagerTest, OpeningWhileAnotherIsOpenClosesTheFirstWithoutItsSuccessor)
{
  ASSERT_TRUE(dispatch("ev_chain"));
  // Unlike dispatch, a direct open does not stop at an open hint but closes it first. If that
  // closing also brought chain2, two hints would want the same place.
  ASSERT_TRUE(TutorialManager::shared().open("a", true));
  EXPECT_EQ(currentName(), "a");
  EXPECT_EQ(counter("chain1"), 2) << "the first one is closed and counted";
  EXPECT_EQ(counter("chain2"), 0) << "its successor did not open";
  int onScene = 0;
  // Counts the layers on the scene itself, since the manager knows only its current hint and would
  // not reveal one left behind.
  for (const auto& child : scene->getChildren())
    onScene += dynamic_cast<Tutorial*>(child.get()) != nullptr;
  EXPECT_EQ(onScene, 1);
}

TEST_F(TutorialManagerTest, ADeferredOpeningIsCountedOnceAndStillOpensAtItsLastShowing)
{
  // The counter goes up when the opening is scheduled and again on closing: 1 and 2 in the first
  // round, 3 and 4 in the second. The limit must not stop a hint when its delay ends, because its
  // own opening is already counted by then.
  for (int showing = 1; showing <= 2; ++showing) {
    ASSERT_TRUE(dispatch("ev_late")) << "showing " << showing;
    EXPECT_EQ(currentName(), "") << "nothing before the delay";
    EXPECT_EQ(counter("late"), 2 * showing - 1);
    seconds(1.2f);
    ASSERT_EQ(currentName(), "late") << "showing " << showing << ": the counted opening must not fail later";
    EXPECT_EQ(counter("late"), 2 * showing - 1) << "not counted a second time";
    ASSERT_TRUE(dispatch("done"));
    EXPECT_EQ(counter("late"), 2 * showing);
  }
  EXPECT_FALSE(dispatch("ev_late")) << "count 2 is used up";
}

TEST_F(TutorialManagerTest, ADeferredOpeningThatMayNoLongerShowGivesItsCountBack)
{
  ASSERT_TRUE(dispatch("ev_late"));
  // The answer changes while the hint is waiting, and the conditions are looked at again when the
  // delay ends. The 1 added on scheduling is then taken back, so a hint that was not seen uses up
  // no showing.
  UserData::shared().write_string("usetutorial", "no");
  seconds(1.2f);
  EXPECT_EQ(currentName(), "");
  EXPECT_EQ(counter("late"), 0);
}

TEST_F(TutorialManagerTest, TapsCloseAfterTheirCountAndZeroNeverCloses)
{
  ASSERT_TRUE(dispatch("ev_taps"));
  Tutorial* t = TutorialManager::shared().getCurrent();
  ASSERT_TRUE(t->isListeningTaps());
  tap({500, 500});
  tap({500, 500});
  EXPECT_EQ(currentName(), "taps");
  tap({500, 500});
  EXPECT_EQ(currentName(), "") << "the third finished touch closes it";
  EXPECT_EQ(counter("taps"), 2);

  // With a tap count of zero the hint does not listen for touches at all, so five of them leave it
  // open.
  ASSERT_TRUE(dispatch("ev_notaps"));
  EXPECT_FALSE(TutorialManager::shared().getCurrent()->isListeningTaps());
  for (int i = 0; i < 5; ++i)
    tap({500, 500});
  EXPECT_EQ(currentName(), "notaps");
}

TEST_F(TutorialManagerTest, ATapOnAButtonBelowAListeningHintCountsAndStillPressesTheButton)
{
  // Buttons swallow their touches: a hint that only heard what nobody swallowed stayed open over every
  // window the player opened with them.
  int pressed = 0;
  // A sprite without a picture will do: the content size gives the button an area that can be hit.
  auto normal = eng::Sprite::create();
  normal->setContentSize({120, 60});
  auto button = eng::MenuItemSprite::create(normal, nullptr, nullptr, [&pressed](eng::Ref*) { ++pressed; });
  button->setPosition({500, 500});
  auto menu = eng::Menu::create();
  // With the menu at the origin, the button's 500, 500 is also the point that the taps below use.
  menu->setPosition({0, 0});
  menu->addChild(button);
  scene->getChildByName("main")->addChild(menu);
  ASSERT_TRUE(dispatch("ev_taps"));
  tap({500, 500});
  tap({500, 500});
  EXPECT_EQ(currentName(), "taps");
  tap({500, 500});
  EXPECT_EQ(currentName(), "") << "three finished touches, all of them on the button";
  EXPECT_EQ(pressed, 3) << "the hint never takes a tap from the screen below";
  // The hint is gone, so this tap presses the button but must not raise the hint's counter above
  // 2.
  tap({500, 500});
  EXPECT_EQ(pressed, 4);
  EXPECT_EQ(counter("taps"), 2);
}

TEST_F(TutorialManagerTest, AHintLostWithItsSceneIsClosedByTheNextEvent)
{
  ASSERT_TRUE(dispatch("ev_a"));
  // Replacing the scene takes the hint's layer away without a closing event. The manager notices
  // at the next dispatch, whatever the event's name, and counts the hint as closed.
  auto next = SmartScene::create(LayerExt::create());
  eng::Director::getInstance().replaceScene(next);
  eng::Director::getInstance().applyPendingScenes();
  steps(1);
  EXPECT_TRUE(dispatch("any_event_at_all"));
  EXPECT_EQ(currentName(), "");
  EXPECT_EQ(counter("a"), 2);
}

TEST_F(TutorialManagerTest, BlockingHintTakesItsOwnPositionAndAnswersTheQuestion)
{
  ASSERT_TRUE(dispatch("ev_block"));
  Tutorial* t = TutorialManager::shared().getCurrent();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(scene->getStack().size(), 2u) << "pushed as a modal layer, after leaving its first parent";
  EXPECT_EQ(scene->getStack().back().get(), t);
  EXPECT_EQ(t->getPosition(), (eng::Vec2{522, 404})) << "centre (no anchor found) plus the offset";
  // The hint changes the player's data when it opens, before the question is answered.
  EXPECT_EQ(UserData::shared().get_string("shopgift"), "gift_gold");

  // The answer must also take the modal layer off the stack, which leaves only the main layer.
  tap(onScreen(t->getChildByName("menu")->getChildByName("no")));
  EXPECT_EQ(currentName(), "");
  EXPECT_EQ(scene->getStack().size(), 1u);
  EXPECT_EQ(counter("block"), 2);
  UserData reread(UserData::shared().folder());
  EXPECT_EQ(reread.get_string("usetutorial"), "no") << "the answer is saved";
}

TEST_F(TutorialManagerTest, AMissingListOpensNothing)
{
  // Loading replaces the list from SetUp even when the file is missing. ev_a, which opens a in
  // other tests, then finds nothing, and opening a by name fails too.
  TutorialManager::shared().load("ini/tutorial/no_such_list.xml");
  EXPECT_FALSE(dispatch("ev_a"));
  EXPECT_FALSE(TutorialManager::shared().open("a", true));
}

TEST_F(TutorialManagerTest, AHintChangesThePlayersDataAndIsPlacedAtItsAnchor)
{
  // Skills are set first so that the hint has something to clear: 1, 2 and 3 must all read 0
  // afterwards.
  HeroExp::shared().setSkills("hero2", {1, 2, 3, 0, 0});
  ASSERT_TRUE(dispatch("ev_data"));
  Tutorial* t = TutorialManager::shared().getCurrent();
  // The offset is 1, 2, added to the anchor node's 300, 200.
  EXPECT_EQ(t->getPosition(), (eng::Vec2{301, 202})) << "the anchor's position plus the offset";
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::gears), 123);
  const auto selected = UserData::shared().hero_getSelected();
  EXPECT_NE(std::find(selected.begin(), selected.end(), 1u), selected.end());
  EXPECT_EQ(HeroExp::shared().skills("hero2"), (std::vector<unsigned>{0, 0, 0, 0, 0}));
  // Selected heroes are stored as indexes from 0 while names count from 1, so index 1 is "hero2".
  const std::string first = "hero" + std::to_string(selected.front() + 1);
  // The first selected hero must have at least one point more than the value given for level 3.
  EXPECT_GE(HeroExp::shared().getEXP(first), HeroExp::shared().getHeroLevelExtValue(3) + 1.0f);
}
