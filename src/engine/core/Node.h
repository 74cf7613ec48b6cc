// @file The scene-graph node with its transform, colour, z order, life cycle, actions and timers; Layer and
// Scene.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"

#include <any>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class Renderer;
class Scene;

/// Repeat count meaning "until unscheduled".
inline constexpr unsigned kRepeatForever = UINT_MAX - 1;
/// Tag of a node or action that has none.
inline constexpr int kInvalidTag = -1;

/// Flags passed down a visit.
enum VisitFlags : std::uint32_t { kVisitTransformDirty = 1u << 0 };

/// Coordinates are y up with the origin at the bottom left of the design area. Rotation is in degrees,
/// clockwise positive. Nodes are always owned through IntrusivePtr; a parent owns its children.
class Node : public Ref {
public:
  Node();
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static IntrusivePtr<Node> create() { return make<Node>(); }

  // --- identity -----------------------------------------------------------------------------------
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // --- transform ----------------------------------------------------------------------------------
  const Vec2& getPosition() const { return position_; }
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
  void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }

  /// Normalised (0..1) point of the content that sits at the position.
  const Vec2& getAnchorPoint() const { return anchor_; }
  virtual void setAnchorPoint(const Vec2& anchor);
  Vec2 getAnchorPointInPoints() const;
  /// Layers and scenes place their bottom-left corner at the position whatever the anchor.
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  void setIgnoreAnchorPointForPosition(bool ignore);

  /// Virtual so that labels can lay out their text before answering.
  virtual const Size& getContentSize() const { return contentSize_; }
  virtual void setContentSize(const Size& size);

  float getScale() const { return scaleX_; } // x scale; equal to y when set with setScale(s)
  virtual void setScale(float scale);
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  virtual void setScaleX(float scale);
  virtual void setScaleY(float scale);
  void setScale(float sx, float sy);

  float getRotation() const { return rotation_; }
  virtual void setRotation(float degrees);
  float getSkewX() const { return skewX_; }
  float getSkewY() const { return skewY_; }
  virtual void setSkewX(float degrees);
  virtual void setSkewY(float degrees);

  /// Node space to parent space.
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  /// As above, measured from the anchor point instead of the bottom-left corner of the content.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  /// The content rectangle in the parent's space (axis-aligned bounds).
  Rect getBoundingBox() const;

  // --- look ---------------------------------------------------------------------------------------
  bool isVisible() const { return visible_; }
  virtual void setVisible(bool visible) { visible_ = visible; }

  const Color3B& getColor() const { return color_; }
  virtual void setColor(const Color3B& color);
  const Color3B& getDisplayedColor() const { return displayedColor_; }
  std::uint8_t getOpacity() const { return opacity_; }
  virtual void setOpacity(std::uint8_t opacity);
  std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  void setCascadeColorEnabled(bool on);
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeOpacityEnabled(bool on);
  /// Recompute the displayed colour/opacity from the parent's displayed values (and cascade further).
  virtual void updateDisplayedColor(const Color3B& parentColor);
  virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);

  // --- z order ------------------------------------------------------------------------------------
  int getLocalZOrder() const { return localZ_; }
  virtual void setLocalZOrder(int z);
  float getGlobalZOrder() const { return globalZ_; }
  virtual void setGlobalZOrder(float z) { globalZ_ = z; }
  /// Ties of local z order keep the order in which children arrived (or were last reordered).
  std::uint64_t getOrderOfArrival() const { return arrival_; }

  // --- tree ---------------------------------------------------------------------------------------
  Node* getParent() const { return parent_; }
  // Virtual so that a node which keeps its children in an inner node (a clipping layer) shows those to
  // lookups by name, tag and path made through a plain node pointer.
  virtual const std::vector<IntrusivePtr<Node>>& getChildren() const { return children_; }
  virtual std::size_t getChildrenCount() const { return children_.size(); }
  virtual Node* getChildByTag(int tag) const;
  virtual Node* getChildByName(const std::string& name) const;
  /// The children this node itself holds and draws, whatever a subclass shows to lookups.
  const std::vector<IntrusivePtr<Node>>& getOwnChildren() const { return children_; }
  /// The scene this node is in (itself when it is one), or null.
  Scene* getScene() const;

  virtual void addChild(const IntrusivePtr<Node>& child);
  virtual void addChild(const IntrusivePtr<Node>& child, int localZOrder);
  virtual void addChild(const IntrusivePtr<Node>& child, int localZOrder, int tag);
  virtual void addChild(const IntrusivePtr<Node>& child, int localZOrder, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  virtual void removeFromParentAndCleanup(bool cleanup);
  void reorderChild(Node* child, int localZOrder);
  /// Sorts children by local z order (then arrival); done lazily before drawing.
  virtual void sortAllChildren();

  // --- life cycle ---------------------------------------------------------------------------------
  bool isRunning() const { return running_; }
  /// Called when the node joins a running scene; resumes its timers and actions. Overrides call the base.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  /// Called when the node leaves a running scene; pauses its timers and actions. Overrides call the base.
  virtual void onExit();
  /// Stops actions and timers of this node and its children (on removal with cleanup).
  virtual void cleanup();

  // --- actions ------------------------------------------------------------------------------------
  /// Runs the action on this node; returns it. A node that is not running holds it paused.
  Action* runAction(const IntrusivePtr<Action>& action);
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  void stopAllActions();
  Action* getActionByTag(int tag) const;
  std::size_t getNumberOfRunningActions() const;

  // --- timers -------------------------------------------------------------------------------------
  /// Calls update(dt) every step (after actions), ordered by priority (lower first).
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  virtual void update(float dt);
  /// A keyed timer: first call after `delay`, then every `interval` (0: every step), `repeat` more times.
  void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                unsigned repeat = kRepeatForever, float delay = 0);
  void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();
  /// Pauses (resumes) this node's timers, actions and event listeners.
  virtual void pause();
  virtual void resume();

  // --- drawing ------------------------------------------------------------------------------------
  /// Visits the subtree: children with negative z, this node, the others. Skips invisible nodes.
  virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags);
  /// Submits this node's own quads; `transform` is node space to design (world) space.
  virtual void draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags);

  // --- user slots ---------------------------------------------------------------------------------
  void* getUserData() const { return userData_; }
  void setUserData(void* data) { userData_ = data; }
  Ref* getUserObject() const { return userObject_.get(); }
  void setUserObject(const IntrusivePtr<Ref>& object) { userObject_ = object; }

protected:
  /// Inserts without the virtual addChild hooks.
  void insertChild(const IntrusivePtr<Node>& child, int localZOrder);
  void markTransformDirty() { transformDirty_ = true; }

  std::vector<IntrusivePtr<Node>> children_;
  bool reorderDirty_ = false;

private:
  void setParent(Node* parent) { parent_ = parent; }
  void detachChild(std::size_t index, bool cleanup);

  std::string name_;
  int tag_ = kInvalidTag;
  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  float skewX_ = 0, skewY_ = 0;
  bool ignoreAnchor_ = false;
  bool visible_ = true;
  Color3B color_ = Color3B::white();
  Color3B displayedColor_ = Color3B::white();
  std::uint8_t opacity_ = 255;
  std::uint8_t displayedOpacity_ = 255;
  bool cascadeColor_ = false;
  bool cascadeOpacity_ = false;
  int localZ_ = 0;
  float globalZ_ = 0;
  std::uint64_t arrival_ = 0;
  Node* parent_ = nullptr;
  bool running_ = false;
  mutable bool transformDirty_ = true;
  mutable AffineTransform transform_;
  void* userData_ = nullptr;
  IntrusivePtr<Ref> userObject_;
};

/// A full-screen container: the design size, bottom-left at its position.
class Layer : public Node {
public:
  Layer();
  static IntrusivePtr<Layer> create() { return make<Layer>(); }
};

/// A plain-colour layer (a filled rectangle of its content size).
class LayerColor : public Layer {
public:
  LayerColor() = default;
  explicit LayerColor(Color4B colour);
  LayerColor(Color4B colour, float width, float height);
  static IntrusivePtr<LayerColor> create(Color4B colour) { return make<LayerColor>(colour); }
  void draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags) override;
};

/// The root of what the Director shows.
class Scene : public Node {
public:
  Scene();
  static IntrusivePtr<Scene> create() { return make<Scene>(); }
};

} // namespace eng
