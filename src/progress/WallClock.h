// @file WallClock: the one wall-clock read of the game, which tests can set.
#pragma once

#include <ctime>

namespace WallClock {
/// Seconds since the epoch: the real time, or the time tests set.
std::time_t now();
/// Fixes the clock at `t` (tests); every later now() answers it until advanced or released.
void set(std::time_t t);
void advance(long seconds);
/// Back to the real clock.
void release();
/// Local broken-down time of `t` (the fuel stamp is local time).
std::tm local(std::time_t t);
} // namespace WallClock
