// @file createAnimation: frame animations from atlas frame names or picture files.
#pragma once

#include "engine/core/Animation.h"

#include <string>
#include <vector>

/// Each name gives the atlas frame of that name, else a frame of the whole picture file; names
/// that give neither are skipped. The frames share `duration` evenly. Null (logged once) when no
/// name gives a frame: callers treat that as "no animation".
eng::IntrusivePtr<eng::Animation> createAnimation(const std::vector<std::string>& names, float duration);
/// The same with every name wrapped as prefix + name + suffix.
eng::IntrusivePtr<eng::Animation> createAnimation(const std::string& prefix,
                                                  const std::vector<std::string>& names,
                                                  const std::string& suffix, float duration);
/// Frame numbers from `from` to `to` (down when `from` is larger), zero-padded to the wider bound.
eng::IntrusivePtr<eng::Animation> createAnimation(const std::string& prefix, int from, int to,
                                                  const std::string& suffix, float duration);

/// The numbered names createAnimation(prefix, from, to, suffix, duration) looks for.
std::vector<std::string> numberedFrameNames(const std::string& prefix, int from, int to,
                                            const std::string& suffix);
