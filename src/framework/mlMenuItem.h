// @file mlMenuItem: the game's button — three pictures, an optional caption, a press effect, a sound, a
// delayed callback and the scripted events "selected", "unselected" and "activated".
#pragma once

#include "engine/core/Menu.h"
#include "framework/NodeExt.h"
#include "framework/Text.h"

#include <string>

class mlMenuItem : public eng::MenuItemImage, public NodeExt {
public:
  /// Tag of the press scale actions on the pictures.
  static constexpr int kScaleActionTag = 291;
  /// Tag of a pending delayed callback on the item.
  static constexpr int kDelayedCallTag = 292;

  mlMenuItem();
  ~mlMenuItem() override;

  static eng::IntrusivePtr<mlMenuItem> create();
  static eng::IntrusivePtr<mlMenuItem> create(const std::string& normal, const std::string& selected,
                                              const std::string& disabled, const std::string& font,
                                              const std::string& text, const MenuCallback& callback);
  /// One picture as normal and selected; no disabled picture.
  static eng::IntrusivePtr<mlMenuItem> create(const std::string& picture, const MenuCallback& callback);
  /// The normal picture doubles as the disabled one.
  static eng::IntrusivePtr<mlMenuItem> create(const std::string& normal, const std::string& selected,
                                              const MenuCallback& callback);
  static eng::IntrusivePtr<mlMenuItem> create(const std::string& normal, const std::string& selected,
                                              const std::string& font, const std::string& text,
                                              const MenuCallback& callback);

  bool init(const std::string& normal, const std::string& selected, const std::string& disabled,
            const std::string& font, const std::string& text, const MenuCallback& callback);
  using NodeExt::init;

  eng::Node* as_node_pointer() override { return this; }

  // Virtual operations of the item, in this order.
  /// Stores the callback; the engine calls on_click, and only for an enabled item.
  virtual void setCallback(const MenuCallback& callback);
  virtual void locateImages();
  virtual void on_click(eng::Ref* sender);
  virtual const std::string& getImageNormal() const { return _imageNormal; }
  virtual const std::string& getImageSelected() const { return _imageSelected; }
  virtual const std::string& getImageDisabled() const { return _imageDisabled; }
  virtual float getDelayOnActivate() const { return _delayOnActivate; }
  virtual void setDelayOnActivate(float seconds) { _delayOnActivate = seconds; }
  virtual eng::IntrusivePtr<Text> getLabelNormal() const { return _labelNormal; }
  virtual void setLabelNormal(const eng::IntrusivePtr<Text>& label) { _labelNormal = label; }
  virtual eng::IntrusivePtr<Text> getLabelSelected() const { return _labelSelected; }
  virtual void setLabelSelected(const eng::IntrusivePtr<Text>& label) { _labelSelected = label; }
  virtual eng::IntrusivePtr<Text> getLabelDisabled() const { return _labelDisabled; }
  virtual void setLabelDisabled(const eng::IntrusivePtr<Text>& label) { _labelDisabled = label; }

  void setImageNormal(const std::string& name);
  void setImageSelected(const std::string& name);
  void setImageDisabled(const std::string& name);
  /// The caption; an empty one hides the caption labels. Text translates it.
  void setText(const std::string& text);
  const std::string& getText() const { return _text; }
  /// Bitmap font of the caption.
  void setFont(const std::string& bitmapFont);
  const std::string& getFont() const { return _font; }
  void setTtfFontName(const std::string& file);
  void setSystemFontName(const std::string& name);
  void setSystemFontSize(int size);
  void setSound(const std::string& name) { _sound = name; }
  const std::string& getSound() const { return _sound; }
  void setUseScaleEffect(bool on) { _useScaleEffect = on; }
  bool getUseScaleEffect() const { return _useScaleEffect; }
  const MenuCallback& getMlCallback() const { return _callback; }

  void setEnabled(bool enabled) override;
  void selected() override;
  void unselected() override;

  /// The normal picture's rectangle around the item's position (the item's own size without one).
  eng::Rect rect() const;

protected:
  /// Runs the press or release scale on the pictures that follow the press effect.
  virtual void runScaleEffect(float scale, float duration);
  /// Where the pictures stand in the item: half the normal picture's size.
  eng::Vec2 imagesCenter() const;

private:
  enum class Slot { normal, selected, disabled };
  void setImage(Slot slot, const std::string& name);
  void buildText(bool createEmpty);

  std::string _imageNormal;
  std::string _imageSelected;
  std::string _imageDisabled;
  std::string _text;
  std::string _font;
  std::string _ttfFont;
  std::string _systemFont;
  int _fontSize = -1;
  eng::IntrusivePtr<Text> _labelNormal;
  eng::IntrusivePtr<Text> _labelSelected;
  eng::IntrusivePtr<Text> _labelDisabled;
  std::string _sound;
  bool _useScaleEffect = true;
  float _delayOnActivate = 0;
  MenuCallback _callback;
};
