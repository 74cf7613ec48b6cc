// @file Labels: TrueType and system fonts through the backend's rasterizer, bitmap fonts as glyph quads.
#include "engine/core/Label.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"
#include "engine/core/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace eng {
namespace {

// Keeps a label's text, font and effects and turns them into a size and something to draw only
// when asked. Setters store values and raise dirty flags; a size or line query then runs
// updateContent, which lays out bitmap glyphs or TrueType text. Bitmap text becomes positioned
// quads cut from the font's page textures. TrueType and system text is only measured, or estimated
// without a rasterizer, and updateTextTexture makes its picture when draw or getTextTexture needs
// it. Both kinds end in Renderer::addQuad.
std::map<std::string, std::string>& systemFonts()
{
  static auto* m = new std::map<std::string, std::string>();
  return *m;
}

constexpr const char* kFallbackFont = "fonts/DejaVuSans.ttf";
constexpr const char* kSystemFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Without a rasterizer (the null backend) the size of TrueType text is estimated from typical glyph widths.
constexpr float kEstimatedAdvance = 0.55f;
constexpr float kEstimatedLineHeight = 1.2f;

} // namespace

Label::Label()
{
  setAnchorPoint({0.5f, 0.5f});
}

Label::~Label() = default;

IntrusivePtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                         const Size& dimensions, TextAlign hAlign, TextVAlign vAlign)
{
  auto l = make<Label>();
  l->setTTFFont(fontFile, fontSize);
  l->setDimensions(dimensions.width, dimensions.height);
  l->setAlignment(hAlign, vAlign);
  l->setString(text);
  return l;
}

IntrusivePtr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                                            TextAlign hAlign, int maxLineWidth)
{
  auto l = make<Label>();
  l->setBMFontFilePath(fntFile);
  l->setHorizontalAlignment(hAlign);
  l->setMaxLineWidth(static_cast<float>(maxLineWidth));
  l->setString(text);
  return l;
}

IntrusivePtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                                float fontSize, const Size& dimensions, TextAlign hAlign,
                                                TextVAlign vAlign)
{
  auto l = make<Label>();
  l->setSystemFontName(fontName);
  l->setSystemFontSize(fontSize);
  l->setDimensions(dimensions.width, dimensions.height);
  l->setAlignment(hAlign, vAlign);
  l->setString(text);
  return l;
}

void Label::setSystemFontMapping(const std::string& name, const std::string& fontFile)
{
  systemFonts()[name] = fontFile;
}

// Tries the mapping, then names built from the font name, then the two fallbacks. For Arial only
// fonts/Arial.ttf is looked up, as the other two candidates lack a font extension; for a.otf all
// three are tried. Empty when the fallbacks are missing too.
std::string Label::resolveSystemFont(const std::string& name)
{
  auto& fu = FileUtils::getInstance();
  auto it = systemFonts().find(name);
  if (it != systemFonts().end()) {
    const std::string p = fu.fullPathForFilename(it->second);
    if (!p.empty())
      return p;
  }
  if (!name.empty()) {
    for (const std::string& candidate : {"fonts/" + name + ".ttf", "fonts/" + name, name}) {
      if (candidate.find(".ttf") == std::string::npos && candidate.find(".otf") == std::string::npos)
        continue;
      const std::string p = fu.fullPathForFilename(candidate);
      if (!p.empty())
        return p;
    }
  }
  std::string p = fu.fullPathForFilename(kFallbackFont);
  if (p.empty())
    p = fu.fullPathForFilename(kSystemFallbackFont);
  return p;
}

// dirty_ asks for a new layout, textureDirty_ for a new picture; a change that can move or resize
// the text needs both.
void Label::markDirty()
{
  dirty_ = true;
  textureDirty_ = true;
}

void Label::setString(const std::string& text)
{
  if (text == text_)
    return;
  text_ = text;
  markDirty();
}

// A size of zero or less keeps the present one. False means the file was not found, yet the label
// has still switched to TrueType with whatever path the fallback gave.
bool Label::setTTFFont(const std::string& fontFile, float fontSize)
{
  fontType_ = FontType::TTF;
  if (fontSize > 0)
    fontSize_ = fontSize;
  std::string full = FileUtils::getInstance().fullPathForFilename(fontFile);
  bool ok = true;
  if (full.empty()) {
    log("Label: font %s: file not found; using the fallback font", fontFile.c_str());
    full = resolveSystemFont("");
    ok = false;
  }
  ttfPath_ = full;
  bmFont_.reset();
  markDirty();
  return ok;
}

bool Label::setBMFontFilePath(const std::string& fntFile)
{
  auto config = BitmapFontConfig::load(fntFile);
  if (!config) {
    // Keep whatever font the label had; the reason was logged by the reader.
    return false;
  }
  fontType_ = FontType::BMFont;
  bmPath_ = fntFile;
  bmFont_ = config;
  // layoutBitmap reloads the pages only when their number differs, so a new font with as many
  // pages would otherwise draw with the old textures.
  pages_.clear();
  markDirty();
  return true;
}

void Label::setSystemFontName(const std::string& name)
{
  fontType_ = FontType::System;
  systemName_ = name;
  ttfPath_ = resolveSystemFont(name);
  bmFont_.reset();
  markDirty();
}

void Label::setSystemFontSize(float size)
{
  setFontSize(size);
}

void Label::setFontSize(float size)
{
  if (size > 0 && size != fontSize_) {
    fontSize_ = size;
    markDirty();
  }
}

// Colour does not affect size, so the layout stays. Bitmap text takes it as a tint in draw;
// TrueType text needs a new picture.
void Label::setTextColor(const Color4B& colour)
{
  textColor_ = colour;
  textureDirty_ = true;
}

void Label::enableOutline(const Color4B& colour, int width)
{
  outlineColor_ = colour;
  outlineWidth_ = std::max(0, width);
  markDirty();
}

void Label::enableShadow(const Color4B& colour, const Size& offset, int blurRadius)
{
  (void)blurRadius; // the rasterizer draws hard shadows
  shadow_ = true;
  shadowColor_ = colour;
  shadowOffset_ = offset;
  markDirty();
}

void Label::enableGlow(const Color4B& colour)
{
  glow_ = true;
  glowColor_ = colour;
  markDirty();
}

void Label::disableEffect(Effect effect)
{
  if (effect == Effect::Outline || effect == Effect::All)
    outlineWidth_ = 0;
  if (effect == Effect::Shadow || effect == Effect::All)
    shadow_ = false;
  if (effect == Effect::Glow || effect == Effect::All)
    glow_ = false;
  markDirty();
}

void Label::setAlignment(TextAlign hAlign, TextVAlign vAlign)
{
  hAlign_ = hAlign;
  vAlign_ = vAlign;
  markDirty();
}

void Label::setHorizontalAlignment(TextAlign hAlign)
{
  hAlign_ = hAlign;
  markDirty();
}

void Label::setVerticalAlignment(TextVAlign vAlign)
{
  vAlign_ = vAlign;
  markDirty();
}

void Label::setMaxLineWidth(float width)
{
  maxLineWidth_ = std::max(0.0f, width);
  markDirty();
}

void Label::setDimensions(float width, float height)
{
  dimensions_ = {std::max(0.0f, width), std::max(0.0f, height)};
  markDirty();
}

// For TrueType text this is 1.2 times the font size, 24 for size 20, even when a rasterizer is
// there to measure.
float Label::getLineHeight() const
{
  updateContent();
  if (fontType_ == FontType::BMFont && bmFont_)
    return static_cast<float>(bmFont_->lineHeight);
  return fontSize_ * kEstimatedLineHeight;
}

std::size_t Label::getStringNumLines() const
{
  updateContent();
  return lines_;
}

// Layout runs first, so the size matches the present settings. The Node version is named because a
// plain call would come back here without end.
const Size& Label::getContentSize() const
{
  updateContent();
  return Node::getContentSize();
}

// The glow radius grows with the font but stays at 2 or more: size 40 gives 5, and size 12 gives 2
// instead of 1.
TextStyle Label::makeStyle() const
{
  TextStyle s;
  s.fontPath = ttfPath_.empty() ? resolveSystemFont(systemName_) : ttfPath_;
  s.size = fontSize_;
  s.color = textColor_;
  s.outline = outlineWidth_;
  s.outlineColor = outlineColor_;
  s.shadow = shadow_;
  s.shadowOffset = {shadowOffset_.width, shadowOffset_.height};
  s.shadowColor = shadowColor_;
  // The backend takes the halo's radius in pixels; a fixed 1 px would barely show.
  s.glow = glow_ ? std::max(2, static_cast<int>(fontSize_ / 8)) : 0;
  s.glowColor = glowColor_;
  s.align = hAlign_;
  s.valign = vAlign_;
  const float wrap = maxLineWidth_ > 0 ? maxLineWidth_ : dimensions_.width;
  s.wrapWidth = static_cast<int>(wrap);
  s.dimensions = dimensions_;
  return s;
}

// A BMFont label without a loaded font goes the TrueType way. dirty_ falls only after the layout,
// so layout code must not call this label's getContentSize or getLineHeight, which would start the
// layout again.
void Label::updateContent() const
{
  if (!dirty_)
    return;
  if (fontType_ == FontType::BMFont && bmFont_)
    layoutBitmap();
  else
    layoutTrueType();
  dirty_ = false;
}

void Label::updateTextTexture() const
{
  // Must come before the flag is tested, since a TrueType layout raises textureDirty_ itself.
  updateContent();
  if (!textureDirty_ || (fontType_ == FontType::BMFont && bmFont_))
    return;
  // Text is drawn far less often than it is measured (a counter that ticks every frame off screen, a run
  // that draws nothing): its picture is made here, only for drawing, and only after a change.
  textureDirty_ = false;
  // The flag is already down, so a missing rasterizer, empty text or a failed render leaves the
  // label without a picture until the next change, instead of trying again in each frame.
  textTexture_.reset();
  TextRasterizer* raster = Director::getInstance().getTextRasterizer();
  if (!raster || text_.empty())
    return;
  ImageData image;
  if (raster->render(makeStyle(), text_, image) && !image.empty())
    textTexture_ = Texture::createWithImage(image, "label:" + text_, true);
}

void Label::layoutTrueType() const
{
  glyphs_.clear();
  // Counts written line breaks only. Wrapping adds to the number in the estimate below, but not
  // when the rasterizer measures.
  lines_ = text_.empty() ? 0 : static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1;
  Size size;
  TextRasterizer* raster = Director::getInstance().getTextRasterizer();
  textTexture_.reset();
  textureDirty_ = true;
  if (raster && !text_.empty()) {
    Size measured;
    if (raster->measure(makeStyle(), text_, measured))
      size = measured;
  } else if (!text_.empty()) {
    // Estimate: widest line by code points, wrapped at the wrap width.
    const float advance = fontSize_ * kEstimatedAdvance;
    const float wrap = maxLineWidth_ > 0 ? maxLineWidth_ : dimensions_.width;
    float widest = 0;
    std::size_t lines = 0;
    std::size_t start = 0;
    // The bound includes the end of the text, so a trailing line break adds an empty line: for one
    // letter and a newline, start takes the values 0 and 2, and two lines are counted.
    while (start <= text_.size()) {
      const std::size_t end = std::min(text_.find('\n', start), text_.size());
      const float w = static_cast<float>(utf8ToCodePoints(text_.substr(start, end - start)).size()) * advance;
      if (wrap > 0 && w > wrap) {
        lines += static_cast<std::size_t>(std::ceil(w / wrap));
        widest = wrap;
      } else {
        ++lines;
        widest = std::max(widest, w);
      }
      start = end + 1;
    }
    lines_ = lines;
    // The outline adds its width on both sides. Two letters at size 20 without an outline give 22
    // by 24.
    size = {widest + 2.0f * static_cast<float>(outlineWidth_),
            static_cast<float>(lines) * fontSize_ * kEstimatedLineHeight +
                2.0f * static_cast<float>(outlineWidth_)};
  }
  if (dimensions_.width > 0)
    size.width = dimensions_.width;
  if (dimensions_.height > 0)
    size.height = dimensions_.height;
  const_cast<Label*>(this)->Node::setContentSize(size);
}

// Needs bmFont_ to be set. It first splits the code points into lines of glyphs with pen
// positions, then, once the line widths are known, aligns the lines and stores each visible glyph
// with its place.
void Label::layoutBitmap() const
{
  glyphs_.clear();
  const BitmapFontConfig& font = *bmFont_;
  const float lineHeight = static_cast<float>(font.lineHeight);
  const float wrap = maxLineWidth_ > 0 ? maxLineWidth_ : dimensions_.width;
  const auto cps = utf8ToCodePoints(text_);

  struct LineGlyph {
    const BitmapFontChar* ch;
    float x; // pen position of the glyph's origin
  };
  std::vector<std::vector<LineGlyph>> lines(1);
  std::vector<float> widths(1, 0.0f);
  float pen = 0;
  std::uint32_t previous = 0;
  std::size_t lastSpace = std::string::npos; // index in the current line after which it may break

  auto advanceOf = [&](const BitmapFontChar* c, std::uint32_t prev, std::uint32_t cp) {
    return static_cast<float>(c->xAdvance + (prev ? font.kerningAmount(prev, cp) : 0));
  };
  // Takes the farthest edge of the glyphs, drawn or advanced to: at x 0, an offset of 1 and a
  // width of 12 beat an advance of 10 and give 13.
  auto lineWidth = [](const std::vector<LineGlyph>& line) {
    float w = 0;
    for (const auto& g : line)
      w = std::max(w, g.x + static_cast<float>(std::max(
                                g.ch->xAdvance, g.ch->xOffset + static_cast<int>(g.ch->rect.size.width))));
    return w;
  };
  for (std::uint32_t cp : cps) {
    if (cp == '\n') {
      widths.back() = lineWidth(lines.back());
      lines.emplace_back();
      widths.push_back(0);
      pen = 0;
      previous = 0;
      lastSpace = std::string::npos;
      continue;
    }
    const BitmapFontChar* c = font.find(cp);
    // A skipped glyph leaves previous alone, so its neighbours are kerned as if they stood
    // together.
    if (!c)
      continue; // glyphs the font lacks are skipped
    const float kern = previous ? static_cast<float>(font.kerningAmount(previous, cp)) : 0.0f;
    const float right = pen + kern + static_cast<float>(c->xOffset) + c->rect.size.width;
    // A space never causes a break and may hang over the edge. The first glyph of a line stays
    // there even when it is wider than the wrap, since breaking before it would only leave an
    // empty line.
    if (wrap > 0 && right > wrap && !lines.back().empty() && cp != ' ') {
      // Break at the last space of the line, or before this glyph when the word fills the line.
      std::vector<LineGlyph> carry;
      auto& cur = lines.back();
      // For ab cd with d too wide, c is carried to the new line and the space is dropped, leaving
      // ab. If the space is the last glyph, nothing is carried and only the space goes.
      if (lastSpace != std::string::npos && lastSpace + 1 < cur.size()) {
        carry.assign(cur.begin() + static_cast<long>(lastSpace) + 1, cur.end());
        cur.erase(cur.begin() + static_cast<long>(lastSpace), cur.end());
      } else if (lastSpace != std::string::npos) {
        cur.erase(cur.begin() + static_cast<long>(lastSpace), cur.end());
      }
      widths.back() = lineWidth(cur);
      lines.emplace_back();
      widths.push_back(0);
      // The carried glyphs move left together, so the first starts at 0 and the gaps between them
      // stay.
      const float shift = carry.empty() ? 0.0f : carry.front().x;
      for (auto& g : carry)
        lines.back().push_back({g.ch, g.x - shift});
      pen = carry.empty() ? 0.0f : carry.back().x + static_cast<float>(carry.back().ch->xAdvance);
      previous = carry.empty() ? 0 : carry.back().ch->id;
      lastSpace = std::string::npos;
    }
    // Looked up again because a break may have changed previous since kern was taken.
    const float k = previous ? static_cast<float>(font.kerningAmount(previous, cp)) : 0.0f;
    if (cp == ' ')
      lastSpace = lines.back().size();
    lines.back().push_back({c, pen + k});
    pen += advanceOf(c, previous, cp);
    previous = cp;
  }
  widths.back() = lineWidth(lines.back());

  float textWidth = 0;
  for (float w : widths)
    textWidth = std::max(textWidth, w);
  const float textHeight = lineHeight * static_cast<float>(lines.size());
  Size size{dimensions_.width > 0 ? dimensions_.width : textWidth,
            dimensions_.height > 0 ? dimensions_.height : textHeight};
  // y grows upwards, and this is the top edge of the first line. In a height of 100, text 40 high
  // starts at 100 for top, 70 for centre and 40 for bottom.
  float top = size.height;
  if (dimensions_.height > 0) {
    if (vAlign_ == TextVAlign::Center)
      top = size.height - (size.height - textHeight) / 2;
    else if (vAlign_ == TextVAlign::Bottom)
      top = textHeight;
  }
  // An empty page name keeps a null entry, so that a glyph's page number still matches its index.
  if (pages_.size() != font.pages.size()) {
    pages_.clear();
    for (const auto& p : font.pages)
      pages_.push_back(p.empty() ? nullptr : TextureCache::getInstance().addImage(p));
  }
  for (std::size_t li = 0; li < lines.size(); ++li) {
    float shift = 0;
    if (hAlign_ == TextAlign::Center)
      shift = (size.width - widths[li]) / 2;
    else if (hAlign_ == TextAlign::Right)
      shift = size.width - widths[li];
    const float lineTop = top - lineHeight * static_cast<float>(li);
    for (const auto& g : lines[li]) {
      if (g.ch->rect.size.width <= 0 || g.ch->rect.size.height <= 0)
        continue;
      Glyph out;
      out.page = g.ch->page;
      out.source = g.ch->rect;
      // This is the lower left corner. yOffset runs down from the line top, so a top of 100, an
      // offset of 4 and a height of 20 give y 76.
      out.position = {shift + g.x + static_cast<float>(g.ch->xOffset),
                      lineTop - static_cast<float>(g.ch->yOffset) - g.ch->rect.size.height};
      glyphs_.push_back(out);
    }
  }
  // Empty text is laid out as one empty line, which gives it a line's height unless dimensions_
  // sets one, but it reports zero lines.
  lines_ = text_.empty() ? 0 : lines.size();
  textureDirty_ = false;
  const_cast<Label*>(this)->Node::setContentSize(size);
}

// The label drops its own reference when TrueType text is next laid out, so do not hold the raw
// pointer across a change.
Texture* Label::getTextTexture()
{
  updateTextTexture();
  return textTexture_.get();
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags)
{
  (void)flags;
  updateTextTexture();
  const Color3B& dc = getDisplayedColor();
  const Size& size = Node::getContentSize();
  if (fontType_ == FontType::BMFont && bmFont_) {
    const Color4B colour{static_cast<std::uint8_t>(dc.r * textColor_.r / 255),
                         static_cast<std::uint8_t>(dc.g * textColor_.g / 255),
                         static_cast<std::uint8_t>(dc.b * textColor_.b / 255),
                         static_cast<std::uint8_t>(getDisplayedOpacity() * textColor_.a / 255)};
    for (const auto& g : glyphs_) {
      if (g.page < 0 || static_cast<std::size_t>(g.page) >= pages_.size() ||
          !pages_[static_cast<std::size_t>(g.page)] || !pages_[static_cast<std::size_t>(g.page)]->getHandle())
        continue;
      const Texture& page = *pages_[static_cast<std::size_t>(g.page)];
      const float x0 = g.position.x, y0 = g.position.y;
      const float x1 = x0 + g.source.size.width, y1 = y0 + g.source.size.height;
      // The corners go lower left, lower right, upper left, upper right, and uv must follow the
      // same order. Rows in the texture run downwards, so b belongs to the lower corners.
      const Vec2 p[4] = {transform.apply({x0, y0}), transform.apply({x1, y0}), transform.apply({x0, y1}),
                         transform.apply({x1, y1})};
      const float l = page.deviceU(g.source.origin.x), r = page.deviceU(g.source.getMaxX());
      const float t = page.deviceV(g.source.origin.y), b = page.deviceV(g.source.getMaxY());
      const Vec2 uv[4] = {{l, b}, {r, b}, {l, t}, {r, t}};
      renderer.addQuad(page.getHandle(), blend_, p, uv, colour, getGlobalZOrder());
    }
    return;
  }
  if (!textTexture_ || !textTexture_->getHandle())
    return;
  const float w = static_cast<float>(textTexture_->getPixelsWide());
  const float h = static_cast<float>(textTexture_->getPixelsHigh());
  float x0 = 0, y0 = 0;
  // A picture larger than the label is not shifted: it starts at the lower left corner and runs
  // over on the right or the top.
  if (size.width > w) {
    if (hAlign_ == TextAlign::Center)
      x0 = (size.width - w) / 2;
    else if (hAlign_ == TextAlign::Right)
      x0 = size.width - w;
  }
  if (size.height > h) {
    if (vAlign_ == TextVAlign::Top)
      y0 = size.height - h;
    else if (vAlign_ == TextVAlign::Center)
      y0 = (size.height - h) / 2;
  }
  const Vec2 p[4] = {transform.apply({x0, y0}), transform.apply({x0 + w, y0}), transform.apply({x0, y0 + h}),
                     transform.apply({x0 + w, y0 + h})};
  const float l = textTexture_->deviceU(0), r = textTexture_->deviceU(w);
  const float t = textTexture_->deviceV(0), b = textTexture_->deviceV(h);
  const Vec2 uv[4] = {{l, b}, {r, b}, {l, t}, {r, t}};
  // makeStyle has already given the text colour to the rasterizer, so only the node's displayed
  // colour and opacity are applied here.
  renderer.addQuad(textTexture_->getHandle(), blend_, p, uv, {dc.r, dc.g, dc.b, getDisplayedOpacity()},
                   getGlobalZOrder());
}

} // namespace eng
