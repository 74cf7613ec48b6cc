// @file Leaderboard: the desktop stand-in for the platform's leaderboards — each level's best score kept in
// the progress store.
#pragma once

#include <string>

namespace Leaderboard {
/// The stored key of a level's best score ("bestscore_" + index).
std::string keyOfLevel(int level);
/// The best score stored for the level; 0 when none was ever submitted.
int getScoreLevel(int level);
/// Keeps the score when it beats the stored one and writes the store to disk then; true when it did.
/// Negative levels and scores are refused.
bool submitScore(int level, int score);
} // namespace Leaderboard
