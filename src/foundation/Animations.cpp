// @file createAnimation.
#include "foundation/Animations.h"

#include "engine/core/FileUtils.h"
#include "foundation/ImageManager.h"
#include "foundation/LogOnce.h"

#include <algorithm>
#include <cstdlib>

// Builds animations from lists of names. The other two overloads only produce names, from strings
// or from a number range, and hand them to this one, which looks each name up first among the
// loaded atlas frames and then as a picture file. An atlas must be loaded before the call for its
// frames to be found.
eng::IntrusivePtr<eng::Animation> createAnimation(const std::vector<std::string>& names, float duration)
{
  auto& images = ImageManager::shared();
  std::vector<eng::IntrusivePtr<eng::SpriteFrame>> frames;
  for (const auto& name : names) {
    if (auto* frame = images.spriteFrame(name)) {
      frames.emplace_back(frame);
      continue;
    }
    if (name.empty() || !eng::FileUtils::getInstance().isFileExist(name))
      continue;
    if (auto tex = images.texture(name))
      frames.push_back(eng::SpriteFrame::create(tex, eng::Rect(eng::Vec2(), tex->getContentSize())));
  }
  if (frames.empty()) {
    // The description being read (an action text, a unit's animation) names the frames.
    report_once_in_reading("createAnimation: none of the " + std::to_string(names.size()) +
                           " frame names (first \"" + (names.empty() ? std::string() : names.front()) +
                           "\") gives a frame; no animation");
    return nullptr;
  }
  // The time is divided by the frames found, not by the names given: 10 names of which 8 give a
  // frame, over 2 seconds, make 0.25 per frame.
  return eng::Animation::create(frames, duration / static_cast<float>(frames.size()));
}

eng::IntrusivePtr<eng::Animation> createAnimation(const std::string& prefix,
                                                  const std::vector<std::string>& names,
                                                  const std::string& suffix, float duration)
{
  std::vector<std::string> wrapped;
  wrapped.reserve(names.size());
  for (const auto& name : names)
    wrapped.push_back(prefix + name + suffix);
  return createAnimation(wrapped, duration);
}

std::vector<std::string> numberedFrameNames(const std::string& prefix, int from, int to,
                                            const std::string& suffix)
{
  // A minus sign counts towards the width: -5 to 10 has width 2 and gives -5 ... -1, 00, 01 ...
  // 10.
  const auto width = std::max(std::to_string(from).size(), std::to_string(to).size());
  std::vector<std::string> names;
  const int step = from <= to ? 1 : -1;
  // The counter is wider than int so that the absolute value of INT_MIN fits. The end test follows
  // the push, so both bounds are included and equal bounds give one name.
  for (long long i = from;; i += step) {
    std::string number = std::to_string(std::llabs(i));
    const size_t digits = number.size() + (i < 0 ? 1 : 0);
    // Zeros go in before the sign does: -5 at width 3 becomes -05, not 0-5.
    if (digits < width)
      number.insert(0, width - digits, '0');
    if (i < 0)
      number.insert(0, 1, '-');
    names.push_back(prefix + number + suffix);
    if (i == to)
      break;
  }
  return names;
}

eng::IntrusivePtr<eng::Animation> createAnimation(const std::string& prefix, int from, int to,
                                                  const std::string& suffix, float duration)
{
  return createAnimation(numberedFrameNames(prefix, from, to, suffix), duration);
}
