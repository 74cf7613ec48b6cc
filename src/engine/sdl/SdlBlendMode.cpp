// @file How our blend functions map onto SDL blend modes.
#include "engine/sdl/SdlBlendMode.h"

namespace eng::sdl {
namespace {

// Turns a pair of source and destination factors into an SDL blend mode: an exact standard one, a
// composed one, or the closest standard one. Two helpers translate single factors for composing,
// one for colour and one for alpha. Nothing here keeps state, and the closest match tries the
// exact one first.
SDL_BlendFactor colourFactor(BlendFactor f)
{
  switch (f) {
  case BlendFactor::Zero: return SDL_BLENDFACTOR_ZERO;
  case BlendFactor::One: return SDL_BLENDFACTOR_ONE;
  case BlendFactor::SrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
  case BlendFactor::OneMinusSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
  case BlendFactor::DstColor: return SDL_BLENDFACTOR_DST_COLOR;
  case BlendFactor::OneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
  }
  return SDL_BLENDFACTOR_ONE;
}

// For SrcAlpha with OneMinusSrcAlpha, drawing alpha 0.5 over 0.5 gives 0.5 * 1 + 0.5 * 0.5 = 0.75;
// scaling the source by its own alpha would leave 0.5.
SDL_BlendFactor alphaFactor(BlendFactor f, bool source)
{
  switch (f) {
  // Coverage accumulates in the target's alpha the way SDL's own BLEND mode does it.
  case BlendFactor::SrcAlpha: return source ? SDL_BLENDFACTOR_ONE : SDL_BLENDFACTOR_SRC_ALPHA;
  case BlendFactor::DstColor: return SDL_BLENDFACTOR_DST_ALPHA;
  case BlendFactor::OneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
  default: return colourFactor(f);
  }
}

} // namespace

// On false `mode` is left unwritten, so read it only after true.
bool standardBlendMode(BlendFunc blend, SDL_BlendMode& mode)
{
  using F = BlendFactor;
  if (blend == BlendFunc{F::One, F::Zero})
    mode = SDL_BLENDMODE_NONE;
  else if (blend == BlendFunc{F::SrcAlpha, F::OneMinusSrcAlpha})
    mode = SDL_BLENDMODE_BLEND;
  else if (blend == BlendFunc{F::SrcAlpha, F::One})
    mode = SDL_BLENDMODE_ADD;
  else if (blend == BlendFunc{F::DstColor, F::Zero})
    mode = SDL_BLENDMODE_MOD;
  else if (blend == BlendFunc{F::DstColor, F::OneMinusSrcAlpha})
    mode = SDL_BLENDMODE_MUL;
  else
    return false;
  return true;
}

SDL_BlendMode customBlendMode(BlendFunc blend)
{
  return SDL_ComposeCustomBlendMode(colourFactor(blend.src), colourFactor(blend.dst), SDL_BLENDOPERATION_ADD,
                                    alphaFactor(blend.src, true), alphaFactor(blend.dst, false),
                                    SDL_BLENDOPERATION_ADD);
}

// The order of tests matters: the destination factor decides before the source factor does.
SDL_BlendMode nearestStandardBlendMode(BlendFunc blend)
{
  SDL_BlendMode mode;
  if (standardBlendMode(blend, mode))
    return mode;
  using F = BlendFactor;
  // One with One lands here; ADD also scales the source by its alpha, so only opaque pixels match
  // exactly.
  if (blend.dst == F::One)
    return SDL_BLENDMODE_ADD;
  if (blend.dst == F::Zero)
    return blend.src == F::DstColor ? SDL_BLENDMODE_MOD : SDL_BLENDMODE_NONE;
  if (blend.src == F::DstColor)
    return SDL_BLENDMODE_MUL;
  // Premultiplied pictures land here: their edges come out a little dark, their insides right.
  return SDL_BLENDMODE_BLEND;
}

} // namespace eng::sdl
