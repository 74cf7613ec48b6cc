// @file Menus and menu items: selected on touch began inside, unselected when the touch leaves, activated
// on touch ended inside.
#pragma once

#include "engine/core/EventDispatcher.h"
#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

#include <functional>

namespace eng {

class MenuItem : public Node {
public:
  using Callback = std::function<void(Ref* sender)>;
  MenuItem();
  static IntrusivePtr<MenuItem> create(Callback callback = {});

  void setCallback(Callback callback) { callback_ = std::move(callback); }
  const Callback& getCallback() const { return callback_; }
  /// The name a description gave the callback ("pushGame", "shop", ...): scripts and dumps find items by it.
  void setCallbackName(const std::string& name) { callbackName_ = name; }
  const std::string& getCallbackName() const { return callbackName_; }
  /// Runs the callback when enabled (the item is kept alive during the call).
  virtual void activate();
  virtual void selected();
  virtual void unselected();
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  /// The item's rectangle in its parent's space.
  Rect rect() const;

protected:
  Callback callback_;
  std::string callbackName_;
  bool enabled_ = true;
  bool selected_ = false;
};

/// An item shown by up to three nodes (normal, selected, disabled), added as its children.
class MenuItemSprite : public MenuItem {
public:
  MenuItemSprite() = default;
  static IntrusivePtr<MenuItemSprite> create(const IntrusivePtr<Node>& normal,
                                             const IntrusivePtr<Node>& selected,
                                             const IntrusivePtr<Node>& disabled = {}, Callback callback = {});
  virtual void setNormalImage(const IntrusivePtr<Node>& image);
  virtual void setSelectedImage(const IntrusivePtr<Node>& image);
  virtual void setDisabledImage(const IntrusivePtr<Node>& image);
  Node* getNormalImage() const { return normal_.get(); }
  Node* getSelectedImage() const { return selected_image_.get(); }
  Node* getDisabledImage() const { return disabled_.get(); }

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

protected:
  void updateImagesVisibility();
  void replaceImage(IntrusivePtr<Node>& slot, const IntrusivePtr<Node>& image, int z);

  IntrusivePtr<Node> normal_;
  IntrusivePtr<Node> selected_image_;
  IntrusivePtr<Node> disabled_;
};

/// MenuItemSprite built from picture files or frame names (see Sprite::create).
class MenuItemImage : public MenuItemSprite {
public:
  MenuItemImage() = default;
  static IntrusivePtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                            const std::string& disabledImage = {}, Callback callback = {});
  static IntrusivePtr<MenuItemImage> create() { return make<MenuItemImage>(); }
  void setNormalSpriteFrame(const IntrusivePtr<SpriteFrame>& frame);
  void setSelectedSpriteFrame(const IntrusivePtr<SpriteFrame>& frame);
  void setDisabledSpriteFrame(const IntrusivePtr<SpriteFrame>& frame);
};

/// An item showing a label; it grows slightly while selected and greys out when disabled.
class MenuItemLabel : public MenuItem {
public:
  MenuItemLabel() = default;
  static IntrusivePtr<MenuItemLabel> create(const IntrusivePtr<Node>& label, Callback callback = {});
  void setLabel(const IntrusivePtr<Node>& label);
  Node* getLabel() const { return label_.get(); }
  void setString(const std::string& text); // when the label is a Label
  void setDisabledColor(const Color3B& colour) { disabledColor_ = colour; }

  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

private:
  IntrusivePtr<Node> label_;
  Color3B colorBackup_ = Color3B::white();
  Color3B disabledColor_{126, 126, 126};
  float originalScale_ = 1;
};

/// A layer-like node holding menu items; its one-by-one touch listener swallows the touches it claims.
/// Its position defaults to the centre of the design area, like the phone engines the data was made for.
class Menu : public Layer {
public:
  Menu();
  ~Menu() override;
  static IntrusivePtr<Menu> create();
  static IntrusivePtr<Menu> createWithItems(const std::vector<IntrusivePtr<MenuItem>>& items);

  void addItem(const IntrusivePtr<MenuItem>& item) { addChild(item); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  /// The item under a world point (front-most, enabled and visible), or null.
  MenuItem* getItemForTouch(const Vec2& worldPoint);
  MenuItem* getSelectedItem() const { return selectedItem_.get(); }
  void alignItemsVertically(float padding = 5);
  void alignItemsHorizontally(float padding = 5);
  EventListenerTouchOneByOne* getTouchListener() const { return listener_.get(); }

  void onEnter() override;
  void onExit() override;
  void removeChild(Node* child, bool cleanup = true) override;

  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
  enum class State : std::uint8_t { Waiting, TrackingTouch };
  State state_ = State::Waiting;
  bool enabled_ = true;
  IntrusivePtr<MenuItem> selectedItem_;
  IntrusivePtr<EventListenerTouchOneByOne> listener_;
};

} // namespace eng
