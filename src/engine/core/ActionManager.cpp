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
  for (Element* e : order_)
    for (auto& a : e->actions)
      if (a.get() == action) {
        a.reset();
        if (!updating_)
          compact();
        return;
      }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
  if (Element* e = find(target))
    for (auto& a : e->actions)
      if (a && a->getTag() == tag) {
        a.reset();
        break;
      }
  if (!updating_)
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
  if (Element* e = find(target))
    for (auto& a : e->actions)
      if (a && a->getTag() == tag)
        a.reset();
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
  if (!updating_)
    compact();
}

void ActionManager::removeAllActions()
{
  std::vector<IntrusivePtr<Action>> dropped;
  for (Element* e : order_)
    for (auto& a : e->actions)
      if (a)
        dropped.push_back(std::move(a));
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
  // Elements are never freed while updating (removal only empties them), so the snapshot stays valid.
  const std::vector<Element*> snapshot = order_;
  for (Element* e : snapshot) {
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
        if (i < e->actions.size() && e->actions[i] == action)
          e->actions[i].reset();
      }
    }
  }
  updating_ = false;
  compact();
}

void ActionManager::compact()
{
  if (updating_)
    return;
  std::vector<IntrusivePtr<Action>> dropped;
  for (auto it = order_.begin(); it != order_.end();) {
    Element* e = *it;
    e->actions.erase(std::remove_if(e->actions.begin(), e->actions.end(), [](const auto& a) { return !a; }),
                     e->actions.end());
    if (e->actions.empty()) {
      byTarget_.erase(e->target);
      it = order_.erase(it);
      delete e;
    } else {
      ++it;
    }
  }
}

} // namespace eng
