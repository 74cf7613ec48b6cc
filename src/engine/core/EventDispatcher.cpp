// @file Touch, mouse and keyboard dispatch.
#include "engine/core/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

namespace eng {

// Copies the handlers and the swallow flag only. The copy starts enabled, unregistered and without
// claimed touches, so it has to be added to the dispatcher itself.
IntrusivePtr<EventListener> EventListenerTouchOneByOne::clone() const
{
  auto l = make<EventListenerTouchOneByOne>();
  l->onTouchBegan = onTouchBegan;
  l->onTouchMoved = onTouchMoved;
  l->onTouchEnded = onTouchEnded;
  l->onTouchCancelled = onTouchCancelled;
  l->swallow_ = swallow_;
  return l;
}

IntrusivePtr<EventListener> EventListenerTouchAllAtOnce::clone() const
{
  auto l = make<EventListenerTouchAllAtOnce>();
  l->onTouchesBegan = onTouchesBegan;
  l->onTouchesMoved = onTouchesMoved;
  l->onTouchesEnded = onTouchesEnded;
  l->onTouchesCancelled = onTouchesCancelled;
  return l;
}

// As with the other clones, node, priority and registration stay behind; whatever the handlers
// captured is copied along with them.
IntrusivePtr<EventListener> EventListenerKeyboard::clone() const
{
  auto l = make<EventListenerKeyboard>();
  l->onKeyPressed = onKeyPressed;
  l->onKeyReleased = onKeyReleased;
  return l;
}

IntrusivePtr<EventListener> EventListenerMouse::clone() const
{
  auto l = make<EventListenerMouse>();
  l->onMouseMoved = onMouseMoved;
  l->onMouseScroll = onMouseScroll;
  return l;
}

EventDispatcher& EventDispatcher::getInstance()
{
  static EventDispatcher* instance = new EventDispatcher(); // leaked: nodes unregister in their destructors
  return *instance;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(const IntrusivePtr<EventListener>& listener,
                                                             Node* node)
{
  // A listener can be registered once only. Adding it again, even for another node, changes
  // nothing until it has been removed.
  if (!listener || !node || listener->registered_)
    return;
  listener->node_ = node;
  listener->fixedPriority_ = 0;
  listener->registered_ = true;
  // The counter is shared by both ways of adding, and later breaks ties between equal ranks in
  // order of registration.
  listener->arrival_ = ++arrival_;
  listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(const IntrusivePtr<EventListener>& listener,
                                                        int priority)
{
  if (!listener || listener->registered_)
    return;
  listener->node_ = nullptr;
  // Keeps 0 out of the fixed bands: a priority of 0 becomes 1 and is called after the node-bound
  // listeners.
  listener->fixedPriority_ = priority == 0 ? 1 : priority;
  listener->registered_ = true;
  listener->arrival_ = ++arrival_;
  listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
  if (!listener)
    return;
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (it->get() == listener) {
      // This reference outlives the erase, so if it is the last one, the listener and everything
      // its handlers captured are destroyed only when the list is consistent again.
      IntrusivePtr<EventListener> hold = *it;
      // A dispatch already under way works on its own copy of the list; this flag is what makes it
      // skip the listener.
      hold->registered_ = false;
      listeners_.erase(it);
      return;
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive)
{
  if (!node)
    return;
  // Holds the removed listeners until the function returns. Destroying one inside the loop could
  // destroy nodes captured by its handlers, whose destructors call back into this list and would
  // invalidate the iterator.
  std::vector<IntrusivePtr<EventListener>> dropped;
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    if ((*it)->node_ == node) {
      (*it)->registered_ = false;
      (*it)->node_ = nullptr;
      dropped.push_back(*it);
      it = listeners_.erase(it);
    } else {
      ++it;
    }
  }
  if (recursive)
    for (const auto& child : node->getOwnChildren())
      removeEventListenersForTarget(child.get(), true);
}

void EventDispatcher::removeAllEventListeners()
{
  // The list is emptied before any listener is released, so that calls made from destructors find
  // no half-cleared state. The clear() is there because a moved-from vector has no guaranteed
  // content.
  auto dropped = std::move(listeners_);
  listeners_.clear();
  for (auto& l : dropped)
    l->registered_ = false;
  // Open touches are forgotten without a cancel. Their later moves and ends find no entry and are
  // ignored.
  touches_.clear();
}

std::size_t EventDispatcher::listenerCount() const
{
  return listeners_.size();
}

namespace {

// Draw order of every node under the root: visit order ranked by global z (stable).
void collectOrder(Node* node, std::vector<Node*>& out)
{
  if (!node->isVisible())
    return; // invisible subtrees are not drawn; their listeners still rank behind everything drawn
  // The loops below rely on children being ordered by local z.
  node->sortAllChildren();
  const auto& children = node->getOwnChildren();
  // Children with negative z are drawn before their parent and the rest after it: z values -1, 0
  // and 2 give child, node, child, child.
  std::size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
    collectOrder(children[i].get(), out);
  out.push_back(node);
  for (; i < children.size(); ++i)
    collectOrder(children[i].get(), out);
}

void collectHidden(Node* node, std::vector<Node*>& out, bool hidden)
{
  // Hiding is inherited: once a node is invisible, its whole subtree is listed, including children
  // whose own flag is visible.
  hidden = hidden || !node->isVisible();
  if (hidden)
    out.push_back(node);
  for (const auto& child : node->getOwnChildren())
    collectHidden(child.get(), out, hidden);
}

} // namespace

// Returns a snapshot holding references, so handlers may change listeners_ while the caller loops.
// A listener added meanwhile is not in it, and a removed one stays alive but must be checked with
// active().
std::vector<IntrusivePtr<EventListener>> EventDispatcher::sortedListeners(EventListener::Type type) const
{
  std::vector<IntrusivePtr<EventListener>> negative, graph, positive;
  for (const auto& l : listeners_) {
    if (l->getType() != type)
      continue;
    if (l->node_)
      graph.push_back(l);
    else if (l->fixedPriority_ < 0)
      negative.push_back(l);
    else
      positive.push_back(l);
  }
  // Lower numbers come first, so -5 is called before -1; equal priorities go by registration.
  auto byPriority = [](const auto& a, const auto& b) {
    return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_
                                                  : a->arrival_ < b->arrival_;
  };
  std::stable_sort(negative.begin(), negative.end(), byPriority);
  std::stable_sort(positive.begin(), positive.end(), byPriority);

  // Walking the scene is the costly part, so it is skipped when no node-bound listener of this
  // type exists.
  if (!graph.empty()) {
    std::unordered_map<const Node*, std::size_t> rank;
    // Without a root the map stays empty, every node ranks 0 and registration order decides.
    if (Node* root = rootProvider_ ? rootProvider_() : nullptr) {
      std::vector<Node*> order;
      collectOrder(root, order);
      // Global z overrides the visit order; stability keeps that order among nodes with equal
      // global z.
      std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) {
        return a->getGlobalZOrder() < b->getGlobalZOrder();
      });
      std::vector<Node*> hidden;
      collectHidden(root, hidden, false);
      // Ranks start at 1 because 0 stands for nodes not found under the root. With hidden H and
      // drawn A then B, the ranks are 1, 2 and 3, and the listeners are called in the order B, A,
      // H.
      std::size_t r = 1;
      for (Node* n : hidden)
        rank[n] = r++;
      for (Node* n : order)
        rank[n] = r++;
    }
    // Front-most first; nodes outside the root rank last; ties (one node, several listeners) by arrival.
    std::stable_sort(graph.begin(), graph.end(), [&](const auto& a, const auto& b) {
      auto ra = rank.find(a->node_), rb = rank.find(b->node_);
      const std::size_t va = ra == rank.end() ? 0 : ra->second, vb = rb == rank.end() ? 0 : rb->second;
      return va != vb ? va > vb : a->arrival_ < b->arrival_;
    });
  }
  negative.insert(negative.end(), graph.begin(), graph.end());
  negative.insert(negative.end(), positive.begin(), positive.end());
  return negative;
}

namespace {

// Keeps a listener's node alive while its handler runs: handlers remove and destroy their own nodes.
IntrusivePtr<Node> holdNode(const EventListener& l)
{
  Node* n = l.getAssociatedNode();
  // A count of 0 means that no smart pointer owns the node. Taking and releasing a reference here
  // would bring the count back to 0 and destroy it.
  return IntrusivePtr<Node>(n && n->referenceCount() > 0 ? n : nullptr);
}

// Asked right before each listener's turn, not when the list is built, because an earlier handler
// may have removed or disabled it or taken its node out of the scene.
bool active(const EventListener& l)
{
  if (!l.isRegistered() || !l.isEnabled())
    return false;
  Node* node = l.getAssociatedNode();
  return !node || node->isRunning();
}

} // namespace

void EventDispatcher::dispatchTouch(TouchPhase phase, int touchId, Vec2 location)
{
  // Comes before the touch table is consulted, so the observer also hears moves and ends of
  // unknown touches, which listeners never get.
  if (observer_) {
    Dispatched d;
    d.kind = Dispatched::Kind::Touch;
    d.phase = phase;
    d.touchId = touchId;
    d.location = location;
    observer_(d);
  }
  IntrusivePtr<Touch> touch;
  if (phase == TouchPhase::Began) {
    if (touches_.count(touchId)) // a began without an end: close the old one first
      dispatchTouch(TouchPhase::Cancelled, touchId, touches_[touchId]->getLocation());
    touch = make<Touch>(touchId, location);
    touches_[touchId] = touch;
  } else {
    auto it = touches_.find(touchId);
    if (it == touches_.end())
      return;
    touch = it->second;
    // Applies to ended and cancelled touches too, so getDelta() covers the last stretch in their
    // handlers.
    touch->moveTo(location);
    // The entry goes before the handlers run, so a nested cancelAllTouches() does not close this
    // touch twice. The local reference keeps the object alive for them.
    if (phase != TouchPhase::Moved)
      touches_.erase(it);
  }
  dispatchTouchEvent(phase, touch.get());
}

void EventDispatcher::dispatchTouchEvent(TouchPhase phase, Touch* touch)
{
  Event event(Event::Type::Touch);
  bool swallowed = false;
  const int id = touch->getID();
  for (const auto& base : sortedListeners(EventListener::Type::TouchOneByOne)) {
    auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
    // Valid only until claimed_ changes, so it is used before any handler is called.
    auto claim = std::find(l->claimed_.begin(), l->claimed_.end(), id);
    if (phase == TouchPhase::Began) {
      if (!active(*l))
        continue;
      event.setCurrentTarget(l->getAssociatedNode());
      const IntrusivePtr<Node> hold = holdNode(*l);
      const bool claimed = l->onTouchBegan ? l->onTouchBegan(touch, &event) : false;
      // A handler that removes its own listener while accepting the touch gets no claim, and does
      // not swallow it either.
      if (claimed && l->isRegistered()) {
        l->claimed_.push_back(id);
        if (l->swallow_)
          swallowed = true;
      }
    } else {
      if (claim == l->claimed_.end())
        continue;
      const bool finishing = phase != TouchPhase::Moved;
      // The claim is released before the active check, so a listener that has been disabled or
      // whose node no longer runs does not keep a finished id. On a move it is skipped but keeps
      // its claim.
      if (finishing)
        l->claimed_.erase(claim);
      if (!active(*l))
        continue;
      event.setCurrentTarget(l->getAssociatedNode());
      const IntrusivePtr<Node> hold = holdNode(*l);
      if (phase == TouchPhase::Moved && l->onTouchMoved)
        l->onTouchMoved(touch, &event);
      else if (phase == TouchPhase::Ended && l->onTouchEnded)
        l->onTouchEnded(touch, &event);
      else if (phase == TouchPhase::Cancelled && l->onTouchCancelled)
        l->onTouchCancelled(touch, &event);
      if (l->swallow_)
        swallowed = true;
    }
    if (swallowed || event.isStopped())
      break;
  }
  // A swallowed or stopped touch never reaches the all-at-once listeners.
  if (swallowed || event.isStopped())
    return;
  // This list holds exactly one touch per call: two fingers moving arrive as two separate events.
  const std::vector<Touch*> touches{touch};
  for (const auto& base : sortedListeners(EventListener::Type::TouchAllAtOnce)) {
    auto* l = static_cast<EventListenerTouchAllAtOnce*>(base.get());
    if (!active(*l))
      continue;
    event.setCurrentTarget(l->getAssociatedNode());
    const EventListenerTouchAllAtOnce::Handler* h = nullptr;
    switch (phase) {
    case TouchPhase::Began: h = &l->onTouchesBegan; break;
    case TouchPhase::Moved: h = &l->onTouchesMoved; break;
    case TouchPhase::Ended: h = &l->onTouchesEnded; break;
    case TouchPhase::Cancelled: h = &l->onTouchesCancelled; break;
    }
    if (h && *h) {
      const IntrusivePtr<Node> hold = holdNode(*l);
      // h points into the listener, so a handler that assigns a new function to the same member
      // would destroy the one being executed. The copy prevents that.
      auto handler = *h;
      handler(touches, &event);
    }
    if (event.isStopped())
      break;
  }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed)
{
  if (observer_) {
    Dispatched d;
    d.kind = Dispatched::Kind::Key;
    d.key = key;
    d.pressed = pressed;
    observer_(d);
  }
  Event event(Event::Type::Keyboard);
  for (const auto& base : sortedListeners(EventListener::Type::Keyboard)) {
    auto* l = static_cast<EventListenerKeyboard*>(base.get());
    if (!active(*l))
      continue;
    event.setCurrentTarget(l->getAssociatedNode());
    // Chosen and copied before the call, for the same reason as in the touch path.
    auto handler = pressed ? l->onKeyPressed : l->onKeyReleased;
    const IntrusivePtr<Node> hold = holdNode(*l);
    if (handler)
      handler(key, &event);
    if (event.isStopped())
      break;
  }
}

void EventDispatcher::dispatchMouseMove(Vec2 location)
{
  // Unlike scrolling, plain pointer moves are not reported to the observer.
  EventMouse event(EventMouse::MouseType::Moved, location);
  dispatchMouseEvent(event);
}

void EventDispatcher::dispatchMouseScroll(Vec2 location, float scrollX, float scrollY)
{
  if (observer_) {
    Dispatched d;
    d.kind = Dispatched::Kind::Scroll;
    d.location = location;
    d.scroll = {scrollX, scrollY};
    observer_(d);
  }
  EventMouse event(EventMouse::MouseType::Scroll, location, {scrollX, scrollY});
  dispatchMouseEvent(event);
}

void EventDispatcher::dispatchMouseEvent(EventMouse& event)
{
  // Both kinds of mouse event share this loop and differ only in the handler chosen. The event is
  // passed by reference because it carries the stop flag and current target from listener to
  // listener.
  const bool moved = event.getMouseType() == EventMouse::MouseType::Moved;
  for (const auto& base : sortedListeners(EventListener::Type::Mouse)) {
    auto* l = static_cast<EventListenerMouse*>(base.get());
    if (!active(*l))
      continue;
    event.setCurrentTarget(l->getAssociatedNode());
    // A copy: the handler may replace itself or drop its listener.
    auto handler = moved ? l->onMouseMoved : l->onMouseScroll;
    const IntrusivePtr<Node> hold = holdNode(*l);
    if (handler)
      handler(&event);
    if (event.isStopped())
      break;
  }
}

void EventDispatcher::cancelAllTouches()
{
  // Copied out first because each dispatch erases its entry from touches_, which would break a
  // loop over the map. If a handler closes another listed touch meanwhile, its later cancel finds
  // no entry and reaches no listener.
  std::vector<std::pair<int, Vec2>> open;
  for (const auto& [id, touch] : touches_)
    open.emplace_back(id, touch->getLocation());
  for (const auto& [id, location] : open)
    dispatchTouch(TouchPhase::Cancelled, id, location);
}

} // namespace eng
