// @file MenuItemTextBG: a text button over a box that takes the label's size.
#include "framework/MenuItemTextBG.h"

MenuItemTextBG::MenuItemTextBG() = default;
MenuItemTextBG::~MenuItemTextBG() = default;

eng::IntrusivePtr<MenuItemTextBG> MenuItemTextBG::create(const std::string& text,
                                                         const eng::Color4F& background,
                                                         const eng::Color3B& textColor,
                                                         const Callback& callback)
{
  auto item = eng::make<MenuItemTextBG>();
  if (!item->init(text, background, textColor, callback))
    return nullptr;
  return item;
}

bool MenuItemTextBG::init(const std::string& text, const eng::Color4F& background,
                          const eng::Color3B& textColor, const Callback& callback)
{
  _text = eng::Label::createWithSystemFont(std::string(), "Arial", 16, {}, eng::TextAlign::Center);
  if (!_text)
    return false;
  _text->setColor(textColor); // before setLabel, which keeps the colour to restore after disabling
  setLabel(_text);
  setCallback(callback);

  _bg = eng::Sprite::create("images/square.png");
  if (_bg) {
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    _bg->setAnchorPoint({0, 0});
    _bg->setColor({byte(background.r), byte(background.g), byte(background.b)});
    _bg->setOpacity(byte(background.a));
    addChild(_bg, -1);
  }
  setText(text);
  return true;
}

void MenuItemTextBG::setText(const std::string& text)
{
  setString(text); // also gives the item the label's size, its touch area
  if (!_bg)
    return;
  // The box picture is one white pixel: scaling it by the label's size covers the label.
  const eng::Size& size = _text->getContentSize();
  _bg->setScaleX(size.width);
  _bg->setScaleY(size.height);
}
