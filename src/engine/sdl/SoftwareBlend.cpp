// @file Alpha blending the way SDL's software blit does it.
#include "engine/sdl/SoftwareBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Blends rows of pixels with red in the lowest byte onto pixels with blue there, keeping to the
// integer rounding of SDL's blitters. blendAbgrOntoArgb picks the path: without modulation
// blendPlain, which shifts by eight, otherwise blendModulated, which divides by 255. In each row a
// vector routine goes first and returns how many pixels it finished, and the scalar loop does what
// is left, so the routines of one path must round alike. g_vectors limits which of them run.
#define BG_BLEND_AVX2 1
#endif

namespace eng::sdl {
namespace {

// Read for each row without a lock, so it must not change while another thread blends.
BlendVectors g_vectors = BlendVectors::Best;

// Unmodulated, SDL takes its per-pixel alpha blitter: a shift by eight instead of a division, with opaque
// and transparent pixels taken as they are.
#if defined(__SSE2__)
/// Four pixels at once. ((s - d) * a >> 8) + d is (s * a + d * (256 - a)) >> 8, which stays within 16 bits.
int blendPlainFour(const std::uint32_t* s, std::uint32_t* d, int w)
{
  const __m128i zero = _mm_setzero_si128(), alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i lowByte = _mm_set1_epi32(0xff), greenAlpha = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
  const __m128i c256 = _mm_set1_epi16(256), c255 = _mm_set1_epi16(255);
  // The set call lists the highest lane first, so the ones fall on lanes 3 and 7, the alphas of
  // the two pixels in a half.
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  int x = 0;
  // Handles whole groups only; up to three pixels are left for the caller, who learns from the
  // return value where to go on.
  for (; x + 4 <= w; x += 4) {
    const __m128i abgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i alpha = _mm_and_si128(abgr, alphaBits);
    const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaBits), clear = _mm_cmpeq_epi32(alpha, zero);
    if (_mm_movemask_epi8(clear) == 0xffff)
      continue;
    // Red and blue change places: the source in the screen's layout.
    const __m128i src = _mm_or_si128(_mm_and_si128(abgr, greenAlpha),
                                     _mm_or_si128(_mm_and_si128(_mm_srli_epi32(abgr, 16), lowByte),
                                                  _mm_slli_epi32(_mm_and_si128(abgr, lowByte), 16)));
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    __m128i halves[2];
    for (int k = 0; k < 2; ++k) {
      const __m128i s16 = k == 0 ? _mm_unpacklo_epi8(src, zero) : _mm_unpackhi_epi8(src, zero);
      const __m128i d16 = k == 0 ? _mm_unpacklo_epi8(dst, zero) : _mm_unpackhi_epi8(dst, zero);
      // Spreads each pixel's alpha, its fourth lane, over all four of its lanes.
      const __m128i a16 =
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
      // With s 200, d 100 and a 128 this is (25600 + 12800) >> 8 = 150. The sum can reach 65280,
      // so the shift must be the logical one; an arithmetic shift would take it for negative.
      const __m128i colour = _mm_srli_epi16(
          _mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(c256, a16))), 8);
      // Alpha weighs the destination by 255 - a, not 256 - a: a 128 over 255 gives 128 + (32385 >>
      // 8) = 254.
      const __m128i alphaOut =
          _mm_add_epi16(a16, _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(c255, a16)), 8));
      halves[k] = _mm_or_si128(_mm_andnot_si128(alphaLanes, colour), _mm_and_si128(alphaLanes, alphaOut));
    }
    const __m128i blended = _mm_packus_epi16(halves[0], halves[1]);
    // Opaque and clear pixels bypass the formula, which would not keep them exact: at a 255, s 255
    // over d 0 gives 65025 >> 8 = 254, and at a 0 a destination alpha of 255 would drop to 254.
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, src), _mm_and_si128(clear, dst)),
                                     _mm_andnot_si128(_mm_or_si128(opaque, clear), blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
  }
  return x;
}
#endif

#if defined(BG_BLEND_AVX2)
/// Eight pixels at once, where the processor has AVX2; the same steps as blendPlainFour in each half.
__attribute__((target("avx2"))) int blendPlainEight(const std::uint32_t* s, std::uint32_t* d, int w)
{
  const __m256i zero = _mm256_setzero_si256(), alphaBits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  // The byte shuffle works within each 128-bit half, hence the pattern written twice.
  const __m256i redBlue = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3,
                                           6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  // Bytes 6 and 14 hold the alphas of the two widened pixels; an index of -1 writes zero, so each
  // 16-bit lane receives its pixel's alpha.
  const __m256i alphaOfEach = _mm256_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1, 6,
                                               -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1);
  const __m256i c256 = _mm256_set1_epi16(256), c255 = _mm256_set1_epi16(255);
  const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    const __m256i abgr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    const __m256i alpha = _mm256_and_si256(abgr, alphaBits);
    const __m256i opaque = _mm256_cmpeq_epi32(alpha, alphaBits), clear = _mm256_cmpeq_epi32(alpha, zero);
    if (_mm256_movemask_epi8(clear) == -1)
      continue;
    const __m256i src = _mm256_shuffle_epi8(abgr, redBlue);
    // A fully opaque group is stored without reading the destination.
    if (_mm256_movemask_epi8(opaque) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), src);
      continue;
    }
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    __m256i halves[2];
    for (int k = 0; k < 2; ++k) {
      const __m256i s16 = k == 0 ? _mm256_unpacklo_epi8(src, zero) : _mm256_unpackhi_epi8(src, zero);
      const __m256i d16 = k == 0 ? _mm256_unpacklo_epi8(dst, zero) : _mm256_unpackhi_epi8(dst, zero);
      const __m256i a16 = _mm256_shuffle_epi8(s16, alphaOfEach);
      const __m256i colour =
          _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s16, a16),
                                             _mm256_mullo_epi16(d16, _mm256_sub_epi16(c256, a16))),
                            8);
      const __m256i alphaOut =
          _mm256_add_epi16(a16, _mm256_srli_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(c255, a16)), 8));
      halves[k] = _mm256_blendv_epi8(colour, alphaOut, alphaLanes);
    }
    // Unpacking and packing both stay within 128-bit halves, so the pixels return to their order
    // without a permute.
    const __m256i blended = _mm256_packus_epi16(halves[0], halves[1]);
    const __m256i out = _mm256_blendv_epi8(_mm256_blendv_epi8(blended, dst, clear), src, opaque);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), out);
  }
  return x;
}

// Exact truncating division for products up to 255 * 255: 509 gives 511 >> 8 = 1, 510 gives 512 >>
// 8 = 2. The largest sum, 65025 + 1 + 254 = 65280, still fits 16 bits.
__attribute__((target("avx2"))) inline __m256i div255(__m256i x)
{
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

/// Modulated, eight at a time: every step of the generic blitter applied to every pixel, since each is
/// the identity where SDL would skip it (x * 255 / 255 is x), and x / 255 is (x + 1 + (x >> 8)) >> 8
/// for every product of two bytes.
__attribute__((target("avx2"))) int blendModulatedEight(const std::uint32_t* s, std::uint32_t* d, int w,
                                                        Color4B mod)
{
  const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255);
  const __m256i redBlue = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3,
                                           6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  const __m256i alphaOfEach = _mm256_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1, 6,
                                               -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1);
  const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  // From the lowest lane up this reads b, g, r, a, matching the source after its red and blue are
  // swapped.
  const __m256i mod16 = _mm256_set_epi16(mod.a, mod.r, mod.g, mod.b, mod.a, mod.r, mod.g, mod.b, mod.a, mod.r,
                                         mod.g, mod.b, mod.a, mod.r, mod.g, mod.b);
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    const __m256i abgr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    const __m256i src = _mm256_shuffle_epi8(abgr, redBlue);
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    __m256i halves[2];
    for (int k = 0; k < 2; ++k) {
      const __m256i s16 = k == 0 ? _mm256_unpacklo_epi8(src, zero) : _mm256_unpackhi_epi8(src, zero);
      const __m256i d16 = k == 0 ? _mm256_unpacklo_epi8(dst, zero) : _mm256_unpackhi_epi8(dst, zero);
      // Truncates after the tint and again after the premultiplication, as the scalar loop does;
      // merging the two divisions could change the result.
      const __m256i tinted = div255(_mm256_mullo_epi16(s16, mod16));
      const __m256i a16 = _mm256_shuffle_epi8(tinted, alphaOfEach);
      const __m256i premultiplied = div255(_mm256_mullo_epi16(tinted, a16));
      const __m256i kept = div255(_mm256_mullo_epi16(d16, _mm256_sub_epi16(c255, a16)));
      // The alpha lane takes the tinted value, since the premultiplied one would have alpha
      // multiplied by itself. Colour is at most a and the kept part at most 255 - a, so the sum
      // never passes 255.
      halves[k] = _mm256_add_epi16(_mm256_blendv_epi8(premultiplied, tinted, alphaLanes), kept);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(halves[0], halves[1]));
  }
  return x;
}

// Must be true before an AVX2 routine is called, as other processors would stop on its
// instructions. The processor is asked once, but g_vectors is looked at on every call.
bool hasAvx2()
{
  static const bool has = __builtin_cpu_supports("avx2");
  return has && g_vectors == BlendVectors::Best;
}
#endif

// The routines hand over along the row: with AVX2, a width of 15 is split into eight pixels, then
// four, then three in the scalar loop.
void blendPlain(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h)
{
  for (int y = 0; y < h; ++y) {
    // Pitches count bytes, so the row is found before the cast; widening y first keeps the product
    // from overflowing int.
    const auto* s = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(y) * srcPitch);
    auto* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dstPitch);
    int done = 0;
#if defined(BG_BLEND_AVX2)
    if (hasAvx2())
      done = blendPlainEight(s, d, w);
#endif
#if defined(__SSE2__)
    // Continues where the eight-wide routine stopped, or starts the row if that did not run.
    if (g_vectors != BlendVectors::None)
      done += blendPlainFour(s + done, d + done, w - done);
#endif
    for (int x = done; x < w; ++x) {
      const std::uint32_t p = s[x];
      const int a = static_cast<int>(p >> 24);
      if (a == 0)
        continue;
      const int sr = static_cast<int>(p & 0xff), sg = static_cast<int>((p >> 8) & 0xff),
                sb = static_cast<int>((p >> 16) & 0xff);
      if (a == 255) {
        d[x] = 0xff000000u | static_cast<std::uint32_t>(sr << 16 | sg << 8 | sb);
        continue;
      }
      // The shift rounds down, which matches the vector form: s 0, d 1, a 1 gives -1 >> 8 = -1 and
      // so 0, just as 255 >> 8 does. A division would round to zero and leave 1.
      const std::uint32_t q = d[x];
      const int dr = static_cast<int>((q >> 16) & 0xff), dg = static_cast<int>((q >> 8) & 0xff),
                db = static_cast<int>(q & 0xff), da = static_cast<int>(q >> 24);
      // (s - d) * a may be negative: SDL shifts it arithmetically, so do we (C++20 defines it so).
      const int r = (((sr - dr) * a) >> 8) + dr, g = (((sg - dg) * a) >> 8) + dg,
                b = (((sb - db) * a) >> 8) + db, oa = a + ((da * (255 - a)) >> 8);
      d[x] = static_cast<std::uint32_t>(oa) << 24 | static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    }
  }
}

// Modulated, SDL takes its generic blitter: divisions by 255, the source made premultiplied first.
void blendModulated(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h,
                    Color4B mod)
{
  // Only skips work: multiplying by 255 and dividing by 255 changes nothing.
  const bool colour = mod.r != 255 || mod.g != 255 || mod.b != 255, alpha = mod.a != 255;
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(y) * srcPitch);
    auto* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dstPitch);
    int done = 0;
#if defined(BG_BLEND_AVX2)
    if (hasAvx2())
      done = blendModulatedEight(s, d, w, mod);
#endif
    for (int x = done; x < w; ++x) {
      const std::uint32_t p = s[x];
      unsigned sr = p & 0xff, sg = (p >> 8) & 0xff, sb = (p >> 16) & 0xff, a = p >> 24;
      if (colour)
        sr = sr * mod.r / 255, sg = sg * mod.g / 255, sb = sb * mod.b / 255;
      if (alpha)
        a = a * mod.a / 255;
      // Uses the alpha after modulation, so that must come first. Red 200 with mod.r 128 becomes
      // 100; alpha 255 with mod.a 128 becomes 128; red is then 100 * 128 / 255 = 50, and over a
      // destination of 100 the result is 50 + 49 = 99.
      if (a < 255)
        sr = sr * a / 255, sg = sg * a / 255, sb = sb * a / 255;
      const std::uint32_t q = d[x];
      const unsigned dr = (q >> 16) & 0xff, dg = (q >> 8) & 0xff, db = q & 0xff, da = q >> 24;
      const unsigned r = sr + (255 - a) * dr / 255, g = sg + (255 - a) * dg / 255,
                     b = sb + (255 - a) * db / 255, oa = a + (255 - a) * da / 255;
      d[x] = oa << 24 | r << 16 | g << 8 | b;
    }
  }
}

} // namespace

// Holds for all later blends in the process; it changes the speed, not the pixels.
void setBlendVectors(BlendVectors use)
{
  g_vectors = use;
}

void blendAbgrOntoArgb(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h,
                       Color4B mod)
{
  if (w <= 0 || h <= 0)
    return;
  // The two paths round differently, so white must not take the modulated one: s 200 over d 100 at
  // alpha 128 gives 150 in blendPlain but 100 + 49 = 149 in blendModulated.
  if (mod == Color4B{255, 255, 255, 255})
    blendPlain(src, srcPitch, dst, dstPitch, w, h);
  else
    blendModulated(src, srcPitch, dst, dstPitch, w, h, mod);
}

} // namespace eng::sdl
