// @file Star computation of a finished battle.
#include "battle/FinishLevelParams.h"

int computeStars(int livesLeft, int star1, int star2, int star3)
{
  if (livesLeft < 1)
    return 0;
  int stars = 0;
  if (star1 <= livesLeft)
    stars = 1;
  if (star2 <= livesLeft)
    stars = 2;
  if (star3 <= livesLeft)
    stars = 3;
  return stars;
}
