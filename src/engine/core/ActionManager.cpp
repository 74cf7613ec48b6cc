// @file Steps the actions of every node.
#include "engine/core/ActionManager.h"

#include <algorithm>

namespace eng {

ActionManager::Element* ActionManager::find(const Node* target) const
{
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(const IntrusivePtr<Action>& action, Node* target, bool paused)
{
  if (!action || !target)
    return;
  Element* e = find(target);
  if (!e) {
    e = new Element();
    e->target = target;
    order_.push_back(e);
    byTarget_[target] = e;
    e->paused = paused;
  } else if (std::none_of(e->actions.begin(), e->actions.end(), [](const auto& a) { return bool(a); })) {
    e->paused = paused;
  }
  e->target = target;
  e->actions.push_back(action);
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action)
{
  if (!action)
    return;
  const auto takeOut = [&](Element* e) {
    for (auto& a : e->actions)
      if (a.get() == action) {
        a.reset();
        markHole(e);
        if (!updating_)
          compact();
        return true;
      }
    return false;
  };
  // Its own target's list first: walking every node's actions made stopping one cost the whole board.
  if (Element* e = find(action->getOriginalTarget()); e && takeOut(e))
    return;
  for (Element* e : order_)
    if (takeOut(e))
      return;
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
  if (Element* e = find(target))
    for (auto& a : e->actions)
      if (a && a->getTag() == tag) {
        a.reset();
        markHole(e);
        break;
      }
  if (!updating_)
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
  if (Element* e = find(target))
    for (auto& a : e->actions)
      if (a && a->getTag() == tag) {
        a.reset();
        markHole(e);
      }
  if (!updating_)
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
  Element* e = find(target);
  if (!e)
    return;
  // Release outside the loop: an action's destructor may hold the last reference to another node.
  auto dropped = std::move(e->actions);
  e->actions.clear();
  markHole(e);
  if (!updating_)
    compact();
}

void ActionManager::removeAllActions()
{
  std::vector<IntrusivePtr<Action>> dropped;
  for (Element* e : order_) {
    for (auto& a : e->actions)
      if (a)
        dropped.push_back(std::move(a));
    markHole(e);
  }
  if (!updating_)
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
  if (Element* e = find(target))
    for (const auto& a : e->actions)
      if (a && a->getTag() == tag)
        return a.get();
  return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
  Element* e = find(target);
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
  Element* e = find(target);
  return e && e->paused;
}

void ActionManager::update(float dt)
{
  if (updating_)
    return;
  updating_ = true;
  // Elements are never freed or moved out of the list while updating (removal only empties them; new
  // ones are appended and wait for the next update), so walking the first `count` by index is safe.
  const std::size_t elements = order_.size();
  // Thousands of animated units spread their elements, targets and actions over the heap: the walk asks
  // for the memory of the elements a few steps ahead, so it arrives while the current ones step.
  constexpr std::size_t kAhead = 4;
  for (std::size_t k = 0; k < elements; ++k) {
    if (k + 2 * kAhead < elements)
      __builtin_prefetch(order_[k + 2 * kAhead]);
    if (k + kAhead < elements) {
      const Element* next = order_[k + kAhead];
      __builtin_prefetch(next->target);
      if (!next->actions.empty()) {
        __builtin_prefetch(next->actions.data());
        __builtin_prefetch(next->actions.front().get());
      }
    }
    Element* e = order_[k];
    if (e->paused || e->actions.empty())
      continue;
    Node* target = e->target;
    IntrusivePtr<Node> hold(target->referenceCount() > 0 ? target : nullptr);
    // Actions added while stepping wait for the next update.
    const std::size_t count = e->actions.size();
    for (std::size_t i = 0; i < count && i < e->actions.size(); ++i) {
      if (e->paused)
        break;
      IntrusivePtr<Action> action = e->actions[i];
      if (!action)
        continue;
      action->step(dt);
      if (i < e->actions.size() && e->actions[i] == action && action->isDone()) {
        action->stop();
        if (i < e->actions.size() && e->actions[i] == action) {
          e->actions[i].reset();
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
  holed_.push_back(e);
}

void ActionManager::compact()
{
  if (updating_ || holed_.empty())
    return;
  const std::vector<Element*> holed = std::move(holed_);
  holed_.clear();
  for (Element* e : holed) {
    e->holed = false;
    e->actions.erase(std::remove_if(e->actions.begin(), e->actions.end(), [](const auto& a) { return !a; }),
                     e->actions.end());
    if (e->actions.empty() && !e->dead) {
      // Gone from the lookup now, exactly as if deleted: the target's next action makes a new element at
      // the end of the order.
      auto it = byTarget_.find(e->target);
      if (it != byTarget_.end() && it->second == e)
        byTarget_.erase(it);
      e->dead = true;
      ++dead_;
    }
  }
  if (dead_ > 64 && dead_ * 4 > order_.size()) {
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [](Element* e) {
                                  if (!e->dead)
                                    return false;
                                  delete e;
                                  return true;
                                }),
                 order_.end());
    dead_ = 0;
  }
}

} // namespace eng
