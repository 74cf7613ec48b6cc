// @file ActionText: counts a number in a text label from its current value to an end value.
#pragma once

#include "engine/core/Action.h"

#include <string>

class ActionText : public eng::ActionInterval {
public:
  ActionText() = default;
  static eng::IntrusivePtr<ActionText> create(float duration, float to, bool integerMode = true,
                                              const std::string& prefix = {}, const std::string& suffix = {});
  bool init(float duration, float to, bool integerMode, const std::string& prefix, const std::string& suffix);

  eng::IntrusivePtr<eng::Action> clone() const override;
  /// "from" is the label's text read as a number; a target that is no label is left alone.
  void startWithTarget(eng::Node* target) override;
  void update(float t) override;

  float getFrom() const { return _from; }
  float getTo() const { return _to; }

private:
  float _from = 0;
  float _to = 0;
  bool _integerMode = true;
  std::string _prefix;
  std::string _suffix;
};
