// @file A text node: TrueType (rasterised lazily into a texture), bitmap font (.fnt quads) or a system font.
#pragma once

#include "engine/core/BitmapFont.h"
#include "engine/core/Node.h"
#include "engine/core/Texture.h"

#include <map>
#include <string>
#include <vector>

namespace eng {

class Label : public Node {
public:
  enum class FontType : std::uint8_t { TTF, BMFont, System };
  enum class Effect : std::uint8_t { Outline, Shadow, Glow, All };

  Label();
  ~Label() override;
  static IntrusivePtr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                           float fontSize, const Size& dimensions = {},
                                           TextAlign hAlign = TextAlign::Left,
                                           TextVAlign vAlign = TextVAlign::Top);
  static IntrusivePtr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                              TextAlign hAlign = TextAlign::Left, int maxLineWidth = 0);
  static IntrusivePtr<Label> createWithSystemFont(const std::string& text, const std::string& fontName,
                                                  float fontSize, const Size& dimensions = {},
                                                  TextAlign hAlign = TextAlign::Left,
                                                  TextVAlign vAlign = TextVAlign::Top);
  static IntrusivePtr<Label> create() { return make<Label>(); }

  /// Maps a system font name to a font file (resources/fonts/<name>.ttf is tried without a mapping).
  static void setSystemFontMapping(const std::string& name, const std::string& fontFile);
  /// Full path of the font a system font name stands for (fallback DejaVu Sans; empty when none exists).
  static std::string resolveSystemFont(const std::string& name);

  virtual void setString(const std::string& text);
  const std::string& getString() const { return text_; }

  FontType getFontType() const { return fontType_; }
  /// TrueType font by file name (resolved through FileUtils); false (logged) when it cannot be found.
  bool setTTFFont(const std::string& fontFile, float fontSize);
  const std::string& getTTFFontPath() const { return ttfPath_; }
  /// Bitmap font by .fnt file; false (logged) when it cannot be read.
  bool setBMFontFilePath(const std::string& fntFile);
  const std::string& getBMFontFilePath() const { return bmPath_; }
  void setSystemFontName(const std::string& name);
  const std::string& getSystemFontName() const { return systemName_; }
  void setSystemFontSize(float size);
  float getSystemFontSize() const { return fontSize_; }
  /// Font size of TrueType and system fonts.
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }

  void setTextColor(const Color4B& colour);
  const Color4B& getTextColor() const { return textColor_; }
  void enableOutline(const Color4B& colour, int width = 1);
  void enableShadow(const Color4B& colour = {0, 0, 0, 255}, const Size& offset = {2, -2}, int blurRadius = 0);
  void enableGlow(const Color4B& colour);
  void disableEffect(Effect effect);
  bool isOutlineEnabled() const { return outlineWidth_ > 0; }
  bool isShadowEnabled() const { return shadow_; }
  bool isGlowEnabled() const { return glow_; }
  int getOutlineSize() const { return outlineWidth_; }

  void setAlignment(TextAlign hAlign) { setHorizontalAlignment(hAlign); }
  void setAlignment(TextAlign hAlign, TextVAlign vAlign);
  void setHorizontalAlignment(TextAlign hAlign);
  void setVerticalAlignment(TextVAlign vAlign);
  TextAlign getHorizontalAlignment() const { return hAlign_; }
  TextVAlign getVerticalAlignment() const { return vAlign_; }
  /// Wrap width in design units (0: no wrapping).
  void setMaxLineWidth(float width);
  float getMaxLineWidth() const { return maxLineWidth_; }
  /// Fixed box of the text (0 in a dimension: fit the text).
  void setDimensions(float width, float height);
  const Size& getDimensions() const { return dimensions_; }
  void setWidth(float width) { setDimensions(width, dimensions_.height); }
  float getLineHeight() const;
  std::size_t getStringNumLines() const;

  const Size& getContentSize() const override;
  void draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags) override;
  const BlendFunc& getBlendFunc() const { return blend_; }
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  /// The rasterised text (TrueType/system fonts), rendering it now if needed; null when there is none.
  Texture* getTextTexture();

private:
  struct Glyph {
    int page = 0;
    Rect source;   // in the page texture's pixels
    Vec2 position; // bottom-left in node space
  };
  void markDirty();
  /// The picture of TrueType text, made again only when drawn after a change.
  void updateTextTexture() const;
  void updateContent() const;
  void layoutBitmap() const;
  void layoutTrueType() const;
  TextStyle makeStyle() const;

  std::string text_;
  FontType fontType_ = FontType::System;
  std::string ttfPath_;
  std::string bmPath_;
  std::string systemName_;
  float fontSize_ = 16;
  Color4B textColor_{255, 255, 255, 255};
  int outlineWidth_ = 0;
  Color4B outlineColor_{0, 0, 0, 255};
  bool shadow_ = false;
  Color4B shadowColor_{0, 0, 0, 255};
  Size shadowOffset_{2, -2};
  bool glow_ = false;
  Color4B glowColor_{255, 255, 255, 255};
  TextAlign hAlign_ = TextAlign::Left;
  TextVAlign vAlign_ = TextVAlign::Top;
  float maxLineWidth_ = 0;
  Size dimensions_;
  BlendFunc blend_ = BlendFunc::alphaNonPremultiplied();

  mutable bool dirty_ = true;
  mutable bool textureDirty_ = true;
  mutable IntrusivePtr<Texture> textTexture_;
  mutable std::vector<Glyph> glyphs_;
  mutable std::vector<IntrusivePtr<Texture>> pages_;
  mutable std::shared_ptr<const BitmapFontConfig> bmFont_;
  mutable std::size_t lines_ = 0;
};

} // namespace eng
