// @file Scissor: a layer variant whose children live in an inner container drawn clipped to a rectangle.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Renderer.h"

#include <algorithm>
#include <string>

/// The layer's child list, as other code sees it through this class, is the container's: every child
/// added goes into the container, except those added with addChildNotScissor, which the layer draws
/// unclipped under its own transform. The container's parent is the layer, but the layer's own list
/// does not hold it: the layer draws it, enters and leaves it itself.
template <class LayerT> class Scissor : public LayerT {
public:
  using NodePtr = eng::IntrusivePtr<eng::Node>;

  Scissor() : _container(eng::make<eng::Node>())
  {
    _container->setName("scissor_container");
    _container->setCascadeColorEnabled(true);
    _container->setCascadeOpacityEnabled(true);
    // Inserted as a child so that it gets the layer as parent (world transforms, getScene), then taken
    // out of the child list again.
    this->insertChild(_container, 0);
    auto& list = this->children_;
    list.erase(std::remove(list.begin(), list.end(), _container), list.end());
  }
  ~Scissor() override
  {
    // Back into the list so that the node's own destructor detaches it like any child.
    this->children_.push_back(_container);
  }

  using LayerT::addChild;
  void addChild(const NodePtr& child, int localZOrder) override
  {
    if (_redirect)
      _container->addChild(child, localZOrder);
    else
      LayerT::addChild(child, localZOrder);
  }
  void removeChild(eng::Node* child, bool cleanup = true) override
  {
    if (child && child->getParent() == _container.get())
      _container->removeChild(child, cleanup);
    else
      LayerT::removeChild(child, cleanup);
  }
  void removeAllChildrenWithCleanup(bool cleanup) override
  {
    _container->removeAllChildrenWithCleanup(cleanup);
  }

  /// The clipped children.
  const std::vector<NodePtr>& getChildren() const override { return _container->getChildren(); }
  std::size_t getChildrenCount() const override { return _container->getChildrenCount(); }
  /// Among the clipped children, then the layer's own children.
  eng::Node* getChildByName(const std::string& name) const override
  {
    if (eng::Node* clipped = _container->getChildByName(name))
      return clipped;
    return LayerT::getChildByName(name);
  }
  eng::Node* getChildByTag(int tag) const override
  {
    if (eng::Node* clipped = _container->getChildByTag(tag))
      return clipped;
    return LayerT::getChildByTag(tag);
  }
  /// The layer's own (unclipped) children.
  const std::vector<NodePtr>& getChildrenNotScissor() const { return this->getOwnChildren(); }

  /// Adds a node to the layer itself: drawn without clipping.
  void addChildNotScissor(const NodePtr& child)
  {
    addChildNotScissor(child, child ? child->getLocalZOrder() : 0);
  }
  void addChildNotScissor(const NodePtr& child, int localZOrder)
  {
    const bool redirect = _redirect;
    _redirect = false;
    LayerT::addChild(child, localZOrder);
    _redirect = redirect;
  }
  void addChildNotScissor(const NodePtr& child, int localZOrder, int tag)
  {
    if (child)
      child->setTag(tag);
    addChildNotScissor(child, localZOrder);
  }
  void addChildNotScissor(const NodePtr& child, int localZOrder, const std::string& name)
  {
    if (child)
      child->setName(name);
    addChildNotScissor(child, localZOrder);
  }

  /// In the layer's coordinates. The container takes its size.
  void setScissorRect(const eng::Rect& rect)
  {
    _scissorRect = rect;
    _container->setContentSize(rect.size);
  }
  void setScissorRect(const eng::Vec2& origin, const eng::Size& size)
  {
    setScissorRect(eng::Rect(origin, size));
  }
  const eng::Rect& getScissorRect() const { return _scissorRect; }
  void setScissorEnabled(bool on) { _clippingEnabled = on; }
  bool isScissorEnabled() const { return _clippingEnabled; }
  /// While set (the default), every child added goes into the container.
  void setRedirectChildren(bool on) { _redirect = on; }
  bool isRedirectChildren() const { return _redirect; }
  eng::Node* getContainer() const { return _container.get(); }

  void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform,
             std::uint32_t parentFlags) override
  {
    if (!this->isVisible())
      return;
    LayerT::visit(renderer, parentTransform, parentFlags);
    const eng::AffineTransform t = parentTransform * this->getNodeToParentTransform();
    if (!_clippingEnabled) {
      _container->visit(renderer, t, parentFlags);
      return;
    }
    // The renderer intersects nested clips; a rectangle outside the outer clip leaves an empty one,
    // so nothing the inner rectangle hides can show through.
    renderer.pushClip(t.applyToRect(_scissorRect));
    _container->visit(renderer, t, parentFlags);
    renderer.popClip();
  }

  void setGlobalZOrder(float z) override
  {
    LayerT::setGlobalZOrder(z);
    _container->setGlobalZOrder(z);
  }

  void onEnter() override
  {
    LayerT::onEnter();
    if (!_container->isRunning())
      _container->onEnter();
  }
  void onEnterTransitionDidFinish() override
  {
    LayerT::onEnterTransitionDidFinish();
    _container->onEnterTransitionDidFinish();
  }
  void onExitTransitionDidStart() override
  {
    LayerT::onExitTransitionDidStart();
    _container->onExitTransitionDidStart();
  }
  void onExit() override
  {
    LayerT::onExit();
    if (_container->isRunning())
      _container->onExit();
  }
  void cleanup() override
  {
    LayerT::cleanup();
    _container->cleanup();
  }

  void updateDisplayedOpacity(std::uint8_t parentOpacity) override
  {
    LayerT::updateDisplayedOpacity(parentOpacity);
    _container->updateDisplayedOpacity(this->isCascadeOpacityEnabled() ? this->getDisplayedOpacity() : 255);
  }
  void updateDisplayedColor(const eng::Color3B& parentColor) override
  {
    LayerT::updateDisplayedColor(parentColor);
    _container->updateDisplayedColor(this->isCascadeColorEnabled() ? this->getDisplayedColor()
                                                                   : eng::Color3B::white());
  }

protected:
  NodePtr _container;
  eng::Rect _scissorRect;
  bool _clippingEnabled = false;
  bool _redirect = true;
};
