// @file Touch, mouse and keyboard events: listeners bound to nodes (front-most node first) or to fixed
// priorities.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

#include <functional>
#include <map>
#include <vector>

namespace eng {

class Touch : public Ref {
public:
  Touch() = default;
  Touch(int id, Vec2 location) : id_(id), location_(location), previous_(location), start_(location) {}
  int getID() const { return id_; }
  /// Design coordinates.
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }
  void moveTo(Vec2 location)
  {
    previous_ = location_;
    location_ = location;
  }

private:
  int id_ = 0;
  Vec2 location_, previous_, start_;
};

/// Key codes: the back key (Escape, the platform's back button) has its own code; others are backend codes.
enum class KeyCode : int { Unknown = 0, Back = -1 }; // backend codes are never negative

class Event {
public:
  enum class Type : std::uint8_t { Touch, Keyboard, Mouse };
  explicit Event(Type type) : type_(type) {}
  Type getType() const { return type_; }
  /// No further listener receives this event.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  /// The node of the listener being called (null for fixed-priority listeners).
  Node* getCurrentTarget() const { return currentTarget_; }
  void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

/// The pointer of a desktop mouse, apart from its buttons (those become touch 0).
class EventMouse : public Event {
public:
  enum class MouseType : std::uint8_t { Moved, Scroll };
  EventMouse(MouseType type, Vec2 location, Vec2 scroll = {})
      : Event(Type::Mouse), mouseType_(type), location_(location), scroll_(scroll)
  {
  }
  MouseType getMouseType() const { return mouseType_; }
  /// Design coordinates.
  Vec2 getLocation() const { return location_; }
  /// Wheel notches; y > 0 is turned away from the user, x > 0 to the right.
  float getScrollX() const { return scroll_.x; }
  float getScrollY() const { return scroll_.y; }

private:
  MouseType mouseType_;
  Vec2 location_, scroll_;
};

class EventListener : public Ref {
public:
  enum class Type : std::uint8_t { TouchOneByOne, TouchAllAtOnce, Keyboard, Mouse };
  explicit EventListener(Type type) : type_(type) {}
  Type getType() const { return type_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  bool isRegistered() const { return registered_; }
  Node* getAssociatedNode() const { return node_; }
  int getFixedPriority() const { return fixedPriority_; }
  virtual IntrusivePtr<EventListener> clone() const = 0;

private:
  friend class EventDispatcher;
  Type type_;
  bool enabled_ = true;
  bool registered_ = false;
  Node* node_ = nullptr;
  int fixedPriority_ = 0;
  std::uint64_t arrival_ = 0;
};

/// Claims a touch by returning true from onTouchBegan; then moved/ended/cancelled of that touch go to it.
/// With swallowTouches, a claimed touch reaches no other listener.
class EventListenerTouchOneByOne : public EventListener {
public:
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
  static IntrusivePtr<EventListenerTouchOneByOne> create() { return make<EventListenerTouchOneByOne>(); }
  void setSwallowTouches(bool on) { swallow_ = on; }
  bool isSwallowTouches() const { return swallow_; }
  IntrusivePtr<EventListener> clone() const override;

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

private:
  friend class EventDispatcher;
  bool swallow_ = false;
  std::vector<int> claimed_;
};

/// Receives every touch that no one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
  EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
  static IntrusivePtr<EventListenerTouchAllAtOnce> create() { return make<EventListenerTouchAllAtOnce>(); }
  IntrusivePtr<EventListener> clone() const override;

  using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
  Handler onTouchesBegan;
  Handler onTouchesMoved;
  Handler onTouchesEnded;
  Handler onTouchesCancelled;
};

class EventListenerKeyboard : public EventListener {
public:
  EventListenerKeyboard() : EventListener(Type::Keyboard) {}
  static IntrusivePtr<EventListenerKeyboard> create() { return make<EventListenerKeyboard>(); }
  IntrusivePtr<EventListener> clone() const override;

  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;
};

/// Hovering and the wheel. Every active listener hears each event unless one stops its propagation.
class EventListenerMouse : public EventListener {
public:
  EventListenerMouse() : EventListener(Type::Mouse) {}
  static IntrusivePtr<EventListenerMouse> create() { return make<EventListenerMouse>(); }
  IntrusivePtr<EventListener> clone() const override;

  std::function<void(EventMouse*)> onMouseMoved;
  std::function<void(EventMouse*)> onMouseScroll;
};

/// Order of dispatch: fixed priorities below 0 (ascending), then node-bound listeners front-most node first
/// (reverse draw order of the running scene), then fixed priorities above 0. Listeners whose node is not
/// running are silent. Adding or removing listeners while dispatching is safe.
class EventDispatcher {
public:
  static EventDispatcher& getInstance();

  void addEventListenerWithSceneGraphPriority(const IntrusivePtr<EventListener>& listener, Node* node);
  /// `priority` must not be 0 (0 is the node-bound band); 0 is treated as 1.
  void addEventListenerWithFixedPriority(const IntrusivePtr<EventListener>& listener, int priority);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeAllEventListeners();
  std::size_t listenerCount() const;

  enum class TouchPhase : std::uint8_t { Began, Moved, Ended, Cancelled };
  /// One touch in design coordinates.
  void dispatchTouch(TouchPhase phase, int touchId, Vec2 location);
  void dispatchKey(KeyCode key, bool pressed);
  /// The pointer, in design coordinates, moved with no button held.
  void dispatchMouseMove(Vec2 location);
  /// The wheel turned with the pointer at `location` (design coordinates).
  void dispatchMouseScroll(Vec2 location, float scrollX, float scrollY);
  /// Cancels every touch in progress (scene changes, going to the background).
  void cancelAllTouches();
  /// What was dispatched, in design coordinates: the observer hears every touch, key and wheel turn before
  /// the listeners do, whoever sent it (a window, a script), so that a game can be recorded for replay.
  struct Dispatched {
    enum class Kind : std::uint8_t { Touch, Key, Scroll } kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    int touchId = 0;
    Vec2 location;
    KeyCode key = KeyCode::Unknown;
    bool pressed = false;
    Vec2 scroll;
  };
  void setObserver(std::function<void(const Dispatched&)> observer) { observer_ = std::move(observer); }
  /// The root whose draw order ranks node-bound listeners (the Director sets its running scene).
  void setSceneRootProvider(std::function<Node*()> provider) { rootProvider_ = std::move(provider); }

private:
  EventDispatcher() = default;
  std::vector<IntrusivePtr<EventListener>> sortedListeners(EventListener::Type type) const;
  void dispatchTouchEvent(TouchPhase phase, Touch* touch);
  void dispatchMouseEvent(EventMouse& event);

  std::vector<IntrusivePtr<EventListener>> listeners_;
  std::map<int, IntrusivePtr<Touch>> touches_;
  std::function<Node*()> rootProvider_;
  std::function<void(const Dispatched&)> observer_;
  std::uint64_t arrival_ = 0;
};

} // namespace eng
