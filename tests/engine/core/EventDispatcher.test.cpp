// @file Touch, mouse and key dispatch: front-most first, swallowing, claims, silent nodes, changes during
// dispatch; and menus built on it.
#include "EngineTestSupport.h"

#include "engine/core/Menu.h"

using namespace eng;
using enginetest::EngineTest;
using Phase = EventDispatcher::TouchPhase;

namespace {

// Feeds touches, mouse events and keys into the shared dispatcher and checks who hears them, in
// what order, and what happens when listeners or their nodes vanish midway. The fixture puts a
// scene on stage first, and its helpers attach listeners that append a short text to one shared
// list, which the tests compare as a whole. The mouse fixture does the same for hovering and the
// wheel. One test enters through the director's input pump instead, and the last ones check menus
// as users of the same dispatch.
class DispatchTest : public EngineTest {
protected:
  IntrusivePtr<Scene> scene;
  std::vector<std::string> seen;
  void SetUp() override
  {
    // The base must run first: it resets the director, which would undo a scene set before it.
    EngineTest::SetUp();
    scene = Scene::create();
    Director::getInstance().runWithScene(scene);
    // Makes the scene run at once, with no step. Otherwise the listeners attached to its nodes
    // would stay silent.
    Director::getInstance().applyPendingScenes();
  }
  // claim is what onTouchBegan answers, and it decides whether the listener gets the moves and the
  // end. swallow decides whether such a claim also keeps the touch from the listeners behind;
  // without a claim it has no effect.
  IntrusivePtr<EventListenerTouchOneByOne> listen(Node* node, const std::string& name, bool claim,
                                                  bool swallow)
  {
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The name and the claim are captured by value, because the listener lives on after this call
    // has returned.
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      seen.push_back(name + " began");
      return claim;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { seen.push_back(name + " moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { seen.push_back(name + " ended"); };
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  IntrusivePtr<Node> child(Node* parent, int z)
  {
    auto n = Node::create();
    parent->addChild(n, z);
    return n;
  }
  // Moves and ends are matched to their beginning by the id, so a test that wants a fresh touch
  // passes another id.
  static void touch(Phase phase, int id = 1, Vec2 at = {10, 10})
  {
    EventDispatcher::getInstance().dispatchTouch(phase, id, at);
  }
};

} // namespace

TEST_F(DispatchTest, FrontMostNodeHearsFirstAndASwallowingClaimStopsTheRest)
{
  auto back = child(scene.get(), 0);
  auto front = child(scene.get(), 5);
  auto frontChild = child(front.get(), -1); // drawn before its parent: behind it
  auto overlay = child(scene.get(), 1);
  overlay->setGlobalZOrder(10); // global z wins over tree order
  // Would claim the touch if it were asked. It is missing from the list below because frontChild,
  // which is in front of it, claims and swallows.
  listen(back.get(), "back", true, false);
  listen(front.get(), "front", false, false);
  listen(frontChild.get(), "frontChild", true, true);
  listen(overlay.get(), "overlay", false, false);
  // overlay and front hear the touch but decline it, so it travels on to frontChild, which takes
  // it.
  touch(Phase::Began);
  EXPECT_EQ(seen, (std::vector<std::string>{"overlay began", "front began", "frontChild began"}));
  seen.clear();
  touch(Phase::Moved);
  touch(Phase::Ended);
  EXPECT_EQ(seen, (std::vector<std::string>{"frontChild moved", "frontChild ended"}))
      << "moves and ends go to the claiming listener only";
}

TEST_F(DispatchTest, NonSwallowingClaimsShareTheTouchAndAllAtOnceListenersGetTheRest)
{
  auto a = child(scene.get(), 2);
  auto b = child(scene.get(), 1);
  // Neither claim swallows, so both listeners hold the same touch and both are told of its end,
  // front-most first.
  listen(a.get(), "a", true, false);
  listen(b.get(), "b", true, false);
  auto all = EventListenerTouchAllAtOnce::create();
  // Runs after the one-by-one listeners and still gets the touch, as claiming alone does not
  // withhold it. It has no handler for the end, hence no second entry.
  all->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) {
    seen.push_back("all " + std::to_string(ts.size()));
  };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(all, scene.get());
  touch(Phase::Began);
  touch(Phase::Ended);
  EXPECT_EQ(seen, (std::vector<std::string>{"a began", "b began", "all 1", "a ended", "b ended"}));
}

TEST_F(DispatchTest, ListenersOfNodesThatAreNotRunningAreSilentAndDieWithTheirNode)
{
  // Has no parent and so is not running. Its listener claims and swallows, yet it must not keep
  // the touch from the node on stage.
  auto offstage = Node::create();
  listen(offstage.get(), "offstage", true, true);
  auto onstage = child(scene.get(), 0);
  listen(onstage.get(), "onstage", true, true);
  touch(Phase::Began);
  touch(Phase::Ended);
  EXPECT_EQ(seen, (std::vector<std::string>{"onstage began", "onstage ended"}));
  const auto before = EventDispatcher::getInstance().listenerCount();
  // The test holds the one reference to this node, so this destroys it. Its silent listener was
  // still counted, and the count has to drop by one.
  offstage.reset();
  EXPECT_EQ(EventDispatcher::getInstance().listenerCount(), before - 1);
}

TEST_F(DispatchTest, FixedPrioritiesWrapTheSceneGraphBand)
{
  auto n = child(scene.get(), 0);
  listen(n.get(), "node", false, false);
  auto low = EventListenerTouchOneByOne::create();
  low->onTouchBegan = [&](Touch*, Event*) {
    seen.push_back("-1");
    return false;
  };
  auto high = EventListenerTouchOneByOne::create();
  high->onTouchBegan = [&](Touch*, Event*) {
    seen.push_back("+1");
    return false;
  };
  // Registered in the opposite order to the expected one, so the result can come only from the
  // priorities: negative before the scene graph, positive after it. All three decline the touch,
  // so none stops the others.
  EventDispatcher::getInstance().addEventListenerWithFixedPriority(high, 1);
  EventDispatcher::getInstance().addEventListenerWithFixedPriority(low, -1);
  touch(Phase::Began);
  EXPECT_EQ(seen, (std::vector<std::string>{"-1", "node began", "+1"}));
}

TEST_F(DispatchTest, ListenersMayRemoveThemselvesOthersAndTheirNodeDuringDispatch)
{
  auto a = child(scene.get(), 2);
  auto b = child(scene.get(), 1);
  // Kept in a pointer of its own, so the handler below can name this listener while the dispatch
  // is going on.
  IntrusivePtr<EventListenerTouchOneByOne> lb = listen(b.get(), "b", true, false);
  auto la = EventListenerTouchOneByOne::create();
  la->onTouchBegan = [&](Touch*, Event*) {
    seen.push_back("a began");
    // b is next in line and would claim the touch, but it is removed before its turn and must not
    // be called.
    EventDispatcher::getInstance().removeEventListener(lb.get());
    // The scene holds a reference too, so the node must leave its parent before the reset below
    // can destroy it.
    a->removeFromParent();
    a.reset(); // destroys the node whose listener is running
    auto late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [&](Touch*, Event*) {
      seen.push_back("late");
      return false;
    };
    // Added in the middle of a dispatch, this listener does not hear the touch being dispatched,
    // only later ones.
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(late, scene.get());
    return false;
  };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(la, a.get());
  touch(Phase::Began);
  EXPECT_EQ(seen, (std::vector<std::string>{"a began"}));
  touch(Phase::Ended);
  // A new touch with another id. The listeners of a and b are gone by now, so the last entry comes
  // from the late one.
  touch(Phase::Began, 2);
  EXPECT_EQ(seen.back(), "late");
}

TEST_F(DispatchTest, KeyListenersHearTheBackKey)
{
  std::vector<KeyCode> keys;
  auto l = EventListenerKeyboard::create();
  l->onKeyReleased = [&](KeyCode k, Event*) { keys.push_back(k); };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(l, scene.get());
  // First the press, then the release. Only the release has a handler, so exactly one key is
  // recorded.
  EventDispatcher::getInstance().dispatchKey(KeyCode::Back, true);
  EventDispatcher::getInstance().dispatchKey(KeyCode::Back, false);
  EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Back}));
}

namespace {

/// Records "name moved x,y" and "name scroll dx,dy @x,y"; `stop` names the listeners that stop propagation.
class MouseDispatchTest : public DispatchTest {
protected:
  // Returns a listener that is not attached to anything, so a test can add it with a fixed
  // priority or clone it.
  IntrusivePtr<EventListenerMouse> mouse(const std::string& name, bool stop = false)
  {
    auto l = EventListenerMouse::create();
    l->onMouseMoved = [this, name, stop](EventMouse* e) {
      seen.push_back(name + " moved " + std::to_string(static_cast<int>(e->getLocation().x)) + "," +
                     std::to_string(static_cast<int>(e->getLocation().y)));
      // Stops only after its own entry is written, so a stopping listener still shows up in the
      // list.
      if (stop)
        e->stopPropagation();
    };
    l->onMouseScroll = [this, name, stop](EventMouse* e) {
      seen.push_back(name + " scroll " + std::to_string(static_cast<int>(e->getScrollX())) + "," +
                     std::to_string(static_cast<int>(e->getScrollY())) + " @" +
                     std::to_string(static_cast<int>(e->getLocation().x)) + "," +
                     std::to_string(static_cast<int>(e->getLocation().y)));
      if (stop)
        e->stopPropagation();
    };
    return l;
  }
  IntrusivePtr<EventListenerMouse> mouseOn(Node* node, const std::string& name, bool stop = false)
  {
    auto l = mouse(name, stop);
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  static void hover(Vec2 at) { EventDispatcher::getInstance().dispatchMouseMove(at); }
  static void wheel(Vec2 at, float dx, float dy)
  {
    EventDispatcher::getInstance().dispatchMouseScroll(at, dx, dy);
  }
};

} // namespace

TEST_F(MouseDispatchTest, FrontMostNodeFirstBetweenTheFixedPriorities)
{
  auto back = child(scene.get(), 0);
  auto front = child(scene.get(), 3);
  auto overlay = child(scene.get(), 1);
  overlay->setGlobalZOrder(10);
  mouseOn(back.get(), "back");
  mouseOn(front.get(), "front");
  mouseOn(overlay.get(), "overlay");
  // The fixed priorities are added out of order and after the nodes' listeners, so the order below
  // cannot stem from registration. The scene graph as a whole sits between -1 and +5, and within
  // it the overlay's global z of 10 beats front's local 3.
  EventDispatcher::getInstance().addEventListenerWithFixedPriority(mouse("+5"), 5);
  EventDispatcher::getInstance().addEventListenerWithFixedPriority(mouse("-9999"), -9999);
  EventDispatcher::getInstance().addEventListenerWithFixedPriority(mouse("-1"), -1);
  hover({12, 34});
  EXPECT_EQ(seen, (std::vector<std::string>{"-9999 moved 12,34", "-1 moved 12,34", "overlay moved 12,34",
                                            "front moved 12,34", "back moved 12,34", "+5 moved 12,34"}));
  seen.clear();
  // The wheel has to follow the same order as hovering.
  wheel({5, 6}, 0, -2);
  EXPECT_EQ(seen, (std::vector<std::string>{"-9999 scroll 0,-2 @5,6", "-1 scroll 0,-2 @5,6",
                                            "overlay scroll 0,-2 @5,6", "front scroll 0,-2 @5,6",
                                            "back scroll 0,-2 @5,6", "+5 scroll 0,-2 @5,6"}));
}

TEST_F(MouseDispatchTest, StoppingPropagationAndSilentListeners)
{
  // One row per reason why the listener behind does or does not hear the wheel. In the last two
  // rows the front listener is set to stop propagation but is silent, so it stops nothing.
  struct Case {
    const char* what;
    bool frontStops;
    bool frontRunning;
    bool frontEnabled;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"everyone hears", false, true, true, {"front scroll 1,0 @0,0", "back scroll 1,0 @0,0"}},
      {"the front stops the rest", true, true, true, {"front scroll 1,0 @0,0"}},
      {"a node off the stage is silent and stops nothing", true, false, true, {"back scroll 1,0 @0,0"}},
      {"a disabled listener is silent", true, true, false, {"back scroll 1,0 @0,0"}},
  };
  for (const Case& c : cases) {
    seen.clear();
    auto back = child(scene.get(), 0);
    // A node that is created but not added has no parent and does not run.
    auto front = c.frontRunning ? child(scene.get(), 1) : Node::create();
    mouseOn(back.get(), "back");
    mouseOn(front.get(), "front", c.frontStops)->setEnabled(c.frontEnabled);
    wheel({0, 0}, 1, 0);
    EXPECT_EQ(seen, c.expected) << c.what;
    // Clears the stage for the next row. Both nodes lose their last shown reference at the end of
    // this pass, and their listeners go with them.
    back->removeFromParent();
    front->removeFromParent();
  }
}

TEST_F(MouseDispatchTest, ListenersDieWithTheirNode)
{
  auto n = child(scene.get(), 0);
  mouseOn(n.get(), "n");
  const auto before = EventDispatcher::getInstance().listenerCount();
  // Leaving the scene gives up the scene's reference and the reset gives up the test's; both are
  // needed to destroy the node.
  n->removeFromParent();
  n.reset();
  EXPECT_EQ(EventDispatcher::getInstance().listenerCount(), before - 1);
  hover({1, 1});
  EXPECT_TRUE(seen.empty());
}

TEST_F(MouseDispatchTest, ListenersMayChangeTheListAndDestroyTheirNodeDuringDispatch)
{
  auto a = child(scene.get(), 2);
  auto b = child(scene.get(), 1);
  // Holds the listener so the running handler can remove it by pointer before its turn comes.
  IntrusivePtr<EventListenerMouse> lb = mouseOn(b.get(), "b");
  auto la = EventListenerMouse::create();
  la->onMouseMoved = [&](EventMouse*) {
    seen.push_back("a");
    EventDispatcher::getInstance().removeEventListener(lb.get());
    a->removeFromParent();
    // Also ends the listener of a, so the second hover is heard by the late listener alone.
    a.reset(); // destroys the node whose listener is running
    EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(mouse("late"), scene.get());
  };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(la, a.get());
  hover({3, 4});
  EXPECT_EQ(seen, (std::vector<std::string>{"a"})) << "removed listeners are skipped, new ones wait";
  seen.clear();
  hover({3, 4});
  EXPECT_EQ(seen, (std::vector<std::string>{"late moved 3,4"}));
}

TEST_F(MouseDispatchTest, ClonesKeepTheirHandlers)
{
  auto n = child(scene.get(), 0);
  // The original is a temporary and is gone after this line. The clone still works because its
  // handlers carry their own copy of the name.
  auto copy = mouse("copy")->clone();
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(copy, n.get());
  hover({1, 2});
  wheel({1, 2}, 0, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"copy moved 1,2", "copy scroll 0,1 @1,2"}));
}

namespace {

// Hands out queued events one by one and ignores the other calls. Its size equals the frame size
// set in the test.
class QueuedWindow : public WindowDevice {
public:
  std::vector<InputEvent> events;
  bool pollEvent(InputEvent& out) override
  {
    if (events.empty())
      return false;
    out = events.front();
    events.erase(events.begin());
    return true;
  }
  Size windowSize() const override { return {2000, 2000}; }
  void setTitle(const std::string&) override {}
  void setFullscreen(bool) override {}
  bool isFullscreen() const override { return false; }
  void showMessageBox(const std::string&, const std::string&) override {}
  double now() const override { return 0; }
  void sleep(double) override {}
};

} // namespace

TEST_F(MouseDispatchTest, DirectorPumpsHoveringAndTheWheelInDesignCoordinates)
{
  auto window = std::make_shared<QueuedWindow>();
  Backend b;
  b.window = window;
  auto& d = Director::getInstance();
  d.setBackend(b);
  d.setDesignResolutionSize(1000, 500);
  d.setFrameSize({2000, 2000}); // scale 2, bars of 500 pixels above and below
  // The scene from SetUp is already running, so its listener can hear events straight away.
  mouseOn(scene.get(), "scene");
  InputEvent e;
  e.kind = InputEvent::Kind::MouseMoved;
  e.position = {500, 1000}; // window pixels, y down
  window->events.push_back(e);
  e.kind = InputEvent::Kind::MouseWheel;
  e.position = {0, 1500};
  // The scroll amounts arrive as they are; only the position is converted.
  e.scroll = {-1, 3};
  window->events.push_back(e);
  // The pointer at 500,1000 becomes 500 / 2 = 250 and 500 - (1000 - 500) / 2 = 250. The wheel at
  // 0,1500 sits on the top edge of the lower bar, which is the design origin: 500 - (1500 - 500) /
  // 2 = 0.
  d.pumpInput();
  EXPECT_EQ(seen, (std::vector<std::string>{"scene moved 250,250", "scene scroll -1,3 @0,0"}));
}

namespace {

class CountingItem : public MenuItem {
public:
  std::vector<std::string> calls;
  void selected() override
  {
    // The base still does its own work, so the item behaves as a plain one while its calls are
    // recorded.
    MenuItem::selected();
    calls.push_back("selected");
  }
  void unselected() override
  {
    MenuItem::unselected();
    calls.push_back("unselected");
  }
};

} // namespace

TEST_F(DispatchTest, MenuSelectsOnBeganUnselectsWhenLeftAndActivatesOnEndInside)
{
  auto menu = Menu::create();
  scene->addChild(menu);
  auto item = make<CountingItem>();
  item->setContentSize({100, 50});
  item->setPosition({0, 0}); // the menu sits at the screen centre: the item spans 462..562 x 359..409
  int activated = 0;
  item->setCallback([&](Ref*) { ++activated; });
  menu->addChild(item);
  auto under = child(scene.get(), -1);
  // A witness behind the menu: it claims whatever reaches it, so an entry in the list means that
  // the menu let a touch through.
  listen(under.get(), "under", true, false);

  touch(Phase::Began, 1, {512, 384});
  EXPECT_EQ(item->calls, (std::vector<std::string>{"selected"}));
  touch(Phase::Ended, 1, {512, 384});
  EXPECT_EQ(activated, 1);
  EXPECT_TRUE(seen.empty()) << "the menu swallows the touches it claims";

  item->calls.clear();
  touch(Phase::Began, 1, {512, 384});
  // The point 900,700 lies outside the item, so the selection is dropped while the finger is still
  // down.
  touch(Phase::Moved, 1, {900, 700});
  touch(Phase::Ended, 1, {900, 700});
  EXPECT_EQ(item->calls, (std::vector<std::string>{"selected", "unselected"}));
  EXPECT_EQ(activated, 1) << "released outside: no activation";

  // With its single item disabled the menu has nothing to claim, so the touch goes on to the node
  // behind.
  item->setEnabled(false);
  touch(Phase::Began, 1, {512, 384});
  EXPECT_EQ(seen, (std::vector<std::string>{"under began"})) << "a disabled item lets the touch through";
  // Ends the touch that the witness claimed, so no claim is left open.
  touch(Phase::Ended, 1, {512, 384});
}

TEST_F(DispatchTest, MenuItemCallbackMayRemoveTheWholeMenu)
{
  auto menu = Menu::create();
  scene->addChild(menu);
  auto item = MenuItemImage::create("", "");
  item->setContentSize({40, 40});
  menu->addChild(item);
  // A plain pointer, so the callback does not keep the menu alive. It stays valid because the
  // scene holds the menu until the callback removes it.
  Menu* raw = menu.get();
  item->setCallback([&](Ref*) { raw->removeFromParent(); });
  // After these two resets the scene holds the menu and the menu holds the item, so the removal in
  // the callback can destroy both while the touch is still being handled.
  menu.reset();
  item.reset();
  touch(Phase::Began, 1, {512, 384});
  touch(Phase::Ended, 1, {512, 384});
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}
