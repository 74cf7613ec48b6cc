// @file LabelFit: shrinking texts to their frames.
#include "framework/LabelFit.h"

#include "engine/core/Node.h"
#include "foundation/Convert.h"
#include "framework/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Works out even scales that shrink a node into a frame. A Text is given a stretch rule that it
// keeps, while another node gets its scale once, from the content size it has at the time of the
// call.
constexpr float kUnbounded = 1e6f;
}

float fitScale(eng::Size content, eng::Size frame, float designScale)
{
  // The sign of a scale only mirrors, so the size limit is taken from its absolute value.
  float scale = std::fabs(designScale);
  if (content.width > 0 && frame.width > 0)
    scale = std::min(scale, frame.width / content.width);
  // The tighter side wins: content 200x50 in a frame 100x40 gives 0.5 by width and 0.8 by height,
  // so the result is 0.5.
  if (content.height > 0 && frame.height > 0)
    scale = std::min(scale, frame.height / content.height);
  return scale;
}

Strech fitRule(eng::Size frame, float designScale)
{
  Strech rule;
  rule.mode = Strech::Mode::min;
  rule.size = {frame.width > 0 ? frame.width : kUnbounded, frame.height > 0 ? frame.height : kUnbounded};
  rule.maxX = rule.maxY = std::fabs(designScale);
  return rule;
}

void fitToFrame(eng::Node* node, eng::Size frame, float designScale)
{
  if (!node)
    return;
  if (auto* text = dynamic_cast<Text*>(node)) {
    // A text label keeps the rule and re-applies it after every change of its text, even one that is
    // still empty now.
    const Strech rule = fitRule(frame, designScale);
    text->setStretch(rule);
    text->enableRestretch(true);
    strechNode(node, rule);
    return;
  }
  const float s = fitScale(node->getContentSize(), frame, designScale);
  // A mirrored node stays mirrored: each axis keeps the sign it had.
  node->setScale(node->getScaleX() < 0 ? -s : s, node->getScaleY() < 0 ? -s : s);
}

void fitToWidth(eng::Node* node, float width, float designScale)
{
  fitToFrame(node, {width, 0}, designScale);
}

eng::Size strToFitFrame(const std::string& text)
{
  if (text.find('x') == std::string::npos) {
    const float w = strToFloat(text);
    // Negative, infinite and NaN widths become 0, which fitScale() and fitRule() take as no bound.
    return {std::isfinite(w) && w > 0 ? w : 0, 0};
  }
  const eng::Size s = strToSize(text);
  return {std::isfinite(s.width) && s.width > 0 ? s.width : 0,
          std::isfinite(s.height) && s.height > 0 ? s.height : 0};
}
