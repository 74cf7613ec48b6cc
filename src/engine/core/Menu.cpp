// @file Menus and menu items.
#include "engine/core/Menu.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"

#include <algorithm>

namespace eng {
namespace {
// Turns touches into selection and activation of menu items. Menu claims a touch that begins on an
// enabled, visible item, moves the selection as the finger slides, and on release unselects the
// item before activating it. The item classes show these states by swapping child images or by
// zooming and recolouring a label. Hit tests use an item's content size, so setting a normal image
// or a label also copies its size. Between touches state_ is Waiting and selectedItem_ is empty.
constexpr int kZoomActionTag = 0x0c0c0501; // below the range the framework hashes action names into
constexpr float kZoomScale = 1.2f;
} // namespace

// --- MenuItem -----------------------------------------------------------------------------------------

MenuItem::MenuItem()
{
  setAnchorPoint({0.5f, 0.5f});
}

IntrusivePtr<MenuItem> MenuItem::create(Callback callback)
{
  auto item = make<MenuItem>();
  item->setCallback(std::move(callback));
  return item;
}

void MenuItem::activate()
{
  if (!enabled_ || !callback_)
    return;
  // Holds a reference only if somebody already owns the item; taking and dropping one on an
  // unowned item would bring its count back to zero.
  IntrusivePtr<MenuItem> hold(referenceCount() > 0 ? this : nullptr);
  auto callback = callback_; // the callback may replace itself or remove the item
  callback(this);
}

void MenuItem::selected()
{
  selected_ = true;
}

void MenuItem::unselected()
{
  selected_ = false;
}

void MenuItem::setEnabled(bool enabled)
{
  enabled_ = enabled;
}

Rect MenuItem::rect() const
{
  return getBoundingBox();
}

// --- MenuItemSprite -----------------------------------------------------------------------------------

IntrusivePtr<MenuItemSprite> MenuItemSprite::create(const IntrusivePtr<Node>& normal,
                                                    const IntrusivePtr<Node>& selected,
                                                    const IntrusivePtr<Node>& disabled, Callback callback)
{
  auto item = make<MenuItemSprite>();
  item->setNormalImage(normal);
  item->setSelectedImage(selected);
  item->setDisabledImage(disabled);
  item->setCallback(std::move(callback));
  return item;
}

// Puts image into slot, one of the three image members, as a child. The setters share this, so
// each change ends with the visibility worked out again.
void MenuItemSprite::replaceImage(IntrusivePtr<Node>& slot, const IntrusivePtr<Node>& image, int z)
{
  // Without this, setting the same image again would remove it with cleanup before adding it back.
  if (slot == image)
    return;
  if (slot)
    removeChild(slot.get(), true);
  slot = image;
  if (image) {
    // A node has one parent at a time, so the image leaves its old one first, without cleanup
    // because it stays in use.
    if (image->getParent())
      image->removeFromParentAndCleanup(false);
    // Lower-left corners coincide, so the normal image exactly covers the content box that
    // setNormalImage copies from it.
    image->setAnchorPoint({0, 0});
    image->setPosition({0, 0});
    addChild(image, z);
  }
  updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(const IntrusivePtr<Node>& image)
{
  replaceImage(normal_, image, 0);
  // Only the normal image sets the size, so the touch area stays the same when another image is
  // shown.
  if (image)
    setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(const IntrusivePtr<Node>& image)
{
  replaceImage(selected_image_, image, 0);
}

void MenuItemSprite::setDisabledImage(const IntrusivePtr<Node>& image)
{
  replaceImage(disabled_, image, 0);
}

// Shows one image at most. The normal image stands in when the one for the current state is
// missing: a selected item without a selected image keeps showing it, and so does a disabled item
// without a disabled image.
void MenuItemSprite::updateImagesVisibility()
{
  if (enabled_) {
    const bool showSelected = selected_ && selected_image_;
    if (normal_)
      normal_->setVisible(!showSelected);
    if (selected_image_)
      selected_image_->setVisible(showSelected);
    if (disabled_)
      disabled_->setVisible(false);
  } else {
    if (normal_)
      normal_->setVisible(!disabled_);
    if (selected_image_)
      selected_image_->setVisible(false);
    if (disabled_)
      disabled_->setVisible(true);
  }
}

void MenuItemSprite::selected()
{
  MenuItem::selected();
  updateImagesVisibility();
}

void MenuItemSprite::unselected()
{
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
  MenuItem::setEnabled(enabled);
  updateImagesVisibility();
}

// --- MenuItemImage ------------------------------------------------------------------------------------

IntrusivePtr<MenuItemImage> MenuItemImage::create(const std::string& normalImage,
                                                  const std::string& selectedImage,
                                                  const std::string& disabledImage, Callback callback)
{
  auto item = make<MenuItemImage>();
  // An empty name leaves its slot null, and the normal image then covers that state.
  if (!normalImage.empty())
    item->setNormalImage(Sprite::create(normalImage));
  if (!selectedImage.empty())
    item->setSelectedImage(Sprite::create(selectedImage));
  if (!disabledImage.empty())
    item->setDisabledImage(Sprite::create(disabledImage));
  item->setCallback(std::move(callback));
  return item;
}

void MenuItemImage::setNormalSpriteFrame(const IntrusivePtr<SpriteFrame>& frame)
{
  setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(const IntrusivePtr<SpriteFrame>& frame)
{
  setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(const IntrusivePtr<SpriteFrame>& frame)
{
  setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

// --- MenuItemLabel ------------------------------------------------------------------------------------

IntrusivePtr<MenuItemLabel> MenuItemLabel::create(const IntrusivePtr<Node>& label, Callback callback)
{
  auto item = make<MenuItemLabel>();
  item->setLabel(label);
  item->setCallback(std::move(callback));
  return item;
}

void MenuItemLabel::setLabel(const IntrusivePtr<Node>& label)
{
  if (label_)
    removeChild(label_.get(), true);
  label_ = label;
  if (label) {
    if (label->getParent())
      label->removeFromParentAndCleanup(false);
    // Same corner alignment as for images: the label fills the item's content box.
    label->setAnchorPoint({0, 0});
    label->setPosition({0, 0});
    addChild(label);
    setContentSize(label->getContentSize());
    colorBackup_ = label->getColor();
  }
}

void MenuItemLabel::setString(const std::string& text)
{
  // Other kinds of node are left unchanged. The size is copied again because new text changes the
  // area that takes touches.
  if (auto* l = dynamic_cast<Label*>(label_.get())) {
    l->setString(text);
    setContentSize(l->getContentSize());
  }
}

// Menu calls unselected just before this, which starts the shrinking zoom. Stopping it and setting
// the scale at once puts the item at its resting size before the callback runs.
void MenuItemLabel::activate()
{
  if (enabled_) {
    stopActionByTag(kZoomActionTag);
    setScale(originalScale_);
  }
  MenuItem::activate();
}

void MenuItemLabel::selected()
{
  if (!enabled_)
    return;
  MenuItem::selected();
  // During a zoom the current scale is an in-between value, so the resting scale is recorded only
  // when none is running. Reselecting at 1.1 on the way back to 1 would otherwise aim for 1.32
  // instead of 1.2, and the item would grow with each quick reselection.
  if (Action* running = getActionByTag(kZoomActionTag))
    stopAction(running);
  else
    originalScale_ = getScale();
  auto zoom = ScaleTo::create(0.1f, originalScale_ * kZoomScale);
  zoom->setTag(kZoomActionTag);
  runAction(zoom);
}

void MenuItemLabel::unselected()
{
  if (!enabled_)
    return;
  MenuItem::unselected();
  stopActionByTag(kZoomActionTag);
  auto zoom = ScaleTo::create(0.1f, originalScale_);
  zoom->setTag(kZoomActionTag);
  runAction(zoom);
}

void MenuItemLabel::setEnabled(bool enabled)
{
  // Acts only on a real change: disabling twice would otherwise back up the disabled colour as the
  // normal one. The base call comes last because it overwrites the enabled_ compared here.
  if (enabled_ != enabled && label_) {
    if (!enabled) {
      colorBackup_ = label_->getColor();
      label_->setColor(disabledColor_);
    } else {
      label_->setColor(colorBackup_);
    }
  }
  MenuItem::setEnabled(enabled);
}

// --- Menu ---------------------------------------------------------------------------------------------

Menu::Menu()
{
  const Size win = Director::getInstance().getWinSize();
  // Items at (0, 0) sit at the centre of the screen, as the descriptions expect.
  setPosition({win.width / 2, win.height / 2});
  listener_ = EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener_, this);
}

// The listener's lambdas hold a bare this, so the dispatcher must let go of it before the menu is
// gone.
Menu::~Menu()
{
  EventDispatcher::getInstance().removeEventListener(listener_.get());
}

IntrusivePtr<Menu> Menu::create()
{
  return make<Menu>();
}

IntrusivePtr<Menu> Menu::createWithItems(const std::vector<IntrusivePtr<MenuItem>>& items)
{
  auto menu = make<Menu>();
  for (const auto& item : items)
    menu->addChild(item);
  return menu;
}

MenuItem* Menu::getItemForTouch(const Vec2& worldPoint)
{
  // Sorted children run from back to front, so walking them in reverse finds the front-most item
  // first.
  sortAllChildren();
  const auto children = children_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(it->get());
    if (!item || !item->isVisible() || !item->isEnabled())
      continue;
    // Testing in the item's own space takes its scale and rotation into account.
    const Vec2 local = item->convertToNodeSpace(worldPoint);
    const Size& s = item->getContentSize();
    if (Rect(0, 0, s.width, s.height).containsPoint(local))
      return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* event)
{
  (void)event;
  // A second finger is refused while one touch is tracked, so state_ and selectedItem_ belong to a
  // single touch.
  if (state_ != State::Waiting || !isVisible() || !enabled_)
    return false;
  // A menu may be visible itself yet hidden through an ancestor, and must then leave the touch to
  // others.
  for (Node* p = getParent(); p; p = p->getParent())
    if (!p->isVisible())
      return false;
  MenuItem* item = getItemForTouch(touch->getLocation());
  if (!item)
    return false;
  state_ = State::TrackingTouch;
  selectedItem_ = item;
  selectedItem_->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event)
{
  (void)event;
  if (state_ != State::TrackingTouch)
    return;
  MenuItem* current = getItemForTouch(touch->getLocation());
  // No change while the finger stays on one item, which keeps the zoom from restarting on every
  // move.
  if (current == selectedItem_.get())
    return;
  if (selectedItem_)
    selectedItem_->unselected();
  // May become null when the finger slides off. Tracking goes on, so sliding onto an item later
  // selects it.
  selectedItem_ = current;
  if (selectedItem_)
    selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event)
{
  (void)event;
  if (state_ != State::TrackingTouch)
    return;
  // The tracking state is cleared before the callback can run, since the callback may remove the
  // item or the menu. The two local references keep both alive until this method returns.
  state_ = State::Waiting;
  IntrusivePtr<Menu> self(referenceCount() > 0 ? this : nullptr);
  IntrusivePtr<MenuItem> item = std::move(selectedItem_);
  selectedItem_.reset();
  if (!item)
    return;
  item->unselected();
  // Tested again at the release point, which may differ from that of the last move.
  if (getItemForTouch(touch->getLocation()) == item.get())
    item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event* event)
{
  (void)touch;
  (void)event;
  if (state_ != State::TrackingTouch)
    return;
  state_ = State::Waiting;
  IntrusivePtr<MenuItem> item = std::move(selectedItem_);
  selectedItem_.reset();
  if (item)
    item->unselected();
}

void Menu::onEnter()
{
  Layer::onEnter();
}

void Menu::onExit()
{
  // Leaving the scene in mid-touch drops the selection, so the menu accepts a new touch when it
  // enters again.
  if (state_ == State::TrackingTouch) {
    if (selectedItem_)
      selectedItem_->unselected();
    selectedItem_.reset();
    state_ = State::Waiting;
  }
  Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup)
{
  // Ends tracking when the selected item is removed; the rest of that touch is then ignored.
  if (child && child == selectedItem_.get()) {
    selectedItem_.reset();
    state_ = State::Waiting;
  }
  Layer::removeChild(child, cleanup);
}

// Stacks the children from top to bottom in child order, centred on the menu's origin. Heights 20
// and 30 with padding 5 total 55, so y starts at 27.5 and the centres land at 17.5 and -12.5.
void Menu::alignItemsVertically(float padding)
{
  // Starting at minus one padding cancels the extra one the loop adds after the last child.
  float height = -padding;
  for (const auto& c : children_)
    height += c->getContentSize().height * c->getScaleY() + padding;
  float y = height / 2;
  for (const auto& c : children_) {
    const float h = c->getContentSize().height * c->getScaleY();
    c->setPosition({0, y - h / 2});
    y -= h + padding;
  }
}

// Same scheme from left to right: widths 40 and 60 with padding 5 total 105, giving centres at
// -32.5 and 22.5. Positions are centres, which suits the middle anchor MenuItem sets.
void Menu::alignItemsHorizontally(float padding)
{
  float width = -padding;
  for (const auto& c : children_)
    width += c->getContentSize().width * c->getScaleX() + padding;
  float x = -width / 2;
  for (const auto& c : children_) {
    const float w = c->getContentSize().width * c->getScaleX();
    c->setPosition({x + w / 2, 0});
    x += w + padding;
  }
}

} // namespace eng
