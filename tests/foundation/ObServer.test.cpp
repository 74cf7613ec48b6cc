// @file ObServer notifications while listeners come and go, and the Singlton creation hook.
#include "foundation/ObServer.h"
#include "foundation/Singlton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Checks that ObServer calls its listeners in key order and copes with a lock and with listeners
// that change the list, and that Singlton runs its creation hook at the first use and once more
// after a rearm. A singleton outlives the test that made it, so the rearm test compares with the
// count it started from.
TEST(ObServer, CallsInKeyOrderAndHonoursTheLock)
{
  ObServer<void(int)> o;
  std::vector<int> calls;
  o.add(20, [&](int v) { calls.push_back(20 + v); });
  o.add(10, [&](int v) { calls.push_back(10 + v); });
  o.add(10, [&](int v) { calls.push_back(100 + v); }); // replaces
  o.notify(1);
  EXPECT_EQ(calls, (std::vector<int>{101, 21}));
  o.lock();
  o.notify(2);
  EXPECT_EQ(calls.size(), 2u);
  o.unlock();
  // This unlock has no matching lock. The count still ends at zero, so notify(3) reaches both
  // listeners and calls grows from 2 to 4.
  o.unlock(); // never below zero
  o.notify(3);
  EXPECT_EQ(calls.size(), 4u);
}

TEST(ObServer, ListenersMayRemoveAndAddDuringANotification)
{
  ObServer<void()> o;
  std::vector<int> calls;
  // The first listener destroys itself and the third, and adds a fourth.
  auto self = std::make_shared<int>(1);
  // The lambda goes on using its captures after remove(1), so it must stay alive until it returns.
  o.add(1, [&, self] {
    calls.push_back(1);
    o.remove(1);
    o.remove(3);
    o.add(4, [&] { calls.push_back(4); });
  });
  self.reset();
  o.add(2, [&] { calls.push_back(2); });
  o.add(3, [&] { calls.push_back(3); });
  o.notify();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  o.notify();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2, 4}));
}

namespace {

struct Counted : Singlton<Counted> {
  int hooks = 0;
  Counted* seenFromHook = nullptr;
  void onCreate() override
  {
    ++hooks;
    seenFromHook = &Counted::shared(); // must neither deadlock nor run the hook again
  }
};

struct Rearmed : Singlton<Rearmed> {
  int hooks = 0;
  void onCreate() override { ++hooks; }
};

} // namespace

TEST(Singlton, ARearmedInstanceRunsItsHookOnceMoreAtItsNextUse)
{
  Rearmed& a = Rearmed::shared();
  const int before = a.hooks;
  Rearmed::shared();
  EXPECT_EQ(a.hooks, before) << "not again without a rearm";
  Rearmed::rearm();
  // The object remains, but isCreated() is false until the next shared() has run the hook.
  EXPECT_FALSE(Rearmed::isCreated());
  EXPECT_EQ(a.hooks, before) << "the rearm itself runs nothing";
  EXPECT_EQ(&Rearmed::shared(), &a) << "the same instance";
  Rearmed::shared();
  EXPECT_EQ(a.hooks, before + 1);
}

TEST(Singlton, HookRunsOnceAndMayReachItsOwnInstance)
{
  Counted& a = Counted::shared();
  Counted& b = Counted::shared();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.hooks, 1);
  EXPECT_EQ(a.seenFromHook, &a);
}
