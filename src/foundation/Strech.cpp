// @file Applying a stretch rule to a node.
#include "foundation/Strech.h"

#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

// For content 100x50 and a target of 200x200 the ratios are 2 and 4: min gives (2, 2), max gives
// (4, 4), xy gives (2, 4), and x gives 2 with the y magnitude left as it was.
eng::Vec2 computeStrechScale(const Strech& rule, eng::Size content, eng::Vec2 current)
{
  if (content.width == 0 || content.height == 0 || rule.size.width == 0 || rule.size.height == 0)
    return current;
  const float rx = rule.size.width / content.width;
  const float ry = rule.size.height / content.height;
  // The rule works on magnitudes; a mirrored node keeps its mirroring on the same axis.
  const float signX = current.x < 0 ? -1.f : 1.f;
  const float signY = current.y < 0 ? -1.f : 1.f;
  float sx = std::fabs(current.x), sy = std::fabs(current.y);
  switch (rule.mode) {
  case Strech::Mode::min: sx = sy = std::min(rx, ry); break;
  case Strech::Mode::max: sx = sy = std::max(rx, ry); break;
  case Strech::Mode::x: sx = rx; break;
  case Strech::Mode::y: sy = ry; break;
  case Strech::Mode::xy:
    sx = rx;
    sy = ry;
    break;
  case Strech::Mode::none: break;
  }
  // Upper bounds come first, so a lower bound wins when the two conflict: maxX 1 with minX 2 ends
  // at 2. Mode none is clamped as well.
  if (rule.maxX != -1)
    sx = std::min(sx, rule.maxX);
  if (rule.maxY != -1)
    sy = std::min(sy, rule.maxY);
  if (rule.minX != -1)
    sx = std::max(sx, rule.minX);
  if (rule.minY != -1)
    sy = std::max(sy, rule.minY);
  return {signX * sx, signY * sy};
}

void strechNode(eng::Node* node, const Strech& rule)
{
  if (!node)
    return;
  const eng::Size content = node->getContentSize();
  // Tested here too, so that with a zero size neither applyStrech nor setScale is called.
  if (content.width == 0 || content.height == 0 || rule.size.width == 0 || rule.size.height == 0)
    return;
  const eng::Vec2 s = computeStrechScale(rule, content, {node->getScaleX(), node->getScaleY()});
  // A StrechTarget gets the rule along with the finished scales and is responsible for setting
  // them itself.
  if (auto* target = dynamic_cast<StrechTarget*>(node))
    target->applyStrech(rule, s.x, s.y);
  else
    node->setScale(s.x, s.y);
}
