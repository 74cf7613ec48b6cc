// @file ActionText: counts a number in a text label.
#include "framework/ActionText.h"

#include "engine/core/Label.h"
#include "foundation/Convert.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Reached from action texts through "Text", which always passes true for integerMode.
eng::IntrusivePtr<ActionText> ActionText::create(float duration, float to, bool integerMode,
                                                 const std::string& prefix, const std::string& suffix)
{
  auto action = eng::make<ActionText>();
  action->init(duration, to, integerMode, prefix, suffix);
  return action;
}

bool ActionText::init(float duration, float to, bool integerMode, const std::string& prefix,
                      const std::string& suffix)
{
  setDuration(duration);
  _to = to;
  _integerMode = integerMode;
  _prefix = prefix;
  _suffix = suffix;
  return true;
}

// _from is not copied: the clone reads its own start value when it is started on a target.
eng::IntrusivePtr<eng::Action> ActionText::clone() const
{
  auto copy = create(duration_, _to, _integerMode, _prefix, _suffix);
  copy->setTag(getTag());
  return copy;
}

void ActionText::startWithTarget(eng::Node* target)
{
  eng::ActionInterval::startWithTarget(target);
  auto* label = dynamic_cast<eng::Label*>(target);
  // Read once, before update() replaces the label's text with prefix, number and suffix.
  _from = label ? strToFloat(label->getString()) : 0.f;
}

void ActionText::update(float t)
{
  auto* label = dynamic_cast<eng::Label*>(getTarget());
  if (!label)
    return;
  // Counting from 10 to 20 gives 15 at t = 0.5.
  const float value = _from + t * (_to - _from);
  std::string number;
  if (_integerMode) {
    // 2147483520 is the largest float below 2^31. INT_MAX itself would round up to 2147483648 as a
    // float, which the cast to int cannot hold.
    const float v = std::isfinite(value) ? std::clamp(value, static_cast<float>(INT_MIN), 2147483520.f) : 0.f;
    number = intToStr(static_cast<int>(v));
  } else {
    number = floatToStr(value);
  }
  label->setString(_prefix + number + _suffix);
}
