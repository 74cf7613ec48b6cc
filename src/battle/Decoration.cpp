// @file Decoration: runs its handed action on entering the scene.
#include "battle/Decoration.h"

void Decoration::onEnter()
{
  eng::Node::onEnter();
  if (_action)
    runAction(_action->clone());
}
