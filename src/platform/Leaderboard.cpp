// @file Leaderboard: best scores per level in the progress store, in place of an online service.
#include "platform/Leaderboard.h"

#include "foundation/UserData.h"

#include <algorithm>
#include <string>

namespace Leaderboard {

std::string keyOfLevel(int level)
{
  return "bestscore_" + std::to_string(level);
}

int getScoreLevel(int level)
{
  if (level < 0)
    return 0;
  return std::max(0, UserData::shared().get<int>(keyOfLevel(level), 0));
}

bool submitScore(int level, int score)
{
  if (level < 0 || score < 0)
    return false;
  if (score <= getScoreLevel(level) && UserData::shared().get_string(keyOfLevel(level)) != "")
    return false;
  UserData::shared().write(keyOfLevel(level), score);
  // The battle has already flushed its results; a best score must not wait for the next checkpoint.
  UserData::shared().save();
  return true;
}

} // namespace Leaderboard
