// @file Strech (spelled so): the rule that fits a node to a target size, and strechNode which applies it.
#pragma once

#include "engine/core/Types.h"

namespace eng {
class Node;
}

struct Strech {
  enum class Mode { min = 0, max = 1, x = 2, y = 3, xy = 4, none = 5 };

  Mode mode = Mode::none;
  eng::Size size{0, 0};
  /// Bounds on the resulting scales; -1 means no bound.
  float maxX = -1;
  float maxY = -1;
  float minX = -1;
  float minY = -1;

  bool operator==(const Strech&) const = default;
};

/// A node that wants to know the rule it was stretched with (a text label re-applies it after its
/// text changes). strechNode sets the scale through this so the node keeps its re-stretch state.
class StrechTarget {
public:
  virtual ~StrechTarget() = default;
  virtual void applyStrech(const Strech& rule, float scaleX, float scaleY) = 0;
};

/// The scales a node of `content` size and current scales `current` gets from the rule. Returns
/// `current` unchanged when a size is 0. A mirrored axis (negative scale) stays mirrored.
eng::Vec2 computeStrechScale(const Strech& rule, eng::Size content, eng::Vec2 current);

/// Applies the rule to the node's scales; nothing happens for a null node or a zero size.
void strechNode(eng::Node* node, const Strech& rule);
