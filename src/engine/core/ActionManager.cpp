// @file Steps the actions of every node.
#include "engine/core/ActionManager.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"

#include <algorithm>
#include <typeinfo>

namespace eng {

ActionManager::Element* ActionManager::find(const Node* target)
{
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : &order_[it->second];
}

const ActionManager::Element* ActionManager::find(const Node* target) const
{
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : &order_[it->second];
}

void ActionManager::refreshLone(Element& e)
{
  e.lone = e.actions.size() == 1 && e.actions.front() && e.actions.front()->isSelfContained()
               ? e.actions.front().get()
               : nullptr;
  // Exactly a RepeatForever: a subclass may step otherwise.
  e.frames = e.lone && typeid(*e.lone) == typeid(RepeatForever)
                 ? static_cast<RepeatForever*>(e.lone)->getFrameAnimation()
                 : nullptr;
}

void ActionManager::settle(Element& e)
{
  if (!e.asleep)
    return;
  e.asleep = false;
  e.frames->wake(e.sleepElapsed);
}

void ActionManager::fallAsleep(Element& e)
{
  const float below = e.frames->frameHeldBelow();
  if (!(below >= 0) || static_cast<Node*>(e.frames->getSprite()) != e.target ||
      this != &Director::getInstance().getActionManager())
    return;
  e.sleepElapsed = e.frames->getElapsed();
  const double duration = e.frames->getDuration();
  e.wakeAt = below;
  // A millionth short of either end: far more than the rounding of the divisions, the sums and the float
  // progress can make up, so below it the exact test would pass too. Tiny progresses and lengths near the
  // tolerance get no short cut.
  const double until = std::min(duration - kActionTimeEpsilon, static_cast<double>(below) * duration);
  e.sureUntil = below >= 1e-30f && duration > 2 * kActionTimeEpsilon ? until * (1 - 1e-6) : 0;
  e.asleep = true;
  e.frames->sleepIn(this);
  e.frames->getSprite()->setFrameSleeps(true);
}

bool ActionManager::staysAsleep(const Element& e, float dt, double& elapsed)
{
  if (!(dt >= 0))
    return false;
  elapsed = e.sleepElapsed + dt;
  if (elapsed < e.sureUntil)
    return true;
  // The animation's own test: the same progress from the same sum (its length is read from it now, as it
  // is about to be stepped).
  const double duration = e.frames->getDuration();
  return elapsed + kActionTimeEpsilon < duration &&
         static_cast<float>(std::clamp(elapsed / duration, 0.0, 1.0)) < e.wakeAt;
}

void ActionManager::wakeFramesOf(const Node* sprite)
{
  if (Element* e = find(sprite))
    settle(*e);
}

void ActionManager::wakeFrames(const Animate* animate)
{
  if (Element* e = find(animate->getOriginalTarget()); e && e->frames == animate)
    settle(*e);
}

bool ActionManager::sleepingElapsed(const Animate* animate, double& elapsed) const
{
  const Element* e = find(animate->getOriginalTarget());
  if (!e || !e->asleep || e->frames != animate)
    return false;
  elapsed = e->sleepElapsed;
  return true;
}

void ActionManager::addAction(const IntrusivePtr<Action>& action, Node* target, bool paused)
{
  if (!action || !target)
    return;
  Element* e = find(target);
  if (!e) {
    byTarget_[target] = static_cast<std::uint32_t>(order_.size());
    e = &order_.emplace_back();
    e->target = target;
    e->paused = paused;
  } else {
    settle(*e);
    if (std::none_of(e->actions.begin(), e->actions.end(), [](const auto& a) { return bool(a); }))
      e->paused = paused;
  }
  e->target = target;
  e->actions.push_back(action);
  refreshLone(*e);
  // Last: starting may run actions of other nodes, and a new element moves every element.
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action)
{
  if (!action)
    return;
  const auto takeOut = [&](Element& e) {
    for (auto& a : e.actions)
      if (a.get() == action) {
        settle(e);
        a.reset();
        refreshLone(e);
        markHole(&e);
        if (!updating_)
          compact();
        return true;
      }
    return false;
  };
  // Its own target's list first: walking every node's actions made stopping one cost the whole board.
  if (Element* e = find(action->getOriginalTarget()); e && takeOut(*e))
    return;
  for (Element& e : order_)
    if (takeOut(e))
      return;
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
  if (Element* e = find(target))
    for (auto& a : e->actions)
      if (a && a->getTag() == tag) {
        settle(*e);
        a.reset();
        refreshLone(*e);
        markHole(e);
        break;
      }
  if (!updating_)
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
  if (Element* e = find(target)) {
    settle(*e);
    for (auto& a : e->actions)
      if (a && a->getTag() == tag) {
        a.reset();
        markHole(e);
      }
    refreshLone(*e);
  }
  if (!updating_)
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
  Element* e = find(target);
  if (!e)
    return;
  settle(*e);
  // Release outside the loop: an action's destructor may hold the last reference to another node.
  auto dropped = std::move(e->actions);
  e->actions.clear();
  e->lone = nullptr;
  markHole(e);
  if (!updating_)
    compact();
}

void ActionManager::removeAllActions()
{
  std::vector<IntrusivePtr<Action>> dropped;
  for (Element& e : order_) {
    settle(e);
    for (auto& a : e.actions)
      if (a)
        dropped.push_back(std::move(a));
    e.lone = nullptr;
    markHole(&e);
  }
  if (!updating_)
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
  if (const Element* e = find(target))
    for (const auto& a : e->actions)
      if (a && a->getTag() == tag)
        return a.get();
  return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
  const Element* e = find(target);
  if (!e)
    return 0;
  return static_cast<std::size_t>(
      std::count_if(e->actions.begin(), e->actions.end(), [](const auto& a) { return bool(a); }));
}

void ActionManager::pauseTarget(Node* target)
{
  if (Element* e = find(target))
    e->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
  if (Element* e = find(target))
    e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
  const Element* e = find(target);
  return e && e->paused;
}

void ActionManager::update(float dt)
{
  if (updating_)
    return;
  updating_ = true;
  // Elements are never dropped from the list while updating (removal only empties them; new ones are
  // appended and wait for the next update), so walking the first `elements` by index is safe; a new one
  // may move them all, so each is looked up again after anything that may have run outside code.
  const std::size_t elements = order_.size();
  // The elements lie in one block, but what they point to is spread over the heap: the walk asks for the
  // actions a few steps ahead, so they arrive while the current ones step.
  constexpr std::size_t kAhead = 6;
  for (std::size_t k = 0; k < elements; ++k) {
    if (k + kAhead < elements) {
      const Element& ahead = order_[k + kAhead];
      if (!ahead.asleep) {
        if (ahead.lone)
          __builtin_prefetch(ahead.lone);
      } else if (!(ahead.sleepElapsed + dt < ahead.sureUntil)) { // a guess is enough here
        // All three are read when it wakes: one miss after another, unless asked for early.
        __builtin_prefetch(ahead.lone);
        __builtin_prefetch(ahead.frames);
        static_cast<const Sprite*>(ahead.target)->prefetchFrame();
      }
    }
    Element* e = &order_[k];
    if (e->paused || e->actions.empty())
      continue;
    if (e->asleep) {
      if (double elapsed; staysAsleep(*e, dt, elapsed)) {
        e->sleepElapsed = elapsed;
        continue;
      }
      settle(*e);
      static_cast<Sprite*>(e->target)->setFrameSleeps(false); // the step itself may change the frame
    }
    if (Action* lone = e->lone) {
      // Self-contained: it cannot change the list, the order or the target's life while it steps.
      lone->step(dt);
      if (lone->isDone()) {
        lone->stop();
        e->actions.front().reset();
        e->lone = nullptr;
        e->frames = nullptr;
        markHole(e);
      } else if (e->frames) {
        fallAsleep(*e);
      }
      continue;
    }
    Node* target = e->target;
    IntrusivePtr<Node> hold(target->referenceCount() > 0 ? target : nullptr);
    // Actions added while stepping wait for the next update.
    const std::size_t count = e->actions.size();
    for (std::size_t i = 0; i < count; ++i) {
      e = &order_[k];
      if (i >= e->actions.size() || e->paused)
        break;
      IntrusivePtr<Action> action = e->actions[i];
      if (!action)
        continue;
      action->step(dt);
      e = &order_[k];
      if (i < e->actions.size() && e->actions[i] == action && action->isDone()) {
        action->stop();
        e = &order_[k];
        if (i < e->actions.size() && e->actions[i] == action) {
          e->actions[i].reset();
          refreshLone(*e);
          markHole(e);
        }
      }
    }
  }
  updating_ = false;
  compact();
}

void ActionManager::markHole(Element* e)
{
  if (e->holed || e->dead)
    return;
  e->holed = true;
  holed_.push_back(indexOf(e));
}

void ActionManager::compact()
{
  if (updating_ || holed_.empty())
    return;
  const std::vector<std::uint32_t> holed = std::move(holed_);
  holed_.clear();
  for (const std::uint32_t at : holed) {
    Element& e = order_[at];
    e.holed = false;
    e.actions.erase(std::remove_if(e.actions.begin(), e.actions.end(), [](const auto& a) { return !a; }),
                    e.actions.end());
    refreshLone(e);
    if (e.actions.empty() && !e.dead) {
      // Gone from the lookup now, exactly as if deleted: the target's next action makes a new element at
      // the end of the order.
      auto it = byTarget_.find(e.target);
      if (it != byTarget_.end() && it->second == at)
        byTarget_.erase(it);
      e.dead = true;
      ++dead_;
    }
  }
  if (dead_ > 64 && dead_ * 4 > order_.size()) {
    std::size_t kept = 0;
    for (std::size_t at = 0; at < order_.size(); ++at) {
      if (order_[at].dead)
        continue;
      if (kept != at) {
        order_[kept] = std::move(order_[at]);
        byTarget_[order_[kept].target] = static_cast<std::uint32_t>(kept);
      }
      ++kept;
    }
    order_.resize(kept);
    dead_ = 0;
  }
}

} // namespace eng
