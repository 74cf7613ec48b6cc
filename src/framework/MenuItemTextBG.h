// @file MenuItemTextBG: a plain text button on a coloured box, used by developer menus.
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"

#include <string>

class MenuItemTextBG : public eng::MenuItemLabel {
public:
  MenuItemTextBG();
  ~MenuItemTextBG() override;

  /// `background` is RGBA in 0..1; the label is TrueType "Arial" at size 16, centred.
  static eng::IntrusivePtr<MenuItemTextBG> create(const std::string& text, const eng::Color4F& background,
                                                  const eng::Color3B& textColor, const Callback& callback);
  bool init(const std::string& text, const eng::Color4F& background, const eng::Color3B& textColor,
            const Callback& callback);

  /// Shows the text; the box takes the label's size.
  void setText(const std::string& text);
  /// Kept for the caller (the box itself follows the label).
  void setBorders(float x, float y)
  {
    _borderX = x;
    _borderY = y;
  }
  float getBorderX() const { return _borderX; }
  float getBorderY() const { return _borderY; }

  eng::Label* getText() const { return _text.get(); }
  eng::Sprite* getBG() const { return _bg.get(); }

private:
  eng::IntrusivePtr<eng::Label> _text;
  eng::IntrusivePtr<eng::Sprite> _bg;
  float _borderX = 0;
  float _borderY = 0;
};
