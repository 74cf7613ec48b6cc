// @file mlMenuItem: pictures, caption building, press effect and activation of the game's button.
#include "framework/mlMenuItem.h"

#include "engine/core/Actions.h"
#include "engine/core/Easing.h"
#include "framework/AudioEngine.h"

#include "foundation/ImageManager.h"

#include <vector>

namespace {

// An empty name gives null without asking ImageManager; setImage reads that null as a slot without
// a picture.
eng::IntrusivePtr<eng::Sprite> spriteNamed(const std::string& name)
{
  if (name.empty())
    return nullptr;
  return ImageManager::shared().sprite(name);
}

const char* slotName(int slot)
{
  // The order has to match the enumerators of Slot, because the slot's number is the index:
  // Slot::selected is 1 and gives "selected". There is no range check, so a new slot needs a name
  // here too.
  static const char* const names[] = {"normal", "selected", "disabled"};
  return names[slot];
}

} // namespace

mlMenuItem::mlMenuItem() = default;
mlMenuItem::~mlMenuItem() = default;

eng::IntrusivePtr<mlMenuItem> mlMenuItem::create()
{
  // With empty names and text the setters in init find nothing changed and return at once.
  // setCallback still runs, so an item that is described later already sends its activation to
  // on_click.
  return create(std::string(), std::string(), std::string(), std::string(), std::string(), MenuCallback());
}

eng::IntrusivePtr<mlMenuItem> mlMenuItem::create(const std::string& normal, const std::string& selected,
                                                 const std::string& disabled, const std::string& font,
                                                 const std::string& text, const MenuCallback& callback)
{
  auto item = eng::make<mlMenuItem>();
  if (!item->init(normal, selected, disabled, font, text, callback))
    return nullptr;
  return item;
}

eng::IntrusivePtr<mlMenuItem> mlMenuItem::create(const std::string& picture, const MenuCallback& callback)
{
  return create(picture, picture, std::string(), std::string(), std::string(), callback);
}

eng::IntrusivePtr<mlMenuItem> mlMenuItem::create(const std::string& normal, const std::string& selected,
                                                 const MenuCallback& callback)
{
  return create(normal, selected, normal, std::string(), std::string(), callback);
}

eng::IntrusivePtr<mlMenuItem> mlMenuItem::create(const std::string& normal, const std::string& selected,
                                                 const std::string& font, const std::string& text,
                                                 const MenuCallback& callback)
{
  return create(normal, selected, normal, font, text, callback);
}

bool mlMenuItem::init(const std::string& normal, const std::string& selected, const std::string& disabled,
                      const std::string& font, const std::string& text, const MenuCallback& callback)
{
  if (!NodeExt::init())
    return false;
  // The pictures come first because the caption labels are their children. A non-empty font then
  // creates the labels, still hidden, and setText fills and shows them.
  setImageNormal(normal);
  setImageSelected(selected);
  setImageDisabled(disabled);
  setFont(font);
  setText(text);
  setCallback(callback);
  return true;
}

void mlMenuItem::setCallback(const MenuCallback& callback)
{
  // May be empty: on_click then still plays the sound and runs "activated".
  _callback = callback;
  // The engine's callback is on_click, so that sound, delay and the "activated" event always run and
  // the engine's own rule (only an enabled item is activated) applies to all of them.
  eng::MenuItem::setCallback([this](eng::Ref* sender) { on_click(sender); });
}

void mlMenuItem::setImageNormal(const std::string& name)
{
  setImage(Slot::normal, name);
}

void mlMenuItem::setImageSelected(const std::string& name)
{
  setImage(Slot::selected, name);
}

void mlMenuItem::setImageDisabled(const std::string& name)
{
  setImage(Slot::disabled, name);
}

// Swaps the picture of one slot. The old picture's children, the caption label among them, move to
// the new sprite; then the pictures are centred again and the captions fitted to the new size.
void mlMenuItem::setImage(Slot slot, const std::string& name)
{
  std::string* stored = slot == Slot::normal     ? &_imageNormal
                        : slot == Slot::selected ? &_imageSelected
                                                 : &_imageDisabled;
  eng::IntrusivePtr<Text>* label = slot == Slot::normal     ? &_labelNormal
                                   : slot == Slot::selected ? &_labelSelected
                                                            : &_labelDisabled;
  // The name is stored before the sprite is looked up, so giving the same name again does nothing,
  // whether or not a picture came of it.
  if (*stored == name)
    return;
  *stored = name;

  eng::Node* old = slot == Slot::normal     ? getNormalImage()
                   : slot == Slot::selected ? getSelectedImage()
                                            : getDisabledImage();
  // Holds a reference to each child, so that leaving the old picture does not destroy it, and is a
  // list of its own, since the removal below changes the picture's list.
  std::vector<eng::IntrusivePtr<eng::Node>> moved;
  if (old) {
    moved = old->getChildren();
    for (auto& child : moved)
      child->removeFromParentAndCleanup(false);
  }

  eng::IntrusivePtr<eng::Sprite> sprite = spriteNamed(name);
  if (sprite) {
    sprite->setName(slotName(static_cast<int>(slot)));
    for (auto& child : moved)
      sprite->addChild(child, child->getLocalZOrder());
  } else {
    // The caption went with the old picture: forget it so that a later picture gets a new one.
    *label = nullptr;
  }
  // A null sprite is handed on as well, which is how an empty name takes a picture away.
  switch (slot) {
  case Slot::normal: setNormalImage(sprite); break;
  case Slot::selected: setSelectedImage(sprite); break;
  case Slot::disabled: setDisabledImage(sprite); break;
  }
  // The common centre comes from the normal picture's size, so a new normal picture moves the
  // other two as well.
  locateImages();
  // Descriptions may give the caption before the pictures: build it for the new picture too.
  buildText(false);
}

eng::Vec2 mlMenuItem::imagesCenter() const
{
  const eng::Node* normal = getNormalImage();
  if (!normal)
    return {};
  const eng::Size& s = normal->getContentSize();
  // A normal picture of 200x80 gives (100, 40). Without one the result is the origin.
  return {s.width / 2, s.height / 2};
}

void mlMenuItem::locateImages()
{
  // Without a normal picture there is no centre to use; the other pictures stay where they are
  // until setImage brings one and calls this again.
  if (!getNormalImage())
    return;
  const eng::Vec2 center = imagesCenter();
  for (eng::Node* image : {getNormalImage(), getSelectedImage(), getDisabledImage()}) {
    if (!image)
      continue;
    // With the anchor in the middle, pictures of different sizes share one centre and the press
    // effect shrinks them towards it.
    image->setAnchorPoint({0.5f, 0.5f});
    image->setPosition(center);
    // Lets a colour or opacity set on a picture reach the caption label, which is its child.
    image->setCascadeColorEnabled(true);
    image->setCascadeOpacityEnabled(true);
  }
}

void mlMenuItem::setText(const std::string& text)
{
  if (_text == text)
    return;
  _text = text;
  buildText(true);
}

void mlMenuItem::setFont(const std::string& bitmapFont)
{
  if (_font == bitmapFont)
    return;
  _font = bitmapFont;
  buildText(true);
}

// Takes effect only while no bitmap font is set and a size is known. Name and size may come in
// either order, because each setter rebuilds the caption from the stored fields.
void mlMenuItem::setTtfFontName(const std::string& file)
{
  if (_ttfFont == file)
    return;
  _ttfFont = file;
  buildText(true);
}

// The last choice in buildText: used only when neither a bitmap font nor a TTF file is set, and
// again only with a size.
void mlMenuItem::setSystemFontName(const std::string& name)
{
  if (_systemFont == name)
    return;
  _systemFont = name;
  buildText(true);
}

void mlMenuItem::setSystemFontSize(int size)
{
  if (_fontSize == size)
    return;
  _fontSize = size;
  buildText(true);
}

// Brings the labels in line with the stored caption, fonts and pictures. It works from the fields
// alone, so the setters may come in any order; labels that exist are reused.
void mlMenuItem::buildText(bool createEmpty)
{
  struct Pair {
    eng::Node* image;
    eng::IntrusivePtr<Text>* label;
  };
  // Pairs hold the address of the label field, so a label created in the loop is stored in the
  // item itself.
  const Pair pairs[] = {{getNormalImage(), &_labelNormal},
                        {getSelectedImage(), &_labelSelected},
                        {getDisabledImage(), &_labelDisabled}};
  for (const Pair& p : pairs) {
    if (!p.image)
      continue;
    eng::IntrusivePtr<Text>& label = *p.label;
    if (!label) {
      // A new picture with no caption gets no empty label; the caption setters still create them.
      if (!createEmpty && _text.empty())
        continue;
      label = Text::create();
      if (!label)
        continue;
      p.image->addChild(label);
      label->setName("text");
      label->setCascadeColorEnabled(true);
      label->setCascadeOpacityEnabled(true);
    }
    const eng::Size& size = p.image->getContentSize();
    Strech rule;
    rule.mode = Strech::Mode::min;
    // The caption may take 80% of the picture: 200x80 leaves 160x64.
    rule.size = {size.width * 0.8f, size.height * 0.8f};
    // The rule has to be in place before setString below, which re-applies it to the new text.
    label->setStretch(rule);
    // The first font that is set wins: bitmap, then TTF, then system. The size -1 means none was
    // given; cast to unsigned it would become a huge number.
    if (!_font.empty()) {
      label->setBMFontFilePath(_font, {0, 0});
    } else if (!_ttfFont.empty() && _fontSize != -1) {
      label->setFontSize(static_cast<unsigned>(_fontSize));
      label->setTTFFontName(_ttfFont);
    } else if (!_systemFont.empty() && _fontSize != -1) {
      label->setFontSize(static_cast<unsigned>(_fontSize));
      label->setSystemFontName(_systemFont);
    }
    // Called even when the caption is unchanged, since a new font or picture size needs a new fit.
    label->setString(_text);
    label->setPosition({size.width / 2, size.height / 2});
  }
  for (const Pair& p : pairs)
    if (*p.label)
      (*p.label)->setVisible(!_text.empty());
}

void mlMenuItem::setEnabled(bool enabled)
{
  if (enabled == isEnabled())
    return;
  eng::MenuItemImage::setEnabled(enabled);
}

// The disabled picture is left out, so it keeps its scale.
void mlMenuItem::runScaleEffect(float scale, float duration)
{
  for (eng::Node* image : {getNormalImage(), getSelectedImage()}) {
    if (!image)
      continue;
    // A quick release comes while the press is still shrinking the picture; without the stop two
    // actions would set its scale at once.
    image->stopActionByTag(kScaleActionTag);
    auto action = eng::EaseIn::create(eng::ScaleTo::create(duration, scale), 2.0f);
    action->setTag(kScaleActionTag);
    image->runAction(action);
  }
}

void mlMenuItem::selected()
{
  eng::MenuItemImage::selected();
  // A scripted event that runs replaces the built-in effect; otherwise the pictures shrink to 0.8
  // in 0.3 seconds.
  if (!runEvent("selected") && _useScaleEffect)
    runScaleEffect(0.8f, 0.3f);
}

void mlMenuItem::unselected()
{
  eng::MenuItemImage::unselected();
  // The way back ends at a fixed scale of 1.0, whatever the picture had before the press.
  if (!runEvent("unselected") && _useScaleEffect)
    runScaleEffect(1.0f, 0.2f);
}

void mlMenuItem::on_click(eng::Ref* sender)
{
  // A second tap while a delayed call is pending would call twice (a double purchase, a layer pushed
  // twice): the pending call stands for both.
  if (getActionByTag(kDelayedCallTag))
    return;
  // The callback or the "activated" event may remove the item from its parent; this reference
  // keeps it alive to the end of the method.
  eng::IntrusivePtr<eng::Node> hold(this);
  if (!_sound.empty())
    AudioEngine::shared().playEffect(_sound, false);
  if (_callback) {
    if (_delayOnActivate <= 0) {
      _callback(sender);
    } else {
      // The action lives on this item, so the item itself needs no reference (one would keep an item
      // removed without cleanup alive for ever); any other sender is held until the call.
      eng::IntrusivePtr<eng::Ref> keep(sender == this ? nullptr : sender);
      auto call = eng::Sequence::createWith(eng::DelayTime::create(_delayOnActivate),
                                            eng::CallFunc::create([this, sender, keep] {
                                              (void)keep;
                                              // The field is read when the delay is over: a
                                              // callback replaced meanwhile is the one called, and
                                              // one cleared meanwhile is not called.
                                              if (_callback)
                                                _callback(sender);
                                            }));
      // The check at the top of the method finds the pending call by this tag.
      call->setTag(kDelayedCallTag);
      runAction(call);
    }
  }
  // Runs at once even when the callback is delayed, so the event then comes before the callback.
  runEvent("activated");
}

eng::Rect mlMenuItem::rect() const
{
  const eng::Node* normal = getNormalImage();
  const eng::Size size = normal ? normal->getContentSize() : getContentSize();
  const eng::Vec2 anchor = normal ? normal->getAnchorPoint() : getAnchorPoint();
  const eng::Vec2& p = getPosition();
  // Position (100, 50) with a 60x20 picture anchored in its middle gives x 70, y 40, 60 wide and
  // 20 high. The size is the unscaled one, so the press effect does not change the rectangle.
  return {p.x - size.width * anchor.x, p.y - size.height * anchor.y, size.width, size.height};
}
