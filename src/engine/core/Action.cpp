// @file The action base classes.
#include "engine/core/Action.h"

#include <algorithm>

namespace eng {

void Action::startWithTarget(Node* target)
{
  target_ = target;
  originalTarget_ = target;
}

void Action::stop()
{
  // originalTarget_ stays set, since the action manager looks up an action's list by it.
  target_ = nullptr;
}

IntrusivePtr<FiniteTimeAction> FiniteTimeAction::cloneFinite() const
{
  return dynamic_pointer_cast<FiniteTimeAction>(clone());
}

void ActionInterval::startWithTarget(Node* target)
{
  Action::startWithTarget(target);
  elapsed_ = 0;
  // Keeps isDone() false until the first step, so even an action of zero duration gets its
  // update(1).
  firstTick_ = true;
}

void ActionInstant::startWithTarget(Node* target)
{
  Action::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float dt)
{
  (void)dt;
  if (done_)
    return;
  done_ = true;
  update(1);
}

} // namespace eng
