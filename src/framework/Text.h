// @file Text: the game's label. It translates what it is given, can fit itself to a target size and falls
// back to a system font for languages that have no bitmap font.
#pragma once

#include "engine/core/Label.h"
#include "foundation/Strech.h"
#include "framework/NodeExt.h"

#include <string>

class Text : public eng::Label, public NodeExt, public StrechTarget {
public:
  Text();
  ~Text() override;

  /// The factory's creator ("label", "bmlabel").
  static eng::IntrusivePtr<Text> create();
  static eng::IntrusivePtr<Text> create(const std::string& text);
  /// A label on a bitmap font (see initWithBMFont).
  static eng::IntrusivePtr<Text> create(const std::string& bmFont, const std::string& text, float width,
                                        eng::TextAlign alignment = eng::TextAlign::Left,
                                        eng::Vec2 imageOffset = {});

  /// Set-up with a bitmap font: with a font that loads, wraps at `width` and shows the text; otherwise
  /// shows the text in the system font "Arial" at size 27.
  bool initWithBMFont(const std::string& bmFont, const std::string& text, float width,
                      eng::TextAlign alignment = eng::TextAlign::Left, eng::Vec2 imageOffset = {});

  eng::Node* as_node_pointer() override { return this; }
  bool init() override;

  // Overridden or added in this order.
  /// Called by other code: the scale becomes explicit, the label stops re-fitting itself for good.
  virtual void setScale(float x, float y);
  using eng::Label::setScale;
  virtual void setSystemFontName(const std::string& name);
  virtual const std::string& getSystemFontName() const { return _systemFontName; }
  /// Shows the translation of `text`; the first text given becomes the source text.
  void setString(const std::string& text) override;
  /// In a language that uses only the system font, takes that font instead. False when neither the
  /// bitmap font nor the language's font could be taken.
  virtual bool setBMFontFilePath(const std::string& path, eng::Vec2 imageOffset = {});
  virtual const std::string& getTTFFontName() const { return _ttfFontName; }
  virtual void setTTFFontName(const std::string& file);
  virtual unsigned getFontSize() const { return _fontSize; }
  virtual void setFontSize(unsigned size);

  /// The untranslated text or language key behind what the label shows.
  void setSourceString(const std::string& text) { _sourceString = text; }
  const std::string& getSourceString() const { return _sourceString; }
  /// Stores the rule that setString re-applies; does not change whether it is re-applied.
  void setStretch(const Strech& rule) { _strech = rule; }
  const Strech& getStretch() const { return _strech; }
  bool isRestretchEnabled() const { return _restretch; }
  /// Re-applies the stored rule after every change of the text (a fitting rule asks for it even after
  /// an explicit scale).
  void enableRestretch(bool on) { _restretch = on; }
  /// Wrap width in the parent's units (the label's own scale is taken out).
  void setWidth(float width);
  float getWidth() const { return _width; }
  /// Re-reads the bitmap font (a language without bitmap fonts switches to the system font) and shows
  /// the source text in the current language.
  void onChangeLocalisation();

  /// The scale a stretch rule set: the label keeps re-fitting itself.
  void applyStrech(const Strech& rule, float scaleX, float scaleY) override;

private:
  void show(const std::string& translated);
  void applyWrap();

  std::string _sourceString;
  std::string _ttfFontName;
  std::string _systemFontName = "Tahoma";
  std::string _bmFontName;
  eng::Vec2 _bmImageOffset;
  unsigned _fontSize = 40;
  Strech _strech;
  bool _restretch = true;
  float _scaleX = 1;
  float _scaleY = 1;
  float _width = 0;
};
