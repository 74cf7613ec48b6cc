// @file WallClock: real or test-set wall-clock time.
#include "progress/WallClock.h"

namespace {
bool g_fixed = false;
std::time_t g_time = 0;
} // namespace

std::time_t WallClock::now()
{
  return g_fixed ? g_time : std::time(nullptr);
}

void WallClock::set(std::time_t t)
{
  g_fixed = true;
  g_time = t;
}

void WallClock::advance(long seconds)
{
  // Moving a clock that is still real first freezes it at the present second, so now() then stays
  // at that second plus the given ones.
  if (!g_fixed)
    set(std::time(nullptr));
  g_time += seconds;
}

void WallClock::release()
{
  g_fixed = false;
}

std::tm WallClock::local(std::time_t t)
{
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}
