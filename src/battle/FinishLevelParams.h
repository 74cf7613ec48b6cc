// @file FinishLevelParams: the result record of one battle, filled by the board and shown by the screen.
#pragma once

/// Lives, stars and counts of one battle. `score` is the survival score (the dead creeps' scores).
struct FinishLevelParams {
  int score = 0;
  /// Gears paid for towers and upgrades, less refunds.
  int spentOnTowers = 0;
  int livesLeft = 0;
  int startLives = 0;
  int stars = 0;
  int wavesFinished = 0;
  int creepsKilled = 0;
};

/// Stars of a finished battle: each threshold at or below the lives left earns its star, tested
/// independently (the last true one wins). No lives left means no stars whatever the thresholds,
/// since a defeat must never pay the star rewards.
int computeStars(int livesLeft, int star1, int star2, int star3);
