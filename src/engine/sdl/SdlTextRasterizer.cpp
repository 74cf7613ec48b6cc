// @file TrueType text on SDL2_ttf.
#include "engine/sdl/SdlTextRasterizer.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng::sdl {
namespace {

constexpr int kMaxPointSize = 1000;
constexpr int kMaxEffect = 64; // outline and glow widths beyond this are data errors

struct FontKey {
  std::string path;
  int size = 0;
  int outline = 0;
  bool operator<(const FontKey& o) const
  {
    return std::tie(path, size, outline) < std::tie(o.path, o.size, o.outline);
  }
};

/// One coverage channel of the picture, 0..1.
struct Mask {
  int width = 0, height = 0;
  std::vector<float> a;
  Mask(int w, int h) : width(w), height(h), a(static_cast<std::size_t>(w) * h, 0.0f) {}
  float& at(int x, int y) { return a[static_cast<std::size_t>(y) * width + x]; }
  float get(int x, int y) const
  {
    return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : a[static_cast<std::size_t>(y) * width + x];
  }
};

std::size_t nextCodepoint(const std::string& s, std::size_t i)
{
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    ++i;
  return i;
}

// Merges the coverage of a blended SDL_ttf surface (ARGB8888, colour = white) into the mask at (x, y).
void stamp(Mask& mask, SDL_Surface* glyphs, int x0, int y0)
{
  if (SDL_MUSTLOCK(glyphs))
    SDL_LockSurface(glyphs);
  for (int y = 0; y < glyphs->h; ++y) {
    const int my = y0 + y;
    if (my < 0 || my >= mask.height)
      continue;
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(glyphs->pixels) + static_cast<std::ptrdiff_t>(y) * glyphs->pitch);
    for (int x = 0; x < glyphs->w; ++x) {
      const int mx = x0 + x;
      if (mx < 0 || mx >= mask.width)
        continue;
      const float a = static_cast<float>(row[x] >> 24) / 255.0f;
      float& dst = mask.at(mx, my);
      dst = std::max(dst, a);
    }
  }
  if (SDL_MUSTLOCK(glyphs))
    SDL_UnlockSurface(glyphs);
}

// Separable max (dilate) or mean (box blur) filter of radius r along x then y.
template <class Combine> Mask filter(const Mask& in, int r, Combine combine)
{
  Mask tmp(in.width, in.height), out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      float acc = 0;
      for (int k = -r; k <= r; ++k)
        acc = combine(acc, in.get(x + k, y));
      tmp.at(x, y) = acc;
    }
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      float acc = 0;
      for (int k = -r; k <= r; ++k)
        acc = combine(acc, tmp.get(x, y + k));
      out.at(x, y) = acc;
    }
  return out;
}

Mask dilate(const Mask& in, int r)
{
  return filter(in, r, [](float acc, float v) { return std::max(acc, v); });
}

Mask blur(const Mask& in, int r)
{
  const float n = static_cast<float>(2 * r + 1);
  Mask out = filter(in, r, [](float acc, float v) { return acc + v; });
  for (float& v : out.a)
    v = std::min(1.0f, v / (n * n));
  return out;
}

struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;
  void over(Color4B c, float coverage)
  {
    const float sa = coverage * static_cast<float>(c.a) / 255.0f;
    if (sa <= 0)
      return;
    r = static_cast<float>(c.r) / 255.0f * sa + r * (1 - sa);
    g = static_cast<float>(c.g) / 255.0f * sa + g * (1 - sa);
    b = static_cast<float>(c.b) / 255.0f * sa + b * (1 - sa);
    a = sa + a * (1 - sa);
  }
};

std::uint8_t toByte(float v)
{
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

struct SdlTextRasterizer::Impl {
  // SDL2_ttf (and FreeType with it) starts with the first text measured or drawn, not with the
  // rasteriser: many runs show none. After close() it stays down.
  enum class State : std::uint8_t { NotStarted, Running, Failed, Closed } state = State::NotStarted;

  bool ready()
  {
    if (state == State::NotStarted) {
      // SDL2_ttf counts its initialisations; each rasteriser holds exactly one until close().
      state = TTF_Init() == 0 ? State::Running : State::Failed;
      if (state == State::Failed)
        logLevel(LogLevel::Error, "text: cannot start SDL2_ttf: %s", TTF_GetError());
    }
    return state == State::Running;
  }

  std::map<FontKey, TTF_Font*> fonts;
  std::set<FontKey> failed; // logged once, not retried
  // Each font file mapped once and kept while any font of it is open. FreeType reads a font in many small
  // pieces as glyphs are measured; from a file each piece was a seek and a read of the system, and a copy
  // in memory would cost a page fault for every page of the file, used or not.
  struct Mapped {
    void* bytes = nullptr;
    std::size_t size = 0;
  };
  std::map<std::string, Mapped> files;

  const Mapped* fontFile(const std::string& path)
  {
    if (auto it = files.find(path); it != files.end())
      return &it->second;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return nullptr;
    struct stat info {};
    Mapped m;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size < (1L << 30)) {
      m.size = static_cast<std::size_t>(info.st_size);
      m.bytes = ::mmap(nullptr, m.size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd); // the mapping keeps the file
    if (!m.bytes || m.bytes == MAP_FAILED)
      return nullptr;
    return &files.emplace(path, m).first->second;
  }

  TTF_Font* open(const std::string& path, int size)
  {
    // A file that cannot be read in whole is left to SDL2_ttf, which names the fault as it always has.
    const Mapped* file = path.empty() ? nullptr : fontFile(path);
    SDL_RWops* memory = file ? SDL_RWFromConstMem(file->bytes, static_cast<int>(file->size)) : nullptr;
    return memory ? TTF_OpenFontRW(memory, 1, size) : TTF_OpenFont(path.c_str(), size);
  }

  TTF_Font* font(const std::string& path, int size, int outline)
  {
    const FontKey key{path, size, outline};
    if (auto it = fonts.find(key); it != fonts.end())
      return it->second;
    if (failed.count(key))
      return nullptr;
    TTF_Font* f = open(path, size);
    if (!f) {
      logLevel(LogLevel::Error, "%s: expected a TrueType font: %s", path.empty() ? "<no font>" : path.c_str(),
               TTF_GetError());
      failed.insert(key);
      return nullptr;
    }
    if (outline > 0)
      TTF_SetFontOutline(f, outline);
    fonts.emplace(key, f);
    return f;
  }

  int width(TTF_Font* f, const std::string& text) const
  {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0)
      return 0;
    return w;
  }

  std::vector<std::string> lines(TTF_Font* f, const std::string& text, int wrap) const
  {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
      std::size_t end = text.find('\n', start);
      std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!paragraph.empty() && paragraph.back() == '\r')
        paragraph.pop_back();
      if (wrap <= 0)
        out.push_back(paragraph);
      else
        wrapParagraph(f, paragraph, wrap, out);
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
    return out;
  }

  void wrapParagraph(TTF_Font* f, const std::string& paragraph, int wrap, std::vector<std::string>& out) const
  {
    std::string line;
    std::size_t i = 0;
    bool any = false;
    while (i <= paragraph.size()) {
      std::size_t space = paragraph.find(' ', i);
      if (space == std::string::npos)
        space = paragraph.size();
      const std::string word = paragraph.substr(i, space - i);
      i = space + 1;
      if (word.empty())
        continue; // runs of spaces collapse
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (line.empty() || width(f, candidate) <= wrap) {
        line = candidate;
      } else {
        out.push_back(line);
        any = true;
        line = word;
      }
      // A single word wider than the line: cut it between characters, keeping at least one per line.
      while (width(f, line) > wrap && nextCodepoint(line, 0) < line.size()) {
        std::size_t cut = nextCodepoint(line, 0);
        for (std::size_t next = nextCodepoint(line, cut); next <= line.size();
             next = nextCodepoint(line, next)) {
          if (width(f, line.substr(0, next)) > wrap)
            break;
          cut = next;
          if (next == line.size())
            break;
        }
        out.push_back(line.substr(0, cut));
        any = true;
        line = line.substr(cut);
      }
    }
    if (!line.empty() || !any)
      out.push_back(line);
  }

  void closeAll()
  {
    for (auto& [key, f] : fonts)
      TTF_CloseFont(f);
    fonts.clear();
    failed.clear();
    for (auto& [path, file] : files) // only once no font reads them
      ::munmap(file.bytes, file.size);
    files.clear();
  }
};

SdlTextRasterizer::SdlTextRasterizer() : impl_(std::make_unique<Impl>()) {}

SdlTextRasterizer::~SdlTextRasterizer()
{
  close();
}

void SdlTextRasterizer::close()
{
  const bool running = impl_->state == Impl::State::Running;
  impl_->state = Impl::State::Closed;
  if (!running)
    return;
  impl_->closeAll();
  TTF_Quit();
}

std::size_t SdlTextRasterizer::cachedFontCount() const
{
  return impl_->fonts.size();
}

std::vector<std::string> SdlTextRasterizer::breakLines(const std::string& fontPath, float size,
                                                       const std::string& utf8, int wrapWidth)
{
  if (!impl_->ready())
    return {};
  TTF_Font* f = impl_->font(fontPath, std::clamp(static_cast<int>(std::lround(size)), 1, kMaxPointSize), 0);
  return f ? impl_->lines(f, utf8, wrapWidth) : std::vector<std::string>{};
}

/// Where everything of one text goes: the lines, their widths, the effect margins and the picture's size.
struct SdlTextRasterizer::Layout {
  TTF_Font* fill = nullptr;
  TTF_Font* outlined = nullptr;
  int o = 0, glow = 0, sx = 0, sy = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  std::vector<std::string> lines;
  std::vector<int> widths;
  int lineSkip = 0, textH = 0;
  bool empty = false; // nothing to show: an empty picture
  int canvasW = 0, canvasH = 0;
};

bool SdlTextRasterizer::layout(const TextStyle& style, const std::string& utf8, Layout& l, bool quiet)
{
  if (!impl_->ready()) {
    logLevel(LogLevel::Error, "%s: text cannot be drawn: SDL2_ttf is not running", style.fontPath.c_str());
    return false;
  }
  if (!quiet && (!(style.size >= 1 && style.size <= kMaxPointSize) || style.outline < 0 ||
                 style.outline > kMaxEffect || style.glow < 0 || style.glow > kMaxEffect))
    logLevel(LogLevel::Warning, "%s: font size %g, outline %d, glow %d: expected 1..%d and 0..%d; clamped",
             style.fontPath.c_str(), static_cast<double>(style.size), style.outline, style.glow,
             kMaxPointSize, kMaxEffect);
  const int pointSize = std::isfinite(style.size)
                            ? std::clamp(static_cast<int>(std::lround(style.size)), 1, kMaxPointSize)
                            : 16;
  l.fill = impl_->font(style.fontPath, pointSize, 0);
  if (!l.fill)
    return false;
  const int outlineWidth = std::clamp(style.outline, 0, kMaxEffect);
  l.outlined = outlineWidth > 0 ? impl_->font(style.fontPath, pointSize, outlineWidth) : nullptr;
  l.o = l.outlined ? outlineWidth : 0;
  l.glow = std::clamp(style.glow, 0, kMaxEffect);

  const auto toPixels = [](float v) {
    return std::isfinite(v) ? static_cast<int>(std::clamp(std::lround(v), 0L, 1L << 24)) : 0;
  };
  const int fixedW = toPixels(style.dimensions.width);
  const int fixedH = toPixels(style.dimensions.height);

  // Effect margins; the shadow's y is flipped because pictures are y down.
  l.sx = style.shadow && std::isfinite(style.shadowOffset.x)
             ? static_cast<int>(std::lround(std::clamp(style.shadowOffset.x, -256.0f, 256.0f)))
             : 0;
  l.sy = style.shadow && std::isfinite(style.shadowOffset.y)
             ? -static_cast<int>(std::lround(std::clamp(style.shadowOffset.y, -256.0f, 256.0f)))
             : 0;
  const int margin = l.o + l.glow;
  l.left = margin + std::max(0, -l.sx), l.right = margin + std::max(0, l.sx);
  l.top = margin + std::max(0, -l.sy), l.bottom = margin + std::max(0, l.sy);

  // A fixed box wraps at its inner width, and never lets a wider wrap run lines past it.
  int wrap = std::max(0, style.wrapWidth);
  if (fixedW > 0)
    wrap = wrap > 0 ? std::min(wrap, std::max(1, fixedW - l.left - l.right))
                    : std::max(1, fixedW - l.left - l.right);
  l.lines = impl_->lines(l.fill, utf8, wrap);
  int textW = 0;
  for (const auto& line : l.lines) {
    l.widths.push_back(impl_->width(l.fill, line));
    textW = std::max(textW, l.widths.back());
  }
  l.lineSkip = TTF_FontLineSkip(l.fill);
  const int fontH = TTF_FontHeight(l.fill);
  l.textH = static_cast<int>(l.lines.size() - 1) * l.lineSkip + fontH;

  if (textW == 0 && fixedW == 0 && fixedH == 0) {
    l.empty = true; // nothing to show
    return true;
  }
  int canvasW = fixedW > 0 ? fixedW : l.left + textW + l.right;
  int canvasH = fixedH > 0 ? fixedH : l.top + l.textH + l.bottom;
  if (canvasW > kMaxSide || canvasH > kMaxSide) {
    if (!quiet)
      logLevel(LogLevel::Warning, "%s: a text picture of %dx%d pixels: expected at most %d a side; cut",
               style.fontPath.c_str(), canvasW, canvasH, kMaxSide);
    canvasW = std::min(canvasW, kMaxSide);
    canvasH = std::min(canvasH, kMaxSide);
  }
  l.canvasW = std::max(canvasW, 1);
  l.canvasH = std::max(canvasH, 1);
  return true;
}

bool SdlTextRasterizer::measure(const TextStyle& style, const std::string& utf8, Size& out)
{
  out = Size();
  Layout l;
  // The data warnings are the render's to give, once the text is drawn.
  if (!layout(style, utf8, l, true))
    return false;
  if (!l.empty)
    out = Size(static_cast<float>(l.canvasW), static_cast<float>(l.canvasH));
  return true;
}

bool SdlTextRasterizer::render(const TextStyle& style, const std::string& utf8, ImageData& out)
{
  out = ImageData{};
  Layout l;
  if (!layout(style, utf8, l, false))
    return false;
  if (l.empty)
    return true;
  TTF_Font* const fill = l.fill;
  TTF_Font* const outlined = l.outlined;
  const int o = l.o, glow = l.glow, sx = l.sx, sy = l.sy;
  const int left = l.left, right = l.right, top = l.top, bottom = l.bottom;
  const std::vector<std::string>& lines = l.lines;
  const std::vector<int>& widths = l.widths;
  const int lineSkip = l.lineSkip, textH = l.textH;
  const int canvasW = l.canvasW, canvasH = l.canvasH;
  const int innerW = canvasW - left - right, innerH = canvasH - top - bottom;

  int y0 = top;
  if (style.valign == TextVAlign::Center)
    y0 = top + (innerH - textH) / 2;
  else if (style.valign == TextVAlign::Bottom)
    y0 = top + innerH - textH;

  Mask fillMask(canvasW, canvasH), outlineMask(outlined ? canvasW : 0, outlined ? canvasH : 0);
  const SDL_Color white{255, 255, 255, 255};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty())
      continue;
    int x = left;
    if (style.align == TextAlign::Center)
      x = left + (innerW - widths[i]) / 2;
    else if (style.align == TextAlign::Right)
      x = left + innerW - widths[i];
    const int y = y0 + static_cast<int>(i) * lineSkip;
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(fill, lines[i].c_str(), white)) {
      stamp(fillMask, s, x, y);
      SDL_FreeSurface(s);
    }
    if (outlined) {
      // SDL2_ttf grows outlined glyph runs by the outline on every side.
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(outlined, lines[i].c_str(), white)) {
        stamp(outlineMask, s, x - o, y - o);
        SDL_FreeSurface(s);
      }
    }
  }

  // What the shadow and the glow follow: the fill and its outline.
  if (outlined)
    for (std::size_t i = 0; i < outlineMask.a.size(); ++i)
      outlineMask.a[i] = std::max(outlineMask.a[i], fillMask.a[i]);
  const Mask& shape = outlined ? outlineMask : fillMask;
  std::optional<Mask> halo;
  if (glow > 0) {
    // A soft halo: grow the shape by half the radius, then soften it twice over the rest.
    const int blurRadius = std::max(1, glow / 4);
    halo = blur(blur(dilate(shape, (glow + 1) / 2), blurRadius), blurRadius);
  }

  out.width = canvasW;
  out.height = canvasH;
  out.pixels.resize(static_cast<std::size_t>(canvasW) * canvasH * 4);
  for (int y = 0; y < canvasH; ++y)
    for (int x = 0; x < canvasW; ++x) {
      Premultiplied p;
      if (halo)
        p.over(style.glowColor, halo->get(x, y));
      if (style.shadow)
        p.over(style.shadowColor, shape.get(x - sx, y - sy));
      if (outlined)
        p.over(style.outlineColor, outlineMask.get(x, y));
      p.over(style.color, fillMask.get(x, y));
      std::uint8_t* px = &out.pixels[(static_cast<std::size_t>(y) * canvasW + x) * 4];
      if (p.a > 0) {
        px[0] = toByte(p.r / p.a);
        px[1] = toByte(p.g / p.a);
        px[2] = toByte(p.b / p.a);
        px[3] = toByte(p.a);
      } else {
        px[0] = px[1] = px[2] = px[3] = 0;
      }
    }
  return true;
}

} // namespace eng::sdl
