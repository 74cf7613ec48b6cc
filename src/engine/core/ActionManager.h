// @file Runs the actions of every node, in the order the nodes first got one (replays stay identical).
#pragma once

#include "engine/core/Action.h"

#include <unordered_map>
#include <vector>

namespace eng {

class ActionManager {
public:
  ActionManager() = default;
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  /// Starts the action on `target` at once (startWithTarget); it steps from the next update.
  void addAction(const IntrusivePtr<Action>& action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, const Node* target) const;
  std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;
  /// Steps every action of every unpaused target; finished actions are stopped and dropped.
  void update(float dt);

private:
  struct Element {
    Node* target = nullptr;
    std::vector<IntrusivePtr<Action>> actions;
    bool paused = false;
    bool holed = false; // listed in holed_
    bool dead = false;  // no actions left: no longer found by target, dropped from order_ later
  };
  Element* find(const Node* target) const;
  /// An action slot of `e` was emptied; the next compaction looks at it.
  void markHole(Element* e);
  std::vector<Element*> order_;
  std::unordered_map<const Node*, Element*> byTarget_;
  // Compaction visits only the elements that lost an action, and sweeps dead elements out of order_
  // once they are a good part of it: with thousands of animated units, something finishes every frame.
  std::vector<Element*> holed_;
  std::size_t dead_ = 0;
  bool updating_ = false;
  void compact();
};

} // namespace eng
