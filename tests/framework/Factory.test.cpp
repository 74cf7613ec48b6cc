// @file Factory: the framework's names give their classes, names are case-sensitive, every build is new,
// bookings replace earlier ones, and a class whose init fails gives nothing.
#include "framework/Factory.h"
#include "engine/core/Menu.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "framework/Events.h"
#include "framework/LayerExt.h"
#include "framework/NodeExt_.h"
#include "framework/ScrollMenu.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds the name and passes when the result casts to T. A null build fails as well, and an object
// of a class derived from T still passes, so a subclass has to be ruled out by a separate negative
// check.
template <class T> bool builds(const char* name)
{
  auto object = Factory::shared().build(name);
  return object && dynamic_cast<T*>(object.get()) != nullptr;
}

TEST(Factory, FrameworkNamesGiveTheirClasses)
{
  struct Case {
    const char* name;
    std::function<bool(const char*)> check;
  };
  // Two names may share a class: bmlabel and label both have to give Text.
  const Case cases[] = {
      {"node", builds<eng::Node>},
      {"sprite", builds<eng::Sprite>},
      {"bmlabel", builds<Text>},
      {"label", builds<Text>},
      {"menu", builds<eng::Menu>},
      {"scrollmenu", builds<ScrollMenu>},
      {"menuitem", builds<mlMenuItem>},
      {"layer", builds<eng::Layer>},
      {"layerext", builds<LayerExt>},
      {"nodeext", builds<NodeExt_>},
      {"progresstimer", builds<eng::ProgressTimer>},
      {"action", builds<EventAction>},
      {"runaction", builds<EventRunAction>},
      {"runevent", builds<EventRunEvent>},
      {"stopaction", builds<EventStopAction>},
      {"stopallaction", builds<EventStopAllAction>},
      {"setproperty", builds<EventSetProperty>},
      {"playsound", builds<EventPlaySound>},
      {"createnode", builds<EventCreateNode>},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(c.check(c.name)) << c.name;
  // Booked subclasses must not fall back to the plain node an inherited create() would give.
  EXPECT_FALSE(builds<LayerExt>("layer"));
  // The state parameter tells the run and stop actions apart by value, which a cast to a shared
  // base would not.
  auto run = Factory::shared().build<EventRunAction>("runaction");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->getParam("state"), "run");
  EXPECT_EQ(Factory::shared().build<EventStopAction>("stopaction")->getParam("state"), "stop");
}

TEST(Factory, UnknownAndMiscasedNamesGiveNull)
{
  EXPECT_FALSE(Factory::shared().build("Sprite"));
  EXPECT_FALSE(Factory::shared().build(""));
  EXPECT_FALSE(Factory::shared().build("nosuchname"));
  // A null from build can also mean a failed init, so the booking itself is asked too.
  EXPECT_FALSE(Factory::shared().isBooked("Sprite"));
}

TEST(Factory, EveryBuildIsANewObject)
{
  auto a = Factory::shared().build("nodeext");
  auto b = Factory::shared().build("nodeext");
  // Both objects are held while their addresses are compared; if the first were released, the
  // second could reuse its memory and look the same.
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->referenceCount(), 1) << "the creator keeps no instance";
}

class FailingInit : public eng::Node {
public:
  bool init() { return false; }
};

// Counts constructor calls in a static shared by the whole process, so the test can tell how many
// objects a booking and a build make.
class Counted : public eng::Node {
public:
  static inline int made = 0;
  Counted() { ++made; }
};

TEST(Factory, BookingReplacesAndFailedInitGivesNull)
{
  // The factory is shared between tests, so the test_ names keep these bookings from replacing the
  // framework names checked above.
  Factory::shared().book<FailingInit>("test_failing");
  EXPECT_FALSE(Factory::shared().build("test_failing"));
  Counted::made = 0; // counts for this run only (the test may run twice in one process)
  Factory::shared().book<Counted>("test_failing");
  EXPECT_TRUE(Factory::shared().build<Counted>("test_failing"));
  // The counter was zeroed before booking, so 1 means that booking constructs nothing and one
  // build constructs one object.
  EXPECT_EQ(Counted::made, 1);
  Factory::shared().book("test_function", [] { return eng::IntrusivePtr<eng::Ref>(eng::Node::create()); });
  EXPECT_TRUE(Factory::shared().build<eng::Node>("test_function"));
  // The function returns a plain node, so the same booking succeeds as Node and gives null as
  // Sprite.
  EXPECT_FALSE(Factory::shared().build<eng::Sprite>("test_function")) << "a cast that does not fit is null";
}

} // namespace
