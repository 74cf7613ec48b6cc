// @file Runs the actions of every node, in the order the nodes first got one (replays stay identical).
#pragma once

#include "engine/core/Action.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class Animate;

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

  /// A repeated frame animation alone on its sprite is left unstepped while the frame it shows cannot
  /// change (by the Director's manager only, the one sprites tell); the manager counts its time. The
  /// sprite tells when its frame is changed from outside...
  void wakeFramesOf(const Node* sprite);
  /// ...and the animation when it is asked for its time, stepped or restarted by anyone else.
  void wakeFrames(const Animate* animate);
  /// The time counted for `animate` while it is left unstepped (false, and `elapsed` untouched, otherwise).
  bool sleepingElapsed(const Animate* animate, double& elapsed) const;

private:
  struct Element {
    Node* target = nullptr;
    std::vector<IntrusivePtr<Action>> actions; // a slot emptied while stepping waits for compact()
    // The list's only action when it is self-contained (Action::isSelfContained): the walk steps it
    // without looking into the list and without holding it or the target.
    Action* lone = nullptr;
    // The lone action's animation when it is a repeated frame animation, and while it sleeps (left
    // unstepped as its frame cannot change) the time it would have counted, the same sums in the same
    // order, and the progress at which it must step again. Its sprite is the target.
    Animate* frames = nullptr;
    double sleepElapsed = 0;
    double sureUntil = 0; // below it the test of wakeAt cannot fail: no division needed
    float wakeAt = 0;
    bool asleep = false;
    bool paused = false;
    bool holed = false; // listed in holed_
    bool dead = false;  // no actions left: no longer found by target, dropped from order_ later
  };
  Element* find(const Node* target);
  const Element* find(const Node* target) const;
  std::uint32_t indexOf(const Element* e) const { return static_cast<std::uint32_t>(e - order_.data()); }
  /// An action slot of `e` was emptied; the next compaction looks at it.
  void markHole(Element* e);
  static void refreshLone(Element& e);
  /// Hands a sleeping animation its time back: before anything looks at, changes or drops the actions.
  static void settle(Element& e);
  void fallAsleep(Element& e);
  /// The sleeping animation's own step, as far as it decides whether the frame may change: the same time
  /// sum and the same progress, so the step that wakes it sees exactly what it would have seen.
  static bool staysAsleep(const Element& e, float dt, double& elapsed);
  void compact();

  // The elements themselves, in order: thousands of animated units walk them every frame, and one block
  // read front to back costs far less than an element each somewhere on the heap. They move when the list
  // grows, so code that may run actions holds indexes, never pointers.
  std::vector<Element> order_;
  std::unordered_map<const Node*, std::uint32_t> byTarget_;
  // Compaction visits only the elements that lost an action, and sweeps dead elements out of order_
  // once they are a good part of it: with thousands of animated units, something finishes every frame.
  std::vector<std::uint32_t> holed_;
  std::size_t dead_ = 0;
  bool updating_ = false;
};

} // namespace eng
