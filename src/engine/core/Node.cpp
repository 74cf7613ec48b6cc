// @file The scene-graph node, Layer, LayerColor and Scene.
#include "engine/core/Node.h"

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Numbers start at 1 and grow with each node built, inserted or reordered. sortAllChildren() uses
// them to break ties, so a later number means drawn later among children of equal local z.
std::uint64_t nextArrival()
{
  static std::uint64_t counter = 0;
  return ++counter;
}

Scheduler& scheduler()
{
  return Director::getInstance().getScheduler();
}
ActionManager& actions()
{
  return Director::getInstance().getActionManager();
}

// The product is formed in int, so 255 * 255 = 65025 does not overflow. Division truncates: 128
// with 128 gives 16384 / 255 = 64. A factor of 255 leaves the other value unchanged, which is why
// white and 255 serve as the neutral parent values below.
std::uint8_t mul8(std::uint8_t a, std::uint8_t b)
{
  return static_cast<std::uint8_t>(a * b / 255);
}

} // namespace

Node::Node() : arrival_(nextArrival()) {}

Node::~Node()
{
  // The Director and the dispatcher are leaked singletons, so they outlive every node.
  scheduler().unscheduleAllForTarget(this);
  actions().removeAllActionsFromTarget(this);
  EventDispatcher::getInstance().removeEventListenersForTarget(this);
  // Other owners may keep a child alive after this node is gone, so its raw parent pointer has to
  // be cleared here. No exit hooks run from the destructor.
  for (auto& child : children_)
    child->setParent(nullptr);
}

void Node::setPosition(const Vec2& position)
{
  position_ = position;
  transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& anchor)
{
  anchor_ = anchor;
  transformDirty_ = true;
}

Vec2 Node::getAnchorPointInPoints() const
{
  const Size& s = getContentSize(); // virtual: labels lay out their text first
  return {anchor_.x * s.width, anchor_.y * s.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
  ignoreAnchor_ = ignore;
  transformDirty_ = true;
}

void Node::setContentSize(const Size& size)
{
  contentSize_ = size;
  transformDirty_ = true;
}

void Node::setScale(float scale)
{
  scaleX_ = scaleY_ = scale;
  transformDirty_ = true;
}

void Node::setScaleX(float scale)
{
  scaleX_ = scale;
  transformDirty_ = true;
}

void Node::setScaleY(float scale)
{
  scaleY_ = scale;
  transformDirty_ = true;
}

void Node::setScale(float sx, float sy)
{
  setScaleX(sx);
  setScaleY(sy);
}

void Node::setRotation(float degrees)
{
  rotation_ = degrees;
  transformDirty_ = true;
}

void Node::setSkewX(float degrees)
{
  skewX_ = degrees;
  transformDirty_ = true;
}

void Node::setSkewY(float degrees)
{
  skewY_ = degrees;
  transformDirty_ = true;
}

AffineTransform Node::getNodeToParentTransform() const
{
  // The matrix is cached. Every setter that changes one of its inputs must set transformDirty_, or
  // the node keeps its old place on screen.
  if (!transformDirty_)
    return transform_;
  // Content is shifted by the anchor, scaled, skewed, turned clockwise, then placed at the position.
  const Vec2 ap = getAnchorPointInPoints();
  // Each later step multiplies from the left, so it applies after the earlier ones. With size
  // 100x50, anchor (0.5, 0.5), scale 2 and position (10, 20), the corner (0, 0) goes to (-50,
  // -25), then (-100, -50), then (-90, -30).
  AffineTransform m = AffineTransform::translation(-ap.x, -ap.y);
  m = AffineTransform{scaleX_, 0, 0, scaleY_, 0, 0} * m;
  if (skewX_ != 0 || skewY_ != 0)
    m = AffineTransform{1, std::tan(degreesToRadians(skewY_)), std::tan(degreesToRadians(skewX_)), 1, 0, 0} *
        m;
  if (rotation_ != 0) {
    const float r = degreesToRadians(rotation_);
    const float c = std::cos(r), s = std::sin(r);
    m = AffineTransform{c, -s, s, c, 0, 0} * m;
  }
  Vec2 p = position_;
  // Adding the anchor back cancels the first shift for an unscaled, unturned node, so its
  // bottom-left corner lands on the position. Scale and rotation still pivot on the anchor: with
  // size 100x50, a centre anchor and scale 2, the corner lands at (-50, -25) from the position.
  if (ignoreAnchor_)
    p += ap;
  m = AffineTransform::translation(p.x, p.y) * m;
  transform_ = m;
  transformDirty_ = false;
  return m;
}

AffineTransform Node::getNodeToWorldTransform() const
{
  // Walks up to the root and puts each ancestor's matrix on the left, so a point passes through
  // the nearest parent first. The product is rebuilt on each call; just the single steps are
  // cached.
  AffineTransform t = getNodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_)
    t = p->getNodeToParentTransform() * t;
  return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
  return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const
{
  const Size& s = getContentSize();
  return getNodeToParentTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

// --- colour -------------------------------------------------------------------------------------------

void Node::setColor(const Color3B& color)
{
  // A parent that does not cascade counts as white, which leaves the node's own colour as it is.
  // With red 200 under a cascading parent showing 128, the displayed red is 200 * 128 / 255 = 100.
  const Color3B parent = parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white();
  // The colour the node shows already: nothing below it would change either (children follow every
  // change of their parent's displayed colour). Units are tinted every frame, mostly to what they show.
  if (color == color_ &&
      displayedColor_ == Color3B{mul8(color.r, parent.r), mul8(color.g, parent.g), mul8(color.b, parent.b)})
    return;
  color_ = color;
  updateDisplayedColor(parent);
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
  displayedColor_ = {mul8(color_.r, parentColor.r), mul8(color_.g, parentColor.g),
                     mul8(color_.b, parentColor.b)};
  // Children receive the displayed colour, not the set one, so tints multiply down the tree until
  // a node with cascading off ends the chain.
  if (cascadeColor_)
    for (auto& child : children_)
      child->updateDisplayedColor(displayedColor_);
}

void Node::setOpacity(std::uint8_t opacity)
{
  const std::uint8_t parent = parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255;
  if (opacity == opacity_ && displayedOpacity_ == mul8(opacity, parent))
    return; // as with the colour: nothing would change
  opacity_ = opacity;
  updateDisplayedOpacity(parent);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
  displayedOpacity_ = mul8(opacity_, parentOpacity);
  if (cascadeOpacity_)
    for (auto& child : children_)
      child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeColorEnabled(bool on)
{
  cascadeColor_ = on;
  // Switching cascading changes what the children show but not this node. When it goes off they
  // are recomputed against white and return to their own colours.
  const Color3B mine = displayedColor_;
  for (auto& child : children_)
    child->updateDisplayedColor(on ? mine : Color3B::white());
}

void Node::setCascadeOpacityEnabled(bool on)
{
  cascadeOpacity_ = on;
  const std::uint8_t mine = displayedOpacity_;
  for (auto& child : children_)
    child->updateDisplayedOpacity(on ? mine : 255);
}

// --- z order and tree ---------------------------------------------------------------------------------

void Node::setLocalZOrder(int z)
{
  // Going through the parent also gives the node a new arrival number. Setting the z it already
  // has therefore still moves it behind its equals in the list: with A and B both at 0,
  // A.setLocalZOrder(0) draws A after B. Without a parent the value is just stored, and
  // addChild(child) uses it later.
  if (parent_) {
    parent_->reorderChild(this, z);
    return;
  }
  localZ_ = z;
}

void Node::reorderChild(Node* child, int localZOrder)
{
  if (!child || child->parent_ != this)
    return;
  child->localZ_ = localZOrder;
  child->arrival_ = nextArrival();
  reorderDirty_ = true;
}

void Node::sortAllChildren()
{
  if (!reorderDirty_)
    return;
  // Sorting changes children_ itself, so the order seen through getChildren() and the first match
  // of a lookup by tag or name can change after a draw.
  std::stable_sort(children_.begin(), children_.end(),
                   [](const IntrusivePtr<Node>& a, const IntrusivePtr<Node>& b) {
                     return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
                   });
  reorderDirty_ = false;
}

Node* Node::getChildByTag(int tag) const
{
  for (auto& child : children_)
    if (child->tag_ == tag)
      return child.get();
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
  for (auto& child : children_)
    if (child->name_ == name)
      return child.get();
  return nullptr;
}

// The search starts at the node itself, so a scene returns itself. A subtree not attached to a
// scene gives null.
Scene* Node::getScene() const
{
  for (const Node* n = this; n; n = n->parent_)
    if (auto* scene = dynamic_cast<const Scene*>(n))
      return const_cast<Scene*>(scene);
  return nullptr;
}

void Node::insertChild(const IntrusivePtr<Node>& child, int localZOrder)
{
  if (!child) {
    log("Node::addChild: null child ignored (parent '%s')", name_.c_str());
    return;
  }
  if (child->parent_) {
    log("Node::addChild: '%s' already has a parent; ignored", child->name_.c_str());
    return;
  }
  // Starts at this node, so adding a node to itself is refused as well. A cycle would make each
  // walk along parent_ endless and would keep the nodes in it owning each other.
  for (const Node* p = this; p; p = p->parent_)
    if (p == child.get()) {
      log("Node::addChild: '%s' cannot be added below itself; ignored", child->name_.c_str());
      return;
    }
  child->localZ_ = localZOrder;
  child->arrival_ = nextArrival();
  child->parent_ = this;
  children_.push_back(child);
  // The child is appended at the end whatever its z; the next sortAllChildren() moves it to its
  // place.
  reorderDirty_ = true;
  if (cascadeColor_)
    child->updateDisplayedColor(displayedColor_);
  if (cascadeOpacity_)
    child->updateDisplayedOpacity(displayedOpacity_);
  if (running_) {
    // onEnter() may remove the child again, and this reference keeps it alive for the second hook.
    // A child added to a node that is not running gets both hooks later, when the parent enters.
    IntrusivePtr<Node> hold = child;
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::addChild(const IntrusivePtr<Node>& child)
{
  // The shorter and longer forms all end in the virtual overload with a z order, so a subclass
  // that overrides that one sees them too. A null child is passed on so that insertChild() logs
  // it.
  addChild(child, child ? child->localZ_ : 0);
}

void Node::addChild(const IntrusivePtr<Node>& child, int localZOrder)
{
  insertChild(child, localZOrder);
}

void Node::addChild(const IntrusivePtr<Node>& child, int localZOrder, int tag)
{
  if (child)
    child->tag_ = tag;
  addChild(child, localZOrder);
}

void Node::addChild(const IntrusivePtr<Node>& child, int localZOrder, const std::string& name)
{
  if (child)
    child->name_ = name;
  addChild(child, localZOrder);
}

// The index must be valid. Exit hooks and cleanup run while parent_ is still set, so they can
// reach the parent and the scene. Without cleanup the timers and actions stay paused on the child,
// and resume when it enters a running tree again.
void Node::detachChild(std::size_t index, bool cleanup)
{
  // Keeps the child alive through its hooks and through the erase below, which may drop the
  // parent's reference as the last one.
  IntrusivePtr<Node> child = children_[index];
  if (child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup)
    child->cleanup();
  // The hooks above may have changed the children: find the child again.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) {
    child->parent_ = nullptr;
    children_.erase(it);
  }
}

void Node::removeChild(Node* child, bool cleanup)
{
  if (!child)
    return;
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) {
      detachChild(i, cleanup);
      return;
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
  removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
  removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
  // A hook may release the last outside reference to this node, so it holds itself during the
  // loop. With a count of zero, taking and dropping a reference would bring the count back to zero
  // in the middle of the call, hence the null.
  IntrusivePtr<Node> self(referenceCount() > 0 ? this : nullptr);
  while (!children_.empty()) {
    const std::size_t before = children_.size();
    // Removing from the back means no other child has to shift.
    detachChild(children_.size() - 1, cleanup);
    if (children_.size() == before) // a hook re-added it: stop rather than loop
      break;
  }
}

// The parent's reference may be the last one, so the node may be destroyed by the time this
// returns. Callers that go on using it must hold a reference.
void Node::removeFromParentAndCleanup(bool cleanup)
{
  if (parent_)
    parent_->removeChild(this, cleanup);
}

// --- life cycle ---------------------------------------------------------------------------------------

void Node::onEnter()
{
  running_ = true;
  resume();
  // Hooks may add or remove children, so the loop runs over a copy that also keeps each one alive.
  // Children removed meanwhile fail the parent test; those that insertChild() already entered,
  // because running_ is set by now, fail the running test and are not entered twice.
  const auto snapshot = children_;
  for (auto& child : snapshot)
    if (child->parent_ == this && !child->running_)
      child->onEnter();
}

void Node::onEnterTransitionDidFinish()
{
  const auto snapshot = children_;
  for (auto& child : snapshot)
    if (child->parent_ == this)
      child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart()
{
  const auto snapshot = children_;
  for (auto& child : snapshot)
    if (child->parent_ == this)
      child->onExitTransitionDidStart();
}

void Node::onExit()
{
  pause();
  // Cleared before the children leave, so that a child added by one of their hooks is not entered
  // into a node on its way out.
  running_ = false;
  const auto snapshot = children_;
  for (auto& child : snapshot)
    if (child->parent_ == this && child->running_)
      child->onExit();
}

void Node::cleanup()
{
  stopAllActions();
  unscheduleAllCallbacks();
  const auto snapshot = children_;
  for (auto& child : snapshot)
    child->cleanup();
}

// --- actions ------------------------------------------------------------------------------------------

Action* Node::runAction(const IntrusivePtr<Action>& action)
{
  if (!action)
    return nullptr;
  // The last argument is the paused flag. An action given to a node outside a running scene waits
  // until onEnter() calls resume().
  actions().addAction(action, this, !running_);
  return action.get();
}

void Node::stopAction(Action* action)
{
  actions().removeAction(action);
}
void Node::stopActionByTag(int tag)
{
  actions().removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag)
{
  actions().removeAllActionsByTag(tag, this);
}
void Node::stopAllActions()
{
  actions().removeAllActionsFromTarget(this);
}
Action* Node::getActionByTag(int tag) const
{
  return actions().getActionByTag(tag, this);
}
std::size_t Node::getNumberOfRunningActions() const
{
  return actions().getNumberOfRunningActionsInTarget(this);
}

// --- timers -------------------------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority)
{
  scheduler().scheduleUpdate(this, priority, !running_, [this](float dt) {
    // update() may remove this node from its parent, so it is kept alive until the call returns. A
    // node with no counted owner is not held, for the reason given in
    // removeAllChildrenWithCleanup().
    IntrusivePtr<Node> hold(referenceCount() > 0 ? this : nullptr);
    update(dt);
  });
}

void Node::unscheduleUpdate()
{
  scheduler().unscheduleUpdate(this);
}

void Node::update(float dt)
{
  (void)dt;
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay)
{
  auto wrapped = [this, cb = std::move(callback)](float dt) {
    IntrusivePtr<Node> hold(referenceCount() > 0 ? this : nullptr);
    cb(dt);
  };
  scheduler().schedule(std::move(wrapped), this, key, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key)
{
  // Interval 0 and repeat 0 leave the single call that follows the delay.
  schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key)
{
  scheduler().unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const
{
  return scheduler().isScheduled(key, this);
}
void Node::unscheduleAllCallbacks()
{
  scheduler().unscheduleAllForTarget(this);
}

void Node::pause()
{
  scheduler().pauseTarget(this);
  actions().pauseTarget(this);
}

void Node::resume()
{
  scheduler().resumeTarget(this);
  actions().resumeTarget(this);
}

// --- drawing ------------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags)
{
  if (!visible_)
    return;
  const AffineTransform t = parentTransform * getNodeToParentTransform();
  // Must come before the split below, which relies on all negative z orders standing at the front.
  sortAllChildren();
  std::size_t i = 0;
  const std::size_t n = children_.size();
  // Children with z -2 and -1 are visited here, those with 0 and 3 after draw(), so the first
  // group lies behind this node. The size is tested again at each step because a visit may change
  // the list.
  for (; i < n && i < children_.size() && children_[i]->localZ_ < 0; ++i)
    children_[i]->visit(renderer, t, parentFlags);
  draw(renderer, t, parentFlags);
  for (; i < children_.size(); ++i)
    children_[i]->visit(renderer, t, parentFlags);
}

void Node::draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags)
{
  (void)renderer;
  (void)transform;
  (void)flags;
}

// --- Layer, LayerColor, Scene -------------------------------------------------------------------------

Layer::Layer()
{
  // The position then means the bottom-left corner, while the centre anchor set next keeps scaling
  // and rotation about the middle.
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::getInstance().getWinSize());
}

LayerColor::LayerColor(Color4B colour)
{
  // The alpha goes into the opacity, so fades and cascading opacity work on it separately from the
  // colour.
  setColor({colour.r, colour.g, colour.b});
  setOpacity(colour.a);
}

LayerColor::LayerColor(Color4B colour, float width, float height) : LayerColor(colour)
{
  setContentSize({width, height});
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags)
{
  (void)flags;
  const Size& s = getContentSize();
  // Corners run bottom-left, bottom-right, top-left, top-right, and uv must follow the same order.
  // Its v is 1 at the bottom and 0 at the top, the reverse of the y-up positions.
  const Vec2 pos[4] = {transform.apply({0, 0}), transform.apply({s.width, 0}), transform.apply({0, s.height}),
                       transform.apply({s.width, s.height})};
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  // Takes the displayed colour and opacity, so that cascading from the parents shows. The colour
  // is not multiplied by the alpha, which matches the non-premultiplied blend.
  const Color3B& c = getDisplayedColor();
  renderer.addQuad(0, BlendFunc::alphaNonPremultiplied(), pos, uv, {c.r, c.g, c.b, getDisplayedOpacity()},
                   getGlobalZOrder());
}

Scene::Scene()
{
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::getInstance().getWinSize());
}

} // namespace eng
