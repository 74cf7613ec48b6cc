// @file BattleView: the default that hands a level read as data to screens that still take its element.
#include "battle/BattleView.h"

#include "progress/LevelFile.h"

void BattleView::loadLevel(int index, const LevelFile& level)
{
  loadLevel(index, level.root());
}
