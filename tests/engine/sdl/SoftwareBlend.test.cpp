// @file Our blending of straight-alpha pixels onto the screen gives the bytes SDL's software blit gives,
// for every source colour and alpha over every screen value, with and without modulation.
#include "engine/sdl/SoftwareBlend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Fills one source surface, then for each modulation and background blits it with SDL once and
// blends it with our code once per vector path, comparing whole 32-bit pixels. SDL's result is the
// reference and is made before the paths run. The vector path is a setting that outlasts the call,
// so it is chosen before each blend and put back at the end.
TEST(SoftwareBlend, EveryColourAndAlphaBlendsToSdlsOwnBytes)
{
  const eng::Color4B mods[] = {{255, 255, 255, 255}, {255, 255, 255, 200}, {200, 255, 255, 255},
                               {0, 128, 255, 255},   {17, 99, 240, 33},    {255, 255, 255, 1}};
  // One row per source alpha, one column per source value (each channel different).
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(src && sdl && ours);
  // Indexing by y * 256 + x relies on rows without padding. Column 100 of row 77 holds red 100,
  // green 155, blue 244 (500 wrapped to a byte) and alpha 77.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      static_cast<Uint32*>(src->pixels)[y * 256 + x] =
          SDL_MapRGBA(src->format, static_cast<Uint8>(x), static_cast<Uint8>(255 - x),
                      static_cast<Uint8>(x * 5), static_cast<Uint8>(y));
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  using eng::sdl::BlendVectors;
  // Same order as pathNames; k indexes both, as well as differing and first.
  const BlendVectors paths[] = {BlendVectors::None, BlendVectors::Sse2, BlendVectors::Best};
  const char* const pathNames[] = {"no vectors", "SSE2", "best"};
  for (const eng::Color4B& mod : mods) {
    SDL_SetSurfaceColorMod(src, mod.r, mod.g, mod.b);
    SDL_SetSurfaceAlphaMod(src, mod.a);
    long differing[3] = {};
    std::string first[3];
    for (int value = 0; value < 256; ++value)
      for (const int alpha : {255, 0, 77}) {
        const Uint32 background =
            SDL_MapRGBA(sdl->format, static_cast<Uint8>(value), static_cast<Uint8>(255 - value),
                        static_cast<Uint8>(value * 7), static_cast<Uint8>(alpha));
        SDL_FillRect(sdl, nullptr, background);
        // Columns 1..255: vector runs and the ones left over, from an address that is not aligned.
        SDL_Rect from{1, 0, 255, 256}, to{1, 0, 255, 256};
        SDL_BlitSurface(src, &from, sdl, &to);
        for (int k = 0; k < 3; ++k) {
          // The blend works in place, so each path needs a fresh background.
          SDL_FillRect(ours, nullptr, background);
          eng::sdl::setBlendVectors(paths[k]);
          eng::sdl::blendAbgrOntoArgb(static_cast<const std::uint8_t*>(src->pixels) + 4, src->pitch,
                                      static_cast<std::uint8_t*>(ours->pixels) + 4, ours->pitch, 255, 256,
                                      mod);
          // Column 0 is compared too, so a write left of the starting pixel shows.
          for (int i = 0; i < 256 * 256; ++i) {
            const Uint32 a = static_cast<Uint32*>(ours->pixels)[i], b = static_cast<Uint32*>(sdl->pixels)[i];
            // The count rises only on a mismatch, so the text keeps the first one: i = 19812 reads
            // as source 100, alpha 77.
            if (a != b && differing[k]++ == 0)
              first[k] = "source " + std::to_string(i % 256) + " alpha " + std::to_string(i / 256) +
                         " over " + std::to_string(value) + "/" + std::to_string(alpha);
          }
        }
      }
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(differing[k], 0) << pathNames[k] << ", modulation " << int(mod.r) << "," << int(mod.g) << ","
                                 << int(mod.b) << "," << int(mod.a) << ": first at " << first[k];
  }
  eng::sdl::setBlendVectors(BlendVectors::Best);
  for (SDL_Surface* s : {src, sdl, ours})
    SDL_FreeSurface(s);
}
